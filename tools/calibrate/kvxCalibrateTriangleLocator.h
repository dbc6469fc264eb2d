// The triangle of a flat 2-D mesh that holds a point, with the point's
// barycentric weights. The truth report finds through it where a pixel or a
// content point lies in a mesh laid out in that space, millions of times a
// run: a grid whose columns and rows each hold about as many triangles
// (dense where the mesh is dense, also when a few far-off points spread it)
// lists per cell the triangles whose box, widened by what the weights' own
// rounding can reach, meets the cell. The answer is the one a scan of the
// whole mesh in its order gives.
//
//   kvx::calibrate::TriangleLocator at(points, triangles);
//   kvx::calibrate::TriangleLocator::Hit hit;
//   if (at.Find(x, y, hit)) use(hit.Triangle, hit.Weight);
#ifndef kvxCalibrateTriangleLocator_h
#define kvxCalibrateTriangleLocator_h

#include <array>
#include <cstddef>
#include <vector>

namespace kvx
{
namespace calibrate
{
struct Point2
{
  double X = 0.0;
  double Y = 0.0;
  bool Defined = false;
};

class TriangleLocator
{
public:
  struct Hit
  {
    int Triangle = -1;
    std::array<int, 3> Vertex{{0, 0, 0}};
    std::array<double, 3> Weight{{0.0, 0.0, 0.0}};
  };

  TriangleLocator() = default;
  // `triangles` holds three vertex numbers per triangle; a triangle with an
  // undefined, unknown or coinciding corner is left out.
  TriangleLocator(std::vector<Point2> const &points, std::vector<int> const &triangles);

  // The first triangle that holds (x, y), edges included.
  bool Find(double const &x, double const &y, Hit &hit) const;

  // The weights' combination of per-vertex values.
  static Point2 Blend(Hit const &hit, std::vector<Point2> const &values);
  static double Blend(Hit const &hit, std::vector<double> const &values);

  // Twice the signed area of triangle t in `points`.
  static double SignedArea(std::vector<Point2> const &points, std::vector<int> const &triangles,
                           int const &t);

private:
  // A usable triangle: its first corner, its two edges from there and their
  // determinant, as the weights are computed from them.
  struct Face
  {
    double X = 0.0;
    double Y = 0.0;
    double Ux = 0.0;
    double Uy = 0.0;
    double Vx = 0.0;
    double Vy = 0.0;
    double Det = 0.0;
    std::array<int, 3> Vertex{{0, 0, 0}};
    int Triangle = -1;
  };
  // A face listed in a cell, with its widened box (rounded outwards).
  struct Entry
  {
    float Lo[2];
    float Hi[2];
    int Face;
  };

  // The slices of one axis: slice i holds Edges[i - 1] <= v < Edges[i],
  // the outer ones what lies beyond. A table over even steps gives a start
  // near the answer.
  struct Slices
  {
    Slices() = default;
    // About equal counts of `values` a slice.
    Slices(std::vector<double> const &values, int const &parts);
    int Of(double const &v) const;
    std::size_t Count() const { return Edges.size() + 1; }

    std::vector<double> Edges;
    std::vector<int> Start;
    double Low = 0.0;
    double Scale = 0.0;
  };

  bool Holds(Face const &f, double const &x, double const &y, Hit &hit) const;

  std::vector<Face> m_Faces;
  Slices m_Columns;
  Slices m_Rows;
  // Cell c lists m_Entries[m_CellStart[c] .. m_CellStart[c + 1]), in mesh
  // order.
  std::vector<int> m_CellStart;
  std::vector<Entry> m_Entries;
  // Faces too thin for a box to bound the points they accept: tried for
  // every point (ascending).
  std::vector<int> m_Everywhere;
};
} // namespace calibrate
} // namespace kvx

#endif
