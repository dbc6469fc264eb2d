// First camera models of a dome from the ellipse it makes in a camera.
#include "kvxFindCameraToDomeWarp.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace
{
typedef kvx::FindCameraToDomeWarp Fit;

// A mask of the given size with a filled disk.
kvx::SmartPointer<kvx::Data2D<unsigned char, 1>> Disk(int width, int height, double cx, double cy,
                                                      double r)
{
  auto mask = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
  mask->SetWidth(width);
  mask->SetHeight(height);
  mask->Allocate();
  mask->Zero();
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
      {
        *mask->GetPixel(x, y) = 1;
      }
    }
  }
  return mask;
}

kvx::DomeParameters Dome(double radius)
{
  kvx::DomeParameters dome;
  dome.SetRadius(radius);
  dome.SetMaxPhi(std::numbers::pi / 2);
  return dome;
}

// The disk's radius as the ellipse finder measures it: from its area.
double MeasuredRadius(kvx::Data2D<unsigned char, 1> const &mask)
{
  double count = 0;
  for (unsigned k = 0; k < mask.GetNumElements(); ++k)
  {
    count += mask.GetDataPointer()[k] != 0;
  }
  return std::sqrt(count / std::numbers::pi);
}
} // namespace

TEST(FindCameraToDomeWarp, EllipsoidWarpFromADiskMask)
{
  auto mask = Disk(101, 81, 50, 40, 20);
  auto warp = kvx::MakeNew<kvx::CameraToEllipsoidWarp>();
  ASSERT_EQ(Fit::FillInCameraToEllipsoidWarp(warp, Dome(2), mask), 0);
  kvx::PinHoleProjection const *p = warp->GetPinHoleProjection();
  ASSERT_NE(p, nullptr);
  double const s = 2.0 / MeasuredRadius(*mask);
  EXPECT_NEAR(s, 0.1, 1e-3);
  EXPECT_DOUBLE_EQ(p->GetFocalLengthInPixels(), 1500.0);
  EXPECT_DOUBLE_EQ(p->GetCenterX(), 50.0);
  EXPECT_DOUBLE_EQ(p->GetCenterY(), 40.0);
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      EXPECT_DOUBLE_EQ(p->GetRotationMatrix()->GetElement(r, c), r == c ? 1.0 : 0.0);
    }
  }
  kvx::Vector3 const t = p->GetTranslation();
  EXPECT_NEAR(t.Getx(), 0.0, 1e-9);
  EXPECT_NEAR(t.Gety(), 0.0, 1e-9);
  EXPECT_NEAR(t.Getz(), 1500.0 * s, 1e-4);
  EXPECT_NEAR(t.Getz(), 150.0, 0.2);
  kvx::EllipsoidAngleBoundingBoxParameters const box = warp->GetScreenParameters();
  EXPECT_DOUBLE_EQ(box.GetXAxisRadius(), 2.0);
  EXPECT_DOUBLE_EQ(box.GetZAxisRadius(), 2.0);
  EXPECT_DOUBLE_EQ(box.GetMinXAngleInRadians(), -std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(box.GetMaxYAngleInRadians(), std::numbers::pi / 2);
  EXPECT_TRUE(box.IsOneSideCapped());
  // The dome's top projects onto the ellipse's centre.
  double u = 0, v = 0;
  EXPECT_TRUE(p->GetPixel(kvx::Vector3(0, 0, 0), u, v));
  EXPECT_NEAR(u, 50.0, 1e-9);
  EXPECT_NEAR(v, 40.0, 1e-9);
}

TEST(FindCameraToDomeWarp, OffCentreEllipseMovesTheCamera)
{
  auto mask = Disk(101, 81, 60, 40, 20);
  auto warp = kvx::MakeNew<kvx::CameraToEllipsoidWarp>();
  ASSERT_EQ(Fit::FillInCameraToEllipsoidWarp(warp, Dome(2), mask), 0);
  double const s = 2.0 / MeasuredRadius(*mask);
  kvx::Vector3 const t = warp->GetPinHoleProjection()->GetTranslation();
  EXPECT_NEAR(t.Getx(), 10.0 * s, 1e-5);
  EXPECT_NEAR(t.Getx(), 1.0, 0.01);
  EXPECT_NEAR(t.Gety(), 0.0, 1e-9);
  kvx::Vector3 const eye = warp->GetPinHoleProjection()->GetPinHole();
  EXPECT_NEAR(eye.Getx(), -10.0 * s, 1e-5);
  EXPECT_NEAR(eye.Getz(), -1500.0 * s, 1e-4);
  double u = 0, v = 0;
  warp->GetPinHoleProjection()->GetPixel(kvx::Vector3(0, 0, 0), u, v);
  EXPECT_NEAR(u, 60.0, 1e-6);
}

