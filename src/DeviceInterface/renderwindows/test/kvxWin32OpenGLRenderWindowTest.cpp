#include "kvxWin32OpenGLRenderWindow.h"
#include "kvxScopedEnvironment.h"
#include "kvxTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
struct Window
{
  kvx::Win32OpenGLRenderWindow *w = kvx::Win32OpenGLRenderWindow::New();
  ~Window() { w->Release(); }
};
} // namespace

TEST(Win32OpenGLRenderWindow, UnsetSizeAndPositionOpenAHeadlessWindowAtFiveFive)
{
  Window h;
  EXPECT_EQ(h.w->GetStereoType(), 1);
  EXPECT_EQ(h.w->GetMultiSamples(), 8);
  EXPECT_EQ(h.w->SupportsOpenGL(), 0); // no context yet
  h.w->SetSize(0, 0);
  h.w->SetPosition(-1, -1);
  h.w->Initialize();
  ASSERT_NE(h.w->GetContextId(), nullptr);
  EXPECT_EQ(h.w->GetMapped(), 1);
  EXPECT_EQ(h.w->GetPosition()[0], 5);
  EXPECT_EQ(h.w->GetPosition()[1], 5);
  int *size = h.w->GetSize();
  EXPECT_EQ(size[0], 300);
  EXPECT_EQ(size[1], 300);
  EXPECT_EQ(h.w->SupportsOpenGL(), 1);
  EXPECT_EQ(h.w->IsDirect(), 0); // Mesa's software renderer is a generic format
  EXPECT_GE(h.w->GetDepthBufferSize(), 24);
  std::string const caps = h.w->ReportCapabilities();
  EXPECT_NE(caps.find("OpenGL renderer string:  "), std::string::npos);
  EXPECT_NE(caps.find("hardware acceleration:  False\n"), std::string::npos);
  EXPECT_NE(caps.find("double buffer:  True\n"), std::string::npos);
}

TEST(Win32OpenGLRenderWindow, CreatedWindowsAreNumberedInTheirTitles)
{
  Window first, second;
  first.w->Initialize();
  second.w->Initialize();
  std::string const a = first.w->GetWindowName();
  std::string const b = second.w->GetWindowName();
  ASSERT_EQ(a.rfind("Prismatica - Win32OpenGL #", 0), 0u) << a;
  int const n = std::stoi(a.substr(std::strlen("Prismatica - Win32OpenGL #")));
  EXPECT_EQ(b, "Prismatica - Win32OpenGL #" + std::to_string(n + 1));
}

TEST(Win32OpenGLRenderWindow, DrawsAndReadsTheFrontBufferAfterAFrame)
{
  Window h;
  h.w->SetSize(20, 10);
  h.w->Start();
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  h.w->Frame();
  std::unique_ptr<unsigned char[]> rgb(h.w->GetPixelData(0, 0, 19, 9, 0));
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[1], 255);
  EXPECT_EQ(rgb[3 * 199 + 1], 255);
}

TEST(Win32OpenGLRenderWindow, FullScreenOnAnUnmappedWindowOnlyPreparesTheSize)
{
  Window h;
  h.w->SetFullScreen(1);
  EXPECT_EQ(h.w->GetFullScreen(), 0);
  EXPECT_EQ(h.w->GetBorders(), 0);
  EXPECT_EQ(h.w->GetMapped(), 0);
}

TEST(Win32OpenGLRenderWindow, FullScreenRemapsAndLeavingRestoresTheRecordedScreen)
{
  Window h;
  h.w->SetSize(64, 32);
  h.w->SetPosition(10, 20);
  h.w->Initialize();
  h.w->SetFullScreen(1);
  EXPECT_EQ(h.w->GetFullScreen(), 1);
  EXPECT_EQ(h.w->GetPosition()[0], 0);
  EXPECT_EQ(h.w->GetMapped(), 1);
  EXPECT_GT(h.w->GetSize()[0], 64);
  h.w->SetFullScreen(0);
  EXPECT_EQ(h.w->GetPosition()[0], 10);
  EXPECT_EQ(h.w->GetPosition()[1], 20);
  // The size is not recorded on the way in: the record's 300 x 300 comes back.
  EXPECT_EQ(h.w->GetSize()[0], 300);
  EXPECT_EQ(h.w->GetSize()[1], 300);
  EXPECT_EQ(h.w->GetBorders(), 1);
}

TEST(Win32OpenGLRenderWindow, OffScreenWithoutWidthRendersIntoA300By300Bitmap)
{
  Window h;
  h.w->SetSize(0, 300);
  h.w->SetOffScreenRendering(1);
  ASSERT_NE(h.w->GetMemoryDC(), nullptr);
  EXPECT_EQ(h.w->GetMapped(), 0);
  EXPECT_EQ(h.w->GetDoubleBuffer(), 0);
  EXPECT_EQ(h.w->GetSize()[0], 300);
  EXPECT_EQ(h.w->GetSize()[1], 300);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  h.w->Frame();
  unsigned char *bits = h.w->GetMemoryData();
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(bits[0], 0);   // blue
  EXPECT_EQ(bits[2], 255); // red
  EXPECT_EQ(bits[300 * 3 * 300 - 1], 255);
}

