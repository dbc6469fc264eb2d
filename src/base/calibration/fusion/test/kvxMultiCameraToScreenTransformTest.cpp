#include "kvxMultiCameraToScreenTransform.h"

#include "kvxCameraToArticulatedWarp.h"
#include "kvxCameraToCaveScreenWarp.h"
#include "kvxCameraToEllipsoidWarp.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFusionTestSupport.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxScreenRegion.h"
#include "kvxTestSupport.h"
#include "kvxWarpTestCameras.h"

#include <gtest/gtest.h>

#include <string>

using namespace kvx::fusiontest;
using kvx::KVX_INVALID_PARAMETERS;
using kvx::KVX_NOT_IMPLEMENTED;
using kvx::KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
using kvx::ScreenRegion;

namespace
{
int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

// Opens the fusion step to the tests, with warps of their own.
class Fusion : public kvx::MultiCameraToScreenTransform
{
public:
  static Fusion *New() { return new Fusion; }
  using MultiCameraToScreenTransform::SetupCameras;
  using MultiCameraToScreenTransform::TransformCameraSpaceToScreenSpace;

  int Transform(std::vector<kvx::Object *> warps)
  {
    kvx::Object **array = warps.data();
    return TransformCameraSpaceToScreenSpace(array);
  }
};

// A camera inside a sphere of radius 10: every pixel's ray meets it ahead.
kvx::SmartPointer<kvx::CameraToEllipsoidWarp> Inside(kvx::Vector3 const &eye)
{
  kvx::EllipsoidAngleBoundingBoxParameters box;
  box.SetXAxisRadius(10);
  box.SetYAxisRadius(10);
  box.SetZAxisRadius(10);
  box.SetMinXAngleInRadians(-1.5);
  box.SetMaxXAngleInRadians(1.5);
  box.SetMinYAngleInRadians(-1.2);
  box.SetMaxYAngleInRadians(1.2);
  auto warp = kvx::MakeNew<kvx::CameraToEllipsoidWarp>();
  warp->SetScreenParameters(box);
  warp->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(eye, 20, 20, 10));
  return warp;
}

kvx::Vector2 Inverted(kvx::CameraToEllipsoidWarp const *w, kvx::Vector2 const &pixel)
{
  double x = 0;
  double y = 0;
  EXPECT_EQ(w->Invert(double(pixel.Getx()), double(pixel.Gety()), x, y), 0);
  return kvx::Vector2(float(x), float(y));
}

// Projectors side by side on 16 x 12 monitors; shifts[p][c] places
// projector p in camera c (negative: not seen).
struct Rig
{
  kvx::SmartPointer<kvx::testing::MemoryDisplay> Display;
  std::vector<kvx::SmartPointer<kvx::ProjectorCalibrationBase>> P;
  std::vector<kvx::ProjectorCalibrationBase *> All;

  explicit Rig(std::vector<std::vector<int>> const &shifts)
      : Display(SideBySideMonitors(int(shifts.size())))
  {
    for (size_t p = 0; p < shifts.size(); ++p)
    {
      P.push_back(Shifted(Display, int(p), shifts[p]));
      float const left = 16.0f * float(p);
      P.back()->SetInputSpaceRange(kvx::Rectangle(left, 0, left + 15, 11));
      All.push_back(P.back());
    }
  }

  kvx::SmartPointer<Fusion> Make(int type)
  {
    auto f = kvx::SmartPointer<Fusion>::Take(Fusion::New());
    auto region = kvx::MakeNew<ScreenRegion>();
    region->SetScreenType(type);
    f->SetScreenRegion(region);
    f->SetAllProjectorCalibration(int(All.size()), All.data());
    EXPECT_EQ(f->SetupCameras(), 0);
    return f;
  }

  kvx::Vector2 Seen(int p, int c, int i) const
  {
    return P[p]->GetCameraSpaceCorrespondences(c)->GetDataPointer()[i];
  }
  kvx::Vector2 Result(int p, int i) const
  {
    return P[p]->GetProcessedCorrespondences()->GetDataPointer()[i];
  }
};

