// The solver's callback interface, the numerical Jacobian and the two
// minimizers on worked cases and synthetic fits.
#include "kvxErrorCode.h"
#include "kvxGaussNewtonNonlinearMinimizer.h"
#include "kvxLevenbergMarquardtMinimizer.h"
#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <vector>

namespace
{
// A least-squares problem given by closures: residuals, an optional
// analytic Jacobian (else central differences), and a starting guess.
struct Problem
{
  int numParameters = 0;
  int numEquations = 0;
  std::vector<double> start;
  std::function<int(double const *, double *)> residuals;
  std::function<int(double const *, double *)> jacobian; // row-major m x n
  double step = 1e-6;
  int errorCalls = 0;
  int gradientCalls = 0;
  int guessCalls = 0;

  static int InitParam(void *data, kvx::DataArray<double> &p)
  {
    auto *self = static_cast<Problem *>(data);
    ++self->guessCalls;
    for (int i = 0; i < self->numParameters; ++i)
    {
      p[i] = self->start[i];
    }
    return 0;
  }
  static int CalculateError(void *data, kvx::DataArray<double> const &p, kvx::DataArray<double> &e)
  {
    auto *self = static_cast<Problem *>(data);
    ++self->errorCalls;
    return self->residuals(p.GetDataPointer(), e.GetDataPointer());
  }
  static int CalculateGradient(void *data, kvx::DataArray<double> const &p,
                               kvx::Data2D<double, 1> &g)
  {
    auto *self = static_cast<Problem *>(data);
    ++self->gradientCalls;
    if (self->jacobian)
    {
      return self->jacobian(p.GetDataPointer(), g.GetDataPointer());
    }
    auto steps = kvx::MakeNew<kvx::DataArray<double>>();
    steps->SetNumElements(self->numParameters);
    steps->Allocate();
    steps->Fill(self->step);
    // Counted apart so the tests of the call counts see only the solver's.
    int const before = self->errorCalls;
    int const err = kvx::Solver::EstimateSymmetricGradient(p, g, *steps, &CalculateError, data);
    self->errorCalls = before;
    return err;
  }

  void Configure(kvx::Solver *s)
  {
    s->SetNumParameters(numParameters);
    s->SetNumEquations(numEquations);
    s->SetInitializeGuessCommandAndData(&InitParam, this);
    s->SetCalculateErrorCommandAndData(&CalculateError, this);
    s->SetCalculateGradientCommandAndData(&CalculateGradient, this);
  }
};

// Residuals p - target (linear, Jacobian the identity).
Problem Shift(std::vector<double> start, std::vector<double> target)
{
  Problem pr;
  pr.numParameters = static_cast<int>(start.size());
  pr.numEquations = pr.numParameters;
  pr.start = start;
  pr.residuals = [target](double const *p, double *e)
  {
    for (size_t i = 0; i < target.size(); ++i)
    {
      e[i] = p[i] - target[i];
    }
    return 0;
  };
  int const n = pr.numParameters;
  pr.jacobian = [n](double const *, double *g)
  {
    for (int r = 0; r < n; ++r)
    {
      for (int c = 0; c < n; ++c)
      {
        g[r * n + c] = r == c ? 1.0 : 0.0;
      }
    }
    return 0;
  };
  return pr;
}

template <class T> kvx::SmartPointer<T> Make()
{
  return kvx::MakeNew<T>();
}

double Param(kvx::Solver *s, int i)
{
  return (*s->GetParameters())[i];
}
} // namespace

TEST(Solver, ArraysAreMadeInEitherOrderAndFilledWithMinusTen)
{
  auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
  s->SetNumParameters(3);
  EXPECT_EQ(s->GetGradient(), nullptr);
  s->SetNumEquations(5);
  ASSERT_NE(s->GetGradient(), nullptr);
  EXPECT_EQ(s->GetGradient()->GetWidth(), 3);
  EXPECT_EQ(s->GetGradient()->GetHeight(), 5);
  for (unsigned int i = 0; i < 15; ++i)
  {
    EXPECT_EQ((*s->GetGradient())[i], -10.0);
  }
  for (unsigned int i = 0; i < 3; ++i)
  {
    EXPECT_EQ((*s->GetParameters())[i], -10.0);
  }
  for (unsigned int i = 0; i < 5; ++i)
  {
    EXPECT_EQ((*s->GetEquationErrorVector())[i], -10.0);
  }
  auto other = Make<kvx::LevenbergMarquardtMinimizer>();
  other->SetNumEquations(4);
  other->SetNumParameters(2);
  ASSERT_NE(other->GetGradient(), nullptr);
  EXPECT_EQ(other->GetGradient()->GetWidth(), 2);
  EXPECT_EQ(other->GetGradient()->GetHeight(), 4);
}

