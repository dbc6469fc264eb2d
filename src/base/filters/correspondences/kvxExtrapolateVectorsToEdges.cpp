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

float ExtrapolateVectorsToEdges::FirstColumnReach() const
{
  return (m_MeasurementGrid->GetPointx(0) - m_FirstColumnx) / m_MeasurementGrid->GetSpacex();
}

float ExtrapolateVectorsToEdges::LastColumnReach() const
{
  return (m_LastColumnx - m_MeasurementGrid->GetPointx(m_MeasurementGrid->GetNumx() - 1)) /
         m_MeasurementGrid->GetSpacex();
}

float ExtrapolateVectorsToEdges::FirstRowReach() const
{
  return (m_MeasurementGrid->GetPointy(0) - m_FirstRowy) / m_MeasurementGrid->GetSpacey();
}

float ExtrapolateVectorsToEdges::LastRowReach() const
{
  return (m_LastRowy - m_MeasurementGrid->GetPointy(m_MeasurementGrid->GetNumy() - 1)) /
         m_MeasurementGrid->GetSpacey();
}

int ExtrapolateVectorsToEdges::BorderLines(float const &reach) const
{
  if (!m_SubdivideBorders || !(reach > 1.5f) || !(reach < 1e4f))
  {
    return 1;
  }
  return static_cast<int>(std::lround(reach));
}

int ExtrapolateVectorsToEdges::Setup()
{
  int const nx = m_MeasurementGrid->GetNumx();
  int const ny = m_MeasurementGrid->GetNumy();
  int const w = GetEnlargedNumx();
  int const h = GetEnlargedNumy();
  int const left = BorderLines(FirstColumnReach());
  int const top = BorderLines(FirstRowReach());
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
      out[(j + top) * w + i + left] = in[j * nx + i];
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
  if (!m_CurvedBorders)
  {
    ExtrapolateLine(p, w, w, 2 * w, firstRow, 1);
    ExtrapolateLine(p + (h - 1) * w, w, -w, -2 * w, lastRow, 1);
    ExtrapolateLine(p, h, 1, 2, firstColumn, w);
    ExtrapolateLine(p + (w - 1), h, -1, -2, lastColumn, w);
    return;
  }
  int const ny = g.GetNumy();
  int const nx = g.GetNumx();
  ExtrapolateCurvedLine(p, w, w, ny, firstRow, 1);
  ExtrapolateCurvedLine(p + (h - 1) * w, w, -w, ny, lastRow, 1);
  ExtrapolateCurvedLine(p, h, 1, nx, firstColumn, w);
  ExtrapolateCurvedLine(p + (w - 1), h, -1, nx, lastColumn, w);
}

Vector2 ExtrapolateVectorsToEdges::CurvedPoint(Vector2 const *points, int const &edge,
                                               int const &inward, int const &lines,
                                               double const &reach, double const &factor,
                                               bool const &cubic)
{
  Vector2 const a = points[edge];
  if (lines < 2 || !a.IsInitialized())
  {
    return Vector2();
  }
  Vector2 const next = points[edge + inward];
  int step = std::max(1, static_cast<int>(std::floor(reach + 0.5)));
  while (step > 1 && 2 * step + 1 > lines)
  {
    --step;
  }
  if (lines >= 3 && reach >= 0.0)
  {
    Vector2 const b = points[edge + step * inward];
    Vector2 const c = points[edge + 2 * step * inward];
    if (b.IsInitialized() && c.IsInitialized())
    {
      double const s = step;
      double const wa = (factor + s) * (factor + 2.0 * s) / (2.0 * s * s);
      double const wb = -factor * (factor + 2.0 * s) / (s * s);
      double const wc = factor * (factor + s) / (2.0 * s * s);
      double const px = wa * a.Getx() + wb * b.Getx() + wc * c.Getx();
      double const py = wa * a.Gety() + wb * b.Gety() + wc * c.Gety();
      Vector2 const d =
          cubic && 3 * step + 1 <= lines ? points[edge + 3 * step * inward] : Vector2();
      if (d.IsInitialized())
      {
        // The cubic's third-order term against the parabola's second-order
        // one (the parabola against the straight line through a and b):
        // the term is taken only while the terms shrink fast, as on a
        // smooth bend; a line the measurement bent on its own makes it grow.
        // Half the second-order term let through more of the crown's
        // corners, some of them worse (1.80 px against 1.68).
        double const t = factor / s;
        double const wd = -t * (t + 1.0) * (t + 2.0) / 6.0;
        double const third[2] = {
            wd * (double(d.Getx()) - 3.0 * c.Getx() + 3.0 * b.Getx() - a.Getx()),
            wd * (double(d.Gety()) - 3.0 * c.Gety() + 3.0 * b.Gety() - a.Gety())};
        double const second[2] = {px - (a.Getx() + t * (double(a.Getx()) - b.Getx())),
                                  py - (a.Gety() + t * (double(a.Gety()) - b.Gety()))};
        if (std::hypot(third[0], third[1]) <= 0.25 * std::hypot(second[0], second[1]))
        {
          return Vector2(static_cast<float>(px + third[0]), static_cast<float>(py + third[1]));
        }
      }
      return Vector2(static_cast<float>(px), static_cast<float>(py));
    }
  }
  if (next.IsInitialized())
  {
    return a + (a - next) * static_cast<float>(factor);
  }
  return Vector2();
}

