#include "kvxFindMultiCameraToScreenTransform.h"

#include "kvxArticulatedParameters.h"
#include "kvxCameraToControlPointWarp.h"
#include "kvxCameraToEllipsoidWarp.h"
#include "kvxClassInitializer.h"
#include "kvxControlPoints.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindCameraToQuaywardAWTWarp.h"
#include "kvxFusionTestSupport.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxScreenRegion.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

using namespace kvx::fusiontest;
using kvx::KVX_COULD_NOT_FIND_BRIGHT_REGION;
using kvx::KVX_INVALID_PARAMETERS;
using kvx::KVX_NOT_IMPLEMENTED;
using kvx::KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;

namespace
{
using Grid = kvx::Data2D<kvx::Vector2, 1>;

int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

// Opens the steps of Update to the tests.
class Transform : public kvx::FindMultiCameraToScreenTransform
{
public:
  static Transform *New() { return new Transform; }
  using FindMultiCameraToScreenTransform::CalculateWeight;
  using FindMultiCameraToScreenTransform::CameraPointToInputPoint;
  using FindMultiCameraToScreenTransform::CheckForCameraSpaceControlPointsIfTheyAreNeeded;
  using FindMultiCameraToScreenTransform::FindUnionBrightImage;
  using FindMultiCameraToScreenTransform::FormCameraWeights;
  using FindMultiCameraToScreenTransform::GetCameraImageSize;
  using FindMultiCameraToScreenTransform::GetCameraSpaceControlPoints;
  using FindMultiCameraToScreenTransform::GetCameraWeightImage;
  using FindMultiCameraToScreenTransform::OnePointInputSpaceToCameraSpace;
  using FindMultiCameraToScreenTransform::SetScreenSpaceRectangle;
  using FindMultiCameraToScreenTransform::SetupCameras;

  // The derived transform's answer; the rectangle must wait for it.
  int TransformResult = 0;
  int TransformCameraSpaceToScreenSpace(kvx::Object **&) override { return TransformResult; }
};

// The configuration store answers from a scratch installation (its
// configuration directory exists) for the test's lifetime.
class ScopedInstall
{
public:
  ScopedInstall() : m_Binary(kvx::DirectoryInitializer::GetBinaryDirectoryName())
  {
    std::filesystem::create_directories(m_Install.File("bin"));
    kvx::ClassInitializer::InitializeFromDirectory(m_Install.File("bin/").c_str());
    std::filesystem::create_directories(Config());
  }
  ~ScopedInstall() { kvx::ClassInitializer::InitializeFromDirectory(m_Binary.c_str()); }
  std::string Config() const { return kvx::DirectoryInitializer::GetConfigDirectoryName(); }

private:
  kvx::testing::ScratchDir m_Install;
  std::string m_Binary;
};

kvx::SmartPointer<kvx::ScreenRegion> Region(int type)
{
  auto r = kvx::MakeNew<kvx::ScreenRegion>();
  r->SetScreenType(type);
  return r;
}

kvx::SmartPointer<Grid> Points(int nx, int ny, std::vector<kvx::Vector2> const &values)
{
  auto g = kvx::MakeNew<Grid>();
  g->SetWidth(nx);
  g->SetHeight(ny);
  EXPECT_EQ(g->Allocate(), 0);
  for (int k = 0; k < nx * ny; ++k)
  {
    g->GetDataPointer()[k] = values[k];
  }
  return g;
}

// Two projectors side by side (input x 0..15 and 16..31), seen by the
// cameras at the given shifts (a negative one: not seen).
struct TwoProjectors
{
  kvx::SmartPointer<kvx::testing::MemoryDisplay> Display = TwoMonitors();
  kvx::SmartPointer<kvx::ProjectorCalibrationBase> P[2];
  kvx::ProjectorCalibrationBase *All[2];

  TwoProjectors(std::vector<int> const &shift0, std::vector<int> const &shift1)
  {
    P[0] = Shifted(Display, 0, shift0);
    P[1] = Shifted(Display, 1, shift1);
    P[0]->SetInputSpaceRange(kvx::Rectangle(0, 0, 15, 11));
    P[1]->SetInputSpaceRange(kvx::Rectangle(16, 0, 31, 11));
    All[0] = P[0];
    All[1] = P[1];
  }

  kvx::SmartPointer<Transform> Make(int type) const
  {
    auto t = kvx::SmartPointer<Transform>::Take(Transform::New());
    t->SetScreenRegion(Region(type));
    t->SetAllProjectorCalibration(2, const_cast<kvx::ProjectorCalibrationBase **>(All));
    return t;
  }
};

void ExpectPoint(kvx::Vector2 const &p, float x, float y)
{
  EXPECT_NEAR(p.Getx(), x, 1e-4);
  EXPECT_NEAR(p.Gety(), y, 1e-4);
}

// An articulated grid of 3 x 2 positions: x -3, 1, 4 and y 2, 7.
kvx::SmartPointer<kvx::NonUniformRectilinearGrid> ThreeByTwoGrid()
{
  auto grid = kvx::MakeNew<kvx::NonUniformRectilinearGrid>();
  auto xs = kvx::MakeNew<kvx::DataArray<float>>();
  auto ys = kvx::MakeNew<kvx::DataArray<float>>();
  xs->SetNumElements(3);
  ys->SetNumElements(2);
  EXPECT_EQ(xs->Allocate(), 0);
  EXPECT_EQ(ys->Allocate(), 0);
  float const xv[] = {-3, 1, 4};
  float const yv[] = {2, 7};
  std::copy(xv, xv + 3, xs->GetDataPointer());
  std::copy(yv, yv + 2, ys->GetDataPointer());
  grid->SetXCoord(xs);
  grid->SetYCoord(ys);
  return grid;
}
} // namespace

