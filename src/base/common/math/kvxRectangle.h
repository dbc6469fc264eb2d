// kvx::Rectangle is an axis-aligned box of the plane (a grid cell, a screen
// region, a search range): MinX, MinY, MaxX, MaxY in this order. A bound of
// -43 means undefined; the default box is all undefined.
//
//   kvx::Rectangle r(0, 0, 10, 10);
//   r.IsInRange(p);                    // inclusive
//   r.GetLInfinityDistanceToInterior(p);
#ifndef kvxRectangle_h
#define kvxRectangle_h

#include "kvxVector2.h"

#include <ostream>

namespace kvx
{
class Rectangle
{
public:
  static constexpr float Undefined = -43.0f;

  Rectangle() = default;
  Rectangle(float minx, float miny, float maxx, float maxy)
      : m_MinX(minx), m_MinY(miny), m_MaxX(maxx), m_MaxY(maxy)
  {
  }
  Rectangle(Vector2 const &min, Vector2 const &max)
      : m_MinX(min.Getx()), m_MinY(min.Gety()), m_MaxX(max.Getx()), m_MaxY(max.Gety())
  {
  }
  Rectangle(Rectangle const &) = default;
  Rectangle &operator=(Rectangle const &) = default;

  void Init(float minx, float miny, float maxx, float maxy)
  {
    m_MinX = minx;
    m_MinY = miny;
    m_MaxX = maxx;
    m_MaxY = maxy;
  }

  float GetMinX() const { return m_MinX; }
  float GetMinY() const { return m_MinY; }
  float GetMaxX() const { return m_MaxX; }
  float GetMaxY() const { return m_MaxY; }
  void SetMinX(float v) { m_MinX = v; }
  void SetMinY(float v) { m_MinY = v; }
  void SetMaxX(float v) { m_MaxX = v; }
  void SetMaxY(float v) { m_MaxY = v; }
  Vector2 GetMin() const { return Vector2(m_MinX, m_MinY); }
  Vector2 GetMax() const { return Vector2(m_MaxX, m_MaxY); }

  // 0 when any bound is undefined.
  int IsInitialized() const
  {
    return (m_MinX == Undefined || m_MinY == Undefined || m_MaxX == Undefined ||
            m_MaxY == Undefined)
               ? 0
               : 1;
  }

  // Inclusive, in both coordinates.
  int IsInRange(Vector2 const &p) const { return IsXInRange(p) && IsYInRange(p); }
  // Inclusive, every side moved out by tol.
  int IsInRange(Vector2 const &p, float const &tol) const
  {
    return (m_MinX - tol <= p.Getx() && p.Getx() <= m_MaxX + tol && m_MinY - tol <= p.Gety() &&
            p.Gety() <= m_MaxY + tol)
               ? 1
               : 0;
  }
  int IsXInRange(Vector2 const &p) const
  {
    return (m_MinX <= p.Getx() && p.Getx() <= m_MaxX) ? 1 : 0;
  }
  int IsYInRange(Vector2 const &p) const
  {
    return (m_MinY <= p.Gety() && p.Gety() <= m_MaxY) ? 1 : 0;
  }
  int IsXInside(Vector2 const &p) const { return (m_MinX < p.Getx() && p.Getx() < m_MaxX) ? 1 : 0; }
  int IsYInside(Vector2 const &p) const { return (m_MinY < p.Gety() && p.Gety() < m_MaxY) ? 1 : 0; }

  // On an edge, by exact equality of the edge coordinate.
  int IsOnBoundary(Vector2 const &p) const;
  // Both points on one edge.
  int IsOnSameRectEdge(Vector2 const &p, Vector2 const &q) const;
  // One point inside a vertical edge, the other inside a horizontal edge
  // (corners do not count).
  int IsOnAdjacentEdge(Vector2 const &p, Vector2 const &q) const;
  // max(0, p.x - MaxX, p.y - MaxY, MinX - p.x, MinY - p.y).
  float GetLInfinityDistanceToInterior(Vector2 const &p) const;

private:
  bool IsOnVerticalEdge(Vector2 const &p) const
  {
    return (p.Getx() == m_MinX || p.Getx() == m_MaxX) && IsYInRange(p);
  }
  bool IsOnHorizontalEdge(Vector2 const &p) const
  {
    return (p.Gety() == m_MinY || p.Gety() == m_MaxY) && IsXInRange(p);
  }

  float m_MinX = Undefined;
  float m_MinY = Undefined;
  float m_MaxX = Undefined;
  float m_MaxY = Undefined;
};

// MinX MinY MaxX MaxY, separated by blanks.
std::ostream &operator<<(std::ostream &os, Rectangle const &r);
} // namespace kvx

#endif
