#include "kvxRectangle.h"

#include <algorithm>

namespace kvx
{
int Rectangle::IsOnBoundary(Vector2 const &p) const
{
  return (IsOnVerticalEdge(p) || IsOnHorizontalEdge(p)) ? 1 : 0;
}

int Rectangle::IsOnSameRectEdge(Vector2 const &p, Vector2 const &q) const
{
  bool const vertical = p.Getx() == q.Getx() && IsOnVerticalEdge(p) && IsOnVerticalEdge(q);
  bool const horizontal = p.Gety() == q.Gety() && IsOnHorizontalEdge(p) && IsOnHorizontalEdge(q);
  return (vertical || horizontal) ? 1 : 0;
}

int Rectangle::IsOnAdjacentEdge(Vector2 const &p, Vector2 const &q) const
{
  auto onVertical = [this](Vector2 const &a)
  { return (a.Getx() == m_MinX || a.Getx() == m_MaxX) && IsYInside(a); };
  auto onHorizontal = [this](Vector2 const &a)
  { return (a.Gety() == m_MinY || a.Gety() == m_MaxY) && IsXInside(a); };
  return ((onVertical(p) && onHorizontal(q)) || (onHorizontal(p) && onVertical(q))) ? 1 : 0;
}

float Rectangle::GetLInfinityDistanceToInterior(Vector2 const &p) const
{
  return std::max(
      {0.0f, p.Getx() - m_MaxX, p.Gety() - m_MaxY, m_MinX - p.Getx(), m_MinY - p.Gety()});
}

std::ostream &operator<<(std::ostream &os, Rectangle const &r)
{
  return os << r.GetMinX() << ' ' << r.GetMinY() << ' ' << r.GetMaxX() << ' ' << r.GetMaxY();
}
} // namespace kvx
