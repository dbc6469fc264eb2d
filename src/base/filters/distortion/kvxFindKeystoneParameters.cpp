#include "kvxFindKeystoneParameters.h"

#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxImageWriter.h"
#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"
#include "kvxSmoothCorrespondencesPolynomial.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
double const Tolerance = 0.01;

// Least squares of the N rows A (P columns, row after row) against b through
// the normal equations; false when they cannot be solved.
bool SolveLeastSquares(std::vector<double> const &a, std::vector<double> const &b, int p, double *x)
{
  int const n = static_cast<int>(b.size());
  NRMat<double> m(p, p);
  NRVec<double> v(p);
  SmoothCorrespondencesPolynomial::FillInLeastSquaresMatrix(&m, p, n, a.data());
  SmoothCorrespondencesPolynomial::FillInLeastSquaresRHS(&v, p, n, a.data(), b.data());
  if (SmoothCorrespondencesPolynomial::InPlaceSolve(&v, &m, p) != 0)
  {
    return false;
  }
  for (int i = 0; i < p; ++i)
  {
    x[i] = v[i];
  }
  return true;
}

void Normalize(double &x, double &y, double &z)
{
  double const length = std::sqrt(x * x + y * y + z * z);
  x /= length;
  y /= length;
  z /= length;
}
} // namespace

FindKeystoneParameters::FindKeystoneParameters() : m_Warp(FourPointKeystoneWarp::New()) {}

FindKeystoneParameters::~FindKeystoneParameters()
{
  ReleaseCountedObject(m_Warp);
}

int FindKeystoneParameters::Update()
{
  if (!m_ProjectedCameraCorners.IsInitialized() || !m_Warp)
  {
    return KVX_SUCCESS;
  }
  if (m_Ratio > 0.0f && m_ResetPoints)
  {
    m_Warp->SetRatio(m_Ratio);
  }
  m_Warp->SetCameraPoints(m_ProjectedCameraCorners);
  this->CalculateParameters(m_Warp);
  if (m_Ratio < 0.0f)
  {
    m_Ratio = m_Warp->GetRatio();
  }
  return KVX_SUCCESS;
}

void FindKeystoneParameters::CalculateParameters(FourPointKeystoneWarp *)
{
  double p[7];
  this->InitializeGuess(p);
}

void FindKeystoneParameters::PureRotationAlongOneAxis(double const &dx1, double const &dy1,
                                                      double const &dx2, double const &dy2,
                                                      double &ax, double &ay, double &az)
{
  az = 0.0;
  ax = dx1 + dx2;
  ay = dy1 + dy2;
  double const length = std::sqrt(ax * ax + ay * ay);
  ax /= length;
  ay /= length;
}

double FindKeystoneParameters::FindVanishPoint(Vector2 const &A, Vector2 const &B, Vector2 const &C,
                                               Vector2 const &D, double &vx, double &vy,
                                               double &side, double &ax, double &ay, double &az,
                                               double const &tol) const
{
  double const d1x = B.Getx() - A.Getx();
  double const d1y = B.Gety() - A.Gety();
  double const d2x = D.Getx() - C.Getx();
  double const d2y = D.Gety() - C.Gety();
  double const cross = d1x * d2y - d2x * d1y;
  double const sine = cross / std::sqrt((d1x * d1x + d1y * d1y) * (d2x * d2x + d2y * d2y));
  if (std::fabs(sine) < tol)
  {
    PureRotationAlongOneAxis(d1x, d1y, d2x, d2y, ax, ay, az);
    return sine;
  }
  // A + t d1 = C + s d2, solved for t.
  double const t = (d2x * (A.Gety() - C.Gety()) - d2y * (A.Getx() - C.Getx())) / cross;
  vx = A.Getx() + t * d1x - m_Warp->GetCenterX();
  vy = A.Gety() + t * d1y - m_Warp->GetCenterY();
  side = t > 0.0 ? 1.0 : -1.0;
  return sine;
}