void ExtrapolateVectorsToEdges::SubdividedExtrapolation()
{
  int const nx = m_MeasurementGrid->GetNumx();
  int const ny = m_MeasurementGrid->GetNumy();
  int const w = GetEnlargedNumx();
  int const h = GetEnlargedNumy();
  float const reach[4] = {FirstColumnReach(), LastColumnReach(), FirstRowReach(), LastRowReach()};
  int const left = BorderLines(reach[0]);
  int const right = BorderLines(reach[1]);
  int const top = BorderLines(reach[2]);
  int const bottom = BorderLines(reach[3]);
  Vector2 *p = m_ExtrapolatedCorrespondences->GetDataPointer();
  // Rows first, along the grid's columns; then every row, the new ones too,
  // along x, which fills the corners.
  for (int i = left; i < left + nx; ++i)
  {
    for (int m = 1; m <= top; ++m)
    {
      p[(top - m) * w + i] =
          CurvedPoint(p, top * w + i, w, ny, reach[2], double(reach[2]) * m / top, m_CubicBorders);
    }
    for (int m = 1; m <= bottom; ++m)
    {
      p[(top + ny - 1 + m) * w + i] = CurvedPoint(p, (top + ny - 1) * w + i, -w, ny, reach[3],
                                                  double(reach[3]) * m / bottom, m_CubicBorders);
    }
  }
  for (int j = 0; j < h; ++j)
  {
    for (int m = 1; m <= left; ++m)
    {
      p[j * w + left - m] = CurvedPoint(p, j * w + left, 1, nx, reach[0],
                                        double(reach[0]) * m / left, m_CubicBorders);
    }
    for (int m = 1; m <= right; ++m)
    {
      p[j * w + left + nx - 1 + m] = CurvedPoint(p, j * w + left + nx - 1, -1, nx, reach[1],
                                                 double(reach[1]) * m / right, m_CubicBorders);
    }
  }
}

float ExtrapolateVectorsToEdges::GetPointx(int const &i) const
{
  if (m_SubdivideBorders)
  {
    int const left = BorderLines(FirstColumnReach());
    int const right = BorderLines(LastColumnReach());
    int const nx = m_MeasurementGrid->GetNumx();
    float const sx = m_MeasurementGrid->GetSpacex();
    if (i == 0)
    {
      return m_FirstColumnx;
    }
    if (i == GetEnlargedNumx() - 1)
    {
      return m_LastColumnx;
    }
    if (i < left)
    {
      return m_MeasurementGrid->GetPointx(0) - FirstColumnReach() * float(left - i) / left * sx;
    }
    if (i >= left + nx)
    {
      return m_MeasurementGrid->GetPointx(nx - 1) +
             LastColumnReach() * float(i - (left + nx - 1)) / right * sx;
    }
    return m_MeasurementGrid->GetOffsetx() + static_cast<float>(i - left) * sx;
  }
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
  if (m_SubdivideBorders)
  {
    int const top = BorderLines(FirstRowReach());
    int const bottom = BorderLines(LastRowReach());
    int const ny = m_MeasurementGrid->GetNumy();
    float const sy = m_MeasurementGrid->GetSpacey();
    if (j == 0)
    {
      return m_FirstRowy;
    }
    if (j == GetEnlargedNumy() - 1)
    {
      return m_LastRowy;
    }
    if (j < top)
    {
      return m_MeasurementGrid->GetPointy(0) - FirstRowReach() * float(top - j) / top * sy;
    }
    if (j >= top + ny)
    {
      return m_MeasurementGrid->GetPointy(ny - 1) +
             LastRowReach() * float(j - (top + ny - 1)) / bottom * sy;
    }
    return m_MeasurementGrid->GetOffsety() + static_cast<float>(j - top) * sy;
  }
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
  if (m_SubdivideBorders)
  {
    SubdividedExtrapolation();
  }
  else
  {
    LinearExtrapolation();
  }
  CreateTriangleMesh(m_TriMesh);
}

void ExtrapolateVectorsToEdges::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "FirstColumnx " << m_FirstColumnx << "\n";
  os << indent << "LastColumnx " << m_LastColumnx << "\n";
  os << indent << "FirstRowy " << m_FirstRowy << "\n";
  os << indent << "LastRowy  " << m_LastRowy << "\n";
  os << indent << "SubdivideBorders " << m_SubdivideBorders << "\n";
  os << indent << "CubicBorders " << m_CubicBorders << "\n";
  PrintObjectField(os, indent, "MeasurementGrid: ", m_MeasurementGrid);
  PrintObjectField(os, indent, "Correspondences: ", m_Correspondences);
  PrintObjectField(os, indent, "TriMesh: ", m_TriMesh);
  PrintObjectField(os, indent, "ExtrapolatedCorrespondences: ", m_ExtrapolatedCorrespondences);
}
} // namespace kvx
