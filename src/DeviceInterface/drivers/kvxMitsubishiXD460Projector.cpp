#include "kvxMitsubishiXD460Projector.h"

#include <cwchar>

namespace kvx
{
char const MitsubishiXD460Projector::MessageSetColorEnhancer[] = "00CE5\r";
char const MitsubishiXD460Projector::MessageSetColorEnhancerUser[] = "00CEU1+2+00\r";

void MitsubishiXD460Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Mitsubishi XD460 Projector");
}

int MitsubishiXD460Projector::SetDefaults()
{
  char const *const steps[] = {MessageSetColorEnhancer, MessageSetColorEnhancerUser};
  return SetDefaultsAround(steps, 2, nullptr);
}
} // namespace kvx
