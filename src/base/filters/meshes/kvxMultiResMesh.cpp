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
namespace
{
Vector2 const Unknown;

// The rotation r of a triangle's corners: corner k of the rotation is
// vertex (r + k) mod 3, and edge e joins vertices e and e + 1 (edge 0:
// N0-N1, edge 1: N1-N2, edge 2: N2-N0), so the rotation's edges AB, BC and
// CA are edges r, r + 1 and r + 2.
int Rot(int const &r, int const &k)
{
  return (r + k) % 3;
}

template <class T> DataArray<T> *NewArray(unsigned n)
{
  DataArray<T> *a = DataArray<T>::New();
  if (!a)
  {
    return nullptr;
  }
  a->SetNumElements(n);
  if (a->Allocate() != KVX_SUCCESS)
  {
    a->Release();
    return nullptr;
  }
  return a;
}
} // namespace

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

int MultiResMesh::AllocateDataStructuresFillInCorrespondences(int const &numRoots,
                                                              int const &numPoints)
{
  m_EdgeTree = new (std::nothrow) MultiResEdgeTree(10);
  m_TriTrees = NewArray<MultiResTriNode *>(static_cast<unsigned>(std::max(numRoots, 0)));
  if (!m_EdgeTree || !m_TriTrees)
  {
    kvxErrorMacro(<< "Unable to allocate the tree of " << numRoots << " roots");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  std::fill_n(m_TriTrees->GetDataPointer(), m_TriTrees->GetNumElements(), nullptr);
  m_NumRoots = 0;
  return InitializeExtendedPointsAndPropertiesAndExtendedCorrespondences(numPoints);
}

int MultiResMesh::InitializeExtendedPointsAndPropertiesAndExtendedCorrespondences(
    int const &numPoints)
{
  int const capacity = std::max(2 * numPoints, 16);
  m_ExtendedPoints = new (std::nothrow) Stack<Vector2>(capacity);
  m_PointProperties = new (std::nothrow) Stack<unsigned char>(capacity);
  if (!m_ExtendedPoints || !m_PointProperties)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (size_t i = 0; i < m_Correspondences.size(); ++i)
  {
    auto *s = new (std::nothrow) Stack<Vector2>(capacity);
    if (!s)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    m_ExtendedCorrespondences.push_back(s);
  }
  for (int p = 0; p < numPoints; ++p)
  {
    int err = m_ExtendedPoints->TryPush(Unknown);
    err = err ? err : m_PointProperties->TryPush(0);
    for (size_t i = 0; i < m_Correspondences.size() && !err; ++i)
    {
      err = m_ExtendedCorrespondences[i]->TryPush((*m_Correspondences[i])[p]);
    }
    if (err)
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int MultiResMesh::AddRoot(int const &a, int const &b, int const &c)
{
  if (m_NumRoots >= static_cast<int>(m_TriTrees->GetNumElements()))
  {
    return KVX_NOT_SUPPOSED_TO_REACH_CODE;
  }
  auto *node = new (std::nothrow) MultiResTriNode(a, b, c);
  if (!node)
  {
    m_WorkingError = KVX_FAILED_TO_ALLOCATE_MEMORY;
    return m_WorkingError;
  }
  (*m_TriTrees)[m_NumRoots++] = node;
  return KVX_SUCCESS;
}

int MultiResMesh::PrepareTreeFromGrid()
{
  NonUniformRectilinearGrid const *grid = m_InputRectGrid;
  if (!grid->GetXCoord() || !grid->GetYCoord() || grid->GetNumx() < 2 || grid->GetNumy() < 2)
  {
    kvxErrorMacro(<< "The input grid needs at least 2 x 2 points");
    return KVX_INVALID_PARAMETERS;
  }
  kvxErrorAtLineMacro(800, << "Very dangerous idea with RectGrid....need to fix");
  int const numx = grid->GetNumx();
  int const numy = grid->GetNumy();
  int const numPoints = numx * numy;
  if (int const err = CheckCorrespondences(numPoints))
  {
    return err;
  }
  RectilinearGrid *sizes = RectilinearGrid::New();
  if (!sizes)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  sizes->SetNumx(numx);
  sizes->SetNumy(numy);
  for (DataArray<Vector2> *a : m_Correspondences)
  {
    for (int c = 0; c < m_InterpolateExtraCorrespondencesCount; ++c)
    {
      InterpolateExtraCorrespondences::DoInterpolation(*sizes, *a);
    }
  }
  sizes->Release();
  if (int const err =
          AllocateDataStructuresFillInCorrespondences(2 * (numx - 1) * (numy - 1), numPoints))
  {
    return err;
  }
  grid->FillInPoints(m_ExtendedPoints->GetDataPointer());
  ReMeshBase::DetermineConstrainedPoints(m_PointProperties->GetDataPointer(), numx, numy);
  FormTriTrees(0, numx - 1, 0, numy - 1, numx);
  return m_WorkingError;
}

void MultiResMesh::FormTriTrees(int const &x0, int const &x1, int const &y0, int const &y1,
                                int const &numx)
{
  auto point = [numx](int x, int y) { return y * numx + x; };
  if (x1 - x0 == 1 && y1 - y0 == 1)
  {
    AddRoot(point(x0, y0), point(x0, y1), point(x1, y1));
    AddRoot(point(x0, y0), point(x1, y1), point(x1, y0));
    return;
  }
  int const mx = (x0 + x1) / 2;
  int const my = (y0 + y1) / 2;
  if (x1 - x0 == 1)
  {
    FormTriTrees(x0, x1, y0, my, numx);
    FormTriTrees(x0, x1, my, y1, numx);
  }
  else if (y1 - y0 == 1)
  {
    FormTriTrees(x0, mx, y0, y1, numx);
    FormTriTrees(mx, x1, y0, y1, numx);
  }
  else
  {
    FormTriTrees(x0, mx, y0, my, numx);
    FormTriTrees(mx, x1, y0, my, numx);
    FormTriTrees(x0, mx, my, y1, numx);
    FormTriTrees(mx, x1, my, y1, numx);
  }
}

int MultiResMesh::PrepareTreeFromTriangleMesh()
{
  TriangleMesh *mesh = m_InputTriangleMesh;
  int const numPoints = mesh->GetNumPoints();
  int const numTriangles = mesh->GetNumTriangles();
  Vector2 const *points = mesh->GetPoints();
  if (numPoints < 1 || !points || numTriangles < 0)
  {
    kvxErrorMacro(<< "The input triangle mesh has no points");
    return KVX_INVALID_PARAMETERS;
  }
  std::vector<int> corners(3 * static_cast<size_t>(numTriangles));
  for (int t = 0; t < numTriangles; ++t)
  {
    for (int k = 0; k < 3; ++k)
    {
      Vector2 const *c = mesh->GetTriangle(t).GetCorner(k);
      long const index = c ? static_cast<long>(c - points) : -1L;
      if (index < 0 || index >= numPoints)
      {
        kvxErrorMacro(<< "Triangle " << t << " of the input mesh has a corner outside its points");
        return KVX_INVALID_PARAMETERS;
      }
      corners[3 * t + k] = static_cast<int>(index);
    }
  }
  if (int const err = CheckCorrespondences(numPoints))
  {
    return err;
  }
  for (DataArray<Vector2> *a : m_Correspondences)
  {
    InterpolateExtraCorrespondences::DoInterpolation(*mesh, *a);
  }
  if (int const err = AllocateDataStructuresFillInCorrespondences(numTriangles, numPoints))
  {
    return err;
  }
  std::copy_n(points, numPoints, m_ExtendedPoints->GetDataPointer());
  for (int t = 0; t < numTriangles && !m_WorkingError; ++t)
  {
    AddRoot(corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]);
  }
  return m_WorkingError;
}

int MultiResMesh::AddPoint(Vector2 const &x, unsigned char const &properties)
{
  if (m_WorkingError)
  {
    return -1;
  }
  int const p = m_ExtendedPoints->GetNumElements();
  int err = m_ExtendedPoints->TryPush(x);
  err = err ? err : m_PointProperties->TryPush(properties);
  for (size_t i = 0; i < m_ExtendedCorrespondences.size() && !err; ++i)
  {
    err = m_ExtendedCorrespondences[i]->TryPush(Unknown);
  }
  if (err)
  {
    m_WorkingError = err;
    return -1;
  }
  return p;
}

Vector2 MultiResMesh::LinearCombination(Vector2 const &a, Vector2 const &b, float const &t)
{
  float const s = 1.0f - t;
  if (a.Getx() == b.Getx())
  {
    return Vector2(a.Getx(), s * a.Gety() + t * b.Gety());
  }
  if (a.Gety() == b.Gety())
  {
    return Vector2(s * a.Getx() + t * b.Getx(), a.Gety());
  }
  return Vector2(s * a.Getx() + t * b.Getx(), s * a.Gety() + t * b.Gety());
}

void MultiResMesh::FormAdaptedTree()
{
  ConformAllRoots();
  int const n = static_cast<int>(m_CorrRange.size());
  int blackout = -1;
  ClassInitializer::Get("BlackoutProjector", blackout, -1, -1, n);
  float margin = 1.0f;
  ClassInitializer::Get("BlackoutMargin", margin, 1.0f, -1000.0f, 1000.0f);
  if (blackout >= 0 && blackout < n && m_CorrRange[blackout].IsInitialized())
  {
    // The grown border of the blacked-out range also becomes mesh edges.
    Rectangle const saved = m_CorrRange[blackout];
    m_CorrRange[blackout] = Rectangle(saved.GetMinX() - margin, saved.GetMinY() - margin,
                                      saved.GetMaxX() + margin, saved.GetMaxY() + margin);
    ConformAllRoots();
    m_CorrRange[blackout] = saved;
  }
  if (m_OverlapSubdivideIncrease > 0)
  {
    CheckForOverlapSubdivide();
  }
}

void MultiResMesh::ConformAllRoots()
{
  int const n = static_cast<int>(m_CorrRange.size());
  std::vector<int> list(static_cast<size_t>(n));
  for (int r = 0; r < m_NumRoots && !m_WorkingError; ++r)
  {
    std::iota(list.begin(), list.end(), 0);
    ConformNode((*m_TriTrees)[r], list.data(), n);
  }
}

void MultiResMesh::ConformNode(MultiResTriNode *node, int *list, int const &n)
{
  int const k = IsIntersected(node, list, n);
  if (k == 0 || m_WorkingError)
  {
    return;
  }
  if (!node->IsLeaf())
  {
    for (int c = 0; c < node->GetNumChildren(); ++c)
    {
      ConformNode(node->GetChild(c), list, k);
    }
    return;
  }
  IntersectNode(node, list, k);
}

int MultiResMesh::IsIntersected(MultiResTriNode const *node, int *list, int const &n) const
{
  int k = 0;
  int const *v = node->GetVertices();
  for (int j = 0; j < n; ++j)
  {
    int const m = list[j];
    // An undefined range covers nothing and cuts nothing.
    if (!m_CorrRange[m].IsInitialized())
    {
      continue;
    }
    int const unknown =
        !C(m, v[0]).IsInitialized() + !C(m, v[1]).IsInitialized() + !C(m, v[2]).IsInitialized();
    if ((node->IsLeaf() && unknown > 0) || unknown == 3)
    {
      continue;
    }
    if (IsNodeIntersected(m, node))
    {
      std::swap(list[j], list[k]);
      ++k;
    }
  }
  return k;
}

bool MultiResMesh::IsNodeIntersected(int const &m, MultiResTriNode const *node) const
{
  int const *v = node->GetVertices();
  int const inside = InRange(m, v[0]) + InRange(m, v[1]) + InRange(m, v[2]);
  if (inside == 3)
  {
    return false;
  }
  return inside > 0 || IsCornerCutPossible(m, node);
}

bool MultiResMesh::IsCornerCutPossible(int const &m, MultiResTriNode const *node) const
{
  Rectangle const &r = m_CorrRange[m];
  int const *v = node->GetVertices();
  Vector2 const p[3] = {C(m, v[0]), C(m, v[1]), C(m, v[2])};
  auto all = [&p](auto test) { return test(p[0]) && test(p[1]) && test(p[2]); };
  bool const beyond = all([&r](Vector2 const &q) { return q.Getx() > r.GetMaxX(); }) ||
                      all([&r](Vector2 const &q) { return q.Getx() < r.GetMinX(); }) ||
                      all([&r](Vector2 const &q) { return q.Gety() > r.GetMaxY(); }) ||
                      all([&r](Vector2 const &q) { return q.Gety() < r.GetMinY(); });
  return !beyond;
}

void MultiResMesh::IntersectNode(MultiResTriNode *node, int *list, int const &k)
{
  if (k == 1)
  {
    IntersectNodeWithInput(node, list[0]);
    return;
  }
  std::sort(list, list + k);
  for (int j = 0; j < k && !m_WorkingError; ++j)
  {
    IntersectNodeWithInput(node, list[j]);
    if (!node->IsLeaf())
    {
      if (j + 1 < k)
      {
        ConformNode(node, list + j + 1, k - j - 1);
      }
      return;
    }
  }
}

void MultiResMesh::IntersectNodeWithInput(MultiResTriNode *node, int const &m)
{
  int const v[3] = {node->GetVertex(0), node->GetVertex(1), node->GetVertex(2)};
  int cut[3];
  int second[3];
  cut[0] = CutEdge(v[0], v[1], m, second[0]);
  cut[1] = CutEdge(v[1], v[2], m, second[1]);
  cut[2] = CutEdge(v[0], v[2], m, second[2]);
  if (m_WorkingError)
  {
    return;
  }
  if (second[0] > 0 || second[1] > 0 || second[2] > 0)
  {
    HandleDoubleCuts(node, m, cut, second);
  }
  else
  {
    CutWithSingleCuts(node, m, cut);
  }
}

bool MultiResMesh::CornerProbablyCuttingEdge(Vector2 const &p, Vector2 const &q,
                                             Rectangle const &r) const
{
  auto beside = [&r](Vector2 const &a) { return !r.IsXInRange(a) && r.IsYInside(a); };
  auto aboveOrBelow = [&r](Vector2 const &a) { return !r.IsYInRange(a) && r.IsXInside(a); };
  return (beside(p) && aboveOrBelow(q)) || (beside(q) && aboveOrBelow(p));
}

int MultiResMesh::CutEdge(int const &a, int const &b, int const &m, int &second)
{
  second = 0;
  bool const ia = InRange(m, a);
  bool const ib = InRange(m, b);
  if (ia && ib)
  {
    return -1;
  }
  bool const corner = !ia && !ib;
  if (corner && !CornerProbablyCuttingEdge(C(m, a), C(m, b), m_CorrRange[m]))
  {
    return -1;
  }
  bool existed = false;
  int const record = m_EdgeTree->Find(a, b, existed);
  if (existed)
  {
    MultiResEdge const &e = m_EdgeTree->GetRecord(record);
    if (e.FirstPoint > 0)
    {
      second = e.SecondPoint > 0 ? e.SecondPoint : 0;
      return e.FirstPoint;
    }
    // Tested for this input or a later one and not cut.
    if (e.FirstPoint <= -2 && -e.FirstPoint - 2 >= m)
    {
      return -1;
    }
  }
  if (!corner)
  {
    return CutSingleCrossing(record, ia ? b : a, ia ? a : b, m);
  }
  return IsCornerCuttingEdge(record, a, b, m, second);
}

int MultiResMesh::CutSingleCrossing(int const &record, int const &outside, int const &inside,
                                    int const &m)
{
  Vector2 const o = C(m, outside);
  Vector2 const i = C(m, inside);
  Vector2 p = o;
  float t = 0.0f;
  ReMeshBase::GetIntersection(o, i, p, t, m_CorrRange[m]);
  if (ConsiderMovingPoint(outside, inside, t, m, p))
  {
    m_EdgeTree->GetRecord(record).FirstPoint = -(m + 2);
    return -1;
  }
  int const point = AddIntersectionPoint(m, p, outside, inside, t);
  if (point < 0)
  {
    return -1;
  }
  m_EdgeTree->GetRecord(record).FirstPoint = point;
  return point;
}

int MultiResMesh::IsCornerCuttingEdge(int const &record, int const &a, int const &b, int const &m,
                                      int &second)
{
  int const smaller = std::min(a, b);
  int const larger = std::max(a, b);
  int fromSmaller = -1;
  int fromLarger = -1;
  CornerCuttingEdge(smaller, larger, m, fromSmaller, fromLarger);
  if (fromSmaller < 0 && fromLarger < 0)
  {
    CornerCuttingEdge(larger, smaller, m, fromLarger, fromSmaller);
  }
  MultiResEdge &e = m_EdgeTree->GetRecord(record);
  if (fromSmaller >= 0 && fromLarger >= 0)
  {
    e.FirstPoint = fromSmaller;
    e.SecondPoint = fromLarger;
    second = fromLarger;
    return fromSmaller;
  }
  int const only = std::max(fromSmaller, fromLarger);
  e.FirstPoint = only >= 0 ? only : -(m + 2);
  return only;
}

void MultiResMesh::CornerCuttingEdge(int const &a, int const &b, int const &m, int &fromA,
                                     int &fromB)
{
  fromA = -1;
  fromB = -1;
  Rectangle const &r = m_CorrRange[m];
  Vector2 ca = C(m, a);
  Vector2 cb = C(m, b);
  bool const besideA = !r.IsXInRange(ca) && r.IsYInside(ca);
  bool const aboveOrBelowB = !r.IsYInRange(cb) && r.IsXInside(cb);
  if (!besideA || !aboveOrBelowB)
  {
    return;
  }
  Vector2 p1 = ca;
  float t1 = 0.0f;
  ReMeshBase::GetIntersection(ca, cb, p1, t1, r);
  if (!r.IsYInside(p1))
  {
    return; // the edge passes outside the corner
  }
  if (!ConsiderMovingPoint(a, b, t1, m, p1))
  {
    fromA = AddIntersectionPoint(m, p1, a, b, t1);
  }
  ca = C(m, a);
  cb = C(m, b);
  Vector2 p2 = cb;
  float t2 = 0.0f;
  ReMeshBase::GetIntersection(cb, ca, p2, t2, r);
  if (!ConsiderMovingPoint(b, a, t2, m, p2))
  {
    fromB = AddIntersectionPoint(m, p2, b, a, t2);
  }
}

bool MultiResMesh::ConsiderMovingPoint(int const &a, int const &b, float const &t, int const &m,
                                       Vector2 const &p)
{
  int const candidate = t > 0.95f ? b : a;
  float const s = t > 0.95f ? 1.0f - t : t;
  if (!(s < 0.001f))
  {
    return false;
  }
  C(m, candidate) = p;
  Properties(candidate) |= OnRangeBorder;
  kvxMessageAtLineMacro(472, << candidate << " fast moved to boundary of mesh " << m);
  return true;
}

int MultiResMesh::AddIntersectionPoint(int const &m, Vector2 const &p, int const &from,
                                       int const &to, float const &t)
{
  Vector2 const x = X(from) * (1.0f - t) + X(to) * t;
  unsigned char const properties = (Properties(from) & Properties(to)) | OnRangeBorder;
  size_t const n = m_ExtendedCorrespondences.size();
  std::vector<Vector2> c(n);
  for (size_t j = 0; j < n; ++j)
  {
    int const i = static_cast<int>(j);
    if (i == m)
    {
      c[j] = p;
    }
    else if (C(i, from).IsInitialized() && C(i, to).IsInitialized())
    {
      c[j] = LinearCombination(C(i, from), C(i, to), t);
    }
  }
  int const point = AddPoint(x, properties);
  for (size_t j = 0; j < n && point >= 0; ++j)
  {
    C(static_cast<int>(j), point) = c[j];
  }
  return point;
}

Vector2 MultiResMesh::FindStraddleCorner(Vector2 const &p, Vector2 const &q,
                                         Rectangle const &r) const
{
  float const xs[2] = {r.GetMinX(), r.GetMaxX()};
  float const ys[2] = {r.GetMinY(), r.GetMaxY()};
  // Corners in the order (x0, y0), (x1, y0), (x0, y1), (x1, y1).
  for (int k = 0; k < 4; ++k)
  {
    float const x = xs[k % 2];
    float const y = ys[k / 2];
    if ((p.Getx() == x && q.Gety() == y) || (q.Getx() == x && p.Gety() == y))
    {
      return Vector2(x, y);
    }
  }
  return Unknown;
}

int MultiResMesh::FindCorrespondenceCorner(int const &m, int const &p, int const &q, int const &s1,
                                           int const &s2, int const &s3)
{
  Vector2 const corner = FindStraddleCorner(C(m, p), C(m, q), m_CorrRange[m]);
  if (!corner.IsInitialized())
  {
    kvxErrorMacro(<< "Points " << p << " and " << q << " do not straddle a corner of range " << m);
    return -1;
  }
  Vector2 c1 = C(m, s1);
  Vector2 c2 = C(m, s2);
  Vector2 c3 = C(m, s3);
  float w[3];
  Triangle(&c1, &c2, &c3).GetBaryCoord(corner, w);
  if (!std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(w[2]))
  {
    kvxErrorMacro(<< "Triangle " << s1 << " " << s2 << " " << s3 << " is degenerate in input "
                  << m);
    return -1;
  }
  Vector2 const x = X(s1) * w[0] + X(s2) * w[1] + X(s3) * w[2];
  size_t const n = m_ExtendedCorrespondences.size();
  std::vector<Vector2> c(n);
  for (size_t j = 0; j < n; ++j)
  {
    int const i = static_cast<int>(j);
    if (i == m)
    {
      c[j] = corner;
    }
    else if (C(i, s1).IsInitialized() && C(i, s2).IsInitialized() && C(i, s3).IsInitialized())
    {
      c[j] = C(i, s1) * w[0] + C(i, s2) * w[1] + C(i, s3) * w[2];
    }
  }
  int const point = AddPoint(x, OnRangeBorder);
  for (size_t j = 0; j < n && point >= 0; ++j)
  {
    C(static_cast<int>(j), point) = c[j];
  }
  return point;
}

void MultiResMesh::CutWithSingleCuts(MultiResTriNode *node, int const &m, int const *cut)
{
  Rectangle const &range = m_CorrRange[m];
  int const v[3] = {node->GetVertex(0), node->GetVertex(1), node->GetVertex(2)};
  int const q = (cut[0] > 0) + (cut[1] > 0) + (cut[2] > 0);
  auto children = [this, node](std::initializer_list<std::array<int, 3>> list)
  {
    int corners[MultiResTriNode::MaxChildren][3];
    int n = 0;
    for (auto const &c : list)
    {
      corners[n][0] = c[0];
      corners[n][1] = c[1];
      corners[n][2] = c[2];
      ++n;
    }
    if (!node->SetChildren(n, corners))
    {
      m_WorkingError = KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
  };
  if (q == 3)
  {
    int const A = v[0], B = v[1], C = v[2];
    int const cAB = cut[0], cBC = cut[1], cCA = cut[2];
    children({{A, cAB, cCA}, {cAB, B, cBC}, {cAB, cBC, cCA}, {cCA, cBC, C}});
    return;
  }
  if (q == 2)
  {
    int const uncut = cut[0] <= 0 ? 0 : (cut[1] <= 0 ? 1 : 2);
    int const r = Rot(uncut, 2);
    int const A = v[Rot(r, 0)], B = v[Rot(r, 1)], C = v[Rot(r, 2)];
    int const cAB = cut[r];
    int const cAC = cut[Rot(r, 2)];
    if (range.IsOnAdjacentEdge(this->C(m, cAB), this->C(m, cAC)))
    {
      int const K = FindCorrespondenceCorner(m, cAB, cAC, A, B, C);
      if (K < 0)
      {
        return;
      }
      if (InRange(m, A))
      {
        children({{A, cAB, K}, {A, K, cAC}, {cAB, B, K}, {K, B, C}, {cAC, K, C}});
      }
      else
      {
        children({{A, cAB, K}, {A, K, cAC}, {cAB, B, C}, {K, cAB, C}, {K, C, cAC}});
      }
      return;
    }
    // The quad is split along cAB-C when C lies on or beyond the side of
    // the range that cAB lies on.
    Vector2 const pc = this->C(m, C);
    Vector2 const pab = this->C(m, cAB);
    bool sameSide = false;
    if (pab.Getx() == range.GetMinX())
    {
      sameSide = pc.Getx() <= range.GetMinX();
    }
    else if (pab.Getx() == range.GetMaxX())
    {
      sameSide = pc.Getx() >= range.GetMaxX();
    }
    else if (pab.Gety() == range.GetMinY())
    {
      sameSide = pc.Gety() <= range.GetMinY();
    }
    else if (pab.Gety() == range.GetMaxY())
    {
      sameSide = pc.Gety() >= range.GetMaxY();
    }
    if (sameSide)
    {
      children({{A, cAB, cAC}, {cAB, B, C}, {cAB, C, cAC}});
    }
    else
    {
      children({{A, cAB, cAC}, {B, C, cAC}, {B, cAC, cAB}});
    }
    return;
  }
  if (q == 1)
  {
    int const e = cut[0] > 0 ? 0 : (cut[1] > 0 ? 1 : 2);
    int const r = Rot(e, 2);
    int const A = v[Rot(r, 0)], B = v[Rot(r, 1)], C = v[Rot(r, 2)];
    int const cBC = cut[e];
    for (int V : {A, B, C})
    {
      if ((Properties(V) & OnRangeBorder) && range.IsOnAdjacentEdge(this->C(m, V), this->C(m, cBC)))
      {
        int const K = FindCorrespondenceCorner(m, V, cBC, A, B, C);
        if (K >= 0)
        {
          children({{B, cBC, K}, {B, K, A}, {cBC, C, K}, {C, A, K}});
        }
        return;
      }
    }
    children({{A, B, cBC}, {A, cBC, C}});
    return;
  }
  for (int r = 0; r < 3; ++r)
  {
    int const P = v[Rot(r, 0)], Q = v[Rot(r, 1)], R = v[Rot(r, 2)];
    if ((Properties(P) & OnRangeBorder) && (Properties(Q) & OnRangeBorder) &&
        range.IsOnAdjacentEdge(this->C(m, P), this->C(m, Q)) && !InRange(m, R))
    {
      int const K = FindCorrespondenceCorner(m, P, Q, P, Q, R);
      if (K >= 0)
      {
        children({{P, Q, K}, {Q, R, K}, {R, P, K}});
      }
      return;
    }
  }
}

void MultiResMesh::HandleDoubleCuts(MultiResTriNode *node, int const &m, int const *cut,
                                    int const *second)
{
  int const v[3] = {node->GetVertex(0), node->GetVertex(1), node->GetVertex(2)};
  int const D = (second[0] > 0) + (second[1] > 0) + (second[2] > 0);
  int const S = (cut[0] > 0) + (cut[1] > 0) + (cut[2] > 0);
  auto children = [this, node](std::initializer_list<std::array<int, 3>> list)
  {
    int corners[MultiResTriNode::MaxChildren][3];
    int n = 0;
    for (auto const &c : list)
    {
      corners[n][0] = c[0];
      corners[n][1] = c[1];
      corners[n][2] = c[2];
      ++n;
    }
    if (!node->SetChildren(n, corners))
    {
      m_WorkingError = KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
  };
  // The two cut points of edge e traversed from vertex `from` to vertex
  // `to`, nearer `from` first: the record's first point was found from the
  // smaller vertex.
  auto ordered = [cut, second](int e, int from, int to, int &c1, int &c2)
  {
    c1 = cut[e];
    c2 = second[e];
    if (to < from)
    {
      std::swap(c1, c2);
    }
  };
  if (D == 1)
  {
    int const r = second[0] > 0 ? 0 : (second[1] > 0 ? 1 : 2);
    int const A = v[Rot(r, 0)], B = v[Rot(r, 1)], C = v[Rot(r, 2)];
    int c1 = 0;
    int c2 = 0;
    ordered(r, A, B, c1, c2);
    if (S == 1)
    {
      int const K = FindCorrespondenceCorner(m, c1, c2, A, B, C);
      if (K >= 0)
      {
        children({{A, c1, K}, {c1, c2, K}, {c2, B, K}, {B, C, K}, {C, A, K}});
      }
      return;
    }
    int const cBC = cut[Rot(r, 1)];
    int const cCA = cut[Rot(r, 2)];
    if (S == 2 && cBC > 0)
    {
      children({{A, c1, C}, {B, cBC, c2}, {c2, C, c1}, {c2, cBC, C}});
    }
    else if (S == 2)
    {
      children({{A, c1, cCA}, {B, C, c2}, {c2, cCA, c1}, {C, cCA, c2}});
    }
    else
    {
      children({{A, c1, cCA}, {c2, B, cBC}, {cBC, C, cCA}, {c2, cBC, cCA}, {c2, cCA, c1}});
    }
    return;
  }
  if (D == 2)
  {
    int const single = second[0] <= 0 ? 0 : (second[1] <= 0 ? 1 : 2);
    int const r = Rot(single, 1);
    int const A = v[Rot(r, 0)], B = v[Rot(r, 1)], C = v[Rot(r, 2)];
    int a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    ordered(r, A, B, a1, a2);
    ordered(Rot(r, 1), B, C, b1, b2);
    children({{B, b1, a2}, {A, a1, b2}, {A, b2, C}, {a2, b1, b2}, {a2, b2, a1}});
  }
}

void MultiResMesh::CheckForOverlapSubdivide()
{
  for (int r = 0; r < m_NumRoots && !m_WorkingError; ++r)
  {
    OverlapLeafNode((*m_TriTrees)[r]);
  }
}

void MultiResMesh::OverlapLeafNode(MultiResTriNode *node)
{
  if (!node->IsLeaf())
  {
    for (int c = 0; c < node->GetNumChildren(); ++c)
    {
      OverlapLeafNode(node->GetChild(c));
    }
    return;
  }
  int const *v = node->GetVertices();
  int count = 0;
  int const n = static_cast<int>(m_CorrRange.size());
  for (int m = 0; m < n && count < 2; ++m)
  {
    if (!m_CorrRange[m].IsInitialized() || !C(m, v[0]).IsInitialized() ||
        !C(m, v[1]).IsInitialized() || !C(m, v[2]).IsInitialized())
    {
      continue;
    }
    if (InRange(m, v[0]) || InRange(m, v[1]) || InRange(m, v[2]))
    {
      ++count;
    }
  }
  if (count == 2 && m_RegionSelection == 0)
  {
    DivideTreeNodeInFour(node, nullptr, m_OverlapSubdivideIncrease);
  }
}

void MultiResMesh::DivideTreeNodeInFour(MultiResTriNode *node,
                                        std::vector<MultiResTriNode *> *leaves, int const &levels)
{
  int const n0 = node->GetVertex(0);
  int const n1 = node->GetVertex(1);
  int const n2 = node->GetVertex(2);
  int const m02 = CutEdgeInHalf(n0, n2);
  int const m12 = CutEdgeInHalf(n2, n1);
  int const m01 = CutEdgeInHalf(n0, n1);
  if (m02 < 0 || m12 < 0 || m01 < 0)
  {
    return;
  }
  int const corners[4][3] = {{n0, m01, m02}, {m01, n1, m12}, {m01, m12, m02}, {m02, m12, n2}};
  if (!node->SetChildren(4, corners))
  {
    m_WorkingError = KVX_FAILED_TO_ALLOCATE_MEMORY;
    return;
  }
  for (int c = 0; c < 4; ++c)
  {
    if (levels <= 1)
    {
      if (leaves)
      {
        leaves->push_back(node->GetChild(c));
      }
    }
    else
    {
      DivideTreeNodeInFour(node->GetChild(c), leaves, levels - 1);
    }
  }
}

int MultiResMesh::CutEdgeInHalf(int const &a, int const &b)
{
  bool existed = false;
  int const record = m_EdgeTree->Find(a, b, existed);
  if (existed && m_EdgeTree->GetRecord(record).FirstPoint > 0)
  {
    return m_EdgeTree->GetRecord(record).FirstPoint;
  }
  Vector2 const x = (X(a) + X(b)) * 0.5f;
  unsigned char const properties = Properties(a) & Properties(b);
  size_t const n = m_ExtendedCorrespondences.size();
  std::vector<Vector2> c(n);
  for (size_t j = 0; j < n; ++j)
  {
    int const i = static_cast<int>(j);
    if (C(i, a).IsInitialized() && C(i, b).IsInitialized())
    {
      c[j] = LinearCombination(C(i, a), C(i, b), 0.5f);
    }
  }
  int const point = AddPoint(x, properties);
  if (point < 0)
  {
    return -1;
  }
  for (size_t j = 0; j < n; ++j)
  {
    C(static_cast<int>(j), point) = c[j];
  }
  m_EdgeTree->GetRecord(record).FirstPoint = point;
  return point;
}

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
      kvxErrorAtLineMacro(1529, << "Triangle " << t << "is un-used: " << v[0] << " " << v[1] << " "
                                << v[2]);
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
      kvxErrorAtLineMacro(1558, << "Sign flipping in triangle " << child->GetVertex(0) << " "
                                << child->GetVertex(1) << " " << child->GetVertex(2));
    }
    sum += a;
  }
  if (std::fabs(sum - area) > 0.001f)
  {
    kvxErrorAtLineMacro(1564, << "Did not subdivide areas correctly");
  }
  return area;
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

MultiResQuadNode *MultiResMesh::FormQuadTree(int const &x0, int const &x1, int const &y0,
                                             int const &y1, int const &numx,
                                             MultiResQuadNode **cells)
{
  auto point = [numx](int x, int y) { return y * numx + x; };
  auto *node = new (std::nothrow)
      MultiResQuadNode(point(x0, y0), point(x1, y0), point(x0, y1), point(x1, y1));
  if (!node)
  {
    return nullptr;
  }
  if (x1 - x0 == 1 && y1 - y0 == 1)
  {
    if (cells)
    {
      cells[(numx - 1) * y0 + x0] = node;
    }
    kvxMessageMacro(<< "Quad cell " << x0 << " " << y0);
    return node;
  }
  int const mx = (x0 + x1) / 2;
  int const my = (y0 + y1) / 2;
  int ranges[4][4];
  int n = 0;
  auto add = [&ranges, &n](int a, int b, int c, int d)
  {
    ranges[n][0] = a;
    ranges[n][1] = b;
    ranges[n][2] = c;
    ranges[n][3] = d;
    ++n;
  };
  if (x1 - x0 == 1)
  {
    add(x0, x1, y0, my);
    add(x0, x1, my, y1);
  }
  else if (y1 - y0 == 1)
  {
    add(x0, mx, y0, y1);
    add(mx, x1, y0, y1);
  }
  else
  {
    add(x0, mx, y0, my);
    add(mx, x1, y0, my);
    add(x0, mx, my, y1);
    add(mx, x1, my, y1);
  }
  for (int k = 0; k < n; ++k)
  {
    MultiResQuadNode *child =
        FormQuadTree(ranges[k][0], ranges[k][1], ranges[k][2], ranges[k][3], numx, cells);
    if (!child || !node->AddChild(child))
    {
      delete child;
      delete node;
      return nullptr;
    }
  }
  return node;
}

void MultiResMesh::DivideTreeNodeInFour(MultiResQuadNode *node)
{
  if (!node->IsLeaf())
  {
    return;
  }
  int const lt = node->GetCorner(0);
  int const rt = node->GetCorner(1);
  int const lb = node->GetCorner(2);
  int const rb = node->GetCorner(3);
  int const top = CutEdgeInHalf(lt, rt);
  int const left = CutEdgeInHalf(lt, lb);
  int const right = CutEdgeInHalf(rt, rb);
  int const bottom = CutEdgeInHalf(lb, rb);
  if (top < 0 || left < 0 || right < 0 || bottom < 0)
  {
    return;
  }
  int const corners[4] = {lt, rt, lb, rb};
  Vector2 x(0.0f, 0.0f);
  unsigned char properties = 0xFF;
  for (int k : corners)
  {
    x += X(k);
    properties &= Properties(k);
  }
  x *= 0.25f;
  size_t const n = m_ExtendedCorrespondences.size();
  std::vector<Vector2> c(n);
  for (size_t j = 0; j < n; ++j)
  {
    int const i = static_cast<int>(j);
    bool const all = C(i, lt).IsInitialized() && C(i, rt).IsInitialized() &&
                     C(i, lb).IsInitialized() && C(i, rb).IsInitialized();
    if (all)
    {
      c[j] = (C(i, lt) + C(i, rt) + C(i, lb) + C(i, rb)) * 0.25f;
    }
  }
  int const centre = AddPoint(x, properties);
  if (centre < 0)
  {
    return;
  }
  for (size_t j = 0; j < n; ++j)
  {
    C(static_cast<int>(j), centre) = c[j];
  }
  int const children[4][4] = {{lt, top, left, centre},
                              {top, rt, centre, right},
                              {left, centre, lb, bottom},
                              {centre, right, bottom, rb}};
  for (auto const &q : children)
  {
    auto *child = new (std::nothrow) MultiResQuadNode(q[0], q[1], q[2], q[3]);
    if (!child || !node->AddChild(child))
    {
      delete child;
      m_WorkingError = KVX_FAILED_TO_ALLOCATE_MEMORY;
      return;
    }
  }
}

bool MultiResMesh::IsNodeIntersected(int const &m, MultiResQuadNode const *node) const
{
  int inside = 0;
  for (int k = 0; k < 4; ++k)
  {
    inside += InRange(m, node->GetCorner(k)) ? 1 : 0;
  }
  return inside > 0 && inside < 4;
}

void MultiResMesh::DepictTree(MultiResTriNode const *node, Data2D<unsigned short, 1> *image,
                              float const &scale, unsigned short const &value) const
{
  if (!node->IsLeaf())
  {
    for (int c = 0; c < node->GetNumChildren(); ++c)
    {
      DepictTree(node->GetChild(c), image, scale, value);
    }
    return;
  }
  int x[3];
  int y[3];
  for (int k = 0; k < 3; ++k)
  {
    x[k] = static_cast<int>(std::floor(X(node->GetVertex(k)).Getx() * scale + 0.5f));
    y[k] = static_cast<int>(std::floor(X(node->GetVertex(k)).Gety() * scale + 0.5f));
  }
  image->DrawTriangle(&value, x[0], y[0], x[1], y[1], x[2], y[2]);
}

void MultiResMesh::DepictTree(MultiResQuadNode const *node, Data2D<unsigned short, 1> *image,
                              float const &scale, unsigned short const &value) const
{
  if (!node->IsLeaf())
  {
    for (int c = 0; c < node->GetNumChildren(); ++c)
    {
      DepictTree(node->GetChild(c), image, scale, value);
    }
    return;
  }
  int x[4];
  int y[4];
  for (int k = 0; k < 4; ++k)
  {
    x[k] = static_cast<int>(std::floor(X(node->GetCorner(k)).Getx() * scale + 0.5f));
    y[k] = static_cast<int>(std::floor(X(node->GetCorner(k)).Gety() * scale + 0.5f));
  }
  // Left-top, right-top, right-bottom, left-bottom.
  image->DrawLine(&value, x[0], y[0], x[1], y[1]);
  image->DrawLine(&value, x[1], y[1], x[3], y[3]);
  image->DrawLine(&value, x[3], y[3], x[2], y[2]);
  image->DrawLine(&value, x[2], y[2], x[0], y[0]);
}

void MultiResMesh::DepictMesh(Data2D<unsigned short, 1> *image, float const &scale,
                              unsigned short const &value) const
{
  for (int r = 0; r < m_NumRoots; ++r)
  {
    DepictTree((*m_TriTrees)[r], image, scale, value);
  }
}

void MultiResMesh::CheckForIntersectionSubdivide(std::vector<MultiResTriNode *> const &leaves)
{
  for (MultiResTriNode *leaf : leaves)
  {
    IntersectLeafNode(leaf);
  }
}

void MultiResMesh::IntersectLeafNode(MultiResTriNode *leaf)
{
  if (!leaf->IsLeaf())
  {
    return;
  }
  int const *v = leaf->GetVertices();
  for (size_t j = 0; j < m_CorrRange.size(); ++j)
  {
    int const m = static_cast<int>(j);
    if (!m_CorrRange[m].IsInitialized() || !C(m, v[0]).IsInitialized() ||
        !C(m, v[1]).IsInitialized() || !C(m, v[2]).IsInitialized())
    {
      continue;
    }
    int const inside = InRange(m, v[0]) + InRange(m, v[1]) + InRange(m, v[2]);
    if (inside > 0 && inside < 3)
    {
      DivideTriInFour(leaf);
      return;
    }
  }
}

void MultiResMesh::RecursivelyDivideTriInFour(MultiResTriNode *node, int const &levels)
{
  DivideTreeNodeInFour(node, nullptr, levels);
}

void MultiResMesh::DivideTriInFour(MultiResTriNode *node)
{
  DivideTreeNodeInFour(node, nullptr, 1);
}
} // namespace kvx
