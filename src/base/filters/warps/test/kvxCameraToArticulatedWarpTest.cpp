// The multi-panel articulated warp: one flat-screen warp per panel.
#include "kvxCameraToArticulatedWarp.h"
#include "kvxErrorHelper.h"
#include "kvxTestSupport.h"
#include "kvxWarpTestCameras.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
typedef kvx::CameraToArticulatedWarp::FlatScreenWarp FlatWarp;

// Panel k covers [k, k + 1] x [0, 1] of screen space.
kvx::ArticulatedParameters TwoPanels()
{
  kvx::ArticulatedParameters panels(2);
  for (unsigned k = 0; k < 2; ++k)
  {
    kvx::FixedArray<kvx::Vector2, 3> corners;
    corners[0] = kvx::Vector2(static_cast<float>(k), 0);
    corners[1] = kvx::Vector2(static_cast<float>(k + 1), 0);
    corners[2] = kvx::Vector2(static_cast<float>(k), 1);
    panels.SetScreenSpaceControlPoints(k, corners);
  }
  return panels;
}

// The flat warp of [0, 1] x [0, 1] at Z = 2, 2 wide and 1 high.
kvx::SmartPointer<FlatWarp> PanelZeroWarp()
{
  kvx::FlatScreenParameters flat;
  flat.SetMinX(0);
  flat.SetMaxX(1);
  flat.SetMinY(0);
  flat.SetMaxY(1);
  flat.SetWidth(2);
  flat.SetHeight(1);
  auto warp = kvx::MakeNew<FlatWarp>();
  warp->SetScreenParameters(flat);
  warp->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(kvx::Vector3(0, 0, 0)));
  return warp;
}

kvx::SmartPointer<kvx::CameraToArticulatedWarp> TwoPanelWarp()
{
  auto warp = kvx::MakeNew<kvx::CameraToArticulatedWarp>();
  warp->SetArticulatedParameters(TwoPanels());
  warp->SetNumPanels(2);
  EXPECT_EQ(warp->SetCameraToFlatScreenWarp(0, PanelZeroWarp()), 0);
  return warp;
}
} // namespace

TEST(CameraToArticulatedWarp, NoPanelsGivesItsText)
{
  auto warp = kvx::MakeNew<kvx::CameraToArticulatedWarp>();
  kvx::Vector2 out(1, 2);
  int const result = warp->Forward(kvx::Vector2(0.5f, 0.5f), out);
  EXPECT_EQ(result, 0x8095);
  EXPECT_TRUE(kvx::ErrorHelper::AreErrorsTheSame(result, kvx::KVX_INVALID_PARAMETERS));
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(result), "Must set number of panels first.");
  EXPECT_EQ(out.Getx(), 1);
  double u = 0, v = 0;
  EXPECT_EQ(warp->Forward(0.5, 0.5, u, v), 0x8095);
  EXPECT_EQ(u, -5.0);
}

TEST(CameraToArticulatedWarp, PointsMapThroughTheirPanel)
{
  struct Case
  {
    float x, y;
    float u, v; // (-5, -5): no initialised warp there
  };
  Case const cases[] = {{0.75f, 0.5f, 75, 50}, {0.5f, 0.5f, 50, 50}, {0.0f, 0.0f, 0, 25},
                        {1.5f, 0.5f, -5, -5},  {3.0f, 0.5f, -5, -5}, {0.5f, 1.2f, -5, -5}};
  auto warp = TwoPanelWarp();
  for (Case const &c : cases)
  {
    kvx::Vector2 out;
    EXPECT_EQ(warp->Forward(kvx::Vector2(c.x, c.y), out), 0);
    EXPECT_NEAR(out.Getx(), c.u, 1e-4) << c.x << " " << c.y;
    EXPECT_NEAR(out.Gety(), c.v, 1e-4);
  }
}

TEST(CameraToArticulatedWarp, DoubleFormWorksInSinglePrecision)
{
  auto warp = TwoPanelWarp();
  double const x = 0.1234567890123;
  double u = 0, v = 0;
  ASSERT_EQ(warp->Forward(x, 0.3, u, v), 0);
  kvx::Vector2 out;
  warp->Forward(kvx::Vector2(static_cast<float>(x), 0.3f), out);
  EXPECT_EQ(u, static_cast<double>(out.Getx()));
  EXPECT_EQ(v, static_cast<double>(out.Gety()));
  float fu = 0, fv = 0;
  ASSERT_EQ(warp->Forward(static_cast<float>(x), 0.3f, fu, fv), 0);
  EXPECT_EQ(fu, out.Getx());
}