TEST(Win32OpenGLRenderWindow, BitmapRowsArePaddedToFourBytes)
{
  Window h;
  h.w->SetSize(5, 2);
  h.w->SetOffScreenRendering(1);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  h.w->Frame();
  unsigned char *bits = h.w->GetMemoryData();
  ASSERT_NE(bits, nullptr);
  // 5 pixels of 3 bytes fill 15 bytes of a 16-byte row.
  EXPECT_EQ(bits[16], 255); // blue of the second row's first pixel
  EXPECT_EQ(bits[15], 0);   // padding
  h.w->SetOffScreenRendering(0);
  EXPECT_EQ(h.w->GetMemoryDC(), nullptr);
  EXPECT_EQ(h.w->GetMemoryData(), nullptr);
  EXPECT_EQ(h.w->GetDoubleBuffer(), 1);
  EXPECT_EQ(h.w->GetMapped(), 1);
}

TEST(Win32OpenGLRenderWindow, ALateStereoRequestWarnsAndChangesNothing)
{
  kvx::testing::LogCapture log;
  Window h;
  h.w->Initialize();
  h.w->SetStereoCapableWindow(1);
  EXPECT_EQ(h.w->GetStereoCapableWindow(), 0);
  EXPECT_TRUE(log.Contains("WARNING:"));
  EXPECT_TRUE(log.Contains("Requesting a StereoCapableWindow must be performed before the window "
                           "is realized, i.e. before a render."));

  Window early;
  early.w->SetStereoCapableWindow(1);
  EXPECT_EQ(early.w->GetStereoCapableWindow(), 1);
}

TEST(Win32OpenGLRenderWindow, ACloseFromOutsideClearsTheContextAndTheHandle)
{
  Window h;
  h.w->Initialize();
  ASSERT_NE(h.w->GetWindowId(), nullptr);
  EXPECT_EQ(h.w->MessageProc(kvx::Win32OpenGLRenderWindow::MessageDestroy, 0, 0), 0);
  EXPECT_EQ(h.w->GetWindowId(), nullptr);
  EXPECT_EQ(h.w->GetContextId(), nullptr);
  EXPECT_EQ(h.w->GetGenericContext(), nullptr);
  EXPECT_EQ(h.w->SupportsOpenGL(), 0);
  EXPECT_EQ(h.w->MessageProc(kvx::Win32OpenGLRenderWindow::MessageEraseBackground, 0, 0), 1);
  h.w->Finalize(); // nothing left to release
}

TEST(Win32OpenGLRenderWindow, APixelFormatFailureStopsWithoutAContext)
{
  kvx::testing::LogCapture log;
  Window h;
  h.w->SetSize(1 << 20, 1 << 20); // no pbuffer this large
  h.w->Initialize();
  EXPECT_EQ(h.w->GetContextId(), nullptr);
  EXPECT_EQ(h.w->GetMapped(), 0);
  EXPECT_EQ(h.w->SupportsOpenGL(), 0);
  EXPECT_TRUE(log.Contains("Error: ChoosePixelFormat failed."));
  EXPECT_FALSE(log.Contains("wglCreateContext failed"));
}

TEST(Win32OpenGLRenderWindow, WindowInfoTextsGiveWindowHandles)
{
  kvx::testing::LogCapture log;
  Window h;
  char window[] = "12345";
  char parent[] = "0x2a";
  char next[] = "077";
  h.w->SetWindowInfo(window);
  h.w->SetParentInfo(parent);
  h.w->SetNextWindowInfo(next);
  EXPECT_EQ(h.w->GetHostWindow(), 12345u);
  EXPECT_EQ(h.w->GetParentWindow(), 42u);
  EXPECT_EQ(h.w->GetNextHostWindow(), 63u);
  EXPECT_EQ(log.CountContaining("WARNING:"), 0);
  char words[] = "no handle";
  h.w->SetParentInfo(words);
  h.w->SetWindowInfo(nullptr);
  EXPECT_EQ(h.w->GetParentWindow(), 42u);
  EXPECT_EQ(h.w->GetHostWindow(), 12345u);
  EXPECT_TRUE(log.Contains("No parent window handle in the text \"no handle\"."));
  EXPECT_EQ(log.CountContaining("WARNING:"), 2);
  // A headless window has no pointer; the shape is only stored.
  h.w->SetCurrentCursor(12);
  EXPECT_EQ(h.w->GetCurrentCursor(), 12);
  h.w->SetCursorPosition(3, 4);
}