TEST(FindMultiCameraToScreenTransform, ScreenSpaceRectangleFollowsTheScreenType)
{
  kvx::testing::LogCapture log;
  auto grid = ThreeByTwoGrid();

  kvx::CylinderParameters cylinder;
  cylinder.SetMaxAngleInRadians(2.5);
  cylinder.SetHeight(3);
  kvx::EllipsoidAngleBoundingBoxParameters box;
  box.SetXAxisRadius(4);
  box.SetYAxisRadius(5);
  box.SetZAxisRadius(6);
  box.SetMinXAngleInRadians(-1);
  box.SetMaxXAngleInRadians(1.2);
  box.SetMinYAngleInRadians(-0.3);
  box.SetMaxYAngleInRadians(0.4);
  kvx::EllipsoidAngleBoundingBoxParameters capped = box;
  capped.SetMinYAngleInRadians(-std::numbers::pi / 2);
  kvx::QuaywardAWTParameters quay;
  quay.SetMajorRadius(2);
  quay.SetMinorRadius(1);
  quay.SetCrownHeight(0.4);

  struct Case
  {
    int type;
    bool cappedBox;
    int code;
    kvx::Rectangle rec;
  } const cases[] = {
      {kvx::ScreenRegion::Flat, false, 0, {-10, -10, 10, 10}},
      {kvx::ScreenRegion::Cylinder, false, 0, {0, 0, 2.5f, 3}},
      {kvx::ScreenRegion::ArticulatedFlat, false, 0, {-3, 2, 4, 7}},
      {kvx::ScreenRegion::Cave, false, 0, {1, 2, 3, 4}}, // kept as the cave step left it
      {kvx::ScreenRegion::Dome, false, 0, {-8, -8, 8, 8}},
      {kvx::ScreenRegion::EllipsoidBoundingBox, false, 0, {-1, -0.3f, 1.2f, 0.4f}},
      {kvx::ScreenRegion::EllipsoidBoundingBox, true, 0, {-4, -5, 4, 5}},
      {kvx::ScreenRegion::ControlPointDefined, false, 0, {0, 0, 1.5f, 1}},
      {kvx::ScreenRegion::CustomSweptArc, false, 0, {-1, -0.3f, 1.2f, 0.4f}},
      {kvx::ScreenRegion::QuaywardAWT, false, 0, {-3, -1.7f, 3, 0.4f}},
      {12, false, KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM, {-43, -43, -43, -43}},
  };
  for (Case const &c : cases)
  {
    auto t = kvx::SmartPointer<Transform>::Take(Transform::New());
    auto region = Region(c.type);
    region->SetScreenSpaceRec(kvx::Rectangle(1, 2, 3, 4));
    region->SetCylinderInfo(cylinder);
    region->SetDomeRadius(8);
    region->SetEllipsoidBoundingBox(c.cappedBox ? capped : box);
    region->SetQuaywardAWT(quay);
    t->SetScreenRegion(region);
    t->SetArticulatedFlatScreenGrid(grid);
    EXPECT_EQ(t->SetScreenSpaceRectangle(), c.code) << c.type;
    kvx::Rectangle const r = region->GetScreenSpaceRec();
    EXPECT_FLOAT_EQ(r.GetMinX(), c.rec.GetMinX()) << c.type;
    EXPECT_FLOAT_EQ(r.GetMinY(), c.rec.GetMinY()) << c.type;
    EXPECT_FLOAT_EQ(r.GetMaxX(), c.rec.GetMaxX()) << c.type;
    EXPECT_FLOAT_EQ(r.GetMaxY(), c.rec.GetMaxY()) << c.type;
  }
  EXPECT_EQ(log.CountContaining("This is a custom screen hack to use ellipsoid param"), 1);
  EXPECT_EQ(log.CountContaining("Unknown Screen Type. Should not get here"), 1);
}

