#include "kvxPointLocator2D.h"

#include "kvxErrorCode.h"
#include "kvxHashTable.h"
#include "kvxVarArray.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace kvx
{
PointLocator2D *PointLocator2D::New()
{
  return new (std::nothrow) PointLocator2D;
}

PointLocator2D::~PointLocator2D()
{
  delete m_Buckets;
}

int PointLocator2D::CellOf(float v, float origin, float size, int n)
{
  float const q = (v - origin) / size;
  if (!(q >= 0.0f)) // negative or NaN
  {
    return -1;
  }
  if (q >= static_cast<float>(n))
  {
    return n;
  }
  return static_cast<int>(std::floor(q));
}

int PointLocator2D::GetHashIndex(Vector2 const &p) const
{
  // A stored point always lies in the box, so its cell is inside the grid;
  // the limits only guard rounding at the far side.
  int const i =
      std::min(std::max(CellOf(p.Getx(), m_Min.Getx(), m_CellSize.Getx(), m_Nx), 0), m_Nx - 1);
  int const j =
      std::min(std::max(CellOf(p.Gety(), m_Min.Gety(), m_CellSize.Gety(), m_Ny), 0), m_Ny - 1);
  return GetHashIndex(i, j);
}

void PointLocator2D::AddPoint(Vector2 const *p)
{
  // A full bucket logs and refuses the point; the locator goes on without it.
  m_Buckets->Insert(GetHashIndex(*p), p);
}

int PointLocator2D::Initialize(Vector2 const *points, int const &count, int const &nx,
                               int const &ny)
{
  delete m_Buckets;
  m_Buckets = nullptr;
  if (nx < 1 || ny < 1 || count < 0 || (count > 0 && !points) ||
      static_cast<int64_t>(nx) * ny > std::numeric_limits<int>::max())
  {
    kvxErrorMacro(<< "Cannot locate " << count << " points in " << nx << " x " << ny << " cells");
    return KVX_INVALID_PARAMETERS;
  }
  m_Nx = nx;
  m_Ny = ny;
  Vector2::GetBoundingBox(points, count, m_Min, m_Max);

  // The factor 1.0001 (not 1) puts the point at the maximum corner in the
  // last cell.
  float const fx = static_cast<float>(1.0001 / m_Nx);
  float const fy = static_cast<float>(1.0001 / m_Ny);
  float width = (m_Max.Getx() - m_Min.Getx()) * fx;
  float height = (m_Max.Gety() - m_Min.Gety()) * fy;
  // Collinear points give a side of zero extent: one cell of unit size then
  // holds that whole side, so every point stays findable.
  if (!(width > 0.0f))
  {
    width = 1.0f;
  }
  if (!(height > 0.0f))
  {
    height = 1.0f;
  }
  m_CellSize.Set2Vec(width, height);

  try
  {
    m_Buckets = new HashTable<Vector2 const *>(m_Nx * m_Ny);
  }
  catch (std::bad_alloc const &)
  {
    m_Buckets = nullptr;
  }
  if (!m_Buckets)
  {
    delete m_Buckets;
    m_Buckets = nullptr;
    kvxErrorMacro(<< "Unable to allocate " << m_Nx << " x " << m_Ny << " point buckets");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (int k = 0; k < count; ++k)
  {
    if (points[k].IsInitialized())
    {
      AddPoint(points + k);
    }
  }
  return KVX_SUCCESS;
}

void PointLocator2D::FindPointsInRegion(Vector2 const &min, Vector2 const &max,
                                        VarArray<Vector2 const *> &found) const
{
  if (!m_Buckets)
  {
    return;
  }
  int i0 = CellOf(min.Getx(), m_Min.Getx(), m_CellSize.Getx(), m_Nx);
  int j0 = CellOf(min.Gety(), m_Min.Gety(), m_CellSize.Gety(), m_Ny);
  int i1 = CellOf(max.Getx(), m_Min.Getx(), m_CellSize.Getx(), m_Nx);
  int j1 = CellOf(max.Gety(), m_Min.Gety(), m_CellSize.Gety(), m_Ny);
  if (i0 >= m_Nx || j0 >= m_Ny || i1 < 0 || j1 < 0)
  {
    return;
  }
  i0 = std::max(i0, 0);
  j0 = std::max(j0, 0);
  i1 = std::min(i1, m_Nx - 1);
  j1 = std::min(j1, m_Ny - 1);
  for (int j = j0; j <= j1; ++j)
  {
    for (int i = i0; i <= i1; ++i)
    {
      int const bucket = GetHashIndex(i, j);
      Vector2 const *const *p = m_Buckets->GetElements(bucket);
      int const n = m_Buckets->GetNumElements(bucket);
      for (int k = 0; k < n; ++k)
      {
        Vector2 const &q = *p[k];
        if (min.Getx() <= q.Getx() && q.Getx() <= max.Getx() && min.Gety() <= q.Gety() &&
            q.Gety() <= max.Gety())
        {
          found.Append(p[k]);
        }
      }
    }
  }
}
} // namespace kvx
