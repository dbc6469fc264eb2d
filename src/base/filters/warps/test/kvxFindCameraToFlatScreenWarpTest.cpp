// Fitting flat-screen warps for one or several cameras that share points.
#include "kvxFindCameraToFlatScreenWarp.h"
#include "kvxErrorHelper.h"
#include "kvxTestSupport.h"
#include "kvxWarpFitTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
using kvx::testing::Corners;
using kvx::testing::MakeCamera;
using kvx::testing::MakePoints;
using kvx::testing::Pixel;
using kvx::testing::SeenPoints;
using kvx::testing::World;
typedef kvx::FindCameraToFlatScreenWarp Fit;

kvx::FlatScreenParameters Screen()
{
  kvx::FlatScreenParameters s;
  s.MinX = 0;
  s.MaxX = 4;
  s.MinY = 0;
  s.MaxY = 3;
  s.Z = 1.5;
  s.Width = 2;
  s.Height = 1.5;
  return s;
}

// Three cameras from left to right, each seeing the whole screen.
std::vector<kvx::SmartPointer<kvx::PinHoleProjection>> Cameras()
{
  return {MakeCamera(0.02, 0.15, 0.01, 0.4, 0.1, 1.0, 500),
          MakeCamera(-0.03, 0.0, 0.02, 0.0, -0.05, 1.2, 520),
          MakeCamera(0.01, -0.18, -0.02, -0.5, 0.0, 0.9, 480)};
}

// Screen points on a grid inside [x0, x1] x [0.3, 2.7].
std::vector<kvx::Vector2> ScreenGrid(double x0, double x1, int n)
{
  std::vector<kvx::Vector2> v;
  for (int j = 0; j < n; ++j)
  {
    for (int i = 0; i < n; ++i)
    {
      v.emplace_back(static_cast<float>(x0 + (x1 - x0) * i / (n - 1)),
                     static_cast<float>(0.3 + 2.4 * j / (n - 1)));
    }
  }
  return v;
}

// The fitted warp maps screen points where the true camera does.
void ExpectWarpMatches(Fit const &fit, int camera, kvx::PinHoleProjection const &truth,
                       double tolerance)
{
  Fit::FlatScreenWarp const *warp = fit.GetFlatScreenWarp(camera);
  ASSERT_NE(warp, nullptr);
  ASSERT_TRUE(warp->IsInitialized()) << camera;
  kvx::FlatScreenParameters const s = Screen();
  for (double x : {0.0, 1.3, 2.0, 4.0})
  {
    for (double y : {0.0, 0.7, 3.0})
    {
      double u = 0, v = 0;
      warp->Forward(x, y, u, v);
      kvx::Vector2 const expected = Pixel(truth, World(s, x, y));
      EXPECT_NEAR(u, expected.Getx(), tolerance) << camera << ": " << x << "," << y;
      EXPECT_NEAR(v, expected.Gety(), tolerance) << camera << ": " << x << "," << y;
    }
  }
}

kvx::OrderedQuadrilateral Without(kvx::OrderedQuadrilateral q, int corner)
{
  q.SetPoint(corner, kvx::Vector2());
  return q;
}

void ExpectCornerNear(kvx::Vector2 const &a, kvx::Vector2 const &b, double tolerance)
{
  EXPECT_NEAR(a.Getx(), b.Getx(), tolerance);
  EXPECT_NEAR(a.Gety(), b.Gety(), tolerance);
}

// Quiet the log for fits that log every homography.
struct Quiet
{
  kvx::testing::LogCapture log;
};
} // namespace

TEST(FindCameraToFlatScreenWarp, OneCameraIsFittedFromItsCorners)
{
  auto cameras = Cameras();
  auto fit = kvx::MakeNew<Fit>();
  kvx::testing::LogCapture log;
  fit->SetNumCamerasAndNumSetsOfCorrespondences(1, 0);
  EXPECT_TRUE(log.Contains("Message:.\\kvxFindCameraToFlatScreenWarp, "));
  EXPECT_TRUE(log.Contains(": Num Cameras: 1, Num Sets: 0"));
  fit->SetParam(Screen());
  kvx::OrderedQuadrilateral const corners = Corners(Screen(), *cameras[0]);
  fit->SetCameraSpaceControlPoints(0, corners);
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_FALSE(log.Contains("Solving pairwise"));
  kvx::OrderedQuadrilateral after;
  fit->GetCameraSpaceControlPoints(0, after);
  for (int j = 0; j < 4; ++j)
  {
    EXPECT_EQ(after.GetPoint(j), corners.GetPoint(j));
  }
  ExpectWarpMatches(*fit, 0, *cameras[0], 0.01);
  EXPECT_TRUE(Fit::WillThisClassFunctionProperly());
}

