// kvx::Vector3 is a point or vector of space in double precision: world
// points, axes, rows of matrices. A plain value of three doubles; a missing
// vector is the sentinel (-7.777, -7.777, -7.777), which the default
// constructor gives.
//
//   kvx::Vector3 a(1, 0, 0), b(0, 1, 0);
//   kvx::Vector3 n = a.Cross(b);     // (0, 0, 1)
#ifndef kvxVector3_h
#define kvxVector3_h

#include <cmath>
#include <concepts>
#include <istream>
#include <ostream>

namespace kvx
{
class Vector3
{
public:
  // The undefined vector's coordinates.
  static constexpr double Undefined = -7.777;

  Vector3() = default;
  // From three numbers of any arithmetic type (float and double alike), so
  // that integer literals such as (1, 0, 0) resolve.
  template <class A, class B, class C>
  requires std::convertible_to<A, double> && std::convertible_to<B, double> &&
      std::convertible_to<C, double>
      Vector3(A const &x, B const &y, C const &z)
      : m_x(static_cast<double>(x)), m_y(static_cast<double>(y)), m_z(static_cast<double>(z))
  {
  }
  explicit Vector3(float const *const v) : m_x(v[0]), m_y(v[1]), m_z(v[2]) {}
  explicit Vector3(double const *const v) : m_x(v[0]), m_y(v[1]), m_z(v[2]) {}
  Vector3(Vector3 const &) = default;
  Vector3 &operator=(Vector3 const &) = default;

  double Getx() const { return m_x; }
  double Gety() const { return m_y; }
  double Getz() const { return m_z; }
  // References to the coordinates, for reading and writing.
  double &Setx() { return m_x; }
  double &Sety() { return m_y; }
  double &Setz() { return m_z; }
  void Setx(double const &x) { m_x = x; }
  void Sety(double const &y) { m_y = y; }
  void Setz(double const &z) { m_z = z; }

  void Get3Vec(float &x, float &y, float &z) const
  {
    x = static_cast<float>(m_x);
    y = static_cast<float>(m_y);
    z = static_cast<float>(m_z);
  }
  void Get3Vec(double &x, double &y, double &z) const
  {
    x = m_x;
    y = m_y;
    z = m_z;
  }
  void Get3VecInArray(double *v) const
  {
    v[0] = m_x;
    v[1] = m_y;
    v[2] = m_z;
  }
  template <class A, class B, class C>
  requires std::convertible_to<A, double> && std::convertible_to<B, double> &&
      std::convertible_to<C, double>
  void Set3Vec(A const &x, B const &y, C const &z)
  {
    m_x = static_cast<double>(x);
    m_y = static_cast<double>(y);
    m_z = static_cast<double>(z);
  }
  void Set3VecInArray(float const *v)
  {
    m_x = v[0];
    m_y = v[1];
    m_z = v[2];
  }
  void Set3VecInArray(double const *v)
  {
    m_x = v[0];
    m_y = v[1];
    m_z = v[2];
  }

