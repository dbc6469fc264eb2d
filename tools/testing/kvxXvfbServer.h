// kvx::testing::XvfbServer runs Xvfb on a display number of its own choosing
// for the length of a test, points DISPLAY at it and stops it by its pid. A
// test asserts that Display() is not empty: a window test never skips.
// HoldOpenGLDrivers keeps the OpenGL libraries loaded when GLFW lets go of
// them, so that what their drivers keep to the end stays named.
// WaitForChild waits for a test's child program on the server (killing it
// when its time is up), ChildLeakSuppressions keeps the X libraries out of
// the children's leak reports and NotBlank tells a captured window from an
// empty one.
//
//   kvx::testing::XvfbServer server;
//   ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
#ifndef kvxXvfbServer_h
#define kvxXvfbServer_h

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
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
// The child's wait status, or -1 when it did not end within the seconds
// given (it is killed then).
inline int WaitForChild(pid_t pid, int seconds)
{
  int status = -1;
  for (int i = 0; i < seconds * 10; ++i)
  {
    if (::waitpid(pid, &status, WNOHANG) == pid)
    {
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

// While it lives, the test's child programs on the server leave out of
// their leak report what the X and session-bus libraries keep to the end
// (a suppressions file written at `path` with this process's pid added, so
// that a run of the test on its own and its program's whole run never
// rewrite the file a child of the other is reading, added to LSAN_OPTIONS).
class ChildLeakSuppressions
{
public:
  explicit ChildLeakSuppressions(std::string const &path)
      : m_Path(path + "." + std::to_string(::getpid()))
  {
    std::ofstream(m_Path) << "leak:libdbus-1\nleak:libX11\nleak:libxcb\n";
    char const *old = std::getenv("LSAN_OPTIONS");
    m_Had = old != nullptr;
    m_Old = old ? old : "";
    setenv("LSAN_OPTIONS",
           ((m_Had ? m_Old + ":" : std::string()) + "suppressions=" + m_Path).c_str(), 1);
  }
  ~ChildLeakSuppressions()
  {
    if (m_Had)
    {
      setenv("LSAN_OPTIONS", m_Old.c_str(), 1);
    }
    else
    {
      unsetenv("LSAN_OPTIONS");
    }
    std::remove(m_Path.c_str());
  }
  ChildLeakSuppressions(ChildLeakSuppressions const &) = delete;
  ChildLeakSuppressions &operator=(ChildLeakSuppressions const &) = delete;

private:
  std::string m_Path;
  bool m_Had = false;
  std::string m_Old;
};

// More than three colours in every second pixel of every second line (any
// image with width(), height() and pixel(x, y), as QImage).
template <class Image> bool NotBlank(Image const &image)
{
  std::set<decltype(image.pixel(0, 0))> colours;
  for (int y = 0; y < image.height(); y += 2)
  {
    for (int x = 0; x < image.width(); x += 2)
    {
      colours.insert(image.pixel(x, y));
    }
  }
  return colours.size() > 3;
}

} // namespace testing
} // namespace kvx

#endif
