// The instances of the radial warp transform the system uses: colour
// pictures for the lens diagnostics, one-channel masks for geometric
// calibration.
#include "kvxRadialWarpTransform.h"

namespace kvx
{
template class RadialWarpTransform<Data2D<unsigned char, 3>>;
template class RadialWarpTransform<Data2D<unsigned char, 1>>;
} // namespace kvx
