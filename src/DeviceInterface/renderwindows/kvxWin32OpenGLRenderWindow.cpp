#include "kvxWin32OpenGLRenderWindow.h"

#include "kvxGLDesktopWindow.h"

#include <GL/gl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace kvx
{
namespace
{
// Numbers the titles of created windows; windows may be made on any thread.
std::atomic<int> g_WindowCounter{1};
// Re-entry guards of moving and resizing (one thread owns the windows).
bool g_Moving = false;
bool g_Resizing = false;

// The desktop's work area when no monitor list is at hand.
constexpr int WorkAreaWidth = 1920;
constexpr int WorkAreaHeight = 1080;

char *CopyText(std::string const &text)
{
  char *copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}
} // namespace

Win32OpenGLRenderWindow::Win32OpenGLRenderWindow()
{
  m_MultiSamples = 8;
  m_StereoType = StereoCrystalEyes;
  m_MakeWindowVisible = true;
}

Win32OpenGLRenderWindow::~Win32OpenGLRenderWindow()
{
  this->Finalize();
  CleanUpOffScreenRendering();
  delete[] m_Capabilities;
}

namespace
{
// The window handle written in `info` ("%i"); false, with a warning, when
// the text holds no number.
bool ReadWindowHandle(char const *info, char const *what, unsigned long &handle)
{
  int value = 0;
  if (!info || std::sscanf(info, "%i", &value) != 1)
  {
    kvxWarningMacro(<< "No " << what << " handle in the text \"" << (info ? info : "") << "\".");
    return false;
  }
  // X11 window ids are 29-bit numbers; the text holds them as an int.
  handle = static_cast<unsigned long>(static_cast<unsigned int>(value));
  return true;
}
} // namespace

void Win32OpenGLRenderWindow::SetWindowInfo(char *info)
{
  unsigned long handle = 0;
  if (ReadWindowHandle(info, "window", handle))
  {
    m_HostWindow = handle;
  }
}

void Win32OpenGLRenderWindow::SetParentInfo(char *info)
{
  unsigned long handle = 0;
  if (ReadWindowHandle(info, "parent window", handle))
  {
    m_ParentWindow = handle;
  }
}

void Win32OpenGLRenderWindow::SetNextWindowInfo(char *info)
{
  unsigned long handle = 0;
  if (ReadWindowHandle(info, "next window", handle))
  {
    m_NextHostWindow = handle;
  }
}

void Win32OpenGLRenderWindow::SetCursorPosition(int x, int y)
{
  int const *size = this->GetSize();
  if (m_WindowId)
  {
    m_WindowId->MoveCursor(x, size[1] - y - 1);
  }
}

void Win32OpenGLRenderWindow::SetCurrentCursor(int shape)
{
  m_CurrentCursor = shape;
  using platform::PointerShape;
  static PointerShape const shapes[10] = {PointerShape::Arrow,      PointerShape::Arrow,
                                          PointerShape::ResizeNESW, PointerShape::ResizeNWSE,
                                          PointerShape::ResizeNESW, PointerShape::ResizeNWSE,
                                          PointerShape::ResizeNS,   PointerShape::ResizeEW,
                                          PointerShape::ResizeAll,  PointerShape::Hand};
  if (shape >= 0 && shape <= 9 && m_WindowId)
  {
    m_WindowId->SetCursorShape(shapes[shape]);
  }
}

void Win32OpenGLRenderWindow::SetWindowId(platform::GLWindowSurface *window)
{
  if (window == m_WindowId)
  {
    return;
  }
  if (m_DeviceContext && m_DeviceContext->HasContext())
  {
    m_DeviceContext->DeleteContext();
  }
  m_DeviceContext = nullptr;
  m_MouseMessages.clear();
  // A window this object made is not left behind when another is adopted.
  if (m_OwnWindow)
  {
    delete m_WindowId;
    m_OwnWindow = 0;
    m_Mapped = 0;
  }
  m_WindowId = window;
}

void Win32OpenGLRenderWindow::SetPosition(int x, int y)
{
  if (m_Position[0] == x && m_Position[1] == y)
  {
    return;
  }
  m_Position[0] = x;
  m_Position[1] = y;
  // A headless window has no place on a screen to move to.
  if (m_Mapped && !g_Moving && m_WindowId)
  {
    g_Moving = true;
    m_WindowId->Move(x, y);
    g_Moving = false;
  }
}

int *Win32OpenGLRenderWindow::GetSize()
{
  if (m_Mapped)
  {
    if (m_WindowId && m_WindowId->HasSurface())
    {
      m_Size[0] = m_WindowId->GetWidth();
      m_Size[1] = m_WindowId->GetHeight();
    }
    else
    {
      m_Size[0] = m_Size[1] = 0;
    }
  }
  return this->Superclass::GetSize();
}

void Win32OpenGLRenderWindow::SetSize(int width, int height)
{
  if (m_Size[0] == width && m_Size[1] == height)
  {
    return;
  }
  m_Size[0] = width;
  m_Size[1] = height;
  if (m_OffScreenRendering && m_MemoryDC)
  {
    if (!g_Resizing)
    {
      g_Resizing = true;
      CleanUpOffScreenRendering();
      CreateOffScreenDC(width, height);
      g_Resizing = false;
    }
  }
  else if (m_Mapped && !g_Resizing && m_WindowId && m_WindowId->HasSurface())
  {
    g_Resizing = true;
    if (!m_WindowId->Resize(width, height))
    {
      kvxErrorMacro(<< "Could not resize the window to " << width << " x " << height << ": "
                    << m_WindowId->GetError());
    }
    g_Resizing = false;
  }
}

int *Win32OpenGLRenderWindow::GetScreenSize()
{
  int x = 0, y = 0;
  if (!platform::GLWindowSurface::DesktopRequested() ||
      !platform::GLDesktopWindow::WorkArea(x, y, m_Size[0], m_Size[1]))
  {
    m_Size[0] = WorkAreaWidth;
    m_Size[1] = WorkAreaHeight;
  }
  return m_Size;
}

void Win32OpenGLRenderWindow::SetWindowName(char const *name)
{
  this->Superclass::SetWindowName(name);
  if (m_WindowId)
  {
    m_WindowId->SetTitle(name ? name : "");
  }
}

void Win32OpenGLRenderWindow::MakeCurrent()
{
  if (!m_DeviceContext || !m_DeviceContext->HasContext() || m_DeviceContext->IsCurrent())
  {
    return;
  }
  if (m_IsPicking && platform::GLWindowSurface::AnyCurrent())
  {
    kvxErrorMacro(<< "Attempting to call MakeCurrent for a different window than the one doing "
                     "the picking, this can causes crashes and/or bad pick results");
    return;
  }
  if (!m_DeviceContext->MakeCurrent())
  {
    kvxErrorMacro(<< "wglMakeCurrent failed in MakeCurrent(), error: "
                  << m_DeviceContext->GetError());
  }
}

void Win32OpenGLRenderWindow::Initialize()
{
  if (this->GetContextId())
  {
    return;
  }
  if (!m_OffScreenRendering)
  {
    this->WindowInitialize();
  }
}

void Win32OpenGLRenderWindow::WindowInitialize()
{
  m_OwnWindow = 0;
  if (m_DeviceContextSupplied)
  {
    this->MakeCurrent();
    this->OpenGLInit();
  }
  else
  {
    int const x = m_Position[0] < 0 ? 5 : m_Position[0];
    int const y = m_Position[1] < 0 ? 5 : m_Position[1];
    int const w = m_Size[0] < 1 ? 300 : m_Size[0];
    int const h = m_Size[1] < 1 ? 300 : m_Size[1];
    this->CreateAWindow(x, y, w, h);
  }
  m_DPI = 96;
}

bool Win32OpenGLRenderWindow::SetupPixelFormat(platform::GLWindowSurface *dc,
                                               platform::PixelFormatRequest request, int debug)
{
  request.AlphaBits = m_AlphaBitPlanes ? request.ColorBits / 4 : 0;
  if (dc->HasSurface())
  {
    if (!dc->GetFormat().SupportOpenGL)
    {
      kvxErrorMacro(<< "Error: Invalid pixel format, no OpenGL support");
      return false;
    }
  }
  else if (!dc->Create(m_Size[0], m_Size[1], request))
  {
    bool headless = false;
    if (request.DrawToWindow)
    {
      kvxWarningMacro(<< "No window on the desktop (" << dc->GetError()
                      << "); the window renders headless.");
      request.DrawToWindow = false;
      headless = dc->Create(m_Size[0], m_Size[1], request);
    }
    if (!headless)
    {
      kvxErrorMacro(<< "Error: ChoosePixelFormat failed. (" << dc->GetError() << ")");
      return false;
    }
  }
  if (debug && request.Stereo && !dc->GetFormat().Stereo)
  {
    kvxWarningMacro(<< ": No Stereo Available!");
    m_StereoCapableWindow = 0;
  }
  return true;
}

void Win32OpenGLRenderWindow::CreateAWindow(int x, int y, int width, int height)
{
  if (!m_WindowId)
  {
    m_DeviceContext = nullptr;
    char name[80];
    std::snprintf(name, sizeof name, "Prismatica - Win32OpenGL #%i", g_WindowCounter.fetch_add(1));
    this->SetWindowName(name);
    m_WindowId = new (std::nothrow) platform::GLWindowSurface;
    if (!m_WindowId)
    {
      kvxErrorMacro(<< "Could not create window, error:  out of memory");
      return;
    }
    m_OwnWindow = 1;
  }
  m_Position[0] = x;
  m_Position[1] = y;
  m_Size[0] = width;
  m_Size[1] = height;
  if (!m_DeviceContext)
  {
    m_DeviceContext = m_WindowId;
  }
  platform::PixelFormatRequest request;
  request.ColorBits = 32;
  request.DepthBits = 32;
  request.DoubleBuffer = true;
  request.Stereo = m_StereoCapableWindow != 0;
  // On a desktop only when asked for, so that tests stay headless anywhere.
  request.DrawToWindow = platform::GLWindowSurface::DesktopRequested();
  if (request.DrawToWindow && !m_DeviceContext->HasSurface())
  {
    platform::WindowPlacement placement;
    placement.X = x;
    placement.Y = y;
    placement.Borders = m_Borders != 0;
    placement.Visible = m_MakeWindowVisible;
    placement.Title = m_WindowName ? m_WindowName : "";
    // A child window opens inside its parent, or covers the window it was
    // handed, without borders of its own.
    unsigned long const parent =
        m_HostWindow ? m_HostWindow
                     : (m_ParentId && m_ParentId->GetNativeWindow() ? m_ParentId->GetNativeWindow()
                                                                    : m_ParentWindow);
    if (parent)
    {
      placement.Parent = parent;
      placement.Borders = false;
      if (m_HostWindow)
      {
        placement.X = 0;
        placement.Y = 0;
      }
    }
    m_DeviceContext->SetPlacement(placement);
  }
  // A pixel-format failure ends the set-up here: no context, nothing mapped.
  if (!this->SetupPixelFormat(m_DeviceContext, request, 0))
  {
    return;
  }
  this->SetupPalette(m_DeviceContext);
  if (!m_DeviceContext->CreateContext())
  {
    kvxErrorMacro(<< "wglCreateContext failed in CreateAWindow(), error: "
                  << m_DeviceContext->GetError());
  }
  this->MakeCurrent();
  this->OpenGLInit();
  m_Mapped = 1;
}

void Win32OpenGLRenderWindow::Start()
{
  if (!this->GetContextId())
  {
    this->Initialize();
  }
  this->MakeCurrent();
}

void Win32OpenGLRenderWindow::Frame()
{
  this->MakeCurrent();
  if (!m_AbortRender && m_DoubleBuffer && m_SwapBuffers && m_DeviceContext)
  {
    m_DeviceContext->SwapBuffers();
  }
  else
  {
    glFlush();
  }
  this->ProcessMessages();
}

int Win32OpenGLRenderWindow::GetEventPending()
{
  this->TakeWindowMessages();
  // The first mouse message is looked at and left waiting, but a move,
  // which is taken away.
  if (m_MouseMessages.empty())
  {
    return 0;
  }
  platform::WindowMessage const first = m_MouseMessages.front();
  if (first.What == platform::WindowMessage::MouseMove)
  {
    m_MouseMessages.pop_front();
    return 0;
  }
  return first.What == platform::WindowMessage::MouseButtonDown &&
                 first.Button != platform::WindowMessage::OtherButton
             ? 1
             : 0;
}

void Win32OpenGLRenderWindow::ProcessMessages()
{
  this->TakeWindowMessages();
  m_MouseMessages.clear();
}

void Win32OpenGLRenderWindow::TakeWindowMessages()
{
  if (!m_WindowId)
  {
    m_MouseMessages.clear();
    return;
  }
  for (platform::WindowMessage const &m : m_WindowId->TakeMessages())
  {
    if (m.IsMouse())
    {
      m_MouseMessages.push_back(m);
      continue;
    }
    switch (m.What)
    {
    case platform::WindowMessage::Close:
      // A closed window is destroyed, as the default handling of a close does.
      this->MessageProc(MessageDestroy, 0, 0);
      m_MouseMessages.clear();
      return;
    case platform::WindowMessage::Size:
      this->MessageProc(MessageSize, 0, long(m.Width & 0xffff) | (long(m.Height & 0xffff) << 16));
      break;
    case platform::WindowMessage::Paint:
      this->MessageProc(MessagePaint, 0, 0);
      break;
    case platform::WindowMessage::MouseMove:
    case platform::WindowMessage::MouseButtonDown:
    case platform::WindowMessage::MouseButtonUp:
      break;
    }
  }
}

void Win32OpenGLRenderWindow::Clean()
{
  if (m_DeviceContext && m_DeviceContext->HasContext())
  {
    this->MakeCurrent();
    for (int i = 0; i < 8; ++i)
    {
      glDisable(GL_LIGHT0 + i);
    }
    glDisable(GL_TEXTURE_2D);
    platform::GLWindowSurface::ReleaseCurrent();
    m_DeviceContext->DeleteContext();
  }
}

void Win32OpenGLRenderWindow::Finalize()
{
  if (m_CursorHidden)
  {
    this->ShowCursor();
  }
  if (m_OffScreenRendering)
  {
    CleanUpOffScreenRendering();
  }
  if (m_WindowId)
  {
    this->Clean();
    m_DeviceContext = nullptr;
    if (m_OwnWindow)
    {
      delete m_WindowId;
      m_WindowId = nullptr;
      m_OwnWindow = 0;
    }
    m_Mapped = 0;
  }
}

void Win32OpenGLRenderWindow::WindowRemap()
{
  this->Finalize();
  m_WindowId = m_NextWindowId;
  m_NextWindowId = nullptr;
  m_HostWindow = m_NextHostWindow;
  m_NextHostWindow = 0;
  this->Initialize();
}

long Win32OpenGLRenderWindow::MessageProc(int message, long wParam, long lParam)
{
  (void)wParam;
  switch (message)
  {
  case MessageCreate:
    return 0;
  case MessageDestroy:
    this->Clean();
    if (m_DeviceContext)
    {
      m_DeviceContext = nullptr;
    }
    // The window is gone: what this object made of it is freed with it.
    if (m_OwnWindow)
    {
      delete m_WindowId;
      m_OwnWindow = 0;
    }
    m_WindowId = nullptr;
    return 0;
  case MessageSize:
    if (this->GetContextId())
    {
      this->SetSize(int(lParam & 0xffff), int((lParam >> 16) & 0xffff));
    }
    return 0;
  case MessagePaint:
    if (this->GetContextId())
    {
      this->Render();
    }
    return 0;
  case MessageEraseBackground:
    return 1;
  default:
    return 0;
  }
}

void Win32OpenGLRenderWindow::PrefFullScreen()
{
  // A window without frame or caption: the whole work area is its picture.
  this->GetScreenSize();
  m_Position[0] = 0;
  m_Position[1] = 0;
  m_Borders = 0;
}

void Win32OpenGLRenderWindow::SetFullScreen(int v)
{
  if (v == m_FullScreen)
  {
    return;
  }
  if (!m_Mapped)
  {
    this->PrefFullScreen();
    return;
  }
  m_FullScreen = v;
  if (v >= 1)
  {
    if (m_WindowId)
    {
      m_OldScreen[0] = m_Position[0];
      m_OldScreen[1] = m_Position[1];
      m_OldScreen[4] = m_Borders;
      this->PrefFullScreen();
    }
  }
  else
  {
    m_Position[0] = m_OldScreen[0];
    m_Position[1] = m_OldScreen[1];
    m_Size[0] = m_OldScreen[2];
    m_Size[1] = m_OldScreen[3];
    m_Borders = m_OldScreen[4];
  }
  this->WindowRemap();
}

void Win32OpenGLRenderWindow::SetStereoCapableWindow(int v)
{
  if (m_WindowId)
  {
    kvxWarningMacro(<< "Requesting a StereoCapableWindow must be performed "
                    << "before the window is realized, i.e. before a render.");
    return;
  }
  this->Superclass::SetStereoCapableWindow(v);
}

void Win32OpenGLRenderWindow::SetOffScreenRendering(int v)
{
  if (v == m_OffScreenRendering)
  {
    return;
  }
  m_OffScreenRendering = v;
  if (v)
  {
    int const w = m_Size[0] > 0 ? m_Size[0] : 300;
    int const h = m_Size[1] > 0 ? m_Size[1] : 300;
    this->SetupMemoryRendering(w, h);
  }
  else if (!m_WindowId)
  {
    CleanUpOffScreenRendering();
    this->WindowInitialize();
    this->OpenGLInit();
    m_DoubleBuffer = 1;
  }
  else
  {
    this->ResumeScreenRendering();
  }
}

void Win32OpenGLRenderWindow::SetupMemoryRendering(int width, int height)
{
  m_ScreenMapped = m_Mapped;
  m_ScreenWindowSize[0] = m_Size[0];
  m_ScreenWindowSize[1] = m_Size[1];
  m_ScreenDeviceContext = m_DeviceContext;
  m_ScreenDoubleBuffer = m_DoubleBuffer;
  CreateOffScreenDC(width, height);
}

void Win32OpenGLRenderWindow::CreateOffScreenDC(int width, int height)
{
  m_MemoryRowBytes = ((3 * width + 3) / 4) * 4;
  m_MemoryData.assign(size_t(m_MemoryRowBytes) * size_t(height), 0);
  m_MemoryDC = new (std::nothrow) platform::GLWindowSurface;
  if (!m_MemoryDC)
  {
    m_MemoryData.clear();
    return;
  }
  m_Size[0] = width;
  m_Size[1] = height;
  m_DeviceContext = m_MemoryDC;
  m_Mapped = 0;
  m_DoubleBuffer = 0;
  platform::PixelFormatRequest request;
  request.ColorBits = 24;
  request.DepthBits = 32;
  request.DoubleBuffer = false;
  if (!this->SetupPixelFormat(m_MemoryDC, request, 0))
  {
    return;
  }
  this->SetupPalette(m_MemoryDC);
  if (!m_MemoryDC->CreateContext())
  {
    kvxErrorMacro(<< "wglCreateContext failed in CreateOffScreenDC(), error: "
                  << m_MemoryDC->GetError());
  }
  this->MakeCurrent();
  this->OpenGLInit();
}

void Win32OpenGLRenderWindow::CleanUpOffScreenRendering()
{
  if (!m_MemoryDC)
  {
    return;
  }
  if (m_MemoryDC->IsCurrent())
  {
    glFinish();
  }
  if (m_DeviceContext == m_MemoryDC)
  {
    m_DeviceContext = nullptr;
  }
  delete m_MemoryDC;
  m_MemoryDC = nullptr;
  m_MemoryData.clear();
  m_MemoryRowBytes = 0;
}

void Win32OpenGLRenderWindow::ResumeScreenRendering()
{
  CleanUpOffScreenRendering();
  m_Mapped = m_ScreenMapped;
  m_Size[0] = m_ScreenWindowSize[0];
  m_Size[1] = m_ScreenWindowSize[1];
  m_DeviceContext = m_ScreenDeviceContext;
  m_DoubleBuffer = m_ScreenDoubleBuffer;
  this->MakeCurrent();
}

unsigned char *Win32OpenGLRenderWindow::GetMemoryData()
{
  if (!m_MemoryDC || m_MemoryData.empty())
  {
    return nullptr;
  }
  if (m_MemoryDC->HasContext())
  {
    this->MakeCurrent();
    // The bitmap's rows: bottom first, blue-green-red, padded to 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, m_MemoryDC->GetWidth(), m_MemoryDC->GetHeight(), GL_BGR, GL_UNSIGNED_BYTE,
                 m_MemoryData.data());
  }
  return m_MemoryData.data();
}

