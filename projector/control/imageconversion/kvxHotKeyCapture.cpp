#include "kvxHotKeyCapture.h"

#include "kvxPicmillResultCodes.h"
#include "kvxPictureCodec.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <chrono>
#include <poll.h>
#include <unistd.h>

namespace kvx
{
namespace picmill
{
namespace
{
// A slot's states; 0, its first, is idle.
constexpr int Armed = 1;
constexpr int Captured = 2;
constexpr int Escaped = 3;
constexpr int Cancelled = 4;
constexpr int Failed = 5;
constexpr int EscapeKey = 0x1B;

std::atomic<bool> g_GrabFailed{false};

int NoteError(Display *, XErrorEvent *)
{
  g_GrabFailed = true;
  return 0;
}

// Windows modifier bits (Alt 1, Control 2, Shift 4, Windows 8) as X masks.
unsigned Mask(int modifiers)
{
  unsigned mask = 0;
  mask |= (modifiers & 1) ? Mod1Mask : 0;
  mask |= (modifiers & 2) ? ControlMask : 0;
  mask |= (modifiers & 4) ? ShiftMask : 0;
  mask |= (modifiers & 8) ? Mod4Mask : 0;
  return mask;
}

// A virtual key code as an X key symbol.
KeySym Symbol(int key)
{
  if (key == EscapeKey)
  {
    return XK_Escape;
  }
  if (key >= 'A' && key <= 'Z')
  {
    return XK_a + (key - 'A');
  }
  if (key >= '0' && key <= '9')
  {
    return XK_0 + (key - '0');
  }
  if (key >= 0x70 && key <= 0x87)
  {
    return XK_F1 + (key - 0x70);
  }
  return static_cast<KeySym>(key);
}

// The window's picture, saved as JPEG; a kit result.
int Grab(Display *display, Window window, std::string const &path, int quality)
{
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes))
  {
    return KitFileFormat;
  }
  XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image)
  {
    return KitNoMemory;
  }
  Pixels pixels;
  pixels.Width = attributes.width;
  pixels.Height = attributes.height;
  pixels.Rgb.resize(static_cast<std::size_t>(pixels.Width) * pixels.Height * 3);
  for (int y = 0; y < pixels.Height; ++y)
  {
    for (int x = 0; x < pixels.Width; ++x)
    {
      unsigned long p = XGetPixel(image, x, y);
      std::uint8_t *q = pixels.Rgb.data() + (static_cast<std::size_t>(y) * pixels.Width + x) * 3;
      q[0] = static_cast<std::uint8_t>((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      q[1] =
          static_cast<std::uint8_t>((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      q[2] = static_cast<std::uint8_t>((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
    }
  }
  XDestroyImage(image);
  return SaveJpeg(path, pixels, quality);
}

int MapRaw(int raw)
{
  switch (raw)
  {
  case KitSuccess:
    return code::Ok;
  case KitFileFormat:
    return code::UnknownPicture;
  case KitFileCreate:
  case KitFileWrite:
    return code::WriteFailed;
  case KitNoMemory:
  case KitMemoryTooLow:
    return code::NoMemory;
  default:
    return code::Other;
  }
}

// How long the user has to click the window of a selected-object capture.
constexpr int SelectMs = 30000;

// The client window in or under `window`: the one with the window manager's
// WM_STATE (a manager puts its frame around it), else `window` itself.
Window ClientWindow(Display *display, Window window, Atom state, int depth = 0)
{
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(display, window, state, 0, 0, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success &&
      data)
  {
    XFree(data);
  }
  if (type != 0 || depth > 4)
  {
    return type != 0 ? window : 0;
  }
  Window root = 0;
  Window parent = 0;
  Window *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &n))
  {
    for (unsigned k = n; k-- > 0 && !found;)
    {
      found = ClientWindow(display, children[k], state, depth + 1);
    }
    if (children)
    {
      XFree(children);
    }
  }
  return found;
}

// The window the user clicks, as window-picking tools take it: the pointer
// is grabbed on the root window with a cross-hair, the top-level window
// under the first button press is chosen (the root where there is none),
// and the release is swallowed too. 0 when the pointer cannot be grabbed or
// nobody clicks within SelectMs.
Window SelectedWindow(Display *display)
{
  Window root = DefaultRootWindow(display);
  Cursor cross = XCreateFontCursor(display, XC_crosshair);
  unsigned const mask = ButtonPressMask | ButtonReleaseMask;
  auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SelectMs);
  int grabbed = GrabNotViewable;
  // Another client may hold the pointer a moment (a button still down).
  for (int tries = 0; tries < 100; ++tries)
  {
    grabbed = XGrabPointer(display, root, False, mask, GrabModeAsync, GrabModeAsync, root, cross,
                           CurrentTime);
    if (grabbed != AlreadyGrabbed && grabbed != GrabFrozen)
    {
      break;
    }
    ::usleep(10000);
  }
  Window chosen = 0;
  if (grabbed == GrabSuccess)
  {
    bool pressed = false;
    auto releaseBy = deadline;
    while (std::chrono::steady_clock::now() < (pressed ? releaseBy : deadline))
    {
      XEvent event;
      if (XCheckMaskEvent(display, mask, &event))
      {
        if (event.type == ButtonPress && !pressed)
        {
          pressed = true;
          chosen = event.xbutton.subwindow ? event.xbutton.subwindow : root;
          releaseBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        }
        else if (event.type == ButtonRelease && pressed)
        {
          break;
        }
        continue;
      }
      pollfd fd{ConnectionNumber(display), POLLIN, 0};
      ::poll(&fd, 1, 50);
    }
    XUngrabPointer(display, CurrentTime);
  }
  XFreeCursor(display, cross);
  XSync(display, False);
  if (chosen && chosen != root)
  {
    Window client = ClientWindow(display, chosen, XInternAtom(display, "WM_STATE", False));
    chosen = client ? client : chosen;
  }
  return chosen;
}

// The window a capture kind reads: the screen, the window with the input
// focus, the window the user clicks, the one given (0 when it no longer
// exists or none was clicked).
Window Target(Display *display, int kind, unsigned long given)
{
  Window root = DefaultRootWindow(display);
  if (kind == 2)
  {
    return SelectedWindow(display);
  }
  if (kind == 1)
  {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus > PointerRoot ? focus : root;
  }
  if (kind == 3)
  {
    XWindowAttributes attributes;
    g_GrabFailed = false;
    XErrorHandler old = XSetErrorHandler(NoteError);
    int ok = XGetWindowAttributes(display, given, &attributes);
    XSync(display, False);
    XSetErrorHandler(old);
    return ok && !g_GrabFailed ? given : 0;
  }
  return root;
}
} // namespace

HotKeyCapture &HotKeyCapture::Get()
{
  static HotKeyCapture capture;
  return capture;
}

HotKeyCapture::HotKeyCapture()
{
  XInitThreads();
  m_Display = XOpenDisplay(nullptr);
  if (!m_Display || ::pipe(m_Wake) != 0)
  {
    return;
  }
  // Without these, a server that goes away ends the whole process. The
  // error handler returns, so each connection's exit handler decides: the
  // program's own connections keep the default (exit), this one stops the
  // capture.
  XSetIOErrorHandler([](Display *) { return 0; });
  XSetIOErrorExitHandler(
      static_cast<Display *>(m_Display),
      [](Display *display, void *self) { ConnectionLost(display, self); }, this);
  m_Thread = std::thread([this] { Run(); });
}

void HotKeyCapture::ConnectionLost(void *, void *self)
{
  static_cast<HotKeyCapture *>(self)->m_Lost = true;
}

HotKeyCapture::~HotKeyCapture()
{
  m_Quit = true;
  if (m_Thread.joinable() && m_Thread.get_id() == std::this_thread::get_id())
  {
    m_Thread.detach();
  }
  if (m_Thread.joinable())
  {
    char c = 'q';
    (void)!::write(m_Wake[1], &c, 1);
    m_Thread.join();
  }
  if (m_Display && !m_Lost)
  {
    XCloseDisplay(static_cast<Display *>(m_Display));
  }
  for (int fd : m_Wake)
  {
    if (fd >= 0)
    {
      ::close(fd);
    }
  }
}

int HotKeyCapture::SlotStatus(int slot) const
{
  if (slot < 0 || slot >= Slots)
  {
    return code::OutOfRange;
  }
  switch (m_Slots[slot].State.load())
  {
  case Armed:
    return code::Armed;
  case Captured:
    return code::Ok;
  case Escaped:
    return code::Escaped;
  case Failed:
    return m_Slots[slot].Result.load();
  default:
    return code::NotArmed;
  }
}

int HotKeyCapture::CaptureNow(int kind, std::string const &path, unsigned long window)
{
  Display *display = XOpenDisplay(nullptr);
  if (!display)
  {
    return code::NoDisplay;
  }
  Window target = Target(display, kind, window);
  int result = target ? MapRaw(Grab(display, target, path, m_Quality)) : code::OutOfRange;
  XCloseDisplay(display);
  return result;
}

int HotKeyCapture::Capture(int kind, char const *path, int modifiers, int key, unsigned long window,
                           int quality)
{
  if (!m_Thread.joinable() || m_Lost)
  {
    return code::NoDisplay;
  }
  m_Quality = quality;
  if (kind >= 0 && kind <= 3)
  {
    if (!path || !*path)
    {
      return code::OutOfRange;
    }
    if (std::string(path).size() > 256)
    {
      return code::PathTooLong;
    }
    Slot &slot = m_Slots[kind];
    if (slot.State == Armed)
    {
      return code::SlotArmed;
    }
    if (modifiers == 0 && key == EscapeKey)
    {
      return code::HotKeyUnusable;
    }
    slot.Path = path;
    if (key == 0)
    {
      int result = CaptureNow(kind, slot.Path, window);
      slot.Result = result;
      slot.State = result == 0 ? Captured : Failed;
      return result;
    }
    m_Window = window;
    slot.Modifiers = modifiers;
    slot.Key = key;
    if (!HandOver(kind, 10000))
    {
      slot.Result = code::Other;
      slot.State = Failed;
      return code::Other;
    }
    return slot.Result != 0 ? slot.Result.load() : code::Armed;
  }
  if (kind >= 100 && kind <= 103)
  {
    Slot &slot = m_Slots[kind - 100];
    if (slot.State != Armed)
    {
      return code::NotArmed;
    }
    if (!HandOver(kind, 5000))
    {
      slot.Result = code::Other;
      slot.State = Failed;
      return code::Other;
    }
    return slot.Result;
  }
  if (kind == 999)
  {
    bool any = false;
    for (Slot const &slot : m_Slots)
    {
      any = any || slot.State == Armed;
    }
    if (!any)
    {
      return code::NotArmed;
    }
    return HandOver(kind, 5000) ? code::Ok : code::Other;
  }
  return code::OutOfRange;
}

bool HotKeyCapture::HandOver(int kind, int waitMs)
{
  std::unique_lock<std::mutex> lock(m_Lock);
  m_Request = {kind, true, false};
  char c = 'r';
  (void)!::write(m_Wake[1], &c, 1);
  return m_Changed.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [this] { return m_Request.Done; });
}

void HotKeyCapture::Ungrab(int k)
{
  auto *display = static_cast<Display *>(m_Display);
  Slot &slot = m_Slots[k];
  KeyCode code = XKeysymToKeycode(display, Symbol(slot.Key));
  XUngrabKey(display, code, Mask(slot.Modifiers), DefaultRootWindow(display));
}

void HotKeyCapture::DropEscapeWhenIdle()
{
  auto *display = static_cast<Display *>(m_Display);
  for (Slot const &slot : m_Slots)
  {
    if (slot.State == Armed)
    {
      return;
    }
  }
  if (m_EscapeGrabbed)
  {
    XUngrabKey(display, XKeysymToKeycode(display, XK_Escape), 0, DefaultRootWindow(display));
    m_EscapeGrabbed = false;
  }
}

void HotKeyCapture::HandleRequest(int kind)
{
  auto *display = static_cast<Display *>(m_Display);
  Window root = DefaultRootWindow(display);
  if (kind >= 0 && kind <= 3)
  {
    Slot &slot = m_Slots[kind];
    KeyCode code = XKeysymToKeycode(display, Symbol(slot.Key));
    g_GrabFailed = code == 0;
    XErrorHandler old = XSetErrorHandler(NoteError);
    if (code != 0)
    {
      XGrabKey(display, code, Mask(slot.Modifiers), root, True, GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    bool ok = !g_GrabFailed;
    if (ok && !m_EscapeGrabbed)
    {
      XGrabKey(display, XKeysymToKeycode(display, XK_Escape), 0, root, True, GrabModeAsync,
               GrabModeAsync);
      XSync(display, False);
      if (g_GrabFailed)
      {
        XUngrabKey(display, code, Mask(slot.Modifiers), root);
        ok = false;
      }
      else
      {
        m_EscapeGrabbed = true;
      }
    }
    XSync(display, False);
    XSetErrorHandler(old);
    slot.Result = ok ? code::Ok : code::HotKeyUnusable;
    slot.State = ok ? Armed : Failed;
    return;
  }
  for (int k = 0; k < Slots; ++k)
  {
    if ((kind == 999 || kind - 100 == k) && m_Slots[k].State == Armed)
    {
      Ungrab(k);
      m_Slots[k].Result = 0;
      m_Slots[k].State = Cancelled;
    }
  }
  DropEscapeWhenIdle();
  XSync(display, False);
}

void HotKeyCapture::Pressed(unsigned keycode, unsigned state)
{
  auto *display = static_cast<Display *>(m_Display);
  unsigned relevant = state & (Mod1Mask | ControlMask | ShiftMask | Mod4Mask);
  if (keycode == XKeysymToKeycode(display, XK_Escape) && relevant == 0)
  {
    for (int k = 0; k < Slots; ++k)
    {
      if (m_Slots[k].State == Armed)
      {
        Ungrab(k);
        m_Slots[k].Result = 0;
        m_Slots[k].State = Escaped;
      }
    }
    DropEscapeWhenIdle();
    return;
  }
  for (int k = 0; k < Slots; ++k)
  {
    Slot &slot = m_Slots[k];
    if (slot.State == Armed && XKeysymToKeycode(display, Symbol(slot.Key)) == keycode &&
        Mask(slot.Modifiers) == relevant)
    {
      Ungrab(k);
      Window target = Target(display, k, m_Window);
      int result = target ? MapRaw(Grab(display, target, slot.Path, m_Quality)) : code::OutOfRange;
      slot.Result = result;
      slot.State = result == 0 ? Captured : Failed;
    }
  }
  DropEscapeWhenIdle();
}

void HotKeyCapture::Run()
{
  auto *display = static_cast<Display *>(m_Display);
  while (!m_Quit && !m_Lost)
  {
    while (!m_Lost && XPending(display) > 0)
    {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress)
      {
        Pressed(event.xkey.keycode, event.xkey.state);
      }
    }
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {m_Wake[0], POLLIN, 0}};
    if (m_Lost || ::poll(fds, 2, 1000) <= 0)
    {
      continue;
    }
    if (fds[1].revents & POLLIN)
    {
      char c = 0;
      (void)!::read(m_Wake[0], &c, 1);
      std::lock_guard<std::mutex> lock(m_Lock);
      if (m_Request.Pending)
      {
        m_Request.Pending = false;
        HandleRequest(m_Request.Kind);
        m_Request.Done = true;
        m_Changed.notify_all();
      }
    }
  }
}
} // namespace picmill
} // namespace kvx
