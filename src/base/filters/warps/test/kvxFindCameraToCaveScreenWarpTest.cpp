// The unfolded cave screen, the cameras' views of its walls and the cave
// warps built from them.
#include "kvxFindCameraToCaveScreenWarp.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWarpFitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
typedef kvx::FindCameraToCaveScreenWarp Fit;
typedef kvx::CaveParameters Cave;

kvx::SmartPointer<Fit> MakeFit(int cameras, float left = 90, float right = 90)
{
  auto fit = kvx::MakeNew<Fit>();
  fit->SetWidth(4);
  fit->SetHeight(3);
  fit->SetDepth(2);
  fit->SetWallAngleLeftFront(left);
  fit->SetWallAngleFrontRight(right);
  fit->SetNumCamera(cameras);
  fit->Initialize();
  return fit;
}

kvx::Vector3 Node(Fit const &fit, int i, int j)
{
  return (*fit.GetWorldPoints())[j * 4 + i];
}

void ExpectNear(kvx::Vector3 const &a, kvx::Vector3 const &b, double tolerance = 1e-6)
{
  EXPECT_NEAR(a.Getx(), b.Getx(), tolerance);
  EXPECT_NEAR(a.Gety(), b.Gety(), tolerance);
  EXPECT_NEAR(a.Getz(), b.Getz(), tolerance);
}

// The world point of a screen point of the 4 x 3 x 2 cave with right-angled
// walls: the front in z = 0, y pointing up from the top edge.
kvx::Vector3 CaveWorld(double x, double y)
{
  if (x < 0)
  {
    return kvx::Vector3(0.0, -y, -x);
  }
  if (x > 4)
  {
    return kvx::Vector3(4.0, -y, x - 4);
  }
  if (y > 3)
  {
    return kvx::Vector3(x, -3.0, y - 3);
  }
  return kvx::Vector3(x, -y, 0.0);
}

kvx::OrderedQuadrilateral WallCorners(kvx::PinHoleProjection const &camera, double x0, double x1,
                                      double y0, double y1)
{
  using kvx::testing::Pixel;
  return kvx::OrderedQuadrilateral(
      Pixel(camera, CaveWorld(x0, y0)), Pixel(camera, CaveWorld(x1, y0)),
      Pixel(camera, CaveWorld(x0, y1)), Pixel(camera, CaveWorld(x1, y1)));
}
} // namespace

TEST(FindCameraToCaveScreenWarp, UnfoldedScreenAndWorldNodes)
{
  auto fit = MakeFit(1);
  kvx::NonUniformRectilinearGrid const *grid = fit->GetScreenGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->GetNumx(), 4);
  ASSERT_EQ(grid->GetNumy(), 5);
  float const xs[] = {-2, 0, 4, 6};
  float const ys[] = {-2, 0, 3, 5, 8};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_FLOAT_EQ(grid->GetPointx(i), xs[i]);
  }
  for (int j = 0; j < 5; ++j)
  {
    EXPECT_FLOAT_EQ(grid->GetPointy(j), ys[j]);
  }
  kvx::Rectangle r;
  fit->GetScreenSpaceRect(r);
  EXPECT_EQ(r.GetMin(), kvx::Vector2(-2, -2));
  EXPECT_EQ(r.GetMax(), kvx::Vector2(6, 8));
  ExpectNear(Node(*fit, 0, 1), kvx::Vector3(0, 0, 2), 1e-6);
  ExpectNear(Node(*fit, 3, 2), kvx::Vector3(4, -3, 2), 1e-6);
  ExpectNear(Node(*fit, 2, 3), kvx::Vector3(4, -3, 2));
  ExpectNear(Node(*fit, 1, 2), kvx::Vector3(0, -3, 0));
  EXPECT_FALSE(Node(*fit, 1, 0).IsInitialized());
  EXPECT_FALSE(Node(*fit, 2, 4).IsInitialized());
  ASSERT_EQ(fit->GetXConstraints()->GetNumElements(), 4u);
  EXPECT_EQ((*fit->GetXConstraints())[0], kvx::Vector2(4, 7));
  ASSERT_EQ(fit->GetYConstraints()->GetNumElements(), 5u);
  EXPECT_EQ((*fit->GetYConstraints())[4], kvx::Vector2(3, 5));
}

