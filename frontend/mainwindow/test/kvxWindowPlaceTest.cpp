// The main window keeps its place from start to start under a window
// manager that frames it: the settings keep the frame's top left, and the
// next start puts the frame there, not the client. The windows open in a
// child process on an X server with a reparenting window manager (evilwm).
#include "kvxQWTmain.h"
#include "kvxScriptedFormServices.h"
#include "kvxSettingsRecord.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxXvfbServer.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <spawn.h>

extern char **environ;

namespace kvx
{
namespace frontend
{
namespace
{
constexpr char const *ChildVariable = "KVX_WINDOW_PLACE_CHILD";

bool OnPath(std::string const &program)
{
  char const *path = std::getenv("PATH");
  std::string rest = path ? path : "";
  while (!rest.empty())
  {
    std::string const folder = rest.substr(0, rest.find(':'));
    rest = rest.find(':') == std::string::npos ? "" : rest.substr(rest.find(':') + 1);
    if (::access((folder + "/" + program).c_str(), X_OK) == 0)
    {
      return true;
    }
  }
  return false;
}

TEST(WindowPlace, TheMainWindowKeepsItsPlaceUnderAWindowManager)
{
  if (!OnPath("evilwm"))
  {
    GTEST_SKIP() << "evilwm is not installed (scripts/setup installs it)";
  }
  testing::XvfbServer server("1280x1024x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  pid_t manager = 0;
  // Xvfb has only its built-in core font for the manager.
  char const *wm[] = {"evilwm", "-fn", "fixed", nullptr};
  ASSERT_EQ(posix_spawnp(&manager, wm[0], nullptr, nullptr, const_cast<char **>(wm), environ), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string const self = std::filesystem::read_symlink("/proc/self/exe").string();
  char const *child[] = {self.c_str(), "--gtest_filter=WindowPlaceChild.*", nullptr};
  setenv(ChildVariable, "1", 1);
  setenv("KVX_TEST_QPA_PLATFORM", "xcb", 1);
  std::filesystem::create_directories(KVX_TEST_OUTPUT_DIR);
  testing::ChildLeakSuppressions leaks(std::string(KVX_TEST_OUTPUT_DIR) + "/WindowPlaceLeaks.supp");
  pid_t pid = 0;
  int const spawned =
      posix_spawn(&pid, child[0], nullptr, nullptr, const_cast<char **>(child), environ);
  unsetenv(ChildVariable);
  unsetenv("KVX_TEST_QPA_PLATFORM");
  int const status = spawned == 0 ? kvx::testing::WaitForChild(pid, 60) : -1;
  ::kill(manager, SIGTERM);
  ::waitpid(manager, nullptr, 0);
  ASSERT_EQ(spawned, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the window moved (see the output above)";
}

// The child: three starts of the window, each from the place the one
// before saved.
TEST(WindowPlaceChild, ThreeStarts)
{
  if (std::getenv(ChildVariable) == nullptr)
  {
    GTEST_SKIP() << "started by WindowPlace";
  }
  test::Application();
  test::ScratchFolder scratch;
  test::CatalogInUse catalog;
  ScriptedFormServices services;
  forms::Monitor monitor;
  monitor.Area = monitor.WorkArea = {0, 0, 1280, 1024};
  monitor.Primary = true;
  services.Monitors.List = {monitor};
  Settings() = SettingsRecord();
  Settings().DialogPosX = 300 * 15;
  Settings().DialogPosY = 364 * 15;
  // The manager may take a while to come up under load: a window of no
  // account first, until the manager frames it.
  {
    QWidget probe;
    probe.resize(200, 100);
    probe.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&probe));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.frameGeometry() != probe.geometry(); }, 20000))
        << "no frame: no window manager";
  }
  int framed = 0;
  for (int start = 0; start < 3; ++start)
  {
    QWTmain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The manager's frame (Qt learns of it late at times), then the
    // window's own correction.
    framed += QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 2000);
    static_cast<void>(QTest::qWaitFor(
        [&] { return window.frameGeometry().topLeft() == QPoint(300, 364); }, 5000));
    // and it stays there.
    QTest::qWait(300);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(300, 364)) << "start " << start;
    window.close();
    EXPECT_EQ(Settings().DialogPosX, 300 * 15) << "start " << start;
    EXPECT_EQ(Settings().DialogPosY, 364 * 15) << "start " << start;
  }
  // Qt does not always learn of the frame (then the frame is the client and
  // the check above says nothing); one start it does is the proof.
  EXPECT_GE(framed, 1) << "the manager framed the probe but not the window";
}
} // namespace
} // namespace frontend
} // namespace kvx
