// kvx::FillCorrespondenceHoles fills the unset nodes (-5, -5) of a
// correspondence grid by continuing the set ones outward, ring by ring: the
// first ring round the measured nodes follows the parabola through the three
// nearest set nodes of its row or column, every further ring goes straight
// on from the two nearest. A node between several directions takes the
// mean of their continuations. A projector's spots stop short of the frame
// and of the screen's edge; this carries the measured bend into the cells
// beyond them without turning back.
//
//   int const unset = kvx::FillCorrespondenceHoles::Fill(nx, ny, points);
//   // points: nx * ny, node (i, j) at j * nx + i; unset: nodes left unset
#ifndef kvxFillCorrespondenceHoles_h
#define kvxFillCorrespondenceHoles_h

#include "kvxVector2.h"

namespace kvx
{
class FillCorrespondenceHoles
{
public:
  // Fills the holes of the nx x ny grid in place; returns how many nodes
  // stay unset (all of them when none is set).
  static int Fill(int const &nx, int const &ny, Vector2 *points);
};
} // namespace kvx

#endif
