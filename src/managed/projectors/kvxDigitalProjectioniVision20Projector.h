// kvx::DigitalProjectioniVision20Projector drives a Digital Projection iVision 20 through
// kvxNetLib's control of that model (see kvx::ProjectionDesignProjectorBase); its colour
// temperatures run from 14 to 255.
//
//   auto *projector = kvx::DigitalProjectioniVision20Projector::New();
//   projector->InitializeProjector(address, factory);
#ifndef kvxDigitalProjectioniVision20Projector_h
#define kvxDigitalProjectioniVision20Projector_h

#include "kvxProjectionDesignProjectorBase.h"

namespace kvx
{
class DigitalProjectioniVision20Projector : public ProjectionDesignProjectorBase
{
public:
  kvxTypeMacro(DigitalProjectioniVision20Projector, ProjectionDesignProjectorBase);
  kvxNewMacro(DigitalProjectioniVision20Projector);
  DigitalProjectioniVision20Projector();

  void GetName(wchar_t *const name) override;
  // Its colour temperatures start at 14.
  int GetColorTempRange(int const &channel, int &minimum, int &maximum) override;

protected:
  ~DigitalProjectioniVision20Projector() override = default;

private:
  kvxNoCopyMacro(DigitalProjectioniVision20Projector);
};
} // namespace kvx

#endif
