// Cameras for the screen-warp tests: pin-hole projections and fitted
// projections (kvx::FindProjectionParameters) with a given rotation, eye,
// focal length and centre.
#ifndef kvxWarpTestCameras_h
#define kvxWarpTestCameras_h

#include "kvxFindProjectionParameters.h"
#include "kvxMatrix3x3.h"
#include "kvxPinHoleProjection.h"
#include "kvxSmartPointer.h"

namespace kvx
{
namespace testing
{
// A camera whose rows of M are given (M = identity looks along +Z), placed
// with its eye at `eye`.
inline SmartPointer<PinHoleProjection> MakeCamera(double const (&m)[9], Vector3 const &eye,
                                                  double f = 100.0, double cx = 50.0,
                                                  double cy = 50.0)
{
  auto camera = MakeNew<PinHoleProjection>();
  auto rotation = MakeNew<Matrix3x3>();
  rotation->Fill(m);
  camera->SetRotation(rotation.Get());
  Vector3 me;
  rotation->MultiplyVector3(eye, me);
  camera->SetTranslation(Vector3(-me.Getx(), -me.Gety(), -me.Getz()));
  camera->SetFocalScale(f);
  camera->SetCenterX(cx);
  camera->SetCenterY(cy);
  return camera;
}

inline SmartPointer<PinHoleProjection> MakeCameraLookingAlongZ(Vector3 const &eye, double f = 100.0,
                                                               double cx = 50.0, double cy = 50.0)
{
  double const identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return MakeCamera(identity, eye, f, cx, cy);
}
// A projection solver given K (focal length f, centre c), the rotation rows
// of R and the eye: camera coordinates R (X - eye).
inline SmartPointer<FindProjectionParameters> MakeSolver(double const (&r)[9], Vector3 const &eye,
                                                         double f = 400.0, double cx = 320.0,
                                                         double cy = 240.0)
{
  auto solver = MakeNew<FindProjectionParameters>();
  auto k = MakeNew<Matrix3x3>();
  double const kv[9] = {f, 0, cx, 0, f, cy, 0, 0, 1};
  k->Fill(kv);
  auto rotation = MakeNew<Matrix3x3>();
  rotation->Fill(r);
  solver->SetIntrinsicMatrix(k);
  solver->SetRotationMatrix(rotation);
  Vector3 re;
  rotation->MultiplyVector3(eye, re);
  solver->SetCameraTranslation(Vector3(-re.Getx(), -re.Gety(), -re.Getz()));
  solver->Update();
  return solver;
}

// Looking along -Z with image v growing towards -Y.
double const LookingDown[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
} // namespace testing
} // namespace kvx

#endif
