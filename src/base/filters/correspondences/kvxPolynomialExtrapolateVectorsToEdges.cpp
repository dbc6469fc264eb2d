#include "kvxPolynomialExtrapolateVectorsToEdges.h"

namespace kvx
{
PolynomialExtrapolateVectorsToEdges::~PolynomialExtrapolateVectorsToEdges()
{
  ReleaseCountedObject(m_Smooth);
}

void PolynomialExtrapolateVectorsToEdges::PolynomialExtrapolation()
{
  RectilinearGrid const &g = *m_MeasurementGrid;
  int const nx = g.GetNumx();
  int const ny = g.GetNumy();
  int const w = nx + 2;
  int const h = ny + 2;
  // The border lines as fractional node indices of the measurement grid.
  double const firstRow = (m_FirstRowy - g.GetOffsety()) / g.GetSpacey();
  double const lastRow = (m_LastRowy - g.GetOffsety()) / g.GetSpacey();
  double const firstColumn = (m_FirstColumnx - g.GetOffsetx()) / g.GetSpacex();
  double const lastColumn = (m_LastColumnx - g.GetOffsetx()) / g.GetSpacex();
  // The smoother's polynomial centre.
  int const x0 = nx / 2;
  int const y0 = ny / 2;

  Vector2 *p = m_ExtrapolatedCorrespondences->GetDataPointer();
  auto put = [&](int i, int j, double xIndex, double yIndex)
  {
    double x = 0.0;
    double y = 0.0;
    m_Smooth->CalculateCorrespondence(xIndex, yIndex, x0, y0, x, y);
    p[j * w + i].Set2Vec(static_cast<float>(x), static_cast<float>(y));
  };
  for (int i = 1; i <= nx; ++i)
  {
    put(i, 0, i - 1, firstRow);
    put(i, h - 1, i - 1, lastRow);
  }
  for (int j = 1; j <= ny; ++j)
  {
    put(0, j, firstColumn, j - 1);
    put(w - 1, j, lastColumn, j - 1);
  }
  put(0, 0, firstColumn, firstRow);
  put(w - 1, 0, lastColumn, firstRow);
  put(0, h - 1, firstColumn, lastRow);
  put(w - 1, h - 1, lastColumn, lastRow);
}

void PolynomialExtrapolateVectorsToEdges::Update()
{
  if (!m_Smooth)
  {
    kvxErrorMacro(<< "No polynomial smoother to extrapolate with");
    return;
  }
  if (!CheckInputs() || Setup() != KVX_SUCCESS)
  {
    return;
  }
  PolynomialExtrapolation();
  CreateTriangleMesh(m_TriMesh);
}

void PolynomialExtrapolateVectorsToEdges::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Smoother: ", m_Smooth);
}
} // namespace kvx