TEST(FindMultiCameraToScreenTransform, GradientWeightsServeTwoCameras)
{
  kvx::testing::ScopedSettings settings("TessmoorGradientCameraWeights = 1\n");
  TwoProjectors rig({0, 2}, {10, 12});
  auto t = rig.Make(kvx::ScreenRegion::Cylinder);
  ASSERT_EQ(t->SetupCameras(), 0);
  ASSERT_EQ(t->FormCameraWeights(), 0);
  kvx::Data2D<unsigned short, 1> const *w0 = t->GetCameraWeightImage(0);
  kvx::Data2D<unsigned short, 1> const *w1 = t->GetCameraWeightImage(1);
  ASSERT_TRUE(w0 && w1);
  EXPECT_EQ(w0->GetWidth(), 4272);
  EXPECT_EQ(w0->GetHeight(), 2848);
  EXPECT_EQ(*w0->GetPixel(0, 0), 28768);
  EXPECT_EQ(*w1->GetPixel(0, 0), 16);
  EXPECT_EQ(*w0->GetPixel(2136, 2847), 12384);
  EXPECT_EQ(*w1->GetPixel(2136, 2847), 16400);
  EXPECT_EQ(*w0->GetPixel(4271, 100), 0);
  // Outside a weight picture a camera barely counts; inside at least 0.0001.
  kvx::Vector2 const input(3, 3);
  EXPECT_DOUBLE_EQ(t->CalculateWeight(0, kvx::Vector2(-5, -5), input), 1e-8);
  EXPECT_DOUBLE_EQ(t->CalculateWeight(0, kvx::Vector2(4272, 0), input), 1e-8);
  EXPECT_DOUBLE_EQ(t->CalculateWeight(0, kvx::Vector2(4271, 3), input), 0.0001);
  EXPECT_DOUBLE_EQ(t->CalculateWeight(1, kvx::Vector2(0, 3), input), 16.0);
}

TEST(FindMultiCameraToScreenTransform, CameraWeightsAndTheirFailures)
{
  kvx::testing::LogCapture log;
  // One camera weighs 1 everywhere and needs no weights made.
  {
    TwoProjectors rig({0}, {10});
    auto t = rig.Make(kvx::ScreenRegion::Cylinder);
    ASSERT_EQ(t->SetupCameras(), 0);
    EXPECT_EQ(t->FormCameraWeights(), 0);
    EXPECT_DOUBLE_EQ(t->CalculateWeight(0, kvx::Vector2(-5, -5), kvx::Vector2(1, 1)), 1.0);
  }
  // The fixed gradients of a two-camera rig are ignored for three cameras.
  {
    kvx::testing::ScopedSettings settings("TessmoorGradientCameraWeights = 1\n");
    TwoProjectors rig({0, 2, 4}, {10, 12, 14});
    auto t = rig.Make(kvx::ScreenRegion::Cylinder);
    ASSERT_EQ(t->SetupCameras(), 0);
    int const e = t->FormCameraWeights();
    EXPECT_EQ(Plain(e), KVX_INVALID_PARAMETERS);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e),
                 "CameraWeights depend on Spatial Connectivity, which was not provided");
    EXPECT_EQ(t->GetCameraWeightImage(0), nullptr);
    EXPECT_EQ(log.CountContaining("WARNING:"), 1);
  }
  // Weight pictures from the connectivity: a projector seen by both cameras.
  {
    TwoProjectors rig({0, 2}, {10, 12});
    auto t = rig.Make(kvx::ScreenRegion::Cylinder);
    t->SetSpatialConnectivity(Seen({{0, 1}, {0, 1}}));
    ASSERT_EQ(t->SetupCameras(), 0);
    ASSERT_EQ(t->FormCameraWeights(), 0);
    ASSERT_NE(t->GetCameraWeightImage(0), nullptr);
    EXPECT_EQ(t->GetCameraWeightImage(0)->GetWidth(), 40);
    // A lit pixel deep inside the region outweighs one on its edge.
    kvx::Vector2 const input(3, 3);
    EXPECT_GT(t->CalculateWeight(0, kvx::Vector2(10, 10), input),
              t->CalculateWeight(0, kvx::Vector2(0, 10), input));
  }
}

