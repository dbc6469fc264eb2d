// kvx::MultiResMesh: its inputs and outputs and the update that runs the
// phases, each in a source of its own: building the tree
// (kvxMultiResMeshTree.cpp), the cuts along the correspondence ranges
// (kvxMultiResMeshCuts.cpp), the overlap subdivision
// (kvxMultiResMeshOverlap.cpp), the output mesh (kvxMultiResMeshOutput.cpp)
// and depiction (kvxMultiResMeshDepiction.cpp).
#include "kvxMultiResMesh.h"

#include "kvxClassInitializer.h"
#include "kvxErrorCode.h"
#include "kvxInterpolateExtraCorrespondences.h"
#include "kvxReMeshBase.h"
#include "kvxRectilinearGrid.h"
#include "kvxTriangle.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numeric>

namespace kvx
{
MultiResMesh::~MultiResMesh()
{
  CleanUp();
  ReleaseCountedObject(m_InputRectGrid);
  ReleaseCountedObject(m_InputTriangleMesh);
  ReleasePerInputArrays();
  ReleaseCountedObject(m_OutputTriangleMesh);
}

void MultiResMesh::SetInputRectGrid(NonUniformRectilinearGrid *grid)
{
  SetCountedObject(m_InputRectGrid, grid);
}

void MultiResMesh::SetInputTriangleMesh(TriangleMesh *mesh)
{
  SetCountedObject(m_InputTriangleMesh, mesh);
}

void MultiResMesh::SetInput(NonUniformRectilinearGrid *grid)
{
  SetInputRectGrid(grid);
  SetInputTriangleMesh(nullptr);
}

void MultiResMesh::SetInput(TriangleMesh *mesh)
{
  SetInputTriangleMesh(mesh);
  SetInputRectGrid(nullptr);
}

void MultiResMesh::ReleasePerInputArrays()
{
  for (auto *list : {&m_Correspondences, &m_OutputCorrespondences})
  {
    for (DataArray<Vector2> *&a : *list)
    {
      ReleaseCountedObject(a);
    }
    list->clear();
  }
  for (DataArray<unsigned char> *&a : m_TriangleNegator)
  {
    ReleaseCountedObject(a);
  }
  m_TriangleNegator.clear();
  m_CorrRange.clear();
}

void MultiResMesh::Allocate()
{
  ReleasePerInputArrays();
  size_t const n = static_cast<size_t>(std::max(m_NumMesh, 0));
  m_Correspondences.assign(n, nullptr);
  m_OutputCorrespondences.assign(n, nullptr);
  m_TriangleNegator.assign(n, nullptr);
  m_CorrRange.assign(n, Rectangle());
}

bool MultiResMesh::HasInput(int const &i) const
{
  if (i >= 0 && i < static_cast<int>(m_Correspondences.size()))
  {
    return true;
  }
  kvxErrorMacro(<< "Input " << i << " is not one of the " << m_Correspondences.size()
                << " allocated inputs");
  return false;
}

void MultiResMesh::SetCorrespondenceRange(int const &i, Rectangle const &r)
{
  if (HasInput(i))
  {
    m_CorrRange[i] = r;
  }
}

Rectangle MultiResMesh::GetCorrespondenceRange(int const &i) const
{
  return HasInput(i) ? m_CorrRange[i] : Rectangle();
}

void MultiResMesh::SetCorrespondences(int const &i, DataArray<Vector2> *a)
{
  if (HasInput(i))
  {
    SetCountedObject(m_Correspondences[i], a);
  }
}

DataArray<Vector2> *MultiResMesh::GetCorrespondences(int const &i) const
{
  return HasInput(i) ? m_Correspondences[i] : nullptr;
}

DataArray<Vector2> *MultiResMesh::GetOutputCorrespondences(int const &i) const
{
  return HasInput(i) ? m_OutputCorrespondences[i] : nullptr;
}

DataArray<unsigned char> *MultiResMesh::GetTriangleNegator(int const &i) const
{
  return HasInput(i) ? m_TriangleNegator[i] : nullptr;
}

void MultiResMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumInputTriangleMesh: " << m_NumMesh << "\n";
  os << indent << "ErrorThreshold: " << m_ErrorThreshold << "\n";
  os << indent << "MaxPrecisionDepth: " << m_MaxPrecisionDepth << "\n";
  os << indent << "MaxIntersectionDepth: " << m_MaxIntersectionDepth << "\n";
  os << indent << "InitialDepth: " << m_InitialDepth << "\n";
  PrintObjectField(os, indent, "InputRectGrid: ", m_InputRectGrid);
  PrintObjectField(os, indent, "InputTriMesh: ", m_InputTriangleMesh);
  PrintObjectField(os, indent, "TriTrees: ", m_TriTrees);
  PrintPointerField(os, indent, "ExtendedPoints: ", m_ExtendedPoints);
  PrintPointerField(os, indent, "Correspondences",
                    m_Correspondences.empty() ? nullptr : m_Correspondences.data());
  for (size_t i = 0; i < m_Correspondences.size(); ++i)
  {
    os << indent << i;
    PrintObjectField(os, Indent(), "ArrayName[i]: ", m_Correspondences[i]);
  }
  PrintPointerField(os, indent, "TriangleNegator",
                    m_TriangleNegator.empty() ? nullptr : m_TriangleNegator.data());
  for (size_t i = 0; i < m_TriangleNegator.size(); ++i)
  {
    os << indent << i;
    PrintObjectField(os, Indent(), "ArrayName[i]: ", m_TriangleNegator[i]);
  }
  PrintPointerField(os, indent, "EdgeTree: ", m_EdgeTree);
  PrintPointerField(os, indent, "CorrRange: ", m_CorrRange.empty() ? nullptr : m_CorrRange.data());
}

