#include "kvxNonUniformRectilinearGrid.h"

namespace kvx
{
NonUniformRectilinearGrid::~NonUniformRectilinearGrid()
{
  ReleaseCountedObject(m_XCoord);
  ReleaseCountedObject(m_YCoord);
}

DataArray<float> *NonUniformRectilinearGrid::CreateCoord(int const &n, float const &first,
                                                         float const &step)
{
  DataArray<float> *c = DataArray<float>::New();
  if (!c)
  {
    return nullptr;
  }
  c->SetNumElements(n < 0 ? 0u : static_cast<unsigned int>(n));
  if (c->Allocate() != KVX_SUCCESS)
  {
    c->Release();
    return nullptr;
  }
  float v = first;
  for (int i = 0; i < n; ++i)
  {
    c->GetDataPointer()[i] = v;
    v += step;
  }
  return c;
}

void NonUniformRectilinearGrid::CreateXCoord(int const &n, float const &first, float const &step)
{
  ReleaseCountedObject(m_XCoord);
  m_XCoord = CreateCoord(n, first, step);
}

void NonUniformRectilinearGrid::CreateYCoord(int const &n, float const &first, float const &step)
{
  ReleaseCountedObject(m_YCoord);
  m_YCoord = CreateCoord(n, first, step);
}

int NonUniformRectilinearGrid::GetNumx() const
{
  return m_XCoord ? static_cast<int>(m_XCoord->GetNumElements()) : 0;
}

int NonUniformRectilinearGrid::GetNumy() const
{
  return m_YCoord ? static_cast<int>(m_YCoord->GetNumElements()) : 0;
}

void NonUniformRectilinearGrid::RegionIdToIJRegion(int id, int &i, int &j) const
{
  int const cells = GetNumx() - 1;
  if (cells <= 0)
  {
    i = -1;
    j = -1;
    return;
  }
  j = id / cells;
  i = id - j * cells;
}

OrderedQuadrilateral NonUniformRectilinearGrid::GetRegion(int i, int j) const
{
  float const *x = m_XCoord->GetDataPointer();
  float const *y = m_YCoord->GetDataPointer();
  return OrderedQuadrilateral(Vector2(x[i], y[j]), Vector2(x[i + 1], y[j]), Vector2(x[i], y[j + 1]),
                              Vector2(x[i + 1], y[j + 1]));
}

Rectangle NonUniformRectilinearGrid::GetRegionRectangle(int i, int j) const
{
  float const *x = m_XCoord->GetDataPointer();
  float const *y = m_YCoord->GetDataPointer();
  return Rectangle(x[i], y[j], x[i + 1], y[j + 1]);
}

void NonUniformRectilinearGrid::FillInPoints(Vector2 *out) const
{
  int const nx = GetNumx();
  int const ny = GetNumy();
  int k = 0;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      out[k++] = Vector2(GetPointx(i), GetPointy(j));
    }
  }
}

int NonUniformRectilinearGrid::FindSection(float const &v, DataArray<float> const &c)
{
  int const n = static_cast<int>(c.GetNumElements());
  float const *a = c.GetDataPointer();
  if (n <= 0 || !a)
  {
    return -1;
  }
  if (v < a[0])
  {
    return -1;
  }
  if (v > a[n - 1])
  {
    return n - 1;
  }
  if (n == 1)
  {
    return 0;
  }
  // Bisection for a[lo] <= v < a[hi]; v equal to the last value gives n - 2.
  int lo = 0;
  int hi = n - 1;
  while (hi - lo > 1)
  {
    int const mid = lo + (hi - lo) / 2;
    if (v < a[mid])
    {
      hi = mid;
    }
    else
    {
      lo = mid;
    }
  }
  return lo;
}

void NonUniformRectilinearGrid::FindPointsInside(Vector2 const &lo, Vector2 const &hi, int &i0,
                                                 int &j0, int &i1, int &j1, float const &tol) const
{
  i0 = FindSectionx(lo.Getx() - tol) + 1;
  i1 = FindSectionx(hi.Getx() + tol);
  j0 = FindSectiony(lo.Gety() - tol) + 1;
  j1 = FindSectiony(hi.Gety() + tol);
}

int NonUniformRectilinearGrid::IsInRange(Vector2 const &p) const
{
  if (GetNumx() < 1 || GetNumy() < 1)
  {
    return 0;
  }
  return (GetPointx(0) < p.Getx() && p.Getx() < GetLastPointx() && GetPointy(0) < p.Gety() &&
          p.Gety() < GetLastPointy())
             ? 1
             : 0;
}

void NonUniformRectilinearGrid::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "XCoord:", m_XCoord);
  PrintObjectField(os, indent, "YCoord:", m_YCoord);
}
} // namespace kvx
