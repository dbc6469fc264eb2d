#include "kvxCaveParameters.h"

#include "kvxClassInitializer.h"

#include <cfloat>
#include <climits>

namespace kvx
{
void CaveParameters::ClassInitialize()
{
  float const unknown = KVX_CAVE_UNKNOWN;
  ClassInitializer::Get("CaveHeight", Height, unknown, unknown, FLT_MAX);
  ClassInitializer::Get("CaveWidth", Width, unknown, unknown, FLT_MAX);
  ClassInitializer::Get("CaveDepth", Depth, unknown, unknown, FLT_MAX);
  ClassInitializer::Get("CaveWallAngleInDegreesLeftFront", WallAngleInDegreesOne, unknown, unknown,
                        360.0f);
  ClassInitializer::Get("CaveWallAngleInDegreesRightFront", WallAngleInDegreesTwo, unknown, unknown,
                        360.0f);
  ClassInitializer::Get("CaveUseLeft", left, false, false, true);
  ClassInitializer::Get("CaveUseRight", right, false, false, true);
  ClassInitializer::Get("CaveUseTop", top, false, false, true);
  ClassInitializer::Get("CaveUseBottom", bottom, false, false, true);
  ClassInitializer::Get("CaveUseBack", back, false, false, true);
  ClassInitializer::Get("CaveUseFront", front, false, false, true);
  ClassInitializer::Get("NumProjectorPerCaveWall", NumProjectorPerWall, -1, -1, INT_MAX);
}
} // namespace kvx
