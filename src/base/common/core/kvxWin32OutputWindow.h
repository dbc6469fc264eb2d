// kvx::Win32OutputWindow stands in for the read-only text window in which a
// program could watch its messages. There is no window on Linux: the
// "window" is a text buffer that receives what the window's text control
// would, so the line handling stays the same and tests can read it. A
// message is cut at each line feed; every piece before a line feed is added
// followed by "\r\n", the rest as it is. The text holds at most 5,242,880
// characters (the control's limit); further text is dropped.
#ifndef kvxWin32OutputWindow_h
#define kvxWin32OutputWindow_h

#include "kvxObject.h"

#include <string>

namespace kvx
{
class Win32OutputWindow : public Object
{
public:
  kvxTypeMacro(Win32OutputWindow, Object);
  // A new object (count 1) and the window when no window exists; null when
  // the window exists already. The class does not keep the object.
  static Win32OutputWindow *New();
  static Win32OutputWindow *GetInstance();

  static void ReportMessage(char const *text);
  static void Error(char const *text);
  static void Warning(char const *text);
  // Closes the window; its text is gone.
  static void Destroy();

  // The window's text, and how many additions made it (one per non-empty piece).
  static std::string GetWindowText();
  static int GetNumberOfAdditions();
  static bool HasWindow();

  static constexpr std::size_t TextLimit = 5242880;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  Win32OutputWindow() = default;
  ~Win32OutputWindow() override;

  static int Initialize();
  static void AddText(char const *text);

private:
  kvxNoCopyMacro(Win32OutputWindow);
};
} // namespace kvx

#endif
