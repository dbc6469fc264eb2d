// The front end's busy marking: BeginBusy shows the hourglass and disables a
// form or control while a step runs, EndBusy undoes it. One saved pointer for
// the process, so nested use marks only the outer target.
//
//   kvx::frontend::BeginBusy(&mainWindow);
//   ... the step ...
//   kvx::frontend::EndBusy(&mainWindow);
#ifndef kvxVMKglobal_h
#define kvxVMKglobal_h

class QWidget;

namespace kvx
{
namespace frontend
{
void BeginBusy(QWidget *target);
void EndBusy(QWidget *target);
} // namespace frontend
} // namespace kvx

#endif
