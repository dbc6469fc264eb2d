#include "kvxQtBusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace kvx
{
namespace forms
{
QtBusyPointer::~QtBusyPointer()
{
  SetPointer(Default);
}

void QtBusyPointer::SetPointer(int pointer)
{
  m_Pointer = pointer;
  bool const wait = pointer == Hourglass;
  if (!QGuiApplication::instance())
  {
    // No application (any more): no cursor to change or give back.
    m_Overridden = false;
    return;
  }
  if (wait == m_Overridden)
  {
    return;
  }
  if (wait)
  {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  else
  {
    QGuiApplication::restoreOverrideCursor();
  }
  m_Overridden = wait;
}
} // namespace forms
} // namespace kvx