TEST(Solver, MissingCommandOrDataGives150AndCallsNothing)
{
  for (int missing = 0; missing < 6; ++missing)
  {
    kvx::testing::LogCapture log;
    Problem pr = Shift({0.0}, {1.0});
    auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
    pr.Configure(s);
    switch (missing)
    {
    case 0:
      s->SetInitializeGuessCommandAndData(&Problem::InitParam, nullptr);
      break;
    case 1:
      s->SetCalculateErrorCommandAndData(&Problem::CalculateError, nullptr);
      break;
    case 2:
      s->SetCalculateGradientCommandAndData(&Problem::CalculateGradient, nullptr);
      break;
    case 3:
      s->SetCalculateGradientCommandAndData(nullptr, &pr);
      break;
    case 4:
      s->SetParameters(nullptr);
      break;
    case 5:
      s->SetEquationErrorVector(nullptr);
      break;
    }
    EXPECT_EQ(s->Update(), kvx::KVX_MINIMIZATION_PARAMETER_NOT_SET) << missing;
    EXPECT_EQ(pr.guessCalls + pr.errorCalls + pr.gradientCalls, 0);
    EXPECT_TRUE(log.Contains("ERROR:"));
  }
}

TEST(Solver, MissingGradientIsAnErrorNotACrash)
{
  kvx::testing::LogCapture log;
  Problem pr = Shift({0.0, 0.0}, {1.0, 2.0});
  auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
  pr.Configure(s);
  s->SetGradient(nullptr);
  EXPECT_EQ(s->Update(), kvx::KVX_MINIMIZATION_PARAMETER_NOT_SET);
  EXPECT_EQ(pr.errorCalls, 0);
}

TEST(Solver, PrintSelfShowsArraysAndParameters)
{
  auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
  std::ostringstream empty;
  s->PrintSelf(empty, kvx::Indent());
  EXPECT_NE(empty.str().find("ErrorVector NULL\n"), std::string::npos);
  EXPECT_NE(empty.str().find("Parameters NULL\n"), std::string::npos);
  EXPECT_NE(empty.str().find("MaxIterations: -1\n"), std::string::npos);
  s->SetNumParameters(2);
  (*s->GetParameters())[0] = 1.5;
  std::ostringstream full;
  s->PrintSelf(full, kvx::Indent());
  EXPECT_NE(full.str().find("Parameters Not Null\n"), std::string::npos);
  EXPECT_NE(full.str().find("Parameter:1.5 -10 \n"), std::string::npos);
  EXPECT_STREQ(s->GetClassName(), "GaussNewtonNonlinearMinimizer");
}

TEST(EstimateSymmetricGradient, LinearResidualsGiveTheirCoefficients)
{
  // e = C p + c0 with a 3 x 2 coefficient matrix.
  double const coefficients[3][2] = {{1.5, -2.0}, {0.25, 4.0}, {-3.0, 0.5}};
  Problem pr;
  pr.numParameters = 2;
  pr.numEquations = 3;
  pr.residuals = [&](double const *p, double *e)
  {
    for (int r = 0; r < 3; ++r)
    {
      e[r] = coefficients[r][0] * p[0] + coefficients[r][1] * p[1] + r;
    }
    return 0;
  };
  auto p = Make<kvx::DataArray<double>>();
  p->SetNumElements(2);
  p->Allocate();
  (*p)[0] = 0.7;
  (*p)[1] = -1.3;
  auto g = Make<kvx::Data2D<double, 1>>();
  g->SetWidth(2);
  g->SetHeight(3);
  g->Allocate();
  for (double step : {1e-6, 0.5, 3.0})
  {
    auto steps = Make<kvx::DataArray<double>>();
    steps->SetNumElements(2);
    steps->Allocate();
    (*steps)[0] = step;
    (*steps)[1] = 2.0 * step;
    pr.errorCalls = 0;
    ASSERT_EQ(kvx::Solver::EstimateSymmetricGradient(*p, *g, *steps, &Problem::CalculateError, &pr),
              0);
    EXPECT_EQ(pr.errorCalls, 1 + 2 * 2);
    for (int r = 0; r < 3; ++r)
    {
      for (int c = 0; c < 2; ++c)
      {
        EXPECT_NEAR((*g)[r * 2 + c], coefficients[r][c], 1e-8) << step;
      }
    }
    EXPECT_EQ((*p)[0], 0.7);
    EXPECT_EQ((*p)[1], -1.3);
  }
}

