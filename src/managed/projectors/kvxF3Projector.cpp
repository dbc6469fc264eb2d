#include "kvxF3Projector.h"

#include "kvxProjectionDesignF3ProjectorControl.h"

#include <cwchar>

namespace kvx
{
F3Projector::F3Projector()
{
  m_Control = std::make_unique<netlib::ProjectionDesignF3ProjectorControl>();
}

void F3Projector::GetName(wchar_t *const name)
{
  std::wcscpy(name, L"Projector Design F3");
}
} // namespace kvx
