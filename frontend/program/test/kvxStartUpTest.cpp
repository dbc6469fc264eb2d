#include "kvxStartUp.h"
#include "kvxFormServices.h"
#include "kvxProfile.h"
#include "kvxScriptedFormServices.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxStringLibrary.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxinifile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace kvx
{
namespace frontend
{
namespace
{
// Sets or removes environment variables for a scope.
class Environment
{
public:
  ~Environment()
  {
    for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
    {
      if (it->second.first)
      {
        setenv(it->first.c_str(), it->second.second.c_str(), 1);
      }
      else
      {
        unsetenv(it->first.c_str());
      }
    }
  }
  void Set(std::string const &name, char const *value)
  {
    char const *old = std::getenv(name.c_str());
    m_Saved.push_back({name, {old != nullptr, old ? old : ""}});
    if (value)
    {
      setenv(name.c_str(), value, 1);
    }
    else
    {
      unsetenv(name.c_str());
    }
  }

private:
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_Saved;
};

bool NotAdmin()
{
  return false;
}

TEST(StartUp, LanguageFromTheLocale)
{
  struct Case
  {
    char const *All;
    char const *Messages;
    char const *Lang;
    int32_t Id;
  };
  for (Case const &c : std::vector<Case>{{"ja_JP.UTF-8", nullptr, nullptr, 1041},
                                         {"", "zh_CN.UTF-8", "ja_JP", 2052},
                                         {nullptr, nullptr, "zh_SG", 4100},
                                         {nullptr, nullptr, "zh_TW.Big5", 1028},
                                         {nullptr, nullptr, "zh_HK", 3076},
                                         {"de_DE.UTF-8", nullptr, "ja_JP", 1033},
                                         {nullptr, nullptr, nullptr, 1033},
                                         {"C", nullptr, nullptr, 1033}})
  {
    Environment env;
    env.Set("LC_ALL", c.All);
    env.Set("LC_MESSAGES", c.Messages);
    env.Set("LANG", c.Lang);
    EXPECT_EQ(UserDefaultLangId(), c.Id) << (c.All ? c.All : "-") << " " << (c.Lang ? c.Lang : "-");
  }
  EXPECT_EQ(LanguageOfLangId(1041), LanguageJapanese);
  EXPECT_EQ(LanguageOfLangId(2052), LanguageChinese);
  EXPECT_EQ(LanguageOfLangId(4100), LanguageChinese);
  EXPECT_EQ(LanguageOfLangId(1028), LanguageEnglish);
  EXPECT_EQ(LanguageOfLangId(3076), LanguageEnglish);
}

TEST(StartUp, LanguageFromTheCommandLine)
{
  struct Case
  {
    int32_t Id;
    std::vector<std::string> Arguments;
    int Language;
  };
  for (Case const &c : std::vector<Case>{{1041, {}, LanguageJapanese},
                                         {4100, {"/e"}, LanguageEnglish},
                                         {1033, {"/L=CHI", "-J"}, LanguageJapanese},
                                         {1033, {"-J", "/L=CHI"}, LanguageChinese},
                                         {1041, {"/L=EN"}, LanguageEnglish},
                                         {1041, {"/L=ENG"}, LanguageEnglish},
                                         {1033, {"/l=jp"}, LanguageJapanese},
                                         {1033, {"/L=JPN"}, LanguageJapanese},
                                         {1041, {"/L=DE"}, LanguageJapanese},
                                         {1033, {"J", "/JP", "-e"}, LanguageEnglish}})
  {
    EXPECT_EQ(ChooseLanguage(c.Id, c.Arguments), c.Language) << c.Id;
  }
  EXPECT_EQ(LanguageCodeName(7), "ENG");

  for (auto [language, code] : std::vector<std::pair<int, int32_t>>{
           {LanguageEnglish, 1}, {LanguageJapanese, 0}, {LanguageChinese, 7}, {5, 0x10000000}})
  {
    SetLanguage(language);
    EXPECT_EQ(SearchLanguageCode(), code);
    EXPECT_EQ(Settings().Language, language);
  }
  SetLanguage(LanguageEnglish);
}

// A scratch program folder with the catalogs and a profile, the scripted
// dialog services, an administrator and an English user.
class StartUpTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    namespace fs = std::filesystem;
    for (std::string const culture : {"", "ja-JP/", "zh-CHS/"})
    {
      fs::create_directories(m_Scratch.File("program/" + culture));
      fs::copy_file(std::string(KVX_CATALOG_DIR) + "/" + culture + "Tandemtrim.resources",
                    m_Scratch.File("program/" + culture + "Tandemtrim.resources"));
    }
    m_Scratch.Write("program/Profile.ini", std::string("[Header Info]\r\nMagicCode=") +
                                               ProfileMagicCode +
                                               "\r\nProfileVersion=2.10.5\r\n"
                                               "[Camera]\r\nCameraCount=1\r\nCamera1=First\r\n"
                                               "[Models]\r\n112233=Model B\r\n");
    SetProgramFolder(m_Scratch.File("program"));
    m_Env.Set("KVX_TEMP_DIR", m_Scratch.File("runtime").c_str());
    m_Env.Set("LC_ALL", "en_US.UTF-8");
    m_Env.Set("KVX_ASSUME_ADMIN", "1");
    m_Env.Set("JAVA_HOME", m_Scratch.File("jdk").c_str());
    m_Folder = std::filesystem::current_path().string();
  }
  void TearDown() override
  {
    std::filesystem::current_path(m_Folder);
    SetProgramFolder("");
    SetAdminQuery(nullptr);
    FreeStringLibrary();
    SetLanguage(LanguageEnglish);
  }

  StartUpResult Run(std::string const &commandLine = "")
  {
    SingleInstance instance;
    return StartUp(commandLine, instance);
  }

  std::vector<std::string> Texts() const
  {
    std::vector<std::string> texts;
    for (auto const &box : m_Services.Boxes.Shown)
    {
      texts.push_back(box.Text);
    }
    return texts;
  }

  test::ScratchFolder m_Scratch;
  ScriptedFormServices m_Services;
  Environment m_Env;
  std::string m_Folder;
};

TEST_F(StartUpTest, JapaneseUserGetsTheJapaneseCatalog)
{
  m_Env.Set("LC_ALL", "ja_JP.UTF-8");
  EXPECT_EQ(Run(), StartUpResult::ShowMainWindow);
  EXPECT_EQ(Settings().Language, LanguageJapanese);
  EXPECT_EQ(SearchLanguageCode(), 0);
  EXPECT_EQ(LoadResString(111), "MS UI Gothic");
  EXPECT_TRUE(Texts().empty());
  // The program folder became the current folder.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(m_Scratch.File("program")));
}

TEST_F(StartUpTest, QuotedArgumentIsOneArgument)
{
  EXPECT_EQ(Run("/L=CHI -J"), StartUpResult::ShowMainWindow);
  EXPECT_EQ(Settings().Language, LanguageJapanese);
  FreeStringLibrary();
  // Quoted, the two are one argument that names no language.
  EXPECT_EQ(Run("\"/L=CHI -J\""), StartUpResult::ShowMainWindow);
  EXPECT_EQ(Settings().Language, LanguageEnglish);
  EXPECT_EQ(Run("\"/L=JP\""), StartUpResult::ShowMainWindow);
  EXPECT_EQ(Settings().Language, LanguageJapanese);
}

TEST_F(StartUpTest, MissingCultureFolderEndsWithoutFallingBack)
{
  std::filesystem::remove_all(m_Scratch.File("program/zh-CHS"));
  m_Env.Set("LC_ALL", "zh_CN.UTF-8");
  EXPECT_EQ(Run(), StartUpResult::End);
  ASSERT_EQ(m_Services.Boxes.Shown.size(), 1u);
  EXPECT_EQ(m_Services.Boxes.Shown[0].Text, "This application has failed in initialization.\r\n"
                                            "Re-installing the application may fix this problem.");
  EXPECT_EQ(m_Services.Boxes.Shown[0].Title, "Tandemtrim");
  EXPECT_EQ(m_Services.Boxes.Shown[0].Style, 16);
  EXPECT_EQ(GetStringLibrary(), nullptr);
}

TEST_F(StartUpTest, SecondInstanceEndsSilently)
{
  SingleInstance first;
  ASSERT_TRUE(first.Acquire());
  EXPECT_EQ(Run(), StartUpResult::End);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(GetStringLibrary(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(StartUpTest, SecondProgramEndsAtOnce)
{
  // The program itself, while this process holds the lock of the same
  // runtime folder.
  SingleInstance first;
  ASSERT_TRUE(first.Acquire());
  char program[] = KVX_TANDEMTRIM_PROGRAM;
  char *argv[] = {program, nullptr};
  m_Env.Set("QT_QPA_PLATFORM", "offscreen");
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
  int status = -1;
  for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!WIFEXITED(status))
  {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the second program did not end";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(StartUpTest, WithoutADisplayTheProgramSaysSoInOneLine)
{
  struct Case
  {
    char const *Platform;
    char const *Display;
    char const *Wayland;
    char const *Argument; // after "-platform"
    bool Starts;
  };
  Case const cases[] = {
      {nullptr, nullptr, nullptr, nullptr, false},
      {"", "", "", nullptr, false},
      {"offscreen", nullptr, nullptr, nullptr, true},
      {"minimal", nullptr, nullptr, nullptr, true},
      {"xcb", nullptr, "wayland-0", nullptr, false},
      {nullptr, nullptr, "wayland-0", nullptr, true},
      {"wayland", ":0", nullptr, nullptr, false},
      {nullptr, "remote:0", nullptr, nullptr, true}, // left to Qt
      {nullptr, ":9876", nullptr, nullptr, false},   // no such server
      {nullptr, nullptr, nullptr, "offscreen", true},
      {"offscreen", nullptr, nullptr, "xcb", false},
  };
  for (Case const &c : cases)
  {
    Environment env;
    env.Set("QT_QPA_PLATFORM", c.Platform);
    env.Set("DISPLAY", c.Display);
    env.Set("WAYLAND_DISPLAY", c.Wayland);
    char name[] = "Tandemtrim", option[] = "-platform";
    std::string argument = c.Argument ? c.Argument : "";
    char *argv[] = {name, option, argument.data(), nullptr};
    std::string const problem = DisplayProblem(c.Argument ? 3 : 1, argv);
    EXPECT_EQ(problem.empty(), c.Starts)
        << (c.Platform ? c.Platform : "-") << " " << (c.Display ? c.Display : "-") << " "
        << (c.Wayland ? c.Wayland : "-") << " " << argument << ": " << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }

  // The program itself: one line on its error output, exit 1, no abort.
  m_Env.Set("QT_QPA_PLATFORM", nullptr);
  m_Env.Set("DISPLAY", nullptr);
  m_Env.Set("WAYLAND_DISPLAY", nullptr);
  std::string const errors = m_Scratch.File("errors.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  char program[] = KVX_TANDEMTRIM_PROGRAM;
  char *argv[] = {program, nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  for (int i = 0; i < 300 && waitpid(pid, &status, WNOHANG) == 0; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!WIFEXITED(status))
  {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the program did not end by itself";
  }
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::ifstream in(errors);
  std::string first, more;
  std::getline(in, first);
  EXPECT_NE(first.find("no display"), std::string::npos) << first;
  EXPECT_FALSE(std::getline(in, more)) << more;
}

TEST_F(StartUpTest, NotAnAdministratorEnds)
{
  m_Env.Set("KVX_ASSUME_ADMIN", nullptr);
  SetAdminQuery(NotAdmin);
  EXPECT_FALSE(IsUserAnAdmin());
  EXPECT_EQ(Run(), StartUpResult::End);
  ASSERT_EQ(m_Services.Boxes.Shown.size(), 1u);
  EXPECT_EQ(m_Services.Boxes.Shown[0].Text, "Tandemtrim operates only by administrator authority.");
  EXPECT_EQ(m_Services.Boxes.Shown[0].Title, "Tandemtrim");
  EXPECT_EQ(m_Services.Boxes.Shown[0].Style, 48);
  EXPECT_EQ(GetStringLibrary(), nullptr);

  m_Env.Set("KVX_ASSUME_ADMIN", "1");
  EXPECT_TRUE(IsUserAnAdmin());
}

TEST_F(StartUpTest, MissingProfileEnds)
{
  std::filesystem::remove(m_Scratch.File("program/Profile.ini"));
  EXPECT_EQ(Run(), StartUpResult::End);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Failed to load the Profile.ini file."});
  EXPECT_EQ(GetStringLibrary(), nullptr);
}

TEST_F(StartUpTest, JavaPreloadRunsByAbsolutePathAndIsReaped)
{
  // Without a java start-up goes on.
  EXPECT_EQ(StartJavaPreload(), 0);
  EXPECT_EQ(Run(), StartUpResult::ShowMainWindow);

  std::filesystem::create_directories(m_Scratch.File("jdk/bin"));
  m_Scratch.Write("jdk/bin/java", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n");
  chmod(m_Scratch.File("jdk/bin/java").c_str(), 0700);
  EXPECT_EQ(JavaProgram(), m_Scratch.File("jdk/bin/java"));
  pid_t const pid = StartJavaPreload();
  ASSERT_GT(pid, 0);
  // Reaped: the process is gone from the table, not left as a zombie.
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gone = kill(pid, 0) != 0;
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(m_Scratch.Read("jdk/bin/java.args"),
            "-jar\n-Xms128m\n-Xmx128m\n" + m_Scratch.File("program/Prewarm.jar") + "\n");
}

TEST_F(StartUpTest, WindowBelowTheWorkAreaMovesUp)
{
  forms::Monitor monitor;
  monitor.Area = {0, 0, 1024, 768};
  monitor.WorkArea = {0, 0, 1024, 728};
  monitor.Primary = true;
  m_Services.Monitors.List = {monitor};
  forms::MonitorRect const work = GetWorkArea();
  EXPECT_EQ(work.Left, 150);
  EXPECT_EQ(work.Top, 150);
  EXPECT_EQ(work.Right, 1014 * 15);
  EXPECT_EQ(work.Bottom, 718 * 15);
  EXPECT_EQ(ArrangedTop(9000, 5000), 718 * 15 - 5000);
  EXPECT_EQ(ArrangedTop(1000, 5000), 1000);
  m_Services.Monitors.List.clear();
  EXPECT_EQ(GetWorkArea().Bottom, 0);
}
} // namespace
} // namespace frontend
} // namespace kvx
