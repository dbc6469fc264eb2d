// kvx::ScreenToInputSpace is the multi-camera transform that works from the
// screen back: every sampling point of the screen (kvx::ScreenToTextureSpace)
// is carried into every camera picture through that camera's camera-to-
// screen warp, looked up in each projector's measured correspondences for
// the projector input pixel that lights it, and the cameras' answers are
// blended by the camera weights. The result, one input position per screen
// sample or (-5, -5) where no camera can tell, becomes each projector's
// screen-to-input-space correspondences.
//
//   auto t = kvx::SmartPointer<kvx::ScreenToInputSpace>::Take(kvx::ScreenToInputSpace::New());
//   t->SetScreenRegion(region);
//   t->SetScreenToTextureSpace(sampling);
//   t->SetSpatialConnectivity(connectivity);
//   t->SetAllProjectorCalibration(n, all);
//   if (int e = t->Update()) return e;
#ifndef kvxScreenToInputSpace_h
#define kvxScreenToInputSpace_h

#include "kvxFindMultiCameraToScreenTransform.h"

#include <functional>
#include <thread>
#include <vector>

namespace kvx
{
class ScreenToTextureSpace;

class ScreenToInputSpace : public FindMultiCameraToScreenTransform
{
public:
  kvxTypeMacro(ScreenToInputSpace, FindMultiCameraToScreenTransform);
  static ScreenToInputSpace *New();

  void SetScreenToTextureSpace(ScreenToTextureSpace *s);
  ScreenToTextureSpace *GetScreenToTextureSpace() const { return m_ScreenToTextureSpace; }
  float GetCameraExpansionFactor() const { return m_CameraExpansionFactor; }

  // True when the projector holds camera-space correspondences for the camera.
  bool DoesCameraSeeProjector(int const &camera, int const &projector) const;

  // The screen sampling over camera c's picture, written as a picture to
  // the temporary directory.
  void DebugWriteScreenSpacePointsInCameraSpace(int const &camera) const;
  // The same picture as work that may run on another thread. Over a screen
  // mesh it draws copies of the mesh and of camera c's positions; over a
  // grid it reads them in place (they must stay unchanged until it has run,
  // and `readsInPlace` says so). Empty when there is nothing to draw.
  std::function<void()> ScreenSpacePointsPicture(int const &camera, bool &readsInPlace) const;

  // With false, the pictures of the cameras drawn over a screen mesh may
  // still be being written when Update returns; FinishPictures (or the
  // destructor) waits for them. True (the default) waits before returning.
  void SetWaitForPictures(bool const &wait) { m_WaitForPictures = wait; }
  // How each camera's correspondences of a projector are continued beyond
  // its spots: in the camera picture as measured (NotOnScreen, the default);
  // the nodes outside the cells of its spots on the modelled screen
  // (BeyondSpotsOnScreen); or every node from the model, the spots' misses
  // of it added (EveryNodeOnScreen). The Quayward screen only
  // (kvx::ContinueCorrespondencesOnScreen).
  enum ContinueOnScreen
  {
    NotOnScreen = 0,
    BeyondSpotsOnScreen = 1,
    EveryNodeOnScreen = 2
  };
  void SetContinueOnScreen(int const &how) { m_ContinueOnScreen = how; }
  int GetContinueOnScreen() const { return m_ContinueOnScreen; }
  // Waits for every picture still being drawn or written.
  void FinishPictures();
  // The screen sampling at the given input positions over projector p's
  // monitor, written to the temporary directory.
  void DebugDrawInputSpaceCorr(int const &projector, int const &camera,
                               DataArray<Vector2> const &points) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ScreenToInputSpace();
  ~ScreenToInputSpace() override;

  // 0 or the code of the step that failed; no projector is changed then.
  int TransformCameraSpaceToScreenSpace(Object **&warps) override;

  int CreateScreenSpaceAndTextureSpaceMeshes();
  int ReMeshScreenForSpecialProjectorIfNecessary();
  int CreateCameraSpaceCorrespondencesFromScreen(Object **warps);
  int CameraSpaceToInputSpace();
  // The continuation on the screen, per camera and projector (logged).
  void ContinueCorrespondencesOnTheScreen(Object **warps);
  // For projector p: the cameras that see it, and per such camera each
  // screen sample's input position or (-5, -5).
  void TransformCameraToInputSpace(int const &projector, int &numUsed, std::vector<int> &cameras,
                                   std::vector<DataArray<Vector2> *> &results);
  // One array of `points` undefined positions per slot; 89 on failure.
  static int AllocateCameraSpaceCorrespondences(std::vector<DataArray<Vector2> *> &arrays,
                                                int const &count, int const &points);

private:
  // The matched projector of choice 10; 149 (custom text) when out of range.
  int GetMatchedProjector(int &matched) const;
  // The screen samples: the screen mesh's vertices, else the grid's points.
  std::vector<Vector2> GetScreenPoints() const;
  void ReleaseCameraSpaceCorrespondences();
  // Camera c's picture of the screen sampling on a thread of its own (here
  // when no thread can be had).
  void StartScreenSpacePointsPicture(int const &camera);

  // The diagnostic pictures being drawn and written while the run goes on.
  std::vector<std::thread> m_Pictures;
  // Whether one of them reads the camera positions or the grid in place.
  bool m_PicturesReadInPlace = false;
  bool m_WaitForPictures = true;
  int m_ContinueOnScreen = NotOnScreen;
  ScreenToTextureSpace *m_ScreenToTextureSpace = nullptr;
  // Per camera one camera position per screen sample.
  std::vector<DataArray<Vector2> *> m_CameraSpaceCorrespondences;
  // Camera positions up to 30 % beyond each edge of the picture still count.
  float m_CameraExpansionFactor = 1.3f;

  kvxNoCopyMacro(ScreenToInputSpace);
};
} // namespace kvx

#endif
