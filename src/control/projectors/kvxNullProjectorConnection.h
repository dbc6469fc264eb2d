// kvx::NullProjectorConnection is the driver in every projector place that
// holds no projector: the shared null object of the projector manager.
// Every command succeeds and changes nothing; its contrasts start at 0.
//
//   kvx::ProjectorConnection *p = kvx::NullProjectorConnection::New();
//   wchar_t name[64]; p->GetName(name);   // "No Connection"
#ifndef kvxNullProjectorConnection_h
#define kvxNullProjectorConnection_h

#include "kvxDoNothingProjector.h"

namespace kvx
{
class NullProjectorConnection : public DoNothingProjector
{
public:
  kvxTypeMacro(NullProjectorConnection, DoNothingProjector);
  kvxNewMacro(NullProjectorConnection);

  // Writes "No Connection" into the buffer, which holds at least 64 characters.
  void GetName(wchar_t *const name) override;

protected:
  NullProjectorConnection() : DoNothingProjector(0) { m_IsNullHardware = true; }
  ~NullProjectorConnection() override = default;

private:
  kvxNoCopyMacro(NullProjectorConnection);
};
} // namespace kvx

#endif
