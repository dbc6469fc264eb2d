// Fitting the warps of an articulated screen of flat panels.
#include "kvxFindCameraToArticulatedWarp.h"
#include "kvxErrorHelper.h"
#include "kvxTestSupport.h"
#include "kvxWarpFitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kvx::testing::MakeCamera;
using kvx::testing::MakePoints;
using kvx::testing::Pixel;
typedef kvx::FindCameraToArticulatedWarp Fit;

class OpenFit : public Fit
{
public:
  static OpenFit *New() { return new OpenFit; }
  using Fit::SolveSinglePanelIdentifier;
};

// A folding screen of three panels, screen x in [p, p + 1] and y in [0, 1]
// on panel p, standing on vertical hinges at these world x and z.
double const HingeX[] = {-1.4, -0.5, 0.5, 1.3};
double const HingeZ[] = {3.6, 3.0, 3.1, 3.8};
int const NumPanels = 3;

kvx::Vector3 World(double x, double y)
{
  int p = std::min(NumPanels - 1, std::max(0, static_cast<int>(std::floor(x))));
  double const u = x - p;
  return kvx::Vector3((1 - u) * HingeX[p] + u * HingeX[p + 1], 1.6 * y - 0.8,
                      (1 - u) * HingeZ[p] + u * HingeZ[p + 1]);
}

kvx::ArticulatedParameters Layout(int panels = NumPanels)
{
  kvx::ArticulatedParameters layout(panels);
  for (int p = 0; p < panels; ++p)
  {
    kvx::FixedArray<kvx::Vector2, 3> screen;
    screen[0] = kvx::Vector2(float(p), 0.0f);
    screen[1] = kvx::Vector2(float(p + 1), 0.0f);
    screen[2] = kvx::Vector2(float(p), 1.0f);
    layout.SetScreenSpaceControlPoints(p, screen);
    kvx::FixedArray<kvx::Vector3, 3> world;
    world[0] = World(p, 0);
    world[1] = World(p + 0.999, 0);
    world[2] = World(p, 1);
    layout.SetWorldSpaceControlPoints(p, world);
  }
  return layout;
}

kvx::OrderedQuadrilateral PanelCorners(kvx::PinHoleProjection const &camera, int p)
{
  double const right = p + 1 - 1e-9;
  return kvx::OrderedQuadrilateral(Pixel(camera, World(p, 0)), Pixel(camera, World(right, 0)),
                                   Pixel(camera, World(p, 1)), Pixel(camera, World(right, 1)));
}

// Points spread over the three panels, away from the hinges.
std::vector<kvx::Vector2> ScreenPoints()
{
  std::vector<kvx::Vector2> v;
  for (int j = 0; j < 4; ++j)
  {
    for (int i = 0; i < 12; ++i)
    {
      v.emplace_back(0.125f + 0.25f * i, 0.15f + 0.23f * j);
    }
  }
  return v;
}

kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> Seen(kvx::PinHoleProjection const &camera,
                                                     std::vector<kvx::Vector2> const &screen)
{
  std::vector<kvx::Vector2> pixels;
  for (kvx::Vector2 const &s : screen)
  {
    pixels.push_back(Pixel(camera, World(s.Getx(), s.Gety())));
  }
  return MakePoints(pixels);
}

void ExpectWarpMatches(Fit const &fit, int c, kvx::PinHoleProjection const &camera,
                       double tolerance, int firstPanel = 0, int lastPanel = NumPanels - 1)
{
  kvx::CameraToArticulatedWarp const *warp = fit.GetWarp(c);
  ASSERT_NE(warp, nullptr);
  for (double x = firstPanel + 0.05; x < lastPanel + 1; x += 0.3)
  {
    for (double y : {0.05, 0.5, 0.95})
    {
      kvx::Vector2 pixel;
      ASSERT_EQ(warp->Forward(kvx::Vector2(float(x), float(y)), pixel), 0);
      kvx::Vector2 const expected = Pixel(camera, World(x, y));
      EXPECT_NEAR(pixel.Getx(), expected.Getx(), tolerance) << c << ": " << x << "," << y;
      EXPECT_NEAR(pixel.Gety(), expected.Gety(), tolerance) << c << ": " << x << "," << y;
    }
  }
}

kvx::SmartPointer<Fit> OneCameraFit(kvx::PinHoleProjection const &camera)
{
  auto fit = kvx::SmartPointer<Fit>::Take(OpenFit::New());
  fit->SetNumbers(1, NumPanels, 1);
  fit->SetArticulatedParameters(Layout());
  for (int p = 0; p < NumPanels; ++p)
  {
    fit->SetCameraSpaceControlPoints(0, p, PanelCorners(camera, p));
  }
  fit->SetCameraSpaceCorrespondences(0, 0, Seen(camera, ScreenPoints()));
  return fit;
}

