#include "kvxReMeshBase.h"

#include "kvxErrorCode.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace kvx
{
namespace
{
constexpr unsigned char BorderBits = ReMeshBase::LeftOrRightBorder | ReMeshBase::BottomOrTopBorder;

template <class T> DataArray<T> *NewZeroArray(int n)
{
  DataArray<T> *a = DataArray<T>::New();
  if (!a)
  {
    return nullptr;
  }
  a->SetNumElements(static_cast<unsigned>(n));
  if (a->Allocate() != KVX_SUCCESS)
  {
    a->Release();
    return nullptr;
  }
  a->Zero();
  return a;
}
} // namespace

ReMeshBase::~ReMeshBase()
{
  ReleaseCountedObject(m_MeasurementMesh);
  ReleaseCountedObject(m_Correspondences);
  ReleaseCountedObject(m_TriangleNegator);
  ReleaseCountedObject(m_MovedPoints);
}

void ReMeshBase::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "MeasurementMesh ", m_MeasurementMesh);
  PrintObjectField(os, indent, "Correspondences ", m_Correspondences);
  PrintObjectField(os, indent, "TriangleNegator", m_TriangleNegator);
  PrintObjectField(os, indent, "MovedPoints", m_MovedPoints);
}

void ReMeshBase::GetIntersection(Vector2 const &a, Vector2 const &b, Vector2 &p, float &t,
                                 Rectangle const &range)
{
  float const x0 = range.GetMinX();
  float const y0 = range.GetMinY();
  float const x1 = range.GetMaxX();
  float const y1 = range.GetMaxY();
  bool set = false;
  if (a.Getx() < x0 || a.Getx() > x1)
  {
    float const x = a.Getx() < x0 ? x0 : x1;
    float const s = (b.Gety() - a.Gety()) / (b.Getx() - a.Getx());
    p.Set2Vec(x, a.Gety() + s * (x - a.Getx()));
    set = true;
  }
  // A crossing of the x side that lies well beyond a y side is replaced by
  // the crossing of that y side.
  if (a.Gety() < y0 && (!set || p.Gety() < y0 - 0.02f))
  {
    float const s = (b.Getx() - a.Getx()) / (b.Gety() - a.Gety());
    p.Set2Vec(a.Getx() + s * (y0 - a.Gety()), y0);
  }
  else if (a.Gety() > y1 && (!set || p.Gety() > y1 + 0.02f))
  {
    float const s = (b.Getx() - a.Getx()) / (b.Gety() - a.Gety());
    p.Set2Vec(a.Getx() + s * (y1 - a.Gety()), y1);
  }
  t = std::sqrt(a.DistanceSquared(p) / a.DistanceSquared(b));
}

void ReMeshBase::DetermineConstrainedPoints(unsigned char *bytes, int const &numx, int const &numy)
{
  if (numx < 1 || numy < 1)
  {
    return;
  }
  for (int i = 0; i < numx; ++i)
  {
    bytes[i] |= BottomOrTopBorder;
    bytes[(numy - 1) * numx + i] |= BottomOrTopBorder;
  }
  for (int j = 0; j < numy; ++j)
  {
    bytes[j * numx] |= LeftOrRightBorder;
    bytes[j * numx + numx - 1] |= LeftOrRightBorder;
  }
}

int ReMeshBase::CountPointType(unsigned char const *types, int const &a, int const &b, int const &c,
                               unsigned char const &mask)
{
  return ((types[a] & mask) ? 1 : 0) + ((types[b] & mask) ? 1 : 0) + ((types[c] & mask) ? 1 : 0);
}

float ReMeshBase::GetCorrespondenceSlope(Vector2 const &a, Vector2 const &b)
{
  return (b.Gety() - a.Gety()) / (b.Getx() - a.Getx());
}

float ReMeshBase::GetCorrespondenceInverseSlope(Vector2 const &a, Vector2 const &b)
{
  return (b.Getx() - a.Getx()) / (b.Gety() - a.Gety());
}

