// kvx::SvdFit is the linear least-squares fit through the singular value
// decomposition: the coefficients a minimising
//   chi^2 = sum_k ((y_k - sum_j a_j f_j(x_k)) / sigma_k)^2
// for caller-given basis functions f_j. Singular values below 1e-13 times
// the largest are set to zero, so directions that the samples do not
// determine get no weight and fewer samples than coefficients still fit.
//
//   std::vector<double> a(16);
//   double chi2 = 0;
//   int err = kvx::SvdFit(x, y, sigma, 16, basis, a, chi2);   // 0 or 1
#ifndef kvxSvdFit_h
#define kvxSvdFit_h

#include <functional>
#include <vector>

namespace kvx
{
// basis(x, f) writes the coefficients' basis values at sample position x
// into f[0..count-1]. 0 when fitted; 1 (logged, coefficients untouched) when
// the decomposition did not converge or the inputs disagree in size.
int SvdFit(std::vector<double> const &x, std::vector<double> const &y,
           std::vector<double> const &sigma, int const &count,
           std::function<void(double, double *)> const &basis, std::vector<double> &a,
           double &chiSquare);
} // namespace kvx

#endif