TEST(FindCameraToFlatScreenWarp, CornersBecomeTheWorldRectangle)
{
  kvx::FlatScreenParameters s;
  s.MinX = -10;
  s.MaxX = 10;
  s.MinY = -10;
  s.MaxY = 10;
  auto camera = MakeCamera(0.1, -0.1, 0.05, 0.1, 0.2, 2.0, 600);
  auto fit = kvx::MakeNew<Fit>();
  fit->SetNumCamerasAndNumSetsOfCorrespondences(1, 1);
  fit->SetParam(s);
  kvx::Vector3 const world[4] = {
      {-0.5, -0.5, 1.0}, {0.5, -0.5, 1.0}, {-0.5, 0.5, 1.0}, {0.5, 0.5, 1.0}};
  kvx::OrderedQuadrilateral corners;
  for (int j = 0; j < 4; ++j)
  {
    corners.SetPoint(j, Pixel(*camera, world[j]));
  }
  fit->SetCameraSpaceControlPoints(0, corners);
  ASSERT_EQ(fit->Update(), 0);
  kvx::PinHoleProjection const *p = fit->GetFlatScreenWarp(0)->GetPinHoleProjection();
  ASSERT_NE(p, nullptr);
  for (int j = 0; j < 4; ++j)
  {
    ExpectCornerNear(Pixel(*p, world[j]), corners.GetPoint(j), 1e-3);
  }
  EXPECT_DOUBLE_EQ(fit->GetFlatScreenWarp(0)->GetScreenParameters().MinX, -10.0);
}

TEST(FindCameraToFlatScreenWarp, FourSharedPointsLinkTwoCameras)
{
  Quiet quiet;
  auto cameras = Cameras();
  kvx::FlatScreenParameters const s = Screen();
  auto fit = kvx::MakeNew<Fit>();
  fit->SetNumCamerasAndNumSetsOfCorrespondences(2, 1);
  fit->SetParam(s);
  // Camera 1 misses corner 3; camera 0 gives it through the homography.
  fit->SetCameraSpaceControlPoints(0, Corners(s, *cameras[0]));
  fit->SetCameraSpaceControlPoints(1, Without(Corners(s, *cameras[1]), 3));
  std::vector<kvx::Vector2> const shared = {{1.0f, 1.0f}, {3.0f, 1.2f}, {2.8f, 2.5f}, {1.1f, 2.2f}};
  fit->SetCameraSpaceCorrespondences(0, 0, SeenPoints(s, *cameras[0], shared));
  fit->SetCameraSpaceCorrespondences(1, 0, SeenPoints(s, *cameras[1], shared));
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_TRUE(quiet.log.Contains(": Solving pairwise 0-1 homography."));
  EXPECT_TRUE(quiet.log.Contains(": Singular values: "));
  kvx::OrderedQuadrilateral q;
  fit->GetCameraSpaceControlPoints(1, q);
  ExpectCornerNear(q.GetPoint(3), Corners(s, *cameras[1]).GetPoint(3), 0.01);
  ExpectWarpMatches(*fit, 0, *cameras[0], 0.01);
  ExpectWarpMatches(*fit, 1, *cameras[1], 0.01);
}

TEST(FindCameraToFlatScreenWarp, ThreeSharedPointsDoNotLink)
{
  Quiet quiet;
  auto cameras = Cameras();
  kvx::FlatScreenParameters const s = Screen();
  auto fit = kvx::MakeNew<Fit>();
  fit->SetNumCamerasAndNumSetsOfCorrespondences(2, 1);
  fit->SetParam(s);
  kvx::OrderedQuadrilateral const c0 = Corners(s, *cameras[0]);
  fit->SetCameraSpaceControlPoints(0, c0);
  fit->SetCameraSpaceControlPoints(1, Without(Corners(s, *cameras[1]), 3));
  // The fourth point is seen by camera 0 only.
  std::vector<kvx::Vector2> const shared = {{1.0f, 1.0f}, {3.0f, 1.2f}, {2.8f, 2.5f}, {1.1f, 2.2f}};
  auto points1 = SeenPoints(s, *cameras[1], shared);
  (*points1)[3] = kvx::Vector2();
  fit->SetCameraSpaceCorrespondences(0, 0, SeenPoints(s, *cameras[0], shared));
  fit->SetCameraSpaceCorrespondences(1, 0, points1);
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_TRUE(quiet.log.Contains(": Solving pairwise 0-1 homography."));
  EXPECT_FALSE(quiet.log.Contains("Singular values"));
  kvx::OrderedQuadrilateral q;
  fit->GetCameraSpaceControlPoints(0, q);
  for (int j = 0; j < 4; ++j)
  {
    EXPECT_EQ(q.GetPoint(j), c0.GetPoint(j));
  }
  fit->GetCameraSpaceControlPoints(1, q);
  EXPECT_FALSE(q.GetPoint(3).IsInitialized());
  ExpectWarpMatches(*fit, 0, *cameras[0], 0.01);
  EXPECT_EQ(fit->GetFlatScreenWarp(1)->GetPinHoleProjection(), nullptr);
}