TEST(Win32OpenGLRenderWindow, WindowsStayHeadlessUnlessTheDesktopIsAskedFor)
{
  // A display alone does not put a window on it.
  {
    kvx::testing::LogCapture log;
    kvx::testing::ScopedEnvironment env;
    env.Unset("KVX_WINDOW");
    env.Set("DISPLAY", ":4711");
    Window h;
    h.w->Initialize();
    ASSERT_NE(h.w->GetWindowId(), nullptr);
    EXPECT_FALSE(h.w->GetWindowId()->IsOnScreen());
    EXPECT_EQ(h.w->SupportsOpenGL(), 1);
    EXPECT_FALSE(log.Contains("WARNING:"));
  }
  // The desktop asked for without a display: a warning, then headless.
  kvx::testing::LogCapture log;
  kvx::testing::ScopedEnvironment env;
  env.Set("KVX_WINDOW", "desktop");
  env.Unset("DISPLAY");
  Window h;
  h.w->SetSize(20, 10);
  h.w->Start();
  ASSERT_NE(h.w->GetContextId(), nullptr);
  EXPECT_FALSE(h.w->GetWindowId()->IsOnScreen());
  EXPECT_EQ(log.CountContaining("the window renders headless."), 1);
  EXPECT_FALSE(log.Contains("ChoosePixelFormat failed."));
  EXPECT_EQ(h.w->GetScreenSize()[0], 1920); // no monitor to take the work area from
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  h.w->Frame();
  std::unique_ptr<unsigned char[]> rgb(h.w->GetPixelData(0, 0, 19, 9, 0));
  EXPECT_EQ(rgb[1], 255);
}

// A button press waits until the next frame takes the messages; moves in
// front of it are taken away one per look, and other mouse messages say no.
TEST(Win32OpenGLRenderWindow, APendingButtonPressIsTold)
{
  Window h;
  h.w->SetSize(20, 10);
  h.w->Initialize();
  kvx::platform::GLWindowSurface *window = h.w->GetWindowId();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(h.w->GetEventPending(), 0);
  using M = kvx::platform::WindowMessage;
  auto post = [window](M::Kind what, M::MouseButton button)
  {
    M m;
    m.What = what;
    m.Button = button;
    window->PostMessage(m);
  };
  post(M::MouseMove, M::Left);
  post(M::MouseMove, M::Left);
  post(M::MouseButtonDown, M::Middle);
  EXPECT_EQ(h.w->GetEventPending(), 0);
  EXPECT_EQ(h.w->GetEventPending(), 0);
  EXPECT_EQ(h.w->GetEventPending(), 1);
  EXPECT_EQ(h.w->GetEventPending(), 1); // looked at, not taken
  h.w->Frame();
  EXPECT_EQ(h.w->GetEventPending(), 0);

  struct Case
  {
    M::Kind What;
    M::MouseButton Button;
    int Pending;
  } const cases[] = {
      {M::MouseButtonDown, M::Left, 1},
      {M::MouseButtonDown, M::Right, 1},
      {M::MouseButtonDown, M::OtherButton, 0},
      {M::MouseButtonUp, M::Left, 0},
  };
  for (Case const &c : cases)
  {
    post(c.What, c.Button);
    // Only the message in front counts: a left press waits behind it.
    post(M::MouseButtonDown, M::Left);
    EXPECT_EQ(h.w->GetEventPending(), c.Pending) << int(c.What) << " " << int(c.Button);
    h.w->Frame();
  }
}

TEST(Win32OpenGLRenderWindow, WindowMessagesRunTheirPathsAtTheNextFrame)
{
  Window h;
  h.w->SetSize(20, 10);
  h.w->Initialize();
  kvx::platform::GLWindowSurface *window = h.w->GetWindowId();
  ASSERT_NE(window, nullptr);
  kvx::platform::WindowMessage size;
  size.What = kvx::platform::WindowMessage::Size;
  size.Width = 40;
  size.Height = 30;
  window->PostMessage(size);
  EXPECT_EQ(h.w->GetEventPending(), 0);
  EXPECT_EQ(h.w->GetSize()[0], 40);
  EXPECT_EQ(h.w->GetSize()[1], 30);
  EXPECT_EQ(window->GetWidth(), 40);
  EXPECT_NE(h.w->GetContextId(), nullptr);

  kvx::platform::WindowMessage close;
  close.What = kvx::platform::WindowMessage::Close;
  window->PostMessage(close);
  window->PostMessage(size); // never handled: the window is gone
  h.w->Frame();
  EXPECT_EQ(h.w->GetWindowId(), nullptr);
  EXPECT_EQ(h.w->GetContextId(), nullptr);
  EXPECT_EQ(h.w->SupportsOpenGL(), 0);
  h.w->Frame(); // nothing left to take messages from
}
