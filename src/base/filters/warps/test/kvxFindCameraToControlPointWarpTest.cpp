// Fitting control-point warps from two rows of control points.
#include "kvxFindCameraToControlPointWarp.h"
#include "kvxDirectoryInitializer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWindowsReadImageFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// The screen as the camera sees it: u = 100 + 200 x, v = 400 - 300 y.
kvx::Vector2 Camera(double x, double y)
{
  return kvx::Vector2(static_cast<float>(100 + 200 * x), static_cast<float>(400 - 300 * y));
}

kvx::SmartPointer<kvx::Data2D<kvx::Vector2, 1>> ControlRows(int nx, int ny = 2)
{
  auto g = kvx::MakeNew<kvx::Data2D<kvx::Vector2, 1>>();
  g->SetWidth(nx);
  g->SetHeight(ny);
  g->Allocate();
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      *g->GetPixel(i, j) = Camera(i * 1.5 / (nx - 1), j);
    }
  }
  return g;
}

// Each test program writes its pictures into a directory of its own.
class FindCameraToControlPointWarpTest : public ::testing::Test
{
protected:
  kvx::testing::ScopedTempDirectory m_Temp;
  std::string const m_Dir = m_Temp.Path();
  kvx::testing::LogCapture m_Log;
};
} // namespace

TEST_F(FindCameraToControlPointWarpTest, TwoPointRowsGiveTheFineMeshAndThePicture)
{
  auto grid = ControlRows(2);
  kvx::Data2D<kvx::Vector2, 1> *grids[] = {grid};
  auto fit = kvx::MakeNew<kvx::FindCameraToControlPointWarp>();
  fit->SetCameraSpaceControlPoints(1, grids);
  fit->SetCameraSize(0, 640, 480);
  {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(fit->Update(), 0);
    ::testing::internal::GetCapturedStdout();
  }
  kvx::CameraToControlPointWarp *warp = fit->GetWarp(0);
  ASSERT_NE(warp, nullptr);
  ASSERT_TRUE(warp->IsInitialized());
  kvx::TriangleMesh const *screen = warp->GetScreenSpaceMesh();
  ASSERT_EQ(screen->GetNumPoints(), 25 * 41);
  EXPECT_EQ(screen->GetNumTriangles(), 2 * 24 * 40);
  EXPECT_NEAR(screen->GetPoint(0).Getx(), -1.5, 1e-5);
  EXPECT_NEAR(screen->GetPoint(0).Gety(), -1.0 / 3.0, 1e-5);
  EXPECT_NEAR(screen->GetPoint(25 * 41 - 1).Getx(), 3.0, 1e-5);
  EXPECT_NEAR(screen->GetPoint(25 * 41 - 1).Gety(), 4.0 / 3.0, 1e-5);
  EXPECT_EQ(warp->GetCameraSpaceCorrespondences()->GetNumElements(), 25u * 41u);

  // A plane seen head-on is reproduced inside and beyond the control rows.
  for (auto [x, y] : {std::pair{0.0, 0.0}, {0.75, 0.5}, {1.5, 1.0}, {1.2, 0.3}, {-0.5, 1.2}})
  {
    double u = 0, v = 0;
    warp->Forward(x, y, u, v);
    kvx::Vector2 const expected = Camera(x, y);
    EXPECT_NEAR(u, expected.Getx(), 0.05) << x << "," << y;
    EXPECT_NEAR(v, expected.Gety(), 0.05) << x << "," << y;
    double sx = 0, sy = 0;
    EXPECT_EQ(warp->Invert(expected.Getx(), expected.Gety(), sx, sy), 0);
    EXPECT_NEAR(sx, x, 1e-3);
    EXPECT_NEAR(sy, y, 1e-3);
  }

  std::string const picture = m_Dir + "control-point-grid0.tif";
  ASSERT_TRUE(std::filesystem::exists(picture));
  auto reader =
      kvx::SmartPointer<kvx::WindowsReadImageFile>::Take(kvx::WindowsReadImageFile::New());
  reader->SetFileName(picture);
  ASSERT_EQ(reader->Update(), 0);
  kvx::ColorImage<unsigned char> const *image = reader->GetOutput();
  EXPECT_EQ(image->GetWidth(), 640);
  EXPECT_EQ(image->GetHeight(), 480);
  // The control point (100, 400) is a fitted point; (10, 10) is not near any.
  EXPECT_EQ(image->GetPixel(100, 400)[1], 255);
  EXPECT_EQ(image->GetPixel(100, 400)[0], 0);
  EXPECT_EQ(image->GetPixel(10, 10)[1], 0);
}