TEST(FindCameraToFlatScreenWarp, ChainsLinkCamerasThatShareNothing)
{
  Quiet quiet;
  auto cameras = Cameras();
  kvx::FlatScreenParameters const s = Screen();
  auto fit = kvx::MakeNew<Fit>();
  fit->SetNumCamerasAndNumSetsOfCorrespondences(3, 2);
  fit->SetParam(s);
  // Only A sees corner 3 and only C sees corner 0.
  fit->SetCameraSpaceControlPoints(0, Without(Corners(s, *cameras[0]), 0));
  fit->SetCameraSpaceControlPoints(1, Without(Without(Corners(s, *cameras[1]), 0), 3));
  fit->SetCameraSpaceControlPoints(2, Without(Corners(s, *cameras[2]), 3));
  // Set 0 is shared by A and B, set 1 by B and C.
  std::vector<kvx::Vector2> const left = ScreenGrid(0.3, 2.2, 3);
  std::vector<kvx::Vector2> const right = ScreenGrid(1.8, 3.7, 2);
  fit->SetCameraSpaceCorrespondences(0, 0, SeenPoints(s, *cameras[0], left));
  fit->SetCameraSpaceCorrespondences(1, 0, SeenPoints(s, *cameras[1], left));
  fit->SetCameraSpaceCorrespondences(1, 1, SeenPoints(s, *cameras[1], right));
  fit->SetCameraSpaceCorrespondences(2, 1, SeenPoints(s, *cameras[2], right));
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_EQ(fit->GetNumSetsOfCorrespondences(), 1);
  EXPECT_TRUE(quiet.log.Contains(": Solving pairwise 0-2 homography."));
  EXPECT_EQ(quiet.log.CountContaining(": Singular values: "), 2);
  kvx::OrderedQuadrilateral q;
  fit->GetCameraSpaceControlPoints(2, q);
  ExpectCornerNear(q.GetPoint(3), Corners(s, *cameras[2]).GetPoint(3), 0.01);
  fit->GetCameraSpaceControlPoints(0, q);
  ExpectCornerNear(q.GetPoint(0), Corners(s, *cameras[0]).GetPoint(0), 0.01);
  for (int c = 0; c < 3; ++c)
  {
    ExpectWarpMatches(*fit, c, *cameras[c], 0.01);
  }
}

TEST(FindCameraToFlatScreenWarp, IllConditionedPairWarnsAndIsUsed)
{
  Quiet quiet;
  auto cameras = Cameras();
  kvx::FlatScreenParameters const s = Screen();
  auto fit = kvx::MakeNew<Fit>();
  fit->SetNumCamerasAndNumSetsOfCorrespondences(2, 1);
  fit->SetParam(s);
  fit->SetCameraSpaceControlPoints(0, Corners(s, *cameras[0]));
  fit->SetCameraSpaceControlPoints(1, Without(Corners(s, *cameras[1]), 2));
  // Points that no homography relates.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(50.0f, 600.0f);
  std::vector<kvx::Vector2> a, b;
  for (int i = 0; i < 12; ++i)
  {
    a.emplace_back(u(rng), u(rng));
    b.emplace_back(u(rng), u(rng));
  }
  fit->SetCameraSpaceCorrespondences(0, 0, MakePoints(a));
  fit->SetCameraSpaceCorrespondences(1, 0, MakePoints(b));
  fit->Update();
  EXPECT_EQ(quiet.log.CountContaining("WARNING:.\\kvxFindCameraToFlatScreenWarp"), 2);
  EXPECT_TRUE(quiet.log.Contains(": Smallest singular value ratio s8/s7="));
  EXPECT_TRUE(quiet.log.Contains(" exceeds threshold!"));
  kvx::OrderedQuadrilateral q;
  fit->GetCameraSpaceControlPoints(1, q);
  EXPECT_TRUE(q.GetPoint(2).IsInitialized());
}