// Three lines through their two points meet in one point.
double Concurrency(kvx::Vector2 const *a, kvx::Vector2 const *b)
{
  double l[3][3];
  for (int i = 0; i < 3; ++i)
  {
    double const p[3] = {a[i].Getx(), a[i].Gety(), 1.0};
    double const q[3] = {b[i].Getx(), b[i].Gety(), 1.0};
    l[i][0] = p[1] * q[2] - p[2] * q[1];
    l[i][1] = p[2] * q[0] - p[0] * q[2];
    l[i][2] = p[0] * q[1] - p[1] * q[0];
    double const n = std::sqrt(l[i][0] * l[i][0] + l[i][1] * l[i][1]);
    for (double &v : l[i])
    {
      v /= n;
    }
  }
  return l[0][0] * (l[1][1] * l[2][2] - l[1][2] * l[2][1]) -
         l[0][1] * (l[1][0] * l[2][2] - l[1][2] * l[2][0]) +
         l[0][2] * (l[1][0] * l[2][1] - l[1][1] * l[2][0]);
}
} // namespace

TEST(FindCameraToArticulatedWarp, OneCameraRecoversEveryPanel)
{
  auto camera = MakeCamera(0.05, 0.02, 0.01, 0.1, -0.1, 0.5, 700);
  auto fit = OneCameraFit(*camera);
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  ExpectWarpMatches(*fit, 0, *camera, 0.01);
  // Vertical hinges meet in one image point: nothing moves.
  EXPECT_EQ(log.CountContaining(": Adjustment for camera=0, hinge="), NumPanels + 1);
  EXPECT_TRUE(log.Contains(": Solving panel 2"));
  EXPECT_FALSE(log.Contains("not fully connected"));
  EXPECT_FALSE(log.Contains("unlabeled"));
  for (int p = 0; p < NumPanels; ++p)
  {
    kvx::OrderedQuadrilateral const &q = fit->GetWarp(0)->GetCameraSpaceControlPoints(p);
    kvx::OrderedQuadrilateral const truth = PanelCorners(*camera, p);
    for (int j = 0; j < 4; ++j)
    {
      EXPECT_NEAR(q.GetPoint(j).Getx(), truth.GetPoint(j).Getx(), 1e-3);
      EXPECT_NEAR(q.GetPoint(j).Gety(), truth.GetPoint(j).Gety(), 1e-3);
    }
  }
}

TEST(FindCameraToArticulatedWarp, HingesAreMadeToMeetInOnePoint)
{
  auto camera = MakeCamera(0.05, 0.02, 0.01, 0.1, -0.1, 0.5, 700);
  auto fit = OneCameraFit(*camera);
  // Hinge 2's top end is 3 pixels off, seen alike from both of its panels.
  kvx::OrderedQuadrilateral left = PanelCorners(*camera, 1);
  kvx::OrderedQuadrilateral right = PanelCorners(*camera, 2);
  kvx::Vector2 const off = left.GetPoint(3) + kvx::Vector2(3.0f, 0.0f);
  left.SetPoint(3, off);
  right.SetPoint(2, off);
  fit->SetCameraSpaceControlPoints(0, 1, left);
  fit->SetCameraSpaceControlPoints(0, 2, right);
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_NE(log.Text().find(": Adjustment for camera=0, hinge=2:\n\tBottom "), std::string::npos);
  EXPECT_NE(log.Text().find(")\n\tTop    "), std::string::npos);
  kvx::Vector2 bottoms[4], tops[4];
  for (int h = 0; h <= NumPanels; ++h)
  {
    kvx::OrderedQuadrilateral const &q =
        fit->GetWarp(0)->GetCameraSpaceControlPoints(h < NumPanels ? h : NumPanels - 1);
    bottoms[h] = h < NumPanels ? q.GetPoint(0) : q.GetPoint(1);
    tops[h] = h < NumPanels ? q.GetPoint(2) : q.GetPoint(3);
  }
  // Pixels are floats: 1e-4 is as concurrent as they can be; the offset
  // hinge alone gave far more.
  kvx::Vector2 const givenBottoms[] = {left.GetPoint(0), left.GetPoint(1), right.GetPoint(1)};
  kvx::Vector2 const givenTops[] = {left.GetPoint(2), left.GetPoint(3), right.GetPoint(3)};
  EXPECT_GT(std::fabs(Concurrency(givenBottoms, givenTops)), 1e-2);
  EXPECT_NEAR(Concurrency(bottoms, tops), 0.0, 1e-4);
  EXPECT_NEAR(Concurrency(bottoms + 1, tops + 1), 0.0, 1e-4);
  // Panels share their adjusted hinges.
  EXPECT_EQ(fit->GetWarp(0)->GetCameraSpaceControlPoints(1).GetPoint(3),
            fit->GetWarp(0)->GetCameraSpaceControlPoints(2).GetPoint(2));
  // The adjusted end moved back towards the true hinge.
  kvx::Vector2 const truth = PanelCorners(*camera, 1).GetPoint(3);
  EXPECT_LT(std::sqrt(tops[2].DistanceSquared(truth)), 3.0f);
}

