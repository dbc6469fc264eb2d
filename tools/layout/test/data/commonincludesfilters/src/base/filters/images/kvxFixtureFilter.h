// A header of the filters, which may use the foundation library.
#ifndef kvxFixtureFilter_h
#define kvxFixtureFilter_h
#include "kvxFixtureObject.h"
#endif
