// Windows on a real desktop (Xvfb): the GLFW window with its context, the
// switch between its GLX context and an EGL one on one thread, and mouse
// buttons and a close from the window manager arriving as messages.
#ifdef KVX_HAVE_GLFW
#include "kvxGLDesktopWindow.h"
#include "kvxGLWindowSurface.h"
#include "kvxXvfbServer.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvxX11CloseRequest.h"

using kvx::platform::GLWindowSurface;
using kvx::platform::PixelFormatRequest;
using kvx::platform::WindowMessage;
using kvx::platform::WindowPlacement;

namespace
{
// Lets go of the X server before it stops, whichever way the test ends.
struct WindowSystemLetGo
{
  ~WindowSystemLetGo() { glfwTerminate(); }
};

unsigned char GreenAtOrigin()
{
  unsigned char rgb[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return rgb[1];
}
} // namespace

TEST(GLDesktopWindowOnXvfb, WindowsAndPbuffersTakeTurnsOnOneThreadAndACloseArrives)
{
  kvx::testing::HoldOpenGLDrivers();
  glfwTerminate(); // GLFW may hold another display from an earlier test
  kvx::testing::XvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  WindowSystemLetGo letGo;
  {

    GLWindowSurface pbuffer;
    ASSERT_TRUE(pbuffer.Create(16, 16, PixelFormatRequest())) << pbuffer.GetError();
    ASSERT_TRUE(pbuffer.CreateContext());
    ASSERT_TRUE(pbuffer.MakeCurrent());

    GLWindowSurface window;
    WindowPlacement placement;
    placement.X = 10;
    placement.Y = 20;
    placement.Title = "kvx test window";
    window.SetPlacement(placement);
    PixelFormatRequest want;
    want.DrawToWindow = true;
    ASSERT_TRUE(window.Create(64, 32, want)) << window.GetError();
    ASSERT_TRUE(window.IsOnScreen());
    // Making a window leaves the current context where it was.
    EXPECT_TRUE(pbuffer.IsCurrent());
    EXPECT_EQ(window.GetWidth(), 64);
    EXPECT_EQ(window.GetHeight(), 32);
    EXPECT_TRUE(window.GetFormat().DoubleBuffer);
    EXPECT_GE(window.GetFormat().DepthBits, 24);
    EXPECT_EQ(window.GetFormat().ColorBits, 24);
    EXPECT_TRUE(window.GetFormat().Generic); // Mesa's software renderer
    int x = 0, y = 0;
    glfwGetWindowPos(window.GetDesktopWindow()->GetHandle(), &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);

    // The window's GLX context and the pbuffer's EGL one take turns.
    ASSERT_TRUE(window.CreateContext());
    ASSERT_TRUE(window.MakeCurrent()) << window.GetError();
    EXPECT_TRUE(window.IsCurrent());
    EXPECT_FALSE(pbuffer.IsCurrent());
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(GreenAtOrigin(), 255);
    glBegin(GL_TRIANGLES); // a compatibility context
    glEnd();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    window.SwapBuffers();
    ASSERT_TRUE(pbuffer.MakeCurrent()) << pbuffer.GetError();
    EXPECT_FALSE(window.IsCurrent());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(GreenAtOrigin(), 0);
    ASSERT_TRUE(window.MakeCurrent());
    // A pbuffer's context made meanwhile is described and leaves the window's current.
    GLWindowSurface another;
    ASSERT_TRUE(another.Create(8, 8, PixelFormatRequest()));
    ASSERT_TRUE(another.CreateContext());
    EXPECT_TRUE(another.GetFormat().Generic);
    EXPECT_TRUE(window.IsCurrent());

    ASSERT_TRUE(window.Resize(80, 40));
    EXPECT_EQ(window.GetWidth(), 80);
    EXPECT_FALSE(window.Resize(0, 40));

    // Mouse buttons are messages too, in the order they came.
    window.TakeMessages();
    kvx::testing::SendMouseButton(window.GetDesktopWindow()->GetHandle(), Button3, true);
    kvx::testing::SendMouseButton(window.GetDesktopWindow()->GetHandle(), Button3, false);
    std::vector<WindowMessage> buttons;
    for (WindowMessage const &m : window.TakeMessages())
    {
      if (m.What == WindowMessage::MouseButtonDown || m.What == WindowMessage::MouseButtonUp)
      {
        buttons.push_back(m);
      }
    }
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].What, WindowMessage::MouseButtonDown);
    EXPECT_EQ(buttons[0].Button, WindowMessage::Right);
    EXPECT_EQ(buttons[1].What, WindowMessage::MouseButtonUp);

    // A close from the window manager is a message; the window stays.
    window.TakeMessages();
    kvx::testing::RequestClose(window.GetDesktopWindow()->GetHandle());
    bool closed = false;
    for (WindowMessage const &m : window.TakeMessages())
    {
      closed = closed || m.What == WindowMessage::Close;
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(window.HasSurface());
    window.Destroy();
    EXPECT_FALSE(GLWindowSurface::AnyCurrent());

    // The Direct3D stand-in's window: a 3.3 core context.
    GLWindowSurface core;
    want.CoreProfile = true;
    want.AlphaBits = 8;
    ASSERT_TRUE(core.Create(32, 32, want)) << core.GetError();
    EXPECT_EQ(core.GetFormat().AlphaBits, 8);
    ASSERT_TRUE(core.CreateContext());
    ASSERT_TRUE(core.MakeCurrent());
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(0x821B /* GL_MAJOR_VERSION */, &major);
    glGetIntegerv(0x821C /* GL_MINOR_VERSION */, &minor);
    glGetIntegerv(0x9126 /* GL_CONTEXT_PROFILE_MASK */, &profile);
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_EQ(profile & 1, 1); // the core profile bit
    core.Destroy();
  }
}
#endif
