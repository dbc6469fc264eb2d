// kvx::CaveParameters describes a cave: a room whose walls (left, front,
// right, top, bottom, back) are screens. A plain value record held by the
// screen region and copied whole; ClassInitialize fills it from the settings.
// -400.5 (KVX_CAVE_UNKNOWN) marks a size or angle that is not set.
//
// Per-wall tables use the wall order 0 left, 1 right, 2 top, 3 bottom,
// 4 back, 5 front (the order of the use switches); GetCaveWall and
// GetCaveWallIndex convert between that order and the wall types.
//
//   kvx::CaveParameters cave;
//   cave.ClassInitialize();
//   bool used[6];
//   cave.GetOrderedActiveWalls(used);
//   std::cout << cave;                 // the four-line text form
#ifndef kvxCaveParameters_h
#define kvxCaveParameters_h

#include <ostream>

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

  // Every size and angle set, at least one wall in use and at least one
  // projector per wall.
  bool IsInitialized() const;
  // The six use switches in wall order.
  void GetOrderedActiveWalls(bool *used) const;

  // Wall order index to wall type: 0 left, 1 right, 2 top, 3 bottom, 4 back,
  // any other index front.
  static CaveWallType GetCaveWall(int const &index);
  // Wall type to wall order index; 0 for a value that is no wall.
  static int GetCaveWallIndex(int const &wall);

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

// Four lines: sizes, wall angles, projectors per wall and the six use
// switches in wall order, as in "Active Walls: [0,0,0,0,0,1]".
std::ostream &operator<<(std::ostream &os, CaveParameters const &cave);
} // namespace kvx

#endif
