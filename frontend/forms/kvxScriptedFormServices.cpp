#include "kvxScriptedFormServices.h"

#include "kvxFormServices.h"

namespace kvx
{
namespace frontend
{
ScriptedFormServices::ScriptedFormServices()
{
  Monitors.List = {forms::Monitor{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, "DISPLAY1"}};
  FormServices::SetMessageBoxes(&Boxes);
  FormServices::SetFileDialogs(&Dialogs);
  FormServices::SetShell(&Shell);
  FormServices::SetBusyPointer(&Pointer);
  FormServices::SetMonitorList(&Monitors);
}

ScriptedFormServices::~ScriptedFormServices()
{
  FormServices::SetMessageBoxes(nullptr);
  FormServices::SetFileDialogs(nullptr);
  FormServices::SetShell(nullptr);
  FormServices::SetBusyPointer(nullptr);
  FormServices::SetMonitorList(nullptr);
}
} // namespace frontend
} // namespace kvx