TEST(FindMultiCameraToScreenTransform, ControlPointsReadFromFilesAndDerivedFromInputSpace)
{
  ScopedInstall install;
  kvx::testing::ScopedSettings settings("ReadCameraSpaceControlPoints = 1\n");
  auto file = kvx::MakeNew<kvx::ControlPoints>();
  file->SetNumx(2);
  file->SetNumy(1);
  file->Allocate();
  file->SetPoint(0, 0) = kvx::Vector2(7, 8);
  file->SetPoint(1, 0) = kvx::Vector2(9, 10);
  ASSERT_EQ(file->WriteToFile((install.Config() + "CameraSpaceControlPoints0").c_str()), 0);

  TwoProjectors rig({0, 2}, {10, 12});
  // Camera 1's file is missing: camera 0 keeps what it read.
  {
    auto t = rig.Make(kvx::ScreenRegion::Cylinder);
    ASSERT_EQ(t->SetupCameras(), 0);
    ASSERT_EQ(t->GetCameraSpaceControlPoints(), 0);
    Grid *g0 = t->GetCameraSpaceControlPoints(0);
    ASSERT_NE(g0, nullptr);
    ExpectPoint(*g0->GetPixel(1, 0), 9, 10);
    EXPECT_EQ(t->GetCameraSpaceControlPoints(1), nullptr);
    int const e = t->CheckForCameraSpaceControlPointsIfTheyAreNeeded();
    EXPECT_EQ(Plain(e), KVX_INVALID_PARAMETERS);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e), "Need Control Points to be chosen.");
  }
  // Defined input-space control points replace every grid, read ones too.
  {
    auto t = rig.Make(kvx::ScreenRegion::Cylinder);
    t->SetInputSpaceControlPoints(Points(2, 1, {{5, 5}, {20, 3}}));
    ASSERT_EQ(t->SetupCameras(), 0);
    ASSERT_EQ(t->GetCameraSpaceControlPoints(), 0);
    EXPECT_EQ(t->CheckForCameraSpaceControlPointsIfTheyAreNeeded(), 0);
    // Camera pixel = local input + shift, y + 4.
    ExpectPoint(*t->GetCameraSpaceControlPoints(0)->GetPixel(0, 0), 5, 9);
    ExpectPoint(*t->GetCameraSpaceControlPoints(0)->GetPixel(1, 0), 14, 7);
    ExpectPoint(*t->GetCameraSpaceControlPoints(1)->GetPixel(0, 0), 7, 9);
    ExpectPoint(*t->GetCameraSpaceControlPoints(1)->GetPixel(1, 0), 16, 7);
  }
}

TEST(FindMultiCameraToScreenTransform, ScreensThatNeedNoControlPoints)
{
  TwoProjectors rig({0, 2}, {10, 12});
  struct Case
  {
    int type;
    bool needed;
  } const cases[] = {{kvx::ScreenRegion::Dome, false},
                     {kvx::ScreenRegion::Cave, false},
                     {kvx::ScreenRegion::Cylinder, true},
                     {kvx::ScreenRegion::ControlPointDefined, true}};
  for (Case const &c : cases)
  {
    auto t = rig.Make(c.type);
    ASSERT_EQ(t->SetupCameras(), 0);
    ASSERT_EQ(t->GetCameraSpaceControlPoints(), 0);
    EXPECT_EQ(Plain(t->CheckForCameraSpaceControlPointsIfTheyAreNeeded()),
              c.needed ? KVX_INVALID_PARAMETERS : 0)
        << c.type;
  }
}

TEST(FindMultiCameraToScreenTransform, ControlPointOutsideEveryProjectorNamesItsNumber)
{
  TwoProjectors rig({0, 2}, {10, 12});
  auto t = rig.Make(kvx::ScreenRegion::Cylinder);
  t->SetInputSpaceControlPoints(Points(2, 2, {{1, 1}, {20, 1}, {40, 3}, {-1, -1}}));
  auto region = t->GetScreenRegion();
  region->SetScreenSpaceRec(kvx::Rectangle(1, 2, 3, 4));
  int const e = t->Update();
  EXPECT_EQ(Plain(e), KVX_INVALID_PARAMETERS);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e),
               "Control Point 3 was not in range of any projector");
  EXPECT_EQ(region->GetScreenSpaceRec().GetMinX(), 1.0f);
}

TEST(FindMultiCameraToScreenTransform, PointsBetweenInputSpaceAndCameras)
{
  // Camera 0 sees both projectors (overlapping at camera x 10..15), camera 1
  // only projector 1.
  TwoProjectors rig({0, -1}, {10, 3});
  auto t = rig.Make(kvx::ScreenRegion::Cylinder);
  ASSERT_EQ(t->SetupCameras(), 0);
  kvx::Vector2 pixel(-5, -5);
  t->OnePointInputSpaceToCameraSpace(kvx::Vector2(20, 5), pixel, 0);
  ExpectPoint(pixel, 14, 9);
  pixel = kvx::Vector2(-5, -5);
  t->OnePointInputSpaceToCameraSpace(kvx::Vector2(5, 5), pixel, 1);
  ExpectPoint(pixel, -5, -5);
  // Back into a projector's input space, the half-pixel centre added.
  ExpectPoint(t->CameraPointToInputPoint(0, kvx::Vector2(14, 9), 1), 20.5f, 5.5f);
  ExpectPoint(t->CameraPointToInputPoint(0, kvx::Vector2(30, 9), 1), -5, -5);
  ExpectPoint(t->CameraPointToInputPoint(1, kvx::Vector2(5, 9), 0), -5, -5);

  int w = 0;
  int h = 0;
  t->GetCameraImageSize(w, h, 1);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);

  // Camera 1 has no bright image of projector 0.
  kvx::RunLengthEncodedImage<unsigned char> *bright = nullptr;
  int const e = t->FindUnionBrightImage(0, 2, 1, bright);
  EXPECT_EQ(Plain(e), KVX_COULD_NOT_FIND_BRIGHT_REGION);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e),
               "Never detected a bright image for projector 0 with camera 1");
  EXPECT_EQ(bright, nullptr);
  ASSERT_EQ(t->FindUnionBrightImage(0, 2, 0, bright), 0);
  auto held = kvx::SmartPointer<kvx::RunLengthEncodedImage<unsigned char>>::Take(bright);
  EXPECT_EQ(Lit(bright), 26 * 12);
}