void ExpectNear(kvx::Vector2 const &a, kvx::Vector2 const &b, float tolerance = 1e-5f)
{
  EXPECT_NEAR(a.Getx(), b.Getx(), tolerance);
  EXPECT_NEAR(a.Gety(), b.Gety(), tolerance);
}
} // namespace

TEST(MultiCameraToScreenTransform, OneCameraGivesItsInversionUnchanged)
{
  Rig rig({{0}, {10}});
  auto f = rig.Make(ScreenRegion::EllipsoidBoundingBox);
  auto warp = Inside(kvx::Vector3(0, 0, 0));
  ASSERT_EQ(f->Transform({warp}), 0);
  for (int p = 0; p < 2; ++p)
  {
    ASSERT_NE(rig.P[p]->GetProcessedCorrespondences(), nullptr);
    EXPECT_EQ(rig.P[p]->GetCorrespondenceState(), 9);
    for (int i = 0; i < 4; ++i)
    {
      kvx::Vector2 const expected = Inverted(warp, rig.Seen(p, 0, i));
      EXPECT_EQ(rig.Result(p, i).Getx(), expected.Getx());
      EXPECT_EQ(rig.Result(p, i).Gety(), expected.Gety());
    }
  }
}

TEST(MultiCameraToScreenTransform, TwoCamerasOfEqualWeightGiveTheMidpoint)
{
  // Both cameras see the same pictures, so their weights agree; their warps
  // put the points in different places.
  Rig rig({{0, 0}, {10, 10}});
  auto f = rig.Make(ScreenRegion::Dome);
  f->SetSpatialConnectivity(Seen({{0, 1}, {0, 1}}));
  auto a = Inside(kvx::Vector3(0, 0, 0));
  auto b = Inside(kvx::Vector3(2, 1, 0));
  ASSERT_EQ(f->Transform({a, b}), 0);
  for (int p = 0; p < 2; ++p)
  {
    EXPECT_EQ(rig.P[p]->GetCorrespondenceState(), 9);
    for (int i = 0; i < 4; ++i)
    {
      kvx::Vector2 const pa = Inverted(a, rig.Seen(p, 0, i));
      kvx::Vector2 const pb = Inverted(b, rig.Seen(p, 1, i));
      ASSERT_GT(std::abs(pa.Getx() - pb.Getx()), 0.01f);
      ExpectNear(rig.Result(p, i),
                 kvx::Vector2((pa.Getx() + pb.Getx()) / 2, (pa.Gety() + pb.Gety()) / 2));
    }
  }
}

TEST(MultiCameraToScreenTransform, ProjectorThatNoCameraWithAWarpSees)
{
  kvx::testing::ScopedSettings settings("TessmoorGradientCameraWeights = 1\n");
  Rig rig({{0, -1}, {-1, 3}});
  auto f = rig.Make(ScreenRegion::EllipsoidBoundingBox);
  f->SetSpatialConnectivity(Seen({{0}, {1}}));
  auto warp = Inside(kvx::Vector3(0, 0, 0));
  ASSERT_EQ(f->Transform({warp, nullptr}), 0);
  ExpectNear(rig.Result(0, 3), Inverted(warp, rig.Seen(0, 0, 3)));
  kvx::DataArray<kvx::Vector2> const *unseen = rig.P[1]->GetProcessedCorrespondences();
  ASSERT_NE(unseen, nullptr);
  ASSERT_EQ(unseen->GetNumElements(), 4u);
  for (int i = 0; i < 4; ++i)
  {
    ExpectNear(unseen->GetDataPointer()[i], kvx::Vector2(-100000, -100000));
  }
  EXPECT_EQ(rig.P[1]->GetCorrespondenceState(), 9);
}

