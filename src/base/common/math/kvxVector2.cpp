#include "kvxVector2.h"

namespace kvx
{
void Vector2::GetBoundingBox(Vector2 const *points, int const &n, Vector2 &min, Vector2 &max)
{
  min = Vector2();
  max = Vector2();
  bool found = false;
  for (int i = 0; i < n; ++i)
  {
    Vector2 const &p = points[i];
    if (!p.IsInitialized())
    {
      continue;
    }
    if (!found)
    {
      min = p;
      max = p;
      found = true;
      continue;
    }
    if (p.m_x < min.m_x)
    {
      min.m_x = p.m_x;
    }
    if (p.m_y < min.m_y)
    {
      min.m_y = p.m_y;
    }
    if (p.m_x > max.m_x)
    {
      max.m_x = p.m_x;
    }
    if (p.m_y > max.m_y)
    {
      max.m_y = p.m_y;
    }
  }
}

std::istream &operator>>(std::istream &is, Vector2 &v)
{
  float x = 0;
  float y = 0;
  if (is >> x >> y)
  {
    v.Set2Vec(x, y);
  }
  return is;
}

std::ostream &operator<<(std::ostream &os, Vector2 const &v)
{
  return os << v.Getx() << ' ' << v.Gety();
}
} // namespace kvx
