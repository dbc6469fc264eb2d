#include "kvxMitsubishiHD1000Projector.h"

#include <cwchar>

namespace kvx
{
char const MitsubishiHD1000Projector::MessageSetGammaMode[] = "00GS2\r";
char const MitsubishiHD1000Projector::MessageSetWhiteBoost[] = "00WEH00\r";
char const MitsubishiHD1000Projector::MessageSetOverscanFull[] = "00VOS10\r";

void MitsubishiHD1000Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Mitsubishi HD1000 Projector");
}

int MitsubishiHD1000Projector::SetDefaults()
{
  char const *const steps[] = {MessageSetGammaMode, MessageSetWhiteBoost};
  return SetDefaultsAround(steps, 2, MessageSetOverscanFull);
}
} // namespace kvx
