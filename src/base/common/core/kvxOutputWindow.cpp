#include "kvxOutputWindow.h"

#include <iostream>

namespace kvx
{
namespace
{
// The standard streams may be used from other libraries' start-up code,
// before this library's own stream set-up has run.
void EnsureStreams()
{
  static std::ios_base::Init init;
}
} // namespace

OutputWindow *OutputWindow::Instance = nullptr;

OutputWindow *OutputWindow::New()
{
  return GetInstance();
}

OutputWindow *OutputWindow::GetInstance()
{
  if (!Instance)
  {
    Instance = new (std::nothrow) OutputWindow;
  }
  return Instance;
}

OutputWindow::~OutputWindow()
{
  Instance = nullptr;
}

void OutputWindow::Error(char const *const text)
{
  if (text)
  {
    EnsureStreams();
    std::cerr << text;
  }
}

void OutputWindow::Warning(char const *const text)
{
  Error(text);
}

void OutputWindow::ConsoleMessage(char const *const text)
{
  if (text)
  {
    EnsureStreams();
    std::cout << text;
  }
}

void OutputWindow::ProgrammerMessage(char const *const text)
{
  ConsoleMessage(text);
}

void OutputWindow::ReportMessage(char const *const text)
{
  ConsoleMessage(text);
}

void OutputWindow::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "Instance = " << (Instance ? " Not Null" : " NULL") << "\n";
}
} // namespace kvx
