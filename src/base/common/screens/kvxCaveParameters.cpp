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

bool CaveParameters::IsInitialized() const
{
  float const sizes[] = {Height, Width, Depth, WallAngleInDegreesOne, WallAngleInDegreesTwo};
  for (float const v : sizes)
  {
    if (v == KVX_CAVE_UNKNOWN)
    {
      return false;
    }
  }
  return (left || right || top || bottom || back || front) && NumProjectorPerWall > 0;
}

void CaveParameters::GetOrderedActiveWalls(bool *used) const
{
  used[0] = left;
  used[1] = right;
  used[2] = top;
  used[3] = bottom;
  used[4] = back;
  used[5] = front;
}

CaveParameters::CaveWallType CaveParameters::GetCaveWall(int const &index)
{
  switch (index)
  {
  case 0:
    return CAVE_LEFT;
  case 1:
    return CAVE_RIGHT;
  case 2:
    return CAVE_TOP;
  case 3:
    return CAVE_BOTTOM;
  case 4:
    return CAVE_BACK;
  default:
    return CAVE_FRONT;
  }
}

int CaveParameters::GetCaveWallIndex(int const &wall)
{
  switch (wall)
  {
  case CAVE_LEFT:
    return 0;
  case CAVE_RIGHT:
    return 1;
  case CAVE_TOP:
    return 2;
  case CAVE_BOTTOM:
    return 3;
  case CAVE_BACK:
    return 4;
  case CAVE_FRONT:
    return 5;
  default:
    return 0;
  }
}

std::ostream &operator<<(std::ostream &os, CaveParameters const &cave)
{
  os << "Height: " << cave.Height << " Width: " << cave.Width << " Depth: " << cave.Depth << "\n";
  // No blank before the second label: the text form has always been so.
  os << "WallAngle1: " << cave.WallAngleInDegreesOne << "WallAngle2: " << cave.WallAngleInDegreesTwo
     << "\n";
  os << "NumProjectorPerWall: " << cave.NumProjectorPerWall << "\n";
  os << "Active Walls: [" << cave.left << "," << cave.right << "," << cave.top << "," << cave.bottom
     << "," << cave.back << "," << cave.front << "]"
     << "\n";
  return os;
}
} // namespace kvx
