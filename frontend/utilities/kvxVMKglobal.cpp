#include "kvxVMKglobal.h"

#include "kvxFormServices.h"

#include <QWidget>

namespace kvx
{
namespace frontend
{
namespace
{
int g_SavedPointer = forms::BusyPointer::Default;
}

void BeginBusy(QWidget *target)
{
  forms::BusyPointer &pointer = FormServices::BusyPointer();
  if (pointer.GetPointer() == forms::BusyPointer::Hourglass)
  {
    return;
  }
  g_SavedPointer = pointer.GetPointer();
  pointer.SetPointer(forms::BusyPointer::Hourglass);
  if (target)
  {
    target->setEnabled(false);
  }
}

void EndBusy(QWidget *target)
{
  forms::BusyPointer &pointer = FormServices::BusyPointer();
  if (pointer.GetPointer() != forms::BusyPointer::Hourglass)
  {
    return;
  }
  if (target)
  {
    target->setEnabled(true);
  }
  pointer.SetPointer(g_SavedPointer);
}
} // namespace frontend
} // namespace kvx
