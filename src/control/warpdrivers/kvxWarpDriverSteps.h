// Steps the drivers of outside warping hardware share.
//
//   if (int err = kvx::ResetWarpAndBlend(*this)) return err;   // end of Initialize
#ifndef kvxWarpDriverSteps_h
#define kvxWarpDriverSteps_h

namespace kvx
{
class WarpEngine;

// The known state a driver leaves its hardware in after connecting: the
// identity warp, then no blend. The first failure, logged with its step.
int ResetWarpAndBlend(WarpEngine &engine);
} // namespace kvx

#endif
