#include "kvxTriangleMesh.h"

#include "kvxErrorCode.h"
#include "kvxVector2.h"

#include <algorithm>
#include <new>

namespace kvx
{
namespace
{
// dst gets src's corners by point index, shifted by `shift`, in the point
// array dstBase; a corner that is not set stays unset.
void CopyCorners(Triangle const &src, Vector2 const *srcBase, Triangle &dst, Vector2 *dstBase,
                 int shift)
{
  Vector2 *corners[3];
  for (int k = 0; k < 3; ++k)
  {
    Vector2 const *c = src.GetCorner(k);
    corners[k] = c ? dstBase + (c - srcBase) + shift : nullptr;
  }
  dst.SetCorners(corners[0], corners[1], corners[2]);
}
} // namespace

TriangleMesh *TriangleMesh::New()
{
  return new (std::nothrow) TriangleMesh;
}

TriangleMesh::~TriangleMesh()
{
  FreeArrays();
}

void TriangleMesh::FreeArrays()
{
  delete[] m_Points;
  m_Points = nullptr;
  delete[] m_Triangles;
  m_Triangles = nullptr;
}

void TriangleMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << " NumTriangles: " << m_NumTriangles << "\n";
  os << indent << " NumPoints: " << m_NumPoints << "\n";
  PrintPointerField(os, indent, "Points: ", m_Points);
  PrintPointerField(os, indent, "Triangles: ", m_Triangles);
}

int TriangleMesh::Allocate()
{
  FreeArrays();
  if (m_NumPoints < 0 || m_NumTriangles < 0)
  {
    kvxErrorMacro(<< "Cannot allocate a mesh of " << m_NumPoints << " points and " << m_NumTriangles
                  << " triangles");
    return KVX_INVALID_PARAMETERS;
  }
  m_Triangles = new (std::nothrow) Triangle[static_cast<size_t>(m_NumTriangles)];
  m_Points = new (std::nothrow) Vector2[static_cast<size_t>(m_NumPoints)];
  if (!m_Triangles || !m_Points)
  {
    FreeArrays();
    kvxErrorMacro(<< "Unable to allocate a mesh of " << m_NumPoints << " points and "
                  << m_NumTriangles << " triangles");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return KVX_SUCCESS;
}

void TriangleMesh::AddPoint(int const &i, float const &x, float const &y)
{
  m_Points[i].Set2Vec(x, y);
}

void TriangleMesh::AddTriangle(int const &t, int const &a, int const &b, int const &c)
{
  m_Triangles[t].SetCorners(m_Points + a, m_Points + b, m_Points + c);
}

void TriangleMesh::OverWritePoints(Vector2 const *src)
{
  std::copy_n(src, m_NumPoints, m_Points);
}

void TriangleMesh::GetTriangleVerticiesInArray(int const &t, int out[3]) const
{
  m_Triangles[t].GetVertexNumInArray(m_Points, out);
}

int TriangleMesh::DoesTriangleContainVertex(int const &t, int const &i) const
{
  return m_Triangles[t].DoesContainVertex(m_Points + i) ? 1 : 0;
}

float TriangleMesh::TotalSignedArea() const
{
  double sum = 0.0;
  for (int t = 0; t < m_NumTriangles; ++t)
  {
    sum += m_Triangles[t].SignedArea();
  }
  return static_cast<float>(sum);
}

void TriangleMesh::Copy(TriangleMesh const *other)
{
  if (other == this)
  {
    return;
  }
  m_NumPoints = other->m_NumPoints;
  m_NumTriangles = other->m_NumTriangles;
  if (Allocate() != KVX_SUCCESS)
  {
    return;
  }
  std::copy_n(other->m_Points, m_NumPoints, m_Points);
  for (int t = 0; t < m_NumTriangles; ++t)
  {
    CopyCorners(other->m_Triangles[t], other->m_Points, m_Triangles[t], m_Points, 0);
  }
}

void TriangleMesh::Concatenate(TriangleMesh const *other)
{
  if (m_NumPoints == 0 && m_NumTriangles == 0)
  {
    Copy(other);
    return;
  }
  Vector2 *oldPoints = m_Points;
  Triangle *oldTriangles = m_Triangles;
  int const oldNumPoints = m_NumPoints;
  int const oldNumTriangles = m_NumTriangles;
  // The other mesh's counts are read before ours change (other may be this).
  int const otherNumPoints = other->m_NumPoints;
  int const otherNumTriangles = other->m_NumTriangles;
  Vector2 const *otherPoints = other->m_Points;
  Triangle const *otherTriangles = other->m_Triangles;

  m_Points = nullptr;
  m_Triangles = nullptr;
  m_NumPoints = oldNumPoints + otherNumPoints;
  m_NumTriangles = oldNumTriangles + otherNumTriangles;
  if (Allocate() != KVX_SUCCESS)
  {
    // Without memory the mesh stays as it was.
    m_Points = oldPoints;
    m_Triangles = oldTriangles;
    m_NumPoints = oldNumPoints;
    m_NumTriangles = oldNumTriangles;
    return;
  }
  std::copy_n(oldPoints, oldNumPoints, m_Points);
  std::copy_n(otherPoints, otherNumPoints, m_Points + oldNumPoints);
  for (int t = 0; t < oldNumTriangles; ++t)
  {
    CopyCorners(oldTriangles[t], oldPoints, m_Triangles[t], m_Points, 0);
  }
  for (int t = 0; t < otherNumTriangles; ++t)
  {
    CopyCorners(otherTriangles[t], otherPoints, m_Triangles[oldNumTriangles + t], m_Points,
                oldNumPoints);
  }
  delete[] oldPoints;
  delete[] oldTriangles;
}
} // namespace kvx
