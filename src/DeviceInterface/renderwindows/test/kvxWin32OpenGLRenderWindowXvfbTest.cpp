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
