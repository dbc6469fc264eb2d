// kvx::testing::XvfbServer runs Xvfb on a display number of its own choosing
// for the length of a test, points DISPLAY at it and stops it by its pid. A
// test asserts that Display() is not empty: a window test never skips.
// HoldOpenGLDrivers keeps the OpenGL libraries loaded when GLFW lets go of
// them, so that what their drivers keep to the end stays named.
//
//   kvx::testing::XvfbServer server;
//   ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
#ifndef kvxXvfbServer_h
#define kvxXvfbServer_h

#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace kvx
{
namespace testing
{
class XvfbServer
{
public:
  explicit XvfbServer(char const *screen = "640x480x24")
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
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset", static_cast<char *>(nullptr));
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
    if (number.empty())
    {
      return;
    }
    m_Display = ":" + number;
    char const *old = std::getenv("DISPLAY");
    m_HadDisplay = old != nullptr;
    m_OldDisplay = old ? old : "";
    setenv("DISPLAY", m_Display.c_str(), 1);
  }
  ~XvfbServer()
  {
    if (!m_Display.empty())
    {
      if (m_HadDisplay)
      {
        setenv("DISPLAY", m_OldDisplay.c_str(), 1);
      }
      else
      {
        unsetenv("DISPLAY");
      }
    }
    if (m_Pid > 0)
    {
      kill(m_Pid, SIGTERM);
      int status = 0;
      waitpid(m_Pid, &status, 0);
    }
  }
  XvfbServer(XvfbServer const &) = delete;
  XvfbServer &operator=(XvfbServer const &) = delete;
  std::string const &Display() const { return m_Display; }

private:
  pid_t m_Pid = -1;
  std::string m_Display;
  bool m_HadDisplay = false;
  std::string m_OldDisplay;
};

inline void HoldOpenGLDrivers()
{
  for (char const *lib : {"libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                          "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
  {
    dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
}
} // namespace testing
} // namespace kvx

#endif
