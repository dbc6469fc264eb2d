// The generic camera-to-screen warp and its flat-screen instance.
#include "kvxCameraToGenericScreenWarp.h"
#include "kvxCylinderParameters.h"
#include "kvxEllipsoidAngleBoundingBoxParameters.h"
#include "kvxFlatScreenParameters.h"
#include "kvxWarpTestCameras.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
typedef kvx::CameraToGenericScreenWarp<kvx::FlatScreenParameters> FlatWarp;

kvx::SmartPointer<FlatWarp> MakeFlatWarp()
{
  kvx::FlatScreenParameters flat;
  flat.SetMinX(0);
  flat.SetMaxX(1);
  flat.SetMinY(0);
  flat.SetMaxY(1);
  flat.SetWidth(2);
  flat.SetHeight(1);
  flat.SetZ(1);
  auto warp = kvx::MakeNew<FlatWarp>();
  warp->SetScreenParameters(flat);
  warp->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(kvx::Vector3(0, 0, 0)));
  return warp;
}
} // namespace

TEST(CameraToGenericScreenWarp, FlatScreenPointsMapThroughThePlane)
{
  struct Case
  {
    double x, y, u, v;
  };
  // Plane Z = 2, X and Y spanning +-1 and +-0.5: u = 50 + 50 X, v = 50 + 50 Y.
  Case const cases[] = {
      {0.75, 0.5, 75, 50}, {0.5, 0.5, 50, 50}, {0, 0, 0, 25}, {1, 1, 100, 75}, {0.25, 0.8, 25, 65}};
  auto warp = MakeFlatWarp();
  ASSERT_EQ(warp->IsInitialized(), 1);
  for (Case const &c : cases)
  {
    double X, Y, Z;
    warp->Forward2DTo3D(c.x, c.y, X, Y, Z);
    EXPECT_DOUBLE_EQ(Z, 2.0);
    double u, v;
    warp->Forward(c.x, c.y, u, v);
    EXPECT_NEAR(u, c.u, 1e-12) << c.x << " " << c.y;
    EXPECT_NEAR(v, c.v, 1e-12);
    // The narrow forms give the double results narrowed.
    float fu, fv;
    warp->Forward(static_cast<float>(c.x), static_cast<float>(c.y), fu, fv);
    double wu, wv;
    warp->Forward(static_cast<double>(static_cast<float>(c.x)),
                  static_cast<double>(static_cast<float>(c.y)), wu, wv);
    EXPECT_EQ(fu, static_cast<float>(wu));
    EXPECT_EQ(fv, static_cast<float>(wv));
    kvx::Vector2 out;
    warp->Forward(kvx::Vector2(static_cast<float>(c.x), static_cast<float>(c.y)), out);
    EXPECT_EQ(out.Getx(), fu);
    EXPECT_EQ(out.Gety(), fv);
  }
}

TEST(CameraToGenericScreenWarp, PointsInTheFocalPlaneAndBehindTheCamera)
{
  auto warp = MakeFlatWarp();
  kvx::FlatScreenParameters flat = warp->GetScreenParameters();
  flat.SetZ(0);
  warp->SetScreenParameters(flat);
  double u = 1, v = 1;
  warp->Forward(0.75, 0.5, u, v);
  EXPECT_EQ(u, 0.0);
  EXPECT_EQ(v, 0.0);
  flat.SetZ(-1);
  warp->SetScreenParameters(flat);
  warp->Forward(0.75, 0.5, u, v);
  EXPECT_DOUBLE_EQ(u, 25.0); // mirrored through the eye, still computed
}

TEST(CameraToGenericScreenWarp, InvertIsNotImplementedForAnyRecord)
{
  auto flat = MakeFlatWarp();
  auto cylinder = kvx::MakeNew<kvx::CameraToGenericScreenWarp<kvx::CylinderParameters>>();
  auto ellipsoid =
      kvx::MakeNew<kvx::CameraToGenericScreenWarp<kvx::EllipsoidAngleBoundingBoxParameters>>();
  for (double const u : {-100.0, 0.0, 50.0, 1e9})
  {
    double x = 3, y = 4;
    EXPECT_EQ(flat->Invert(u, 50.0, x, y), kvx::KVX_NOT_IMPLEMENTED);
    EXPECT_EQ(cylinder->Invert(u, 50.0, x, y), kvx::KVX_NOT_IMPLEMENTED);
    EXPECT_EQ(ellipsoid->Invert(u, 50.0, x, y), kvx::KVX_NOT_IMPLEMENTED);
    float fx, fy;
    EXPECT_EQ(flat->Invert(static_cast<float>(u), 50.0f, fx, fy), 50);
    kvx::Vector2 out;
    EXPECT_EQ(flat->Invert(kvx::Vector2(static_cast<float>(u), 50.0f), out), 50);
    EXPECT_EQ(x, 3);
  }
}

TEST(CameraToGenericScreenWarp, InitialisationNeedsCameraAndScreen)
{
  auto warp = kvx::MakeNew<FlatWarp>();
  EXPECT_EQ(warp->IsInitialized(), 0);
  EXPECT_STREQ(warp->GetClassName(), "CameraToGenericScreenWarp");
  EXPECT_EQ(warp->GetPinHoleProjection(), nullptr);
  EXPECT_EQ(warp->GetScreenParameters().GetMinX(), -1.0);
  warp->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(kvx::Vector3(0, 0, 0)));
  EXPECT_EQ(warp->IsInitialized(), 0); // rectangle -1 ... -1
  auto ready = MakeFlatWarp();
  EXPECT_EQ(ready->IsInitialized(), 1);
  // A camera without a centre is not initialised.
  auto camera = kvx::testing::MakeCameraLookingAlongZ(kvx::Vector3(0, 0, 0));
  camera->SetCenterX(kvx::Projection::UnsetValue);
  ready->SetPinHoleProjection(camera);
  EXPECT_EQ(ready->IsInitialized(), 0);
  EXPECT_EQ(camera->GetReferenceCount(), 2);
}

TEST(CameraToGenericScreenWarp, PrintsTheProjectionOnly)
{
  auto warp = kvx::MakeNew<FlatWarp>();
  std::ostringstream empty;
  warp->PrintSelf(empty, kvx::Indent());
  EXPECT_NE(empty.str().find("PinHoleProjection:  NULL\n"), std::string::npos);
  auto ready = MakeFlatWarp();
  std::ostringstream full;
  ready->PrintSelf(full, kvx::Indent());
  EXPECT_NE(full.str().find("PinHoleProjection:  Not Null\n"), std::string::npos);
  EXPECT_NE(full.str().find("Focal_Length: 100"), std::string::npos);
}
