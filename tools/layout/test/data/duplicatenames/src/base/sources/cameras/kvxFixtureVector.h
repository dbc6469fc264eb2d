// One of two headers of the same name.
#ifndef kvxFixtureVector_h
#define kvxFixtureVector_h
#endif
