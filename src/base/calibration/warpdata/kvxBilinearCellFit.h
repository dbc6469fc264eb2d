// kvx::BilinearCellFit chooses the node values of a grid that its reader
// interpolates bilinearly over whole cells, so that the cells follow a map
// known at every pixel: the values that make the interpolation miss the map
// least over all pixels (least squares), in place of the map's values at
// the nodes, whose chords miss a curved map by up to an eighth of a cell's
// bend.
//
//   kvx::BilinearCellFit fit(33, 14, 32.0, 768.0 / 13.0);
//   fit.Fit(1024, 768, pixels, nodes); // pixels: width x height, row order
//
// Node (i, j) lies at pixel (i * spacex - 0.5, j * spacey - 0.5), so pixel x
// reads grid column (x + 0.5) / spacex, as the projector lays the grid. A
// node or pixel holding the unset point (Vector2()) is undefined: cells with
// an undefined corner draw nothing and are not fitted, undefined pixels are
// left out, and nodes that border no fitted cell keep their values.
#ifndef kvxBilinearCellFit_h
#define kvxBilinearCellFit_h

#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class BilinearCellFit
{
public:
  BilinearCellFit(int const &numx, int const &numy, double const &spacex, double const &spacey);

  // Replaces the defined nodes that border a fitted cell by the fitted
  // values. `pixels` holds width x height values, value (x, y) the map at
  // pixel (step x, step y); the nodes numx x numy. false (nothing changed)
  // when the sizes do not match or the step is below 1.
  bool Fit(int const &width, int const &height, std::vector<Vector2> const &pixels,
           std::vector<Vector2> &nodes, int const &step = 1) const;

  // The value pixel (x, y) reads from the nodes; the unset point where its
  // cell has an undefined corner or it lies beyond the grid.
  Vector2 Read(std::vector<Vector2> const &nodes, double const &x, double const &y) const;

private:
  // The cell holding pixel (x, y) and the position inside it; false beyond
  // the grid.
  bool Locate(double const &x, double const &y, int &i, int &j, double &fx, double &fy) const;

  int m_Numx;
  int m_Numy;
  double m_Spacex;
  double m_Spacey;
};
} // namespace kvx

#endif
