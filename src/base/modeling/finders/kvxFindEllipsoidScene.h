// kvx::FindEllipsoidScene finds the camera-to-screen warps of an ellipsoid
// screen cut out by a box of two angles from a modelled-scene solve. Screen
// coordinates are the two angles (radians; degrees for the human form).
// When one side of the box reaches a pole, the polar row of control points
// becomes a path along the box's two meridians through the pole.
//
//   auto *finder = kvx::FindEllipsoidScene::New();  // fed as FindSceneBase
//   if (finder->Update() == 0) warp = finder->GetWarp(0);
#ifndef kvxFindEllipsoidScene_h
#define kvxFindEllipsoidScene_h

#include "kvxCameraToEllipsoidWarp.h"
#include "kvxFindSceneBase.h"

#include <vector>

namespace kvx
{
class FindEllipsoidScene : public FindSceneBase
{
public:
  kvxTypeMacro(FindEllipsoidScene, FindSceneBase);
  kvxNewMacro(FindEllipsoidScene);

  void Set3DCameraCorrespondencesFromControlPoints(int const &camera,
                                                   Data2D<Vector2, 1> *points) override;
  // Camera i's warp (no reference added); null before a successful Update.
  CameraToEllipsoidWarp *GetWarp(int const &camera) const;

  Vector3 RealScreenCoordinatesTo3D(double const &x, double const &y) override;
  Vector3 HumanScreenCoordinatesTo3D(double const &x, double const &y) override;

  // The polar path's latitude of column c of w (m the box's smaller |Y|).
  static double PolarPathAngle(int c, int w, double m);

protected:
  FindEllipsoidScene() = default;
  ~FindEllipsoidScene() override;

  ModeledScene *CreateSceneWithScreen(ModeledSceneSolver *solver) override;
  int SetupOutputs(ModeledSceneSolver *solver) override;
  EllipsoidAngleBoundingBoxParameters GetEllipsoid() const;

  std::vector<CameraToEllipsoidWarp *> m_Warps;

private:
  kvxNoCopyMacro(FindEllipsoidScene);
};
} // namespace kvx

#endif
