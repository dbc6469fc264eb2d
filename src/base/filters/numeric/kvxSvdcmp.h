// The singular value decomposition of the numeric routines and its solve, on
// NRMat/NRVec. svdcmp leaves the singular values in the order the
// Golub-Reinsch procedure produces them (unsorted); the minimizers, the 3x4
// projection fit, the pose fit and the ellipse fit use it.
//
//   kvx::NRVec<double> w(n);
//   kvx::NRMat<double> v(n, n);
//   if (kvx::svdcmp(&a, &w, &v) == 0)      // a becomes U
//     kvx::SolveWithSvd(&a, &w, &v, &b, &x);
#ifndef kvxSvdcmp_h
#define kvxSvdcmp_h

#include "kvxNRMat.h"
#include "kvxNRVec.h"

namespace kvx
{
// a (m x n) = U diag(w) V^T: a is replaced by U (m x n), w receives the n
// values, v the n x n matrix V (not its transpose). A value that has not
// converged after 30 QR sweeps is left as it stands and the decomposition goes
// on with the next; the failure is reported ("no convergence in 30 svdcmp
// iterations") and the result is then non-zero. Wrong sizes are reported the
// same way and change nothing.
int svdcmp(NRMat<double> *a, NRVec<double> *w, NRMat<double> *v);
// The same with caller-held scratch space of at least n elements, so that
// repeated decompositions allocate nothing.
int svdcmp(NRMat<double> *a, NRVec<double> *w, NRMat<double> *v, NRVec<double> *scratch);

// x = V diag(1/w) U^T b, a value of exactly 0 contributing nothing. Callers
// that drop small values set them to 0 first. b has m entries, x n.
void SolveWithSvd(NRMat<double> const *u, NRVec<double> const *w, NRMat<double> const *v,
                  NRVec<double> const *b, NRVec<double> *x);
// The same with caller-held scratch space of at least n elements.
void SolveWithSvd(NRMat<double> const *u, NRVec<double> const *w, NRMat<double> const *v,
                  NRVec<double> const *b, NRVec<double> *x, NRVec<double> *scratch);

// sqrt(a^2 + b^2) without needless overflow or underflow; 0 for (0, 0).
double Hypotenuse(double a, double b);
} // namespace kvx

#endif
