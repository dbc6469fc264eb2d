#include "kvxSecantRootFinder.h"

#include "kvxSetGet.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace kvx
{
void nrerror(char const *text)
{
  std::fprintf(stderr, "Numerical Recipes run-time error...\n%s\n", text);
}

double rtsec(double (*f)(double), double x1, double x2, double xacc)
{
  double fl = f(x1);
  double fr = f(x2);
  double xl = x1;
  double rts = x2;
  if (std::fabs(fl) < std::fabs(fr))
  {
    std::swap(xl, rts);
    std::swap(fl, fr);
  }
  for (int j = 0; j < 30; ++j)
  {
    if (fr == fl)
    {
      // A flat secant has no next estimate.
      break;
    }
    double const dx = (xl - rts) * fr / (fr - fl);
    xl = rts;
    fl = fr;
    rts += dx;
    fr = f(rts);
    if (std::fabs(dx) < xacc || fr == 0.0)
    {
      return rts;
    }
  }
  nrerror("Maximum number of iterations exceeded in rtsec");
  kvxWarningMacro(<< "Maximum number of iterations exceeded in rtsec; keeping the estimate "
                  << rts);
  return rts;
}
} // namespace kvx
