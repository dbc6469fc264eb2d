// The secant root finder of the radial correction and its error report.
//
//   double R = kvx::rtsec(&f, r / 1.5, r * 1.5, 0.01);   // f(R) = 0 within 0.01 in R
#ifndef kvxSecantRootFinder_h
#define kvxSecantRootFinder_h

namespace kvx
{
// The secant method on f between x1 and x2, starting from the end where |f|
// is smaller; it returns once a step is below xacc or f is exactly 0. After
// 30 steps (or on a flat secant) the failure is reported and the last
// estimate is returned, so that the caller's correction stays finite.
double rtsec(double (*f)(double), double x1, double x2, double xacc);

// "Numerical Recipes run-time error..." and the text, two lines on the
// standard error stream; the process goes on.
void nrerror(char const *text);
} // namespace kvx

#endif
