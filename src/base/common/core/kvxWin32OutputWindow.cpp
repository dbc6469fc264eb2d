#include "kvxWin32OutputWindow.h"

#include <cstring>
#include <mutex>

namespace kvx
{
namespace
{
// The window's state; the lock lets worker threads write messages too.
std::mutex WindowMutex;
bool WindowExists = false;
std::string WindowText;
int Additions = 0;

void InitializeLocked()
{
  if (!WindowExists)
  {
    WindowExists = true;
    WindowText.clear();
    Additions = 0;
  }
}

void AddTextLocked(char const *text, std::size_t n)
{
  InitializeLocked();
  if (n == 0)
  {
    return;
  }
  std::size_t const room = Win32OutputWindow::TextLimit - WindowText.size();
  WindowText.append(text, n < room ? n : room);
  ++Additions;
}

void Show(char const *text)
{
  if (!text)
  {
    return;
  }
  std::lock_guard<std::mutex> lock(WindowMutex);
  char const *p = text;
  while (char const *lf = std::strchr(p, '\n'))
  {
    AddTextLocked(p, static_cast<std::size_t>(lf - p));
    AddTextLocked("\r\n", 2);
    p = lf + 1;
  }
  AddTextLocked(p, std::strlen(p));
}
} // namespace

Win32OutputWindow *Win32OutputWindow::New()
{
  {
    std::lock_guard<std::mutex> lock(WindowMutex);
    if (WindowExists)
    {
      return nullptr;
    }
    InitializeLocked();
  }
  return new (std::nothrow) Win32OutputWindow;
}

Win32OutputWindow *Win32OutputWindow::GetInstance()
{
  return New();
}

int Win32OutputWindow::Initialize()
{
  std::lock_guard<std::mutex> lock(WindowMutex);
  InitializeLocked();
  return 1;
}

void Win32OutputWindow::AddText(char const *text)
{
  std::lock_guard<std::mutex> lock(WindowMutex);
  AddTextLocked(text ? text : "", text ? std::strlen(text) : 0);
}

void Win32OutputWindow::ReportMessage(char const *text)
{
  Show(text);
}

void Win32OutputWindow::Error(char const *text)
{
  Show(text);
}

void Win32OutputWindow::Warning(char const *text)
{
  Show(text);
}

void Win32OutputWindow::Destroy()
{
  std::lock_guard<std::mutex> lock(WindowMutex);
  WindowExists = false;
  WindowText.clear();
  Additions = 0;
}

std::string Win32OutputWindow::GetWindowText()
{
  std::lock_guard<std::mutex> lock(WindowMutex);
  return WindowText;
}

int Win32OutputWindow::GetNumberOfAdditions()
{
  std::lock_guard<std::mutex> lock(WindowMutex);
  return Additions;
}

bool Win32OutputWindow::HasWindow()
{
  std::lock_guard<std::mutex> lock(WindowMutex);
  return WindowExists;
}

Win32OutputWindow::~Win32OutputWindow()
{
  Destroy();
}

void Win32OutputWindow::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "Instance = " << (HasWindow() ? " Not Null" : " NULL") << "\n";
}
} // namespace kvx
