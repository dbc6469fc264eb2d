// The cubic-spline warp: two rows of control points, a sampled inverse.
#include "kvxCubicSplineWarp.h"
#include "kvxErrorCode.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Row 0 at y = 0, row 1 at y = 100, x = 100 column: a linear map
// (x, y) -> (400 x, 100 y) for W = 5.
kvx::Vector2 *RegularRows(int w, float rowSlope = 0.0f)
{
  kvx::Vector2 *points = new kvx::Vector2[2 * w];
  for (int k = 0; k < w; ++k)
  {
    points[k] = kvx::Vector2(100.0f * k, rowSlope * k);
    points[w + k] = kvx::Vector2(100.0f * k, 100.0f + rowSlope * k);
  }
  return points;
}
} // namespace

TEST(CubicSplineWarp, CatmullRomValues)
{
  kvx::CubicSplineWarp spline;
  float values[4] = {0, 1, 2, 3};
  EXPECT_FLOAT_EQ(spline.CubicSpline(values, 0, 0.5f, 0), 1.5f);
  EXPECT_FLOAT_EQ(spline.CubicSpline(values, 0, 0.0f, 0), 1.0f);
  EXPECT_FLOAT_EQ(spline.CubicSpline(values, 0, 1.0f, 0), 2.0f);
  float bumps[4] = {4, -1, 7, 2};
  EXPECT_FLOAT_EQ(spline.CubicSpline(bumps, 0, 0.0f, 0), -1.0f);
  EXPECT_FLOAT_EQ(spline.CubicSpline(bumps, 0, 1.0f, 0), 7.0f);
}

TEST(CubicSplineWarp, LinearRowsAreReproducedEverywhere)
{
  kvx::CubicSplineWarp spline;
  ASSERT_EQ(spline.Initialize(5, 2, RegularRows(5), 4), 0);
  kvx::Vector2 const middle = spline.ScreenToCamera(kvx::Vector2(0.5f, 0.5f));
  EXPECT_FLOAT_EQ(middle.Getx(), 200.0f);
  EXPECT_FLOAT_EQ(middle.Gety(), 50.0f);
  // The end windows (extrapolated) and the right edge (t = 2) included.
  for (float const x : {0.0f, 0.1f, 0.25f, 0.3f, 0.6f, 0.8f, 0.9f, 0.99f, 1.0f})
  {
    for (float const y : {0.0f, 0.3f, 1.0f})
    {
      kvx::Vector2 const c = spline.ScreenToCamera(kvx::Vector2(x, y));
      EXPECT_NEAR(c.Getx(), 400.0f * x, 1e-3) << x;
      EXPECT_NEAR(c.Gety(), 100.0f * y, 1e-3) << x << " " << y;
    }
  }
}

TEST(CubicSplineWarp, EndPointsReplaceExtrapolation)
{
  // Control columns 0 ... 3 on a line; the final point breaks the line.
  kvx::CubicSplineWarp extrapolated;
  ASSERT_EQ(extrapolated.Initialize(4, 2, RegularRows(4), 2), 0);
  kvx::CubicSplineWarp withFinal;
  ASSERT_EQ(withFinal.Initialize(4, 2, RegularRows(4), 2), 0);
  withFinal.SetFinalPoints(2, new kvx::Vector2[2]{kvx::Vector2(400, 30), kvx::Vector2(0, 170)});
  kvx::CubicSplineWarp withInitial;
  ASSERT_EQ(withInitial.Initialize(4, 2, RegularRows(4), 2), 0);
  withInitial.SetInitialPoints(2,
                               new kvx::Vector2[2]{kvx::Vector2(-100, 30), kvx::Vector2(0, 170)});

  kvx::Vector2 const right(0.85f, 0.0f);
  kvx::Vector2 const left(0.15f, 0.0f);
  EXPECT_NEAR(extrapolated.ScreenToCamera(right).Getx(), 255.0f, 1e-3);
  EXPECT_NEAR(extrapolated.ScreenToCamera(right).Gety(), 0.0f, 1e-3);
  // Right window: positions 0..2 are columns 1..3, position 3 the final
  // point: y = ((-t^3 + t^2) * 30) / 2 at t = 0.55 (y row 0 is 0 before).
  float const t = 0.55f;
  EXPECT_NEAR(withFinal.ScreenToCamera(right).Gety(), (t * t * t - t * t) * 30.0f / 2.0f, 1e-3);
  EXPECT_NEAR(withFinal.ScreenToCamera(left).Gety(), 0.0f, 1e-3);
  // Left window mirrored: the initial point is position 0.
  float const tl = 0.45f;
  EXPECT_NEAR(withInitial.ScreenToCamera(left).Gety(),
              (-tl * tl * tl + 2 * tl * tl - tl) * 30.0f / 2.0f, 1e-3);
  EXPECT_NEAR(withInitial.ScreenToCamera(right).Gety(), 0.0f, 1e-3);
}

