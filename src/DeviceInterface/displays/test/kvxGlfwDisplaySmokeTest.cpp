// One real window under Xvfb: the monitors come from GLFW, and a pattern
// pushed into the GDI display shows in the GLFW window.
#include "kvxGlfwWindow.h"
#include "kvxMonitors.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsGDIDisplay.h"
#include "kvxXvfbServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GlfwDisplay, PatternPushedIntoTheWindowIsReadBack)
{
  // GLFW may hold another display from an earlier test; start afresh.
  kvx::testing::HoldOpenGLDrivers();
  kvx::platform::GlfwWindow::TerminateWindowSystem();
  kvx::testing::XvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  kvx::platform::Monitors::ClearTestList();
  {
    ASSERT_EQ(kvx::platform::Monitors::GetSource(), kvx::platform::Monitors::Source::Glfw);
    std::vector<kvx::platform::MonitorInfo> const list = kvx::platform::Monitors::List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].rect, (kvx::platform::Rect{0, 0, 640, 480}));
    EXPECT_EQ(list[0].deviceKey.rfind("GLFW\\", 0), 0u);

    auto window = kvx::platform::GlfwWindow::Create(list[0].rect);
    ASSERT_NE(window, nullptr);
    auto display = kvx::MakeNew<kvx::WindowsGDIDisplay>();
    display->SetShowInitialLineImage(0);
    ASSERT_EQ(display->Initialize(window.get()), 0);
    EXPECT_EQ(display->GetWidth(), 640u);
    ASSERT_EQ(display->Clear(), 0);
    // Blue, green, red bytes: a red square and a green one.
    std::vector<unsigned char> red(20 * 10 * 3);
    std::vector<unsigned char> green(20 * 10 * 3);
    for (size_t i = 0; i < red.size(); i += 3)
    {
      red[i + 2] = 255;
      green[i + 1] = 200;
    }
    ASSERT_EQ(display->PushBytes(10u, 20u, 30u, 30u, red.data()), 0);
    ASSERT_EQ(display->PushBytes(600u, 400u, 620u, 410u, green.data()), 0);
    ASSERT_EQ(display->Render(window.get()), 0);
    kvx::platform::Framebuffer shown;
    ASSERT_EQ(window->ReadBack(shown), 0);
    ASSERT_EQ(shown.GetWidth(), 640);
    auto bgr = [&](int x, int y)
    {
      uint8_t const *p = shown.Pixel(x, y);
      return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(bgr(15, 25), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(bgr(610, 405), (std::vector<int>{0, 200, 0}));
    EXPECT_EQ(bgr(300, 200), (std::vector<int>{0, 0, 0}));
  }
  kvx::platform::GlfwWindow::TerminateWindowSystem();
}