void Win32OpenGLRenderWindow::HideCursor()
{
  m_CursorHidden = 1;
  if (m_WindowId)
  {
    m_WindowId->SetCursorVisible(false);
  }
}

void Win32OpenGLRenderWindow::ShowCursor()
{
  m_CursorHidden = 0;
  if (m_WindowId)
  {
    m_WindowId->SetCursorVisible(true);
  }
}

char const *Win32OpenGLRenderWindow::ReportCapabilities()
{
  this->MakeCurrent();
  if (!m_DeviceContext || !m_DeviceContext->HasSurface())
  {
    return "no device context";
  }
  auto text = [](GLenum name)
  {
    char const *s = reinterpret_cast<char const *>(glGetString(name));
    return s ? s : "";
  };
  platform::PixelFormatDescription const &f = m_DeviceContext->GetFormat();
  std::ostringstream os;
  os << "OpenGL vendor string:  " << text(GL_VENDOR) << "\n";
  os << "OpenGL renderer string:  " << text(GL_RENDERER) << "\n";
  os << "OpenGL version string:  " << text(GL_VERSION) << "\n";
  os << "OpenGL extensions:  " << text(GL_EXTENSIONS) << "\n";
  os << "PixelFormat Descriptor:\n";
  os << "depth:  " << f.DepthBits << "\n";
  os << (f.ColorBits <= 8 ? "class:  PseudoColor\n" : "class:  TrueColor\n");
  os << "buffer size:  " << f.ColorBits << "\n";
  os << "level:  0\n";
  os << "renderType:  rgba\n";
  os << "double buffer:  " << (f.DoubleBuffer ? "True" : "False") << "\n";
  os << "stereo:  " << (f.Stereo ? "True" : "False") << "\n";
  os << "hardware acceleration:  " << (f.Generic ? "False" : "True") << "\n";
  os << "rgba:  redSize=" << f.RedBits << " greenSize=" << f.GreenBits << "blueSize=" << f.BlueBits
     << "alphaSize=" << f.AlphaBits << "\n";
  os << "aux buffers:  0\n";
  os << "depth size:  " << f.DepthBits << "\n";
  os << "stencil size:  " << f.StencilBits << "\n";
  os << "accum:  redSize=0 greenSize=0blueSize=0alphaSize=0\n";
  delete[] m_Capabilities;
  m_Capabilities = CopyText(os.str());
  return m_Capabilities;
}

