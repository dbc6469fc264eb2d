// The four-point and generalized keystone warps and the closed-form keystone
// fit, on rectangles seen through known cameras.
#include "kvxDirectoryInitializer.h"
#include "kvxFindKeystoneParameters.h"
#include "kvxFourPointKeystoneWarp.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using kvx::MakeNew;
using kvx::OrderedQuadrilateral;
using kvx::Vector2;

// Parameters of a warp turned by `angle` about the unit axis (ax, ay, 0).
void TiltedParameters(double angle, double ax, double ay, double tx, double ty, double tz, double f,
                      double *p)
{
  double const s = std::sin(angle / 2.0);
  double const n = std::sqrt(ax * ax + ay * ay);
  p[0] = s * ax / n;
  p[1] = s * ay / n;
  p[2] = 0.0;
  p[3] = tx;
  p[4] = ty;
  p[5] = tz;
  p[6] = f;
}

// The camera corners of the warp's rectangle under the given parameters.
OrderedQuadrilateral CornersOf(kvx::FourPointKeystoneWarp *warp, double const *p)
{
  warp->SetParameters(p);
  OrderedQuadrilateral q;
  for (int i = 0; i < 4; ++i)
  {
    warp->Forward(warp->GetRectPoints().GetPoint(i), q.SetPoint(i));
  }
  return q;
}

void ExpectCorner(Vector2 const &p, float x, float y)
{
  EXPECT_FLOAT_EQ(p.Getx(), x);
  EXPECT_FLOAT_EQ(p.Gety(), y);
}

TEST(FourPointKeystoneWarp, RatioCompoundsOnTheRectangle)
{
  auto warp = MakeNew<kvx::FourPointKeystoneWarp>();
  EXPECT_STREQ(warp->GetClassName(), "FourPointKeystoneWarp");
  EXPECT_EQ(warp->GetRatio(), 1.0f);
  ExpectCorner(warp->GetRectPoints().GetPoint(0), -100, -100);
  ExpectCorner(warp->GetRectPoints().GetPoint(3), 100, 100);
  EXPECT_FALSE(warp->GetCameraPoints().IsInitialized());
  warp->SetRatio(2.0f);
  ExpectCorner(warp->GetRectPoints().GetPoint(0), -200, -100);
  ExpectCorner(warp->GetRectPoints().GetPoint(1), 200, -100);
  ExpectCorner(warp->GetRectPoints().GetPoint(2), -200, 100);
  ExpectCorner(warp->GetRectPoints().GetPoint(3), 200, 100);
  warp->SetRatio(2.0f);
  ExpectCorner(warp->GetRectPoints().GetPoint(1), 400, -100);
  EXPECT_EQ(warp->GetRatio(), 2.0f);
  EXPECT_EQ(warp->EvalFuncAndDeriv(3.0, 4.0), 0.0);
}

TEST(FourPointKeystoneWarp, ExactParametersHaveNoErrorAndFlatGradient)
{
  auto warp = MakeNew<kvx::FourPointKeystoneWarp>();
  warp->SetCenterX(320.0);
  warp->SetCenterY(240.0);
  double p[7];
  TiltedParameters(0.3, 1.0, 0.5, 10.0, -5.0, 1500.0, 1000.0, p);
  warp->SetCameraPoints(CornersOf(warp, p));
  EXPECT_NEAR(warp->EvalFunc(), 0.0, 1e-6);
  double const h[7] = {1e-4, 1e-4, 1e-4, 1e-3, 1e-3, 1e-3, 1e-2};
  double d[6];
  EXPECT_NEAR(warp->EvalNumericalFuncAndDerivSym(p, h, d), 0.0, 1e-6);
  for (double v : d)
  {
    EXPECT_NEAR(v, 0.0, 1e-2);
  }
  // One-sided differences at the minimum see only the curvature.
  EXPECT_NEAR(warp->EvalNumericalFuncAndDeriv(p, h, d), 0.0, 1e-6);
  for (int k = 0; k < 6; ++k)
  {
    EXPECT_GE(d[k], -1e-3);
  }
  double back[7];
  warp->GetParameters(back);
  for (int k = 0; k < 7; ++k)
  {
    EXPECT_EQ(back[k], p[k]);
  }
}