TEST(FindCameraToCaveScreenWarp, SideWallsFollowTheirAngles)
{
  auto open = MakeFit(1, 60, 60);
  double const s = 2 * std::sin(60 * 0.017453292);
  ExpectNear(Node(*open, 0, 1), kvx::Vector3(-1, 0, s), 1e-6);
  ExpectNear(Node(*open, 3, 1), kvx::Vector3(5, 0, s), 1e-6);
  auto closed = MakeFit(1, 60, 120);
  ExpectNear(Node(*closed, 3, 1), kvx::Vector3(3, 0, 2 * std::sin(120 * 0.017453292)), 1e-6);
  EXPECT_NEAR(Node(*closed, 3, 1).Getz(), 1.7320508, 1e-6);
}

TEST(FindCameraToCaveScreenWarp, SharedNodesAverageButTheFloorOnlyFills)
{
  auto fit = MakeFit(1);
  // Front: nodes (1,1) (2,1) (1,2) (2,2); left: (0,1) (1,1) (0,2) (1,2).
  fit->SetCameraCoordinates(
      0, Cave::CAVE_FRONT,
      kvx::OrderedQuadrilateral({100, 100}, {300, 100}, {100, 250}, {300, 250}));
  fit->SetCameraCoordinates(0, Cave::CAVE_LEFT,
                            kvx::OrderedQuadrilateral({20, 80}, {110, 100}, {20, 270}, {100, 250}));
  kvx::DataArray<kvx::Vector2> const &points = *fit->GetCameraGridPoints(0);
  EXPECT_EQ(points[1 * 4 + 1], kvx::Vector2(105, 100));
  EXPECT_EQ(points[2 * 4 + 1], kvx::Vector2(100, 250));
  EXPECT_EQ(points[1 * 4 + 0], kvx::Vector2(20, 80));
  // Bottom: nodes (1,2) (2,2) (1,3) (2,3); the front's stay.
  fit->SetCameraCoordinates(
      0, Cave::CAVE_BOTTOM,
      kvx::OrderedQuadrilateral({90, 260}, {310, 260}, {50, 400}, {350, 400}));
  EXPECT_EQ(points[2 * 4 + 1], kvx::Vector2(100, 250));
  EXPECT_EQ(points[2 * 4 + 2], kvx::Vector2(300, 250));
  EXPECT_EQ(points[3 * 4 + 1], kvx::Vector2(50, 400));
}

TEST(FindCameraToCaveScreenWarp, WallOrderFunctions)
{
  EXPECT_EQ(Fit::GetCaveWall(6), Cave::CAVE_FRONT);
  EXPECT_EQ(Fit::GetCaveWall(2), Cave::CAVE_TOP);
  EXPECT_EQ(Fit::GetCaveWallIndex(static_cast<Cave::CaveWallType>(2)), 0);
  EXPECT_EQ(Fit::GetCaveWallIndex(Cave::CAVE_BACK), 4);
  kvx::CaveParameters cave;
  cave.NumProjectorPerWall = 2;
  cave.left = true;
  cave.top = true;
  EXPECT_EQ(Fit::GetProjectorNumOfSpecialOrderedWall(3, cave), 4);
  EXPECT_EQ(Fit::GetProjectorNumOfSpecialOrderedWall(0, cave), 0);
  EXPECT_EQ(Fit::GetProjectorNumOfSpecialOrderedWall(9, cave), 4);
}

TEST(FindCameraToCaveScreenWarp, JointGuessReturnsAnExactHomography)
{
  // u - cx = (R00 X + R01 Y + tx) / (R20 X + R21 Y + 1), v likewise.
  double const h[9] = {1.5, 0.2, 10, -0.1, 1.2, 20, 0.001, 0.002, 1};
  auto warp = kvx::MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  warp->SetCenterX(320);
  warp->SetCenterY(240);
  kvx::OrderedQuadrilateral rect({-50, -40}, {50, -40}, {-50, 40}, {50, 40});
  kvx::OrderedQuadrilateral camera;
  for (int k = 0; k < 4; ++k)
  {
    double const X = rect.GetPoint(k).Getx();
    double const Y = rect.GetPoint(k).Gety();
    double const w = h[6] * X + h[7] * Y + h[8];
    camera.SetPoint(k, kvx::Vector2(static_cast<float>((h[0] * X + h[1] * Y + h[2]) / w + 320),
                                    static_cast<float>((h[3] * X + h[4] * Y + h[5]) / w + 240)));
  }
  warp->SetRectPoints(rect);
  warp->SetCameraPoints(camera);
  int rows[9][1] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {-1}};
  int *index[9];
  for (int r = 0; r < 9; ++r)
  {
    index[r] = rows[r];
  }
  kvx::GeneralizedMatrixKeystoneWarp *warps[] = {warp};
  ASSERT_EQ(Fit::ArbitraryMatrixGuessV(warps, 1, index), 0);
  for (int k = 0; k < 4; ++k)
  {
    double u = 0, v = 0;
    warp->Forward(rect.GetPoint(k).Getx(), rect.GetPoint(k).Gety(), u, v);
    EXPECT_NEAR(u, camera.GetPoint(k).Getx(), 1e-3);
    EXPECT_NEAR(v, camera.GetPoint(k).Gety(), 1e-3);
  }
  ASSERT_EQ(Fit::ArbitraryMatrixGuess(warps, 1, index), 0);
  double u = 0, v = 0;
  warp->Forward(0.0, 0.0, u, v);
  EXPECT_NEAR(u, 330.0, 1e-3);
  EXPECT_NEAR(v, 260.0, 1e-3);
}

