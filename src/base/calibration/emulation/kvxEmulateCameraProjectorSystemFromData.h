// kvx::EmulateCameraProjectorSystemFromData predicts every camera's picture
// of a calibrated installation from the pictures its projectors are given:
// each projector's picture is carried into every camera that saw it through
// the projector's stored calibration and added onto the camera's background
// picture (what the camera saw without the projectors' pictures; black when
// none is given).
//
//   auto e = kvx::MakeNew<kvx::EmulateCameraProjectorSystemFromData>();
//   e->SetAllProjectorCalibration(n, manager->GetAllGeometryCalibration());
//   e->SetOriginalCameraSpaceImage(0, background);
//   e->SetProjectorInputImage(p, picture);
//   e->Update();
//   use(e->GetOutputCameraImage(0));
//
// The static operations keep one active emulator for the process that
// records what the displays show while the setting "EmulateResults" is on:
// Begin, any number of pushes (they accumulate), Finalize, which writes
// "Emulator<c>.tif" per camera into the temporary directory.
#ifndef kvxEmulateCameraProjectorSystemFromData_h
#define kvxEmulateCameraProjectorSystemFromData_h

#include "kvxData2D.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxObject.h"
#include "kvxSetGet.h"

namespace kvx
{
class Display;
class ProjectorCalibrationBase;

class EmulateCameraProjectorSystemFromData : public Object
{
public:
  using Picture = Data2D<unsigned char, 3>;
  kvxTypeMacro(EmulateCameraProjectorSystemFromData, Object);
  kvxNewMacro(EmulateCameraProjectorSystemFromData);

  // P projectors; the cameras are those recorded in the first projector's
  // calibration. All pictures set before are dropped.
  void SetAllProjectorCalibration(int const &numProjector, ProjectorCalibrationBase **calibrations);
  // Counted stores; null clears. An index outside the arrays is logged.
  void SetOriginalCameraSpaceImage(int const &camera, Picture *picture);
  void SetProjectorInputImage(int const &projector, Picture *picture);
  // Borrowed; null before the first Update or for an unknown camera.
  Picture *GetOutputCameraImage(int const &camera) const;
  unsigned GetNumCameraImage() const;
  unsigned GetNumProjector() const;

  // Adds every projector that has a picture into every camera that saw it,
  // the last projector first; 0.
  int Update();
  // The camera's starting picture, unless it has one: a copy of its
  // background, else black of the size of the last projector's bright
  // picture in that camera, else empty.
  void InitializeOutputCameraImage(int const &camera);
  void InitializeAllOutputCameraImages();

  // Backgrounds from the files that "EmulatorCameraImage" (camera 0) and
  // "EmulatorCameraImage<c>" name; one that does not read stays unset.
  static void ClassInitializeImages(EmulateCameraProjectorSystemFromData *emulator,
                                    unsigned const &numCamera);
  // A new picture (the caller releases it) of the part of `picture`, which
  // covers the desktop rectangle [x0, x1) x [y0, y1), that lies on the
  // monitor; null when they do not overlap.
  static Picture *GetDisplaySubImage(Display *display, int const &monitor, unsigned const &x0,
                                     unsigned const &y0, unsigned const &x1, unsigned const &y1,
                                     Picture *picture);

  // A new active emulator over the geometry calibration manager's
  // projectors when enable is set and the manager has a display and
  // calibrations; the one before is dropped either way.
  static void EmulateResultsBeginIfAppropriate(int const &enable);
  // Adds the projector's picture to the active emulator's cameras.
  static void EmulateResultsPushBytes(int const &projector, Picture *picture);
  // A desktop picture of (x1 - x0) x (y1 - y0) pixels of three bytes: each
  // monitor's part is pushed as that projector's picture.
  static void EmulateResultsPushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                                      unsigned const &y1, void *data);
  // Writes the active emulator's camera pictures and drops it.
  static void EmulateResultsFinalize();
  // The active emulator (borrowed), null when none.
  static EmulateCameraProjectorSystemFromData *GetActiveEmulator();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  EmulateCameraProjectorSystemFromData() = default;
  ~EmulateCameraProjectorSystemFromData() override;

  void ReleaseArrays();

  DataArrayOfObjects<ProjectorCalibrationBase> *m_ProjectorCalibrations = nullptr;
  DataArrayOfObjects<Picture> *m_CameraImages = nullptr;
  DataArrayOfObjects<Picture> *m_OutputCameraImages = nullptr;
  DataArrayOfObjects<Picture> *m_ProjectorImages = nullptr;

  kvxNoCopyMacro(EmulateCameraProjectorSystemFromData);
};
} // namespace kvx

#endif
