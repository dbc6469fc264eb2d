// kvx::BlendSideRange is one projector's rectangle in one space (texture or
// projector output) with its blend sides: the sides that the shared mesh
// cuts, found from the correspondences that lie exactly on them. Edge
// blending weights a vertex by its distances to the blend sides.
//
//   BlendSideRange r;
//   r.SetRange(rect);
//   r.StartSides(useExtent);
//   for (...) r.AddPoint(p);
//   r.FindBlendSides();
//   r.GetSideDistances(p, dx, dy);      // 1e10 where there is no blend side
#ifndef kvxBlendSideRange_h
#define kvxBlendSideRange_h

#include "kvxRectangle.h"
#include "kvxVector2.h"

namespace kvx
{
class BlendSideRange
{
public:
  // The sides in the order of their flags.
  enum Side
  {
    LowX = 0,
    HighX = 1,
    LowY = 2,
    HighY = 3
  };
  // The distance that stands for the absence of a blend side.
  static constexpr float NoSide = 1e10f;

  void SetRange(Rectangle const &r) { m_Range = r; }
  Rectangle const &GetRange() const { return m_Range; }
  void SetUseSideExtent(int const &u) { m_UseSideExtent = u; }
  int GetUseSideExtent() const { return m_UseSideExtent; }
  bool IsBlendSide(Side const &s) const { return m_BlendSide[s] != 0; }
  void SetBlendSide(Side const &s, bool const &b) { m_BlendSide[s] = b ? 1 : 0; }
  // Smallest and largest coordinate along a side of the points on it.
  float GetExtentMin(Side const &s) const { return m_Extent[s][0]; }
  float GetExtentMax(Side const &s) const { return m_Extent[s][1]; }

  // Inverted extents (so that the first point on a side sets both ends),
  // no blend side.
  void StartSides(int const &useSideExtent);
  // The sides that p lies on exactly, one bit (1 << Side) each.
  unsigned SidesOf(Vector2 const &p) const;
  // Widens the extent of every side that p lies on exactly.
  void AddPoint(Vector2 const &p);
  // A side is a blend side when points at two different places lie on it.
  void FindBlendSides();
  // The blend-side flags and the extent switch of another record.
  void CopySidesFrom(BlendSideRange const &other);

  // dx and dy: the distances from p to the nearer blend side in x and in y
  // (grown by how far p lies beyond the side's extent when the extent is
  // used), NoSide without one; both 0 when p lies beyond a blend side in x.
  void GetSideDistances(Vector2 const &p, float &dx, float &dy) const;

private:
  // The distance to the nearer of two opposite blend sides.
  float SideDistance(Side low, Side high, float const &p, float const &along, float const &lo,
                     float const &hi) const;

  Rectangle m_Range;
  float m_Extent[4][2] = {};
  unsigned char m_BlendSide[4] = {0, 0, 0, 0};
  int m_UseSideExtent = 0;
};
} // namespace kvx

#endif
