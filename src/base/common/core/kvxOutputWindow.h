// kvx::OutputWindow is a message sink on the standard streams: errors and
// warnings go to stderr, the other messages to stdout, unchanged (no line end
// added, no flush). The libraries log through kvx::OutputFile instead; this
// sink is for programs that want the messages on their console.
#ifndef kvxOutputWindow_h
#define kvxOutputWindow_h

#include "kvxObject.h"

namespace kvx
{
class OutputWindow : public Object
{
public:
  kvxTypeMacro(OutputWindow, Object);
  // The one instance, made (count 1) on first use.
  static OutputWindow *New();
  static OutputWindow *GetInstance();

  static void Error(char const *const text);
  static void Warning(char const *const text);
  static void ConsoleMessage(char const *const text);
  static void ProgrammerMessage(char const *const text);
  static void ReportMessage(char const *const text);
  static void Destroy() {}

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  OutputWindow() = default;
  ~OutputWindow() override;

private:
  kvxNoCopyMacro(OutputWindow);
  static OutputWindow *Instance;
};
} // namespace kvx

#endif
