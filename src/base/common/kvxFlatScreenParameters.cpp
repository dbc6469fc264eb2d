#include "kvxFlatScreenParameters.h"

#include "kvxClassInitializer.h"

namespace kvx
{
void FlatScreenParameters::ClassInitialize()
{
  ClassInitializer::Get("FlatScreenZ", Z, 1.0, -1e10, 1e10);
  ClassInitializer::Get("FlatScreenWidth", Width, 1.0, -1e10, 1e10);
  ClassInitializer::Get("FlatScreenHeight", Height, 1.0, -1e10, 1e10);
}
} // namespace kvx
