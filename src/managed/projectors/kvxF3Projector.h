// kvx::F3Projector drives a projectiondesign F3 through kvxNetLib's control of
// that model (see kvx::ProjectionDesignProjectorBase); its colour
// temperatures run from 0 to 255.
//
//   auto *projector = kvx::F3Projector::New();
//   projector->InitializeProjector(address, factory);
#ifndef kvxF3Projector_h
#define kvxF3Projector_h

#include "kvxProjectionDesignProjectorBase.h"

namespace kvx
{
class F3Projector : public ProjectionDesignProjectorBase
{
public:
  kvxTypeMacro(F3Projector, ProjectionDesignProjectorBase);
  kvxNewMacro(F3Projector);
  F3Projector();

  void GetName(wchar_t *const name) override;

protected:
  ~F3Projector() override = default;

private:
  kvxNoCopyMacro(F3Projector);
};
} // namespace kvx

#endif