int Win32OpenGLRenderWindow::SupportsOpenGL()
{
  this->MakeCurrent();
  if (!m_DeviceContext || !m_DeviceContext->HasContext())
  {
    return 0;
  }
  return m_DeviceContext->GetFormat().SupportOpenGL ? 1 : 0;
}

int Win32OpenGLRenderWindow::IsDirect()
{
  this->MakeCurrent();
  if (!m_DeviceContext || !m_DeviceContext->HasContext())
  {
    return 0;
  }
  return m_DeviceContext->GetFormat().Generic ? 0 : 1;
}

void Win32OpenGLRenderWindow::Test2()
{
  this->MakeCurrent();
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glPushMatrix();
  glRotatef(0.0f, 0.0f, 0.0f, 1.0f);
  glBegin(GL_TRIANGLES);
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex2f(0.0f, 1.0f);
  glColor3f(0.0f, 1.0f, 0.0f);
  glVertex2f(0.87f, -0.5f);
  glColor3f(0.0f, 0.0f, 1.0f);
  glVertex2f(-0.87f, -0.5f);
  glEnd();
  glPopMatrix();
  this->Frame();
}

void Win32OpenGLRenderWindow::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "ContextId: "
     << static_cast<void const *>(m_DeviceContext && m_DeviceContext->HasContext() ? m_DeviceContext
                                                                                   : nullptr)
     << "\n";
  os << indent << "Next Window Id: " << static_cast<void const *>(m_NextWindowId) << "\n";
  os << indent << "Host Window: " << m_HostWindow << "\n";
  os << indent << "Parent Window: " << m_ParentWindow << "\n";
  os << indent << "Window Id: " << static_cast<void const *>(m_WindowId) << "\n";
}
} // namespace kvx
