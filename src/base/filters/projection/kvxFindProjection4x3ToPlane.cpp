#include "kvxFindProjection4x3ToPlane.h"

#include "kvxDenseMatrix.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxLdltDecomposition.h"
#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxSingularValueDecomposition.h"
#include "kvxSmartPointer.h"
#include "kvxSmoothCorrespondencesPolynomial.h"

#include <cmath>
#include <vector>

namespace kvx
{
namespace
{
// The two rows of a pair (x', y') -> (u, v) of the homography
// u = (h0 x' + h1 y' + h6) / (h4 x' + h5 y' + 1), v likewise with h2, h3, h7.
void HomographyRows(double x, double y, double u, double v, double *first, double *second,
                    double &b0, double &b1)
{
  double const r0[8] = {-x, -y, 0, 0, x * u, y * u, -1, 0};
  double const r1[8] = {0, 0, -x, -y, x * v, y * v, 0, -1};
  for (int k = 0; k < 8; ++k)
  {
    first[k] = r0[k];
    second[k] = r1[k];
  }
  b0 = -u;
  b1 = -v;
}

// Sets M (and its general inverse) and T into the projection.
int SetProjection(Projection4x3 *p, double const *m, Vector3 const &t)
{
  auto matrix = MakeNew<Matrix3x3>();
  auto inverse = MakeNew<Matrix3x3>();
  if (!matrix || !inverse)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  matrix->Fill(m);
  inverse->CopyFull(matrix.Get());
  inverse->GeneralInvert();
  p->SetTranslation(t);
  p->SetGeneralizedRotationMatrix(matrix, inverse);
  return KVX_SUCCESS;
}
} // namespace

int FindProjection4x3ToPlane::Update()
{
  auto projection = MakeNew<Projection4x3>();
  if (!projection)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  this->SetProjection4x3(projection);
  return SolveProjectionMatrix(m_CameraPoints, m_WorldPoints, projection);
}

int FindProjection4x3ToPlane::SolveProjectionMatrix(DataArray<Vector2> const *cameraPoints,
                                                    DataArray<Vector3> const *worldPoints,
                                                    Projection4x3 *p)
{
  int const n = GetNumCorrespondences(cameraPoints, worldPoints);
  if (2 * n < 8)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Not enough correspondencs for the solver.");
  }
  using dense::Dynamic;
  dense::Matrix<Dynamic, 3> w(n, 3);
  dense::Matrix<Dynamic, 2> uv(n, 2);
  unsigned const pairs = NumPairs(cameraPoints, worldPoints);
  int k = 0;
  for (unsigned i = 0; i < pairs; ++i)
  {
    Vector2 const &c = (*cameraPoints)[i];
    Vector3 const &x = (*worldPoints)[i];
    if (!IsUsable(c, x))
    {
      continue;
    }
    w(k, 0) = x.Getx();
    w(k, 1) = x.Gety();
    w(k, 2) = x.Getz();
    uv(k, 0) = c.Getx();
    uv(k, 1) = c.Gety();
    ++k;
  }
  dense::Vec3 mean;
  for (int j = 0; j < 3; ++j)
  {
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
      sum += w(i, j);
    }
    mean[j] = sum * (1.0 / n);
    for (int i = 0; i < n; ++i)
    {
      w(i, j) -= mean[j];
    }
  }
  // The plane's axes are the first two right singular vectors of the centred
  // points, its normal the third.
  dense::SingularValueDecomposition<Dynamic, 3> svd(w);
  if (!svd.Succeeded())
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Unable to find the plane of the points");
  }
  double const s0 = svd.Values()[0];
  double const s1 = svd.Values()[1];
  double const s2 = svd.Values()[2];
  if (!(s1 > 1e-10 * s0))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Points all lie on one line: no plane to project from");
  }
  if (std::fabs(s2 / s1) > 1e-6)
  {
    kvxWarningAtLineMacro(258, << "Points do not appear to be quite planar!");
  }
  dense::Matrix<Dynamic, 8> a(2 * n, 8);
  dense::DenseVector b(2 * n);
  std::vector<double> first(8);
  std::vector<double> second(8);
  for (int i = 0; i < n; ++i)
  {
    double const x = svd.U()(i, 0);
    double const y = svd.U()(i, 1);
    double b0 = 0.0;
    double b1 = 0.0;
    HomographyRows(x, y, uv(i, 0), uv(i, 1), first.data(), second.data(), b0, b1);
    for (int j = 0; j < 8; ++j)
    {
      a(2 * i, j) = first[j];
      a(2 * i + 1, j) = second[j];
    }
    b[2 * i] = b0;
    b[2 * i + 1] = b1;
  }
  dense::Mat8 ata = dense::TransposeTimes(a, a);
  dense::Vec8 atb;
  dense::TransposeTimesInto(atb.View(), a.View(), b.View());
  dense::LdltDecomposition<8> ldlt(ata);
  dense::Vec8 h;
  if (!ldlt.Solve(atb, h))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Unable to solve for the homography of the plane");
  }
  // P = C Q D: D moves the mean to the origin, Q turns the plane into
  // normalised plane coordinates (the normal coordinate unscaled), C is the
  // homography with a coefficient of 1 for the normal coordinate.
  dense::Mat34 c;
  c << h[0], h[1], 1.0, h[6], //
      h[2], h[3], 1.0, h[7],  //
      h[4], h[5], 1.0, 1.0;
  dense::Mat4 q;
  dense::Matrix<3, 3> const &v = svd.V();
  double const scale[3] = {1.0 / s0, 1.0 / s1, 1.0};
  for (int r = 0; r < 3; ++r)
  {
    for (int j = 0; j < 3; ++j)
    {
      q(r, j) = v(j, r) * scale[r];
    }
    q(r, 3) = 0.0;
    q(3, r) = 0.0;
  }
  q(3, 3) = 1.0;
  dense::Mat4 d = dense::Mat4::Identity();
  for (int r = 0; r < 3; ++r)
  {
    d(r, 3) = -mean[r];
  }
  dense::Mat34 projection = c * q * d;
  double const m[9] = {projection(0, 0), projection(0, 1), projection(0, 2),
                       projection(1, 0), projection(1, 1), projection(1, 2),
                       projection(2, 0), projection(2, 1), projection(2, 2)};
  return SetProjection(p, m, Vector3(projection(0, 3), projection(1, 3), projection(2, 3)));
}

