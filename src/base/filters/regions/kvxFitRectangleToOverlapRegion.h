// kvx::FitRectangleToOverlapRegion paints the intersection (RegionSelection
// non-zero) or the union (0) of the projectors' meshes into the overlap
// image and finds the biggest rectangle of the given width-to-height ratio
// inside it (kvx::FindBiggestRectangle): columns x0 .. x1 - 1, rows
// y0 .. y1 - 1.
#ifndef kvxFitRectangleToOverlapRegion_h
#define kvxFitRectangleToOverlapRegion_h

#include "kvxFitShapeToOverlapRegion.h"

namespace kvx
{
class FitRectangleToOverlapRegion : public FitShapeToOverlapRegion
{
public:
  kvxTypeMacro(FitRectangleToOverlapRegion, FitShapeToOverlapRegion);
  kvxNewMacro(FitRectangleToOverlapRegion);

  void SetRatio(float const &r) { m_Ratio = r; }
  float GetRatio() const { return m_Ratio; }
  void Setx0(int const &v) { m_x0 = v; }
  int Getx0() const { return m_x0; }
  void Sety0(int const &v) { m_y0 = v; }
  int Gety0() const { return m_y0; }
  void Setx1(int const &v) { m_x1 = v; }
  int Getx1() const { return m_x1; }
  void Sety1(int const &v) { m_y1 = v; }
  int Gety1() const { return m_y1; }
  void SetRegionSelection(int const &v) { m_RegionSelection = v; }
  int GetRegionSelection() const { return m_RegionSelection; }

  // Redraws the overlap image from the first mesh on; slots without a mesh
  // and an overlap image without pixels are logged and nothing is fitted.
  void Update() override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FitRectangleToOverlapRegion() = default;
  ~FitRectangleToOverlapRegion() override = default;

private:
  float m_Ratio = -1.0f;
  int m_x0 = -1;
  int m_y0 = -1;
  int m_x1 = -1;
  int m_y1 = -1;
  int m_RegionSelection = -1;

  kvxNoCopyMacro(FitRectangleToOverlapRegion);
};
} // namespace kvx

#endif
