#include "kvxKeystoneCorrection.h"

#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

using kvx::OrderedQuadrilateral;
using kvx::Vector2;

namespace
{
int const Width = 640;
int const Height = 480;

// A flat screen seen with clear keystone both ways: a quarter-turn-ish tilt
// about a diagonal axis.
kvx::SmartPointer<kvx::FourPointKeystoneWarp> TiltedWarp(float ratio)
{
  auto warp = kvx::MakeNew<kvx::FourPointKeystoneWarp>();
  warp->SetCenterX((Width - 1) * 0.5);
  warp->SetCenterY((Height - 1) * 0.5);
  warp->SetRatio(ratio);
  double const s = std::sin(0.3 / 2.0);
  double const n = std::sqrt(2.0);
  double const p[7] = {s / n, s / n, 0.0, 10.0, -5.0, 600.0, 1000.0};
  warp->SetParameters(p);
  return warp;
}

OrderedQuadrilateral CornersOf(kvx::FourPointKeystoneWarp const &warp)
{
  OrderedQuadrilateral q;
  for (int i = 0; i < 4; ++i)
  {
    warp.Forward(warp.GetRectPoints().GetPoint(i), q.SetPoint(i));
  }
  return q;
}

struct Projector
{
  kvx::SmartPointer<kvx::ProjectorCalibrationData> Data =
      kvx::MakeNew<kvx::ProjectorCalibrationData>();
  std::vector<Vector2> Rect; // where every camera point lies on the screen
  kvx::DataArray<Vector2> *Points = nullptr;

  // A 5 x 4 grid over the warp's rectangle, seen through the warp, and one
  // unmeasured point at the end.
  explicit Projector(kvx::FourPointKeystoneWarp const &warp)
  {
    auto points = kvx::MakeNew<kvx::DataArray<Vector2>>();
    points->SetNumElements(21);
    EXPECT_EQ(points->Allocate(), 0);
    float const hx = warp.GetRectPoints().GetPoint(1).Getx();
    for (int j = 0; j < 4; ++j)
    {
      for (int i = 0; i < 5; ++i)
      {
        Vector2 const r(-hx + 2 * hx * i / 4.0f, -100.0f + 200.0f * j / 3.0f);
        Rect.push_back(r);
        warp.Forward(r, points->GetDataPointer()[j * 5 + i]);
      }
    }
    points->GetDataPointer()[20] = Vector2(-5, -5);
    Data->AllocateCameraSpaceCorrespondences(1);
    Data->SetCameraSpaceCorrespondences(0, points.Get());
    Points = points.Get();
  }
};

kvx::SmartPointer<kvx::KeystoneCorrection> Correction(OrderedQuadrilateral const &corners)
{
  auto k = kvx::MakeNew<kvx::KeystoneCorrection>();
  k->SetCameraSpaceCorners(corners);
  k->SetCameraNumx(Width);
  k->SetCameraNumy(Height);
  return k;
}
} // namespace

TEST(KeystoneCorrection, UndefinedCornersChangeNothing)
{
  auto truth = TiltedWarp(1.0f);
  Projector p(*truth);
  OrderedQuadrilateral corners = CornersOf(*truth);
  corners.SetPoint(2, Vector2(-5, -5));
  auto k = Correction(corners);
  kvx::ProjectorCalibrationData *all[1] = {p.Data.Get()};
  k->SetAllProjectorCalibration(1, all);
  Vector2 const before = p.Points->GetDataPointer()[7];
  kvx::testing::LogCapture log;
  EXPECT_EQ(k->Update(), kvx::KVX_KEYSTONE_CORNERS_NOT_INITIALIZED);
  EXPECT_TRUE(log.Contains("Camera Space Corners not initialized"));
  EXPECT_EQ(k->GetWarp(), nullptr);
  EXPECT_EQ(k->GetRatio(), -1.0f);
  EXPECT_EQ(p.Points->GetDataPointer()[7].Getx(), before.Getx());
  EXPECT_EQ(p.Points->GetDataPointer()[7].Gety(), before.Gety());
}

