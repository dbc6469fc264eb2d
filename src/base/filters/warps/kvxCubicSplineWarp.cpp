#include "kvxCubicSplineWarp.h"

#include "kvxErrorCode.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <new>

namespace kvx
{
CubicSplineWarp::~CubicSplineWarp()
{
  delete[] m_Table;
  delete[] m_ControlPoints;
  delete[] m_InitialPoints;
  delete[] m_FinalPoints;
}

void CubicSplineWarp::SetInitialPoints(int, Vector2 *points)
{
  delete[] m_InitialPoints;
  m_InitialPoints = points;
}

void CubicSplineWarp::SetFinalPoints(int, Vector2 *points)
{
  delete[] m_FinalPoints;
  m_FinalPoints = points;
}

int CubicSplineWarp::Initialize(int w, int h, Vector2 *controlPoints, int subdivision)
{
  delete[] m_ControlPoints;
  m_ControlPoints = controlPoints;
  delete[] m_Table;
  m_Table = nullptr;
  m_W = w;
  m_H = h;
  m_Subdivision = subdivision;
  m_NX = 0;
  m_NY = 0;
  int64_t const nx = static_cast<int64_t>(subdivision) * (w - 1);
  int64_t const ny = static_cast<int64_t>(subdivision) * (h - 1);
  if (w < 4 || h < 2 || subdivision < 1 || !controlPoints || nx * ny > INT_MAX)
  {
    kvxErrorMacro(<< "A cubic-spline warp needs at least 4 x 2 control points and a "
                     "subdivision of 1 or more, not "
                  << w << " x " << h << " and " << subdivision);
    return KVX_INVALID_PARAMETERS;
  }
  m_Table = new (std::nothrow) Vector2[static_cast<size_t>(nx * ny)];
  if (!m_Table)
  {
    kvxErrorMacro(<< "Unable to allocate the sample table of " << nx << " x " << ny);
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  m_NX = static_cast<int>(nx);
  m_NY = static_cast<int>(ny);
  for (int r = 0; r < m_NY; ++r)
  {
    for (int k = 0; k < m_NX; ++k)
    {
      m_Table[r * m_NX + k] = this->ScreenToCamera(this->InverseGridpointToXY(r, k));
    }
  }
  return KVX_SUCCESS;
}

float CubicSplineWarp::CubicSpline(float *values, int, float t, int) const
{
  float const t2 = t * t;
  float const t3 = t2 * t;
  return ((-t3 + 2.0f * t2 - t) * values[0] + (3.0f * t3 - 5.0f * t2 + 2.0f) * values[1] +
          (-3.0f * t3 + 4.0f * t2 + t) * values[2] + (t3 - t2) * values[3]) /
         2.0f;
}

void CubicSplineWarp::ComputeStartGridPoint(float const &x, int &n, int &s) const
{
  float const step = 1.0f / static_cast<float>(m_W - 1);
  // Points beyond the square extrapolate from the end windows; the clamp
  // keeps two control columns in every window.
  float const cell = std::floor(x / step);
  int const c = cell < -1.0f ? -1 : (cell > static_cast<float>(m_W) ? m_W : static_cast<int>(cell));
  int e = 0;
  if (c + 1 < m_W)
  {
    n = c - 1;
    e = c + 2;
  }
  else
  {
    n = c - 3;
    e = c;
  }
  s = 0;
  if (n < 0)
  {
    s = -n;
    e += s;
    n = 0;
  }
  while (e >= m_W)
  {
    --s;
    --n;
    --e;
  }
}

Vector2 CubicSplineWarp::ScreenPointToSplinePoint(Vector2 const &p, int const &n,
                                                  int const &s) const
{
  float const step = 1.0f / static_cast<float>(m_W - 1);
  float const k = static_cast<float>(n + 1 - s);
  float const t = (p.Getx() - k * step) / ((k + 1.0f) * step - k * step);
  return Vector2(t, p.Gety());
}

Vector2 CubicSplineWarp::ScreenToCamera(Vector2 p) const
{
  if (!m_ControlPoints || m_W < 4 || m_H < 2 || !std::isfinite(p.Getx()) ||
      !std::isfinite(p.Gety()))
  {
    return Vector2();
  }
  int n = 0;
  int s = 0;
  this->ComputeStartGridPoint(p.Getx(), n, s);
  Vector2 const local = this->ScreenPointToSplinePoint(p, n, s);

  // Position q of the window holds control column n - s + q: with s > 0 the
  // first columns sit at positions s onwards, with s < 0 the last column
  // sits at position 3 + s.
  float x0[4] = {};
  float y0[4] = {};
  float y1[4] = {};
  bool filled[4] = {};
  for (int q = 0; q < 4; ++q)
  {
    int const column = n - s + q;
    if (column >= 0 && column < m_W)
    {
      x0[q] = m_ControlPoints[column].Getx();
      y0[q] = m_ControlPoints[column].Gety();
      y1[q] = m_ControlPoints[m_W + column].Gety();
      filled[q] = true;
    }
  }
  auto take = [&](int q, Vector2 const *points)
  {
    if (points && q >= 0 && q < 4 && !filled[q])
    {
      x0[q] = points[0].Getx();
      y0[q] = points[0].Gety();
      y1[q] = points[1].Gety();
      filled[q] = true;
    }
  };
  if (s < 0)
  {
    take(4 + s, m_FinalPoints);
    for (int q = 2; q < 4; ++q)
    {
      if (!filled[q])
      {
        x0[q] = 2.0f * x0[q - 1] - x0[q - 2];
        y0[q] = 2.0f * y0[q - 1] - y0[q - 2];
        y1[q] = 2.0f * y1[q - 1] - y1[q - 2];
        filled[q] = true;
      }
    }
  }
  else if (s > 0)
  {
    take(s - 1, m_InitialPoints);
    for (int q = 1; q >= 0; --q)
    {
      if (!filled[q])
      {
        x0[q] = 2.0f * x0[q + 1] - x0[q + 2];
        y0[q] = 2.0f * y0[q + 1] - y0[q + 2];
        y1[q] = 2.0f * y1[q + 1] - y1[q + 2];
        filled[q] = true;
      }
    }
  }

  float const t = local.Getx();
  float const X = this->CubicSpline(x0, 0, t, 0);
  float const Y0 = this->CubicSpline(y0, 0, t, 0);
  float const Y1 = this->CubicSpline(y1, 0, t, 0);
  return Vector2(X, Y0 + (Y1 - Y0) * local.Gety());
}

int CubicSplineWarp::GetGuessIndex(Vector2 const &c) const
{
  int best = 0;
  float bestDistance = c.DistanceSquared(m_Table[0]);
  int const n = m_NX * m_NY;
  for (int i = 1; i < n; ++i)
  {
    float const d = c.DistanceSquared(m_Table[i]);
    if (d < bestDistance)
    {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void CubicSplineWarp::SplitIndex(int const &index, int &row, int &column) const
{
  row = index / m_NX;
  column = index - m_NX * row;
}

Vector2 CubicSplineWarp::InverseGridpointToXY(int const &row, int const &column) const
{
  return Vector2((static_cast<float>(column) + 0.5f) / static_cast<float>(m_NX + 1),
                 (static_cast<float>(row) + 0.5f) / static_cast<float>(m_NY + 1));
}

Vector2 CubicSplineWarp::CameraToScreen(Vector2 c, int mode) const
{
  if (!m_Table || m_NX < 1 || m_NY < 1)
  {
    return Vector2();
  }
  int const g = this->GetGuessIndex(c);
  int row = 0;
  int column = 0;
  this->SplitIndex(g, row, column);
  Vector2 const start = this->InverseGridpointToXY(row, column);
  if (mode != 2)
  {
    return start;
  }

  // One step from the nearest sample away from the weighted mean of its
  // neighbours, the farther ones weighing more.
  float const d0 = c.DistanceSquared(m_Table[g]);
  float weights[9];
  Vector2 positions[9];
  int count = 0;
  float total = 0.0f;
  for (int r = row - 1; r <= row + 1; ++r)
  {
    for (int k = column - 1; k <= column + 1; ++k)
    {
      if (r < 0 || r >= m_NY || k < 0 || k >= m_NX)
      {
        continue;
      }
      weights[count] = c.DistanceSquared(m_Table[r * m_NX + k]) - d0;
      positions[count] = this->InverseGridpointToXY(r, k);
      total += weights[count];
      ++count;
    }
  }
  // Every neighbour as near as the sample: no direction to step in.
  if (!(total > 0.0f))
  {
    return start;
  }
  Vector2 mean(0.0f, 0.0f);
  for (int i = 0; i < count; ++i)
  {
    mean += positions[i] * (weights[i] / total);
  }
  Vector2 const image = this->ScreenToCamera(mean);
  float const span = std::sqrt(m_Table[g].DistanceSquared(image));
  if (!(span > 0.0f))
  {
    return start;
  }
  float const ratio = std::sqrt(d0) / span;
  return Vector2(start.Getx() - (mean.Getx() - start.Getx()) * ratio,
                 start.Gety() - (mean.Gety() - start.Gety()) * ratio);
}
} // namespace kvx
