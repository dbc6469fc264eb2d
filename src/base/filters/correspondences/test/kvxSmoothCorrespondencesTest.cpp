// The correspondence smoothers and the least-squares helpers.
#include "kvxReportNumericalError.h"
#include "kvxSmartPointer.h"
#include "kvxSmoothCorrespondencesPolynomial.h"
#include "kvxSmoothCorrespondencesSecondDeriv.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>

namespace
{
struct GridData
{
  kvx::SmartPointer<kvx::RectilinearGrid> grid = kvx::MakeNew<kvx::RectilinearGrid>();
  kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> points =
      kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  kvx::SmartPointer<kvx::DataArray<float>> weights = kvx::MakeNew<kvx::DataArray<float>>();
  int nx, ny;

  GridData(int nx_, int ny_, std::function<kvx::Vector2(int, int)> f) : nx(nx_), ny(ny_)
  {
    grid->SetNumx(nx);
    grid->SetNumy(ny);
    points->SetNumElements(nx * ny);
    points->Allocate();
    weights->SetNumElements(nx * ny);
    weights->Allocate();
    weights->Fill(1.0f);
    for (int j = 0; j < ny; ++j)
    {
      for (int i = 0; i < nx; ++i)
      {
        (*points)[j * nx + i] = f(i, j);
      }
    }
  }
  kvx::Vector2 &At(int i, int j) { return (*points)[j * nx + i]; }
  void Configure(kvx::SmoothBase *s)
  {
    s->SetMeasurementGrid(grid);
    s->SetCorrespondences(points);
    s->SetWeights(weights);
  }
};

// Quiet the solver's progress lines on the standard output.
struct QuietStdout
{
  QuietStdout() { ::testing::internal::CaptureStdout(); }
  ~QuietStdout() { ::testing::internal::GetCapturedStdout(); }
};

kvx::Vector2 Cubic(int i, int j)
{
  double const x = i - 3;
  double const y = j - 2;
  return kvx::Vector2(
      static_cast<float>(0.01 * x * x * x - 0.02 * x * y * y + 0.5 * x * y + 3.0 * x + 100.0),
      static_cast<float>(0.03 * y * y * y + 0.1 * x * x - 2.0 * y + 50.0));
}

kvx::Vector2 Bilinear(int i, int j)
{
  return kvx::Vector2(static_cast<float>(10.0 + 3.0 * i + 0.5 * j + 0.25 * i * j),
                      static_cast<float>(-4.0 + 0.2 * i + 2.0 * j - 0.1 * i * j));
}
} // namespace

TEST(SmoothCorrespondencesPolynomial, ExactCubicIsReproducedAndHolesFilled)
{
  kvx::testing::LogCapture log;
  GridData data(7, 5, Cubic);
  data.At(1, 1) = kvx::Vector2();
  data.At(6, 4) = kvx::Vector2();
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesPolynomial>();
  data.Configure(s);
  s->Update();
  for (int j = 0; j < 5; ++j)
  {
    for (int i = 0; i < 7; ++i)
    {
      EXPECT_NEAR(data.At(i, j).Getx(), Cubic(i, j).Getx(), 1e-3) << i << "," << j;
      EXPECT_NEAR(data.At(i, j).Gety(), Cubic(i, j).Gety(), 1e-3) << i << "," << j;
    }
  }
  EXPECT_NEAR(s->GetXPolynomial()[0], 0.01, 1e-6);
  EXPECT_NEAR(s->GetYPolynomial()[9], 50.0, 1e-4);
  double u, v;
  s->CalculateCorrespondence(4.0, 2.0, 3, 2, u, v);
  EXPECT_NEAR(u, 0.01 + 3.0 + 100.0, 1e-6);
  EXPECT_TRUE(log.Contains("Message:.\\kvxSmoothCorrespondencesPolynomial, 137: x: x^3 x^2y xy^2 "
                           "y^3 x^2 xy y^2 x y 1: "));
  EXPECT_TRUE(log.Contains(" i,j, old : 1 1 -5 -5"));
  EXPECT_TRUE(log.Contains(" i,j, new : 6 4 "));
}

TEST(SmoothCorrespondencesPolynomial, TooFewKnownNodesAreReportedAndChangeNothing)
{
  GridData data(3, 3, Cubic);
  data.At(0, 0) = kvx::Vector2();
  kvx::Vector2 const before = data.At(2, 2);
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesPolynomial>();
  data.Configure(s);
  kvx::NumericalErrorWatch watch;
  ::testing::internal::CaptureStderr();
  s->Update();
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(watch.Failed());
  EXPECT_EQ(data.At(2, 2).Getx(), before.Getx());
  EXPECT_EQ(data.At(0, 0).Getx(), -5.0f);
}

TEST(SmoothCorrespondencesPolynomial, MissingInputIsLogged)
{
  kvx::testing::LogCapture log;
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesPolynomial>();
  s->Update();
  EXPECT_TRUE(log.Contains("ERROR:"));
}

