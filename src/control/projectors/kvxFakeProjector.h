// kvx::FakeProjector is the driver of the type name "FakeProjector": a
// projector that is always there, for installations and tests without any.
// Every command succeeds and changes nothing; its contrasts start at 128.
//
//   kvx::ProjectorConnection *p = kvx::FakeProjector::New();
//   wchar_t name[64]; p->GetName(name);   // "Fake Projector"
#ifndef kvxFakeProjector_h
#define kvxFakeProjector_h

#include "kvxDoNothingProjector.h"

namespace kvx
{
class FakeProjector : public DoNothingProjector
{
public:
  kvxTypeMacro(FakeProjector, DoNothingProjector);
  kvxNewMacro(FakeProjector);

  // Writes "Fake Projector" into the buffer, which holds at least 64 characters.
  void GetName(wchar_t *const name) override;

protected:
  FakeProjector() : DoNothingProjector(128) {}
  ~FakeProjector() override = default;

private:
  kvxNoCopyMacro(FakeProjector);
};
} // namespace kvx

#endif
