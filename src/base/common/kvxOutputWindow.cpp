#include "kvxOutputWindow.h"

#include <iostream>

namespace kvx
{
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
