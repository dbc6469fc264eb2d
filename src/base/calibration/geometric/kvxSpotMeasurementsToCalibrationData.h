// kvx::SpotMeasurementsToCalibrationData turns each camera's measured spot
// positions of each projector into that projector's calibration data: the
// camera's lens model and focal length, the spots with the lens distortion
// removed, smoothed (and, with SmoothType 1, densified) over the projector's
// input-space grid and extrapolated to the edges of its picture (or
// CorrespondenceFrameMargin pixels beyond them, or
// CorrespondenceFrameMarginOnScreen where they are continued on the modelled
// screen), with the triangle mesh over input space and the input-space range
// (the picture).
//
//   convert->SetDisplay(display);
//   convert->SetCameraGroup(cameras);
//   convert->SetAllProjectorCalibration(n, manager->GetAllGeometryCalibration());
//   convert->ClassInitialize();  // "SmoothType", "UnwarpBrightImage", "CorrespondenceFrameMargin",
//                                // "CorrespondenceFrameMarginOnScreen",
//                                // "CorrespondenceBorderCubic"
//   convert->SetContinuedOnScreen(true);  // the screen model carries them beyond the spots
//   convert->SetKeepRawData(true);
//   convert->Update();
#ifndef kvxSpotMeasurementsToCalibrationData_h
#define kvxSpotMeasurementsToCalibrationData_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxSetGet.h"
#include "kvxVector2.h"

namespace kvx
{
class CameraCollectedInfo;
class CameraGroup;
class Display;
class ExtrapolateVectorsToEdges;
class ProjectorCalibrationBase;

class SpotMeasurementsToCalibrationData : public Object
{
public:
  kvxTypeMacro(SpotMeasurementsToCalibrationData, Object);
  kvxNewMacro(SpotMeasurementsToCalibrationData);

  void SetCameraGroup(CameraGroup *cameras);
  CameraGroup *GetCameraGroup() const { return m_CameraGroup; }
  void SetDisplay(Display *display);
  Display *GetDisplay() const { return m_Display; }
  void SetSmoothType(int const &t) { m_SmoothType = t; }
  int GetSmoothType() const { return m_SmoothType; }
  void SetUnwarpBrightImage(int const &v) { m_UnwarpBrightImage = v; }
  int GetUnwarpBrightImage() const { return m_UnwarpBrightImage; }
  void SetFrameMargin(int const &pixels) { m_FrameMargin = pixels; }
  int GetFrameMargin() const { return m_FrameMargin; }
  // The margin where the correspondences beyond the spots are continued on
  // the modelled screen, which holds them far beyond the frame (continued
  // in the camera picture they drift from the curve); -1, the default, is
  // the frame margin above.
  void SetFrameMarginOnScreen(int const &pixels) { m_FrameMarginOnScreen = pixels; }
  int GetFrameMarginOnScreen() const { return m_FrameMarginOnScreen; }
  // Whether the caller continues the correspondences on the modelled screen
  // (false, the default: in the camera picture).
  void SetContinuedOnScreen(bool const &on) { m_ContinuedOnScreen = on; }
  bool GetContinuedOnScreen() const { return m_ContinuedOnScreen; }
  // The margin used: the on-screen one where it applies and is set.
  int GetUsedFrameMargin() const
  {
    return m_ContinuedOnScreen && m_FrameMarginOnScreen >= 0 ? m_FrameMarginOnScreen
                                                             : m_FrameMargin;
  }
  // With SmoothType 1 or 2 the border bands on the cubic of four grid lines
  // where it bends smoothly (ExtrapolateVectorsToEdges::SetCubicBorders);
  // 0, the default, the parabola of three.
  void SetBorderCubic(int const &on) { m_BorderCubic = on; }
  int GetBorderCubic() const { return m_BorderCubic; }
  void SetKeepRawData(bool const &b) { m_KeepRawData = b; }
  bool GetKeepRawData() const { return m_KeepRawData; }

  // Holds a counted reference to each of the n calibrations.
  void SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase *const *all);

  void ClassInitialize();

  // Every projector in turn; without KeepRawData the grid measurements and
  // confidences are given up afterwards. 0.
  int Update();
  int CorrectAndProcessResults(ProjectorCalibrationBase *calibration);

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Diagnostics of the correspondences. A copy of the camera's last picture
  // with `points` drawn in red; the caller releases it. Null, logged, without
  // that picture.
  Data2D<unsigned char, 3> *WriteDebugImages1(int const &camera, DataArray<Vector2> *points);
  // Draws `points` into `picture` in blue and writes it as
  // "imagechecker7.tif", then draws the calibration's camera-space
  // correspondences of that camera in green and writes "imagechecker8.tif"
  // (both in the temporary directory). 0, or the first writer's error.
  int WriteDebugImages2(Data2D<unsigned char, 3> *picture, int const &camera,
                        ProjectorCalibrationBase *calibration, DataArray<Vector2> *points);

protected:
  SpotMeasurementsToCalibrationData() = default;
  ~SpotMeasurementsToCalibrationData() override;

  void ExtrapolateAndSmoothCorrespondences(int const &camera, CameraCollectedInfo &info,
                                           ProjectorCalibrationBase *calibration);
  // The extrapolator's mesh and correspondences for the camera; the range
  // is the frame.
  void SetProjectorCalibrationData(int const &camera, ProjectorCalibrationBase *calibration,
                                   ExtrapolateVectorsToEdges *e, Rectangle const &frame) const;
  void ReleaseCalibrations();

  CameraGroup *m_CameraGroup = nullptr;
  Display *m_Display = nullptr;
  ProjectorCalibrationBase **m_AllProjectorCalibration = nullptr;
  int m_NumProjectors = 0;
  int m_UnwarpBrightImage = 0;
  int m_SmoothType = 1;
  int m_FrameMargin = 0;
  int m_FrameMarginOnScreen = -1;
  bool m_ContinuedOnScreen = false;
  int m_BorderCubic = 0;
  bool m_KeepRawData = false;

  kvxNoCopyMacro(SpotMeasurementsToCalibrationData);
};
} // namespace kvx

#endif
