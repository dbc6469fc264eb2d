// kvx::frontend::ScriptedFormServices installs scripted dialog services for
// as long as it lives (a test's scope) and puts the Qt ones back after: the
// boxes and dialogs answer from their scripts, the pointer is a number, the
// monitors are the test's list (one 1920 x 1080 primary monitor at first).
//
//   kvx::frontend::ScriptedFormServices services;
//   services.Boxes.Answers = {kvx::forms::MessageBoxes::AnswerYes};
#ifndef kvxScriptedFormServices_h
#define kvxScriptedFormServices_h

#include "kvxScriptedBusyPointer.h"
#include "kvxScriptedFileDialogs.h"
#include "kvxScriptedMessageBoxes.h"
#include "kvxScriptedMonitorList.h"
#include "kvxScriptedShell.h"

namespace kvx
{
namespace frontend
{
class ScriptedFormServices
{
public:
  ScriptedFormServices();
  ~ScriptedFormServices();
  ScriptedFormServices(ScriptedFormServices const &) = delete;
  ScriptedFormServices &operator=(ScriptedFormServices const &) = delete;

  forms::ScriptedMessageBoxes Boxes;
  forms::ScriptedFileDialogs Dialogs;
  forms::ScriptedShell Shell;
  forms::ScriptedBusyPointer Pointer;
  forms::ScriptedMonitorList Monitors;
};
} // namespace frontend
} // namespace kvx

#endif
