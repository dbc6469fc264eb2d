// The choice between a window on the desktop and a headless pbuffer, without
// a desktop: what KVX_WINDOW asks for, and what a window request gets when
// there is no display.
#include "kvxGLDesktopWindow.h"
#include "kvxGLWindowSurface.h"
#include "kvxScopedEnvironment.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

using kvx::platform::GLDesktopWindow;
using kvx::platform::GLWindowSurface;
using kvx::platform::PixelFormatRequest;
using kvx::platform::WindowMessage;

TEST(GLDesktopWindow, OnlyTheWordDesktopAsksForWindowsOnTheDesktop)
{
  struct Case
  {
    char const *value; // null: unset
    bool desktop;
  };
  Case const cases[] = {{nullptr, false}, {"", false},         {"headless", false},
                        {"1", false},     {"desktop ", false}, {"desktop", true}};
  for (Case const &c : cases)
  {
    kvx::testing::ScopedEnvironment env;
    if (c.value)
    {
      env.Set("KVX_WINDOW", c.value);
    }
    else
    {
      env.Unset("KVX_WINDOW");
    }
    EXPECT_EQ(GLWindowSurface::DesktopRequested(), c.desktop) << (c.value ? c.value : "(unset)");
  }
}

TEST(GLDesktopWindow, AWindowRequestWithoutADisplayFailsClearlyAndAPbufferStillWorks)
{
  kvx::testing::ScopedEnvironment env;
  env.Set("KVX_WINDOW", "desktop");
  env.Unset("DISPLAY");
  env.Unset("WAYLAND_DISPLAY");
  GLWindowSurface s;
  PixelFormatRequest want;
  want.DrawToWindow = true;
  EXPECT_FALSE(s.Create(64, 32, want));
  EXPECT_FALSE(s.HasSurface());
  EXPECT_FALSE(s.IsOnScreen());
  if (GLDesktopWindow::Built())
  {
    EXPECT_NE(s.GetError().find("DISPLAY is not set"), std::string::npos) << s.GetError();
  }
  else
  {
    EXPECT_NE(s.GetError().find("built without GLFW"), std::string::npos) << s.GetError();
  }
  int x = 0, y = 0, w = 0, h = 0;
  EXPECT_FALSE(GLDesktopWindow::WorkArea(x, y, w, h));

  want.DrawToWindow = false;
  ASSERT_TRUE(s.Create(64, 32, want)) << s.GetError();
  EXPECT_FALSE(s.IsOnScreen());
  ASSERT_TRUE(s.CreateContext()) << s.GetError();
  ASSERT_TRUE(s.MakeCurrent());
  EXPECT_FALSE(GLDesktopWindow::AnyCurrent());
  EXPECT_TRUE(GLWindowSurface::AnyCurrent());
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char rgb[3] = {0, 0, 0};
  glReadPixels(0, 0, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  EXPECT_EQ(rgb[1], 255);
  GLWindowSurface::ReleaseCurrent();
  EXPECT_FALSE(GLWindowSurface::AnyCurrent());
}

TEST(GLDesktopWindow, APbufferGetsOnlyWhatWasPostedToItInOrder)
{
  GLWindowSurface s;
  ASSERT_TRUE(s.Create(8, 8, PixelFormatRequest())) << s.GetError();
  EXPECT_TRUE(s.TakeMessages().empty());
  WindowMessage size;
  size.What = WindowMessage::Size;
  size.Width = 20;
  size.Height = 10;
  WindowMessage close;
  close.What = WindowMessage::Close;
  s.PostMessage(size);
  s.PostMessage(close);
  std::vector<WindowMessage> const taken = s.TakeMessages();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].What, WindowMessage::Size);
  EXPECT_EQ(taken[0].Width, 20);
  EXPECT_EQ(taken[1].What, WindowMessage::Close);
  EXPECT_TRUE(s.TakeMessages().empty());
  // Nothing posted to a window outlives it.
  s.PostMessage(close);
  s.Destroy();
  EXPECT_TRUE(s.TakeMessages().empty());
}
