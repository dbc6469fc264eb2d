#include "kvxTriangleEdgeStructure.h"

#include "kvxErrorCode.h"
#include "kvxTriangleMesh.h"
#include "kvxVarArray.h"
#include "kvxVector2.h"

#include <algorithm>
#include <new>

namespace kvx
{
namespace
{
// A point rarely touches more than six edges in a mesh of fair triangles.
constexpr int PointListCapacity = 6;

// A copy of the list with its capacity cut to its length (at least 1).
template <class T> VarArray<T> *Shrunk(VarArray<T> const &list)
{
  VarArray<T> *copy = new (std::nothrow) VarArray<T>(std::max(list.GetNumElements(), 1));
  if (!copy || copy->GetCapacity() < list.GetNumElements())
  {
    delete copy;
    return nullptr;
  }
  for (int i = 0; i < list.GetNumElements(); ++i)
  {
    copy->Append(list[i]);
  }
  return copy;
}

template <class T> void ShrinkInPlace(VarArray<T> *&list)
{
  if (!list || list->GetCapacity() == std::max(list->GetNumElements(), 1))
  {
    return;
  }
  // Without memory for the copy the list simply stays as large as it was.
  if (VarArray<T> *copy = Shrunk(*list))
  {
    delete list;
    list = copy;
  }
}
} // namespace

TriangleEdgeStructure *TriangleEdgeStructure::New()
{
  return new (std::nothrow) TriangleEdgeStructure;
}

TriangleEdgeStructure::~TriangleEdgeStructure()
{
  FreeTables();
}

void TriangleEdgeStructure::FreeTables()
{
  if (m_PointEdges)
  {
    for (int p = 0; p < m_PointEdges->GetNumElements(); ++p)
    {
      delete (*m_PointEdges)[p];
    }
    delete m_PointEdges;
    m_PointEdges = nullptr;
  }
  delete m_Edges;
  m_Edges = nullptr;
  delete m_EdgeOwners;
  m_EdgeOwners = nullptr;
  delete[] m_TriangleEdges;
  m_TriangleEdges = nullptr;
  m_NumTriangles = 0;
  m_NumEdges = 0;
}

void TriangleEdgeStructure::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}