TEST(CameraToArticulatedWarp, InvertUndoesForwardOnEveryInitialisedPanel)
{
  // Panel 1 gets a flat warp of its own square, further away and seen from
  // the side, so that the two panels fill different pixels.
  auto warp = TwoPanelWarp();
  kvx::FlatScreenParameters flat;
  flat.SetMinX(1);
  flat.SetMaxX(2);
  flat.SetMinY(0);
  flat.SetMaxY(1);
  flat.SetZ(3);
  flat.SetWidth(2);
  flat.SetHeight(1);
  auto second = kvx::MakeNew<FlatWarp>();
  second->SetScreenParameters(flat);
  second->SetPinHoleProjection(kvx::testing::MakeCameraLookingAlongZ(kvx::Vector3(-6, 0, 0)));
  ASSERT_EQ(warp->SetCameraToFlatScreenWarp(1, second), 0);

  float const points[][2] = {{0.1f, 0.2f}, {0.5f, 0.5f}, {0.9f, 0.95f},
                             {1.1f, 0.3f}, {1.5f, 0.5f}, {1.95f, 0.05f}};
  for (auto const &p : points)
  {
    kvx::Vector2 pixel;
    ASSERT_EQ(warp->Forward(kvx::Vector2(p[0], p[1]), pixel), 0);
    kvx::Vector2 screen;
    ASSERT_EQ(warp->Invert(pixel, screen), 0) << p[0] << " " << p[1];
    EXPECT_NEAR(screen.Getx(), p[0], 1e-5);
    EXPECT_NEAR(screen.Gety(), p[1], 1e-5);
    kvx::Vector2 again;
    warp->Forward(screen, again);
    EXPECT_NEAR(again.Getx(), pixel.Getx(), 1e-3);
    EXPECT_NEAR(again.Gety(), pixel.Gety(), 1e-3);
    double x = 0, y = 0;
    EXPECT_EQ(
        warp->Invert(static_cast<double>(pixel.Getx()), static_cast<double>(pixel.Gety()), x, y),
        0);
    EXPECT_NEAR(x, p[0], 1e-5);
  }
}

TEST(CameraToArticulatedWarp, InvertFailsWhereNoPanelHoldsThePixel)
{
  // Only panel 0 has a warp: a pixel whose ray meets its plane beyond the
  // panel, and a pixel without panels at all, both fail.
  auto warp = TwoPanelWarp();
  kvx::Vector2 pixel;
  kvx::Vector2 const far(1.5f, 0.5f);
  PanelZeroWarp()->Forward(far, pixel);
  kvx::Vector2 out;
  int const result = warp->Invert(pixel, out);
  EXPECT_TRUE(kvx::ErrorHelper::AreErrorsTheSame(result, kvx::KVX_INVALID_PARAMETERS));
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(result),
               "No panel of the articulated screen holds the pixel.");
  EXPECT_EQ(out.Getx(), pixel.Getx());
  float fx = 0, fy = 0;
  EXPECT_NE(kvx::MakeNew<kvx::CameraToArticulatedWarp>()->Invert(1.5f, 2.5f, fx, fy), 0);
  EXPECT_EQ(fy, 2.5f);
}

TEST(CameraToArticulatedWarp, ResizingKeepsCornersAndDropsWarps)
{
  auto warp = kvx::MakeNew<kvx::CameraToArticulatedWarp>();
  warp->SetNumPanels(2);
  kvx::OrderedQuadrilateral const q0(kvx::Vector2(0, 0), kvx::Vector2(1, 0), kvx::Vector2(0, 1),
                                     kvx::Vector2(1, 1));
  kvx::OrderedQuadrilateral const q1(kvx::Vector2(2, 0), kvx::Vector2(3, 0), kvx::Vector2(2, 1),
                                     kvx::Vector2(3, 1));
  EXPECT_EQ(warp->SetCameraSpaceControlPoints(0, q0), 0);
  EXPECT_EQ(warp->SetCameraSpaceControlPoints(1, q1), 0);
  auto flat = PanelZeroWarp();
  warp->SetCameraToFlatScreenWarp(1, flat);
  EXPECT_EQ(flat->GetReferenceCount(), 2);
  warp->SetNumPanels(3);
  EXPECT_EQ(warp->GetNumPanels(), 3u);
  EXPECT_EQ(flat->GetReferenceCount(), 1);
  EXPECT_TRUE(warp->GetCameraSpaceControlPoints(1).GetPoint(3) == kvx::Vector2(3, 1));
  EXPECT_EQ(warp->GetCameraSpaceControlPoints(2).IsInitialized(), 0);
  for (unsigned k = 0; k < 3; ++k)
  {
    EXPECT_EQ(warp->GetCameraToFlatScreenWarp(k), nullptr);
  }
  kvx::testing::LogCapture log;
  EXPECT_EQ(warp->SetCameraToFlatScreenWarp(3, flat), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(warp->SetCameraToFlatScreenWarp(0, nullptr), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(warp->SetCameraSpaceControlPoints(3, q0), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(log.CountContaining("ERROR:"), 3);
}

TEST(CameraToArticulatedWarp, PrintsEveryPanelWarp)
{
  auto empty = kvx::MakeNew<kvx::CameraToArticulatedWarp>();
  std::ostringstream none;
  empty->PrintSelf(none, kvx::Indent());
  EXPECT_NE(none.str().find("ArticulatedParameters Not Null\n"), std::string::npos);
  EXPECT_NE(none.str().find("FlatScreenWarps NULL\n"), std::string::npos);
  auto warp = TwoPanelWarp();
  std::ostringstream os;
  warp->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  EXPECT_NE(text.find("FlatScreenWarps Not Null\n0ArrayName[i]:  Not Null\n"), std::string::npos);
  EXPECT_NE(text.find("1ArrayName[i]:  NULL\n"), std::string::npos);
  EXPECT_NE(text.find("PinHoleProjection:  Not Null"), std::string::npos);
}
