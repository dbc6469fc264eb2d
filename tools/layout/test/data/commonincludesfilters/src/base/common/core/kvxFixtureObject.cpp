#include "kvxFixtureObject.h"

#include "kvxFixtureFilter.h"
#include <vector>