TEST(EstimateSymmetricGradient, FirstCommandErrorIsReturned)
{
  Problem pr;
  pr.numParameters = 2;
  pr.numEquations = 1;
  int calls = 0;
  pr.residuals = [&](double const *, double *e)
  {
    e[0] = 0.0;
    return ++calls == 4 ? 77 : 0;
  };
  auto p = Make<kvx::DataArray<double>>();
  p->SetNumElements(2);
  p->Allocate();
  p->Fill(0.0);
  auto steps = Make<kvx::DataArray<double>>();
  steps->SetNumElements(2);
  steps->Allocate();
  steps->Fill(0.1);
  auto g = Make<kvx::Data2D<double, 1>>();
  g->SetWidth(2);
  g->SetHeight(1);
  g->Allocate();
  EXPECT_EQ(kvx::Solver::EstimateSymmetricGradient(*p, *g, *steps, &Problem::CalculateError, &pr),
            77);
  EXPECT_EQ(calls, 4);
}

TEST(CreateColumnOfGradientMatrix, OneSidedAndSymmetricColumns)
{
  // e = (p0^2, 3 p1).
  Problem pr;
  pr.numParameters = 2;
  pr.numEquations = 2;
  pr.residuals = [](double const *p, double *e)
  {
    e[0] = p[0] * p[0];
    e[1] = 3.0 * p[1];
    return 0;
  };
  auto p = Make<kvx::DataArray<double>>();
  p->SetNumElements(2);
  p->Allocate();
  (*p)[0] = 2.0;
  (*p)[1] = 1.0;
  auto reference = Make<kvx::DataArray<double>>();
  reference->SetNumElements(2);
  reference->Allocate();
  Problem::CalculateError(&pr, *p, *reference);
  auto work = Make<kvx::DataArray<double>>();
  work->SetNumElements(2);
  work->Allocate();
  auto g = Make<kvx::Data2D<double, 1>>();
  g->SetWidth(2);
  g->SetHeight(2);
  g->Allocate();
  g->Fill(0.0);
  ASSERT_EQ(kvx::Solver::CreateColumnOfGradientMatrix(*g, *p, *work, *reference, 0, 0.5,
                                                      &Problem::CalculateError, &pr),
            0);
  EXPECT_DOUBLE_EQ((*g)[0], (2.5 * 2.5 - 4.0) / 0.5); // one-sided: 4.5
  EXPECT_EQ((*p)[0], 2.0);
  ASSERT_EQ(kvx::Solver::CreateColumnOfGradientMatrixSymmetricCalc(
                *g, *p, *work, *reference, 0, 0.5, &Problem::CalculateError, &pr),
            0);
  EXPECT_DOUBLE_EQ((*g)[0], 4.0); // central: exact for a square
  ASSERT_EQ(kvx::Solver::CreateColumnOfGradientMatrixSymmetricCalc(
                *g, *p, *work, *reference, 1, 0.5, &Problem::CalculateError, &pr),
            0);
  EXPECT_DOUBLE_EQ((*g)[3], 3.0);
}

TEST(GaussNewton, LinearProblemSolvedByTheFirstStep)
{
  kvx::testing::LogCapture log;
  Problem pr = Shift({0.0, 0.0, 0.0}, {1.0, -2.0, 3.0});
  auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
  pr.Configure(s);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_DOUBLE_EQ(Param(s, 0), 1.0);
  EXPECT_DOUBLE_EQ(Param(s, 1), -2.0);
  EXPECT_DOUBLE_EQ(Param(s, 2), 3.0);
  // Two iterations: the second step is of rounding size and converges.
  EXPECT_EQ(pr.gradientCalls, 2);
  EXPECT_FALSE(log.Contains("Done in "));
  EXPECT_EQ(s->GetMaxIterations(), 100);
  EXPECT_EQ(s->GetCurrentSquaredError(), 0.0);
}

