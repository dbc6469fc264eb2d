#include "kvxCalibrateTriangleLocator.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kvx
{
namespace calibrate
{
namespace
{
// Points on an edge belong to both neighbours.
double const EdgeTolerance = 1e-9;

// How far beyond its box a triangle's computed weights can still accept a
// point, in units of its longest edge component L. With K = L^2 / |det|
// the rounding of the weights is below about 8 u K^2 (distance / L), u the
// double's unit round-off; a point a distance D outside the box has a true
// weight below -D / (4 L). For K up to ThinShape that rounding stays under
// 1e-7 per unit of distance, so no point 1.5e-6 L out passes: the margin
// below keeps a factor of about 70 on that.
double const BoxMargin = 1e-4;
double const ThinShape = 1e4;

// The value as a float no larger (no smaller) than it.
float Down(double const &v)
{
  float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -INFINITY) : f;
}

float Up(double const &v)
{
  float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, INFINITY) : f;
}

} // namespace

TriangleLocator::Slices::Slices(std::vector<double> const &values, int const &parts)
{
  // Edges from a sample of a few thousand: any edges give the same
  // answers, even counts only make them quick.
  size_t const stride = std::max<size_t>(1, values.size() / 4096);
  std::vector<double> sample;
  for (size_t k = 0; k < values.size(); k += stride)
  {
    sample.push_back(values[k]);
  }
  std::sort(sample.begin(), sample.end());
  for (int k = 1; k < parts; ++k)
  {
    Edges.push_back(sample[sample.size() * static_cast<size_t>(k) / static_cast<size_t>(parts)]);
  }
  if (Edges.empty() || !(Edges.back() > Edges.front()))
  {
    return;
  }
  size_t const steps = 64 * Edges.size();
  Low = Edges.front();
  Scale = static_cast<double>(steps) / (Edges.back() - Edges.front());
  for (size_t b = 0; b < steps; ++b)
  {
    double const at = Low + static_cast<double>(b) / Scale;
    Start.push_back(
        static_cast<int>(std::upper_bound(Edges.begin(), Edges.end(), at) - Edges.begin()));
  }
}

int TriangleLocator::Slices::Of(double const &v) const
{
  int const n = static_cast<int>(Edges.size());
  int i = 0;
  if (!Start.empty())
  {
    // Truncated: the floor where it is not negative.
    double const b = (v - Low) * Scale;
    i = Start[!(b >= 0.0) ? 0
                          : (b >= static_cast<double>(Start.size() - 1) ? Start.size() - 1
                                                                        : static_cast<size_t>(b))];
  }
  // From the start the table gives to the first edge above v, either way.
  while (i > 0 && Edges[static_cast<size_t>(i - 1)] > v)
  {
    --i;
  }
  while (i < n && Edges[static_cast<size_t>(i)] <= v)
  {
    ++i;
  }
  return i;
}

