// The triangle of a flat 2-D mesh that holds a point, with the point's
// barycentric weights, found through a grid of buckets over the mesh. The
// truth report finds through it where a pixel or a content point lies in a
// mesh laid out in that space.
//
//   kvx::calibrate::TriangleLocator at(points, triangles);
//   kvx::calibrate::TriangleLocator::Hit hit;
//   if (at.Find(x, y, hit)) use(hit.Triangle, hit.Weight);
#ifndef kvxCalibrateTriangleLocator_h
#define kvxCalibrateTriangleLocator_h

#include <array>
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
  int Bucket(double const &x, double const &y) const;

  std::vector<Point2> m_Points;
  std::vector<int> m_Triangles;
  std::vector<std::vector<int>> m_Buckets;
  double m_MinX = 0.0;
  double m_MinY = 0.0;
  double m_CellX = 1.0;
  double m_CellY = 1.0;
  int m_Numx = 0;
  int m_Numy = 0;
};
} // namespace calibrate
} // namespace kvx

#endif
