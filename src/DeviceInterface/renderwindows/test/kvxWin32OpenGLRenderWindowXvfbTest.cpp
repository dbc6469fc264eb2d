// The render window on a real desktop (Xvfb) when the desktop is asked for:
// a GLFW window where the window would open, full screen over the work
// area, and a close from the window manager running the destroy path.
#include "kvxGLDesktopWindow.h"
#include "kvxGlfwWindow.h"
#include "kvxScopedEnvironment.h"
#include "kvxWin32OpenGLRenderWindow.h"
#include "kvxXvfbServer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kvxX11CloseRequest.h"

namespace
{
// Lets go of the X server before it stops, whichever way the test ends.
struct WindowSystemLetGo
{
  ~WindowSystemLetGo() { kvx::platform::GlfwWindow::TerminateWindowSystem(); }
};

struct OwnedRenderWindow
{
  kvx::Win32OpenGLRenderWindow *w = kvx::Win32OpenGLRenderWindow::New();
  ~OwnedRenderWindow() { w->Release(); }
};
} // namespace

TEST(Win32OpenGLRenderWindowOnXvfb, TheDesktopGetsAWindowThatFillsItAndCanBeClosed)
{
  kvx::testing::HoldOpenGLDrivers();
  kvx::platform::GlfwWindow::TerminateWindowSystem(); // an earlier test's display
  kvx::testing::XvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  WindowSystemLetGo letGo;
  kvx::testing::ScopedEnvironment env;
  env.Set("KVX_WINDOW", "desktop");

  OwnedRenderWindow h;
  h.w->SetSize(0, 0);
  h.w->SetPosition(-1, -1);
  h.w->Initialize();
  kvx::platform::GLWindowSurface *window = h.w->GetWindowId();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsOnScreen());
  EXPECT_EQ(std::string(h.w->GetWindowName()).rfind("Prismatica - Win32OpenGL #", 0), 0u);
  int x = 0, y = 0;
  glfwGetWindowPos(window->GetDesktopWindow()->GetHandle(), &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(h.w->GetSize()[0], 300);
  EXPECT_EQ(h.w->GetSize()[1], 300);
  EXPECT_EQ(h.w->SupportsOpenGL(), 1);
  EXPECT_TRUE(window->GetFormat().DoubleBuffer);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::unique_ptr<unsigned char[]> rgb(h.w->GetPixelData(0, 0, 299, 299, 0));
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[1], 255);
  EXPECT_EQ(rgb[3 * 300 * 300 - 2], 255);
  h.w->Frame();

  // Full screen: a window without borders over the whole work area.
  h.w->SetFullScreen(1);
  window = h.w->GetWindowId();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsOnScreen());
  EXPECT_EQ(h.w->GetSize()[0], 640);
  EXPECT_EQ(h.w->GetSize()[1], 480);
  EXPECT_EQ(glfwGetWindowAttrib(window->GetDesktopWindow()->GetHandle(), GLFW_DECORATED), 0);

  kvx::testing::RequestClose(window->GetDesktopWindow()->GetHandle());
  h.w->Frame();
  EXPECT_EQ(h.w->GetWindowId(), nullptr);
  EXPECT_EQ(h.w->GetContextId(), nullptr);
  EXPECT_EQ(h.w->SupportsOpenGL(), 0);
}

TEST(Win32OpenGLRenderWindowOnXvfb, AWindowWithAParentOpensInsideItAndMovesThePointer)
{
  kvx::testing::HoldOpenGLDrivers();
  kvx::platform::GlfwWindow::TerminateWindowSystem();
  kvx::testing::XvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  WindowSystemLetGo letGo;
  kvx::testing::ScopedEnvironment env;
  env.Set("KVX_WINDOW", "desktop");

  OwnedRenderWindow parent;
  parent.w->SetSize(200, 150);
  parent.w->SetPosition(30, 40);
  parent.w->Initialize();
  ASSERT_NE(parent.w->GetWindowId(), nullptr);
  unsigned long const parentWindow = parent.w->GetWindowId()->GetNativeWindow();
  ASSERT_NE(parentWindow, 0u);

  OwnedRenderWindow child;
  std::string handle = std::to_string(parentWindow);
  child.w->SetParentInfo(handle.data());
  child.w->SetSize(50, 40);
  child.w->SetPosition(7, 9);
  child.w->Initialize();
  kvx::platform::GLWindowSurface *window = child.w->GetWindowId();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->IsOnScreen());
  Display *display = glfwGetX11Display();
  ::Window root = 0, above = 0, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(display, window->GetNativeWindow(), &root, &above, &children, &count));
  if (children)
  {
    XFree(children);
  }
  EXPECT_EQ(above, parentWindow);
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(display, window->GetNativeWindow(), &attributes));
  EXPECT_EQ(attributes.x, 7);
  EXPECT_EQ(attributes.y, 9);

  // The pointer goes to client (x, height - y - 1).
  child.w->SetCursorPosition(10, 5);
  double px = 0, py = 0;
  glfwGetCursorPos(window->GetDesktopWindow()->GetHandle(), &px, &py);
  EXPECT_EQ(px, 10.0);
  EXPECT_EQ(py, 34.0);
  for (int shape = 0; shape <= 9; ++shape)
  {
    child.w->SetCurrentCursor(shape);
  }
  EXPECT_EQ(child.w->GetCurrentCursor(), 9);
}