TEST(MultiCameraToScreenTransform, FailuresChangeNoProjector)
{
  kvx::testing::LogCapture log;
  struct Case
  {
    int type;
    bool connectivity; // an uninitialised one, for two cameras
    int code;
    char const *text; // part of the message
  } const cases[] = {
      {ScreenRegion::Dome, true, KVX_INVALID_PARAMETERS,
       "CameraWeights depend on Spatial Connectivity, which was not provided"},
      {ScreenRegion::Flat, false, KVX_NOT_IMPLEMENTED, "of a Flat screen"},
      {ScreenRegion::CustomSweptArc, false, KVX_NOT_IMPLEMENTED, "of a CustomSweptArc screen"},
      {ScreenRegion::QuaywardAWT, false, KVX_NOT_IMPLEMENTED, "of a QuaywardAWT screen"},
      {11, false, KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM, nullptr},
  };
  for (Case const &c : cases)
  {
    Rig rig({{0, 1}, {10, 11}});
    auto f = rig.Make(c.type);
    if (c.connectivity)
    {
      f->SetSpatialConnectivity(kvx::SmartPointer<Connectivity>::Take(Connectivity::New()));
    }
    auto a = Inside(kvx::Vector3(0, 0, 0));
    auto b = Inside(kvx::Vector3(1, 0, 0));
    int const e = f->Transform({a, b});
    EXPECT_EQ(Plain(e), c.code) << c.type;
    if (c.text)
    {
      EXPECT_NE(std::string(kvx::ErrorHelper::GetErrorMessage(e)).find(c.text), std::string::npos)
          << c.type;
    }
    for (int p = 0; p < 2; ++p)
    {
      EXPECT_EQ(rig.P[p]->GetProcessedCorrespondences(), nullptr) << c.type;
      EXPECT_EQ(rig.P[p]->GetCorrespondenceState(), 0) << c.type;
    }
  }
  EXPECT_EQ(log.CountContaining("Unknown Screen Type. Should not get here"), 1);
  EXPECT_EQ(log.CountContaining(" A Failure"), 0);
}

TEST(MultiCameraToScreenTransform, ArticulatedFlatPointsReturnToTheScreen)
{
  // Two panels, [0, 1] and [1, 2] x [0, 1]; only panel 0 has a flat warp.
  kvx::ArticulatedParameters panels(2);
  for (unsigned k = 0; k < 2; ++k)
  {
    kvx::FixedArray<kvx::Vector2, 3> corners;
    corners[0] = kvx::Vector2(float(k), 0);
    corners[1] = kvx::Vector2(float(k + 1), 0);
    corners[2] = kvx::Vector2(float(k), 1);
    panels.SetScreenSpaceControlPoints(k, corners);
  }
  kvx::FlatScreenParameters flat;
  flat.SetMinX(0);
  flat.SetMaxX(1);
  flat.SetMinY(0);
  flat.SetMaxY(1);
  flat.SetWidth(2);
  flat.SetHeight(1);
  using FlatWarp = kvx::CameraToArticulatedWarp::FlatScreenWarp;
  auto panel = kvx::MakeNew<FlatWarp>();
  panel->SetScreenParameters(flat);
  panel->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(kvx::Vector3(0, 0, 0)));
  auto warp = kvx::MakeNew<kvx::CameraToArticulatedWarp>();
  warp->SetArticulatedParameters(panels);
  warp->SetNumPanels(2);
  ASSERT_EQ(warp->SetCameraToFlatScreenWarp(0, panel), 0);

  Rig rig(std::vector<std::vector<int>>{{0}});
  kvx::Vector2 const screen[4] = {{0.1f, 0.2f}, {0.9f, 0.15f}, {0.2f, 0.8f}, {0.75f, 0.95f}};
  auto seen = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  seen->SetNumElements(4);
  ASSERT_EQ(seen->Allocate(), 0);
  for (int i = 0; i < 4; ++i)
  {
    ASSERT_EQ(warp->Forward(screen[i], seen->GetDataPointer()[i]), 0);
  }
  // An unmeasured point lies on no panel: it is lost alone.
  seen->GetDataPointer()[2] = kvx::Vector2(-5, -5);
  rig.P[0]->SetCameraSpaceCorrespondences(0, seen);
  auto f = rig.Make(ScreenRegion::ArticulatedFlat);
  kvx::testing::LogCapture log;
  ASSERT_EQ(f->Transform({warp}), 0);
  EXPECT_EQ(rig.P[0]->GetCorrespondenceState(), 6);
  for (int i = 0; i < 4; ++i)
  {
    ExpectNear(rig.Result(0, i), i == 2 ? kvx::Vector2(-5, -5) : screen[i], 1e-5f);
  }
  EXPECT_EQ(log.CountContaining("kvxMultiCameraToScreenTransform, 232:  A Failure"), 1);
}