int FindKeystoneParameters::OneWayVanishPoint(double const &vx, double const &vy, double const &ax,
                                              double const &ay, double const &, double const &e1dx,
                                              double const &e1dy, double const &L1,
                                              double const &P1, double const &e2dx,
                                              double const &e2dy, double const &L2,
                                              double const &P2, double &o0, double &o1, double &o2,
                                              double &o3, double &o4, double const &tol)
{
  kvxErrorMacro(<< "This is SUPER dangerous -- does not really work.");
  // The scale of an edge: its rectangle length along the other axis over
  // its camera extent.
  auto edgeScale = [&](double dx, double dy, double length, double &scale)
  {
    bool const sameSign = (dx > 0.0 && dy > 0.0) || (dx < 0.0 && dy < 0.0);
    double const m = sameSign ? dx + dy : dx - dy;
    double const o = sameSign ? length * (ax + ay) : length * (ax - ay);
    if (m == 0.0)
    {
      return false;
    }
    scale = o / m;
    return true;
  };
  double k1 = 0.0;
  double k2 = 0.0;
  if (!edgeScale(e1dx, e1dy, L1, k1) || !edgeScale(e2dx, e2dy, L2, k2) || k2 == 0.0)
  {
    return 0;
  }
  // Edges at one rectangle position have no slope between them.
  if (std::fabs(k1 / k2 - 1.0) < tol || P1 == P2)
  {
    return 0;
  }
  double const a = (k1 - k2) / (P1 - P2);
  double const b = (k2 * P1 - k1 * P2) / (P1 - P2);
  o0 = a * vx;
  o1 = a * vy;
  if (o0 * o0 + o1 * o1 > 1.0)
  {
    return 0;
  }
  o2 = std::sqrt(1.0 - o0 * o0 - o1 * o1);
  o3 = o2 / a;
  if (o3 < 0.0)
  {
    o3 = -o3;
    o2 = -o2;
  }
  o4 = o3 * b;
  this->OneWayPoorGuess(ax, ay);
  return 1;
}