int TriangleEdgeStructure::Initialize(TriangleMesh const &mesh)
{
  int const numPoints = mesh.GetNumPoints();
  int const numTriangles = mesh.GetNumTriangles();
  PrepToInsert(numPoints, numTriangles);
  if (!m_PointEdges || !m_Edges || !m_EdgeOwners || (numTriangles > 0 && !m_TriangleEdges))
  {
    kvxErrorMacro(<< "Unable to allocate the edges of a mesh of " << numTriangles << " triangles");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  // A corner outside the point array (an unset triangle) would index the
  // per-point table anywhere: refuse the mesh before inserting anything.
  for (int t = 0; t < numTriangles; ++t)
  {
    Triangle const &tri = mesh.GetTriangle(t);
    for (int k = 0; k < 3; ++k)
    {
      Vector2 const *c = tri.GetCorner(k);
      if (!c || c < mesh.GetPoints() || c >= mesh.GetPoints() + numPoints)
      {
        kvxErrorMacro(<< "Triangle " << t << " corner " << k
                      << " is not a point of the mesh; no edges built");
        return KVX_INVALID_PARAMETERS;
      }
    }
  }
  for (int t = 0; t < numTriangles; ++t)
  {
    int corners[3];
    mesh.GetTriangleVerticiesInArray(t, corners);
    InsertTriangleEdges(t, corners);
  }
  ConserveMemory();
  return KVX_SUCCESS;
}

void TriangleEdgeStructure::PrepToInsert(int const &numPoints, int const &numTriangles)
{
  FreeTables();
  int const np = std::max(numPoints, 0);
  int const nt = std::max(numTriangles, 0);
  m_NumTriangles = nt;
  m_PointEdges = new (std::nothrow) VarArray<VarArray<int> *>(std::max(np, 1));
  if (m_PointEdges && np > 0)
  {
    m_PointEdges->SetElement(np - 1, nullptr);
  }
  m_Edges = new (std::nothrow) VarArray<EdgeEnds>(std::max(np, 1));
  m_EdgeOwners = new (std::nothrow) VarArray<EdgeOwners>(std::max(np, 1));
  m_TriangleEdges = new (std::nothrow) int[3 * static_cast<size_t>(nt) + 1];
  if (m_TriangleEdges)
  {
    std::fill_n(m_TriangleEdges, 3 * static_cast<size_t>(nt) + 1, -1);
  }
}

void TriangleEdgeStructure::InsertTriangleEdges(int const &t, int const *const corners)
{
  // Edge k of the triangle lies opposite corner 2 - k.
  int const pairs[3][2] = {
      {corners[0], corners[1]}, {corners[0], corners[2]}, {corners[1], corners[2]}};
  for (int k = 0; k < 3; ++k)
  {
    int const e = AddEdge(pairs[k][0], pairs[k][1]);
    m_TriangleEdges[3 * t + k] = e;
    if (e < 0)
    {
      continue;
    }
    if (e == m_EdgeOwners->GetNumElements())
    {
      EdgeOwners owners;
      owners.First = t;
      owners.Second = -1;
      m_EdgeOwners->Append(owners);
    }
    else
    {
      (*m_EdgeOwners)[e].Second = t;
    }
  }
}

int TriangleEdgeStructure::NewEdge(int a, int b)
{
  EdgeEnds ends;
  ends.Smaller = a;
  ends.Larger = b;
  if (m_Edges->TryAppend(ends) != KVX_SUCCESS)
  {
    return -1;
  }
  m_NumEdges = m_Edges->GetNumElements();
  return m_NumEdges - 1;
}

int TriangleEdgeStructure::AddEdge(int a, int b)
{
  int const s = std::min(a, b);
  int const l = std::max(a, b);
  if (s < 0)
  {
    kvxErrorMacro(<< "Edge (" << a << ", " << b << ") has a negative point index");
    return -1;
  }
  if (l >= m_PointEdges->GetNumElements() && m_PointEdges->SetElement(l, nullptr) != KVX_SUCCESS)
  {
    return -1;
  }
  int const number = m_Edges->GetNumElements();
  VarArray<int> *&smallList = (*m_PointEdges)[s];
  VarArray<int> *&largeList = (*m_PointEdges)[l];

  bool createdSmall = false;
  if (!smallList)
  {
    smallList = new (std::nothrow) VarArray<int>(PointListCapacity);
    if (!smallList)
    {
      return -1;
    }
    smallList->Append(number);
    createdSmall = true;
    if (largeList)
    {
      largeList->Append(number);
      return NewEdge(s, l);
    }
  }
  if (largeList)
  {
    // An existing edge (s, l) is listed at its larger end.
    for (int k = 0; k < largeList->GetNumElements(); ++k)
    {
      int const e = (*largeList)[k];
      if ((*m_Edges)[e].Smaller == s)
      {
        return e;
      }
    }
    largeList->Append(number);
    if (!createdSmall)
    {
      smallList->Append(number);
    }
    return NewEdge(s, l);
  }
  largeList = new (std::nothrow) VarArray<int>(PointListCapacity);
  if (!largeList)
  {
    return -1;
  }
  largeList->Append(number);
  if (!createdSmall)
  {
    smallList->Append(number);
  }
  return NewEdge(s, l);
}

void TriangleEdgeStructure::ConserveMemory()
{
  ShrinkInPlace(m_Edges);
  ShrinkInPlace(m_EdgeOwners);
  if (m_PointEdges)
  {
    for (int p = 0; p < m_PointEdges->GetNumElements(); ++p)
    {
      ShrinkInPlace((*m_PointEdges)[p]);
    }
  }
}

unsigned TriangleEdgeStructure::GetNumberOfEdges() const
{
  return static_cast<unsigned>(m_NumEdges);
}

void TriangleEdgeStructure::GetEdge(int const &e, int &a, int &b) const
{
  a = (*m_Edges)[e].Smaller;
  b = (*m_Edges)[e].Larger;
}

int TriangleEdgeStructure::GetSmallerEdgeEnd(int const &e) const
{
  return (*m_Edges)[e].Smaller;
}

int TriangleEdgeStructure::GetLargerEdgeEnd(int const &e) const
{
  return (*m_Edges)[e].Larger;
}

int TriangleEdgeStructure::GetOtherEdgeEnd(int const &e, int const &p) const
{
  EdgeEnds const &ends = (*m_Edges)[e];
  return p == ends.Smaller ? ends.Larger : ends.Smaller;
}

char TriangleEdgeStructure::DoesEdgeContainPoint(int const &e, int const &p) const
{
  EdgeEnds const &ends = (*m_Edges)[e];
  return (p == ends.Smaller || p == ends.Larger) ? 1 : 0;
}

void TriangleEdgeStructure::GetTrianglesWithEdge(int const &e, int &t1, int &t2) const
{
  t1 = (*m_EdgeOwners)[e].First;
  t2 = (*m_EdgeOwners)[e].Second;
}

unsigned TriangleEdgeStructure::GetNumOwner(int const &e) const
{
  return (*m_EdgeOwners)[e].Second < 0 ? 1u : 2u;
}

VarArray<int> const *TriangleEdgeStructure::GetEdgesWithPoint(int const &p) const
{
  if (!m_PointEdges || p < 0 || p >= m_PointEdges->GetNumElements())
  {
    return nullptr;
  }
  return (*m_PointEdges)[p];
}

int TriangleEdgeStructure::GetTriangleNeighborWithoutPoint(int t, int const &k) const
{
  // Edge 2 - k lies opposite corner k.
  int const edge = k == 0 ? 2 : (k == 1 ? 1 : 0);
  int const e = m_TriangleEdges[3 * t + edge];
  if (e < 0)
  {
    return -1;
  }
  EdgeOwners const &owners = (*m_EdgeOwners)[e];
  if (owners.Second < 0)
  {
    return -1;
  }
  return owners.First == t ? owners.Second : owners.First;
}

void TriangleEdgeStructure::PrintAllEdge(std::ostream &os) const
{
  os << "Edges: "
     << "\n";
  for (int e = 0; e < m_NumEdges; ++e)
  {
    EdgeEnds const &ends = (*m_Edges)[e];
    EdgeOwners const &owners = (*m_EdgeOwners)[e];
    os << "Edge " << e << " with points: " << ends.Smaller << " " << ends.Larger
       << ": Shared by triangles" << owners.First << " " << owners.Second << "\n";
  }
  os << "There are " << m_NumEdges << " Edges"
     << "\n";
  for (int t = 0; t < m_NumTriangles; ++t)
  {
    int const *e = GetTriangleEdges(t);
    os << "Tri " << t << " owns edges " << e[0] << " " << e[1] << " " << e[2] << "\n";
  }
}

void TriangleEdgeStructure::PrintEdge(FILE *f, int const &e) const
{
  std::fprintf(f, "%d %d", (*m_Edges)[e].Smaller, (*m_Edges)[e].Larger);
}
} // namespace kvx
