// kvx::CaveParameters describes a cave: a room whose walls (left, front,
// right, top, bottom, back) are screens. A plain value record held by the
// screen region and copied whole; ClassInitialize fills it from the settings.
// -400.5 (KVX_CAVE_UNKNOWN) marks a size or angle that is not set.
#ifndef kvxCaveParameters_h
#define kvxCaveParameters_h

namespace kvx
{
constexpr float KVX_CAVE_UNKNOWN = -400.5f;

class CaveParameters
{
public:
  // The walls as region ids of the cave's 3-column section grid.
  enum CaveWallType
  {
    CAVE_TOP = 1,
    CAVE_LEFT = 3,
    CAVE_FRONT = 4,
    CAVE_RIGHT = 5,
    CAVE_BOTTOM = 7,
    CAVE_BACK = 10,
  };

  // Reads "CaveHeight", "CaveWidth", "CaveDepth", the two wall angles, the six
  // "CaveUse..." switches and "NumProjectorPerCaveWall".
  void ClassInitialize();

  float Height = KVX_CAVE_UNKNOWN;
  float Width = KVX_CAVE_UNKNOWN;
  float Depth = KVX_CAVE_UNKNOWN;
  // Left-front and right-front wall angles, degrees.
  float WallAngleInDegreesOne = KVX_CAVE_UNKNOWN;
  float WallAngleInDegreesTwo = KVX_CAVE_UNKNOWN;
  // The walls in use.
  bool left = false;
  bool right = false;
  bool top = false;
  bool bottom = false;
  bool back = false;
  bool front = false;
  int NumProjectorPerWall = -1;
};
} // namespace kvx

#endif