TriangleLocator::TriangleLocator(std::vector<Point2> const &points,
                                 std::vector<int> const &triangles)
{
  int const n = static_cast<int>(points.size());
  std::vector<std::array<double, 4>> boxes;
  std::vector<double> xs, ys;
  // Sized once: grown by doubling, the lists of a large mesh would take up
  // to three times their size while they move.
  size_t const most = triangles.size() / 3;
  boxes.reserve(most);
  xs.reserve(most);
  ys.reserve(most);
  m_Faces.reserve(most);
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
    Point2 const &a = points[static_cast<size_t>(triangles[t])];
    Point2 const &p = points[static_cast<size_t>(triangles[t + 1])];
    Point2 const &q = points[static_cast<size_t>(triangles[t + 2])];
    Face f;
    f.X = a.X;
    f.Y = a.Y;
    f.Ux = p.X - a.X;
    f.Uy = p.Y - a.Y;
    f.Vx = q.X - a.X;
    f.Vy = q.Y - a.Y;
    f.Det = f.Ux * f.Vy - f.Uy * f.Vx;
    f.Vertex = {{triangles[t], triangles[t + 1], triangles[t + 2]}};
    f.Triangle = static_cast<int>(t / 3);
    double const longest = std::max(std::max(std::fabs(f.Ux), std::fabs(f.Uy)),
                                    std::max(std::fabs(f.Vx), std::fabs(f.Vy)));
    double const shape = longest * longest / std::fabs(f.Det);
    std::array<double, 4> box{{std::min({a.X, p.X, q.X}), std::min({a.Y, p.Y, q.Y}),
                               std::max({a.X, p.X, q.X}), std::max({a.Y, p.Y, q.Y})}};
    if (!(shape <= ThinShape) || !std::isfinite(longest))
    {
      m_Everywhere.push_back(static_cast<int>(m_Faces.size()));
      box = {{-INFINITY, -INFINITY, INFINITY, INFINITY}};
    }
    else
    {
      // Also a little for the rounding of the box's own sums.
      for (int k = 0; k < 4; ++k)
      {
        double const margin = BoxMargin * longest + 1e-12 * std::fabs(box[static_cast<size_t>(k)]);
        box[static_cast<size_t>(k)] += k < 2 ? -margin : margin;
      }
      xs.push_back((a.X + p.X + q.X) / 3.0);
      ys.push_back((a.Y + p.Y + q.Y) / 3.0);
    }
    m_Faces.push_back(f);
    boxes.push_back(box);
  }
  // About one triangle a cell: the columns and the rows each share out the
  // triangles' centres evenly.
  int const side = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(xs.size()))));
  if (!xs.empty())
  {
    m_Columns = Slices(xs, side);
    m_Rows = Slices(ys, side);
  }
  size_t const columns = m_Columns.Count();
  size_t const cells = columns * m_Rows.Count();
  // Counted first, then filled: every cell's faces in mesh order.
  m_CellStart.assign(cells + 1, 0);
  for (int pass = 0; pass < 2; ++pass)
  {
    std::vector<int> fill(m_CellStart.begin(), m_CellStart.end() - 1);
    for (size_t f = 0; f < m_Faces.size(); ++f)
    {
      std::array<double, 4> const &box = boxes[f];
      if (std::isinf(box[0]) && std::isinf(box[2]))
      {
        continue;
      }
      int const i0 = m_Columns.Of(box[0]);
      int const i1 = m_Columns.Of(box[2]);
      int const j0 = m_Rows.Of(box[1]);
      int const j1 = m_Rows.Of(box[3]);
      for (int j = j0; j <= j1; ++j)
      {
        for (int i = i0; i <= i1; ++i)
        {
          size_t const c = static_cast<size_t>(j) * columns + static_cast<size_t>(i);
          if (pass == 0)
          {
            ++m_CellStart[c + 1];
          }
          else
          {
            m_Entries[static_cast<size_t>(fill[c]++)] =
                Entry{{Down(box[0]), Down(box[1])}, {Up(box[2]), Up(box[3])}, static_cast<int>(f)};
          }
        }
      }
    }
    if (pass == 0)
    {
      for (size_t c = 0; c < cells; ++c)
      {
        m_CellStart[c + 1] += m_CellStart[c];
      }
      m_Entries.resize(static_cast<size_t>(m_CellStart[cells]));
    }
  }
}

inline bool TriangleLocator::Holds(Face const &f, double const &x, double const &y, Hit &hit) const
{
  double const px = x - f.X, py = y - f.Y;
  double const w1 = (px * f.Vy - py * f.Vx) / f.Det;
  double const w2 = (f.Ux * py - f.Uy * px) / f.Det;
  double const w0 = 1.0 - w1 - w2;
  if (w0 < -EdgeTolerance || w1 < -EdgeTolerance || w2 < -EdgeTolerance)
  {
    return false;
  }
  hit.Triangle = f.Triangle;
  hit.Vertex = f.Vertex;
  hit.Weight = {{w0, w1, w2}};
  return true;
}

bool TriangleLocator::Find(double const &x, double const &y, Hit &hit) const
{
  if (m_Faces.empty() || !std::isfinite(x) || !std::isfinite(y))
  {
    return false;
  }
  size_t const c =
      static_cast<size_t>(m_Rows.Of(y)) * m_Columns.Count() + static_cast<size_t>(m_Columns.Of(x));
  Entry const *at = m_Entries.data() + m_CellStart[c];
  Entry const *end = m_Entries.data() + m_CellStart[c + 1];
  if (m_Everywhere.empty())
  {
    for (; at != end; ++at)
    {
      if (x >= at->Lo[0] && x <= at->Hi[0] && y >= at->Lo[1] && y <= at->Hi[1] &&
          Holds(m_Faces[static_cast<size_t>(at->Face)], x, y, hit))
      {
        return true;
      }
    }
    return false;
  }
  // The cell's faces and the thin ones, merged in mesh order: the first
  // that holds the point is the answer.
  size_t thin = 0;
  while (true)
  {
    int const listed = at != end ? at->Face : INT_MAX;
    int const everywhere = thin < m_Everywhere.size() ? m_Everywhere[thin] : INT_MAX;
    if (listed == INT_MAX && everywhere == INT_MAX)
    {
      return false;
    }
    if (listed < everywhere)
    {
      Entry const &e = *at++;
      if (x < e.Lo[0] || x > e.Hi[0] || y < e.Lo[1] || y > e.Hi[1])
      {
        continue;
      }
    }
    else
    {
      ++thin;
    }
    if (Holds(m_Faces[static_cast<size_t>(std::min(listed, everywhere))], x, y, hit))
    {
      return true;
    }
  }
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
