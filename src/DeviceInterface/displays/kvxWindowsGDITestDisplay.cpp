#include "kvxWindowsGDITestDisplay.h"

#include <new>

namespace kvx
{
WindowsGDITestDisplay *WindowsGDITestDisplay::New()
{
  WindowsGDITestDisplay *display = new (std::nothrow) WindowsGDITestDisplay;
  if (display)
  {
    display->ConstructorInit(display);
  }
  return display;
}

void WindowsGDITestDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->WindowsGDIDisplay::PrintSelf(os, indent);
  this->TestDisplayData::PrintSelf(os, indent);
}

int WindowsGDITestDisplay::Initialize(WindowHandle const &window)
{
  this->WindowsGDIDisplay::Initialize(window);
  unsigned int const width = m_Width;
  unsigned int const height = m_Height;
  this->InitializeFakeMonitors();
  // The picture keeps the real screen's size; the layout is the fake one.
  m_Width = width;
  m_Height = height;
  return KVX_SUCCESS;
}

int WindowsGDITestDisplay::Clear()
{
  this->PrepareClear(m_ShowInitialLineImage);
  return this->DisplayAllBytes();
}

int WindowsGDITestDisplay::PushBytes(unsigned int const &x0, unsigned int const &y0,
                                     unsigned int const &x1, unsigned int const &y1, void *pixels)
{
  this->PreparePushBytes(x0, y0, x1, y1, pixels);
  return this->DisplayAllBytes();
}

void WindowsGDITestDisplay::ResetWarping()
{
  TestDisplayData::UninitializeMesh();
}

int WindowsGDITestDisplay::LoadTexture(char const *const)
{
  this->ShowDefaultImage();
  return KVX_SUCCESS;
}

int WindowsGDITestDisplay::DisplayAllBytes()
{
  TestDisplayData::Picture *all = this->GetAllOutputBytes();
  if (!all)
  {
    // No fake monitors yet.
    return KVX_FAILURE;
  }
  int const result = this->WindowsGDIDisplay::PushBytes(
      0, 0, static_cast<unsigned>(all->GetWidth()), static_cast<unsigned>(all->GetHeight()),
      all->GetDataPointer());
  all->UnRegister();
  return result;
}
} // namespace kvx