int ReMeshBase::IsOutOfCorrRange(int const &i) const
{
  return m_CorrRange.IsInRange(Correspondence()[i]) ? 0 : 1;
}

bool ReMeshBase::IsPointAlongConstraintDirection(int const &a, int const &b, int const &c,
                                                 int &partner, unsigned char const *types) const
{
  int const numx = m_MeasurementMesh ? m_MeasurementMesh->GetNumx() : 0;
  int const candidates[2] = {b, c};
  for (unsigned char bit : {BottomOrTopBorder, LeftOrRightBorder})
  {
    if (!(types[a] & bit))
    {
      continue;
    }
    int const step = bit == BottomOrTopBorder ? 1 : numx;
    for (int k = 0; k < 2; ++k)
    {
      int const q = candidates[k];
      if (std::abs(q - a) == step && (types[q] & bit))
      {
        partner = k + 1;
        return true;
      }
    }
  }
  return false;
}

void ReMeshBase::Corners(int const &t, int v[3]) const
{
  m_MeasurementMesh->GetTriangleVerticiesInArray(t, v);
}

int ReMeshBase::Update()
{
  return ReMesh();
}

int ReMeshBase::ReMesh()
{
  if (int const err = Setup())
  {
    return err;
  }
  if (int const err = InterpolateCorrespondences())
  {
    return err;
  }
  if (int const err = MovePointsToBoundary())
  {
    return err;
  }
  unsigned char *negator = m_TriangleNegator->GetDataPointer();
  for (size_t t = 0; t < m_TriangleType.size(); ++t)
  {
    negator[t] = m_TriangleType[t] == 3 ? 1 : 0;
  }
  char *moved = m_MovedPoints->GetDataPointer();
  for (size_t i = 0; i < m_PointType.size(); ++i)
  {
    moved[i] = (m_PointType[i] & Moved) ? 1 : 0;
  }
  CornerFixer();
  return KVX_SUCCESS;
}