TEST(FourPointKeystoneWarp, HessianOfAQuadraticFocalTerm)
{
  auto warp = MakeNew<kvx::FourPointKeystoneWarp>();
  warp->SetCenterX(0.0);
  warp->SetCenterY(0.0);
  double p[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 100.0, 100.0};
  // Camera corners at the rectangle's: the error is (1 - f / 100)^2 times the
  // sum of X^2 + Y^2 over the corners, a quadratic in f with second
  // derivative 2 * 80000 / 100^2 = 16.
  warp->SetCameraPoints(CornersOf(warp, p));
  double const h[7] = {1e-4, 1e-4, 1e-4, 1e-3, 1e-3, 1e-3, 0.5};
  EXPECT_NEAR(warp->GetHessianIJ(p, h, 6, 6), 16.0, 1e-6);
  double g[6];
  double H[7][7];
  for (auto &row : H)
  {
    for (double &e : row)
    {
      e = 42.0;
    }
  }
  kvx::testing::LogCapture log;
  EXPECT_NEAR(warp->EvalNumericalHessian(p, h, g, H), 0.0, 1e-9);
  EXPECT_EQ(log.CountContaining("calc hess "), 6);
  for (int k = 0; k < 7; ++k)
  {
    EXPECT_EQ(H[6][k], 42.0);
    EXPECT_EQ(H[k][6], 42.0);
  }
  // Translation in x moves all corners alike: d2E/dtx2 = 8 (f / tz)^2.
  EXPECT_NEAR(H[3][3], 8.0, 1e-3);
  EXPECT_NEAR(H[3][4], 0.0, 1e-3);
}

TEST(FourPointKeystoneWarp, AgreementPictureSize)
{
  auto warp = MakeNew<kvx::FourPointKeystoneWarp>();
  warp->SetCenterX(50.0);
  warp->SetCenterY(50.0);
  OrderedQuadrilateral q(Vector2(0, 0), Vector2(99, 0), Vector2(0, 99), Vector2(99, 99));
  warp->SetCameraPoints(q);
  double const p[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 200.0, 100.0};
  warp->SetParameters(p);
  auto picture = kvx::SmartPointer<kvx::Data2D<unsigned char, 1>>::Take(warp->VisualizeAgreement());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetWidth(), 204);
  EXPECT_EQ(picture->GetHeight(), 200);
  // The camera quadrilateral's corner (0, 0) sits at (50, 50) of the picture;
  // the warped rectangle's corner (-100, -100) at camera (0, 0) too, drawn later.
  EXPECT_EQ(*picture->GetPixel(50, 50), 250);
  EXPECT_EQ(*picture->GetPixel(149, 100), 200);
  EXPECT_EQ(*picture->GetPixel(10, 10), 0);
}

TEST(GeneralizedMatrixKeystoneWarp, IdentityAndSingular)
{
  auto warp = MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  EXPECT_STREQ(warp->GetClassName(), "GeneralizedMatrixKeystoneWarp");
  warp->SetCenterX(0.0);
  warp->SetCenterY(0.0);
  warp->SetParameters(1, 0, 0, 1, 0, 0, 0, 0, 1);
  double u = 0.0, v = 0.0;
  warp->Forward(12.5, -7.0, u, v);
  EXPECT_DOUBLE_EQ(u, 12.5);
  EXPECT_DOUBLE_EQ(v, -7.0);
  double x = 0.0, y = 0.0;
  EXPECT_EQ(warp->Invert(12.5, -7.0, x, y), 0);
  EXPECT_DOUBLE_EQ(x, 12.5);
  EXPECT_DOUBLE_EQ(y, -7.0);
  double p[7];
  warp->GetParameters(p);
  EXPECT_EQ(p[0], 0.0);
  EXPECT_EQ(p[5], 1.0);
  EXPECT_EQ(p[6], 1.0);
  warp->SetParameters(0, 0, 0, 0, 0, 0, 3, 4, 1);
  Vector2 out(9.0f, 9.0f);
  EXPECT_EQ(warp->Invert(Vector2(1.0f, 2.0f), out), 1);
  EXPECT_EQ(out.Getx(), 9.0f);
  float fx = 9.0f, fy = 9.0f;
  EXPECT_EQ(warp->Invert(1.0f, 2.0f, fx, fy), 1);
}