TEST(FindMultiCameraToScreenTransform, ControlPointSeenOnlyThroughANeighbourIsFilledIn)
{
  // Camera 0 sees both projectors, overlapping; camera 1 only projector 1.
  // The control point lies in projector 0 at input (12, 5): camera 1 gets it
  // through projector 1, which camera 0 sees there too.
  TwoProjectors rig({0, -1}, {10, 3});
  auto t = rig.Make(kvx::ScreenRegion::Cylinder);
  t->SetInputSpaceControlPoints(Points(1, 1, {{12, 5}}));
  ASSERT_EQ(t->SetupCameras(), 0);
  ASSERT_EQ(t->GetCameraSpaceControlPoints(), 0);
  ExpectPoint(*t->GetCameraSpaceControlPoints(0)->GetPixel(0, 0), 12, 9);
  // Projector 1's input point (18.5, 5.5), local (2.5, 5.5), in camera 1.
  ExpectPoint(*t->GetCameraSpaceControlPoints(1)->GetPixel(0, 0), 5.5f, 9.5f);
}

TEST(FindMultiCameraToScreenTransform, RectangleWaitsForTheDerivedTransform)
{
  kvx::testing::ScopedSettings settings("ReadCameraSpaceControlPoints = 0\n");
  TwoProjectors rig({0}, {10});
  auto t = rig.Make(kvx::ScreenRegion::Cave);
  kvx::ScreenRegion *region = t->GetScreenRegion();
  kvx::CaveParameters cave;
  cave.Height = 3;
  cave.Width = 4;
  cave.Depth = 2;
  cave.WallAngleInDegreesOne = 90;
  cave.WallAngleInDegreesTwo = 90;
  cave.front = true;
  cave.NumProjectorPerWall = 2;
  region->SetCaveInfo(cave);
  t->TransformResult = KVX_NOT_IMPLEMENTED;
  EXPECT_EQ(t->Update(), KVX_NOT_IMPLEMENTED);
  ASSERT_NE(t->GetCameraToScreenWarp(0), nullptr);
  // The cave step set the rectangle of the unfolded walls; nothing after it.
  kvx::Rectangle const afterCave = region->GetScreenSpaceRec();
  EXPECT_TRUE(afterCave.IsInitialized());
  t->TransformResult = 0;
  region->SetScreenType(kvx::ScreenRegion::Flat);
  region->SetScreenSpaceRec(kvx::Rectangle(1, 2, 3, 4));
  EXPECT_EQ(Plain(t->Update()), KVX_INVALID_PARAMETERS); // no control points for a flat screen
  EXPECT_EQ(region->GetScreenSpaceRec().GetMaxY(), 4.0f);
}

namespace
{
// Projectors side by side on 16 x 12 monitors; shifts[p][c] places
// projector p in camera c (negative: not seen).
struct Projectors
{
  kvx::SmartPointer<kvx::testing::MemoryDisplay> Display;
  std::vector<kvx::SmartPointer<kvx::ProjectorCalibrationBase>> P;
  std::vector<kvx::ProjectorCalibrationBase *> All;

  explicit Projectors(std::vector<std::vector<int>> const &shifts)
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

  kvx::SmartPointer<Transform> Make(int type)
  {
    auto t = kvx::SmartPointer<Transform>::Take(Transform::New());
    t->SetScreenRegion(Region(type));
    t->SetAllProjectorCalibration(int(All.size()), All.data());
    return t;
  }
};

// Left, right and front walls, two projectors each, seen by one camera.
kvx::CaveParameters ThreeWalls()
{
  kvx::CaveParameters cave;
  cave.Height = 3;
  cave.Width = 4;
  cave.Depth = 2;
  cave.WallAngleInDegreesOne = 90;
  cave.WallAngleInDegreesTwo = 90;
  cave.left = true;
  cave.right = true;
  cave.front = true;
  cave.NumProjectorPerWall = 2;
  return cave;
}

std::vector<std::vector<int>> OneCamera(int n)
{
  std::vector<std::vector<int>> shifts;
  for (int p = 0; p < n; ++p)
  {
    shifts.push_back({4 * p});
  }
  return shifts;
}

void WriteControlPoints(std::string const &file, std::vector<kvx::Vector2> const &points)
{
  auto cp = kvx::MakeNew<kvx::ControlPoints>();
  cp->SetNumx(int(points.size()));
  cp->SetNumy(1);
  cp->Allocate();
  for (size_t k = 0; k < points.size(); ++k)
  {
    cp->SetPoint(int(k), 0) = points[k];
  }
  ASSERT_EQ(cp->WriteToFile(file.c_str()), 0);
}
} // namespace