TEST(LeastSquaresHelpers, NormalEquationsOfADesignMatrix)
{
  // Rows (1, x) for x = 0, 1, 2 and b = 1 + 2x.
  double const a[6] = {1, 0, 1, 1, 1, 2};
  double const b[3] = {1, 3, 5};
  kvx::NRMat<double> m(2, 2);
  kvx::NRVec<double> v(2);
  kvx::SmoothCorrespondencesPolynomial::FillInLeastSquaresMatrix(&m, 2, 3, a);
  kvx::SmoothCorrespondencesPolynomial::FillInLeastSquaresRHS(&v, 2, 3, a, b);
  EXPECT_EQ(m[0][0], 3.0);
  EXPECT_EQ(m[0][1], 3.0);
  EXPECT_EQ(m[1][0], 3.0);
  EXPECT_EQ(m[1][1], 5.0);
  EXPECT_EQ(v[0], 9.0);
  EXPECT_EQ(v[1], 13.0);
  ASSERT_EQ(kvx::SmoothCorrespondencesPolynomial::InPlaceSolve(&v, &m, 2), 0);
  EXPECT_NEAR(v[0], 1.0, 1e-14);
  EXPECT_NEAR(v[1], 2.0, 1e-14);
}

TEST(LeastSquaresHelpers, InPlaceSolveSwapsRows)
{
  kvx::NRMat<double> m(0.0, 2, 2);
  m[0][1] = 1.0;
  m[1][0] = 1.0;
  kvx::NRVec<double> s(2);
  s[0] = 2.0;
  s[1] = 3.0;
  ASSERT_EQ(kvx::SmoothCorrespondencesPolynomial::InPlaceSolve(&s, &m, 2), 0);
  EXPECT_EQ(s[0], 3.0);
  EXPECT_EQ(s[1], 2.0);
}

TEST(LeastSquaresHelpers, NoRowsGiveTheZeroMatrixWhichIsSingular)
{
  kvx::testing::LogCapture log;
  kvx::NRMat<double> m(7.0, 3, 3);
  kvx::SmoothCorrespondencesPolynomial::FillInLeastSquaresMatrix(&m, 3, 0, nullptr);
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      EXPECT_EQ(m[i][j], 0.0);
    }
  }
  kvx::NRVec<double> v(1.0, 3);
  ::testing::internal::CaptureStderr();
  EXPECT_NE(kvx::SmoothCorrespondencesPolynomial::InPlaceSolve(&v, &m, 3), 0);
  std::string const err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Singular matrix in routine ludcmp"), std::string::npos);
  EXPECT_EQ(v[0], 1.0);
}

TEST(LeastSquaresHelpers, DebugPrintLines)
{
  kvx::testing::LogCapture log;
  kvx::NRMat<double> m(2.5, 2, 3);
  kvx::SmoothCorrespondencesPolynomial::DebugPrintMatrix(&m);
  kvx::NRVec<double> v(1.5, 2);
  kvx::SmoothCorrespondencesPolynomial::DebugPrintVector(&v);
  EXPECT_EQ(log.CountContaining("Message:.\\kvxSmoothCorrespondencesPolynomial, "), 3);
  EXPECT_TRUE(log.Contains(": 2.5 2.5 2.5 "));
  EXPECT_TRUE(log.Contains(": 1.5 1.5 "));
}

TEST(SmoothCorrespondencesSecondDeriv, BilinearGridPassesUnchangedAndFillsZeroWeights)
{
  kvx::testing::LogCapture log;
  QuietStdout quiet;
  GridData data(8, 6, Bilinear);
  // Unknown nodes with weight 0 are filled from the same function.
  for (auto [i, j] : {std::pair{2, 3}, std::pair{5, 1}, std::pair{0, 0}})
  {
    data.At(i, j) = kvx::Vector2();
    (*data.weights)[j * 8 + i] = 0.0f;
  }
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesSecondDeriv>();
  data.Configure(s);
  s->Update();
  for (int j = 0; j < 6; ++j)
  {
    for (int i = 0; i < 8; ++i)
    {
      EXPECT_NEAR(data.At(i, j).Getx(), Bilinear(i, j).Getx(), 1e-4) << i << "," << j;
      EXPECT_NEAR(data.At(i, j).Gety(), Bilinear(i, j).Gety(), 1e-4) << i << "," << j;
    }
  }
  EXPECT_TRUE(
      log.Contains("Message:.\\kvxSmoothCorrespondencesSecondDeriv, 252: Matrix has size8 by 6"));
  EXPECT_TRUE(
      log.Contains("Message:.\\kvxSmoothCorrespondencesSecondDeriv, 299: Estimated error: "));
  EXPECT_TRUE(log.Contains("done"));
}

TEST(SmoothCorrespondencesSecondDeriv, SolverPrintsProgressToStandardOutput)
{
  GridData data(4, 4, Bilinear);
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesSecondDeriv>();
  data.Configure(s);
  ::testing::internal::CaptureStdout();
  s->Update();
  std::string const out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("iter=   2", 0), 0u) << out;
}

