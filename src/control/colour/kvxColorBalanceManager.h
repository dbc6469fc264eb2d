// kvx::ColorBalanceManager runs the projector colour balance layer by layer
// across task runs: it owns the kvx::ProjectorColorBalance3 of the layer
// being balanced and carries the reference colour of one layer to the next
// as its gold measurements.
//
//   manager->InitializeActiveColorBalancer();
//   kvx::ProjectorColorBalance3 *b = manager->GetActiveColorBalancer();
//   ...set b up; from the second layer on: manager->GetReferenceRGB(gold);
//   b->SetGoldMeasurements(gold); return manager->BalanceColorsAllLayers();   // 19 while layers
//   remain, then 0
#ifndef kvxColorBalanceManager_h
#define kvxColorBalanceManager_h

#include "kvxColorBalanceManagerTemplate.h"
#include "kvxProjectorColorBalance3.h"

namespace kvx
{
class ColorBalanceManager : public ColorBalanceManagerTemplate<ProjectorColorBalance3>
{
public:
  static ColorBalanceManager *New() { return new (std::nothrow) ColorBalanceManager; }

protected:
  ColorBalanceManager() = default;
  ~ColorBalanceManager() override = default;
};

extern template class ColorBalanceManagerTemplate<ProjectorColorBalance3>;
} // namespace kvx

#endif