TEST(FindMultiCameraToScreenTransform, CaveParametersAndProjectorCount)
{
  struct Case
  {
    int projectors;
    float angle;
    float height;
    int code;
    char const *text;
  } const cases[] = {
      {5, 90, 3, kvx::KVX_CAVESCREEN_WALL_NOT_USED,
       "Expected 6 projectors for the cave, got 5 projectors"},
      {6, 90, 3, 0, nullptr},
      {6, 90.5f, 3, kvx::KVX_CAVESCREEN_PARAMETERS_NOT_SET, nullptr},
      {6, -1, 3, kvx::KVX_CAVESCREEN_PARAMETERS_NOT_SET, nullptr},
      {6, 45, 0, kvx::KVX_CAVESCREEN_PARAMETERS_NOT_SET, nullptr},
  };
  for (Case const &c : cases)
  {
    Projectors rig(OneCamera(c.projectors));
    auto t = rig.Make(kvx::ScreenRegion::Cave);
    kvx::CaveParameters cave = ThreeWalls();
    cave.WallAngleInDegreesTwo = c.angle;
    cave.Height = c.height;
    t->GetScreenRegion()->SetCaveInfo(cave);
    int const e = t->Update();
    EXPECT_EQ(Plain(e), c.code) << c.projectors << " " << c.angle;
    if (c.text)
    {
      EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e), c.text);
    }
    EXPECT_EQ(t->GetCameraToScreenWarp(0) != nullptr, c.code == 0);
  }
}

TEST(FindMultiCameraToScreenTransform, CaveFrontWallBeginsAtProjectorFour)
{
  kvx::testing::LogCapture log;
  Projectors rig(OneCamera(6));
  // Projector 4 was never seen: only the front wall misses its corners.
  rig.P[4]->GetCameraDeterminedInfo()->GetDataPointer()[0].SetCompressedBrightImage(nullptr);
  auto t = rig.Make(kvx::ScreenRegion::Cave);
  t->GetScreenRegion()->SetCaveInfo(ThreeWalls());
  EXPECT_EQ(Plain(t->Update()), kvx::KVX_CAVESCREEN_WALL_NOT_USED);
  EXPECT_EQ(log.CountContaining("Never detected a bright image for projector 4 with camera 0"), 1);
  EXPECT_EQ(log.CountContaining("Never detected a bright image"), 1);
}

TEST(FindMultiCameraToScreenTransform, FlatScreensNeedASingleCamera)
{
  Projectors rig({{0, 1}, {10, 11}});
  auto t = rig.Make(kvx::ScreenRegion::Flat);
  t->SetInputSpaceControlPoints(Points(2, 2, {{0, 0}, {31, 0}, {0, 11}, {31, 11}}));
  int const e = t->Update();
  EXPECT_EQ(Plain(e), KVX_INVALID_PARAMETERS);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e), "Flat Screens must have a single camera");
}

TEST(FindMultiCameraToScreenTransform, CustomSweptArcStaysCustomWhenTheEllipsoidFails)
{
  kvx::testing::LogCapture log;
  Projectors rig({{0}, {10}});
  auto t = rig.Make(kvx::ScreenRegion::CustomSweptArc);
  // One control point: no ellipsoid scene can be found from it.
  t->SetInputSpaceControlPoints(Points(1, 1, {{3, 3}}));
  EXPECT_NE(t->Update(), 0);
  EXPECT_EQ(log.CountContaining("fitted as an ellipsoid bounding box for now"), 1);
  EXPECT_EQ(t->GetScreenRegion()->GetScreenType(), kvx::ScreenRegion::CustomSweptArc);
  EXPECT_EQ(t->GetCameraToScreenWarp(0), nullptr);
}

