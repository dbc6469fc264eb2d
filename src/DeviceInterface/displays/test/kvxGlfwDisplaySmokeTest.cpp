// One real window under Xvfb: the monitors come from GLFW, and a pattern
// pushed into the GDI display shows in the GLFW window.
#include "kvxGlfwWindow.h"
#include "kvxMonitors.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsGDIDisplay.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
// Xvfb on a display number of its own choosing, stopped by its pid.
class Xvfb
{
public:
  Xvfb()
  {
    int fds[2];
    if (pipe(fds) != 0)
    {
      return;
    }
    m_Pid = fork();
    if (m_Pid == 0)
    {
      close(fds[0]);
      std::string const fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
             "tcp", "-noreset", static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (m_Pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    {
      number.push_back(c);
    }
    close(fds[0]);
    if (!number.empty())
    {
      m_Display = ":" + number;
    }
  }
  ~Xvfb()
  {
    if (m_Pid > 0)
    {
      kill(m_Pid, SIGTERM);
      int status = 0;
      waitpid(m_Pid, &status, 0);
    }
  }
  Xvfb(Xvfb const &) = delete;
  Xvfb &operator=(Xvfb const &) = delete;
  std::string const &Display() const { return m_Display; }

private:
  pid_t m_Pid = -1;
  std::string m_Display;
};
} // namespace

TEST(GlfwDisplay, PatternPushedIntoTheWindowIsReadBack)
{
  Xvfb server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  char const *old = std::getenv("DISPLAY");
  std::string const saved = old ? old : "";
  // GLFW unloads the OpenGL libraries when it terminates, and with them the
  // names of what their drivers keep to the end; held here, they stay.
  for (char const *lib : {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
  {
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
  // GLFW may hold another display from an earlier test; start afresh.
  kvx::platform::GlfwWindow::TerminateWindowSystem();
  setenv("DISPLAY", server.Display().c_str(), 1);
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
  if (old)
  {
    setenv("DISPLAY", saved.c_str(), 1);
  }
  else
  {
    unsetenv("DISPLAY");
  }
}