TEST(FindCameraToDomeWarp, DomeWarpGuessForEveryCamera)
{
  auto fit = kvx::MakeNew<Fit>();
  fit->SetParam(Dome(5));
  fit->Initialize(1);
  auto mask = Disk(2000, 1500, 999.5, 749.5, 500);
  fit->SetUnionBrightImage(0, mask);
  fit->SetCameraSize(0, 2000, 1500);
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  kvx::CameraToDomeWarp *warp = fit->GetDomeWarp(0);
  ASSERT_NE(warp, nullptr);
  EXPECT_DOUBLE_EQ(warp->GetRadius(), 5.0);
  EXPECT_DOUBLE_EQ(warp->GetPhiMax(), std::numbers::pi / 2);
  kvx::FindProjectionParameters const *p = warp->GetProjectionWarp();
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->GetIntrinsicMatrix()->GetElement(0, 2), 999.5);
  EXPECT_DOUBLE_EQ(p->GetIntrinsicMatrix()->GetElement(1, 2), 749.5);
  EXPECT_DOUBLE_EQ(p->GetIntrinsicMatrix()->GetElement(0, 0), 1500.0);
  double const s = 5.0 / MeasuredRadius(*mask);
  kvx::Vector3 const t = p->GetCameraTranslation();
  EXPECT_NEAR(t.Getx(), 0.0, 1e-4);
  EXPECT_NEAR(t.Gety(), 0.0, 1e-4);
  EXPECT_NEAR(t.Getz(), 900.0 * s, 1e-4);
  EXPECT_NEAR(t.Getz(), 9.0, 0.01);
  EXPECT_TRUE(warp->IsInitialized());
}

TEST(FindCameraToDomeWarp, MissingOrEmptyMaskIsReported)
{
  kvx::testing::LogCapture log;
  auto warp = kvx::MakeNew<kvx::CameraToEllipsoidWarp>();
  EXPECT_EQ(Fit::FillInCameraToEllipsoidWarp(warp, Dome(2), nullptr),
            kvx::KVX_INVALID_PARAMETERS | 0x8000);
  auto empty = Disk(20, 20, -100, -100, 1);
  EXPECT_EQ(Fit::FillInCameraToEllipsoidWarp(warp, Dome(2), empty),
            kvx::KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_EQ(warp->GetPinHoleProjection(), nullptr);

  auto fit = kvx::MakeNew<Fit>();
  fit->SetParam(Dome(5));
  fit->Initialize(2);
  fit->SetUnionBrightImage(1, Disk(100, 100, 50, 50, 20));
  fit->SetCameraSize(1, 100, 100);
  EXPECT_EQ(fit->Update(), kvx::KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_EQ(fit->GetDomeWarp(0)->GetProjectionWarp(), nullptr);
  EXPECT_NE(fit->GetDomeWarp(1)->GetProjectionWarp(), nullptr);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxFindCameraToDomeWarp"));
}

namespace
{
class ShowingFit : public Fit
{
public:
  using Fit::DebugShowEllipseResults;
};
} // namespace

TEST(FindCameraToDomeWarp, EllipsePictureGoesToTheTemporaryDirectory)
{
  kvx::testing::ScopedTempDirectory temp;
  std::string const &dir = temp.Path();
  auto mask = Disk(101, 81, 50, 40, 20);
  auto finder = kvx::MakeNew<kvx::FindEllipseInImage>();
  finder->SetInput(mask);
  finder->Update();
  ShowingFit::DebugShowEllipseResults(finder, mask);
  EXPECT_TRUE(std::filesystem::exists(dir + "testing_ellipse_fitting.tif"));
  // The mask itself is not changed.
  EXPECT_EQ(*mask->GetPixel(50, 40), 1);
}
