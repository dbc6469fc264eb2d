#include "kvxWarpDriverSteps.h"

#include "kvxErrorCode.h"
#include "kvxSetGet.h"
#include "kvxWarpEngine.h"

namespace kvx
{
int ResetWarpAndBlend(WarpEngine &engine)
{
  if (int const r = engine.WarpOff())
  {
    kvxErrorMacro(<< "Unable to Reset Warp Map");
    return r;
  }
  if (int const r = engine.BlendOff())
  {
    kvxErrorMacro(<< "Unable to Turn Blending Off");
    return r;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