int ReMeshBase::Setup()
{
  if (!m_MeasurementMesh || !m_Correspondences || !m_Correspondences->GetDataPointer() ||
      !m_MeasurementMesh->GetPoints())
  {
    kvxErrorMacro(<< "A measurement mesh and its correspondences are needed");
    return KVX_INVALID_PARAMETERS;
  }
  int const numx = m_MeasurementMesh->GetNumx();
  int const numy = m_MeasurementMesh->GetNumy();
  int const numPoints = m_MeasurementMesh->GetNumPoints();
  int const numTriangles = m_MeasurementMesh->GetNumTriangles();
  if (numx < 2 || numy < 2 || numPoints != numx * numy ||
      numTriangles != 2 * (numx - 1) * (numy - 1) ||
      static_cast<int64_t>(m_Correspondences->GetNumElements()) < numPoints)
  {
    kvxErrorMacro(<< "A grid mesh of " << numx << " x " << numy << " with " << numPoints
                  << " points, " << numTriangles << " triangles and "
                  << m_Correspondences->GetNumElements() << " correspondences cannot be fixed");
    return KVX_INVALID_PARAMETERS;
  }
  DataArray<unsigned char> *negator = NewZeroArray<unsigned char>(numTriangles);
  DataArray<char> *moved = NewZeroArray<char>(numPoints);
  if (!negator || !moved)
  {
    ReleaseCountedObject(negator);
    ReleaseCountedObject(moved);
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  SetTriangleNegator(negator);
  SetMovedPoints(moved);
  negator->Release();
  moved->Release();
  SetupTriangleAndPointTypes();
  return KVX_SUCCESS;
}

void ReMeshBase::SetupTriangleAndPointTypes()
{
  int const numPoints = m_MeasurementMesh->GetNumPoints();
  int const numTriangles = m_MeasurementMesh->GetNumTriangles();
  Vector2 const *c = Correspondence();
  m_PointType.assign(static_cast<size_t>(numPoints), 0);
  for (int i = 0; i < numPoints; ++i)
  {
    m_PointType[i] = !c[i].IsInitialized()         ? NotMeasured
                     : m_CorrRange.IsInRange(c[i]) ? Inside
                                                   : Outside;
  }
  m_TriangleType.assign(static_cast<size_t>(numTriangles), 0);
  for (int t = 0; t < numTriangles; ++t)
  {
    int v[3];
    Corners(t, v);
    m_TriangleType[t] = static_cast<unsigned char>(
        CountPointType(m_PointType.data(), v[0], v[1], v[2], NotMeasured | Outside));
  }
}

int ReMeshBase::InterpolateCorrespondences()
{
  int const numTriangles = static_cast<int>(m_TriangleType.size());
  for (int t = 0; t < numTriangles; ++t)
  {
    int v[3];
    Corners(t, v);
    if (m_TriangleType[t] == 1 &&
        CountPointType(m_PointType.data(), v[0], v[1], v[2], NotMeasured) > 0)
    {
      InterpolateType1Triangle(t);
    }
  }
  // Passes repeat while a triangle has two unmeasured vertices. A pass that
  // fills nothing leaves the next one the same, so it ends the repetition.
  while (true)
  {
    int undealt = 0;
    int filled = 0;
    for (int t = 0; t < numTriangles; ++t)
    {
      if (m_TriangleType[t] != 2)
      {
        continue;
      }
      int v[3];
      Corners(t, v);
      int const unmeasured = CountPointType(m_PointType.data(), v[0], v[1], v[2], NotMeasured);
      if (unmeasured == 1)
      {
        filled += InterpolateCorrespondence(t) ? 1 : 0;
      }
      else if (unmeasured == 2)
      {
        ++undealt;
        kvxMessageAtLineMacro(228, << "Could not deal with this 2 type tri:" << undealt);
      }
    }
    if (undealt == 0)
    {
      return KVX_SUCCESS;
    }
    if (filled == 0)
    {
      kvxErrorMacro(<< undealt
                    << " triangles keep two unmeasured correspondences that cannot be filled");
      return KVX_ITERATIONS_EXCEEDED_LIMIT;
    }
  }
}

bool ReMeshBase::InterpolateCorrespondence(int const &t)
{
  int v[3];
  Corners(t, v);
  int k = 0;
  while (k < 3 && !(m_PointType[v[k]] & NotMeasured))
  {
    ++k;
  }
  if (k == 3)
  {
    return false;
  }
  // Corner k of either triangle of a cell lies opposite the edge of
  // direction k.
  int neighbor = t;
  if (m_MeasurementMesh->GetOppositeTriangle(k, t, neighbor) != 0)
  {
    kvxErrorAtLineMacro(258, << "Trying to interpolate from outside the mesh");
    return false;
  }
  int n[3];
  Corners(neighbor, n);
  Vector2 *c = Correspondence();
  if (!c[n[0]].IsInitialized() || !c[n[1]].IsInitialized() || !c[n[2]].IsInitialized())
  {
    // An unmeasured corner of the neighbour would enter the sum as (-5, -5).
    return false;
  }
  float w[3];
  m_MeasurementMesh->GetTriangle(neighbor).GetBaryCoord(Position()[v[k]], w);
  kvxMessageAtLineMacro(291, << "barycoord : " << w[0] << " " << w[1] << " " << w[2]);
  float x = 0.0f;
  float y = 0.0f;
  for (int q = 0; q < 3; ++q)
  {
    x += w[q] * c[n[q]].Getx();
    y += w[q] * c[n[q]].Gety();
  }
  c[v[k]].Set2Vec(x, y);
  m_PointType[v[k]] = m_CorrRange.IsInRange(c[v[k]]) ? Inside : Outside;
  if (m_PointType[v[0]] == Inside && m_PointType[v[1]] == Inside && m_PointType[v[2]] == Inside)
  {
    m_TriangleType[t] = 0;
  }
  return true;
}

int ReMeshBase::MovePointsToBoundary()
{
  MoveConstrainedEdges();
  DetermineConstrainedPoints(m_PointType.data(), m_MeasurementMesh->GetNumx(),
                             m_MeasurementMesh->GetNumy());
  int const numTriangles = static_cast<int>(m_TriangleType.size());
  for (int t = 0; t < numTriangles; ++t)
  {
    if (m_TriangleType[t] == 1)
    {
      MoveType1Triangle(t);
    }
  }
  return MoveRemainingType2Triangles();
}

int ReMeshBase::MoveRemainingType2Triangles()
{
  // Every pass that goes on settles a triangle for good, so the passes end.
  while (true)
  {
    int resolved = 0;
    int const undealt = MoveType2Triangles(resolved);
    if (undealt == 0)
    {
      return KVX_SUCCESS;
    }
    if (resolved == 0)
    {
      kvxErrorMacro(<< undealt << " triangles keep two vertices outside the range");
      return KVX_ITERATIONS_EXCEEDED_LIMIT;
    }
  }
}

int ReMeshBase::MoveType2Triangles(int &resolved)
{
  resolved = 0;
  int undealt = 0;
  int const numTriangles = static_cast<int>(m_TriangleType.size());
  unsigned char const *types = m_PointType.data();
  for (int t = 0; t < numTriangles; ++t)
  {
    if (m_TriangleType[t] != 2)
    {
      continue;
    }
    int v[3];
    Corners(t, v);
    int const outside = CountPointType(types, v[0], v[1], v[2], Outside);
    if (CountPointType(types, v[0], v[1], v[2], Outside | Moved) == 3)
    {
      m_TriangleType[t] = 3;
      ++resolved;
    }
    else if (outside == 1)
    {
      MoveType1Triangle(t);
      ++resolved;
    }
    else if (outside == 2)
    {
      ++undealt;
      kvxMessageAtLineMacro(346, << "Could not deal with this 2 type tri:" << undealt);
    }
    else
    {
      m_TriangleType[t] = 0;
      ++resolved;
    }
  }
  return undealt;
}

void ReMeshBase::MoveConstrainedEdges()
{
  int const numx = m_MeasurementMesh->GetNumx();
  int const numy = m_MeasurementMesh->GetNumy();
  auto edge = [this](int a, int b)
  {
    unsigned char const ta = m_PointType[a];
    unsigned char const tb = m_PointType[b];
    if (ta == Inside && tb == Outside)
    {
      IntersectConstrainedEdge(b, a);
    }
    else if (ta == Outside && tb == Inside)
    {
      IntersectConstrainedEdge(a, b);
    }
  };
  for (int j : {0, numy - 1})
  {
    for (int i = 0; i + 1 < numx; ++i)
    {
      edge(j * numx + i, j * numx + i + 1);
    }
  }
  for (int i : {0, numx - 1})
  {
    for (int j = 0; j + 1 < numy; ++j)
    {
      edge(j * numx + i, (j + 1) * numx + i);
    }
  }
}

void ReMeshBase::IntersectConstrainedEdge(int const &outside, int const &inside)
{
  Vector2 const *c = Correspondence();
  Vector2 p = c[outside];
  float t = 0.0f;
  GetIntersection(c[outside], c[inside], p, t, m_CorrRange);
  if (t < 0.5f)
  {
    MovePointToBound(outside, inside, t, p);
  }
  else
  {
    MovePointToBound(inside, outside, 1.0f - t, p);
  }
}

void ReMeshBase::MoveType1Triangle(int const &t)
{
  int v[3];
  Corners(t, v);
  int k = 0;
  while (k < 3 && !(m_PointType[v[k]] & Outside))
  {
    ++k;
  }
  if (k == 3)
  {
    m_TriangleType[t] = 0;
    return;
  }
  int const r = v[k];
  int u = v[(k + 1) % 3];
  int w = v[(k + 2) % 3];
  auto moved = [this](int p) { return (m_PointType[p] & Moved) != 0; };
  auto border = [this](int p) { return (m_PointType[p] & BorderBits) != 0; };
  if (moved(u) && moved(w))
  {
    m_TriangleType[t] = 3;
    return;
  }
  // Prefer to keep an unmoved grid-border point where it is.
  if (border(w) && !moved(w) && !border(u))
  {
    std::swap(u, w);
  }
  Vector2 const *c = Correspondence();
  Vector2 p1 = c[r];
  Vector2 p2 = c[r];
  float t1 = 1.0f;
  float t2 = 1.0f;
  if (!moved(u))
  {
    GetIntersection(c[r], c[u], p1, t1, m_CorrRange);
  }
  if (!moved(w))
  {
    GetIntersection(c[r], c[w], p2, t2, m_CorrRange);
  }
  bool const bothBorder = border(u) && !moved(u) && border(w) && !moved(w);
  if ((t1 < 0.5f && t2 < 0.5f) || bothBorder)
  {
    MovePointToAverageBound(r, u, w, t1, t2, p1, p2);
    m_TriangleType[t] = 0;
    return;
  }
  if (!moved(u))
  {
    if (t1 < 0.5f || border(u))
    {
      MovePointToBound(r, u, t1, p1);
    }
    else
    {
      MovePointToBound(u, r, 1.0f - t1, p1);
    }
  }
  if (!moved(w))
  {
    if (t2 < 0.5f || border(w))
    {
      MovePointToBound(r, w, t2, p2);
    }
    else
    {
      MovePointToBound(w, r, 1.0f - t2, p2);
    }
  }
  m_TriangleType[t] = (t1 > 0.5f && t2 > 0.5f) ? 3 : 0;
}

void ReMeshBase::MovePointToBound(int const &i, int const &j, float const &t, Vector2 const &p)
{
  Vector2 *x = Position();
  Correspondence()[i] = p;
  x[i] = x[i] * (1.0f - t) + x[j] * t;
  m_PointType[i] = Moved;
}

void ReMeshBase::MovePointToAverageBound(int const &r, int const &u, int const &w, float const &t1,
                                         float const &t2, Vector2 const &p1, Vector2 const &p2)
{
  Vector2 *x = Position();
  x[r] = x[u] * (0.5f * t1) + x[w] * (0.5f * t2) + x[r] * (0.5f * (2.0f - t1 - t2));
  Correspondence()[r] = (p1 + p2) * 0.5f;
  m_PointType[r] = Moved;
}

void ReMeshBase::CornerFixer()
{
  Vector2 const corners[4] = {
      Vector2(m_CorrRange.GetMinX(), m_CorrRange.GetMinY()),
      Vector2(m_CorrRange.GetMaxX(), m_CorrRange.GetMinY()),
      Vector2(m_CorrRange.GetMinX(), m_CorrRange.GetMaxY()),
      Vector2(m_CorrRange.GetMaxX(), m_CorrRange.GetMaxY()),
  };
  bool taking[4];
  int nearest[4] = {-1, -1, -1, -1};
  float best[4] = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
  for (int k = 0; k < 4; ++k)
  {
    taking[k] = m_MeshRange.IsInitialized() && m_MeshRange.IsInRange(m_CornerPoint[k]);
  }
  char const *moved = m_MovedPoints->GetDataPointer();
  Vector2 const *c = Correspondence();
  for (int i = 0; i < static_cast<int>(m_PointType.size()); ++i)
  {
    if (!moved[i])
    {
      continue;
    }
    for (int k = 0; k < 4; ++k)
    {
      float const d = corners[k].DistanceSquared(c[i]);
      if (taking[k] && d < best[k])
      {
        best[k] = d;
        nearest[k] = i;
      }
    }
  }
  for (int k = 0; k < 4; ++k)
  {
    if (nearest[k] >= 0)
    {
      Correspondence()[nearest[k]] = corners[k];
      Position()[nearest[k]] = m_CornerPoint[k];
    }
  }
}
} // namespace kvx
