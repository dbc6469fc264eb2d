#include "kvxFakeProjector.h"

#include <cwchar>

namespace kvx
{
void FakeProjector::GetName(wchar_t *const name)
{
  if (name)
  {
    std::wcscpy(name, L"Fake Projector");
  }
}
} // namespace kvx
