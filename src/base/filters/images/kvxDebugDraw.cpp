#include "kvxDebugDraw.h"

#include "kvxLog.h"
#include "kvxParallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
// Truncation toward zero, far values pinned (the line then runs along the
// border).
int Trunc(float v)
{
  if (!(v == v))
  {
    return 0;
  }
  if (v > 1.0e9f)
  {
    return 1000000000;
  }
  if (v < -1.0e9f)
  {
    return -1000000000;
  }
  return int(v);
}

template <class TImage> struct Pen;
template <> struct Pen<Data2D<unsigned char, 1>>
{
  explicit Pen(unsigned char v) : value{v} {}
  unsigned char value[1];
};
template <> struct Pen<Data2D<unsigned char, 3>>
{
  explicit Pen(unsigned char v) : value{v, v, v} {}
  unsigned char value[3];
};

template <class TImage>
void Line(TImage *image, unsigned char const *value, Vector2 const &p, Vector2 const &q, int ox,
          int oy)
{
  image->DrawLine(value, Trunc(p.Getx() - float(ox)), Trunc(p.Gety() - float(oy)),
                  Trunc(q.Getx() - float(ox)), Trunc(q.Gety() - float(oy)));
}

// The cells of a numx x numy grid of points: a to b, a to d, b to c, d to c.
template <class TImage>
void DrawCells(TImage *image, unsigned char const *value, int numx, int numy,
               DataArray<Vector2> const &points, int ox, int oy, bool skipMissing)
{
  if (!image || numx < 2 || numy < 2 || !points.GetDataPointer() ||
      int64_t(points.GetNumElements()) < int64_t(numx) * numy)
  {
    return;
  }
  Vector2 const *p = points.GetDataPointer();
  for (int i = 0; i < numy - 1; ++i)
  {
    for (int j = 0; j < numx - 1; ++j)
    {
      int const a = i * numx + j;
      int const b = a + 1;
      int const c = (i + 1) * numx + j + 1;
      int const d = c - 1;
      if (skipMissing && (!p[a].IsInitialized() || !p[b].IsInitialized() || !p[c].IsInitialized() ||
                          !p[d].IsInitialized()))
      {
        continue;
      }
      Line(image, value, p[a], p[b], ox, oy);
      Line(image, value, p[a], p[d], ox, oy);
      Line(image, value, p[b], p[c], ox, oy);
      Line(image, value, p[d], p[c], ox, oy);
    }
  }
}

void WarnNegative()
{
  // The line number is part of the message the diagnostic readers look for.
  std::string const line = "WARNING:" + SourceTag(__FILE__) +
                           ", 54: Drawing point with coordinate less than zero ... bug?\n";
  OutputWindowWarning(line.c_str());
}

// The corner numbers of mesh triangle t in the mesh's own point array.
void Corners(TriangleMesh const *mesh, int t, int corners[3])
{
  mesh->GetTriangle(t).GetVertexNumInArray(mesh->GetPoints(), corners);
}

bool Present(Vector2 const *points, int const corners[3])
{
  return points[corners[0]].IsInitialized() && points[corners[1]].IsInitialized() &&
         points[corners[2]].IsInitialized();
}

// One line of Data2D::DrawLine with the rows it touches once clamped.
struct Segment
{
  int X0;
  int Y0;
  int X1;
  int Y1;
  int64_t Top;
  int64_t Bottom;
};

// The point of step i of n on the line, as Data2D::DrawLine places it.
int64_t Step(int const &from, int64_t const &span, int64_t const &i, int64_t const &n)
{
  float const t = static_cast<float>(i) / static_cast<float>(n);
  return from + static_cast<int64_t>(std::floor(static_cast<float>(span) * t + 0.5f));
}

Segment MakeLine(int x0, int y0, int x1, int y1, int height)
{
  int64_t const dx = static_cast<int64_t>(x1) - x0;
  int64_t const dy = static_cast<int64_t>(y1) - y0;
  int64_t const n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  // The steps run monotonically from the first row to the last.
  int64_t const last = n == 0 ? y0 : Step(y0, dy, n, n);
  int64_t const bottomRow = std::max(height - 1, 0);
  return {x0,
          y0,
          x1,
          y1,
          std::clamp<int64_t>(std::min<int64_t>(y0, last), 0, bottomRow),
          std::clamp<int64_t>(std::max<int64_t>(y0, last), 0, bottomRow)};
}

