// kvx::ProjectorCalibrationBackCamera calibrates a projector seen by a camera
// behind the screen: it lights the bezel with the parts of the projector
// outside the calibrated area of a stored calibration, measures the spot
// grid as its many-grid base does, and either stores the measured spots
// ("BackCameraData", "BackCameraData<n>" for projector n >= 1, in the
// calibration directory) or moves the stored calibration by the affine
// change between the stored and the new spots.
//
//   p->SetProjectorNum(n); p->ClassInitialize();
//   kvx::ProjectorCalibrationBackCamera::IlluminateBezel(p);      // 0 or 1
//   ...spot-grid steps...
//   kvx::ProjectorCalibrationBackCamera::BackCameraWrite(p);       // calibration
//   kvx::ProjectorCalibrationBackCamera::CompareToOriginalSpotsAndUpdate(p);  // adjustment
#ifndef kvxProjectorCalibrationBackCamera_h
#define kvxProjectorCalibrationBackCamera_h

#include "kvxMatrix3x3.h"
#include "kvxProjectorCalibrationManyGridsRPTV.h"
#include "kvxRectangle.h"
#include "kvxRunLengthEncodedImage.h"

#include <string>

namespace kvx
{
class RadialLensWarp;

class ProjectorCalibrationBackCamera : public ProjectorCalibrationManyGridsRPTV
{
public:
  kvxTypeMacro(ProjectorCalibrationBackCamera, ProjectorCalibrationManyGridsRPTV);
  kvxNewMacro(ProjectorCalibrationBackCamera);

  static int IlluminateBezel(void *object);
  static int BackCameraWrite(void *object);
  static int CompareToOriginalSpotsAndUpdate(void *object);
  static int CalculateRadialDistortion(void *object);

  // The many-grid settings, then the back-camera ones in their place.
  void ClassInitialize();
  // Patterns, finder thresholds and the stored calibration of this
  // projector's keystone-correction file: 0, or 1 without it.
  int BackCameraInitialize();
  int IlluminateBezel();
  // 0, or 1 when the file cannot be made.
  int BackCameraWrite();
  // 0; 23 no file; 1 no "Correspondences" or no count; 24 a count of 0; 100
  // too few points.
  int BackCameraRead(DataArray<Vector2> &points) const;
  int CompareToOriginalSpotsAndUpdate();
  // The first camera's lens model from its grid measurements, and the
  // unwarped picture "back-camera-unwarp.bmp" in the temporary directory.
  int CalculateRadialDistortion();
  RadialLensWarp *GetRadialLensWarp() const { return m_RadialLensWarp; }
  float GetRadialScaleFactor() const { return m_RadialScaleFactor; }
  // Least-squares affine map of the usable pairs: 0; 26 two pairs or fewer;
  // 27 when they are collinear. The third row of change stays.
  static int FindChangeMatrix(DataArray<Vector2> *stored, DataArray<Vector2> *measured,
                              Matrix3x3 *change);
  static void TransformCorrespondences(Matrix3x3 const &change, ProjectorCalibrationData *data);

  // The spot file of this projector.
  std::string GetBackCameraDataFileName() const;

  void SetBezelImage(RunLengthEncodedImage<unsigned char> *image);
  RunLengthEncodedImage<unsigned char> *GetBezelImage() const { return m_BezelImage; }
  void SetCorrectedCameraSpaceRec(Rectangle const &r) { m_CorrectedCameraSpaceRec = r; }
  Rectangle const &GetCorrectedCameraSpaceRec() const { return m_CorrectedCameraSpaceRec; }
  ProjectorCalibrationData *GetStoredCalibration() const { return m_StoredCalibration; }
  int GetBezelRegionSizeThreshold() const { return m_BezelRegionSizeThreshold; }
  int GetBackCameraBrightnessThreshold() const { return m_BackCameraBrightnessThreshold; }

protected:
  ProjectorCalibrationBackCamera() = default;
  ~ProjectorCalibrationBackCamera() override;

  int m_BackCameraSampleX = -1;
  int m_BackCameraSampleY = -1;
  int m_BackCameraDesiredPixelX = -1;
  int m_BackCameraDesiredPixelY = -1;
  float m_BackCameraDesiredSpotSpacing = -1.0f;
  int m_BackCameraBrightnessThreshold = -1;
  RadialLensWarp *m_RadialLensWarp = nullptr;
  float m_RadialScaleFactor = -1.0f;
  int m_BezelRegionSizeThreshold = -1;
  RunLengthEncodedImage<unsigned char> *m_BezelImage = nullptr;
  ProjectorCalibrationData *m_StoredCalibration = nullptr;
  Rectangle m_StoredCameraRec{-43.0f, -43.0f, -43.0f, -43.0f};
  Rectangle m_CorrectedCameraSpaceRec{-43.0f, -43.0f, -43.0f, -43.0f};

  kvxNoCopyMacro(ProjectorCalibrationBackCamera);
};
} // namespace kvx

#endif
