#include "kvxRectilinearConnectivityTriangleMesh.h"

#include "kvxErrorCode.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxRectilinearGrid.h"
#include "kvxVector2.h"

#include <new>

namespace kvx
{
RectilinearConnectivityTriangleMesh *RectilinearConnectivityTriangleMesh::New()
{
  return new (std::nothrow) RectilinearConnectivityTriangleMesh;
}

void RectilinearConnectivityTriangleMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Numx" << m_Numx << "\n";
  os << indent << "Numy" << m_Numy << "\n";
}

int RectilinearConnectivityTriangleMesh::AllocateForGrid(int numx, int numy)
{
  // A grid of n points has n - 1 cells along that side; fewer than one point
  // (an unset grid has -1) makes no mesh.
  if (numx < 1 || numy < 1)
  {
    kvxErrorMacro(<< "Cannot mesh a grid of " << numx << " x " << numy << " points");
    return KVX_INVALID_PARAMETERS;
  }
  m_Numx = numx;
  m_Numy = numy;
  m_NumPoints = numx * numy;
  m_NumTriangles = 2 * (numx - 1) * (numy - 1);
  return Allocate();
}

template <class TGrid> int RectilinearConnectivityTriangleMesh::CreateFromGrid(TGrid const *grid)
{
  if (!grid)
  {
    kvxErrorMacro(<< "No grid to mesh");
    return KVX_INVALID_PARAMETERS;
  }
  if (int const err = AllocateForGrid(grid->GetNumx(), grid->GetNumy()))
  {
    return err;
  }
  grid->FillInPoints(m_Points);
  FillInTriangles();
  return KVX_SUCCESS;
}

int RectilinearConnectivityTriangleMesh::CreateTriangleMesh(RectilinearGrid const *grid)
{
  return CreateFromGrid(grid);
}

int RectilinearConnectivityTriangleMesh::CreateTriangleMesh(NonUniformRectilinearGrid const *grid)
{
  return CreateFromGrid(grid);
}

void RectilinearConnectivityTriangleMesh::FillInTriangles()
{
  if (m_Numy < 2 || m_Numx < 2)
  {
    return;
  }
  // The triangles index the point array: both must cover the whole grid.
  if (!m_Points || !m_Triangles || m_NumPoints < m_Numx * m_Numy ||
      m_NumTriangles < 2 * (m_Numx - 1) * (m_Numy - 1))
  {
    kvxErrorMacro(<< "Mesh of " << m_NumPoints << " points and " << m_NumTriangles
                  << " triangles is too small for a grid of " << m_Numx << " x " << m_Numy);
    return;
  }
  int c = 0;
  for (int j = 0; j < m_Numy - 1; ++j)
  {
    for (int i = 0; i < m_Numx - 1; ++i, ++c)
    {
      int const p = j * m_Numx + i;
      // Both triangles of the cell share the diagonal p -- p + Numx + 1.
      AddTriangle(2 * c, p, p + m_Numx + 1, p + 1);
      AddTriangle(2 * c + 1, p + m_Numx + 1, p, p + m_Numx);
    }
  }
}

int RectilinearConnectivityTriangleMesh::GetOppositeTriangle(int const &direction, int const &t,
                                                             int &out) const
{
  out = t;
  int const cellsPerRow = m_Numx - 1;
  if (cellsPerRow < 1)
  {
    return 1; // no cells: every edge is a border
  }
  int const c = t / 2;
  int const s = t % 2;
  int const column = c % cellsPerRow;
  int const row = c / cellsPerRow;
  switch (direction)
  {
  case 0: // across the cell's vertical edge
    if ((s == 0 && column == m_Numx - 2) || (s == 1 && column == 0))
    {
      return 1;
    }
    out = s == 0 ? t + 3 : t - 3;
    return 0;
  case 1: // across the cell's horizontal edge
    if ((s == 0 && row == 0) || (s == 1 && row == m_Numy - 2))
    {
      return 1;
    }
    out = s == 0 ? t + 3 - 2 * m_Numx : t - 3 + 2 * m_Numx;
    return 0;
  case 2: // across the diagonal
    out = s == 0 ? t + 1 : t - 1;
    return 0;
  default:
    return 0;
  }
}

void RectilinearConnectivityTriangleMesh::GetPointOwners(int const &p, int &n, int *owners) const
{
  n = 0;
  if (m_Numx < 1)
  {
    return;
  }
  int const i = p % m_Numx;
  int const j = p / m_Numx;
  int const cellsPerRow = m_Numx - 1;
  if (i > 0 && j > 0)
  {
    int const c = (j - 1) * cellsPerRow + (i - 1);
    owners[n++] = 2 * c;
    owners[n++] = 2 * c + 1;
  }
  if (i > 0 && j < m_Numy - 1)
  {
    owners[n++] = 2 * (j * cellsPerRow + (i - 1));
  }
  if (i < m_Numx - 1 && j > 0)
  {
    owners[n++] = 2 * ((j - 1) * cellsPerRow + i) + 1;
  }
  if (i < m_Numx - 1 && j < m_Numy - 1)
  {
    int const c = j * cellsPerRow + i;
    owners[n++] = 2 * c;
    owners[n++] = 2 * c + 1;
  }
}

int RectilinearConnectivityTriangleMesh::GetNumEdges() const
{
  return (3 * m_Numx - 2) * m_Numy - 2 * m_Numx + 1;
}

void RectilinearConnectivityTriangleMesh::GetEdgePoints(int const &e, int &a, int &b) const
{
  int const numHorizontal = (m_Numx - 1) * m_Numy;
  int const cellsPerRow = m_Numx > 1 ? m_Numx - 1 : 1;
  int const numVertical = m_Numx * (m_Numy - 1);
  if (e < numHorizontal)
  {
    a = e + e / cellsPerRow;
    b = a + 1;
  }
  else if (e < numHorizontal + numVertical)
  {
    int const k = e - numHorizontal;
    a = k;
    b = k + m_Numx;
  }
  else
  {
    int const k = e - numHorizontal - numVertical;
    a = k + k / cellsPerRow;
    b = a + m_Numx + 1;
  }
}
} // namespace kvx