TEST(FindCameraToArticulatedWarp, GapAtAHingeIsWarnedAndTheLeftPanelWins)
{
  auto camera = MakeCamera(0.05, 0.02, 0.01, 0.1, -0.1, 0.5, 700);
  auto fit = OneCameraFit(*camera);
  kvx::OrderedQuadrilateral right = PanelCorners(*camera, 1);
  right.SetPoint(2, right.GetPoint(2) + kvx::Vector2(0.5f, 0.0f));
  fit->SetCameraSpaceControlPoints(0, 1, right);
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_TRUE(log.Contains("WARNING:.\\kvxFindCameraToArticulatedWarp, "));
  EXPECT_TRUE(log.Contains(": Hinge between panels 0 and 1 not fully connected (db=0,dt=0.5)"));
  EXPECT_TRUE(log.Contains("\tTop    " +
                           [&]
                           {
                             std::ostringstream os;
                             os << PanelCorners(*camera, 0).GetPoint(3);
                             return os.str();
                           }() +
                           " -> "));
  ExpectWarpMatches(*fit, 0, *camera, 0.01);
}

TEST(FindCameraToArticulatedWarp, SecondCameraCompletesAPanelItSeesPartly)
{
  auto a = MakeCamera(0.05, 0.02, 0.01, 0.1, -0.1, 0.5, 700);
  auto b = MakeCamera(-0.02, -0.1, 0.0, -0.2, 0.0, 0.7, 650);
  auto fit = kvx::MakeNew<Fit>();
  fit->SetNumbers(2, NumPanels, 2);
  fit->SetArticulatedParameters(Layout());
  for (int p = 0; p < NumPanels; ++p)
  {
    fit->SetCameraSpaceControlPoints(0, p, PanelCorners(*a, p));
    kvx::OrderedQuadrilateral q = PanelCorners(*b, p);
    if (p == 2)
    {
      // Camera b misses the right edge of the last panel.
      q.SetPoint(1, kvx::Vector2());
      q.SetPoint(3, kvx::Vector2());
    }
    fit->SetCameraSpaceControlPoints(1, p, q);
  }
  std::vector<kvx::Vector2> const all = ScreenPoints();
  std::vector<kvx::Vector2> const first(all.begin(), all.begin() + 20);
  std::vector<kvx::Vector2> const second(all.begin() + 20, all.end());
  fit->SetCameraSpaceCorrespondences(0, 0, Seen(*a, first));
  fit->SetCameraSpaceCorrespondences(1, 0, Seen(*b, first));
  fit->SetCameraSpaceCorrespondences(0, 1, Seen(*a, second));
  fit->SetCameraSpaceCorrespondences(1, 1, Seen(*b, second));
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  ExpectWarpMatches(*fit, 0, *a, 0.01);
  ExpectWarpMatches(*fit, 1, *b, 0.01);
  kvx::OrderedQuadrilateral const &q = fit->GetWarp(1)->GetCameraSpaceControlPoints(2);
  EXPECT_NEAR(q.GetPoint(3).Getx(), PanelCorners(*b, 2).GetPoint(3).Getx(), 0.01);
}