TEST(GeneralizedMatrixKeystoneWarp, InvertUndoesAHomography)
{
  auto warp = MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  warp->SetCenterX(320.0);
  warp->SetCenterY(240.0);
  warp->SetParameters(1.1, 0.2, -0.1, 0.9, 1e-4, -2e-4, 5.0, -3.0, 1.0);
  double u = 0.0, v = 0.0;
  warp->Forward(40.0, 70.0, u, v);
  double x = 0.0, y = 0.0;
  ASSERT_EQ(warp->Invert(u, v, x, y), 0);
  EXPECT_NEAR(x, 40.0, 1e-9);
  EXPECT_NEAR(y, 70.0, 1e-9);
}

class FindKeystoneParametersProbe : public kvx::FindKeystoneParameters
{
public:
  using kvx::FindKeystoneParameters::CalculateHelper;
};

kvx::SmartPointer<kvx::FindKeystoneParameters> Finder(double cx, double cy)
{
  auto finder = MakeNew<kvx::FindKeystoneParameters>();
  finder->GetWarp()->SetCenterX(cx);
  finder->GetWarp()->SetCenterY(cy);
  return finder;
}

TEST(FindKeystoneParameters, UnsetCornersChangeNothing)
{
  auto finder = Finder(320.0, 240.0);
  kvx::testing::LogCapture log;
  EXPECT_EQ(finder->Update(), 0);
  EXPECT_FALSE(finder->GetWarp()->IsInitialized());
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(FindKeystoneParameters, AxisAlignedRectangleFacesTheCamera)
{
  auto finder = Finder(320.0, 240.0);
  finder->SetRatio(1.0f);
  OrderedQuadrilateral q(Vector2(220, 140), Vector2(420, 140), Vector2(220, 340),
                         Vector2(420, 340));
  finder->SetProjectedCameraCorner(q);
  kvx::testing::LogCapture log;
  EXPECT_EQ(finder->Update(), 0);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxFindKeystoneParameters"));
  EXPECT_TRUE(log.Contains("Still need to Get One Way Vanish Point Working"));
  EXPECT_TRUE(log.Contains("focal length found 1"));
  kvx::FourPointKeystoneWarp *warp = finder->GetWarp();
  double p[7];
  warp->GetParameters(p);
  EXPECT_NEAR(p[0], 0.0, 1e-12);
  EXPECT_NEAR(p[1], 0.0, 1e-12);
  EXPECT_NEAR(p[2], 0.0, 1e-12);
  EXPECT_EQ(p[6], 1.0);
  for (int i = 0; i < 4; ++i)
  {
    Vector2 out;
    warp->Forward(warp->GetRectPoints().GetPoint(i), out);
    EXPECT_NEAR(out.Getx(), q.GetPoint(i).Getx(), 1e-3) << i;
    EXPECT_NEAR(out.Gety(), q.GetPoint(i).Gety(), 1e-3) << i;
  }
}

struct TiltCase
{
  double angle;
  double ax;
  double ay;
};

class KeystoneTilt : public ::testing::TestWithParam<TiltCase>
{
};

// A rectangle seen through a pin-hole camera with both edge pairs converging:
// the focal length and the pose come back.
TEST_P(KeystoneTilt, RecoversFocalLengthAndPose)
{
  TiltCase const tc = GetParam();
  auto truth = MakeNew<kvx::FourPointKeystoneWarp>();
  truth->SetCenterX(320.0);
  truth->SetCenterY(240.0);
  double p[7];
  TiltedParameters(tc.angle, tc.ax, tc.ay, 10.0, -5.0, 600.0, 1000.0, p);
  OrderedQuadrilateral const corners = CornersOf(truth, p);

  auto finder = Finder(320.0, 240.0);
  finder->SetRatio(1.0f);
  finder->SetProjectedCameraCorner(corners);
  kvx::testing::LogCapture log;
  ASSERT_EQ(finder->Update(), 0);
  double found[7];
  finder->GetWarp()->GetParameters(found);
  EXPECT_NEAR(found[6], 1000.0, 1.0);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_NEAR(found[k], p[k], 2e-3) << k;
  }
  for (int k = 3; k < 6; ++k)
  {
    EXPECT_NEAR(found[k], p[k], 0.005 * 600.0) << k;
  }
  EXPECT_LT(finder->GetWarp()->EvalFunc(), 1.0);

  // A known focal length replaces the one found in the result, not in the
  // log line.
  auto known = Finder(320.0, 240.0);
  known->SetRatio(1.0f);
  known->SetKnownFocalLength(1200.0f);
  known->SetProjectedCameraCorner(corners);
  log.Clear();
  known->Update();
  known->GetWarp()->GetParameters(found);
  EXPECT_EQ(found[6], 1200.0);
  EXPECT_FALSE(log.Contains("focal length found 1200"));
  EXPECT_TRUE(log.Contains("focal length found 99") || log.Contains("focal length found 100"));
}