void FindKeystoneParameters::InitializeGuess(double *p)
{
  kvxErrorMacro(<< "Still need to Get One Way Vanish Point Working");
  OrderedQuadrilateral const &cam = m_Warp->GetCameraPoints();
  OrderedQuadrilateral const &rect = m_Warp->GetRectPoints();
  Vector2 const &c0 = cam.GetPoint(0);
  Vector2 const &c1 = cam.GetPoint(1);
  Vector2 const &c2 = cam.GetPoint(2);
  Vector2 const &c3 = cam.GetPoint(3);
  double v1x = 0.0, v1y = 0.0, side1 = 0.0;
  double v2x = 0.0, v2y = 0.0, side2 = 0.0;
  double r1x = 0.0, r1y = 0.0, r1z = 0.0;
  double r2x = 0.0, r2y = 0.0, r2z = 0.0;
  double s1 = this->FindVanishPoint(c0, c1, c2, c3, v1x, v1y, side1, r1x, r1y, r1z, Tolerance);
  double s2 = this->FindVanishPoint(c0, c2, c1, c3, v2x, v2y, side2, r2x, r2y, r2z, Tolerance);
  if (std::fabs(s1) > Tolerance && std::fabs(s2) > Tolerance && v1x * v2x + v1y * v2y >= 0.0)
  {
    // No focal length makes the two directions orthogonal: keep the
    // stronger vanishing point, lay the other axis into the image plane.
    if (std::fabs(s1) <= std::fabs(s2))
    {
      s1 = 0.0;
      PureRotationAlongOneAxis(c1.Getx() - c0.Getx(), c1.Gety() - c0.Gety(), c3.Getx() - c2.Getx(),
                               c3.Gety() - c2.Gety(), r1x, r1y, r1z);
    }
    else
    {
      s2 = 0.0;
      PureRotationAlongOneAxis(c2.Getx() - c0.Getx(), c2.Gety() - c0.Gety(), c3.Getx() - c1.Getx(),
                               c3.Gety() - c1.Gety(), r2x, r2y, r2z);
    }
  }
  double f = 1.0;
  bool const strong1 = std::fabs(s1) >= Tolerance;
  bool const strong2 = std::fabs(s2) >= Tolerance;
  if (strong1 && strong2)
  {
    f = std::sqrt(-(v1x * v2x + v1y * v2y));
    r1x = side1 * v1x;
    r1y = side1 * v1y;
    r1z = side1 * f;
    Normalize(r1x, r1y, r1z);
    r2x = side2 * v2x;
    r2y = side2 * v2y;
    r2z = side2 * f;
    Normalize(r2x, r2y, r2z);
  }
  else if (strong1)
  {
    Vector2 const &X0 = rect.GetPoint(0);
    Vector2 const &X1 = rect.GetPoint(1);
    Vector2 const &X2 = rect.GetPoint(2);
    Vector2 const &X3 = rect.GetPoint(3);
    double o4 = 0.0;
    if (!this->OneWayVanishPoint(v1x, v1y, r2x, r2y, 0.0, c2.Getx() - c0.Getx(),
                                 c2.Gety() - c0.Gety(), X2.Gety() - X0.Gety(), X0.Getx(),
                                 c3.Getx() - c1.Getx(), c3.Gety() - c1.Gety(),
                                 X3.Gety() - X1.Gety(), X1.Getx(), r1x, r1y, r1z, f, o4, Tolerance))
    {
      PureRotationAlongOneAxis(c1.Getx() - c0.Getx(), c1.Gety() - c0.Gety(), c3.Getx() - c2.Getx(),
                               c3.Gety() - c2.Gety(), r1x, r1y, r1z);
      f = 1.0;
    }
  }
  else if (strong2)
  {
    Vector2 const &X0 = rect.GetPoint(0);
    Vector2 const &X1 = rect.GetPoint(1);
    Vector2 const &X2 = rect.GetPoint(2);
    Vector2 const &X3 = rect.GetPoint(3);
    double o4 = 0.0;
    if (!this->OneWayVanishPoint(v2x, v2y, r1x, r1y, 0.0, c1.Getx() - c0.Getx(),
                                 c1.Gety() - c0.Gety(), X1.Getx() - X0.Getx(), X0.Gety(),
                                 c3.Getx() - c2.Getx(), c3.Gety() - c2.Gety(),
                                 X3.Getx() - X2.Getx(), X2.Gety(), r2x, r2y, r2z, f, o4, Tolerance))
    {
      PureRotationAlongOneAxis(c2.Getx() - c0.Getx(), c2.Gety() - c0.Gety(), c3.Getx() - c1.Getx(),
                               c3.Gety() - c1.Gety(), r2x, r2y, r2z);
      f = 1.0;
    }
  }
  kvxMessageMacro(<< "focal length found " << f);
  if (m_KnownFocalLength > 0.0f)
  {
    f = m_KnownFocalLength;
  }
  kvxErrorMacro(<< "Quick hack to look at some stuff");
  this->OneWayPoorGuess(r1x, r1y);
  double t[3] = {0.0, 0.0, 0.0};
  this->InitializeTranslation(r1x, r1y, r1z, r2x, r2y, r2z, f, t[0], t[1], t[2]);
  // R = [r1 r2 r1 x r2], columns.
  double const r3x = r1y * r2z - r1z * r2y;
  double const r3y = r1z * r2x - r1x * r2z;
  double const r3z = r1x * r2y - r1y * r2x;
  double const r[3][3] = {{r1x, r2x, r3x}, {r1y, r2y, r3y}, {r1z, r2z, r3z}};
  for (auto const &row : r)
  {
    kvxMessageMacro(<< row[0] << " " << row[1] << " " << row[2]);
  }
  double q[3];
  Matrix3x3::MatrixToQuaternion(r, q);
  double const qq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
  if (qq > 1.0)
  {
    double const root = std::sqrt(qq);
    for (double &c : q)
    {
      c /= root;
    }
  }
  double const values[7] = {q[0], q[1], q[2], t[0], t[1], t[2], f};
  for (int i = 0; i < 7; ++i)
  {
    p[i] = values[i];
  }
  m_Warp->SetParameters(p);
}