TEST(FindCameraToArticulatedWarp, CameraWithoutCornersTakesItsPanelFromOthers)
{
  auto a = MakeCamera(0.05, 0.02, 0.01, 0.1, -0.1, 0.5, 700);
  auto b = MakeCamera(0.0, 0.0, 0.0, -0.3, 0.1, -1.5, 1200);
  std::vector<kvx::Vector2> const all = ScreenPoints();
  // Camera b looks at the middle panel only, with a few points a misses.
  std::vector<kvx::Vector2> seenByA = all, seenByB;
  std::vector<kvx::Vector2> pixelsA, pixelsB;
  for (size_t k = 0; k < all.size(); ++k)
  {
    bool const middle = all[k].Getx() > 1.0f && all[k].Getx() < 2.0f;
    bool const hiddenFromA = middle && k % 3 == 0;
    pixelsA.push_back(hiddenFromA ? kvx::Vector2()
                                  : Pixel(*a, World(all[k].Getx(), all[k].Gety())));
    pixelsB.push_back(middle ? Pixel(*b, World(all[k].Getx(), all[k].Gety())) : kvx::Vector2());
  }
  auto fit = kvx::MakeNew<Fit>();
  fit->SetNumbers(2, NumPanels, 1);
  fit->SetArticulatedParameters(Layout());
  for (int p = 0; p < NumPanels; ++p)
  {
    fit->SetCameraSpaceControlPoints(0, p, PanelCorners(*a, p));
  }
  fit->SetCameraSpaceCorrespondences(0, 0, MakePoints(pixelsA));
  fit->SetCameraSpaceCorrespondences(1, 0, MakePoints(pixelsB));
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_FALSE(log.Contains("unlabeled"));
  ExpectWarpMatches(*fit, 1, *b, 0.05, 1, 1);
}

TEST(FindCameraToArticulatedWarp, PropagationFailuresGiveOneText)
{
  auto a = MakeCamera(0.05, 0.02, 0.01, 0.1, -0.1, 0.5, 700);
  auto b = MakeCamera(0.0, 0.0, 0.0, -0.3, 0.1, -1.5, 1200);
  std::vector<kvx::Vector2> const all = ScreenPoints();
  struct Case
  {
    bool straddles; // b sees points of two panels
    char const *inner;
  };
  for (Case const c : {Case{true, "Panel Identifier conflict; Cameras and/or screens configured "
                                  "incorrectly."},
                       Case{false, "Panel Identifier not found."}})
  {
    std::vector<kvx::Vector2> pixelsA, pixelsB;
    for (size_t k = 0; k < all.size(); ++k)
    {
      kvx::Vector2 const s = all[k];
      bool const forB = c.straddles ? (s.Getx() > 0.6f && s.Getx() < 1.4f) : s.Getx() > 2.5f;
      // A point for b alone stays unlabelled until propagation.
      bool const forA = !(forB && k % 2 == 0) && !(!c.straddles && forB);
      pixelsA.push_back(forA ? Pixel(*a, World(s.Getx(), s.Gety())) : kvx::Vector2());
      pixelsB.push_back(forB ? Pixel(*b, World(s.Getx(), s.Gety())) : kvx::Vector2());
    }
    auto fit = kvx::MakeNew<Fit>();
    fit->SetNumbers(2, NumPanels, 1);
    fit->SetArticulatedParameters(Layout());
    for (int p = 0; p < NumPanels; ++p)
    {
      fit->SetCameraSpaceControlPoints(0, p, PanelCorners(*a, p));
    }
    fit->SetCameraSpaceCorrespondences(0, 0, MakePoints(pixelsA));
    fit->SetCameraSpaceCorrespondences(1, 0, MakePoints(pixelsB));
    kvx::testing::LogCapture log;
    int const err = fit->Update();
    EXPECT_EQ(err, kvx::KVX_INVALID_PARAMETERS | 0x8000);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err),
                 "Panel ID propagation failed; bad camera placement?");
    EXPECT_TRUE(log.Contains(c.inner)) << c.inner;
  }
}

