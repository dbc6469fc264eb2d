// kvx::SpatialNeighbor is one neighbour record of a kvx::SpatialConnectivity:
// projector `Projector` has projector `Neighbor` (-1: none) in `Direction`,
// their images overlapping or not.
#ifndef kvxSpatialNeighbor_h
#define kvxSpatialNeighbor_h

#include "kvxDataArray.h"
#include "kvxSpatialDirection.h"

#include <ostream>

namespace kvx
{
struct SpatialNeighbor
{
  SpatialNeighbor() = default;
  SpatialNeighbor(int neighbor, int projector, bool overlapping, SpatialDirection direction)
      : Neighbor(neighbor), Projector(projector), Overlapping(overlapping), Direction(direction)
  {
  }

  int Neighbor = -1;
  int Projector = -1;
  bool Overlapping = false;
  SpatialDirection Direction = DIRECTION_NONE;

  bool operator==(SpatialNeighbor const &o) const = default;
};

// The record's text form: "{ Projector -> Neighbor , Overlapping Direction}".
std::ostream &operator<<(std::ostream &os, SpatialNeighbor const &n);

kvxDataTypeNameMacro(SpatialNeighbor, "SpatialNeighbor");
} // namespace kvx

#endif
