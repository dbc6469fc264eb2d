// A header of the foundation library.
#ifndef kvxFixtureObject_h
#define kvxFixtureObject_h
#endif