TEST(FindMultiCameraToScreenTransform, QuaywardInitialGuessAndPreviousSolve)
{
  ScopedInstall install;
  kvx::testing::ScopedSettings settings("ReadCameraSpaceControlPoints = 1\n");
  std::string const config = install.Config();
  std::string const previous = config + "QYAWTPreviousSolve";
  std::string const initial = config + "QYAWTInitialGuess";
  kvx::QuaywardAWTParameters quay;
  quay.SetMajorRadius(2);
  quay.SetMinorRadius(1);
  quay.SetCrownHeight(0.5);
  // The fiducials seen by a camera 10 units before the screen (f 50, centre
  // of the 40 x 20 picture).
  kvx::Vector3 world[4];
  kvx::FindCameraToQuaywardAWTWarp::GetFiducialPoints(quay, world);
  std::vector<kvx::Vector2> fiducials;
  for (kvx::Vector3 const &x : world)
  {
    double const z = x.Getz() + 10;
    fiducials.emplace_back(float(20 + 50 * x.Getx() / z), float(10 + 50 * x.Gety() / z));
  }
  Projectors rig({{0}, {10}});
  rig.P[0]->SetFocalLengthInPixels(0, 50);
  auto run = [&]()
  {
    auto t = rig.Make(kvx::ScreenRegion::QuaywardAWT);
    t->GetScreenRegion()->SetQuaywardAWT(quay);
    int const e = t->Update();
    return std::make_pair(e, t);
  };

  // Five control points: refused before any file is looked at.
  WriteControlPoints(config + "CameraSpaceControlPoints0",
                     {fiducials[0], fiducials[1], fiducials[2], fiducials[3], {1, 1}});
  {
    kvx::testing::LogCapture log;
    int const e = run().first;
    EXPECT_EQ(Plain(e), KVX_INVALID_PARAMETERS);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e),
                 "Incorrect number of control points specified.");
    EXPECT_EQ(log.CountContaining("QYAWT"), 0);
  }
  WriteControlPoints(config + "CameraSpaceControlPoints0", fiducials);
  {
    kvx::testing::LogCapture log;
    int const e = run().first;
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e), "Unable to load any initial guess.");
    EXPECT_EQ(log.CountContaining("QYAWTPreviousSolve can't be opened."), 1);
    EXPECT_EQ(log.CountContaining("QYAWTInitialGuess can't be opened."), 1);
  }
  // A short previous solve is passed over for the initial guess.
  kvx::testing::WriteFile(previous, "0 0 0\n");
  kvx::testing::WriteFile(initial, "0 0 0 0 0 9.5\n");
  {
    kvx::testing::LogCapture log;
    auto [e, t] = run();
    ASSERT_EQ(e, 0);
    EXPECT_EQ(log.CountContaining("QYAWTPreviousSolve corrupted format."), 1);
    EXPECT_EQ(log.CountContaining("QYAWTInitialGuess successfully read."), 1);
    EXPECT_EQ(log.CountContaining("QYAWTPreviousSolve written."), 1);
    EXPECT_NE(t->GetCameraToScreenWarp(0), nullptr);
  }
  std::string const solved = kvx::testing::ReadFile(previous);
  EXPECT_EQ(std::count(solved.begin(), solved.end(), '\n'), 6);
  // The solve is the starting point of the next run.
  {
    kvx::testing::LogCapture log;
    ASSERT_EQ(run().first, 0);
    EXPECT_EQ(log.CountContaining("QYAWTPreviousSolve successfully read."), 1);
    EXPECT_EQ(log.CountContaining("QYAWTInitialGuess"), 0);
  }
  // A failed fit hands on nothing and keeps the previous solve.
  std::string const kept = kvx::testing::ReadFile(previous);
  rig.P[0]->SetFocalLengthInPixels(0, 0);
  {
    kvx::testing::LogCapture log;
    auto [e, t] = run();
    EXPECT_EQ(Plain(e), KVX_INVALID_PARAMETERS);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e), "Camera focal length not set.");
    EXPECT_EQ(t->GetCameraToScreenWarp(0), nullptr);
    EXPECT_EQ(log.CountContaining("written."), 0);
  }
  EXPECT_EQ(kvx::testing::ReadFile(previous), kept);
}

TEST(FindMultiCameraToScreenTransform, DomeWarpsFromEachCamerasBrightPictures)
{
  kvx::testing::LogCapture log;
  Projectors rig({{0, 2}, {10, 12}});
  auto dome = [&rig]()
  {
    auto t = rig.Make(kvx::ScreenRegion::Dome);
    t->GetScreenRegion()->SetDomeRadius(8);
    return t;
  };
  // A dome needs no control points: every camera's warp comes from the
  // outline of what it saw lit.
  {
    auto t = dome();
    ASSERT_EQ(t->Update(), 0) << log.Text();
    for (int c = 0; c < 2; ++c)
    {
      auto const *w = dynamic_cast<kvx::CameraToEllipsoidWarp *>(t->GetCameraToScreenWarp(c));
      ASSERT_NE(w, nullptr) << c;
      EXPECT_NE(w->GetPinHoleProjection(), nullptr) << c;
    }
    EXPECT_FLOAT_EQ(t->GetScreenRegion()->GetScreenSpaceRec().GetMaxX(), 8);
  }
  // Camera 1 never saw projector 1 lit: the step ends there, camera 0's
  // warp stays.
  rig.P[1]->GetCameraDeterminedInfo()->GetDataPointer()[1].SetCompressedBrightImage(nullptr);
  {
    auto t = dome();
    int const e = t->Update();
    EXPECT_EQ(Plain(e), KVX_COULD_NOT_FIND_BRIGHT_REGION);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e),
                 "Never detected a bright image for projector 1 with camera 1");
    EXPECT_NE(dynamic_cast<kvx::CameraToEllipsoidWarp *>(t->GetCameraToScreenWarp(0)), nullptr);
  }
}

TEST(FindMultiCameraToScreenTransform, ControlPointWarpPerCamera)
{
  Projectors rig({{0, 2}, {10, 12}});
  auto t = rig.Make(kvx::ScreenRegion::ControlPointDefined);
  t->SetInputSpaceControlPoints(Points(2, 2, {{1, 1}, {30, 1}, {1, 10}, {30, 10}}));
  ASSERT_EQ(t->Update(), 0);
  for (int c = 0; c < 2; ++c)
  {
    EXPECT_NE(dynamic_cast<kvx::CameraToControlPointWarp *>(t->GetCameraToScreenWarp(c)), nullptr)
        << c;
  }
}

