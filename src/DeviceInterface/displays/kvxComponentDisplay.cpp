#include "kvxComponentDisplay.h"

#include "kvxComponentDisplayOwner.h"
#include "kvxLocaleText.h"
#include "kvxSetGet.h"

#include <cwchar>

namespace kvx
{
ComponentDisplay::~ComponentDisplay()
{
  SetCountedObject(m_Display, static_cast<Display *>(nullptr));
}

void ComponentDisplay::SetDisplay(Display *const display)
{
  SetCountedObject(m_Display, display);
}

Display *ComponentDisplay::GetLocalDisplay() const
{
  auto const *owner = dynamic_cast<ComponentDisplayOwner const *>(m_Display);
  Display *local = owner ? owner->GetComponentLocalDisplay() : nullptr;
  if (!local)
  {
    kvxErrorMacro(<< "The component display has no local display to draw into.");
  }
  return local;
}

RemoteDisplayInterface *ComponentDisplay::GetConnector() const
{
  auto const *owner = dynamic_cast<ComponentDisplayOwner const *>(m_Display);
  RemoteDisplayInterface *connector = owner ? owner->GetComponentConnector() : nullptr;
  if (!connector)
  {
    kvxErrorMacro(<< "The component display has no remote display connector.");
  }
  return connector;
}

std::string ComponentDisplay::NarrowText(wchar_t const *text)
{
  return text ? localetext::Narrow(text, std::wcslen(text)) : std::string();
}

void ComponentDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
