// The busy pointer during a correction run, on a real X server: the main
// window's "Next..." against simulated projectors, with a launcher that
// looks at the pointer over the main window while the front end waits for
// it: the wait pointer shows, and the program goes on handling its window's
// events (it draws and answers the window manager, which otherwise greys a
// window that seems hung). The run and the look happen in child processes
// of this test program on the X server; the X libraries are opened at run
// time.
#include "kvxFormServices.h"
#include "kvxQWTmain.h"
#include "kvxSimulatedRunTest.h"
#include "kvxXvfbServer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <vector>

extern char **environ;

namespace kvx
{
namespace frontend
{
namespace
{
constexpr char const *ChildVariable = "KVX_BUSY_POINTER_CHILD";
constexpr char const *ProbeVariable = "KVX_BUSY_POINTER_PROBE";

// The X pointer image shown now, as a hash of its pixels ("" without one).
std::string PointerNow()
{
  struct Image
  {
    short x, y;
    unsigned short width, height, xhot, yhot;
    unsigned long serial;
    unsigned long *pixels;
    unsigned long atom;
    char const *name;
  };
  void *x11 = ::dlopen("libX11.so.6", RTLD_NOW);
  void *fixes = ::dlopen("libXfixes.so.3", RTLD_NOW);
  if (x11 == nullptr || fixes == nullptr)
  {
    return "";
  }
  auto open = reinterpret_cast<void *(*)(char const *)>(::dlsym(x11, "XOpenDisplay"));
  auto close = reinterpret_cast<int (*)(void *)>(::dlsym(x11, "XCloseDisplay"));
  auto release = reinterpret_cast<int (*)(void *)>(::dlsym(x11, "XFree"));
  auto get = reinterpret_cast<Image *(*)(void *)>(::dlsym(fixes, "XFixesGetCursorImage"));
  void *display = open ? open(nullptr) : nullptr;
  if (display == nullptr || get == nullptr)
  {
    return "";
  }
  std::string hash;
  if (Image *image = get(display))
  {
    unsigned long sum = 0;
    for (int i = 0; i < image->width * image->height; ++i)
    {
      sum = sum * 31 + image->pixels[i];
    }
    hash = std::to_string(image->width) + "x" + std::to_string(image->height) + ":" +
           std::to_string(sum);
    release(image);
  }
  close(display);
  return hash;
}

TEST(BusyPointer, TheWaitPointerShowsWhileTheCorrectionRuns)
{
  testing::XvfbServer server("1280x1024x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  std::string const self = std::filesystem::read_symlink("/proc/self/exe").string();
  char const *child[] = {self.c_str(), "--gtest_filter=BusyPointerChild.*", nullptr};
  setenv(ChildVariable, "1", 1);
  setenv("KVX_TEST_QPA_PLATFORM", "xcb", 1);
  // No pointer theme: the server's own still pointers, one image each.
  char const *themes = std::getenv("XCURSOR_PATH");
  std::string const oldThemes = themes ? themes : "";
  setenv("XCURSOR_PATH", "/nonexistent", 1);
  std::filesystem::create_directories(KVX_TEST_OUTPUT_DIR);
  testing::ChildLeakSuppressions leaks(std::string(KVX_TEST_OUTPUT_DIR) + "/BusyPointerLeaks.supp");
  pid_t pid = 0;
  int const spawned =
      posix_spawn(&pid, child[0], nullptr, nullptr, const_cast<char **>(child), environ);
  unsetenv(ChildVariable);
  unsetenv("KVX_TEST_QPA_PLATFORM");
  if (themes)
  {
    setenv("XCURSOR_PATH", oldThemes.c_str(), 1);
  }
  else
  {
    unsetenv("XCURSOR_PATH");
  }
  int const status = spawned == 0 ? kvx::testing::WaitForChild(pid, 120) : -1;
  ASSERT_EQ(spawned, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's output above";
}

// The launcher's look: the pointer into the file the child names.
TEST(BusyPointerProbe, Look)
{
  char const *out = std::getenv(ProbeVariable);
  if (out == nullptr)
  {
    GTEST_SKIP() << "started as the launcher of BusyPointerChild";
  }
  std::ofstream(out) << PointerNow() << "\n";
}

class BusyPointerChild : public test::SimulatedRunTest
{
};

TEST_F(BusyPointerChild, Run)
{
  if (std::getenv(ChildVariable) == nullptr)
  {
    GTEST_SKIP() << "started by BusyPointer";
  }
  unsetenv(ChildVariable);
  // The launcher: this program's look, then the end of the run.
  std::string const look = m_Scratch.File("look.txt");
  std::filesystem::remove(m_Scratch.File(LauncherFile));
  std::string const self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string const times = m_Scratch.File("times.txt");
  m_Scratch.Write(LauncherFile, "#!/bin/sh\ndate +%s%N >'" + times + "'\n" +
                                    std::string(ProbeVariable) + "='" + look + "' '" + self +
                                    "' --gtest_filter=BusyPointerProbe.* >/dev/null 2>&1\n"
                                    "sleep 0.5\ndate +%s%N >>'" +
                                    times + "'\n");
  std::filesystem::permissions(m_Scratch.File(LauncherFile), std::filesystem::perms::owner_all);
  // The pointer service of the program itself, not the tests' script.
  FormServices::SetBusyPointer(nullptr);
  forms::Monitor monitor;
  monitor.Area = monitor.WorkArea = {0, 0, 1280, 1024};
  monitor.Primary = true;
  m_Services.Monitors.List = {monitor};
  Projectors(2, 76);
  Settings().ImageBoundaryType = 2;
  Settings().DialogPosX = 200 * 15;
  Settings().DialogPosY = 200 * 15;
  m_Services.Boxes.Answers = {1};

  QWTmain window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCursor::setPos(window.mapToGlobal(window.rect().center()));
  QTest::qWait(300);
  std::string const idle = PointerNow();
  ASSERT_FALSE(idle.empty()) << "no X pointer to look at";
  // The wait pointer as the program's pointer service shows it.
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  QTest::qWait(300);
  std::string const busy = PointerNow();
  QGuiApplication::restoreOverrideCursor();
  QTest::qWait(300);
  ASSERT_NE(busy, idle);
  ASSERT_EQ(PointerNow(), idle);
  // The program keeps handling its window's events while the launcher runs.
  std::vector<long long> ticks;
  QTimer tick;
  tick.setInterval(20);
  QObject::connect(&tick, &QTimer::timeout,
                   [&ticks]
                   {
                     ticks.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
                   });
  tick.start();
  QTest::mouseClick(window.cmdCorrection(), Qt::LeftButton);
  tick.stop();
  long long started = 0, ended = 0;
  std::ifstream(times) >> started >> ended;
  ASSERT_LT(started, ended) << "the launcher did not run";
  EXPECT_GE(std::count_if(ticks.begin(), ticks.end(),
                          [&](long long t) { return t > started && t < ended; }),
            10)
      << "the window's events waited for the launcher";
  std::ifstream in(look);
  std::string during;
  std::getline(in, during);
  ASSERT_FALSE(during.empty()) << "the launcher never looked";
  EXPECT_EQ(during, busy) << "no wait pointer while the run waited";
  QTest::qWait(300);
  EXPECT_EQ(PointerNow(), idle) << "the pointer stayed busy after the run";
  window.close();
}
} // namespace
} // namespace frontend
} // namespace kvx
