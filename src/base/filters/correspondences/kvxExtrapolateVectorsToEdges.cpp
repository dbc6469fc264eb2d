#include "kvxExtrapolateVectorsToEdges.h"

#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
ExtrapolateVectorsToEdges::ExtrapolateVectorsToEdges()
{
  m_TriMesh = RectilinearConnectivityTriangleMesh::New();
}

ExtrapolateVectorsToEdges::~ExtrapolateVectorsToEdges()
{
  ReleaseCountedObject(m_MeasurementGrid);
  ReleaseCountedObject(m_Correspondences);
  ReleaseCountedObject(m_TriMesh);
  ReleaseCountedObject(m_ExtrapolatedCorrespondences);
}

bool ExtrapolateVectorsToEdges::CheckInputs() const
{
  if (!m_MeasurementGrid || !m_Correspondences || !m_Correspondences->GetDataPointer())
  {
    kvxErrorMacro(<< "Measurement grid or correspondences not set");
    return false;
  }
  int const nx = m_MeasurementGrid->GetNumx();
  int const ny = m_MeasurementGrid->GetNumy();
  if (nx < 1 || ny < 1)
  {
    kvxErrorMacro(<< "Cannot extend a grid of " << nx << " x " << ny << " points");
    return false;
  }
  if (m_Correspondences->GetNumElements() < static_cast<unsigned int>(nx * ny))
  {
    kvxErrorMacro(<< "Grid of " << nx << " x " << ny << " points has only "
                  << m_Correspondences->GetNumElements() << " correspondences");
    return false;
  }
  return true;
}

int ExtrapolateVectorsToEdges::Setup()
{
  int const nx = m_MeasurementGrid->GetNumx();
  int const ny = m_MeasurementGrid->GetNumy();
  int const w = nx + 2;
  int const h = ny + 2;
  auto points = MakeNew<DataArray<Vector2>>();
  if (!points)
  {
    kvxErrorMacro(<< "Unable to allocate the extrapolated correspondences");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  points->SetNumElements(static_cast<unsigned int>(w * h));
  if (int const err = points->Allocate())
  {
    return err;
  }
  Vector2 const *in = m_Correspondences->GetDataPointer();
  Vector2 *out = points->GetDataPointer();
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      out[(j + 1) * w + i + 1] = in[j * nx + i];
    }
  }
  SetExtrapolatedCorrespondences(points);
  return KVX_SUCCESS;
}

void ExtrapolateVectorsToEdges::ExtrapolateLine(Vector2 *start, int const &count,
                                                int const &nearOffset, int const &farOffset,
                                                double const &factor, int const &stride)
{
  float const f = static_cast<float>(factor);
  for (int k = 0; k < count; ++k)
  {
    Vector2 *p = start + k * stride;
    Vector2 const a = p[nearOffset];
    Vector2 const c = p[farOffset];
    if (a.IsInitialized() && c.IsInitialized())
    {
      *p = a + (a - c) * f;
    }
  }
}

void ExtrapolateVectorsToEdges::ExtrapolateCurvedLine(Vector2 *start, int const &count,
                                                      int const &inward, int const &lines,
                                                      double const &factor, int const &stride)
{
  // A projector's picture reaches the screen through a curved mapping: a
  // straight continuation misses the frame edge by pixels once the border
  // lies a spacing or more beyond the grid. The parabola through three grid
  // lines follows the bend; its lines are about the border's distance apart,
  // so that the measurement noise is not blown up by a long lever.
  int step = std::max(1, static_cast<int>(std::floor(factor + 0.5)));
  while (step > 1 && 2 * step + 1 > lines)
  {
    --step;
  }
  if (lines < 3 || factor < 0.0)
  {
    ExtrapolateLine(start, count, inward, 2 * inward, factor, stride);
    return;
  }
  double const s = step;
  double const wa = (factor + s) * (factor + 2.0 * s) / (2.0 * s * s);
  double const wb = -factor * (factor + 2.0 * s) / (s * s);
  double const wc = factor * (factor + s) / (2.0 * s * s);
  float const f = static_cast<float>(factor);
  for (int k = 0; k < count; ++k)
  {
    Vector2 *p = start + k * stride;
    Vector2 const a = p[inward];
    Vector2 const b = p[(1 + step) * inward];
    Vector2 const c = p[(1 + 2 * step) * inward];
    if (a.IsInitialized() && b.IsInitialized() && c.IsInitialized())
    {
      *p = Vector2(static_cast<float>(wa * a.Getx() + wb * b.Getx() + wc * c.Getx()),
                   static_cast<float>(wa * a.Gety() + wb * b.Gety() + wc * c.Gety()));
    }
    else if (a.IsInitialized() && p[2 * inward].IsInitialized())
    {
      *p = a + (a - p[2 * inward]) * f;
    }
  }
}

