#include "kvxBlendSideRange.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
void BlendSideRange::StartSides(int const &useSideExtent)
{
  for (Side s : {LowX, HighX})
  {
    m_Extent[s][0] = m_Range.GetMaxY();
    m_Extent[s][1] = m_Range.GetMinY();
  }
  for (Side s : {LowY, HighY})
  {
    m_Extent[s][0] = m_Range.GetMaxX();
    m_Extent[s][1] = m_Range.GetMinX();
  }
  std::fill_n(m_BlendSide, 4, 0);
  m_UseSideExtent = useSideExtent;
}

unsigned BlendSideRange::SidesOf(Vector2 const &p) const
{
  unsigned sides = 0;
  if (m_Range.IsYInRange(p))
  {
    sides |= p.Getx() == m_Range.GetMinX() ? 1u << LowX : 0u;
    sides |= p.Getx() == m_Range.GetMaxX() ? 1u << HighX : 0u;
  }
  if (m_Range.IsXInRange(p))
  {
    sides |= p.Gety() == m_Range.GetMinY() ? 1u << LowY : 0u;
    sides |= p.Gety() == m_Range.GetMaxY() ? 1u << HighY : 0u;
  }
  return sides;
}

void BlendSideRange::AddPoint(Vector2 const &p)
{
  unsigned const sides = SidesOf(p);
  for (Side s : {LowX, HighX, LowY, HighY})
  {
    if (sides & (1u << s))
    {
      float const along = s == LowX || s == HighX ? p.Gety() : p.Getx();
      m_Extent[s][0] = std::min(m_Extent[s][0], along);
      m_Extent[s][1] = std::max(m_Extent[s][1], along);
    }
  }
}

void BlendSideRange::FindBlendSides()
{
  for (int s = 0; s < 4; ++s)
  {
    m_BlendSide[s] = m_Extent[s][1] > m_Extent[s][0] ? 1 : 0;
  }
}

void BlendSideRange::CopySidesFrom(BlendSideRange const &other)
{
  std::copy_n(other.m_BlendSide, 4, m_BlendSide);
  m_UseSideExtent = other.m_UseSideExtent;
}

float BlendSideRange::SideDistance(Side low, Side high, float const &p, float const &along,
                                   float const &lo, float const &hi) const
{
  // How far the point lies beyond the part of a side that the mesh cuts.
  auto beyond = [this, &along](Side s)
  {
    if (!m_UseSideExtent)
    {
      return 0.0f;
    }
    if (along < m_Extent[s][0])
    {
      return m_Extent[s][0] - along;
    }
    if (along > m_Extent[s][1])
    {
      return along - m_Extent[s][1];
    }
    return 0.0f;
  };
  float d = NoSide;
  if (m_BlendSide[low])
  {
    d = p - lo + beyond(low);
  }
  if (m_BlendSide[high])
  {
    float const t = hi - p + beyond(high);
    if (std::fabs(t) < std::fabs(d))
    {
      d = t;
    }
  }
  return d;
}

void BlendSideRange::GetSideDistances(Vector2 const &p, float &dx, float &dy) const
{
  dx = SideDistance(LowX, HighX, p.Getx(), p.Gety(), m_Range.GetMinX(), m_Range.GetMaxX());
  if (dx < 0.0f)
  {
    dx = 0.0f;
    dy = 0.0f;
    return;
  }
  dy = SideDistance(LowY, HighY, p.Gety(), p.Getx(), m_Range.GetMinY(), m_Range.GetMaxY());
  if (dy < 0.0f)
  {
    dy = 0.0f;
  }
}
} // namespace kvx
