#include "kvxSmoothCorrespondencesPolynomial.h"

#include "kvxLuDecomposition.h"
#include "kvxReportNumericalError.h"

#include <sstream>
#include <vector>

namespace kvx
{
namespace
{
int const NumTerms = 10;

// x^3, x^2 y, x y^2, y^3, x^2, x y, y^2, x, y, 1.
void Terms(double x, double y, double *t)
{
  t[0] = x * x * x;
  t[1] = x * x * y;
  t[2] = x * y * y;
  t[3] = y * y * y;
  t[4] = x * x;
  t[5] = x * y;
  t[6] = y * y;
  t[7] = x;
  t[8] = y;
  t[9] = 1.0;
}

double Evaluate(double const *c, double x, double y)
{
  double t[NumTerms];
  Terms(x, y, t);
  double sum = 0.0;
  for (int k = 0; k < NumTerms; ++k)
  {
    sum += c[k] * t[k];
  }
  return sum;
}

bool IsKnown(Vector2 const &p)
{
  return p.Getx() != -5.0f || p.Gety() != -5.0f;
}
} // namespace

void SmoothCorrespondencesPolynomial::Update()
{
  if (!this->CheckInputs(1, false))
  {
    return;
  }
  int const nx = m_MeasurementGrid->GetNumx();
  int const ny = m_MeasurementGrid->GetNumy();
  int const x0 = nx / 2;
  int const y0 = ny / 2;
  Vector2 *points = m_Correspondences->GetDataPointer();

  // One design row per known node, in row order.
  std::vector<double> design;
  std::vector<double> xs;
  std::vector<double> ys;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      Vector2 const &p = points[j * nx + i];
      if (!IsKnown(p))
      {
        continue;
      }
      double t[NumTerms];
      Terms(i - x0, j - y0, t);
      design.insert(design.end(), t, t + NumTerms);
      xs.push_back(p.Getx());
      ys.push_back(p.Gety());
    }
  }
  int const known = static_cast<int>(xs.size());
  if (known < NumTerms)
  {
    // An underdetermined cubic would fill the grid with arbitrary values.
    std::ostringstream text;
    text << "Only " << known << " known points for a cubic polynomial of " << NumTerms << " terms";
    ReportNumericalError(text.str().c_str());
    return;
  }

  NRMat<double> normal(NumTerms, NumTerms);
  NRVec<double> rhsX(NumTerms);
  NRVec<double> rhsY(NumTerms);
  FillInLeastSquaresMatrix(&normal, NumTerms, known, design.data());
  FillInLeastSquaresRHS(&rhsX, NumTerms, known, design.data(), xs.data());
  FillInLeastSquaresRHS(&rhsY, NumTerms, known, design.data(), ys.data());
  NRVec<int> index(NumTerms);
  double parity;
  if (ludcmp(normal, index, parity) != 0)
  {
    return;
  }
  lubksb(normal, index, rhsX);
  lubksb(normal, index, rhsY);
  for (int k = 0; k < NumTerms; ++k)
  {
    m_XPolynomial[k] = rhsX[k];
    m_YPolynomial[k] = rhsY[k];
  }

  std::ostringstream xLine;
  std::ostringstream yLine;
  for (int k = 0; k < NumTerms; ++k)
  {
    xLine << m_XPolynomial[k] << " ";
    yLine << m_YPolynomial[k] << " ";
  }
  kvxMessageAtLineMacro(137, << "x: x^3 x^2y xy^2 y^3 x^2 xy y^2 x y 1: " << xLine.str());
  kvxMessageAtLineMacro(149, << "y: x^3 x^2y xy^2 y^3 x^2 xy y^2 x y 1: " << yLine.str());

  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      Vector2 &p = points[j * nx + i];
      kvxMessageAtLineMacro(158, << " i,j, old : " << i << " " << j << " " << p.Getx() << " "
                                 << p.Gety());
      double u, v;
      this->CalculateCorrespondence(i, j, x0, y0, u, v);
      p.Setx(static_cast<float>(u));
      p.Sety(static_cast<float>(v));
      kvxMessageAtLineMacro(167, << " i,j, new : " << i << " " << j << " " << p.Getx() << " "
                                 << p.Gety());
    }
  }
}

void SmoothCorrespondencesPolynomial::CalculateCorrespondence(double const &x, double const &y,
                                                              int const &x0, int const &y0,
                                                              double &outX, double &outY) const
{
  outX = Evaluate(m_XPolynomial, x - x0, y - y0);
  outY = Evaluate(m_YPolynomial, x - x0, y - y0);
}

void SmoothCorrespondencesPolynomial::CalculateCorrespondence(int const &x, int const &y,
                                                              int const &x0, int const &y0,
                                                              double &outX, double &outY) const
{
  outX = Evaluate(m_XPolynomial, x - x0, y - y0);
  outY = Evaluate(m_YPolynomial, x - x0, y - y0);
}

void SmoothCorrespondencesPolynomial::FillInLeastSquaresMatrix(NRMat<double> *m, int const &p,
                                                               int const &n, double const *a)
{
  // M[i][c] = sum_k A[k][c] A[k][i].
  for (int i = 0; i < p; ++i)
  {
    for (int c = 0; c < p; ++c)
    {
      double sum = 0.0;
      for (int k = 0; k < n; ++k)
      {
        sum += a[k * p + c] * a[k * p + i];
      }
      (*m)[i][c] = sum;
    }
  }
}

void SmoothCorrespondencesPolynomial::FillInLeastSquaresRHS(NRVec<double> *v, int const &p,
                                                            int const &n, double const *a,
                                                            double const *b)
{
  for (int i = 0; i < p; ++i)
  {
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
    {
      sum += a[k * p + i] * b[k];
    }
    (*v)[i] = sum;
  }
}

int SmoothCorrespondencesPolynomial::InPlaceSolve(NRVec<double> *v, NRMat<double> *m, int const &n)
{
  if (!v || !m || m->nrows() != n || m->ncols() != n || v->size() < n)
  {
    return ReportNumericalFailure("InPlaceSolve: mismatched matrix and vector sizes");
  }
  NRVec<int> index(n);
  double parity;
  if (int const err = ludcmp(*m, index, parity))
  {
    return err;
  }
  SolveWithLu(*m, index, *v);
  return 0;
}

void SmoothCorrespondencesPolynomial::DebugPrintMatrix(NRMat<double> *m)
{
  if (!m)
  {
    return;
  }
  for (int r = 0; r < m->nrows(); ++r)
  {
    std::ostringstream line;
    for (int c = 0; c < m->ncols(); ++c)
    {
      line << (*m)[r][c] << " ";
    }
    kvxMessageAtLineMacro(212, << line.str());
  }
}

void SmoothCorrespondencesPolynomial::DebugPrintVector(NRVec<double> *v)
{
  if (!v)
  {
    return;
  }
  std::ostringstream line;
  for (int i = 0; i < v->size(); ++i)
  {
    line << (*v)[i] << " ";
  }
  kvxMessageAtLineMacro(226, << line.str());
}
} // namespace kvx
