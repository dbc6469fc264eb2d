// kvx::CreateRawData saves each projector's calibration data, unprocessed, in
// the calibration directory; its static operations name the per-projector
// calibration files ("WarpingData<kind><n>") and read one back.
//
//   char name[1024];
//   kvx::CreateRawData::GetFileName(2, state, name);
//   kvx::Rectangle cameraRec;
//   if (int err = kvx::CreateRawData::Read(name, cameraRec, *data)) return err;
#ifndef kvxCreateRawData_h
#define kvxCreateRawData_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectangle.h"

namespace kvx
{
class CreateRawData : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateRawData, CreateWarpingRepresentation);
  kvxNewMacro(CreateRawData);

  void SetCameraRec(Rectangle const &r) { m_CameraRec = r; }
  Rectangle const &GetCameraRec() const { return m_CameraRec; }

  // Calibration directory, "WarpingData", the state's kind and n, cut to
  // fit a buffer of NameSize characters.
  static constexpr int NameSize = 1024;
  static void GetFileName(int const &n,
                          ProjectorCalibrationData::CameraCorrespondencesState const &state,
                          char *name);
  // The rectangle line, a comment line, then the calibration text block.
  // The open error, else 0.
  static int Write(char const *name, Rectangle const &cameraRec,
                   ProjectorCalibrationData const &data);
  // The open error, else the calibration block reader's code.
  static int Read(char const *name, Rectangle &cameraRec, ProjectorCalibrationData &data);

  // One file per projector; a failed file does not stop the others.
  int Update() override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateRawData() = default;
  ~CreateRawData() override = default;

  Rectangle m_CameraRec{-43.0f, -43.0f, -43.0f, -43.0f};

  kvxNoCopyMacro(CreateRawData);
};
} // namespace kvx

#endif
