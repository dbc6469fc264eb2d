#include "kvxSpatialNeighbor.h"

namespace kvx
{
std::ostream &operator<<(std::ostream &os, SpatialNeighbor const &n)
{
  return os << "{ " << n.Projector << " -> " << n.Neighbor << " , " << (n.Overlapping ? 1 : 0)
            << " " << static_cast<int>(n.Direction) << "}";
}
} // namespace kvx
