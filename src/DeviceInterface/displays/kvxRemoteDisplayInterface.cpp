#include "kvxRemoteDisplayInterface.h"

// The connector's operations are all its implementations'; the screen type
// is the only state.