TEST(GaussNewton, NoDescentEndsQuietlyUnlessAnAcceptableErrorIsSet)
{
  // A gradient of the wrong sign makes every fraction of the step go uphill.
  for (bool strict : {false, true})
  {
    Problem pr = Shift({0.0}, {3.0});
    pr.jacobian = [](double const *, double *g)
    {
      g[0] = -1.0;
      return 0;
    };
    auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
    pr.Configure(s);
    if (strict)
    {
      s->SetMaximumAcceptableSquaredError(1.0); // below the 9 at the start
    }
    int const result = s->Update();
    EXPECT_EQ(result, strict ? kvx::KVX_COULD_NOT_DECREASE_ERROR_FURTHER : 0);
    EXPECT_EQ(Param(s, 0), 0.0);
    EXPECT_EQ(pr.gradientCalls, 1);
    // One evaluation at the start and twenty fractions of the step.
    EXPECT_EQ(pr.errorCalls, 1 + 20);
    EXPECT_EQ(s->GetCurrentSquaredError(), 9.0);
  }
}

TEST(GaussNewton, StepCapScalesTheWholeStep)
{
  Problem pr = Shift({0.0, 0.0}, {3.0, -1.0});
  auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
  pr.Configure(s);
  s->SetMaxParameterUpdateSize(0.0); // ignored
  EXPECT_EQ(s->GetMaxParameterUpdateSize(), -1.0);
  s->SetMaxParameterUpdateSize(0.5);
  s->SetMaxIterations(1);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_DOUBLE_EQ(Param(s, 0), 0.5);
  EXPECT_DOUBLE_EQ(Param(s, 1), -1.0 / 6.0);
}

TEST(GaussNewton, ZeroIterationsCallOnlyTheInitialGuess)
{
  Problem pr = Shift({5.0}, {1.0});
  auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
  pr.Configure(s);
  s->SetMaxIterations(0);
  EXPECT_EQ(s->Update(), 0);
  EXPECT_EQ(pr.guessCalls, 1);
  EXPECT_EQ(pr.errorCalls + pr.gradientCalls, 0);
  EXPECT_EQ(Param(s, 0), 5.0);
}

TEST(GaussNewton, CommandErrorsPassThroughUnchanged)
{
  Problem pr = Shift({0.0}, {1.0});
  auto base = pr.residuals;
  pr.residuals = [&](double const *p, double *e)
  {
    base(p, e);
    return pr.errorCalls == 2 ? 1234 : 0;
  };
  auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
  pr.Configure(s);
  EXPECT_EQ(s->Update(), 1234);
}

TEST(GaussNewton, IterationLimitIsLogged)
{
  kvx::testing::LogCapture log;
  // Slow convergence: e = p^3 drives p towards 0 by a third per step.
  Problem pr;
  pr.numParameters = 1;
  pr.numEquations = 1;
  pr.start = {1.0};
  pr.residuals = [](double const *p, double *e)
  {
    e[0] = p[0] * p[0] * p[0];
    return 0;
  };
  pr.jacobian = [](double const *p, double *g)
  {
    g[0] = 3.0 * p[0] * p[0];
    return 0;
  };
  auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
  pr.Configure(s);
  s->SetMaxIterations(4);
  EXPECT_EQ(s->Update(), 0);
  EXPECT_NEAR(Param(s, 0), std::pow(2.0 / 3.0, 4), 1e-12);
  EXPECT_TRUE(log.Contains("Message:.\\kvxIterativeMinimizer, 79: MaxIter : 3 : "));
}

TEST(GaussNewton, SingularDirectionsAreDroppedAndLogged)
{
  kvx::testing::LogCapture log;
  // Parameter 1 does not enter the residuals.
  Problem pr;
  pr.numParameters = 2;
  pr.numEquations = 2;
  pr.start = {0.0, 4.0};
  pr.residuals = [](double const *p, double *e)
  {
    e[0] = p[0] - 1.0;
    e[1] = 2.0 * (p[0] - 1.0);
    return 0;
  };
  auto s = Make<kvx::GaussNewtonNonlinearMinimizer>();
  pr.Configure(s);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_NEAR(Param(s, 0), 1.0, 1e-9);
  EXPECT_EQ(Param(s, 1), 4.0);
  EXPECT_TRUE(log.Contains("Singular system: i = "));
}

TEST(GaussNewton, ParameterConvergenceIgnoresTinySteps)
{
  struct Probe : kvx::GaussNewtonNonlinearMinimizer
  {
    static Probe *New() { return new Probe; }
    bool Converged(double d0, double d1)
    {
      kvx::NRVec<double> d(2);
      d[0] = d0;
      d[1] = d1;
      return this->CheckParameterConvergence(&d);
    }
  };
  auto s = kvx::SmartPointer<Probe>::Take(Probe::New());
  s->SetNumParameters(2);
  (*s->GetParameters())[0] = 1.0;
  (*s->GetParameters())[1] = 0.0;
  EXPECT_TRUE(s->Converged(1e-151, 1e-160));
  EXPECT_TRUE(s->Converged(1e-6, 0.0));
  EXPECT_FALSE(s->Converged(1e-4, 0.0));
  // The parameter of a considered component counts even when it is 0.
  EXPECT_FALSE(s->Converged(0.0, 1e-100));
}

