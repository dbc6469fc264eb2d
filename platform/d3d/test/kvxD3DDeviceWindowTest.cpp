// Where a device shows its frames: headless unless the desktop is asked for
// and the device has a window; on a desktop (Xvfb) a hidden GLFW window
// with a 3.3 core context over the window's client area, shown by Present.
#include "kvxD3DDevice.h"
#include "kvxGLDesktopWindow.h"
#include "kvxGLWindowSurface.h"
#include "kvxMemoryWindow.h"
#include "kvxScopedEnvironment.h"

#ifdef KVX_HAVE_GLFW
#include "kvxGlfwWindow.h"
#include "kvxXvfbServer.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#endif

#include <gtest/gtest.h>

namespace kvx
{
namespace platform
{
namespace d3d
{
TEST(D3DDeviceWindow, TheDesktopIsUsedOnlyWhenAskedForAndThereIsAWindow)
{
  MemoryWindow window(Rect{0, 0, 8, 8});
  struct Case
  {
    char const *want; // KVX_WINDOW, null: unset
    bool withWindow;
    bool noted; // GetError says the device draws headless
  };
  // No DISPLAY: a desktop asked for cannot be had.
  Case const cases[] = {{nullptr, true, false},
                        {"desktop", false, false},
                        {"desktop", true, true},
                        {"headless", true, false}};
  for (Case const &c : cases)
  {
    testing::ScopedEnvironment env;
    env.Unset("DISPLAY");
    if (c.want)
    {
      env.Set("KVX_WINDOW", c.want);
    }
    else
    {
      env.Unset("KVX_WINDOW");
    }
    Device *device = nullptr;
    ASSERT_EQ(Device::CreateHeadless(8, 8, c.withWindow ? &window : nullptr, &device), D3D_OK);
    EXPECT_FALSE(device->IsOnScreen());
    EXPECT_EQ(device->GetError().find("drawing headless") != std::string::npos, c.noted)
        << device->GetError();
    EXPECT_EQ(device->Clear(D3DCLEAR_TARGET, 0xFF00FF00, 1.0f), D3D_OK);
    EXPECT_EQ(device->Present(), D3D_OK);
    device->Release();
  }
}

#ifdef KVX_HAVE_GLFW
namespace
{
// Lets go of the X server before it stops, whichever way the test ends.
struct WindowSystemLetGo
{
  ~WindowSystemLetGo() { GlfwWindow::TerminateWindowSystem(); }
};
} // namespace

TEST(D3DDeviceWindowOnXvfb, AWindowOverTheClientAreaIsShownByTheFirstPresent)
{
  testing::HoldOpenGLDrivers();
  GlfwWindow::TerminateWindowSystem(); // an earlier test's display
  testing::XvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  WindowSystemLetGo letGo;
  testing::ScopedEnvironment env;
  env.Set("KVX_WINDOW", "desktop");

  MemoryWindow window(Rect{10, 20, 42, 36});
  Device *device = nullptr;
  ASSERT_EQ(Device::CreateHeadless(32, 16, &window, &device), D3D_OK);
  ASSERT_TRUE(device->IsOnScreen()) << device->GetError();
  EXPECT_TRUE(device->GetError().empty());
  GLFWwindow *shown = glfwGetCurrentContext();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(glfwGetWindowAttrib(shown, GLFW_VISIBLE), 0);
  EXPECT_EQ(glfwGetWindowAttrib(shown, GLFW_DECORATED), 0);
  EXPECT_EQ(glfwGetWindowAttrib(shown, GLFW_OPENGL_PROFILE), GLFW_OPENGL_CORE_PROFILE);
  int x = 0, y = 0;
  glfwGetWindowPos(shown, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);

  ASSERT_EQ(device->Clear(D3DCLEAR_TARGET, 0xFF2040C0, 1.0f), D3D_OK);
  ASSERT_EQ(device->Present(), D3D_OK);
  EXPECT_EQ(glfwGetWindowAttrib(shown, GLFW_VISIBLE), 1);
  Surface *front = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 48, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &front),
            D3D_OK);
  ASSERT_EQ(device->GetFrontBufferData(0, front), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(front->LockRect(&locked, nullptr, 0), D3D_OK);
  auto const *bits = static_cast<unsigned char const *>(locked.pBits);
  unsigned char const *inside = bits + 20 * locked.Pitch + 4 * 10; // blue, green, red, alpha
  EXPECT_EQ(inside[0], 0xC0);
  EXPECT_EQ(inside[1], 0x40);
  EXPECT_EQ(inside[2], 0x20);
  EXPECT_EQ(bits[0], 0); // outside the window
  front->UnlockRect();
  front->Release();
  device->Release();
}
#endif
} // namespace d3d
} // namespace platform
} // namespace kvx
