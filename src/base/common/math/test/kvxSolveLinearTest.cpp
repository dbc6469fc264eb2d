#include "kvxSolveLinear.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Case
{
  char const *Name;
  std::vector<double> A;
  std::vector<double> B;
  int N;
  bool Solved;
  std::vector<double> X;
};

TEST(SolveLinear, SolvesWithPivotingAndRefusesSingularOrShortSystems)
{
  Case const cases[] = {
      {"two by two", {2, 1, 1, 3}, {3, 5}, 2, true, {0.8, 1.4}},
      // The first pivot is zero: the rows must be swapped.
      {"needs a swap", {0, 1, 0, 1, 0, 0, 0, 0, 2}, {4, 5, 6}, 3, true, {5, 4, 3}},
      {"singular", {1, 2, 2, 4}, {1, 2}, 2, false, {}},
      {"too few coefficients", {1, 2, 3}, {1, 2}, 2, false, {}},
      {"nothing to solve", {}, {}, 0, true, {}},
  };
  for (Case const &c : cases)
  {
    std::vector<double> a = c.A;
    std::vector<double> b = c.B;
    ASSERT_EQ(kvx::SolveLinear(a, b, c.N), c.Solved) << c.Name;
    for (size_t k = 0; c.Solved && k < c.X.size(); ++k)
    {
      EXPECT_NEAR(b[k], c.X[k], 1e-12) << c.Name << " x" << k;
    }
  }
}
} // namespace