TEST(LevenbergMarquardt, StartedAtTheMinimumRejectsNineTrials)
{
  kvx::testing::LogCapture log;
  Problem pr = Shift({1.0, 2.0}, {1.0, 2.0});
  auto s = Make<kvx::LevenbergMarquardtMinimizer>();
  pr.Configure(s);
  EXPECT_EQ(s->GetMaxIterations(), 300);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_EQ(pr.gradientCalls, 1);
  EXPECT_EQ(pr.errorCalls, 1 + 9);
  EXPECT_EQ(Param(s, 0), 1.0);
  EXPECT_EQ(Param(s, 1), 2.0);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxLevenbergMarquardtMinimizer, "));
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxLevenbergMarquardtMinimizer, 65: Lambda too big 1e+06"));
  EXPECT_FALSE(log.Contains("Returning an error"));
}

TEST(LevenbergMarquardt, LambdaShrinksOnSuccessAndSurvivesUpdate)
{
  kvx::testing::LogCapture log;
  Problem pr = Shift({0.0}, {2.0});
  auto s = Make<kvx::LevenbergMarquardtMinimizer>();
  pr.Configure(s);
  s->SetMaxIterations(1);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_DOUBLE_EQ(s->GetLambda(), 0.0001);
  // The damped step of the linear problem is 2 / (1 + 0.001).
  EXPECT_DOUBLE_EQ(Param(s, 0), 2.0 / 1.001);
  EXPECT_TRUE(log.Contains("After solve: Lamdba= 0.0001"));
  EXPECT_TRUE(log.Contains("After solve: Squared Error= "));
  ASSERT_EQ(s->Update(), 0);
  EXPECT_DOUBLE_EQ(s->GetLambda(), 0.00001);
}

TEST(LevenbergMarquardt, TheStepsConvergenceIsTestedButDoesNotEndTheRun)
{
  // Linear problem from 0 to 2: the remaining error shrinks by lambda /
  // (1 + lambda) each iteration, so the steps are about 2, 2e-3 and 2e-7;
  // only the third is small against the parameter.
  std::vector<bool> converged;
  for (int iterations : {1, 2, 3})
  {
    Problem pr = Shift({0.0}, {2.0});
    auto s = Make<kvx::LevenbergMarquardtMinimizer>();
    pr.Configure(s);
    EXPECT_FALSE(s->GetStepConverged());
    s->SetMaxIterations(iterations);
    ASSERT_EQ(s->Update(), 0);
    converged.push_back(s->GetStepConverged());
  }
  EXPECT_EQ(converged, (std::vector<bool>{false, false, true}));
  // A small step does not end the run: every iteration asked for is made.
  Problem pr = Shift({0.0}, {2.0});
  auto s = Make<kvx::LevenbergMarquardtMinimizer>();
  pr.Configure(s);
  s->SetMaxIterations(4);
  ASSERT_EQ(s->Update(), 0);
  EXPECT_EQ(pr.gradientCalls, 4);
}

TEST(LevenbergMarquardt, CommandErrorIsLoggedAndReturned)
{
  kvx::testing::LogCapture log;
  Problem pr = Shift({0.0}, {1.0});
  auto base = pr.residuals;
  pr.residuals = [&](double const *p, double *e)
  {
    base(p, e);
    return pr.errorCalls == 2 ? 55 : 0;
  };
  auto s = Make<kvx::LevenbergMarquardtMinimizer>();
  pr.Configure(s);
  EXPECT_EQ(s->Update(), 55);
  EXPECT_TRUE(log.Contains("Returning an error 55"));
}

namespace
{
// y = a exp(b x) + c sampled with noise.
Problem CurveFit(std::vector<double> const &x, std::vector<double> const &y)
{
  Problem pr;
  pr.numParameters = 3;
  pr.numEquations = static_cast<int>(x.size());
  pr.start = {1.0, -0.5, 0.0};
  pr.residuals = [x, y](double const *p, double *e)
  {
    for (size_t i = 0; i < x.size(); ++i)
    {
      e[i] = p[0] * std::exp(p[1] * x[i]) + p[2] - y[i];
    }
    return 0;
  };
  return pr;
}
} // namespace

