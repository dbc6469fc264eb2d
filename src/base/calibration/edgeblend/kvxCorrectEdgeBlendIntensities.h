// kvx::CorrectEdgeBlendIntensities corrects the blend alphas of a row of
// projectors (projector i - 1 is the left neighbour of i) from camera
// pictures, so that every overlap shows the brightness of an ideal linear
// cross-fade. It photographs the even and the odd projectors in white,
// builds a target picture of the overlaps from the two, then shows white
// through the current warp and alphas again and again and moves the alphas
// of the overlap vertices towards the target until a pass changes nothing;
// the overlap alphas are then smoothed by a bicubic least-squares surface.
// The alphas live in the main warp-data writer, which is shared by every
// corrector and changed in place.
//
// A step machine: each call of CorrectIntensities does one step and returns
// 19 to be called again after the display and camera have settled, 0 when
// done, 53 when the 100th changing pass still changed alphas, or an error
// (the step is then repeated on the next call).
//
//   auto c = kvx::MakeNew<kvx::CorrectEdgeBlendIntensities>();
//   c->SetAllProjectorCalibration(n, calibrations);
//   c->ClassInitialize();
//   c->SetDisplay(display); c->SetCameraGroup(cameras);
//   c->SetRepresentationCreator(mainWriter);
//   c->SetScreenSpaceRec(screen); c->SetCameraToScreenWarp(warp);
//   while ((err = c->CorrectIntensities()) == 19) wait();
#ifndef kvxCorrectEdgeBlendIntensities_h
#define kvxCorrectEdgeBlendIntensities_h

#include "kvxDataArray.h"
#include "kvxMonochromeImage.h"
#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSetGet.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class CameraGroup;
class CameraToScreenWarp;
class CreateWarpingRepresentation;
class Display;
class ImageContainer;
class ProjectorCalibrationBase;
class TriangleMesh;

class CorrectEdgeBlendIntensities : public Object
{
public:
  kvxTypeMacro(CorrectEdgeBlendIntensities, Object);
  kvxNewMacro(CorrectEdgeBlendIntensities);

  enum NeighborPosition
  {
    // The ramp rises from left to right.
    Left = 0,
    // The ramp falls.
    Right = 1
  };

  // Reads Use16bitCamera, DoCameraGainCalibration, SmoothAlphas,
  // AlphaExponent, MinAlphaExponent and AlphaNoiseThreshold.
  void ClassInitialize();
  // Keeps the n calibration objects and, per projector, its bright region in
  // the first camera.
  void SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase **calibrations);
  int GetNumberOfProjectors() const { return m_NumberOfProjectors; }

  void SetCameraGroup(CameraGroup *g);
  CameraGroup *GetCameraGroup() const { return m_CameraGroup; }
  void SetDisplay(Display *d);
  Display *GetDisplay() const { return m_Display; }
  void SetCameraToScreenWarp(CameraToScreenWarp *w);
  CameraToScreenWarp *GetCameraToScreenWarp() const { return m_CameraToScreenWarp; }
  // The main writer, one for all correctors.
  void SetRepresentationCreator(CreateWarpingRepresentation *w);
  static CreateWarpingRepresentation *GetRepresentationCreator() { return m_RepresentationCreator; }
  // The screen-space rectangle that the texture coordinates 0..1 span.
  void SetScreenSpaceRec(Rectangle const &r) { m_ScreenSpaceRec = r; }
  Rectangle const &GetScreenSpaceRec() const { return m_ScreenSpaceRec; }
  // The main writer's texture mesh, or null.
  static TriangleMesh const *GetTriangleMesh();

  int GetStep() const { return m_Step; }
  int GetNumberOfPasses() const { return m_NumberOfPasses; }
  int GetUse16bitCamera() const { return m_Use16bitCamera; }
  void SetUse16bitCamera(int const &v) { m_Use16bitCamera = v; }
  int GetDoCameraGainCalibration() const { return m_DoCameraGainCalibration; }
  void SetDoCameraGainCalibration(int const &v) { m_DoCameraGainCalibration = v; }
  int GetSmoothAlphas() const { return m_SmoothAlphas; }
  void SetSmoothAlphas(int const &v) { m_SmoothAlphas = v; }
  float GetAlphaExponent() const { return m_AlphaExponent; }
  float GetMinAlphaExponent() const { return m_MinAlphaExponent; }
  float GetAlphaNoiseThreshold() const { return m_AlphaNoiseThreshold; }
  // The vertices that neighbours i and i + 1 share, -1 after the last.
  DataArray<int> *GetSharedVertices(int const &i) const;

  int CorrectIntensities();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CorrectEdgeBlendIntensities();
  ~CorrectEdgeBlendIntensities() override;

  int ShowImage(int const &parity);
  int CaptureImage(int const &slot);
  int CalibrateCameraGain();
  int FindAlphaMasks();
  int UpdateAlphaMask(RunLengthEncodedImage<unsigned char> *bright, MonochromeImage<float> *weights,
                      RunLengthEncodedImage<unsigned char> *neighbourBright,
                      NeighborPosition const &position);
  int FindTargetCameraImage();
  int ShowTexture();
  // 1 when mapped, 0 for the unset point or without a warp.
  int ScreenToCameraSpace(Vector2 const &screen, Vector2 &camera) const;
  void FindCameraSpaceCorners(Vector2 *const corners) const;
  MonochromeImage<unsigned char> *GetFillRegion();
  int UpdateAlphas();
  template <class TSample> int UpdateAlphasTemplated(double const &maximum);
  int SmoothAlphas();
  // The exponent after a pass without changes: the sign flips and the
  // distance from 1 halves.
  static float NextAlphaExponent(float const &e);

  int m_NumberOfProjectors = -1;
  int m_Step = 0;
  int m_NumberOfPasses = 0;
  int m_Use16bitCamera = 1;
  int m_DoCameraGainCalibration = 1;
  int m_SmoothAlphas = 1;
  float m_AlphaExponent = 1.05f;
  float m_MinAlphaExponent = 1.05f;
  float m_AlphaNoiseThreshold = 0.01f;
  Rectangle m_ScreenSpaceRec;
  CameraGroup *m_CameraGroup = nullptr;
  Display *m_Display = nullptr;
  ImageContainer *m_CameraImages[2] = {nullptr, nullptr};
  std::vector<ProjectorCalibrationBase *> m_ProjectorCalibration;
  std::vector<RunLengthEncodedImage<unsigned char> *> m_BrightImages;
  MonochromeImage<float> *m_AlphaMasks[2] = {nullptr, nullptr};
  std::vector<DataArray<int> *> m_SharedVertices;
  CameraToScreenWarp *m_CameraToScreenWarp = nullptr;
  MonochromeImage<unsigned char> *m_FillRegion = nullptr;
  // Set once the correction has ended, so later calls change nothing.
  bool m_Finished = false;

  static CreateWarpingRepresentation *m_RepresentationCreator;

private:
  void ReleaseCalibrations();

  kvxNoCopyMacro(CorrectEdgeBlendIntensities);
};
} // namespace kvx

#endif
