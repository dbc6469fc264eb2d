#include "kvxFormServices.h"

#include "kvxQtBusyPointer.h"
#include "kvxQtFileDialogs.h"
#include "kvxQtMessageBoxes.h"
#include "kvxQtMonitorList.h"
#include "kvxQtShell.h"

namespace kvx
{
namespace frontend
{
namespace
{
// The installed service, or the Qt one made at its first use.
template <class Service, class Qt> struct Slot
{
  Service *Installed = nullptr;

  Service &Get()
  {
    if (Installed)
    {
      return *Installed;
    }
    static Qt qt;
    return qt;
  }
};

Slot<forms::MessageBoxes, forms::QtMessageBoxes> g_MessageBoxes;
Slot<forms::FileDialogs, forms::QtFileDialogs> g_FileDialogs;
Slot<forms::Shell, forms::QtShell> g_Shell;
Slot<forms::BusyPointer, forms::QtBusyPointer> g_BusyPointer;
Slot<forms::MonitorList, forms::QtMonitorList> g_MonitorList;
} // namespace

forms::MessageBoxes &FormServices::MessageBoxes()
{
  return g_MessageBoxes.Get();
}

forms::FileDialogs &FormServices::FileDialogs()
{
  return g_FileDialogs.Get();
}

forms::Shell &FormServices::Shell()
{
  return g_Shell.Get();
}

forms::BusyPointer &FormServices::BusyPointer()
{
  return g_BusyPointer.Get();
}

forms::MonitorList &FormServices::MonitorList()
{
  return g_MonitorList.Get();
}

void FormServices::SetMessageBoxes(forms::MessageBoxes *service)
{
  g_MessageBoxes.Installed = service;
}

void FormServices::SetFileDialogs(forms::FileDialogs *service)
{
  g_FileDialogs.Installed = service;
}

void FormServices::SetShell(forms::Shell *service)
{
  g_Shell.Installed = service;
}

void FormServices::SetBusyPointer(forms::BusyPointer *service)
{
  g_BusyPointer.Installed = service;
}

void FormServices::SetMonitorList(forms::MonitorList *service)
{
  g_MonitorList.Installed = service;
}
} // namespace frontend
} // namespace kvx
