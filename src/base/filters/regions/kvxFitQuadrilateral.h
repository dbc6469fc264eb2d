// kvx::FitQuadrilateral offers static operations on the masks of camera
// pictures: the four extreme corners of a region, blanking a mask outside a
// quadrilateral or a rectangle, and a diagnostic picture of a fitted
// quadrilateral. Its Update does nothing.
//
//   kvx::OrderedQuadrilateral corners;
//   kvx::FitQuadrilateral::Fit(mask, corners);   // 0 top left, 1 top right,
//                                                // 2 bottom left, 3 bottom right
#ifndef kvxFitQuadrilateral_h
#define kvxFitQuadrilateral_h

#include "kvxData2D.h"
#include "kvxFitShapeToOverlapRegion.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRectangle.h"

namespace kvx
{
class FitQuadrilateral : public FitShapeToOverlapRegion
{
public:
  kvxTypeMacro(FitQuadrilateral, FitShapeToOverlapRegion);
  kvxNewMacro(FitQuadrilateral);

  void Update() override {}

  // Corner 0 smallest x + y, 1 largest x - y, 2 largest y - x, 3 largest
  // x + y above 0, over the set pixels in scan order (the first wins ties);
  // (-1, -1) for a corner no pixel gave.
  static void Fit(Data2D<unsigned char, 1> const *mask, OrderedQuadrilateral &corners);
  // Sets to 0 every pixel outside the quadrilateral.
  static void Mask(Data2D<unsigned char, 1> *mask, OrderedQuadrilateral const &quad);
  // Sets to 0 every pixel outside the rectangle, its bounds rounded
  // outwards.
  static void Mask(Data2D<unsigned char, 1> *mask, Rectangle const &rect);
  // Writes "FitQuad.tif" in the temporary directory: the mask in grey with
  // the quadrilateral's four sides in (255, 100, 0). 0 or the writer's code.
  static int DebugDraw(Data2D<unsigned char, 1> const *mask, OrderedQuadrilateral const &quad);

protected:
  FitQuadrilateral() = default;
  ~FitQuadrilateral() override = default;

private:
  kvxNoCopyMacro(FitQuadrilateral);
};
} // namespace kvx

#endif
