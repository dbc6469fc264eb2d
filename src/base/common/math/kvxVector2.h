// kvx::Vector2 is a point or vector of the plane in single precision: camera
// pixels, projector pixels, screen coordinates. It is a plain value of two
// floats (an array of Vector2 is an array of float pairs). A missing point is
// the sentinel (-5, -5), which the default constructor gives:
//
//   kvx::Vector2 p;                 // undefined
//   if (!p.IsInitialized()) ...     // both coordinates exactly -5
#ifndef kvxVector2_h
#define kvxVector2_h

#include <cmath>
#include <istream>
#include <ostream>

namespace kvx
{
class Vector2
{
public:
  // The undefined point.
  static constexpr float Undefined = -5.0f;

  Vector2() = default;
  Vector2(float const &x, float const &y) : m_x(x), m_y(y) {}
  explicit Vector2(float const *const xy) : m_x(xy[0]), m_y(xy[1]) {}
  Vector2(Vector2 const &) = default;
  Vector2 &operator=(Vector2 const &) = default;

  float Getx() const { return m_x; }
  float Gety() const { return m_y; }
  // References to the coordinates, for reading and writing.
  float &Setx() { return m_x; }
  float &Sety() { return m_y; }
  void Setx(float const &x) { m_x = x; }
  void Sety(float const &y) { m_y = y; }

  void Get2Vec(float &x, float &y) const
  {
    x = m_x;
    y = m_y;
  }
  void Get2Vec(double &x, double &y) const
  {
    x = m_x;
    y = m_y;
  }
  void Get2VecInArray(float *xy) const
  {
    xy[0] = m_x;
    xy[1] = m_y;
  }
  void Set2Vec(float const &x, float const &y)
  {
    m_x = x;
    m_y = y;
  }
  void Set2VecInArray(float const *const xy)
  {
    m_x = xy[0];
    m_y = xy[1];
  }

  Vector2 operator+(Vector2 const &b) const { return Vector2(m_x + b.m_x, m_y + b.m_y); }
  Vector2 operator-(Vector2 const &b) const { return Vector2(m_x - b.m_x, m_y - b.m_y); }
  Vector2 operator*(float const &s) const { return Vector2(m_x * s, m_y * s); }
  Vector2 operator/(Vector2 const &b) const { return Vector2(m_x / b.m_x, m_y / b.m_y); }
  Vector2 &operator+=(Vector2 const &b)
  {
    m_x += b.m_x;
    m_y += b.m_y;
    return *this;
  }
  Vector2 &operator-=(Vector2 const &b)
  {
    m_x -= b.m_x;
    m_y -= b.m_y;
    return *this;
  }
  Vector2 &operator*=(Vector2 const &b)
  {
    m_x *= b.m_x;
    m_y *= b.m_y;
    return *this;
  }
  Vector2 &operator/=(Vector2 const &b)
  {
    m_x /= b.m_x;
    m_y /= b.m_y;
    return *this;
  }
  Vector2 &operator*=(float const &s)
  {
    m_x *= s;
    m_y *= s;
    return *this;
  }
  char operator==(Vector2 const &b) const { return m_x == b.m_x && m_y == b.m_y; }
  char operator!=(Vector2 const &b) const { return !(m_x == b.m_x && m_y == b.m_y); }

  float MagnitudeSquared() const { return m_x * m_x + m_y * m_y; }
  float DistanceSquared(Vector2 const &b) const
  {
    float const dx = m_x - b.m_x;
    float const dy = m_y - b.m_y;
    return dx * dx + dy * dy;
  }
  float Dot(Vector2 const &b) const { return m_x * b.m_x + m_y * b.m_y; }
  // The cosine of the angle between the two vectors; the root is taken in
  // single precision.
  double NormalizedDot(Vector2 const &b) const
  {
    float const root = std::sqrt(MagnitudeSquared() * b.MagnitudeSquared());
    return static_cast<double>(Dot(b)) / static_cast<double>(root);
  }
  void Normalize()
  {
    float const inv = 1.0f / std::sqrt(m_x * m_x + m_y * m_y);
    m_x *= inv;
    m_y *= inv;
  }
  // Both differences strictly below the tolerance (a NaN gives false).
  bool ApproximateEqualsLINF(Vector2 const &o, float const &tolerance) const
  {
    return std::fabs(m_x - o.m_x) < tolerance && std::fabs(m_y - o.m_y) < tolerance;
  }
  int IsInitialized() const { return (m_x == Undefined && m_y == Undefined) ? 0 : 1; }

  // The box of the defined points among n; (-5, -5) twice when none is.
  static void GetBoundingBox(Vector2 const *points, int const &n, Vector2 &min, Vector2 &max);

private:
  float m_x = Undefined;
  float m_y = Undefined;
};

inline Vector2 operator*(float const &s, Vector2 const &v)
{
  return v * s;
}

// x then y as two floats.
std::istream &operator>>(std::istream &is, Vector2 &v);
// x, one blank, y; no line end.
std::ostream &operator<<(std::ostream &os, Vector2 const &v);
} // namespace kvx

#endif