INSTANTIATE_TEST_SUITE_P(Tilts, KeystoneTilt,
                         ::testing::Values(TiltCase{0.3, 1.0, 1.0}, TiltCase{-0.25, 1.0, -0.6},
                                           TiltCase{0.4, 0.3, 1.0}));

TEST(FindKeystoneParameters, UnknownRatioIsFoundAndRecorded)
{
  auto truth = MakeNew<kvx::FourPointKeystoneWarp>();
  truth->SetCenterX(320.0);
  truth->SetCenterY(240.0);
  truth->SetRatio(1.5f);
  double p[7];
  TiltedParameters(0.3, 1.0, 1.0, 10.0, -5.0, 600.0, 1000.0, p);
  OrderedQuadrilateral const corners = CornersOf(truth, p);
  auto finder = Finder(320.0, 240.0);
  finder->SetProjectedCameraCorner(corners);
  EXPECT_EQ(finder->GetRatio(), -1.0f);
  finder->Update();
  EXPECT_NEAR(finder->GetRatio(), 1.5f, 1e-3);
  EXPECT_EQ(finder->GetRatio(), finder->GetWarp()->GetRatio());
  EXPECT_NEAR(finder->GetWarp()->GetRectPoints().GetPoint(1).Getx(), 150.0f, 0.2f);
}

TEST(FindKeystoneParameters, KnownRatioResetsTheRectangleEachUpdate)
{
  auto finder = Finder(320.0, 240.0);
  finder->SetRatio(2.0f);
  finder->SetProjectedCameraCorner(OrderedQuadrilateral(Vector2(120, 190), Vector2(520, 190),
                                                        Vector2(120, 290), Vector2(520, 290)));
  finder->Update();
  ExpectCorner(finder->GetWarp()->GetRectPoints().GetPoint(0), -200, -100);
  ExpectCorner(finder->GetWarp()->GetRectPoints().GetPoint(3), 200, 100);
  finder->Update();
  ExpectCorner(finder->GetWarp()->GetRectPoints().GetPoint(3), 400, 100);
  // Without reset the rectangle stays.
  finder->SetResetPoints(false);
  finder->Update();
  ExpectCorner(finder->GetWarp()->GetRectPoints().GetPoint(3), 400, 100);
}