TEST(FindMultiCameraToScreenTransform, ArticulatedGridOfFewerPanelsThanTheFixedWorld)
{
  // Two panels, which take the first two fixed world panels.
  auto grid = ThreeByTwoGrid();

  kvx::testing::LogCapture log;
  Projectors rig({{0, 1}, {10, 11}});
  auto t = rig.Make(kvx::ScreenRegion::ArticulatedFlat);
  t->SetArticulatedFlatScreenGrid(grid);
  t->SetInputSpaceControlPoints(
      Points(3, 2, {{1, 1}, {14, 1}, {20, 1}, {1, 10}, {14, 10}, {20, 10}}));
  testing::internal::CaptureStdout();
  t->Update(); // the fit itself has no spots to work on here
  std::string const out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Screen space control points 1\n"), std::string::npos);
  EXPECT_NE(out.find("Brantholm FindWarp\n"), std::string::npos);

  kvx::ScreenRegion *region = t->GetScreenRegion();
  kvx::ArticulatedParameters const layout = region->GetArticulatedInfo();
  ASSERT_EQ(layout.Size(), 2u);
  kvx::FixedArray<kvx::Vector2, 3> const screen = layout.GetScreenSpaceControlPoints(1);
  ExpectPoint(screen[0], 1, 2);
  ExpectPoint(screen[1], 4, 2);
  ExpectPoint(screen[2], 1, 7);
  kvx::FixedArray<kvx::Vector3, 3> const world = layout.GetWorldSpaceControlPoints(1);
  EXPECT_NEAR(world[0].Getx(), -203.34802107965345, 1e-9);
  EXPECT_NEAR(world[1].Getx(), -157, 1e-9);
  EXPECT_NEAR(world[2].Getz(), 82, 1e-9);
  EXPECT_EQ(region->GetScreenBoundaryGrid(), grid.Get());
}

// A camera 2.5 units before the screen sees its fiducials far off its axis:
// from a guess turned 60 degrees the fit can end in a wrong basin.
TEST(FindMultiCameraToScreenTransform, QuaywardFitThatMissesItsControlPoints)
{
  ScopedInstall install;
  kvx::testing::ScopedSettings settings("ReadCameraSpaceControlPoints = 1\n");
  std::string const config = install.Config();
  kvx::QuaywardAWTParameters quay;
  quay.SetMajorRadius(2);
  quay.SetMinorRadius(1);
  quay.SetCrownHeight(0.5);
  kvx::Vector3 world[4];
  kvx::FindCameraToQuaywardAWTWarp::GetFiducialPoints(quay, world);
  std::vector<kvx::Vector2> fiducials;
  for (kvx::Vector3 const &x : world)
  {
    double const z = x.Getz() + 2.5;
    fiducials.emplace_back(float(20 + 50 * x.Getx() / z), float(10 + 50 * x.Gety() / z));
  }
  WriteControlPoints(config + "CameraSpaceControlPoints0", fiducials);
  Projectors rig({{0}, {10}});
  rig.P[0]->SetFocalLengthInPixels(0, 50);
  double const turn = 60.0 * std::numbers::pi / 180.0;
  struct Case
  {
    char const *Name;
    double Axis[3];
    bool Mended;
  };
  // Found by trying turns about the axes: the first is mended by starting
  // again from the camera's own control points, the second is not.
  Case const cases[] = {{"about y", {0, 1, 0}, true}, {"about x", {1, 0, 0}, false}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(config + "QYAWTPreviousSolve");
    kvx::testing::WriteFile(config + "QYAWTInitialGuess",
                            std::to_string(c.Axis[0] * turn) + " " +
                                std::to_string(c.Axis[1] * turn) + " " +
                                std::to_string(c.Axis[2] * turn) + " 0.3 -0.2 2.75\n");
    kvx::testing::LogCapture log;
    auto t = rig.Make(kvx::ScreenRegion::QuaywardAWT);
    t->GetScreenRegion()->SetQuaywardAWT(quay);
    // The warps are handed on either way, as the fit's result is.
    ASSERT_EQ(t->Update(), 0);
    EXPECT_NE(t->GetCameraToScreenWarp(0), nullptr);
    EXPECT_EQ(log.CountContaining("started again from each one's own control points"),
              c.Mended ? 1 : 0);
    EXPECT_EQ(log.CountContaining("Camera 0's pose from the Quayward fit misses its control "
                                  "points by "),
              c.Mended ? 0 : 1);
    EXPECT_EQ(log.CountContaining("check camera 0's control points, or give a guess closer"),
              c.Mended ? 0 : 1);
    if (!c.Mended)
    {
      // A pose that misses is no start for the next run.
      EXPECT_FALSE(std::filesystem::exists(config + "QYAWTPreviousSolve"));
      continue;
    }
    std::istringstream solved(kvx::testing::ReadFile(config + "QYAWTPreviousSolve"));
    double const truth[6] = {0, 0, 0, 0, 0, 2.5};
    for (double const expected : truth)
    {
      double v = -1.0;
      ASSERT_TRUE(solved >> v);
      EXPECT_NEAR(v, expected, 1e-4);
    }
  }
}
