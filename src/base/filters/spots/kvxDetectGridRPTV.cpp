#include "kvxDetectGridRPTV.h"

#include "kvxErrorHelper.h"
#include "kvxLogBatch.h"
#include "kvxLogText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace kvx
{
namespace
{
Vector2 CenterOf(ConnectedRegion const &r)
{
  return Vector2(r.Center[0], r.Center[1]);
}

// trunc, floor or ceil results as unsigned pixel counts, the out-of-range
// ends pinned so that the conversion is defined.
unsigned ToUnsigned(float v)
{
  if (!(v >= 0.0f))
  {
    return 0u;
  }
  if (v >= 4294967296.0f)
  {
    return UINT_MAX;
  }
  return unsigned(v);
}

bool IsUndefined(Vector2 const &p)
{
  return !p.IsInitialized();
}
} // namespace

DetectGridRPTV::~DetectGridRPTV()
{
  delete m_Container;
}

void DetectGridRPTV::SetGridSize(int const &numx, int const &numy)
{
  m_Numx = numx;
  m_Numy = numy;
  delete m_Container;
  m_Container = new GridContainer(numx, numy);
}

void DetectGridRPTV::KnownGridExtension(int const &x0, int const &y0, int const &width,
                                        int const &height, Vector2 const *points)
{
  m_KnownX0 = x0;
  m_KnownY0 = y0;
  m_KnownWidth = width;
  m_KnownHeight = height;
  m_KnownPoints = points;
  m_PredictedSizes = nullptr;
}

void DetectGridRPTV::PredictedGrid(Vector2 const *points, float const *sizes)
{
  m_KnownX0 = m_KnownY0 = m_KnownWidth = m_KnownHeight = -1;
  m_KnownPoints = points;
  m_PredictedSizes = sizes;
}

int DetectGridRPTV::RegionCompareYplusX(ConnectedRegion const *a, ConnectedRegion const *b)
{
  return a->Center[0] + a->Center[1] > b->Center[0] + b->Center[1] ? 1 : -1;
}

int DetectGridRPTV::RegionCompareYminusX(ConnectedRegion const *a, ConnectedRegion const *b)
{
  return a->Center[1] - a->Center[0] > b->Center[1] - b->Center[0] ? 1 : -1;
}

namespace
{
// GetClosestRegionToTarget by looking at every region in order.
int ScanEveryRegion(RegionsUsed const &used, Vector2 const &target, float const &accept,
                    unsigned const &lo, unsigned const &hi, float &bestDistance, bool &close)
{
  close = false;
  bestDistance = std::numeric_limits<float>::max();
  int best = -1;
  for (int i = used.GetFirstAvailableRegion(); i < used.GetNumRegions(); ++i)
  {
    if (used.IsRegionFound(i))
    {
      continue;
    }
    ConnectedRegion const &r = used.GetRegion(i);
    if (r.NumPixels < lo || r.NumPixels > hi)
    {
      continue;
    }
    float const d = CenterOf(r).DistanceSquared(target);
    if (d < accept)
    {
      close = true;
      bestDistance = d;
      return i;
    }
    if (best < 0 || d < bestDistance)
    {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

} // namespace

// With cells, the same answer from the cells near the target: a close
// region lies within sqrt(accept) of it, and the first in order of those
// is the one the scan in order would take; else the nearest (the first in
// order of equally near ones) is found ring of cells by ring, until no
// cell left can hold a nearer one.
int DetectGridRPTV::GetClosestRegionToTarget(RegionsUsed const &used, Vector2 const &target,
                                             float const &accept, unsigned const &lo,
                                             unsigned const &hi, float &bestDistance, bool &close)
{
  double const tx = target.Getx();
  double const ty = target.Gety();
  double const size = used.GetCellSize();
  int const cellsX = used.GetCellsX();
  int const cellsY = used.GetCellsY();
  // A target far off the cells (or not a number) is answered by the scan.
  bool const nearCells = used.HasCells() && std::isfinite(tx) && std::isfinite(ty) &&
                         tx > used.GetCellX0() - 2.0 * size && ty > used.GetCellY0() - 2.0 * size &&
                         tx < used.GetCellX0() + (cellsX + 2.0) * size &&
                         ty < used.GetCellY0() + (cellsY + 2.0) * size;
  if (!nearCells)
  {
    return ScanEveryRegion(used, target, accept, lo, hi, bestDistance, close);
  }
  auto cellX = [&](double x) { return int(std::floor((x - used.GetCellX0()) / size)); };
  auto cellY = [&](double y) { return int(std::floor((y - used.GetCellY0()) / size)); };
  // Visits the regions of the cells [x0, x1] x [y0, y1], cut to the grid.
  auto visit = [&](int x0, int x1, int y0, int y1, auto &&fn)
  {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, cellsX - 1);
    y1 = std::min(y1, cellsY - 1);
    for (int cy = y0; cy <= y1; ++cy)
    {
      for (int cx = x0; cx <= x1; ++cx)
      {
        int count = 0;
        int const *regions = used.GetCellRegions(cx, cy, count);
        for (int k = 0; k < count; ++k)
        {
          int const i = regions[k];
          if (used.IsRegionFound(i))
          {
            continue;
          }
          ConnectedRegion const &r = used.GetRegion(i);
          if (r.NumPixels < lo || r.NumPixels > hi)
          {
            continue;
          }
          fn(i, CenterOf(r).DistanceSquared(target));
        }
      }
    }
  };
  close = false;
  if (accept > 0.0f)
  {
    // A pixel to spare for the rounding of the distances.
    double const reach = std::sqrt(double(accept)) + 1.0;
    int first = -1;
    float firstDistance = 0.0f;
    visit(cellX(tx - reach), cellX(tx + reach), cellY(ty - reach), cellY(ty + reach),
          [&](int i, float d)
          {
            if (d < accept && (first < 0 || i < first))
            {
              first = i;
              firstDistance = d;
            }
          });
    if (first >= 0)
    {
      close = true;
      bestDistance = firstDistance;
      return first;
    }
  }
  int const tcx = cellX(tx);
  int const tcy = cellY(ty);
  int const rings = std::max({tcx, cellsX - 1 - tcx, tcy, cellsY - 1 - tcy});
  int best = -1;
  float nearest = std::numeric_limits<float>::max();
  auto keep = [&](int i, float d)
  {
    if (best < 0 || d < nearest || (d == nearest && i < best))
    {
      best = i;
      nearest = d;
    }
  };
  for (int ring = 0; ring <= rings; ++ring)
  {
    // Every point of a cell `ring` cells away is at least ring - 1 cells
    // from the target; a pixel to spare again.
    double const gap = (ring - 1) * size - 1.0;
    if (best >= 0 && gap > 0.0 && gap * gap > double(nearest))
    {
      break;
    }
    if (ring == 0)
    {
      visit(tcx, tcx, tcy, tcy, keep);
      continue;
    }
    visit(tcx - ring, tcx + ring, tcy - ring, tcy - ring, keep);
    visit(tcx - ring, tcx + ring, tcy + ring, tcy + ring, keep);
    visit(tcx - ring, tcx - ring, tcy - ring + 1, tcy + ring - 1, keep);
    visit(tcx + ring, tcx + ring, tcy - ring + 1, tcy + ring - 1, keep);
  }
  bestDistance = nearest;
  return best;
}

bool DetectGridRPTV::DoWePassAngleThreshold(Vector2 const &target, Vector2 const &region,
                                            Vector2 const &reference, float const &limit)
{
  Vector2 const expected = target - reference;
  Vector2 const found = region - reference;
  if (expected.MagnitudeSquared() == 0.0f || found.MagnitudeSquared() == 0.0f)
  {
    return true;
  }
  // Rounding can put the cosine of nearly parallel steps just outside
  // [-1, 1], where acos has no value.
  double const cosine = std::clamp(expected.NormalizedDot(found), -1.0, 1.0);
  double const angle = IsClearlyWithinAngle(cosine, limit) ? 0.0 : std::acos(cosine);
  if (angle > double(limit))
  {
    kvxMessageMacro(<< "Angle is too big!" << angle << " is bigger than " << limit);
    return false;
  }
  return true;
}

int DetectGridRPTV::FindProjectedRegionVeryCloseToTarget(RegionsUsed &used, Vector2 const &target,
                                                         float const &accept, unsigned const &lo,
                                                         unsigned const &hi)
{
  float d = 0.0f;
  bool close = false;
  int const r = GetClosestRegionToTarget(used, target, accept, lo, hi, d, close);
  if (r < 0 || !close)
  {
    return -1;
  }
  used.SetRegionFound(r);
  return r;
}

int DetectGridRPTV::FindProjectedRegion(RegionsUsed &used, Vector2 const &target,
                                        float const &accept, float const &failure,
                                        unsigned const &lo, unsigned const &hi,
                                        Vector2 const &reference, float const &angleLimit)
{
  float d = 0.0f;
  bool close = false;
  int const r = GetClosestRegionToTarget(used, target, accept, lo, hi, d, close);
  if (r < 0 || (!close && d > failure))
  {
    return -1;
  }
  if (!DoWePassAngleThreshold(target, CenterOf(used.GetRegion(r)), reference, angleLimit))
  {
    kvxMessageMacro(<< "fail: proj" << accept << " : " << failure);
    return -1;
  }
  used.SetRegionFound(r);
  return r;
}

void DetectGridRPTV::GetCornersAndIncrements(Vector2 &incX) const
{
  int const n = m_Regions ? m_Regions->GetNumElements() : 0;
  if (n == 0 || m_Numx < 2)
  {
    incX = Vector2();
    return;
  }
  auto sum = [this](int k) { return (*m_Regions)[k].Center[0] + (*m_Regions)[k].Center[1]; };
  auto diff = [this](int k) { return (*m_Regions)[k].Center[0] - (*m_Regions)[k].Center[1]; };
  int tl = 0, br = 0, tr = 0, bl = 0;
  for (int i = 1; i < n; ++i)
  {
    tl = sum(i) < sum(tl) ? i : tl;
    br = sum(i) > sum(br) ? i : br;
    tr = diff(i) > diff(tr) ? i : tr;
    bl = diff(i) < diff(bl) ? i : bl;
  }
  Vector2 const TL = CenterOf((*m_Regions)[tl]), BR = CenterOf((*m_Regions)[br]);
  Vector2 const TR = CenterOf((*m_Regions)[tr]), BL = CenterOf((*m_Regions)[bl]);
  incX = ((TR - BL) + (BR - TL)) * (0.5f / float(m_Numx - 1));
}

DetectGridRPTV::Prediction DetectGridRPTV::ProjectNextCoordinate(ConnectedRegion const &p,
                                                                 ConnectedRegion const &q) const
{
  Prediction out;
  Vector2 const P = CenterOf(p);
  Vector2 const Q = CenterOf(q);
  out.Target = P + (P - Q);
  out.StepSquared = P.DistanceSquared(Q);
  out.EstimatedSize = 2.0f * float(p.NumPixels) - float(q.NumPixels);
  out.Reference = P;
  return out;
}

DetectGridRPTV::Prediction DetectGridRPTV::ProjectNextCoordinate(ConnectedRegion const &p,
                                                                 Vector2 const &incX) const
{
  Prediction out;
  out.Reference = CenterOf(p);
  out.Target = out.Reference + incX;
  out.StepSquared = incX.MagnitudeSquared();
  out.EstimatedSize = 0.0f;
  return out;
}

void DetectGridRPTV::GetProjectedSizeRange(float const &estimate, unsigned const &a,
                                           unsigned const &b, unsigned &lo, unsigned &hi) const
{
  float low = float(std::min(a, b));
  float high = float(std::max(a, b));
  if (estimate > high)
  {
    high = std::ceil(estimate);
  }
  if (estimate < low / 4.0f)
  {
    low = std::floor(low / 4.0f);
  }
  else if (estimate < low)
  {
    low = std::floor(estimate);
  }
  lo = ToUnsigned(std::floor(m_LowSizeFractionalThreshold * low));
  hi = ToUnsigned(std::ceil(m_HighSizeFractionalThreshold * high));
}

int DetectGridRPTV::FindProjectedRegionIdBase(int const &cell, int const &a, int const &b,
                                              float const &k, float const &angle)
{
  int const ra = m_Container->GetGridSpotId(a);
  int const rb = m_Container->GetGridSpotId(b);
  if (ra < 0 || rb < 0)
  {
    m_Container->SetGridSpotId(cell, GridContainer::NoSpot);
    return -1;
  }
  ConnectedRegion const &A = (*m_Regions)[ra];
  ConnectedRegion const &B = (*m_Regions)[rb];
  Prediction const p = ProjectNextCoordinate(A, B);
  unsigned lo = 0;
  unsigned hi = 0;
  GetProjectedSizeRange(p.EstimatedSize, A.NumPixels, B.NumPixels, lo, hi);
  int r = -1;
  if (k == 0.0f && angle == 0.0f)
  {
    r = FindProjectedRegionVeryCloseToTarget(m_Used, p.Target, m_ProjectionThreshold, lo, hi);
  }
  else
  {
    r = FindProjectedRegion(m_Used, p.Target, m_ProjectionThreshold, k * p.StepSquared, lo, hi,
                            p.Reference, angle);
  }
  m_Container->SetGridSpotId(cell, r < 0 ? GridContainer::NoSpot : r);
  return r;
}

int DetectGridRPTV::FindProjectedRegionIdWithIncrements(int const &cell, int const &a, int const &b,
                                                        Vector2 const &incX)
{
  int const ra = m_Container->GetGridSpotId(a);
  int const rb = b >= 0 ? m_Container->GetGridSpotId(b) : -1;
  if (ra < 0 || (b >= 0 && rb < 0))
  {
    m_Container->SetGridSpotId(cell, GridContainer::NoSpot);
    return -1;
  }
  ConnectedRegion const &A = (*m_Regions)[ra];
  Prediction const p =
      b >= 0 ? ProjectNextCoordinate(A, (*m_Regions)[rb]) : ProjectNextCoordinate(A, incX);
  // Without an estimate of the size (the start of a row) any size and any
  // direction will do.
  unsigned lo = 0;
  unsigned hi = unsigned(INT_MAX);
  float angle = AnyAngle;
  if (p.EstimatedSize > 0.0f)
  {
    GetProjectedSizeRange(p.EstimatedSize, A.NumPixels, (*m_Regions)[rb].NumPixels, lo, hi);
    angle = m_MaxAngleThreshold;
  }
  int const r = FindProjectedRegion(m_Used, p.Target, m_ProjectionThreshold,
                                    m_FailureThreshold * p.StepSquared, lo, hi, p.Reference, angle);
  m_Container->SetGridSpotId(cell, r < 0 ? GridContainer::NoSpot : r);
  return r;
}

bool DetectGridRPTV::GetTopGridSpot(int const &rowStart)
{
  if (!m_Used.IsMoreRegions())
  {
    kvxErrorMacro(<< "No region left to start a row");
    m_Failed = -1;
    return false;
  }
  int const first = m_Used.GetFirstAvailableRegion();
  m_Container->SetGridSpotId(rowStart, first);
  m_Used.SetRegionFound(first);
  return true;
}

bool DetectGridRPTV::GetTopTwoGridSpots(int const &rowStart, Vector2 const &incX)
{
  if (!GetTopGridSpot(rowStart))
  {
    return false;
  }
  FindProjectedRegionIdWithIncrements(rowStart + 1, rowStart, -1, incX);
  return true;
}

void DetectGridRPTV::CheckRowFlip(int const &rowStart, int const &row)
{
  int const first = m_Container->GetGridSpotId(rowStart);
  int const last = m_Container->GetGridSpotId(rowStart + m_Numx - 1);
  if (first < 0 || last < 0)
  {
    return;
  }
  bool const reversed = (*m_Regions)[last].Center[0] < (*m_Regions)[first].Center[0];
  if (reversed)
  {
    m_Container->FlipRow(rowStart);
  }
  if (row == 0)
  {
    m_FirstRowFlipped = reversed;
  }
  else if (reversed && !m_FirstRowFlipped)
  {
    kvxErrorMacro(<< "Did not flip on an earlier row, but flipping on this one.");
    m_Failed = -2;
  }
  else if (!reversed && m_FirstRowFlipped)
  {
    kvxErrorMacro(<< "Flipped on an earlier row but not this one");
    m_Failed = -2;
  }
}

bool DetectGridRPTV::Check2by2(int const &x, int const &y) const
{
  return x >= 0 && y >= 0 && x < m_Numx - 1 && y < m_Numy - 1 && CellId(x, y) >= 0 &&
         CellId(x + 1, y) >= 0 && CellId(x, y + 1) >= 0 && CellId(x + 1, y + 1) >= 0;
}

bool DetectGridRPTV::TryToProjectSpotFromAllDirections(int const &x, int const &y)
{
  struct Pair
  {
    bool usable;
    int ax, ay, bx, by;
  } const pairs[] = {
      {x + 2 <= m_Numx - 1, x + 1, y, x + 2, y},
      {x >= 2, x - 1, y, x - 2, y},
      {y + 2 <= m_Numy - 1, x, y + 1, x, y + 2},
      {y >= 2, x, y - 1, x, y - 2},
  };
  int const cell = Store(x, y);
  for (Pair const &p : pairs)
  {
    if (!p.usable || CellId(p.ax, p.ay) < 0 || CellId(p.bx, p.by) < 0)
    {
      continue;
    }
    if (FindProjectedRegionId(cell, Store(p.ax, p.ay), Store(p.bx, p.by)) >= 0)
    {
      return true;
    }
  }
  return false;
}

template <class Visit> bool DetectGridRPTV::VisitRing(int x0, int y0, int w, int h, Visit visit)
{
  bool const left = x0 > 0;
  bool const right = x0 + w < m_Numx;
  bool const up = y0 > 0;
  bool const down = y0 + h < m_Numy;
  for (int y = y0; y < y0 + h; ++y)
  {
    if (left && visit(x0 - 1, y, x0, y, x0 + 1, y))
    {
      return true;
    }
    if (right && visit(x0 + w, y, x0 + w - 1, y, x0 + w - 2, y))
    {
      return true;
    }
  }
  for (int x = x0; x < x0 + w; ++x)
  {
    if (up && visit(x, y0 - 1, x, y0, x, y0 + 1))
    {
      return true;
    }
    if (down && visit(x, y0 + h, x, y0 + h - 1, x, y0 + h - 2))
    {
      return true;
    }
  }
  // Corners, vertically from the new side columns.
  if (left && up && visit(x0 - 1, y0 - 1, x0 - 1, y0, x0 - 1, y0 + 1))
  {
    return true;
  }
  if (right && up && visit(x0 + w, y0 - 1, x0 + w, y0, x0 + w, y0 + 1))
  {
    return true;
  }
  if (left && down && visit(x0 - 1, y0 + h, x0 - 1, y0 + h - 1, x0 - 1, y0 + h - 2))
  {
    return true;
  }
  if (right && down && visit(x0 + w, y0 + h, x0 + w, y0 + h - 1, x0 + w, y0 + h - 2))
  {
    return true;
  }
  return false;
}

void DetectGridRPTV::ExtendKnownGridWithMediatedEffort(int const &x0, int const &y0, int const &w,
                                                       int const &h, float const &k,
                                                       float const &angle)
{
  VisitRing(x0, y0, w, h,
            [&](int cx, int cy, int ax, int ay, int bx, int by)
            {
              int const cell = Store(cx, cy);
              if (m_Container->IsSpotSet(cell))
              {
                return false;
              }
              if (CellId(ax, ay) < 0 || CellId(bx, by) < 0)
              {
                m_Container->SetSpotFailedToProject(cell);
                return false;
              }
              FindProjectedRegionId(cell, Store(ax, ay), Store(bx, by), k, angle);
              return false;
            });
}

bool DetectGridRPTV::ExtendKnownGridPassII(int const &x0, int const &y0, int const &w, int const &h)
{
  return VisitRing(x0, y0, w, h,
                   [&](int cx, int cy, int, int, int, int) {
                     return !m_Container->IsSpotSet(Store(cx, cy)) &&
                            TryToProjectSpotFromAllDirections(cx, cy);
                   });
}

void DetectGridRPTV::ExtendKnownGrid(int const &x0, int const &y0, int const &w, int const &h)
{
  // Close candidates first, then looser and looser searches.
  ExtendKnownGridWithMediatedEffort(x0, y0, w, h, 0.0f, 0.0f);
  ExtendKnownGridWithMediatedEffort(x0, y0, w, h, m_FailureThreshold * 0.25f,
                                    m_MaxAngleThreshold * 0.5f);
  ExtendKnownGridWithMediatedEffort(x0, y0, w, h, m_FailureThreshold, m_MaxAngleThreshold);
  while (ExtendKnownGridPassII(x0, y0, w, h))
  {
  }
}

void DetectGridRPTV::ExtendKnownGridRepeatedly(int x0, int y0, int w, int h)
{
  while (w < m_Numx || h < m_Numy)
  {
    ExtendKnownGrid(x0, y0, w, h);
    int const before = w + h;
    if (x0 > 0)
    {
      --x0;
      ++w;
    }
    if (y0 > 0)
    {
      --y0;
      ++h;
    }
    if (x0 + w < m_Numx)
    {
      ++w;
    }
    if (y0 + h < m_Numy)
    {
      ++h;
    }
    if (w + h == before)
    {
      break;
    }
  }
}

int DetectGridRPTV::FindAndExtendPredictedSpots()
{
  m_Container->SetDetectEntireGrid();
  for (int y = 0; y < m_Numy; ++y)
  {
    for (int x = 0; x < m_Numx; ++x)
    {
      int const i = y * m_Numx + x;
      Vector2 const &p = m_KnownPoints[i];
      if (IsUndefined(p))
      {
        continue;
      }
      float const size = m_PredictedSizes[i];
      int const r = FindProjectedRegion(m_Used, p, m_ProjectionThreshold, m_FailureThreshold * size,
                                        1u, ToUnsigned(size), p, AnyAngle);
      m_Container->SetGridSpotId(Store(x, y), r < 0 ? GridContainer::NoSpot : r);
    }
  }
  // A complete 2 x 2 block, searched in rings around the grid's middle.
  int const cx = m_Numx / 2;
  int const cy = m_Numy / 2;
  int const rings = std::max(m_Numx, m_Numy) / 2;
  for (int q = 0; q <= rings; ++q)
  {
    int const offsets[2] = {-q, q};
    for (int o = 0; o < (q == 0 ? 1 : 2); ++o)
    {
      int const t = offsets[o];
      for (int r = 0; r <= q; ++r)
      {
        struct Try
        {
          bool use;
          int x, y;
        } const tries[] = {
            {true, cx + r, cy + t},
            {r != 0, cx - r, cy + t},
            {std::abs(r) != std::abs(t), cx + t, cy + r},
            {r != 0 && std::abs(r) != std::abs(t), cx + t, cy - r},
        };
        for (Try const &c : tries)
        {
          if (c.use && Check2by2(c.x, c.y))
          {
            ExtendKnownGridRepeatedly(c.x, c.y, 2, 2);
            return 0;
          }
        }
      }
    }
  }
  kvxErrorMacro(<< "Did not find 2x2 sub grid");
  return KVX_FAILED_TO_FIND_PREDICTED_SPOTS;
}

int DetectGridRPTV::KnownBlockMode()
{
  int const w = m_KnownWidth;
  int const h = m_KnownHeight;
  if (!m_KnownPoints || w < 2 || h < 2 || m_KnownX0 + w > m_Numx || m_KnownY0 + h > m_Numy)
  {
    kvxErrorMacro(<< "Known block of " << w << " x " << h << " at " << m_KnownX0 << "," << m_KnownY0
                  << " does not fit a grid of " << m_Numx << " x " << m_Numy);
    return KVX_INVALID_PARAMETERS;
  }
  m_Container->SetKnownGridSpotId(m_Container->GetFirstGridSpot(), m_KnownX0, m_KnownY0);
  float const d1 = m_KnownPoints[0].DistanceSquared(m_KnownPoints[1]);
  float const d2 = m_KnownPoints[0].DistanceSquared(m_KnownPoints[w]);
  float const spacing = std::sqrt(d1 * d2);
  for (int j = 0; j < h; ++j)
  {
    for (int i = 0; i < w; ++i)
    {
      Vector2 const &p = m_KnownPoints[j * w + i];
      if (IsUndefined(p))
      {
        continue;
      }
      int const r =
          FindProjectedRegion(m_Used, p, m_ProjectionThreshold, m_FailureThreshold * spacing, 1u,
                              ToUnsigned(spacing), p, AnyAngle);
      int const cell = Store(m_KnownX0 + i, m_KnownY0 + j);
      m_Container->SetGridSpotId(cell, r < 0 ? GridContainer::NoSpot : r);
      if (r < 0)
      {
        kvxErrorMacro(<< ": Didn't find expected spot.");
        return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_DETECT_GRID_FROM_SPOTS,
                                                   "Did not find previously detected spot.");
      }
    }
  }
  bool const lastUnknown = IsUndefined(m_KnownPoints[w * h - 1]);
  ExtendKnownGridRepeatedly(m_KnownX0, m_KnownY0, lastUnknown ? 2 : w, lastUnknown ? 2 : h);
  return 0;
}

int DetectGridRPTV::PlainMode()
{
  m_Container->SetDetectEntireGrid();
  Vector2 incX;
  if (m_Numx > 1)
  {
    GetEstimatedIncrements(incX);
  }
  // Stable, with a comparison that is not strict (RegionCompareYplusX):
  // regions of equal x + y fall where the merge sort puts them.
  SortRegionsByXPlusY(*m_Regions);
  m_Used.Init(m_Regions);
  for (int i = 0; i < m_Regions->GetNumElements(); ++i)
  {
    ConnectedRegion const &r = (*m_Regions)[i];
    LogText("Message:", __FILE__, __LINE__)
        << "Region: " << i << " : " << r.Label << " " << r.Center[0] << " " << r.Center[1];
  }
  auto logSpot = [this](int cell)
  {
    int const id = m_Container->GetGridSpotId(cell);
    if (id >= 0)
    {
      ConnectedRegion const &r = (*m_Regions)[id];
      LogText("Message:", __FILE__, __LINE__)
          << "          Region: " << r.Label << " " << r.Center[0] << "," << r.Center[1];
    }
  };
  for (int row = 0; row < m_Numy && m_Failed == 0; ++row)
  {
    int const rowStart = Store(0, row);
    if (m_Numx == 1)
    {
      if (!GetTopGridSpot(rowStart))
      {
        break;
      }
      logSpot(rowStart);
      continue;
    }
    if (!GetTopTwoGridSpots(rowStart, incX))
    {
      break;
    }
    // A failure on the row's second spot is not kept.
    m_Failed = 0;
    logSpot(rowStart);
    logSpot(rowStart + 1);
    for (int col = 2; col < m_Numx && m_Failed == 0; ++col)
    {
      if (FindProjectedRegionIdWithIncrements(rowStart + col, rowStart + col - 1,
                                              rowStart + col - 2, incX) < 0)
      {
        m_Failed = -1;
      }
      logSpot(rowStart + col);
    }
    if (m_Failed == 0)
    {
      CheckRowFlip(rowStart, row);
    }
  }
  return m_Failed != 0 ? 1 : 0;
}

int DetectGridRPTV::Update()
{
  if (!m_Container || !m_Regions || m_Numx < 1 || m_Numy < 1)
  {
    kvxErrorMacro(<< "Grid of " << m_Numx << " x " << m_Numy << ": set the grid size and the "
                  << "regions before Update");
    return KVX_INVALID_PARAMETERS;
  }
  LogBatch batch; // a line per region and one per spot
  m_Failed = 0;
  m_FirstRowFlipped = false;
  m_Used.Init(m_Regions, !IsPlainMode()); // the plain mode sorts them, then makes the cells
  if (m_KnownX0 >= 0 && m_KnownY0 >= 0)
  {
    return KnownBlockMode();
  }
  if (m_KnownPoints && m_PredictedSizes)
  {
    return FindAndExtendPredictedSpots();
  }
  return PlainMode();
}

DataArray<int> const *DetectGridRPTV::GetOutputSpot(int &offset, int &containerWidth) const
{
  if (!m_Container)
  {
    offset = -1;
    containerWidth = 0;
    return nullptr;
  }
  offset = m_Container->GetGridSpotForId0();
  containerWidth = m_Container->GetGridContainerWidth();
  return m_Container->GetGridLocation();
}

void DetectGridRPTV::DepictOutput(Data2D<unsigned char, 3> *image) const
{
  if (!image || !m_Container || !m_Regions || m_Container->GetGridSpotForId0() < 0)
  {
    return;
  }
  unsigned char const colour[3] = {255, 255, 0};
  auto pixel = [this](int id, int &x, int &y)
  {
    ConnectedRegion const &r = (*m_Regions)[id];
    x = int(std::floor(r.Center[0] + 0.5f));
    y = int(std::floor(r.Center[1] + 0.5f));
  };
  int const n = m_Regions->GetNumElements();
  auto valid = [n](int id) { return id >= 0 && id < n; };
  for (int y = 0; y < m_Numy; ++y)
  {
    for (int x = 0; x < m_Numx; ++x)
    {
      int const id = CellId(x, y);
      if (!valid(id))
      {
        continue;
      }
      int px = 0, py = 0, qx = 0, qy = 0;
      pixel(id, px, py);
      if (x + 1 < m_Numx && valid(CellId(x + 1, y)))
      {
        pixel(CellId(x + 1, y), qx, qy);
        image->DrawLine(colour, px, py, qx, qy);
      }
      if (y + 1 < m_Numy && valid(CellId(x, y + 1)))
      {
        pixel(CellId(x, y + 1), qx, qy);
        image->DrawLine(colour, px, py, qx, qy);
      }
    }
  }
}

void DetectGridRPTV::SortDataAndGetCorners(Vector2 &bottomRight, Vector2 &bottomLeft,
                                           Vector2 &topRight, Vector2 &topLeft)
{
  if (!m_Regions || m_Regions->IsEmpty())
  {
    bottomRight = bottomLeft = topRight = topLeft = Vector2();
    return;
  }
  int const last = m_Regions->GetNumElements() - 1;
  m_Regions->Sort(&DetectGridRPTV::RegionCompareYminusX);
  bottomLeft = CenterOf((*m_Regions)[last]);
  topRight = CenterOf((*m_Regions)[0]);
  m_Regions->Sort(&DetectGridRPTV::RegionCompareYplusX);
  bottomRight = CenterOf((*m_Regions)[last]);
  topLeft = CenterOf((*m_Regions)[0]);
}

int DetectGridRPTV::FindProjectedRegionCheckHalvsies(Prediction const &prediction,
                                                     float const &failure, unsigned const &lo,
                                                     unsigned const &hi, float const &angleLimit)
{
  Vector2 const step = prediction.Target - prediction.Reference;
  float const length2 = step.MagnitudeSquared();
  int best = -1;
  float bestD = std::numeric_limits<float>::max();
  if (length2 > 0.0f)
  {
    for (int i = m_Used.GetFirstAvailableRegion(); i < m_Used.GetNumRegions(); ++i)
    {
      ConnectedRegion const &r = m_Used.GetRegion(i);
      if (m_Used.IsRegionFound(i) || r.NumPixels < lo || r.NumPixels > hi)
      {
        continue;
      }
      Vector2 const v = CenterOf(r) - prediction.Reference;
      float const along = v.Dot(step) / length2;
      float const side = (v.Getx() * step.Gety() - v.Gety() * step.Getx()) / length2;
      float const d = CenterOf(r).DistanceSquared(prediction.Target);
      if (along >= 0.2f && along <= 0.8f && std::fabs(side) < 0.25f && d < bestD)
      {
        best = i;
        bestD = d;
      }
    }
  }
  if (best >= 0)
  {
    m_Used.SetRegionFound(best);
    return best;
  }
  return FindProjectedRegion(m_Used, prediction.Target, m_ProjectionThreshold, failure, lo, hi,
                             prediction.Reference, angleLimit);
}

void DetectGridRPTV::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "X grid m_Numx: " << m_Numx << "\n";
  os << indent << "Y grid m_Numy: " << m_Numy << "\n";
  os << indent << "m_Container: " << (m_Container ? " Not Null" : " NULL") << "\n";
  os << indent << "m_Regions: " << (m_Regions ? " Not Null" : " NULL") << "\n";
  os << indent << "ProjectionThreshold: " << m_ProjectionThreshold << "\n";
  os << indent << "FailureThreshold: " << m_FailureThreshold << "\n";
  os << indent << "Failed: " << m_Failed << "\n";
}

bool DetectGridRPTV::IsClearlyWithinAngle(double const &cosine, float const &limit)
{
  // The limits of a run are few: the bound of the last one is kept.
  static thread_local float lastLimit = -1.0f;
  static thread_local double passAbove = 2.0;
  if (!(limit >= 0.0f && limit <= 3.14159f))
  {
    return false;
  }
  if (limit != lastLimit)
  {
    lastLimit = limit;
    passAbove = std::cos(double(limit)) + 1e-9;
  }
  return cosine > passAbove;
}
} // namespace kvx