// The text of a log line after its "KIND:.\source, line: " head.
std::string LogText(std::string const &line)
{
  std::string::size_type const comma = line.find(", ");
  std::string::size_type const colon = line.find(": ", comma);
  return colon == std::string::npos ? line : line.substr(colon + 2);
}

TEST(FindKeystoneParameters, VanishingPointsOnOneSideDropTheWeakerOne)
{
  // Horizontal edges meet at (1020, -60), vertical ones at (620, -460): both
  // up and to the right of the centre, so no focal length makes the two
  // directions orthogonal. The horizontal pair converges less.
  auto finder = Finder(320.0, 240.0);
  finder->SetRatio(1.0f);
  finder->SetProjectedCameraCorner(OrderedQuadrilateral(
      Vector2(200, 200), Vector2(405, 135), Vector2(137, 299), Vector2(381.7f, 199.45f)));
  kvx::testing::LogCapture log;
  finder->Update();
  // The rotation's rows follow the last diagnostic's " Done?"; the third
  // row starts with r1z, which is 0 for an axis in the image plane.
  std::vector<std::string> const lines = log.Lines();
  size_t done = lines.size();
  for (size_t i = 0; i < lines.size(); ++i)
  {
    if (LogText(lines[i]) == " Done?")
    {
      done = i;
    }
  }
  ASSERT_LT(done + 3, lines.size());
  EXPECT_EQ(std::stod(LogText(lines[done + 3])), 0.0) << lines[done + 3];
  double const r1x = std::stod(LogText(lines[done + 1]));
  double const r1y = std::stod(LogText(lines[done + 2]));
  // Along the mean of the two horizontal edges.
  EXPECT_NEAR(r1y / r1x, -164.45 / 449.7, 1e-3);
}

TEST(FindKeystoneParameters, ArbitraryMatrixGuessOfTheRectangleIsTheIdentity)
{
  auto warp = MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  double const cx = 320.0;
  double const cy = 240.0;
  Vector2 cam[4];
  for (int i = 0; i < 4; ++i)
  {
    Vector2 const &r = warp->GetRectPoints().GetPoint(i);
    cam[i] = Vector2(static_cast<float>(r.Getx() + cx), static_cast<float>(r.Gety() + cy));
  }
  double z[8];
  kvx::testing::LogCapture log;
  kvx::FindKeystoneParameters::ArbitraryMatrixGuess(cam, warp->GetRectPoints().GetPoints(), cx, cy,
                                                    z);
  double const identity[8] = {0, 0, 1, 0, 0, 0, 1, 0};
  for (int j = 0; j < 8; ++j)
  {
    EXPECT_NEAR(z[j], identity[j], 1e-12) << j;
  }
  EXPECT_EQ(log.CountContaining("Message:"), 3);
}

TEST(FindKeystoneParameters, JointFitOfOneSectionIsTheFourCornerFit)
{
  auto truth = MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  truth->SetCenterX(320.0);
  truth->SetCenterY(240.0);
  truth->SetParameters(1.1, 0.2, -0.1, 0.9, 1e-4, -2e-4, 5.0, -3.0, 1.0);
  OrderedQuadrilateral cam;
  for (int i = 0; i < 4; ++i)
  {
    truth->Forward(truth->GetRectPoints().GetPoint(i), cam.SetPoint(i));
  }
  auto single = MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  auto joint = MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  for (kvx::GeneralizedMatrixKeystoneWarp *w : {single.Get(), joint.Get()})
  {
    w->SetCenterX(320.0);
    w->SetCenterY(240.0);
    w->SetCameraPoints(cam);
  }
  kvx::FindKeystoneParameters::ArbitraryMatrixGuess(single);
  kvx::GeneralizedMatrixKeystoneWarp *warps[1] = {joint.Get()};
  kvx::FindKeystoneParameters::ArbitraryMatrixGuessC(warps, 1);
  for (double x : {-100.0, 0.0, 60.0})
  {
    for (double y : {-100.0, 30.0})
    {
      double u0, v0, u1, v1, ut, vt;
      truth->Forward(x, y, ut, vt);
      single->Forward(x, y, u0, v0);
      joint->Forward(x, y, u1, v1);
      EXPECT_NEAR(u0, ut, 1e-3);
      EXPECT_NEAR(v0, vt, 1e-3);
      EXPECT_NEAR(u1, u0, 1e-6);
      EXPECT_NEAR(v1, v0, 1e-6);
    }
  }
}

