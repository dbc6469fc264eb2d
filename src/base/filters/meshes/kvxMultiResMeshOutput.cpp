// kvx::MultiResMesh, the output: the triangle mesh of the leaves, each
// projector's correspondences and triangle negator, and their checks.
#include "kvxMultiResMesh.h"

#include "kvxClassInitializer.h"
#include "kvxErrorCode.h"
#include "kvxInterpolateExtraCorrespondences.h"
#include "kvxMultiResMeshSupport.h"
#include "kvxReMeshBase.h"
#include "kvxRectilinearGrid.h"
#include "kvxTriangle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <vector>

namespace kvx
{
namespace
{
using multires::NewArray;
} // namespace

int MultiResMesh::FormOutputMesh()
{
  int const numPoints = m_ExtendedPoints->GetNumElements();
  int numTriangles = 0;
  for (int r = 0; r < m_NumRoots; ++r)
  {
    numTriangles += (*m_TriTrees)[r]->CountLeaves();
  }
  TriangleMesh *mesh = TriangleMesh::New();
  if (!mesh)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  mesh->SetNumPoints(numPoints);
  mesh->SetNumTriangles(numTriangles);
  if (int const err = mesh->Allocate())
  {
    mesh->Release();
    return err;
  }
  std::copy_n(m_ExtendedPoints->GetDataPointer(), numPoints, mesh->GetPoints());
  int t = 0;
  for (int r = 0; r < m_NumRoots; ++r)
  {
    FillInTrianglesInOutputMesh((*m_TriTrees)[r], mesh, t);
  }
  SetOutputTriangleMesh(mesh);
  mesh->Release();
  return KVX_SUCCESS;
}

void MultiResMesh::FillInTrianglesInOutputMesh(MultiResTriNode const *node, TriangleMesh *mesh,
                                               int &t) const
{
  if (node->IsLeaf())
  {
    mesh->AddTriangle(t++, node->GetVertex(0), node->GetVertex(1), node->GetVertex(2));
    return;
  }
  for (int c = 0; c < node->GetNumChildren(); ++c)
  {
    FillInTrianglesInOutputMesh(node->GetChild(c), mesh, t);
  }
}

int MultiResMesh::DropFoldedTriangles(TriangleMesh const &mesh, Vector2 const *c,
                                      unsigned char *flags)
{
  // A drawn triangle turns the same way in texture space and in the
  // projector's picture as its neighbours do; one that turns the other way
  // lies folded over them and would draw the content twice, mirrored.
  int const numTriangles = mesh.GetNumTriangles();
  std::vector<signed char> turn(static_cast<size_t>(numTriangles), 0);
  int same = 0;
  int opposite = 0;
  for (int t = 0; t < numTriangles; ++t)
  {
    if (flags[t])
    {
      continue;
    }
    int v[3];
    mesh.GetTriangleVerticiesInArray(t, v);
    auto area = [&](Vector2 const &a, Vector2 const &b, Vector2 const &d)
    {
      return (double(b.Getx()) - a.Getx()) * (double(d.Gety()) - a.Gety()) -
             (double(b.Gety()) - a.Gety()) * (double(d.Getx()) - a.Getx());
    };
    double const texture = area(mesh.GetPoint(v[0]), mesh.GetPoint(v[1]), mesh.GetPoint(v[2]));
    double const picture = area(c[v[0]], c[v[1]], c[v[2]]);
    if (texture == 0.0 || picture == 0.0)
    {
      continue;
    }
    turn[t] = (texture > 0.0) == (picture > 0.0) ? 1 : -1;
    ++(turn[t] > 0 ? same : opposite);
  }
  signed char const folded = same >= opposite ? -1 : 1;
  int dropped = 0;
  for (int t = 0; t < numTriangles; ++t)
  {
    if (turn[t] == folded)
    {
      flags[t] = 1;
      ++dropped;
    }
  }
  return dropped;
}

int MultiResMesh::FormTriangleMeshAndCorrespondencesAndNegator()
{
  if (int const err = FormOutputMesh())
  {
    return err;
  }
  TriangleMesh const *mesh = m_OutputTriangleMesh;
  int const numPoints = mesh->GetNumPoints();
  int const numTriangles = mesh->GetNumTriangles();
  for (size_t i = 0; i < m_ExtendedCorrespondences.size(); ++i)
  {
    DataArray<Vector2> *out = NewArray<Vector2>(static_cast<unsigned>(numPoints));
    DataArray<unsigned char> *negator =
        NewArray<unsigned char>(static_cast<unsigned>(numTriangles));
    if (!out || !negator)
    {
      ReleaseCountedObject(out);
      ReleaseCountedObject(negator);
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    std::copy_n(m_ExtendedCorrespondences[i]->GetDataPointer(), numPoints, out->GetDataPointer());
    negator->Zero();
    SetCountedObject(m_OutputCorrespondences[i], out);
    SetCountedObject(m_TriangleNegator[i], negator);
    out->Release();
    negator->Release();

    Rectangle const &range = m_CorrRange[i];
    // A vertex within a ten-thousandth of the range's width still counts.
    float const tolerance = 0.0001f * (range.GetMaxX() - range.GetMinX());
    Vector2 const *c = m_OutputCorrespondences[i]->GetDataPointer();
    unsigned char *flags = negator->GetDataPointer();
    for (int t = 0; t < numTriangles; ++t)
    {
      int v[3];
      mesh->GetTriangleVerticiesInArray(t, v);
      bool excluded = !range.IsInitialized();
      for (int k = 0; k < 3 && !excluded; ++k)
      {
        excluded = !c[v[k]].IsInitialized() || !range.IsInRange(c[v[k]], tolerance);
      }
      flags[t] = excluded ? 1 : 0;
    }
    if (int const folded = DropFoldedTriangles(*mesh, c, flags))
    {
      kvxMultiResMeshMessageMacro(__LINE__, << "Projector " << i << ": " << folded
                                            << " folded triangles are not drawn");
    }
  }
  if (m_DebugCheckIfEveryTriangleIsUsed)
  {
    DebugCheckNegator();
  }
  return KVX_SUCCESS;
}

void MultiResMesh::DebugCheckNegator() const
{
  if (m_TriangleNegator.empty() || !m_OutputTriangleMesh)
  {
    return;
  }
  for (int t = 0; t < m_OutputTriangleMesh->GetNumTriangles(); ++t)
  {
    bool unused = true;
    for (DataArray<unsigned char> const *negator : m_TriangleNegator)
    {
      unused = unused && negator && (*negator)[t] != 0;
    }
    if (unused)
    {
      int v[3];
      m_OutputTriangleMesh->GetTriangleVerticiesInArray(t, v);
      kvxMultiResMeshErrorMacro(1529, << "Triangle " << t << "is un-used: " << v[0] << " " << v[1]
                                      << " " << v[2]);
    }
  }
}

float MultiResMesh::AreaChecker(MultiResTriNode const *node) const
{
  float const area =
      Triangle::SignedArea(X(node->GetVertex(0)), X(node->GetVertex(1)), X(node->GetVertex(2)));
  if (node->IsLeaf())
  {
    return area;
  }
  float sum = 0.0f;
  for (int c = 0; c < node->GetNumChildren(); ++c)
  {
    MultiResTriNode const *child = node->GetChild(c);
    float const a = AreaChecker(child);
    if ((a < 0.0f && area > 0.0f) || (a > 0.0f && area < 0.0f))
    {
      kvxMultiResMeshErrorMacro(1558, << "Sign flipping in triangle " << child->GetVertex(0) << " "
                                      << child->GetVertex(1) << " " << child->GetVertex(2));
    }
    sum += a;
  }
  if (std::fabs(sum - area) > 0.001f)
  {
    kvxMultiResMeshErrorMacro(1564, << "Did not subdivide areas correctly");
  }
  return area;
}
} // namespace kvx
