// kvx::MeasureIntensityVariations measures how each projector's brightness
// falls off across its image, so that the edge blend can even it out. It
// photographs the even and then the odd projectors in full white and
// smooths both pictures; FindCorrection then gives, per vertex of a
// texture-space mesh, the camera brightness at the vertex over the
// brightest camera pixel of the projector's bright region.
//
// A step machine: MeasureIntensities returns 19 twice (show, photograph),
// then 0; calls after that return 1.
//
//   auto m = kvx::MakeNew<kvx::MeasureIntensityVariations>();
//   m->SetAllProjectorCalibration(n, calibrations);
//   m->ClassInitialize(); m->SetCameraGroup(cameras); m->SetCameraToScreenWarp(warp);
//   while ((err = m->MeasureIntensities()) == 19) wait();
//   kvx::DataArray<float> *f = m->FindCorrection(p, textureMesh, screenRec);  // release
#ifndef kvxMeasureIntensityVariations_h
#define kvxMeasureIntensityVariations_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSetGet.h"

#include <vector>

namespace kvx
{
class CameraGroup;
class CameraToScreenWarp;
class ImageContainer;
class ProjectorCalibrationBase;
class TriangleMesh;

class MeasureIntensityVariations : public Object
{
public:
  kvxTypeMacro(MeasureIntensityVariations, Object);
  kvxNewMacro(MeasureIntensityVariations);

  // Reads nothing.
  void ClassInitialize() {}
  // Keeps the n calibration objects and takes the cameras of the first.
  void SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase **calibrations);
  int GetNumberOfProjectors() const { return m_NumberOfProjectors; }
  void SetCameraGroup(CameraGroup *g);
  CameraGroup *GetCameraGroup() const { return m_CameraGroup; }
  void SetCameraToScreenWarp(CameraToScreenWarp *w);
  CameraToScreenWarp *GetCameraToScreenWarp() const { return m_CameraToScreenWarp; }
  void SetDesired16bit(int const &v) { m_Desired16bit = v; }
  int GetDesired16bit() const { return m_Desired16bit; }
  int GetStep() const { return m_Step; }
  // The smoothed picture of the even (0) or odd (1) projectors, or null.
  ImageContainer *GetPicture(int const &slot) const;

  int MeasureIntensities();
  static int MeasureIntensities(void *object);

  // A new array (the caller releases it) with one factor per mesh point:
  // the picture's brightness at the point's camera position over the
  // projector's brightest pixel; 1.0 throughout when that cannot be told
  // (no picture, no lit region, or a warp that maps nothing; logged), 0
  // where the camera position lies outside the picture.
  DataArray<float> *FindCorrection(int const &projector, TriangleMesh const &mesh,
                                   Rectangle const &screen);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  MeasureIntensityVariations() = default;
  ~MeasureIntensityVariations() override;

  int ShowImage(int const &parity);
  int CaptureImage(int const &slot);
  // Averages neighbours along rows, then columns, forwards and backwards.
  static void LowPassFilterIt(ImageContainer &picture);
  // The largest pixel value (the sum of the samples of a colour pixel) that
  // the region covers; 0 for another kind of picture.
  static int GetMaxIntensity(ImageContainer &picture,
                             RunLengthEncodedImage<unsigned char> const &region);
  void GetFractions(DataArray<float> &fractions, TriangleMesh const &mesh, Rectangle const &screen,
                    ImageContainer &picture, int const &maximum) const;

  int m_NumberOfProjectors = -1;
  std::vector<ProjectorCalibrationBase *> m_ProjectorCalibration;
  CameraGroup *m_CameraGroup = nullptr;
  ImageContainer *m_Pictures[2] = {nullptr, nullptr};
  int m_Step = 0;
  int m_Desired16bit = 1;
  // The cameras' depth before the measurement; -1 when there was none.
  int m_DepthBefore = -1;
  CameraToScreenWarp *m_CameraToScreenWarp = nullptr;

private:
  void ReleaseCalibrations();

  kvxNoCopyMacro(MeasureIntensityVariations);
};
} // namespace kvx

#endif
