// Capture and hot keys on an X server of the test's own (Xvfb): the
// library is loaded after the server started, as a program on a desktop
// loads it; key presses come through XTest.
#include "kvxViewerJpegSize.h"
#include "kvxXvfbServer.h"

#include <chrono>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// After the test framework: X11 defines macros (None, Bool) it uses as names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
using Capture = int (*)(int, char const *, int, int, unsigned long);
using Check = int (*)(int);

std::string Scratch(std::string const &name)
{
  return ::testing::TempDir() + "picmill-capture-" + std::to_string(::getpid()) + "-" + name;
}

TEST(PicmillCaptureOnXvfb, CapturesAtOnceAndOnHotKeys)
{
  kvx::testing::XvfbServer server("640x480x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  void *library = ::dlopen(KVX_PICMILL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  auto capture = reinterpret_cast<Capture>(::dlsym(library, "PJConvCaptureWindow"));
  auto check = reinterpret_cast<Check>(::dlsym(library, "PJConvCheckCaptureStatus"));
  ASSERT_NE(capture, nullptr);
  ASSERT_NE(check, nullptr);

  std::string screen = Scratch("screen.jpg");
  ASSERT_EQ(capture(0, screen.c_str(), 0, 0, 0), 0);
  EXPECT_EQ(check(0), 0);
  EXPECT_EQ(kvx::testing::JpegSize(screen), std::make_pair(640, 480));
  EXPECT_EQ(capture(3, Scratch("gone.jpg").c_str(), 0, 0, 0x7FFFFF), -9);
  EXPECT_EQ(capture(0, "", 0, 0, 0), -9);
  EXPECT_EQ(capture(7, screen.c_str(), 0, 0, 0), -9);

  // Control+A arms slot 0; arming it again is refused; Escape alone cannot
  // be a hot key.
  std::string hot = Scratch("hot.jpg");
  ASSERT_EQ(capture(0, hot.c_str(), 2, 'A', 0), -1);
  EXPECT_EQ(check(0), -1);
  EXPECT_EQ(capture(0, hot.c_str(), 2, 'A', 0), -23);
  EXPECT_EQ(capture(1, hot.c_str(), 0, 0x1B, 0), -24);
  EXPECT_EQ(capture(101, nullptr, 0, 0, 0), -2);

  Display *display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  KeyCode a = XKeysymToKeycode(display, XK_a);
  XTestFakeKeyEvent(display, control, True, 0);
  XTestFakeKeyEvent(display, a, True, 0);
  XTestFakeKeyEvent(display, a, False, 0);
  XTestFakeKeyEvent(display, control, False, 0);
  XFlush(display);
  for (int i = 0; i < 400 && check(0) == -1; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(check(0), 0);
  EXPECT_EQ(kvx::testing::JpegSize(hot), std::make_pair(640, 480));

  // Armed again and cancelled by request; then armed and cancelled with
  // Escape.
  ASSERT_EQ(capture(2, hot.c_str(), 4, 'B', 0), -1);
  EXPECT_EQ(capture(102, nullptr, 0, 0, 0), 0);
  EXPECT_EQ(check(2), -2);
  ASSERT_EQ(capture(1, hot.c_str(), 1, 'C', 0), -1);
  KeyCode escape = XKeysymToKeycode(display, XK_Escape);
  XTestFakeKeyEvent(display, escape, True, 0);
  XTestFakeKeyEvent(display, escape, False, 0);
  XFlush(display);
  for (int i = 0; i < 400 && check(1) == -1; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(check(1), -99);
  EXPECT_EQ(capture(999, nullptr, 0, 0, 0), -2);
  XCloseDisplay(display);
}
} // namespace
