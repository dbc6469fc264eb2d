#include "kvxDigitalProjectioniVision20Projector.h"

#include "kvxDigitalProjectioniVision20ProjectorControl.h"

#include <cwchar>

namespace kvx
{
DigitalProjectioniVision20Projector::DigitalProjectioniVision20Projector()
{
  m_Control = std::make_unique<netlib::DigitalProjectioniVision20ProjectorControl>();
}

void DigitalProjectioniVision20Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Digital Projection iVision 20");
}

int DigitalProjectioniVision20Projector::GetColorTempRange(int const &, int &minimum, int &maximum)
{
  minimum = 14;
  maximum = 255;
  return KVX_SUCCESS;
}
} // namespace kvx