void MultiResMesh::ReleaseOutputs()
{
  ReleaseCountedObject(m_OutputTriangleMesh);
  for (DataArray<Vector2> *&a : m_OutputCorrespondences)
  {
    ReleaseCountedObject(a);
  }
  for (DataArray<unsigned char> *&a : m_TriangleNegator)
  {
    ReleaseCountedObject(a);
  }
}

void MultiResMesh::Reset()
{
  ReleaseOutputs();
  CleanUp();
}

void MultiResMesh::CleanUp()
{
  for (Stack<Vector2> *&s : m_ExtendedCorrespondences)
  {
    delete s;
  }
  m_ExtendedCorrespondences.clear();
  delete m_ExtendedPoints;
  m_ExtendedPoints = nullptr;
  delete m_PointProperties;
  m_PointProperties = nullptr;
  delete m_EdgeTree;
  m_EdgeTree = nullptr;
  if (m_TriTrees)
  {
    for (int r = 0; r < m_NumRoots; ++r)
    {
      delete (*m_TriTrees)[r];
    }
    ReleaseCountedObject(m_TriTrees);
  }
  m_NumRoots = 0;
}

int MultiResMesh::CheckCorrespondences(int const &n) const
{
  for (size_t i = 0; i < m_Correspondences.size(); ++i)
  {
    DataArray<Vector2> const *a = m_Correspondences[i];
    if (!a || !a->GetDataPointer() || static_cast<int64_t>(a->GetNumElements()) < n)
    {
      kvxErrorMacro(<< "Input " << i << " has " << (a ? a->GetNumElements() : 0u)
                    << " correspondences for " << n << " mesh points");
      return KVX_INVALID_PARAMETERS;
    }
  }
  return KVX_SUCCESS;
}

int MultiResMesh::Update()
{
  ReleaseOutputs();
  CleanUp();
  m_WorkingError = KVX_SUCCESS;
  if (!m_InputRectGrid && !m_InputTriangleMesh)
  {
    kvxErrorMacro(<< "No input mesh is set");
    return KVX_INVALID_PARAMETERS;
  }
  if (static_cast<int>(m_Correspondences.size()) != std::max(m_NumMesh, 0))
  {
    kvxErrorMacro(<< "Allocate was not called for " << m_NumMesh << " inputs");
    return KVX_INVALID_PARAMETERS;
  }
  int err = m_InputRectGrid ? PrepareTreeFromGrid() : PrepareTreeFromTriangleMesh();
  if (err == KVX_SUCCESS)
  {
    FormAdaptedTree();
    err = m_WorkingError;
  }
  if (err == KVX_SUCCESS)
  {
    err = FormTriangleMeshAndCorrespondencesAndNegator();
  }
  CleanUp();
  if (err != KVX_SUCCESS)
  {
    ReleaseOutputs();
  }
  return err;
}

bool MultiResMesh::IsCorrespondenceInitialized(int const &i, int const &p) const
{
  return C(i, p).IsInitialized() != 0;
}

bool MultiResMesh::IsCorrespondenceInRange(int const &i, int const &p, float const &tolerance) const
{
  return m_CorrRange[i].IsInRange(C(i, p), tolerance) != 0;
}

bool MultiResMesh::IsOnSameMeshBoundaryEdge(int const &i, int const &p, int const &q) const
{
  return m_CorrRange[i].IsOnSameRectEdge(C(i, p), C(i, q)) != 0;
}

bool MultiResMesh::IsOnMeshBoundary(int const &i, int const &p) const
{
  return m_CorrRange[i].IsOnBoundary(C(i, p)) != 0;
}

bool MultiResMesh::CornerProbablyCuttingEdge(int const &i, int const &p, int const &q) const
{
  return CornerProbablyCuttingEdge(C(i, p), C(i, q), m_CorrRange[i]);
}
} // namespace kvx