int FindProjection4x3ToPlane::SolveProjectionMatrixOld(DataArray<Vector2> const *cameraPoints,
                                                       DataArray<Vector3> const *worldPoints,
                                                       Projection4x3 *p)
{
  int const n = GetNumCorrespondences(cameraPoints, worldPoints);
  if (2 * n < 8)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Not enough correspondencs for the solver.");
  }
  unsigned const pairs = NumPairs(cameraPoints, worldPoints);
  std::vector<double> a(static_cast<size_t>(2 * n) * 8);
  std::vector<double> b(static_cast<size_t>(2 * n));
  int k = 0;
  for (unsigned i = 0; i < pairs; ++i)
  {
    Vector2 const &c = (*cameraPoints)[i];
    Vector3 const &x = (*worldPoints)[i];
    if (!IsUsable(c, x))
    {
      continue;
    }
    if (x.Getz() != 0.0)
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "WorldPoints must all have 0 z-coordinates.");
    }
    HomographyRows(x.Getx(), x.Gety(), c.Getx(), c.Gety(), &a[static_cast<size_t>(2 * k) * 8],
                   &a[static_cast<size_t>(2 * k + 1) * 8], b[2 * k], b[2 * k + 1]);
    ++k;
  }
  NRMat<double> ata(8, 8);
  NRVec<double> h(8);
  SmoothCorrespondencesPolynomial::FillInLeastSquaresMatrix(&ata, 8, 2 * n, a.data());
  SmoothCorrespondencesPolynomial::FillInLeastSquaresRHS(&h, 8, 2 * n, a.data(), b.data());
  if (SmoothCorrespondencesPolynomial::InPlaceSolve(&h, &ata, 8) != 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Unable to solve for the homography of the plane");
  }
  double const m[9] = {h[0], h[1], 1.0, h[2], h[3], 1.0, h[4], h[5], 1.0};
  return SetProjection(p, m, Vector3(h[6], h[7], 1.0));
}
} // namespace kvx