void FindKeystoneParameters::InitializeTranslation(double const &r1x, double const &r1y,
                                                   double const &r1z, double const &r2x,
                                                   double const &r2y, double const &r2z,
                                                   double const &f, double &tx, double &ty,
                                                   double &tz)
{
  if (m_Ratio < 0.0f)
  {
    double scale = 1.0;
    InitializeTranslationAndScale(m_Warp, r1x, r1y, r1z, r2x, r2y, r2z, f, tx, ty, tz, scale);
    m_Warp->SetRatio(static_cast<float>(scale));
    return;
  }
  InitializeTranslationKnownRatio(
      m_Warp->GetCameraPoints().GetPoints(), m_Warp->GetRectPoints().GetPoints(),
      m_Warp->GetCenterX(), m_Warp->GetCenterY(), r1x, r1y, r1z, r2x, r2y, r2z, f, tx, ty, tz);
}

void FindKeystoneParameters::InitializeTranslationKnownRatio(
    Vector2 const *cam, Vector2 const *rect, double const &cx, double const &cy, double const &r1x,
    double const &r1y, double const &r1z, double const &r2x, double const &r2y, double const &r2z,
    double const &f, double &tx, double &ty, double &tz)
{
  // a (X r1z + Y r2z + tz) = X r1x + Y r2x + tx, and b likewise: unknowns
  // (tz, tx, ty).
  std::vector<double> a;
  std::vector<double> b;
  for (int i = 0; i < 4; ++i)
  {
    double const u = (cam[i].Getx() - cx) / f;
    double const v = (cam[i].Gety() - cy) / f;
    double const X = rect[i].Getx();
    double const Y = rect[i].Gety();
    double const s = X * r1z + Y * r2z;
    a.insert(a.end(), {u, -1.0, 0.0});
    b.push_back(X * r1x + Y * r2x - u * s);
    a.insert(a.end(), {v, 0.0, -1.0});
    b.push_back(X * r1y + Y * r2y - v * s);
  }
  double x[3] = {0.0, 0.0, 0.0};
  SolveLeastSquares(a, b, 3, x);
  tz = x[0];
  tx = x[1];
  ty = x[2];
}

void FindKeystoneParameters::InitializeTranslationAndScale(FourPointKeystoneWarp *warp,
                                                           double const &r1x, double const &r1y,
                                                           double const &r1z, double const &r2x,
                                                           double const &r2y, double const &r2z,
                                                           double const &f, double &tx, double &ty,
                                                           double &tz, double &scale)
{
  // As the known-ratio case with the x scale k of the rectangle as a fourth
  // unknown: (tz, tx, ty, k).
  Vector2 const *cam = warp->GetCameraPoints().GetPoints();
  Vector2 const *rect = warp->GetRectPoints().GetPoints();
  double const cx = warp->GetCenterX();
  double const cy = warp->GetCenterY();
  std::vector<double> a;
  std::vector<double> b;
  for (int i = 0; i < 4; ++i)
  {
    double const u = (cam[i].Getx() - cx) / f;
    double const v = (cam[i].Gety() - cy) / f;
    double const X = rect[i].Getx();
    double const Y = rect[i].Gety();
    a.insert(a.end(), {u, -1.0, 0.0, u * X * r1z - X * r1x});
    b.push_back(Y * r2x - u * Y * r2z);
    a.insert(a.end(), {v, 0.0, -1.0, v * X * r1z - X * r1y});
    b.push_back(Y * r2y - v * Y * r2z);
  }
  double x[4] = {0.0, 0.0, 0.0, 1.0};
  SolveLeastSquares(a, b, 4, x);
  tz = x[0];
  tx = x[1];
  ty = x[2];
  scale = x[3];
}

