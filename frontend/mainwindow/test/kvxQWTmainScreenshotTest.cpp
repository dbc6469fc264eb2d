// The program's main window on a real X server: start-up with a test
// profile, the search's selection dialog of the search library listing the
// two projectors of kvx-projsim, both ticked and connected there, the rows
// filled with them, the dialog and the window captured as PNGs. The capture
// runs in a child process of this test program, which starts its Qt
// application on the X server (the other tests' application is offscreen).
#include "kvxFormServices.h"
#include "kvxHelmlinkBinding.h"
#include "kvxLanscoutBinding.h"
#include "kvxLayoutCheck.h"
#include "kvxProfile.h"
#include "kvxQWTmain.h"
#include "kvxScriptedFormServices.h"
#include "kvxSearchDll.h"
#include "kvxSelectionDialogHand.h"
#include "kvxSettingsRecord.h"
#include "kvxStartUp.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxTestOutputFile.h"
#include "kvxXvfbServer.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace kvx
{
namespace frontend
{
namespace
{
constexpr char const *ChildVariable = "KVX_SCREENSHOT_PNG";

// A port the system has free now, for a socket of that type.
int FreePort(int type)
{
  int const fd = ::socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
  {
    port = ntohs(a.sin_port);
  }
  ::close(fd);
  return port;
}

// The selection dialog's picture, beside the window's and of the same process.
std::string SelectionPicture(std::string const &windowPng)
{
  std::string name = std::filesystem::path(windowPng).filename().string();
  name.replace(0, std::string("TandemtrimMainWindow").size(), "TandemtrimSelection");
  return (std::filesystem::path(windowPng).parent_path() / name).string();
}

bool Listening(char const *address, int port)
{
  int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = inet_addr(address);
  bool const ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

TEST(MainWindowScreenshot, TheProgramsWindowWithTwoSimulatedProjectors)
{
  testing::XvfbServer server("1280x1024x24");
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  int const port = FreePort(SOCK_STREAM);
  int const searchPort = FreePort(SOCK_DGRAM);
  std::string const portText = std::to_string(port);
  std::string const searchText = std::to_string(searchPort);
  char const *simulator[] = {KVX_PROJSIM_PROGRAM,
                             "--projectors",
                             "2",
                             "--address",
                             "127.0.0.61",
                             "--port",
                             portText.c_str(),
                             "--search-port",
                             searchText.c_str(),
                             nullptr};
  pid_t projsim = 0;
  ASSERT_EQ(posix_spawn(&projsim, simulator[0], nullptr, nullptr, const_cast<char **>(simulator),
                        environ),
            0);
  for (int i = 0; i < 100 && !Listening("127.0.0.62", port); ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // Names of this process's own: ctest runs this test on its own and inside
  // the program's whole run at once.
  std::string const png = testing::OwnOutputFile(KVX_TEST_OUTPUT_DIR, "TandemtrimMainWindow.png");
  std::string const selectionPng = SelectionPicture(png);
  std::filesystem::remove(selectionPng);
  std::string const self = std::filesystem::read_symlink("/proc/self/exe").string();
  char const *child[] = {self.c_str(), "--gtest_filter=MainWindowScreenshotChild.*", nullptr};
  int status = -1;
  int spawned = -1;
  {
    // The child reads its leak suppressions as it ends.
    testing::ChildLeakSuppressions leaks(std::string(KVX_TEST_OUTPUT_DIR) +
                                         "/TandemtrimLeaks.supp");
    setenv(ChildVariable, png.c_str(), 1);
    setenv("KVX_TEST_QPA_PLATFORM", "xcb", 1);
    setenv("KVX_SCREENSHOT_PORT", portText.c_str(), 1);
    setenv("KVX_SCREENSHOT_SEARCH_PORT", searchText.c_str(), 1);
    pid_t pid = 0;
    spawned = posix_spawn(&pid, child[0], nullptr, nullptr, const_cast<char **>(child), environ);
    for (char const *name : {ChildVariable, "KVX_TEST_QPA_PLATFORM", "KVX_SCREENSHOT_PORT",
                             "KVX_SCREENSHOT_SEARCH_PORT"})
    {
      unsetenv(name);
    }
    status = spawned == 0 ? kvx::testing::WaitForChild(pid, 120) : -1;
  }
  ::kill(projsim, SIGTERM);
  ::waitpid(projsim, nullptr, 0);
  ASSERT_EQ(spawned, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the window's checks failed (see the output above)";
  ASSERT_TRUE(std::filesystem::exists(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  ASSERT_TRUE(std::filesystem::exists(selectionPng));
  EXPECT_GT(std::filesystem::file_size(selectionPng), 1000u);
  testing::PublishOutputFile(png, KVX_TEST_OUTPUT_DIR, "TandemtrimMainWindow.png");
  testing::PublishOutputFile(selectionPng, KVX_TEST_OUTPUT_DIR, "TandemtrimSelection.png");
}

// The child: runs only when the test above starts it.
TEST(MainWindowScreenshotChild, StartSearchAndCapture)
{
  char const *png = std::getenv(ChildVariable);
  if (png == nullptr)
  {
    GTEST_SKIP() << "started by MainWindowScreenshot";
  }
  test::Application();
  test::ScratchFolder scratch;
  namespace fs = std::filesystem;
  fs::create_directories(scratch.File("program"));
  fs::create_directories(scratch.File("runtime"));
  fs::copy_file(std::string(KVX_CATALOG_DIR) + "/Tandemtrim.resources",
                scratch.File("program/Tandemtrim.resources"));
  scratch.Write("program/Profile.ini", std::string("[Header Info]\r\nMagicCode=") +
                                           ProfileMagicCode +
                                           "\r\nProfileVersion=2.10.5\r\n"
                                           "[Camera]\r\nCameraCount=1\r\nCamera1=Canon\r\n"
                                           "RegString1=Canon\r\n[Models]\r\n210402=VX-SIM\r\n");
  fs::create_symlink(KVX_LANSCOUT_LIBRARY, scratch.File("program/libLanscout3.so"));
  fs::create_symlink(KVX_HELMLINK_LIBRARY, scratch.File("program/libHelmlink.so"));
  // The simulated projectors answer on the loopback connection, on the
  // search port of this run.
  setenv("KVX_SEARCH_LOOPBACK", "1", 1);
  test::SetSearchPort(scratch.File("program/libLanscout3.so"),
                      std::atoi(std::getenv("KVX_SCREENSHOT_SEARCH_PORT")));
  SetProgramFolder(scratch.File("program"));
  setenv("KVX_TEMP_DIR", scratch.File("runtime").c_str(), 1);
  setenv("KVX_ASSUME_ADMIN", "1", 1);
  setenv("LC_ALL", "en_US.UTF-8", 1);
  setenv("JAVA_HOME", scratch.File("jdk").c_str(), 1);
  // Boxes are answered by script; the screens are the X server's.
  ScriptedFormServices services;
  FormServices::SetMonitorList(nullptr);

  SingleInstance instance;
  ASSERT_EQ(StartUp("", instance), StartUpResult::ShowMainWindow);
  for (ProjectorRow &row : Settings().Rows)
  {
    row.LANPort = std::getenv("KVX_SCREENSHOT_PORT");
  }
  Settings().AckTimeOut = 2000;
  {
    QWTmain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The operator's hand in the selection dialog: the loopback connection,
    // then both projectors ticked and connected, the dialog captured first.
    std::string const selectionPng = SelectionPicture(png);
    bool connected = false;
    QTimer hand;
    hand.setInterval(20);
    QObject::connect(&hand, &QTimer::timeout,
                     [&]
                     {
                       QWidget *dialog = test::SelectionWindow();
                       if (connected || dialog == nullptr || !test::OnLoopback(dialog))
                       {
                         return;
                       }
                       auto *rows = dialog->findChild<QTreeWidget *>();
                       if (!test::RowOf(rows, "127.0.0.61") || !test::RowOf(rows, "127.0.0.62"))
                       {
                         return;
                       }
                       QImage const shot = dialog->screen()->grabWindow(dialog->winId()).toImage();
                       EXPECT_TRUE(kvx::testing::NotBlank(shot))
                           << "the captured selection dialog is blank";
                       EXPECT_TRUE(shot.save(QString::fromStdString(selectionPng), "PNG"));
                       connected = test::TickAndConnect(dialog, {"127.0.0.61", "127.0.0.62"});
                     });
    hand.start();
    // At the latest the search ends as with Esc on the host form.
    QTimer::singleShot(30000, &hand,
                       []
                       {
                         for (QWidget *top : QApplication::topLevelWidgets())
                         {
                           if (top->objectName() == "frmLanscoutCallDlg" && top->isVisible())
                           {
                             static_cast<QDialog *>(top)->reject();
                           }
                         }
                       });
    window.menu_opt_setting_Click();
    hand.stop();
    EXPECT_TRUE(connected) << "the selection dialog never listed both projectors";
    EXPECT_TRUE(Search().Connected);
    std::string rows[2];
    for (int r = 0; r < 2; ++r)
    {
      for (int p = 0; p < 4; ++p)
      {
        rows[r] += (p ? "." : "") + window.txtIpInp(4 * r + p)->text().toStdString();
      }
    }
    EXPECT_EQ(rows[0], "127.0.0.61");
    EXPECT_EQ(rows[1], "127.0.0.62");
    EXPECT_TRUE(window.txtIpInp(8)->text().isEmpty());
    EXPECT_EQ(window.windowTitle().toStdString(), "Tandemtrim");
    QTest::qWait(300);
    // Every widget whole on the X server's fonts too.
    for (std::string const &problem : forms::LayoutCheck::Problems(&window))
    {
      ADD_FAILURE() << problem;
    }
    QPixmap const shot = window.screen()->grabWindow(window.winId());
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(png, "PNG"));
    QImage const image = shot.toImage();
    EXPECT_GE(image.width(), 300);
    EXPECT_TRUE(kvx::testing::NotBlank(image)) << "the captured window is blank";
    for (std::string const &message :
         [&services]
         {
           std::vector<std::string> texts;
           for (auto const &box : services.Boxes.Shown)
           {
             texts.push_back(box.Text);
           }
           return texts;
         }())
    {
      ADD_FAILURE() << "message shown: " << message;
    }
    window.close();
  }
  Lanscout3::Unbind();
  Helmlink::Unbind();
  FreeStringLibrary();
  SetProgramFolder("");
}
} // namespace
} // namespace frontend
} // namespace kvx
