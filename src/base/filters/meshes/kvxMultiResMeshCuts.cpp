// kvx::MultiResMesh, the cuts: every triangle crossed by the border of a
// projector's correspondence range is cut so that mesh edges follow the
// border.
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

namespace kvx
{
namespace
{
using multires::Unknown;

// The rotation r of a triangle's corners: corner k of the rotation is
// vertex (r + k) mod 3, and edge e joins vertices e and e + 1 (edge 0:
// N0-N1, edge 1: N1-N2, edge 2: N2-N0), so the rotation's edges AB, BC and
// CA are edges r, r + 1 and r + 2.
int Rot(int const &r, int const &k)
{
  return (r + k) % 3;
}
} // namespace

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
  kvxMultiResMeshMessageMacro(472, << candidate << " fast moved to boundary of mesh " << m);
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
    kvxMultiResMeshErrorMacro(__LINE__, << "Points " << p << " and " << q
                                        << " do not straddle a corner of range " << m);
    return -1;
  }
  Vector2 c1 = C(m, s1);
  Vector2 c2 = C(m, s2);
  Vector2 c3 = C(m, s3);
  float w[3];
  Triangle(&c1, &c2, &c3).GetBaryCoord(corner, w);
  if (!std::isfinite(w[0]) || !std::isfinite(w[1]) || !std::isfinite(w[2]))
  {
    kvxMultiResMeshErrorMacro(__LINE__, << "Triangle " << s1 << " " << s2 << " " << s3
                                        << " is degenerate in input " << m);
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
} // namespace kvx