void FindKeystoneParameters::ArbitraryMatrixGuess(Vector2 const *cam, Vector2 const *rect,
                                                  double const &cx, double const &cy, double *z)
{
  NRMat<double> m(8, 8);
  NRVec<double> v(8);
  for (int i = 0; i < 4; ++i)
  {
    double const u = cam[i].Getx() - cx;
    double const w = cam[i].Gety() - cy;
    double const X = rect[i].Getx();
    double const Y = rect[i].Gety();
    double const first[8] = {u * X, u * Y, -X, -Y, -1.0, 0.0, 0.0, 0.0};
    double const second[8] = {w * X, w * Y, 0.0, 0.0, 0.0, -X, -Y, -1.0};
    for (int j = 0; j < 8; ++j)
    {
      m[2 * i][j] = first[j];
      m[2 * i + 1][j] = second[j];
    }
    v[2 * i] = -u;
    v[2 * i + 1] = -w;
  }
  SmoothCorrespondencesPolynomial::InPlaceSolve(&v, &m, 8);
  for (int j = 0; j < 8; ++j)
  {
    z[j] = v[j];
  }
  kvxMessageMacro(<< z[2] << " " << z[3] << " " << z[4]);
  kvxMessageMacro(<< z[5] << " " << z[6] << " " << z[7]);
  kvxMessageMacro(<< z[0] << " " << z[1] << " " << 1);
}

void FindKeystoneParameters::ArbitraryMatrixGuess(GeneralizedMatrixKeystoneWarp *warp)
{
  double z[8];
  ArbitraryMatrixGuess(warp->GetCameraPoints().GetPoints(), warp->GetRectPoints().GetPoints(),
                       warp->GetCenterX(), warp->GetCenterY(), z);
  warp->SetParameters(z[2], z[3], z[5], z[6], z[0], z[1], z[4], z[7], 1.0);
}