// The pixels of Data2D::DrawLine that fall in rows [top, bottom].
void DrawLineRows(Data2D<unsigned char, 3> *image, unsigned char const *value, Segment const &line,
                  int64_t const &top, int64_t const &bottom)
{
  int const width = image->GetWidth();
  int const height = image->GetHeight();
  auto set = [&](int64_t x, int64_t y)
  {
    int64_t const row = std::clamp<int64_t>(y, 0, std::max(height - 1, 0));
    if (row < top || row > bottom)
    {
      return;
    }
    int const column = static_cast<int>(std::clamp<int64_t>(x, 0, std::max(width - 1, 0)));
    std::copy_n(value, 3, image->GetPixel(column, static_cast<int>(row)));
  };
  int64_t const dx = static_cast<int64_t>(line.X1) - line.X0;
  int64_t const dy = static_cast<int64_t>(line.Y1) - line.Y0;
  int64_t const n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
  if (n == 0)
  {
    set(line.X0, line.Y0);
    return;
  }
  for (int64_t i = 0; i <= n; ++i)
  {
    set(Step(line.X0, dx, i, n), Step(line.Y0, dy, i, n));
  }
}
} // namespace

template <class TImage>
void DebugDraw::Draw(TImage *image, unsigned char const &value,
                     NonUniformRectilinearGrid const &grid, DataArray<Vector2> const &points,
                     int const &offsetX, int const &offsetY)
{
  Pen<TImage> const pen(value);
  DrawCells(image, pen.value, grid.GetNumx(), grid.GetNumy(), points, offsetX, offsetY, true);
}

void DebugDraw::Draw(Data2D<unsigned char, 1> *image, unsigned char const &value,
                     RectilinearGrid const &grid, DataArray<Vector2> const &points,
                     int const &offsetX, int const &offsetY)
{
  DrawCells(image, &value, grid.GetNumx(), grid.GetNumy(), points, offsetX, offsetY, false);
}

void DebugDraw::Draw(Data2D<unsigned char, 1> *image, unsigned char const &value,
                     TriangleMesh const &mesh, DataArray<Vector2> const &points)
{
  DrawMesh(image, &mesh, points.GetDataPointer(), value);
}

template <class TImage>
void DebugDraw::DrawTriangle(TImage *image, unsigned char const *value, Vector2 const *points,
                             int *corners)
{
  if (!image || !points || !corners)
  {
    return;
  }
  Vector2 const &a = points[corners[0]];
  Vector2 const &b = points[corners[1]];
  Vector2 const &c = points[corners[2]];
  image->DrawTriangle(value, Trunc(a.Getx()), Trunc(a.Gety()), Trunc(b.Getx()), Trunc(b.Gety()),
                      Trunc(c.Getx()), Trunc(c.Gety()));
}

template <class TImage>
void DebugDraw::DrawTriangleScale(TImage *image, unsigned char const *value, Vector2 const *points,
                                  int *corners, float const &scale, int offsetX, int offsetY)
{
  if (!image || !points || !corners)
  {
    return;
  }
  Vector2 const &a = points[corners[0]];
  Vector2 const &b = points[corners[1]];
  Vector2 const &c = points[corners[2]];
  if (a.Getx() < 0 || a.Gety() < 0 || b.Getx() < 0 || b.Gety() < 0 || c.Getx() < 0 || c.Gety() < 0)
  {
    WarnNegative();
  }
  auto at = [&](float v, int offset) { return offset + Trunc(v * scale); };
  image->DrawTriangle(value, at(a.Getx(), offsetX), at(a.Gety(), offsetY), at(b.Getx(), offsetX),
                      at(b.Gety(), offsetY), at(c.Getx(), offsetX), at(c.Gety(), offsetY));
}

void DebugDraw::DrawMesh(Data2D<unsigned char, 3> *image, TriangleMesh const *mesh,
                         Vector2 const *points, unsigned char const *colour)
{
  int const width = image ? image->GetWidth() : 0;
  int const height = image ? image->GetHeight() : 0;
  if (!mesh || !points || width <= 0 || height <= 0 || !image->GetDataPointer() ||
      static_cast<uint64_t>(width) * height * 3 > image->GetNumElements())
  {
    return;
  }
  // The lines of DrawTriangle, in its order.
  std::vector<Segment> lines;
  lines.reserve(static_cast<size_t>(mesh->GetNumTriangles()) * 3);
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int corners[3];
    Corners(mesh, t, corners);
    if (!Present(points, corners))
    {
      continue;
    }
    int x[3];
    int y[3];
    for (int k = 0; k < 3; ++k)
    {
      x[k] = Trunc(points[corners[k]].Getx());
      y[k] = Trunc(points[corners[k]].Gety());
    }
    lines.push_back(MakeLine(x[0], y[0], x[1], y[1], height));
    lines.push_back(MakeLine(x[2], y[2], x[1], y[1], height));
    lines.push_back(MakeLine(x[2], y[2], x[0], y[0], height));
  }
  // One colour for all: the lines may be drawn in any order. Those across
  // many rows are drawn whole, once.
  int64_t const rows = 64;
  auto const tall =
      std::stable_partition(lines.begin(), lines.end(),
                            [&](Segment const &line) { return line.Bottom - line.Top < 2 * rows; });
  for (auto l = tall; l != lines.end(); ++l)
  {
    image->DrawLine(colour, l->X0, l->Y0, l->X1, l->Y1);
  }
  lines.erase(tall, lines.end());
  // The rest in bands of rows side by side.
  size_t const bands = static_cast<size_t>((height + rows - 1) / rows);
  ParallelFor(bands,
              [&](size_t band)
              {
                int64_t const top = static_cast<int64_t>(band) * rows;
                int64_t const bottom = std::min<int64_t>(top + rows, height) - 1;
                for (Segment const &line : lines)
                {
                  if (line.Bottom >= top && line.Top <= bottom)
                  {
                    DrawLineRows(image, colour, line, top, bottom);
                  }
                }
              });
}

