// kvx::DisplayOrientation names the eight ways a projector picture can lie
// in a camera picture (codes 0..3: quarter turns, 4..7: the same mirrored;
// 8: not known yet) and writes a detected camera-order spot grid out in the
// projector's own grid order.
//
//   if (kvx::DisplayOrientation::IsYAndXFlipped(o)) std::swap(numx, numy);
//   kvx::DisplayOrientation::SetRectGridData(o, detector, regions, out);
#ifndef kvxDisplayOrientation_h
#define kvxDisplayOrientation_h

#include "kvxConnectedRegion.h"
#include "kvxStack.h"
#include "kvxVector2.h"

namespace kvx
{
class DetectGridRPTV;

class DisplayOrientation
{
public:
  static constexpr int NotInitialized = 8;

  static bool IsInitialized(int const &o) { return o != NotInitialized; }
  // x and y of the projector grid run along y and x of the camera.
  static bool IsYAndXFlipped(int const &o) { return o == 1 || o == 3 || o == 5 || o == 7; }
  // The mirrored variants.
  static bool IsTransformInverted(int const &o) { return o > 3; }

  // Every set cell (i, j) of the detector's grid goes to
  // out[start + i * inc + j * rowInc] as its region's centroid; other cells
  // of out keep their values. Codes outside 0..7 write nothing.
  static void SetRectGridData(int const &o, DetectGridRPTV const *detector,
                              Stack<ConnectedRegion> const &regions, Vector2 *out);

private:
  // The output step along a detected row, from row to row, and the output
  // index of detected cell (0, 0); false for a code outside 0..7.
  static bool GetActualIncrements(int const &o, int const &numx, int const &numy, int &increment,
                                  int &rowIncrement, int &start);
};
} // namespace kvx

#endif
