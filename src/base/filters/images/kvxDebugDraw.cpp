#include "kvxDebugDraw.h"

#include "kvxLog.h"

#include <string>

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
  if (!image || !mesh || !points)
  {
    return;
  }
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int corners[3];
    Corners(mesh, t, corners);
    if (Present(points, corners))
    {
      DrawTriangle(image, colour, points, corners);
    }
  }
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
