#include "kvxCalibrateTriangleLocator.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
namespace calibrate
{
namespace
{
// Points on an edge belong to both neighbours.
double const EdgeTolerance = 1e-9;

// The bucket column (or row) of v, the outer ones for what lies beyond.
int Index(double const &v, double const &min, double const &cell, int const &n)
{
  double const i = std::floor((v - min) / cell);
  return !(i >= 0.0) ? 0 : (i >= n ? n - 1 : static_cast<int>(i));
}
} // namespace

TriangleLocator::TriangleLocator(std::vector<Point2> const &points,
                                 std::vector<int> const &triangles)
    : m_Points(points)
{
  int const n = static_cast<int>(points.size());
  double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
  bool any = false;
  for (size_t t = 0; t + 2 < triangles.size(); t += 3)
  {
    bool usable = true;
    for (int k = 0; k < 3; ++k)
    {
      int const v = triangles[t + static_cast<size_t>(k)];
      usable = usable && v >= 0 && v < n && points[static_cast<size_t>(v)].Defined &&
               std::isfinite(points[static_cast<size_t>(v)].X) &&
               std::isfinite(points[static_cast<size_t>(v)].Y);
    }
    if (!usable || SignedArea(points, triangles, static_cast<int>(t / 3)) == 0.0)
    {
      continue;
    }
    for (int k = 0; k < 3; ++k)
    {
      int const v = triangles[t + static_cast<size_t>(k)];
      m_Triangles.push_back(v);
      Point2 const &p = points[static_cast<size_t>(v)];
      minX = any ? std::min(minX, p.X) : p.X;
      minY = any ? std::min(minY, p.Y) : p.Y;
      maxX = any ? std::max(maxX, p.X) : p.X;
      maxY = any ? std::max(maxY, p.Y) : p.Y;
      any = true;
    }
    m_Triangles.push_back(static_cast<int>(t / 3));
  }
  if (!any)
  {
    return;
  }
  // About two triangles a bucket, over the box of most of the points: a
  // few far-off ones (points seen at a grazing angle) would leave every
  // other triangle in one bucket; the outer buckets take what lies beyond.
  size_t const count = m_Triangles.size() / 4;
  int const side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count) / 2.0)));
  std::vector<double> xs, ys;
  for (size_t k = 0; k < m_Triangles.size(); k += 4)
  {
    Point2 const &p = m_Points[static_cast<size_t>(m_Triangles[k])];
    xs.push_back(p.X);
    ys.push_back(p.Y);
  }
  auto const at = [](std::vector<double> &v, double const &share)
  {
    size_t const k = static_cast<size_t>(share * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
  };
  minX = at(xs, 0.01);
  maxX = at(xs, 0.99);
  minY = at(ys, 0.01);
  maxY = at(ys, 0.99);
  m_Numx = side;
  m_Numy = side;
  m_MinX = minX;
  m_MinY = minY;
  m_CellX = std::max(maxX - minX, 1e-12) / m_Numx;
  m_CellY = std::max(maxY - minY, 1e-12) / m_Numy;
  m_Buckets.assign(static_cast<size_t>(m_Numx) * static_cast<size_t>(m_Numy), {});
  for (size_t t = 0; t < count; ++t)
  {
    double lo[2] = {1e300, 1e300};
    double hi[2] = {-1e300, -1e300};
    for (int k = 0; k < 3; ++k)
    {
      Point2 const &p = m_Points[static_cast<size_t>(m_Triangles[4 * t + static_cast<size_t>(k)])];
      lo[0] = std::min(lo[0], p.X);
      lo[1] = std::min(lo[1], p.Y);
      hi[0] = std::max(hi[0], p.X);
      hi[1] = std::max(hi[1], p.Y);
    }
    int const i0 = Index(lo[0], m_MinX, m_CellX, m_Numx);
    int const i1 = Index(hi[0], m_MinX, m_CellX, m_Numx);
    int const j0 = Index(lo[1], m_MinY, m_CellY, m_Numy);
    int const j1 = Index(hi[1], m_MinY, m_CellY, m_Numy);
    for (int j = j0; j <= j1; ++j)
    {
      for (int i = i0; i <= i1; ++i)
      {
        m_Buckets[static_cast<size_t>(j) * static_cast<size_t>(m_Numx) + static_cast<size_t>(i)]
            .push_back(static_cast<int>(t));
      }
    }
  }
}

int TriangleLocator::Bucket(double const &x, double const &y) const
{
  if (m_Numx == 0 || !std::isfinite(x) || !std::isfinite(y))
  {
    return -1;
  }
  return Index(y, m_MinY, m_CellY, m_Numy) * m_Numx + Index(x, m_MinX, m_CellX, m_Numx);
}

bool TriangleLocator::Find(double const &x, double const &y, Hit &hit) const
{
  int const b = Bucket(x, y);
  if (b < 0)
  {
    return false;
  }
  for (int t : m_Buckets[static_cast<size_t>(b)])
  {
    int const *v = &m_Triangles[4 * static_cast<size_t>(t)];
    Point2 const &a = m_Points[static_cast<size_t>(v[0])];
    Point2 const &p = m_Points[static_cast<size_t>(v[1])];
    Point2 const &q = m_Points[static_cast<size_t>(v[2])];
    double const ax = p.X - a.X, ay = p.Y - a.Y;
    double const bx = q.X - a.X, by = q.Y - a.Y;
    double const det = ax * by - ay * bx;
    double const px = x - a.X, py = y - a.Y;
    double const w1 = (px * by - py * bx) / det;
    double const w2 = (ax * py - ay * px) / det;
    double const w0 = 1.0 - w1 - w2;
    if (w0 < -EdgeTolerance || w1 < -EdgeTolerance || w2 < -EdgeTolerance)
    {
      continue;
    }
    hit.Triangle = v[3];
    hit.Vertex = {{v[0], v[1], v[2]}};
    hit.Weight = {{w0, w1, w2}};
    return true;
  }
  return false;
}

Point2 TriangleLocator::Blend(Hit const &hit, std::vector<Point2> const &values)
{
  Point2 out;
  out.Defined = true;
  for (int k = 0; k < 3; ++k)
  {
    Point2 const &v = values[static_cast<size_t>(hit.Vertex[static_cast<size_t>(k)])];
    if (!v.Defined)
    {
      return Point2();
    }
    out.X += hit.Weight[static_cast<size_t>(k)] * v.X;
    out.Y += hit.Weight[static_cast<size_t>(k)] * v.Y;
  }
  return out;
}

double TriangleLocator::Blend(Hit const &hit, std::vector<double> const &values)
{
  double out = 0.0;
  for (int k = 0; k < 3; ++k)
  {
    out += hit.Weight[static_cast<size_t>(k)] *
           values[static_cast<size_t>(hit.Vertex[static_cast<size_t>(k)])];
  }
  return out;
}

double TriangleLocator::SignedArea(std::vector<Point2> const &points,
                                   std::vector<int> const &triangles, int const &t)
{
  Point2 const &a = points[static_cast<size_t>(triangles[3 * static_cast<size_t>(t)])];
  Point2 const &b = points[static_cast<size_t>(triangles[3 * static_cast<size_t>(t) + 1])];
  Point2 const &c = points[static_cast<size_t>(triangles[3 * static_cast<size_t>(t) + 2])];
  return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}
} // namespace calibrate
} // namespace kvx
