// kvx::MultiResMesh, building the tree: the roots from the input grid or
// triangle mesh, the extended points and correspondences, and the
// subdivision of tree nodes (triangles and quads) into four.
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
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <numeric>

namespace kvx
{
namespace
{
using multires::NewArray;
using multires::Unknown;
} // namespace

int MultiResMesh::AllocateDataStructuresFillInCorrespondences(int const &numRoots,
                                                              int const &numPoints)
{
  m_EdgeTree = new (std::nothrow) MultiResEdgeTree(10);
  m_TriTrees = NewArray<MultiResTriNode *>(static_cast<unsigned>(std::max(numRoots, 0)));
  if (!m_EdgeTree || !m_TriTrees)
  {
    kvxMultiResMeshErrorMacro(__LINE__,
                              << "Unable to allocate the tree of " << numRoots << " roots");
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
    kvxMultiResMeshErrorMacro(__LINE__, << "The input grid needs at least 2 x 2 points");
    return KVX_INVALID_PARAMETERS;
  }
  kvxMultiResMeshErrorMacro(800, << "Very dangerous idea with RectGrid....need to fix");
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
    kvxMultiResMeshErrorMacro(__LINE__, << "The input triangle mesh has no points");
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
        kvxMultiResMeshErrorMacro(
            __LINE__, << "Triangle " << t << " of the input mesh has a corner outside its points");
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

namespace
{
// Halves the node, whose corners have the grid indices xy, down to half
// cells; false when memory runs out.
bool HalveTriTree(MultiResTriNode *node, int const (&xy)[3][2], int const &numx)
{
  auto lengthSquared = [&xy](int a, int b)
  {
    int const dx = xy[b][0] - xy[a][0], dy = xy[b][1] - xy[a][1];
    return dx * dx + dy * dy;
  };
  int longest = 0;
  for (int e = 1; e < 3; ++e)
  {
    if (lengthSquared(e, (e + 1) % 3) > lengthSquared(longest, (longest + 1) % 3))
    {
      longest = e;
    }
  }
  int const a = longest, b = (longest + 1) % 3, c = (longest + 2) % 3;
  int const sx = xy[a][0] + xy[b][0], sy = xy[a][1] + xy[b][1];
  // Twice the area: a half cell (1) is a leaf, as is a triangle whose
  // longest edge has no grid point in its middle.
  int const area2 = std::abs((xy[1][0] - xy[0][0]) * (xy[2][1] - xy[0][1]) -
                             (xy[2][0] - xy[0][0]) * (xy[1][1] - xy[0][1]));
  if (area2 <= 1 || sx % 2 != 0 || sy % 2 != 0)
  {
    return true;
  }
  int const m[2] = {sx / 2, sy / 2};
  int const childXY[2][3][2] = {{{xy[a][0], xy[a][1]}, {m[0], m[1]}, {xy[c][0], xy[c][1]}},
                                {{m[0], m[1]}, {xy[b][0], xy[b][1]}, {xy[c][0], xy[c][1]}}};
  int corners[2][3];
  for (int k = 0; k < 2; ++k)
  {
    for (int v = 0; v < 3; ++v)
    {
      corners[k][v] = childXY[k][v][1] * numx + childXY[k][v][0];
    }
  }
  if (!node->SetChildren(2, corners))
  {
    return false;
  }
  return HalveTriTree(node->GetChild(0), childXY[0], numx) &&
         HalveTriTree(node->GetChild(1), childXY[1], numx);
}
} // namespace

MultiResTriNode *MultiResMesh::FormTriTree(int const &x0, int const &y0, int const &x1,
                                           int const &y1, int const &x2, int const &y2,
                                           int const &numx)
{
  auto *root = new (std::nothrow) MultiResTriNode(y0 * numx + x0, y1 * numx + x1, y2 * numx + x2);
  int const xy[3][2] = {{x0, y0}, {x1, y1}, {x2, y2}};
  if (root && !HalveTriTree(root, xy, numx))
  {
    delete root;
    return nullptr;
  }
  return root;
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
    kvxMultiResMeshMessageMacro(__LINE__, << "Quad cell " << x0 << " " << y0);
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

void MultiResMesh::RecursivelyDivideTriInFour(MultiResTriNode *node, int const &levels)
{
  DivideTreeNodeInFour(node, nullptr, levels);
}

void MultiResMesh::DivideTriInFour(MultiResTriNode *node)
{
  DivideTreeNodeInFour(node, nullptr, 1);
}
} // namespace kvx