void ExtrapolateVectorsToEdges::LinearExtrapolation()
{
  RectilinearGrid const &g = *m_MeasurementGrid;
  int const w = GetEnlargedNumx();
  int const h = GetEnlargedNumy();
  // How many grid spacings each border line lies beyond the outermost grid
  // line.
  float const firstRow = (g.GetPointy(0) - m_FirstRowy) / g.GetSpacey();
  float const lastRow = (m_LastRowy - g.GetPointy(g.GetNumy() - 1)) / g.GetSpacey();
  float const firstColumn = (g.GetPointx(0) - m_FirstColumnx) / g.GetSpacex();
  float const lastColumn = (m_LastColumnx - g.GetPointx(g.GetNumx() - 1)) / g.GetSpacex();

  Vector2 *p = m_ExtrapolatedCorrespondences->GetDataPointer();
  // Rows first; the column passes then fill the corners from the new rows.
  int const ny = g.GetNumy();
  int const nx = g.GetNumx();
  ExtrapolateCurvedLine(p, w, w, ny, firstRow, 1);
  ExtrapolateCurvedLine(p + (h - 1) * w, w, -w, ny, lastRow, 1);
  ExtrapolateCurvedLine(p, h, 1, nx, firstColumn, w);
  ExtrapolateCurvedLine(p + (w - 1), h, -1, nx, lastColumn, w);
}

float ExtrapolateVectorsToEdges::GetPointx(int const &i) const
{
  if (i == 0)
  {
    return m_FirstColumnx;
  }
  if (i == GetEnlargedNumx() - 1)
  {
    return m_LastColumnx;
  }
  return m_MeasurementGrid->GetOffsetx() +
         static_cast<float>(i - 1) * m_MeasurementGrid->GetSpacex();
}

float ExtrapolateVectorsToEdges::GetPointy(int const &j) const
{
  if (j == 0)
  {
    return m_FirstRowy;
  }
  if (j == GetEnlargedNumy() - 1)
  {
    return m_LastRowy;
  }
  return m_MeasurementGrid->GetOffsety() +
         static_cast<float>(j - 1) * m_MeasurementGrid->GetSpacey();
}

int ExtrapolateVectorsToEdges::CreateTriangleMesh(RectilinearConnectivityTriangleMesh *mesh) const
{
  if (!mesh)
  {
    kvxErrorMacro(<< "No triangle mesh to fill");
    return KVX_INVALID_PARAMETERS;
  }
  int const w = GetEnlargedNumx();
  int const h = GetEnlargedNumy();
  mesh->SetNumPoints(w * h);
  mesh->SetNumTriangles(2 * (w - 1) * (h - 1));
  if (int const err = mesh->Allocate())
  {
    return err;
  }
  for (int j = 0; j < h; ++j)
  {
    for (int i = 0; i < w; ++i)
    {
      mesh->AddPoint(j * w + i, GetPointx(i), GetPointy(j));
    }
  }
  mesh->SetNumx(w);
  mesh->SetNumy(h);
  mesh->FillInTriangles();
  return KVX_SUCCESS;
}

void ExtrapolateVectorsToEdges::Update()
{
  if (!CheckInputs() || Setup() != KVX_SUCCESS)
  {
    return;
  }
  LinearExtrapolation();
  CreateTriangleMesh(m_TriMesh);
}

void ExtrapolateVectorsToEdges::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "FirstColumnx " << m_FirstColumnx << "\n";
  os << indent << "LastColumnx " << m_LastColumnx << "\n";
  os << indent << "FirstRowy " << m_FirstRowy << "\n";
  os << indent << "LastRowy  " << m_LastRowy << "\n";
  PrintObjectField(os, indent, "MeasurementGrid: ", m_MeasurementGrid);
  PrintObjectField(os, indent, "Correspondences: ", m_Correspondences);
  PrintObjectField(os, indent, "TriMesh: ", m_TriMesh);
  PrintObjectField(os, indent, "ExtrapolatedCorrespondences: ", m_ExtrapolatedCorrespondences);
}
} // namespace kvx