TEST_F(FindCameraToControlPointWarpTest, UnsetControlPointIsFilledBySmoothing)
{
  auto grid = ControlRows(4);
  *grid->GetPixel(2, 0) = kvx::Vector2();
  kvx::Data2D<kvx::Vector2, 1> *grids[] = {grid, grid};
  auto fit = kvx::MakeNew<kvx::FindCameraToControlPointWarp>();
  fit->SetCameraSpaceControlPoints(2, grids);
  fit->SetCameraSize(0, 500, 500);
  fit->SetCameraSize(1, 500, 500);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(fit->Update(), 0);
  ::testing::internal::GetCapturedStdout();
  for (int c = 0; c < 2; ++c)
  {
    double u = 0, v = 0;
    fit->GetWarp(c)->Forward(1.0, 0.0, u, v);
    EXPECT_NEAR(u, 300.0, 0.1);
    EXPECT_NEAR(v, 400.0, 0.1);
  }
  EXPECT_TRUE(std::filesystem::exists(m_Dir + "control-point-grid1.tif"));
  // Fine grid width 8 (nx + 1) + 1.
  EXPECT_EQ(fit->GetWarp(0)->GetScreenSpaceMesh()->GetNumPoints(), 41 * 41);
}

TEST_F(FindCameraToControlPointWarpTest, GridsThatAreNotTwoRowsAreRejected)
{
  auto three = ControlRows(3, 3);
  kvx::Data2D<kvx::Vector2, 1> *grids[] = {three};
  auto fit = kvx::MakeNew<kvx::FindCameraToControlPointWarp>();
  fit->SetCameraSpaceControlPoints(1, grids);
  EXPECT_EQ(fit->Update(), kvx::KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_EQ(fit->GetWarp(0), nullptr);
  kvx::Data2D<kvx::Vector2, 1> *none[] = {nullptr};
  fit->SetCameraSpaceControlPoints(1, none);
  EXPECT_EQ(fit->Update(), kvx::KVX_INVALID_PARAMETERS | 0x8000);
}

namespace
{
class PointShower : public kvx::FindCameraToControlPointWarp
{
public:
  using kvx::FindCameraToControlPointWarp::ShowPoint;
};
} // namespace

TEST(FindCameraToControlPointWarp, ShowPointRoundsAndStaysInside)
{
  auto image = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  image->SetWidth(8);
  image->SetHeight(6);
  image->Allocate();
  image->Zero();
  PointShower::ShowPoint(image, 1, 2, 3, kvx::Vector2(-0.4f, 3.6f));
  EXPECT_EQ(image->GetPixel(0, 4)[0], 1);
  EXPECT_EQ(image->GetPixel(0, 4)[2], 3);
  PointShower::ShowPoint(image, 9, 9, 9, kvx::Vector2(-0.6f, 3.0f));
  PointShower::ShowPoint(image, 9, 9, 9, kvx::Vector2(7.6f, 1.0f));
  PointShower::ShowPoint(image, 9, 9, 9, kvx::Vector2(1.0f, 5.5f));
  int set = 0;
  for (unsigned k = 0; k < image->GetNumElements(); ++k)
  {
    set += image->GetDataPointer()[k] != 0;
  }
  EXPECT_EQ(set, 3);
}

TEST(FindCameraToControlPointWarp, EdgeSamplesWithTwoPointsAreTheCorners)
{
  double top[6], bottom[6], left[6], right[6];
  kvx::FindCameraToControlPointWarp::FormScreenPoints(top, bottom, left, right, 2, nullptr);
  EXPECT_DOUBLE_EQ(top[0], 0.0);
  EXPECT_DOUBLE_EQ(top[1], 1.0);
  EXPECT_DOUBLE_EQ(top[3], 1.5);
  EXPECT_DOUBLE_EQ(left[4], 1.0);
  EXPECT_DOUBLE_EQ(right[0], 1.5);
  EXPECT_DOUBLE_EQ(bottom[4], 0.0);
  EXPECT_DOUBLE_EQ(left[2], 0.0);
}
