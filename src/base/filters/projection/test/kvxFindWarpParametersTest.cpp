// The point-pair pose fit on pairs made by a known camera.
#include "kvxFindWarpParameters.h"
#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kvx::MakeNew;

// A camera of the fit's model: quaternion vector part, translation, focal
// length, centre.
struct Pose
{
  double q[3] = {0.05, -0.03, 0.1};
  double t[3] = {0.2, -0.1, 5.0};
  double f = 900.0;
  double cx = 320.0;
  double cy = 240.0;

  void Pixel(double const *P, double &u, double &v) const
  {
    double const w = std::sqrt(1.0 - q[0] * q[0] - q[1] * q[1] - q[2] * q[2]);
    double const x = q[0], y = q[1], z = q[2];
    double const r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    double c[3];
    for (int i = 0; i < 3; ++i)
    {
      c[i] = r[i][0] * P[0] + r[i][1] * P[1] + r[i][2] * P[2] + t[i];
    }
    u = f * c[0] / c[2] + cx;
    v = f * c[1] / c[2] + cy;
  }
};

kvx::SmartPointer<kvx::FindWarpParameters> FitOf(Pose const &truth, int n)
{
  auto fit = MakeNew<kvx::FindWarpParameters>();
  fit->SetMaxNumCorrespondingPoints(n);
  fit->SetCameraCenter(truth.cx, truth.cy);
  for (int i = 0; i < n; ++i)
  {
    double const P[3] = {std::sin(1.7 * i) * 1.5, std::cos(2.3 * i) * 1.2, std::sin(0.9 * i + 1.0)};
    double u = 0.0, v = 0.0;
    truth.Pixel(P, u, v);
    fit->AddObjectAndCameraPoints(P[0], P[1], P[2], u, v);
  }
  return fit;
}

TEST(FindWarpParameters, RecoversPoseAndFocalLength)
{
  Pose truth;
  auto fit = FitOf(truth, 12);
  EXPECT_STREQ(fit->GetClassName(), "FindWarpParameters");
  double q[3] = {truth.q[0] + 0.01, truth.q[1] - 0.01, truth.q[2] + 0.02};
  double t[3] = {truth.t[0] + 0.05, truth.t[1] + 0.05, truth.t[2] - 0.2};
  fit->SetInitialGuess(q, t, 860.0);
  ASSERT_EQ(fit->Update(), 0);
  double f = 0.0;
  fit->GetResult(q, t, f);
  // Gauss-Newton on squared errors closes half the gap per step; it stops
  // when a step is below 1e-3 of the parameters' size.
  EXPECT_NEAR(f, truth.f, 2.0);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_NEAR(q[i], truth.q[i], 2e-3) << i;
    EXPECT_NEAR(t[i], truth.t[i], 1e-2) << i;
  }
}

TEST(FindWarpParameters, NegativeFocalLengthGivesFailure)
{
  Pose truth;
  truth.f = -900.0;
  auto fit = FitOf(truth, 10);
  double q[3] = {truth.q[0], truth.q[1], truth.q[2]};
  double t[3] = {truth.t[0], truth.t[1], truth.t[2]};
  fit->SetInitialGuess(q, t, -890.0);
  kvx::testing::LogCapture log;
  EXPECT_EQ(fit->Update(), kvx::KVX_FAILURE);
  EXPECT_TRUE(log.Contains("is negative."));
  double f = 0.0;
  fit->GetResult(q, t, f);
  EXPECT_NEAR(f, -900.0, 5.0);
}

// The fit needs a start near the truth: from far away no step of the 100
// iterations gets below the tolerance, and the best parameters found stay.
TEST(FindWarpParameters, StartFarFromTheTruthDoesNotConverge)
{
  Pose truth;
  auto fit = FitOf(truth, 12);
  double q[3] = {0.6, 0.5, -0.4};
  double t[3] = {3.0, -2.0, 1.0};
  fit->SetInitialGuess(q, t, 50.0);
  kvx::testing::LogCapture log;
  EXPECT_EQ(fit->Update(), kvx::KVX_DID_NOT_ACHIEVE_TOLERANCE);
  EXPECT_TRUE(log.Contains("Smallest error: "));
  EXPECT_TRUE(log.Contains("exceeds 0.001."));
  double f = 0.0;
  fit->GetResult(q, t, f);
  EXPECT_TRUE(std::isfinite(f));
}

TEST(FindWarpParameters, TooFewPairsLeaveSingularValuesOut)
{
  Pose truth;
  auto fit = FitOf(truth, 2);
  double q[3] = {truth.q[0], truth.q[1], truth.q[2]};
  double t[3] = {truth.t[0], truth.t[1], truth.t[2] + 0.1};
  fit->SetInitialGuess(q, t, 900.0);
  kvx::testing::LogCapture log;
  fit->Update();
  // Two equations in seven unknowns: five values are dropped each time.
  EXPECT_GE(log.CountContaining("Singular system: i = "), 5);
}

TEST(FindWarpParameters, PairsBeyondTheCapacityAreDropped)
{
  auto fit = MakeNew<kvx::FindWarpParameters>();
  kvx::testing::LogCapture log;
  fit->AddObjectAndCameraPoints(0, 0, 1, 0, 0); // no capacity yet
  EXPECT_TRUE(log.Contains("Set the maximum number"));
  EXPECT_EQ(fit->Update(), kvx::KVX_FAILURE);
  fit->SetMaxNumCorrespondingPoints(1);
  fit->AddObjectAndCameraPoints(0, 0, 1, 0, 0);
  fit->AddObjectAndCameraPoints(1, 0, 1, 0, 0);
  EXPECT_TRUE(log.Contains("No room for more than 1"));
}
} // namespace