TEST(Minimizers, SyntheticCurveFitConvergesToTheTruth)
{
  double const a = 2.5, b = -1.3, c = 0.7;
  std::mt19937 gen(4u);
  std::normal_distribution<double> noise(0.0, 1e-4);
  std::vector<double> x, y;
  for (int i = 0; i < 40; ++i)
  {
    x.push_back(0.1 * i);
    y.push_back(a * std::exp(b * x.back()) + c + noise(gen));
  }
  for (bool lm : {false, true})
  {
    Problem pr = CurveFit(x, y);
    auto s = kvx::SmartPointer<kvx::IterativeMinimizer>::Take(
        lm ? static_cast<kvx::IterativeMinimizer *>(kvx::LevenbergMarquardtMinimizer::New())
           : kvx::GaussNewtonNonlinearMinimizer::New());
    pr.Configure(s);
    ASSERT_EQ(s->Update(), 0);
    EXPECT_NEAR(Param(s, 0), a, 2e-3) << lm;
    EXPECT_NEAR(Param(s, 1), b, 2e-3) << lm;
    EXPECT_NEAR(Param(s, 2), c, 2e-3) << lm;
    EXPECT_LT(s->GetCurrentSquaredError(), 40 * 4e-8);
  }
}

namespace
{
// Camera resection: Euler angles, translation and focal length of a pin-hole
// camera from world points and their pixels (centre (320, 240)).
struct Resection
{
  std::vector<kvx::Vector3> world;
  std::vector<double> pixels; // u0, v0, u1, v1, ...

  static void Project(double const *p, kvx::Vector3 const &x, double &u, double &v)
  {
    auto r = kvx::MakeNew<kvx::Matrix3x3>();
    r->FillRotationFromEuler(p);
    kvx::Vector3 q;
    r->MultiplyVector3(x, q);
    q += kvx::Vector3(p[3], p[4], p[5]);
    u = p[6] * q.Getx() / q.Getz() + 320.0;
    v = p[6] * q.Gety() / q.Getz() + 240.0;
  }
  Problem MakeProblem(std::vector<double> start) const
  {
    Problem pr;
    pr.numParameters = 7;
    pr.numEquations = static_cast<int>(pixels.size());
    pr.start = start;
    pr.step = 1e-6;
    pr.residuals = [this](double const *p, double *e)
    {
      for (size_t i = 0; i < world.size(); ++i)
      {
        double u, v;
        Project(p, world[i], u, v);
        e[2 * i] = u - pixels[2 * i];
        e[2 * i + 1] = v - pixels[2 * i + 1];
      }
      return 0;
    };
    return pr;
  }
};
} // namespace

TEST(Minimizers, SyntheticCameraResectionConvergesToTheTruth)
{
  double const truth[7] = {0.1, -0.2, 0.05, 0.3, -0.1, 12.0, 800.0};
  Resection data;
  std::mt19937 gen(9u);
  std::uniform_real_distribution<double> coord(-3.0, 3.0);
  std::normal_distribution<double> noise(0.0, 0.05);
  for (int i = 0; i < 30; ++i)
  {
    data.world.emplace_back(coord(gen), coord(gen), coord(gen));
    double u, v;
    Resection::Project(truth, data.world.back(), u, v);
    data.pixels.push_back(u + noise(gen));
    data.pixels.push_back(v + noise(gen));
  }
  std::vector<double> const start = {0.05, -0.1, 0.0, 0.0, 0.0, 10.0, 700.0};
  for (bool lm : {false, true})
  {
    Problem pr = data.MakeProblem(start);
    auto s = kvx::SmartPointer<kvx::IterativeMinimizer>::Take(
        lm ? static_cast<kvx::IterativeMinimizer *>(kvx::LevenbergMarquardtMinimizer::New())
           : kvx::GaussNewtonNonlinearMinimizer::New());
    pr.Configure(s);
    ASSERT_EQ(s->Update(), 0);
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_NEAR(Param(s, k), truth[k], 2e-3) << lm << " " << k;
    }
    for (int k = 3; k < 6; ++k)
    {
      EXPECT_NEAR(Param(s, k), truth[k], 5e-2) << lm << " " << k;
    }
    EXPECT_NEAR(Param(s, 6), truth[6], 3.0) << lm;
    // The residual is at the noise level.
    EXPECT_LT(s->GetCurrentSquaredError() / 60.0, 4.0 * 0.05 * 0.05) << lm;
  }
}
