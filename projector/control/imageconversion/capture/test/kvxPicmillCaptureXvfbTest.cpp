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
#include <vector>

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

void CapturesTheWindowTheUserClicks(Capture capture);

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

  CapturesTheWindowTheUserClicks(capture);
}

// The selected-object capture (kind 2): the pointer is grabbed until the
// user clicks, and the window under the click is captured. The library's
// capture object keeps the display it first opened, so this runs on the
// server of the test above, which calls it.
void CapturesTheWindowTheUserClicks(Capture capture)
{
  Display *display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  int const screen = DefaultScreen(display);
  // A red window of its own, away from the corner, on a black screen.
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0xFF0000;
  attributes.override_redirect = True;
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  Window window = XCreateWindow(display, RootWindow(display, screen), 120, 90, 200, 150, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(display, window);
  for (XEvent event; XNextEvent(display, &event), event.type != Expose;)
  {
  }
  XClearWindow(display, window);
  XSync(display, False);

  std::string const chosen = Scratch("chosen.jpg");
  int result = 1;
  std::thread user([&] { result = capture(2, chosen.c_str(), 0, 0, 0); });
  // Once the capture holds the pointer, another grab is refused: then click.
  bool held = false;
  for (int i = 0; i < 1000 && !held; ++i)
  {
    int grab = XGrabPointer(display, window, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                            0, 0, CurrentTime);
    held = grab == AlreadyGrabbed;
    if (grab == GrabSuccess)
    {
      XUngrabPointer(display, CurrentTime);
      XSync(display, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_TRUE(held);
  XTestFakeMotionEvent(display, screen, 200, 160, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XFlush(display);
  user.join();
  ASSERT_EQ(result, 0);
  EXPECT_EQ(kvx::testing::JpegSize(chosen), std::make_pair(200, 150));
  std::vector<unsigned char> rgb = kvx::testing::JpegPixels(chosen);
  ASSERT_EQ(rgb.size(), 200u * 150u * 3u);
  for (std::size_t p = 0; p < rgb.size(); p += 3 * 997)
  {
    EXPECT_GT(rgb[p], 230) << p;
    EXPECT_LT(rgb[p + 1], 25) << p;
    EXPECT_LT(rgb[p + 2], 25) << p;
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}
} // namespace
