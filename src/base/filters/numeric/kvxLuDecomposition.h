// LU decomposition with implicit partial pivoting (Crout's method) and its
// back substitution, on NRMat/NRVec: the small linear least-squares systems
// of the estimators are solved with these (normally through
// SmoothCorrespondencesPolynomial::InPlaceSolve).
//
//   kvx::NRVec<int> index(n);
//   double parity;
//   if (kvx::ludcmp(a, index, parity) == 0)
//     kvx::lubksb(a, index, b);              // b becomes the solution
#ifndef kvxLuDecomposition_h
#define kvxLuDecomposition_h

#include "kvxNRMat.h"
#include "kvxNRVec.h"

namespace kvx
{
// Replaces the n x n matrix a by its LU decomposition of a row permutation of
// itself; index records the pivot row of every column, parity is +1 or -1 by
// the number of row swaps. A row of zeros is reported ("Singular matrix in
// routine ludcmp") and gives a non-zero result, as does a matrix that is not
// square or an index of the wrong size; a pivot of exactly 0 elsewhere is
// replaced by 1e-20.
int ludcmp(NRMat<double> &a, NRVec<int> &index, double &parity);

// Solves a x = b in place from the decomposition and the index of ludcmp.
void lubksb(NRMat<double> const &a, NRVec<int> const &index, NRVec<double> &b);

// The back substitution under its other name.
inline void SolveWithLu(NRMat<double> const &a, NRVec<int> const &index, NRVec<double> &b)
{
  lubksb(a, index, b);
}
} // namespace kvx

#endif