void FindKeystoneParameters::FindCameraHomographyGivenCorrespondences(
    Vector2 const *p1, Vector2 const *p2, Vector2 const &c1, Vector2 const &c2, int const &n,
    GeneralizedMatrixKeystoneWarp *warp)
{
  std::vector<double> a;
  std::vector<double> b;
  for (int i = 0; i < n; ++i)
  {
    double const x = p1[i].Getx() - c1.Getx();
    double const y = p1[i].Gety() - c1.Gety();
    double const u = p2[i].Getx() - c2.Getx();
    double const v = p2[i].Gety() - c2.Gety();
    a.insert(a.end(), {x, y, 1.0, 0.0, 0.0, 0.0, -x * u, -y * u});
    b.push_back(u);
    a.insert(a.end(), {0.0, 0.0, 0.0, x, y, 1.0, -x * v, -y * v});
    b.push_back(v);
  }
  double h[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  SolveLeastSquares(a, b, 8, h);
  warp->SetParameters(h[0], h[1], h[3], h[4], h[6], h[7], h[2], h[5], 1.0);
}

void FindKeystoneParameters::ArbitraryMatrixGuessC(GeneralizedMatrixKeystoneWarp **warps,
                                                   int const &n)
{
  // Unknowns: s0, s1, s2 shared, then w0..w4 of warp k at 3 + 5k.
  int const p = 5 * n + 3;
  std::vector<double> a;
  std::vector<double> b;
  for (int k = 0; k < n; ++k)
  {
    GeneralizedMatrixKeystoneWarp const *warp = warps[k];
    Vector2 const *cam = warp->GetCameraPoints().GetPoints();
    Vector2 const *rect = warp->GetRectPoints().GetPoints();
    for (int i = 0; i < 4; ++i)
    {
      double const u = cam[i].Getx() - warp->GetCenterX();
      double const v = cam[i].Gety() - warp->GetCenterY();
      double const X = rect[i].Getx();
      double const Y = rect[i].Gety();
      size_t const row = a.size();
      a.resize(row + 2 * static_cast<size_t>(p), 0.0);
      double *first = &a[row];
      double *second = first + p;
      int const w = 3 + 5 * k;
      first[0] = -Y;
      first[2] = u * Y;
      first[w] = u * X;
      first[w + 1] = -X;
      first[w + 2] = -1.0;
      b.push_back(-u);
      second[1] = -Y;
      second[2] = v * Y;
      second[w] = v * X;
      second[w + 3] = -X;
      second[w + 4] = -1.0;
      b.push_back(-v);
    }
  }
  std::vector<double> x(static_cast<size_t>(p), 0.0);
  SolveLeastSquares(a, b, p, x.data());
  for (int k = 0; k < n; ++k)
  {
    double const *w = &x[3 + 5 * static_cast<size_t>(k)];
    warps[k]->SetParameters(w[1], x[0], w[3], x[1], w[0], x[2], w[2], w[4], 1.0);
  }
}

double FindKeystoneParameters::LengthSquared(double const *g)
{
  double sum = 0.0;
  for (int i = 0; i < 6; ++i)
  {
    sum += g[i] * g[i];
  }
  return sum;
}

void FindKeystoneParameters::FindCentroid(Vector2 const *p, unsigned const &n, double *c)
{
  c[0] = 0.0;
  c[1] = 0.0;
  for (unsigned i = 0; i < n; ++i)
  {
    c[0] += p[i].Getx();
    c[1] += p[i].Gety();
  }
  c[0] /= n;
  c[1] /= n;
}

double FindKeystoneParameters::FindRadius(Vector2 const *p, unsigned const &n, double const *c)
{
  double sum = 0.0;
  for (unsigned i = 0; i < n; ++i)
  {
    double const dx = p[i].Getx() - c[0];
    double const dy = p[i].Gety() - c[1];
    sum += dx * dx + dy * dy;
  }
  return std::sqrt(sum / n);
}

void FindKeystoneParameters::InitializeGuessOld(double *p)
{
  Vector2 const *cam = m_Warp->GetCameraPoints().GetPoints();
  Vector2 const *rect = m_Warp->GetRectPoints().GetPoints();
  double cc[2];
  double rc[2];
  FindCentroid(cam, 4, cc);
  FindCentroid(rect, 4, rc);
  double const s = FindRadius(rect, 4, rc) / FindRadius(cam, 4, cc);
  double const values[7] = {0.0,
                            0.0,
                            1.0,
                            rc[0] - s * (cc[0] - m_Warp->GetCenterX()),
                            rc[1] - s * (cc[1] - m_Warp->GetCenterY()),
                            s,
                            1.0};
  for (int i = 0; i < 7; ++i)
  {
    p[i] = values[i];
  }
  kvxMessageMacro(<< "InitialGuess: "
                  << " quat[0] " << p[0] << " quat[1] " << p[1] << " quat[2] " << p[2]
                  << " Trans[0] " << p[3] << " Trans[1] " << p[4] << " Trans[2] " << p[5]);
  m_Warp->SetParameters(p);
}

void FindKeystoneParameters::CalculateHelper(double const &f0, double const *g, double *x,
                                             FourPointKeystoneWarp *warp)
{
  double const length = LengthSquared(g);
  if (!(length > 0.0))
  {
    kvxWarningMacro(<< "No gradient to search along");
    return;
  }
  double trial[7];
  warp->GetParameters(trial);
  // The value of the warp at x - step g (the focal length held).
  auto valueAt = [&](double step)
  {
    for (int j = 0; j < 6; ++j)
    {
      trial[j] = x[j] - step * g[j];
    }
    warp->SetParameters(trial);
    return warp->EvalFunc();
  };
  double const base = 1e-5 * f0 / length;
  double best = f0;
  int selected = 0;
  bool exploded = false;
  for (int i = 0; i < 15; ++i)
  {
    double const value = valueAt(base * std::pow(10.0, i));
    if (value < best)
    {
      best = value;
      selected = i;
    }
    kvxMessageMacro(<< "func value " << value);
    auto picture = SmartPointer<Data2D<unsigned char, 1>>::Take(warp->VisualizeAgreement());
    char name[32];
    std::snprintf(name, sizeof(name), "keystone%d.tif", i);
    std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
    ImageWriter::Write(file.c_str(), picture.Get());
    if (value > 10.0 * best)
    {
      exploded = true;
      break;
    }
  }
  if (!exploded)
  {
    kvxWarningMacro(<< "did not find explosion!");
  }
  kvxMessageMacro(<< "selected step : " << selected << "min was" << best);
  double step = base * std::pow(10.0, selected);
  double gain = 0.5;
  for (int round = 0; round < 10; ++round)
  {
    double const c = valueAt((1.0 + gain) * step);
    double const b = valueAt((1.0 - gain) * step);
    if (b > c && c < best)
    {
      best = c;
      step *= 1.0 + gain;
    }
    else if (b < c && b < best)
    {
      best = b;
      step *= 1.0 - gain;
    }
    else
    {
      gain *= 0.5;
    }
    kvxMessageMacro(<< ": min func value" << best << "stepsize " << step << " gain " << gain);
  }
  for (int j = 0; j < 6; ++j)
  {
    x[j] -= step * g[j];
  }
}

int FindKeystoneParameters::AddXEq(NRMat<double> *m, NRVec<double> *v, int const &k,
                                   double const &a)
{
  if (k != 0 && k != 2 && k != 3 && k != 5)
  {
    kvxErrorMacro(<< "should not be called");
    return KVX_FAILURE;
  }
  Vector2 const *cam = m_Warp->GetCameraPoints().GetPoints();
  Vector2 const *rect = m_Warp->GetRectPoints().GetPoints();
  for (int i = 0; i < 4; ++i)
  {
    double const u = cam[i].Getx() - m_Warp->GetCenterX();
    double const X = rect[i].Getx();
    double const Y = rect[i].Gety();
    double const e[7] = {-1.0, 0.0, u, -Y, 0.0, u * Y, 0.0};
    for (int j = 0; j < 7; ++j)
    {
      (*m)[k][j] += e[k] * e[j];
    }
    (*v)[k] += e[k] * X * a;
  }
  return KVX_SUCCESS;
}

int FindKeystoneParameters::AddYEq(NRMat<double> *m, NRVec<double> *v, int const &k,
                                   double const &b)
{
  if (k != 1 && k != 2 && k != 4 && k != 5)
  {
    kvxErrorMacro(<< "Should not be called");
    return KVX_FAILURE;
  }
  Vector2 const *cam = m_Warp->GetCameraPoints().GetPoints();
  Vector2 const *rect = m_Warp->GetRectPoints().GetPoints();
  for (int i = 0; i < 4; ++i)
  {
    double const w = cam[i].Gety() - m_Warp->GetCenterY();
    double const X = rect[i].Getx();
    double const Y = rect[i].Gety();
    double const e[7] = {0.0, -1.0, w, 0.0, -Y, w * Y, 0.0};
    for (int j = 0; j < 7; ++j)
    {
      (*m)[k][j] += e[k] * e[j];
    }
    (*v)[k] += e[k] * X * b;
  }
  return KVX_SUCCESS;
}

void FindKeystoneParameters::OneWayPoorGuess(double const &a, double const &b)
{
  NRMat<double> m(0.0, 7, 7);
  NRVec<double> v(0.0, 7);
  for (int k : {0, 2, 3, 5})
  {
    if (this->AddXEq(&m, &v, k, a))
    {
      return;
    }
  }
  for (int k : {1, 2, 4, 5})
  {
    if (this->AddYEq(&m, &v, k, b))
    {
      return;
    }
  }
  // The constraint a z3 + b z4 = 0 with its multiplier z6.
  m[3][6] = a;
  m[6][3] = a;
  m[4][6] = b;
  m[6][4] = b;
  v[6] = 0.0;
  SmoothCorrespondencesPolynomial::DebugPrintMatrix(&m);
  SmoothCorrespondencesPolynomial::DebugPrintVector(&v);
  if (SmoothCorrespondencesPolynomial::InPlaceSolve(&v, &m, 7) != 0)
  {
    return;
  }
  kvxMessageMacro(<< a << " " << v[3] << " " << v[0]);
  kvxMessageMacro(<< b << " " << v[4] << " " << v[1]);
  kvxMessageMacro(<< 0 << " " << v[5] << " " << v[2]);
  kvxMessageMacro(<< "lamda: " << v[6]);
  kvxMessageMacro(<< " Done?");
}

void FindKeystoneParameters::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Ratio: " << m_Ratio << "\n";
  os << indent << "Corners: " << m_ProjectedCameraCorners.GetPoint(0) << " "
     << m_ProjectedCameraCorners.GetPoint(1) << " " << m_ProjectedCameraCorners.GetPoint(2) << " "
     << m_ProjectedCameraCorners.GetPoint(3) << "\n";
  PrintObjectField(os, indent, "Warp: ", m_Warp);
}
} // namespace kvx