TEST(FindCameraToArticulatedWarp, ChecksGiveTheirTexts)
{
  auto camera = MakeCamera(0.05, 0.02, 0.01, 0.1, -0.1, 0.5, 700);
  kvx::testing::LogCapture log;
  auto expectText = [](Fit *fit, char const *text)
  {
    int const err = fit->Update();
    EXPECT_EQ(err, kvx::KVX_INVALID_PARAMETERS | 0x8000) << text;
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(err), text);
  };
  expectText(kvx::MakeNew<Fit>(), "Numbers not initialized.");

  auto fewer = OneCameraFit(*camera);
  fewer->SetArticulatedParameters(Layout(2));
  expectText(fewer, "Inconsistent number of panels.");

  auto apart = OneCameraFit(*camera);
  kvx::ArticulatedParameters layout = Layout();
  kvx::FixedArray<kvx::Vector2, 3> moved = layout.GetScreenSpaceControlPoints(1);
  moved[0] = kvx::Vector2(1.001f, 0.0f);
  moved[2] = kvx::Vector2(1.001f, 1.0f);
  layout.SetScreenSpaceControlPoints(1, moved);
  apart->SetArticulatedParameters(layout);
  expectText(apart, "Panels must be connected at side hinges.");

  auto backwards = OneCameraFit(*camera);
  layout = Layout();
  kvx::FixedArray<kvx::Vector2, 3> first = layout.GetScreenSpaceControlPoints(0);
  first[0] = kvx::Vector2(1.5f, 0.0f);
  first[2] = kvx::Vector2(1.5f, 1.0f);
  layout.SetScreenSpaceControlPoints(0, first);
  backwards->SetArticulatedParameters(layout);
  expectText(backwards, "Panels must be specified in increasing x-order.");

  auto slanted = OneCameraFit(*camera);
  layout = Layout();
  kvx::FixedArray<kvx::Vector2, 3> last = layout.GetScreenSpaceControlPoints(2);
  last[2] = kvx::Vector2(2.1f, 1.0f);
  layout.SetScreenSpaceControlPoints(2, last);
  slanted->SetArticulatedParameters(layout);
  expectText(slanted, "Template screen parameters must be axis-aligned.");

  auto half = OneCameraFit(*camera);
  kvx::OrderedQuadrilateral q = PanelCorners(*camera, 1);
  q.SetPoint(0, kvx::Vector2());
  half->SetCameraSpaceControlPoints(0, 1, q);
  expectText(half, "Only top or bottom seen on edge; cameras must be adjusted!");

  auto uneven = kvx::MakeNew<Fit>();
  uneven->SetNumbers(2, NumPanels, 1);
  uneven->SetArticulatedParameters(Layout());
  uneven->SetCameraSpaceCorrespondences(0, 0, MakePoints(std::vector<kvx::Vector2>(3)));
  uneven->SetCameraSpaceCorrespondences(1, 0, MakePoints(std::vector<kvx::Vector2>(4)));
  EXPECT_EQ(uneven->Update(), kvx::KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_EQ(uneven->GetWarp(5), nullptr);
}

TEST(FindCameraToArticulatedWarp, PointsAreClassifiedByTheNearestEdges)
{
  auto fit = kvx::SmartPointer<OpenFit>::Take(OpenFit::New());
  fit->SetNumbers(1, 2, 1);
  // Two panels side by side in the picture with a gap between x 100 and 110.
  fit->SetCameraSpaceControlPoints(
      0, 0, kvx::OrderedQuadrilateral({0, 0}, {100, 0}, {0, 100}, {100, 100}));
  fit->SetCameraSpaceControlPoints(
      0, 1, kvx::OrderedQuadrilateral({110, 0}, {210, 0}, {110, 100}, {210, 100}));
  kvx::testing::LogCapture log;
  EXPECT_EQ(fit->SolveSinglePanelIdentifier(0, kvx::Vector2(50, 50)), 0);
  EXPECT_EQ(fit->SolveSinglePanelIdentifier(0, kvx::Vector2(150, 50)), 1);
  // Left of every left edge: the right edges alone decide.
  EXPECT_EQ(fit->SolveSinglePanelIdentifier(0, kvx::Vector2(-20, 50)), 0);
  EXPECT_EQ(fit->SolveSinglePanelIdentifier(0, kvx::Vector2(300, 50)), 1);
  EXPECT_EQ(fit->SolveSinglePanelIdentifier(0, kvx::Vector2()), -1);
  EXPECT_FALSE(log.Contains("Inconsistent"));
  // In the gap the two edges disagree; the larger panel wins.
  EXPECT_EQ(fit->SolveSinglePanelIdentifier(0, kvx::Vector2(105, 50)), 1);
  EXPECT_TRUE(log.Contains(": Inconsistent point panel ID, Camera 0 Point 105 50)"));
}

TEST(FindCameraToArticulatedWarp, PrintSelfListsTheTables)
{
  auto fit = kvx::MakeNew<Fit>();
  std::ostringstream empty;
  fit->PrintSelf(empty, kvx::Indent());
  EXPECT_NE(empty.str().find("CameraSpaceControlPoints NULL"), std::string::npos);
  EXPECT_NE(empty.str().find("Warps NULL"), std::string::npos);
  fit->SetNumbers(1, 1, 2);
  fit->SetCameraSpaceCorrespondences(0, 1, MakePoints({{1, 2}}));
  std::ostringstream os;
  fit->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("CameraSpaceCorrespondences Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("0ArrayName[i]:  NULL"), std::string::npos);
  EXPECT_NE(os.str().find("1ArrayName[i]:  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("Warps Not Null"), std::string::npos);
}