TEST(KeystoneCorrection, CorrectedPointsAreInTheRectangleOfTheWarp)
{
  auto truth = TiltedWarp(1.5f);
  Projector p(*truth);
  auto k = Correction(CornersOf(*truth));
  kvx::ProjectorCalibrationData *all[1] = {p.Data.Get()};
  k->SetAllProjectorCalibration(1, all);
  kvx::testing::LogCapture log;
  ASSERT_EQ(k->Update(), 0);
  // The ratio was to be found.
  EXPECT_NEAR(k->GetRatio(), 1.5f, 1e-3);
  EXPECT_EQ(k->GetRatio(), k->GetWarp()->GetRatio());
  for (int i = 0; i < 20; ++i)
  {
    Vector2 const &q = p.Points->GetDataPointer()[i];
    EXPECT_NEAR(q.Getx(), p.Rect[i].Getx(), 0.01) << i;
    EXPECT_NEAR(q.Gety(), p.Rect[i].Gety(), 0.01) << i;
  }
  EXPECT_EQ(p.Points->GetDataPointer()[20].Getx(), -5.0f);
  EXPECT_EQ(p.Points->GetDataPointer()[20].Gety(), -5.0f);
  kvx::Rectangle const &r = k->GetAfterCameraSpaceRec();
  EXPECT_NEAR(r.GetMinX(), -150.0f, 0.01);
  EXPECT_NEAR(r.GetMaxX(), 150.0f, 0.01);
  EXPECT_NEAR(r.GetMinY(), -100.0f, 0.01);
  EXPECT_NEAR(r.GetMaxY(), 100.0f, 0.01);
  // The corners are reported last to first.
  std::vector<std::string> corners;
  for (std::string const &line : log.Lines())
  {
    auto at = line.find("corner: ");
    if (at != std::string::npos)
    {
      corners.push_back(line.substr(at + 8, 1));
    }
  }
  EXPECT_EQ(corners, (std::vector<std::string>{"3", "2", "1", "0"}));

  // Scaling stretches the rectangle over the picture.
  ASSERT_EQ(k->ScaleCorrespondencesToCameraImage(), 0);
  EXPECT_NEAR(p.Points->GetDataPointer()[0].Getx(), 0.0f, 0.05);
  EXPECT_NEAR(p.Points->GetDataPointer()[0].Gety(), 0.0f, 0.05);
  EXPECT_NEAR(p.Points->GetDataPointer()[19].Getx(), float(Width), 0.05);
  EXPECT_NEAR(p.Points->GetDataPointer()[19].Gety(), float(Height), 0.05);
  EXPECT_EQ(p.Points->GetDataPointer()[20].Getx(), -5.0f);
}

TEST(KeystoneCorrection, AGivenRatioIsKept)
{
  auto truth = TiltedWarp(1.0f);
  Projector p(*truth);
  auto k = Correction(CornersOf(*truth));
  k->SetRatio(1.0f);
  kvx::ProjectorCalibrationData *all[1] = {p.Data.Get()};
  k->SetAllProjectorCalibration(1, all);
  ASSERT_EQ(k->Update(), 0);
  EXPECT_EQ(k->GetRatio(), 1.0f);
  EXPECT_NEAR(p.Points->GetDataPointer()[4].Getx(), 100.0f, 0.01);
}

TEST(KeystoneCorrection, ScalingWithoutACorrectedRectangleChangesNothing)
{
  auto truth = TiltedWarp(1.0f);
  Projector p(*truth);
  auto k = Correction(CornersOf(*truth));
  kvx::ProjectorCalibrationData *all[1] = {p.Data.Get()};
  k->SetAllProjectorCalibration(1, all);
  Vector2 const before = p.Points->GetDataPointer()[3];
  kvx::testing::LogCapture log;
  EXPECT_EQ(k->ScaleCorrespondencesToCameraImage(), kvx::KVX_INVALID_PARAMETERS);
  k->SetAfterCameraSpaceRec(kvx::Rectangle(10, 0, 10, 50));
  EXPECT_EQ(k->ScaleCorrespondencesToCameraImage(), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(log.CountContaining("No corrected camera rectangle"), 2);
  EXPECT_EQ(p.Points->GetDataPointer()[3].Getx(), before.Getx());
  EXPECT_EQ(p.Points->GetDataPointer()[3].Gety(), before.Gety());
}

TEST(KeystoneCorrection, KeepsBrightImagesOfCalibrationObjectsAndPrintsThem)
{
  auto k = kvx::MakeNew<kvx::KeystoneCorrection>();
  kvx::ProjectorCalibrationBase *none[2] = {nullptr, nullptr};
  k->SetAllProjectorCalibration(2, none);
  EXPECT_EQ(k->GetNumProjectors(), 2);
  std::ostringstream os;
  k->Print(os);
  EXPECT_NE(os.str().find("NumProjector:  2"), std::string::npos);
  EXPECT_NE(os.str().find("BrightImages:  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("1ArrayName[i]:  NULL"), std::string::npos);
}