TEST(MultiCameraToScreenTransform, CaveProjectorsTakeTheirWallsWarps)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("TessmoorGradientCameraWeights = 1\n");
  // Left wall: projectors 0 and 1; front wall: 2 and 3. Camera 1 has
  // correspondences of all four but bright pictures only of the front wall,
  // so its cave warp cannot see the left wall.
  Rig rig({{0, 0}, {6, 6}, {20, 20}, {24, 24}});
  for (int p = 0; p < 2; ++p)
  {
    rig.P[p]->GetCameraDeterminedInfo()->GetDataPointer()[1].SetCompressedBrightImage(nullptr);
  }
  auto f = rig.Make(ScreenRegion::Cave);
  kvx::CaveParameters cave;
  cave.Height = 3;
  cave.Width = 4;
  cave.Depth = 2;
  cave.WallAngleInDegreesOne = 90;
  cave.WallAngleInDegreesTwo = 90;
  cave.left = true;
  cave.front = true;
  cave.NumProjectorPerWall = 2;
  f->GetScreenRegion()->SetCaveInfo(cave);
  f->SetSpatialConnectivity(Seen({{0, 1, 2, 3}, {0, 1, 2, 3}}, 4));
  ASSERT_EQ(f->Update(), 0);

  auto const *w0 = dynamic_cast<kvx::CameraToCaveScreenWarp *>(f->GetCameraToScreenWarp(0));
  auto const *w1 = dynamic_cast<kvx::CameraToCaveScreenWarp *>(f->GetCameraToScreenWarp(1));
  ASSERT_TRUE(w0 && w1);
  int const left = kvx::CaveParameters::CAVE_LEFT;
  int const front = kvx::CaveParameters::CAVE_FRONT;
  ASSERT_TRUE(w0->CanSeeWall(left) && w0->CanSeeWall(front));
  EXPECT_FALSE(w1->CanSeeWall(left));
  ASSERT_TRUE(w1->CanSeeWall(front));
  auto section = [](kvx::CameraToCaveScreenWarp const *w, int wall, kvx::Vector2 const &pixel)
  {
    double x = 0;
    double y = 0;
    EXPECT_EQ(w->GetWallSectionWarp(wall)->KeystoneWarp::InvertB(pixel.Getx(), pixel.Gety(), x, y),
              0);
    return kvx::Vector2(float(x), float(y));
  };
  for (int p = 0; p < 4; ++p)
  {
    EXPECT_EQ(rig.P[p]->GetCorrespondenceState(), 7) << p;
    for (int i = 0; i < 4; ++i)
    {
      kvx::Vector2 const a = section(w0, p < 2 ? left : front, rig.Seen(p, 0, i));
      if (p < 2)
      {
        // Camera 1 takes no part: camera 0's point as it is.
        EXPECT_EQ(rig.Result(p, i).Getx(), a.Getx()) << p << " " << i;
        EXPECT_EQ(rig.Result(p, i).Gety(), a.Gety()) << p << " " << i;
        continue;
      }
      // Both cameras, blended: the point lies between their answers.
      kvx::Vector2 const b = section(w1, front, rig.Seen(p, 1, i));
      kvx::Vector2 const r = rig.Result(p, i);
      EXPECT_GE(r.Getx(), std::min(a.Getx(), b.Getx()) - 1e-4f) << p << " " << i;
      EXPECT_LE(r.Getx(), std::max(a.Getx(), b.Getx()) + 1e-4f) << p << " " << i;
    }
  }
  // The left wall's corners were not found in camera 1.
  EXPECT_GE(log.CountContaining("Never detected a bright image for projector 0 with camera 1"), 1);
}