  Vector3 operator+(Vector3 const &b) const
  {
    return Vector3(m_x + b.m_x, m_y + b.m_y, m_z + b.m_z);
  }
  Vector3 operator-(Vector3 const &b) const
  {
    return Vector3(m_x - b.m_x, m_y - b.m_y, m_z - b.m_z);
  }
  Vector3 operator*(double const &s) const { return Vector3(m_x * s, m_y * s, m_z * s); }
  Vector3 operator/(double const &s) const { return Vector3(m_x / s, m_y / s, m_z / s); }
  Vector3 operator/(Vector3 const &b) const
  {
    return Vector3(m_x / b.m_x, m_y / b.m_y, m_z / b.m_z);
  }
  Vector3 &operator+=(Vector3 const &b)
  {
    m_x += b.m_x;
    m_y += b.m_y;
    m_z += b.m_z;
    return *this;
  }
  Vector3 &operator-=(Vector3 const &b)
  {
    m_x -= b.m_x;
    m_y -= b.m_y;
    m_z -= b.m_z;
    return *this;
  }
  Vector3 &operator*=(Vector3 const &b)
  {
    m_x *= b.m_x;
    m_y *= b.m_y;
    m_z *= b.m_z;
    return *this;
  }
  Vector3 &operator/=(Vector3 const &b)
  {
    m_x /= b.m_x;
    m_y /= b.m_y;
    m_z /= b.m_z;
    return *this;
  }
  Vector3 &operator*=(double const &s)
  {
    m_x *= s;
    m_y *= s;
    m_z *= s;
    return *this;
  }
  Vector3 &operator/=(double const &s)
  {
    m_x /= s;
    m_y /= s;
    m_z /= s;
    return *this;
  }
  char operator==(Vector3 const &b) const { return m_x == b.m_x && m_y == b.m_y && m_z == b.m_z; }
  char operator!=(Vector3 const &b) const { return !(*this == b); }

  double MagnitudeSquared() const { return m_x * m_x + m_y * m_y + m_z * m_z; }
  double DistanceSquared(Vector3 const &b) const { return (*this - b).MagnitudeSquared(); }
  double Dot(Vector3 const &b) const { return m_x * b.m_x + m_y * b.m_y + m_z * b.m_z; }
  // The cosine of the angle between the vectors.
  double NormalizedDot(Vector3 const &b) const
  {
    return Dot(b) / std::sqrt(MagnitudeSquared() * b.MagnitudeSquared());
  }
  // The angle between the vectors, 0 to pi radians.
  double AngleBetween(Vector3 const &b) const;
  void Normalize()
  {
    double const inv = 1.0 / std::sqrt(MagnitudeSquared());
    m_x *= inv;
    m_y *= inv;
    m_z *= inv;
  }
  // this x b.
  Vector3 Cross(Vector3 const &b) const
  {
    return Vector3(m_y * b.m_z - m_z * b.m_y, m_z * b.m_x - m_x * b.m_z, m_x * b.m_y - m_y * b.m_x);
  }
  void CrossEquals(Vector3 const &b) { *this = Cross(b); }
  // this . (b x c)
  double ScalarTripleProduct(Vector3 const &b, Vector3 const &c) const { return Dot(b.Cross(c)); }
  // (this - o) . ((b - o) x (c - o))
  double ScalarTripleProductShiftOrigin(Vector3 const &b, Vector3 const &c, Vector3 const &o) const
  {
    return (*this - o).Dot((b - o).Cross(c - o));
  }
  // The determinant of the matrix with rows a, b, c.
  static double Det3by3(Vector3 const &a, Vector3 const &b, Vector3 const &c)
  {
    return a.ScalarTripleProduct(b, c);
  }
  // All three differences strictly below the tolerance (a NaN gives false).
  bool ApproximateEqualsLINF(Vector3 const &o, float const &tolerance) const
  {
    double const t = tolerance;
    return std::fabs(m_x - o.m_x) < t && std::fabs(m_y - o.m_y) < t && std::fabs(m_z - o.m_z) < t;
  }
  int IsInitialized() const
  {
    return (m_x == Undefined && m_y == Undefined && m_z == Undefined) ? 0 : 1;
  }

  // The box of n points (undefined vectors are not skipped); n >= 1.
  static void GetBoundingBox(Vector3 const *points, int n, Vector3 &min, Vector3 &max);

private:
  double m_x = Undefined;
  double m_y = Undefined;
  double m_z = Undefined;
};

inline Vector3 operator*(double const &s, Vector3 const &v)
{
  return v * s;
}

// Three doubles.
std::istream &operator>>(std::istream &is, Vector3 &v);
// x, blank, y, blank, z; no line end.
std::ostream &operator<<(std::ostream &os, Vector3 const &v);
} // namespace kvx

#endif