TEST(FindKeystoneParameters, HomographyFromCorrespondences)
{
  auto truth = MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  truth->SetCenterX(0.0);
  truth->SetCenterY(0.0);
  truth->SetParameters(0.9, -0.1, 0.05, 1.2, 2e-4, 1e-4, 30.0, -12.0, 1.0);
  Vector2 from[9];
  Vector2 to[9];
  for (int i = 0; i < 9; ++i)
  {
    from[i] = Vector2(static_cast<float>(100 * (i % 3)), static_cast<float>(80 * (i / 3)));
    truth->Forward(from[i], to[i]);
  }
  auto warp = MakeNew<kvx::GeneralizedMatrixKeystoneWarp>();
  warp->SetCenterX(0.0);
  warp->SetCenterY(0.0);
  kvx::FindKeystoneParameters::FindCameraHomographyGivenCorrespondences(from, to, Vector2(0, 0),
                                                                        Vector2(0, 0), 9, warp);
  Vector2 out;
  warp->Forward(Vector2(150.0f, 40.0f), out);
  Vector2 expected;
  truth->Forward(Vector2(150.0f, 40.0f), expected);
  EXPECT_NEAR(out.Getx(), expected.Getx(), 1e-2);
  EXPECT_NEAR(out.Gety(), expected.Gety(), 1e-2);
}

TEST(FindKeystoneParameters, LineSearchWritesOnePicturePerTrial)
{
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  for (int i = 0; i < 15; ++i)
  {
    std::filesystem::remove(temp + "keystone" + std::to_string(i) + ".tif");
  }
  auto warp = MakeNew<kvx::FourPointKeystoneWarp>();
  warp->SetCenterX(320.0);
  warp->SetCenterY(240.0);
  double p[7];
  TiltedParameters(0.2, 1.0, 0.0, 0.0, 0.0, 800.0, 1000.0, p);
  warp->SetCameraPoints(CornersOf(warp, p));
  double x[7];
  for (int k = 0; k < 7; ++k)
  {
    x[k] = p[k];
  }
  x[3] += 20.0;
  double const h[7] = {1e-5, 1e-5, 1e-5, 1e-3, 1e-3, 1e-3, 1e-3};
  double g[6];
  double const f0 = warp->EvalNumericalFuncAndDerivSym(x, h, g);
  ASSERT_GT(f0, 0.0);
  kvx::testing::LogCapture log;
  FindKeystoneParametersProbe::CalculateHelper(f0, g, x, warp);
  int pictures = 0;
  for (int i = 0; i < 16; ++i)
  {
    pictures += std::filesystem::exists(temp + "keystone" + std::to_string(i) + ".tif") ? 1 : 0;
  }
  EXPECT_GE(pictures, 1);
  EXPECT_LE(pictures, 15);
  EXPECT_TRUE(std::filesystem::exists(temp + "keystone0.tif"));
  EXPECT_EQ(log.CountContaining(": func value "), pictures);
  // The step along the gradient lowers the error.
  warp->SetParameters(x);
  EXPECT_LT(warp->EvalFunc(), f0);
  EXPECT_TRUE(log.Contains("selected step : "));
}
} // namespace
