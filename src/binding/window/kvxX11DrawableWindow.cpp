#include "kvxX11DrawableWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <mutex>

namespace kvx
{
namespace
{
// X errors of our own requests are caught only while we make them: the
// handler is process-wide and the Java toolkit keeps its own.
std::mutex ErrorMutex;
bool ErrorSeen = false;

int RecordError(::Display *, XErrorEvent *)
{
  ErrorSeen = true;
  return 0;
}

class CatchErrors
{
public:
  explicit CatchErrors(::Display *display) : m_Display(display), m_Lock(ErrorMutex)
  {
    ErrorSeen = false;
    m_Previous = XSetErrorHandler(RecordError);
  }
  ~CatchErrors() { XSetErrorHandler(m_Previous); }
  // Waits for the server's answer to everything sent so far.
  bool Failed()
  {
    XSync(m_Display, False);
    return ErrorSeen;
  }

private:
  ::Display *m_Display;
  std::lock_guard<std::mutex> m_Lock;
  int (*m_Previous)(::Display *, XErrorEvent *) = nullptr;
};
} // namespace

struct X11DrawableWindow::Connection
{
  ::Display *Server = nullptr;
  Visual *TheVisual = nullptr;
  int Depth = 0;
  GC Context = nullptr;
  ~Connection()
  {
    if (Context)
    {
      XFreeGC(Server, Context);
    }
    if (Server)
    {
      XCloseDisplay(Server);
    }
  }
};

std::unique_ptr<X11DrawableWindow> X11DrawableWindow::Open(uint64_t drawable)
{
  if (drawable == 0)
  {
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  connection->Server = XOpenDisplay(nullptr);
  if (!connection->Server)
  {
    return nullptr;
  }
  XWindowAttributes attributes{};
  {
    CatchErrors errors(connection->Server);
    Status const ok =
        XGetWindowAttributes(connection->Server, static_cast<::Window>(drawable), &attributes);
    if (errors.Failed() || !ok)
    {
      return nullptr;
    }
  }
  // The surface is BGRA: only 24- and 32-bit true-colour windows take it as is.
  if (!attributes.visual || attributes.visual->c_class != TrueColor ||
      (attributes.depth != 24 && attributes.depth != 32))
  {
    return nullptr;
  }
  connection->TheVisual = attributes.visual;
  connection->Depth = attributes.depth;
  {
    CatchErrors errors(connection->Server);
    connection->Context =
        XCreateGC(connection->Server, static_cast<::Window>(drawable), 0, nullptr);
    if (errors.Failed())
    {
      connection->Context = nullptr;
      return nullptr;
    }
  }
  return std::unique_ptr<X11DrawableWindow>(new X11DrawableWindow(std::move(connection), drawable));
}

X11DrawableWindow::X11DrawableWindow(std::unique_ptr<Connection> connection, uint64_t drawable)
    : m_Connection(std::move(connection)), m_Drawable(drawable)
{
  this->FitSurface();
}

X11DrawableWindow::~X11DrawableWindow() = default;

platform::Rect X11DrawableWindow::GetClientRect() const
{
  ::Window root = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  CatchErrors errors(m_Connection->Server);
  XGetGeometry(m_Connection->Server, static_cast<::Window>(m_Drawable), &root, &x, &y, &width,
               &height, &border, &depth);
  if (errors.Failed())
  {
    return platform::Rect{};
  }
  return platform::Rect{0, 0, static_cast<int>(width), static_cast<int>(height)};
}

void X11DrawableWindow::FitSurface()
{
  platform::Rect const client = this->GetClientRect();
  if (client.Width() != m_Surface.GetWidth() || client.Height() != m_Surface.GetHeight())
  {
    m_Surface.Resize(client.Width(), client.Height());
  }
}

platform::Framebuffer *X11DrawableWindow::GetSurface()
{
  if (!m_Held)
  {
    this->FitSurface();
  }
  return m_Surface.GetWidth() > 0 && m_Surface.GetHeight() > 0 ? &m_Surface : nullptr;
}

bool X11DrawableWindow::ReleaseSurface()
{
  if (m_Held)
  {
    m_Dirty = true;
    return true;
  }
  return this->Put();
}

void X11DrawableWindow::HoldUpdates()
{
  this->FitSurface();
  m_Held = true;
}

void X11DrawableWindow::ReleaseUpdates()
{
  bool const dirty = m_Dirty;
  m_Held = false;
  m_Dirty = false;
  if (dirty)
  {
    this->Put();
  }
}

int X11DrawableWindow::Present(platform::Framebuffer const &picture)
{
  if (!m_Held)
  {
    this->FitSurface();
  }
  m_Surface.Blit(picture, 0, 0);
  if (m_Held)
  {
    m_Dirty = true;
    return 0;
  }
  return this->Put() ? 0 : 1;
}

bool X11DrawableWindow::Put()
{
  int const width = m_Surface.GetWidth();
  int const height = m_Surface.GetHeight();
  if (width <= 0 || height <= 0)
  {
    return true;
  }
  ::Display *server = m_Connection->Server;
  // The bytes B, G, R, A of a pixel are the 32-bit little-endian word of a
  // true-colour ZPixmap; the image borrows them.
  XImage *image = XCreateImage(
      server, m_Connection->TheVisual, static_cast<unsigned int>(m_Connection->Depth), ZPixmap, 0,
      reinterpret_cast<char *>(m_Surface.GetData()), static_cast<unsigned int>(width),
      static_cast<unsigned int>(height), 32, width * 4);
  if (!image)
  {
    return false;
  }
  image->byte_order = LSBFirst;
  bool failed = false;
  {
    CatchErrors errors(server);
    XPutImage(server, static_cast<::Window>(m_Drawable), m_Connection->Context, image, 0, 0, 0, 0,
              static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    failed = errors.Failed();
  }
  image->data = nullptr;
  XDestroyImage(image);
  return !failed;
}
} // namespace kvx
