#include "kvxColorBalanceManager.h"

namespace kvx
{
template class ColorBalanceManagerTemplate<ProjectorColorBalance3>;
} // namespace kvx