TEST(SmoothCorrespondencesSecondDeriv, LargeWeightsKeepTheMeasurements)
{
  QuietStdout quiet;
  std::mt19937 gen(3u);
  std::normal_distribution<double> noise(0.0, 2.0);
  GridData data(6, 6,
                [&](int i, int j)
                {
                  return kvx::Vector2(static_cast<float>(i * i + noise(gen)),
                                      static_cast<float>(j + noise(gen)));
                });
  GridData const original(6, 6, [&](int i, int j) { return data.At(i, j); });
  data.weights->Fill(1e6f);
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesSecondDeriv>();
  data.Configure(s);
  s->Update();
  for (int k = 0; k < 36; ++k)
  {
    EXPECT_NEAR((*data.points)[k].Getx(), (*original.points)[k].Getx(), 1e-3);
    EXPECT_NEAR((*data.points)[k].Gety(), (*original.points)[k].Gety(), 1e-3);
  }
}

TEST(SmoothCorrespondencesSecondDeriv, NoiseIsReducedAroundASmoothTruth)
{
  QuietStdout quiet;
  std::mt19937 gen(8u);
  std::normal_distribution<double> noise(0.0, 0.5);
  int const nx = 12, ny = 10;
  GridData data(nx, ny,
                [&](int i, int j)
                {
                  kvx::Vector2 t = Bilinear(i, j);
                  return kvx::Vector2(static_cast<float>(t.Getx() + noise(gen)),
                                      static_cast<float>(t.Gety() + noise(gen)));
                });
  double before = 0.0;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      before += std::pow(data.At(i, j).Getx() - Bilinear(i, j).Getx(), 2);
    }
  }
  data.weights->Fill(0.5f);
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesSecondDeriv>();
  data.Configure(s);
  s->Update();
  double after = 0.0;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      after += std::pow(data.At(i, j).Getx() - Bilinear(i, j).Getx(), 2);
    }
  }
  EXPECT_LT(after, 0.5 * before);
}

TEST(SmoothCorrespondencesSecondDeriv, UnusableInputLeavesThePointsAlone)
{
  kvx::testing::LogCapture log;
  QuietStdout quiet;
  // Too small a grid.
  GridData small(3, 5, Bilinear);
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesSecondDeriv>();
  small.Configure(s);
  s->Update();
  EXPECT_EQ(small.At(1, 1).Getx(), Bilinear(1, 1).Getx());
  // No positive weight.
  GridData none(5, 5, [](int i, int j) { return kvx::Vector2(float(i * j), float(i)); });
  none.weights->Fill(0.0f);
  auto t = kvx::MakeNew<kvx::SmoothCorrespondencesSecondDeriv>();
  none.Configure(t);
  t->Update();
  EXPECT_EQ(none.At(3, 4).Getx(), 12.0f);
  // No weights at all.
  auto u = kvx::MakeNew<kvx::SmoothCorrespondencesSecondDeriv>();
  u->SetMeasurementGrid(none.grid);
  u->SetCorrespondences(none.points);
  u->Update();
  EXPECT_EQ(log.CountContaining("ERROR:"), 3);
}

TEST(SmoothBase, DepictCorrespondencesTruncatesAndClamps)
{
  auto image = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  image->SetWidth(4);
  image->SetHeight(3);
  image->Allocate();
  image->Zero();
  GridData data(2, 2,
                [](int i, int j)
                {
                  if (i == 0 && j == 0)
                  {
                    return kvx::Vector2(2.9f, 1.7f);
                  }
                  if (i == 1 && j == 0)
                  {
                    return kvx::Vector2(99.0f, -3.0f);
                  }
                  if (i == 0 && j == 1)
                  {
                    return kvx::Vector2(-0.5f, 2.2f);
                  }
                  return kvx::Vector2();
                });
  unsigned char const colour[3] = {1, 2, 3};
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesPolynomial>();
  data.Configure(s);
  s->DepictOutput(image, colour);
  auto pixel = [&](int x, int y) { return image->GetDataPointer() + (y * 4 + x) * 3; };
  EXPECT_EQ(pixel(2, 1)[2], 3);
  EXPECT_EQ(pixel(3, 0)[0], 1); // clamped
  EXPECT_EQ(pixel(0, 2)[1], 2); // -0.5 truncates to 0
  EXPECT_EQ(pixel(0, 0)[0], 1); // the unknown point
  EXPECT_EQ(pixel(1, 1)[0], 0);
}

TEST(SmoothBase, PrintSelfNamesItsMembers)
{
  auto s = kvx::MakeNew<kvx::SmoothCorrespondencesSecondDeriv>();
  std::ostringstream empty;
  s->PrintSelf(empty, kvx::Indent());
  EXPECT_NE(empty.str().find("MeasurementGrid  NULL\n"), std::string::npos);
  EXPECT_NE(empty.str().find("Weights  NULL\n"), std::string::npos);
  GridData data(4, 4, Bilinear);
  data.Configure(s);
  std::ostringstream full;
  s->PrintSelf(full, kvx::Indent());
  EXPECT_NE(full.str().find("Correspondences  Not Null\n"), std::string::npos);
  EXPECT_STREQ(s->GetClassName(), "SmoothCorrespondencesSecondDeriv");
}
