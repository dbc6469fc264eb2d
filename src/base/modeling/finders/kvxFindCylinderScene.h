// kvx::FindCylinderScene finds the camera-to-screen warps of a cylinder
// screen from a modelled-scene solve: control points lie on a regular grid
// over the whole arc, the preset cylinder scene carries the screen region's
// cylinder, and each camera's warp holds the region's parameters and the
// camera's solved pin-hole. Screen coordinates: the angle from the starting
// edge (radians; degrees for the human form) and the height from the bottom.
//
//   auto *finder = kvx::FindCylinderScene::New();   // fed as FindSceneBase
//   if (finder->Update() == 0) warp = finder->GetWarp(0);
#ifndef kvxFindCylinderScene_h
#define kvxFindCylinderScene_h

#include "kvxCameraToCylinderWarp.h"
#include "kvxFindSceneBase.h"

#include <vector>

namespace kvx
{
class FindCylinderScene : public FindSceneBase
{
public:
  kvxTypeMacro(FindCylinderScene, FindSceneBase);
  kvxNewMacro(FindCylinderScene);

  void Set3DCameraCorrespondencesFromControlPoints(int const &camera,
                                                   Data2D<Vector2, 1> *points) override;
  // Camera i's warp (no reference added); null before a successful Update.
  CameraToCylinderWarp *GetWarp(int const &camera) const;

  Vector3 RealScreenCoordinatesTo3D(double const &a, double const &h) override;
  Vector3 HumanScreenCoordinatesTo3D(double const &a, double const &h) override;

protected:
  FindCylinderScene() = default;
  ~FindCylinderScene() override;

  ModeledScene *CreateSceneWithScreen(ModeledSceneSolver *solver) override;
  int SetupOutputs(ModeledSceneSolver *solver) override;
  double GetHeight() const;
  double GetMaxAngleInRadians() const;
  CylinderParameters GetCylinder() const;

  std::vector<CameraToCylinderWarp *> m_Warps;

private:
  kvxNoCopyMacro(FindCylinderScene);
};
} // namespace kvx

#endif