TEST(FindCameraToFlatScreenWarp, SetsOfUnequalLengthsAreRejected)
{
  kvx::testing::LogCapture log;
  auto fit = kvx::MakeNew<Fit>();
  fit->SetNumCamerasAndNumSetsOfCorrespondences(2, 1);
  fit->SetParam(Screen());
  fit->SetCameraSpaceCorrespondences(0, 0, MakePoints(std::vector<kvx::Vector2>(5)));
  fit->SetCameraSpaceCorrespondences(1, 0, MakePoints(std::vector<kvx::Vector2>(6)));
  int const err = fit->Update();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(err));
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxFindCameraToFlatScreenWarp"));
  auto empty = kvx::MakeNew<Fit>();
  EXPECT_EQ(empty->Update(), kvx::KVX_INVALID_PARAMETERS | 0x8000);
}

TEST(FindCameraToFlatScreenWarp, FlattenConcatenatesTheSetsOfEveryCamera)
{
  auto a0 = MakePoints({{1, 1}, {2, 2}});
  auto b0 = MakePoints({{3, 3}, {4, 4}});
  auto b1 = MakePoints({{5, 5}, {6, 6}, {7, 7}});
  // Camera c, set s at c * 3 + s; set 2 is in no camera.
  kvx::DataArray<kvx::Vector2> *table[] = {a0, nullptr, nullptr, b0, b1, nullptr};
  kvx::DataArray<unsigned int> *sizes = Fit::GetSetSizes(2, 3, table);
  ASSERT_NE(sizes, nullptr);
  EXPECT_EQ((*sizes)[0], 2u);
  EXPECT_EQ((*sizes)[1], 3u);
  EXPECT_EQ((*sizes)[2], std::numeric_limits<unsigned int>::max());
  sizes->Release();

  kvx::DataArray<kvx::Vector2> **flat = Fit::FlattenCorrespondences(2, 3, table);
  ASSERT_NE(flat, nullptr);
  ASSERT_EQ(flat[0]->GetNumElements(), 5u);
  ASSERT_EQ(flat[1]->GetNumElements(), 5u);
  kvx::Vector2 const unset;
  kvx::Vector2 const expected0[] = {{1, 1}, {2, 2}, unset, unset, unset};
  kvx::Vector2 const expected1[] = {{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}};
  for (int k = 0; k < 5; ++k)
  {
    EXPECT_EQ((*flat[0])[k], expected0[k]);
    EXPECT_EQ((*flat[1])[k], expected1[k]);
  }
  // The input is left alone.
  EXPECT_EQ(a0->GetReferenceCount(), 1);
  flat[0]->Release();
  flat[1]->Release();
  delete[] flat;

  kvx::testing::LogCapture log;
  auto odd = MakePoints({{1, 1}});
  kvx::DataArray<kvx::Vector2> *bad[] = {a0, odd};
  EXPECT_EQ(Fit::GetSetSizes(2, 1, bad), nullptr);
  EXPECT_EQ(Fit::FlattenCorrespondences(2, 1, bad), nullptr);
  EXPECT_TRUE(log.Contains("ERROR:"));
}

TEST(FindCameraToFlatScreenWarp, GridFormChecksEveryGrid)
{
  auto grid = [](int w, int h)
  {
    auto g = kvx::MakeNew<kvx::Data2D<kvx::Vector2, 1>>();
    g->SetWidth(w);
    g->SetHeight(h);
    g->Allocate();
    for (int k = 0; k < w * h; ++k)
    {
      g->GetDataPointer()[k] = kvx::Vector2(float(10 * k), float(k));
    }
    return g;
  };
  auto fit = kvx::MakeNew<Fit>();
  fit->SetNumCamerasAndNumSetsOfCorrespondences(2, 1);
  auto good = grid(2, 2);
  auto wide = grid(3, 2);
  auto tall = grid(2, 3);
  kvx::Data2D<kvx::Vector2, 1> *first[] = {wide, good};
  int err = fit->SetCameraSpaceControlPoints(2, first);
  EXPECT_EQ(err, kvx::KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "You must have 2 control points in the horizontal direction for a flat screen ");
  kvx::Data2D<kvx::Vector2, 1> *second[] = {good, tall};
  err = fit->SetCameraSpaceControlPoints(2, second);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
               "You must have 2 control points in the vertical direction for a flat screen ");
  kvx::OrderedQuadrilateral q;
  fit->GetCameraSpaceControlPoints(0, q);
  EXPECT_FALSE(q.GetPoint(0).IsInitialized());

  kvx::Data2D<kvx::Vector2, 1> *both[] = {good, good};
  ASSERT_EQ(fit->SetCameraSpaceControlPoints(2, both), 0);
  fit->GetCameraSpaceControlPoints(1, q);
  EXPECT_EQ(q.GetPoint(0), kvx::Vector2(0, 0));
  EXPECT_EQ(q.GetPoint(1), kvx::Vector2(10, 1));
  EXPECT_EQ(q.GetPoint(2), kvx::Vector2(20, 2));
  EXPECT_EQ(q.GetPoint(3), kvx::Vector2(30, 3));
}
