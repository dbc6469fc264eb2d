// kvx::frontend::FormServices holds the dialog services the whole front end
// shows its boxes, dialogs and pointer through: the Qt implementations of
// platform/forms unless others were installed (the tests install scripted
// ones, see ScriptedFormServices). One set for the process.
//
//   int answer = kvx::frontend::FormServices::MessageBoxes().Show(text, title, style);
#ifndef kvxFormServices_h
#define kvxFormServices_h

#include "kvxBusyPointer.h"
#include "kvxFileDialogs.h"
#include "kvxMessageBoxes.h"
#include "kvxMonitorList.h"
#include "kvxShell.h"

namespace kvx
{
namespace frontend
{
class FormServices
{
public:
  static forms::MessageBoxes &MessageBoxes();
  static forms::FileDialogs &FileDialogs();
  static forms::Shell &Shell();
  static forms::BusyPointer &BusyPointer();
  static forms::MonitorList &MonitorList();

  // Installs a service (not owned; it must outlive its use); null goes back
  // to the Qt implementation.
  static void SetMessageBoxes(forms::MessageBoxes *service);
  static void SetFileDialogs(forms::FileDialogs *service);
  static void SetShell(forms::Shell *service);
  static void SetBusyPointer(forms::BusyPointer *service);
  static void SetMonitorList(forms::MonitorList *service);
};
} // namespace frontend
} // namespace kvx

#endif