TEST(FindCameraToCaveScreenWarp, UpdateBuildsAWarpPerCamera)
{
  // Two cameras before the open side of the cave, looking at its front.
  auto a = kvx::testing::MakeCamera(0.0, 0.0, 0.0, -2.0, 1.5, 6.0, 600);
  auto b = kvx::testing::MakeCamera(0.0, 0.1, 0.0, -1.5, 1.2, 5.0, 500);
  auto fit = MakeFit(2);
  kvx::PinHoleProjection const *cameras[] = {a, b};
  for (int c = 0; c < 2; ++c)
  {
    fit->SetCameraSize(c, 640, 480);
    kvx::PinHoleProjection const &cam = *cameras[c];
    fit->SetCameraCoordinates(c, Cave::CAVE_FRONT, WallCorners(cam, 0, 4, 0, 3));
    fit->SetCameraCoordinates(c, Cave::CAVE_LEFT, WallCorners(cam, -2, 0, 0, 3));
    if (c == 0)
    {
      fit->SetCameraCoordinates(c, Cave::CAVE_RIGHT, WallCorners(cam, 4, 6, 0, 3));
    }
  }
  fit->SetUseProjectionSolver(true);
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  for (int c = 0; c < 2; ++c)
  {
    kvx::CameraToCaveScreenWarp *warp = fit->GetWarp(c);
    ASSERT_NE(warp, nullptr);
    EXPECT_FLOAT_EQ(warp->GetCameraSpaceEpsilon(), 10.0f);
    EXPECT_EQ(warp->GetScreenSpaceCoordinates(), fit->GetScreenGrid());
    EXPECT_EQ(warp->GetCameraCoordinates(), fit->GetCameraGridPoints(c));
    ASSERT_NE(warp->GetProjectionSolver(), nullptr);
    EXPECT_EQ(warp->GetProjectionSolver()->GetWorldPoints(), fit->GetWorldPoints());
    kvx::DataArray<int> const *active = warp->GetActiveSections();
    ASSERT_NE(active, nullptr);
    // Wall order: left, right, ..., front.
    if (c == 0)
    {
      ASSERT_EQ(active->GetNumElements(), 3u);
      EXPECT_EQ((*active)[0], Cave::CAVE_LEFT);
      EXPECT_EQ((*active)[1], Cave::CAVE_RIGHT);
      EXPECT_EQ((*active)[2], Cave::CAVE_FRONT);
    }
    else
    {
      ASSERT_EQ(active->GetNumElements(), 2u);
      EXPECT_EQ((*active)[1], Cave::CAVE_FRONT);
    }
  }
  // Without the solver the warp maps through its wall homographies.
  fit->SetUseProjectionSolver(false);
  ASSERT_EQ(fit->Update(), 0);
  fit->GetWarp(0)->SetQuiet(true);
  for (auto [x, y] : {std::pair{2.0, 1.5}, {0.5, 2.5}, {-1.0, 1.0}, {5.0, 2.0}})
  {
    double u = 0, v = 0;
    fit->GetWarp(0)->Forward(x, y, u, v);
    kvx::Vector2 const expected = kvx::testing::Pixel(*a, CaveWorld(x, y));
    EXPECT_NEAR(u, expected.Getx(), 0.01) << x << "," << y;
    EXPECT_NEAR(v, expected.Gety(), 0.01) << x << "," << y;
  }
  // A second run replaces the warps.
  EXPECT_EQ(fit->Update(), 0);
  EXPECT_NE(fit->GetWarp(1), nullptr);
}
