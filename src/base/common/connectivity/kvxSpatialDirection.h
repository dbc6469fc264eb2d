// kvx::SpatialDirection says where a neighbouring projector lies, as a bit
// set: 1 +x, 2 -x, 4 +y, 8 -y, and the diagonals as sums of two bits.
#ifndef kvxSpatialDirection_h
#define kvxSpatialDirection_h

#include "kvxDataArray.h"

namespace kvx
{
enum SpatialDirection : int
{
  DIRECTION_NONE = 0,
  DIRECTION_PLUS_X = 1,
  DIRECTION_MINUS_X = 2,
  DIRECTION_PLUS_Y = 4,
  DIRECTION_PLUS_Y_PLUS_X = 5,
  DIRECTION_MINUS_X_PLUS_Y = 6,
  DIRECTION_MINUS_Y = 8,
  DIRECTION_PLUS_X_MINUS_Y = 9,
  DIRECTION_MINUS_Y_MINUS_X = 10
};

kvxDataTypeNameMacro(SpatialDirection, "SpatialDirection");
} // namespace kvx

#endif
