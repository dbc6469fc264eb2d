// kvx::SmoothCorrespondencesPolynomial fits one cubic polynomial of the two
// node indices per coordinate to all known nodes by linear least squares and
// replaces every node, unknown ones included, by the polynomial's value. The
// terms are, in order, x^3, x^2 y, x y^2, y^3, x^2, x y, y^2, x, y, 1 of the
// node indices relative to the centre (nx / 2, ny / 2). The weights are not
// used.
//
// The class also carries the least-squares helpers of the estimators: the
// normal equations A^T A s = A^T b of a row-major design matrix and their LU
// solution.
//
//   kvx::NRMat<double> m(p, p);
//   kvx::NRVec<double> v(p);
//   kvx::SmoothCorrespondencesPolynomial::FillInLeastSquaresMatrix(&m, p, n, a);
//   kvx::SmoothCorrespondencesPolynomial::FillInLeastSquaresRHS(&v, p, n, a, b);
//   if (kvx::SmoothCorrespondencesPolynomial::InPlaceSolve(&v, &m, p) == 0) ... v is s ...
#ifndef kvxSmoothCorrespondencesPolynomial_h
#define kvxSmoothCorrespondencesPolynomial_h

#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxSmoothBase.h"

namespace kvx
{
class SmoothCorrespondencesPolynomial : public SmoothBase
{
public:
  kvxTypeMacro(SmoothCorrespondencesPolynomial, SmoothBase);
  kvxNewMacro(SmoothCorrespondencesPolynomial);

  // Needs at least ten known nodes; fewer, or a singular system, is
  // reported and leaves the points unchanged.
  void Update() override;

  // The two polynomials at (x - x0, y - y0).
  void CalculateCorrespondence(double const &x, double const &y, int const &x0, int const &y0,
                               double &outX, double &outY) const;
  // The ten coefficients of the x- and the y-polynomial (0 before the first
  // Update).
  double const *GetXPolynomial() const { return m_XPolynomial; }
  double const *GetYPolynomial() const { return m_YPolynomial; }

  // M (P x P) = A^T A for the N x P design matrix A stored row by row.
  static void FillInLeastSquaresMatrix(NRMat<double> *m, int const &p, int const &n,
                                       double const *a);
  // v = A^T b.
  static void FillInLeastSquaresRHS(NRVec<double> *v, int const &p, int const &n, double const *a,
                                    double const *b);
  // Solves M s = v for n unknowns: M becomes its LU decomposition, v the
  // solution. 0, or the code of the reported failure (a row of zeros:
  // "Singular matrix in routine ludcmp"), with v unchanged.
  static int InPlaceSolve(NRVec<double> *v, NRMat<double> *m, int const &n);
  // One message line per row (matrix) or with all values (vector).
  static void DebugPrintMatrix(NRMat<double> *m);
  static void DebugPrintVector(NRVec<double> *v);

protected:
  SmoothCorrespondencesPolynomial() = default;
  ~SmoothCorrespondencesPolynomial() override = default;

  void CalculateCorrespondence(int const &x, int const &y, int const &x0, int const &y0,
                               double &outX, double &outY) const;

  double m_XPolynomial[10] = {};
  double m_YPolynomial[10] = {};

private:
  kvxNoCopyMacro(SmoothCorrespondencesPolynomial);
};
} // namespace kvx

#endif
