// kvx::testing::RequestClose asks a GLFW window to close as a window manager
// does (WM_DELETE_WINDOW), and kvx::testing::SendMouseButton presses or lets
// go of a mouse button over it, through GLFW's own connection: after the
// round trip the event waits in GLFW's queue, and the next poll delivers it.
// Tests that use it link glfw and X11, and include it after GoogleTest (the
// Xlib names would otherwise clash with its own).
//
//   kvx::testing::RequestClose(window); /* poll: the close arrives */
//   kvx::testing::SendMouseButton(window, Button1, true); /* a left press */
#ifndef kvxX11CloseRequest_h
#define kvxX11CloseRequest_h

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's X11 access (glfw3native.h would also want the XRandR headers).
extern "C" Display *glfwGetX11Display(void);
extern "C" ::Window glfwGetX11Window(GLFWwindow *window);

namespace kvx
{
namespace testing
{
inline void RequestClose(GLFWwindow *window)
{
  Display *display = glfwGetX11Display();
  ::Window const target = glfwGetX11Window(window);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, target, False, NoEventMask, &event);
  XSync(display, False);
}

// `button` is X's: Button1 left, Button2 middle, Button3 right.
inline void SendMouseButton(GLFWwindow *window, unsigned button, bool press)
{
  Display *display = glfwGetX11Display();
  ::Window const target = glfwGetX11Window(window);
  XEvent event = {};
  event.xbutton.type = press ? ButtonPress : ButtonRelease;
  event.xbutton.window = target;
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.time = CurrentTime;
  event.xbutton.x = 5;
  event.xbutton.y = 5;
  event.xbutton.button = button;
  event.xbutton.same_screen = True;
  XSendEvent(display, target, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
  XSync(display, False);
}
} // namespace testing
} // namespace kvx

#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Always

#endif
