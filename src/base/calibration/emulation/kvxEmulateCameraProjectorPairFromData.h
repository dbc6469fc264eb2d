// kvx::EmulateCameraProjectorPairFromData predicts what one camera sees of
// one projector: the projector's input picture is carried into the camera's
// picture through the projector's measured correspondences for that camera
// (bilinear sampling) and added onto the output picture, saturating at 255.
// The output is normally another filter's or the system emulator's camera
// picture, so that several projectors add up in it.
//
//   auto pair = kvx::MakeNew<kvx::EmulateCameraProjectorPairFromData>();
//   pair->SetProjectorCalibrationData(calibration);
//   pair->SetCameraNum(0); pair->SetZeroImageFirst(0);
//   pair->SetInput(projectorPicture); pair->SetOutput(cameraPicture);
//   pair->Update();
#ifndef kvxEmulateCameraProjectorPairFromData_h
#define kvxEmulateCameraProjectorPairFromData_h

#include "kvxData2D.h"
#include "kvxImageToImageFilter.h"
#include "kvxProjectorCalibrationData.h"

namespace kvx
{
class EmulateCameraProjectorPairFromData
    : public ImageToImageFilter<Data2D<unsigned char, 3>, Data2D<unsigned char, 3>>
{
public:
  using Picture = Data2D<unsigned char, 3>;
  using FilterBase = ImageToImageFilter<Picture, Picture>;
  kvxTypeMacro(EmulateCameraProjectorPairFromData, FilterBase);
  kvxNewMacro(EmulateCameraProjectorPairFromData);

  void SetCameraNum(int const &c) { m_CameraNum = c; }
  int GetCameraNum() const { return m_CameraNum; }
  // Non-zero: the output is cleared to black before the projector is added.
  void SetZeroImageFirst(int const &v) { m_ZeroImageFirst = v; }
  int GetZeroImageFirst() const { return m_ZeroImageFirst; }
  void SetProjectorCalibrationData(ProjectorCalibrationData *data);
  ProjectorCalibrationData *GetProjectorCalibrationData() const
  {
    return m_ProjectorCalibrationData;
  }
  // The picture the projector is added into (counted); null keeps the one held.
  void SetOutput(Picture *output);

  // Adds the projector into the output; 0. Without calibration data,
  // correspondences for the camera or an output with pixels nothing changes.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  EmulateCameraProjectorPairFromData() = default;
  ~EmulateCameraProjectorPairFromData() override;

  void UpdateCameraOutput(ProjectorCalibrationData *data, int const &camera);

  int m_CameraNum = -1;
  int m_ZeroImageFirst = -1;
  ProjectorCalibrationData *m_ProjectorCalibrationData = nullptr;

  kvxNoCopyMacro(EmulateCameraProjectorPairFromData);
};
} // namespace kvx

#endif
