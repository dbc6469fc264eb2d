#include "kvxNullProjectorConnection.h"

#include <cwchar>

namespace kvx
{
void NullProjectorConnection::GetName(wchar_t *const name)
{
  if (name)
  {
    std::wcscpy(name, L"No Connection");
  }
}
} // namespace kvx