void DebugDraw::DrawMesh(Data2D<unsigned char, 1> *image, TriangleMesh const *mesh,
                         Vector2 const *points, unsigned char const &value)
{
  if (!image || !mesh || !points)
  {
    return;
  }
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int corners[3];
    Corners(mesh, t, corners);
    DrawTriangle(image, &value, points, corners);
  }
}

void DebugDraw::DrawMesh(Data2D<unsigned char, 1> *image, TriangleMesh const *mesh,
                         Vector2 const *points, DataArray<unsigned char> const *skip,
                         unsigned char const &value)
{
  if (!image || !mesh || !points || !skip ||
      int64_t(skip->GetNumElements()) < mesh->GetNumTriangles())
  {
    kvxErrorMacro(<< "Drawing a mesh needs one skip flag per triangle");
    return;
  }
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    if ((*skip)[size_t(t)] != 0)
    {
      continue;
    }
    int corners[3];
    Corners(mesh, t, corners);
    DrawTriangle(image, &value, points, corners);
  }
}

void DebugDraw::DrawMeshScale(Data2D<unsigned char, 1> *image, TriangleMesh const *mesh,
                              Vector2 const *points, DataArray<unsigned char> const *skip,
                              float const &scale, unsigned char const &value)
{
  if (!image || !mesh || !points)
  {
    return;
  }
  bool const useSkip = skip && int64_t(skip->GetNumElements()) >= mesh->GetNumTriangles();
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    if (useSkip && (*skip)[size_t(t)] != 0)
    {
      continue;
    }
    int corners[3];
    Corners(mesh, t, corners);
    DrawTriangleScale(image, &value, points, corners, scale, 20, 20);
  }
}

void DebugDraw::DrawMeshScale(Data2D<unsigned char, 1> *image, TriangleMesh const *mesh,
                              Vector2 const *points, float const &scale, unsigned char const &value,
                              int offsetX, int offsetY)
{
  if (!image || !mesh || !points)
  {
    return;
  }
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int corners[3];
    Corners(mesh, t, corners);
    DrawTriangleScale(image, &value, points, corners, scale, offsetX, offsetY);
  }
}

void DebugDraw::DrawBigRecMesh1(Data2D<unsigned char, 1> *image, unsigned char const &value,
                                TriangleMesh const *const mesh,
                                DataArray<Vector2> const *const points,
                                int const & /*triangleNumber*/)
{
  if (!points)
  {
    return;
  }
  DrawMesh(image, mesh, points->GetDataPointer(), value);
}

template void DebugDraw::Draw<Data2D<unsigned char, 1>>(Data2D<unsigned char, 1> *,
                                                        unsigned char const &,
                                                        NonUniformRectilinearGrid const &,
                                                        DataArray<Vector2> const &, int const &,
                                                        int const &);
template void DebugDraw::Draw<Data2D<unsigned char, 3>>(Data2D<unsigned char, 3> *,
                                                        unsigned char const &,
                                                        NonUniformRectilinearGrid const &,
                                                        DataArray<Vector2> const &, int const &,
                                                        int const &);
template void DebugDraw::DrawTriangle<Data2D<unsigned char, 1>>(Data2D<unsigned char, 1> *,
                                                                unsigned char const *,
                                                                Vector2 const *, int *);
template void DebugDraw::DrawTriangle<Data2D<unsigned char, 3>>(Data2D<unsigned char, 3> *,
                                                                unsigned char const *,
                                                                Vector2 const *, int *);
template void DebugDraw::DrawTriangleScale<Data2D<unsigned char, 1>>(Data2D<unsigned char, 1> *,
                                                                     unsigned char const *,
                                                                     Vector2 const *, int *,
                                                                     float const &, int, int);
} // namespace kvx