TEST(CubicSplineWarp, NearestSampleInverseReturnsTheSamplePosition)
{
  kvx::CubicSplineWarp spline;
  ASSERT_EQ(spline.Initialize(5, 2, RegularRows(5, 3.0f), 4), 0);
  // Table of 16 x 4 samples at ((k + 0.5) / 17, (r + 0.5) / 5).
  for (int r = 0; r < 4; ++r)
  {
    for (int k = 0; k < 16; ++k)
    {
      kvx::Vector2 const screen((k + 0.5f) / 17.0f, (r + 0.5f) / 5.0f);
      kvx::Vector2 const camera = spline.ScreenToCamera(screen);
      kvx::Vector2 const back = spline.CameraToScreen(camera, 0);
      EXPECT_EQ(back.Getx(), screen.Getx()) << k << " " << r;
      EXPECT_EQ(back.Gety(), screen.Gety());
      // A small offset still finds the same sample.
      kvx::Vector2 const near = spline.CameraToScreen(camera + kvx::Vector2(1, -1), 1);
      EXPECT_EQ(near.Getx(), screen.Getx());
    }
  }
}

TEST(CubicSplineWarp, RefinedInverseStaysNearTheSample)
{
  kvx::CubicSplineWarp spline;
  ASSERT_EQ(spline.Initialize(5, 2, RegularRows(5), 4), 0);
  kvx::Vector2 const sample((5 + 0.5f) / 17.0f, (1 + 0.5f) / 5.0f);
  kvx::Vector2 const camera = spline.ScreenToCamera(sample);
  // Exactly on the sample: no step at all.
  kvx::Vector2 const exact = spline.CameraToScreen(camera, 2);
  EXPECT_FLOAT_EQ(exact.Getx(), sample.Getx());
  EXPECT_FLOAT_EQ(exact.Gety(), sample.Gety());
  kvx::Vector2 const moved = spline.CameraToScreen(camera + kvx::Vector2(3, 2), 2);
  EXPECT_TRUE(std::isfinite(moved.Getx()));
  EXPECT_NEAR(moved.Getx(), sample.Getx(), 1.0f / 17.0f);
  EXPECT_NEAR(moved.Gety(), sample.Gety(), 1.0f / 5.0f);
}

TEST(CubicSplineWarp, InvalidSizesAreRefused)
{
  kvx::testing::LogCapture log;
  kvx::CubicSplineWarp spline;
  EXPECT_EQ(spline.Initialize(3, 2, RegularRows(3), 4), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(spline.ScreenToCamera(kvx::Vector2(0.5f, 0.5f)).IsInitialized(), 0);
  EXPECT_EQ(spline.CameraToScreen(kvx::Vector2(0, 0), 0).IsInitialized(), 0);
  EXPECT_EQ(spline.Initialize(5, 1, RegularRows(5), 4), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(spline.Initialize(5, 2, RegularRows(5), 0), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(log.CountContaining("ERROR:"), 3);
  // Far outside the square the end windows extrapolate instead of reading
  // past the control points.
  ASSERT_EQ(spline.Initialize(5, 2, RegularRows(5), 1), 0);
  EXPECT_NEAR(spline.ScreenToCamera(kvx::Vector2(7.0f, 0.0f)).Getx(), 2800.0f, 1e-1);
  EXPECT_NEAR(spline.ScreenToCamera(kvx::Vector2(-3.0f, 0.0f)).Getx(), -1200.0f, 1e-1);
}

TEST(CubicSplineWarp, IsAPlainObject)
{
  auto *spline = new kvx::CubicSplineWarp;
  EXPECT_STREQ(spline->GetClassName(), "Object");
  spline->Release();
}
