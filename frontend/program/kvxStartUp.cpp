#include "kvxStartUp.h"

#include "kvxFormServices.h"
#include "kvxMessageBoxes.h"
#include "kvxProfile.h"
#include "kvxResultCodes.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxStringLibrary.h"
#include "kvxVMKmsg.h"
#include "kvxVMKsub.h"
#include "kvxclsLoadString.h"
#include "kvxinifile.h"
#include "kvxvrtfile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

#ifndef KVX_BUILD_JAVA_HOME
#define KVX_BUILD_JAVA_HOME ""
#endif

namespace kvx
{
namespace frontend
{
namespace
{
int32_t g_SearchLanguageCode = 1;
bool (*g_AdminQuery)() = nullptr;

constexpr char const *InitializationFailed = "This application has failed in initialization.\r\n"
                                             "Re-installing the application may fix this problem.";

std::string Upper(std::string text)
{
  for (char &c : text)
  {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string TemporaryRoot()
{
  std::string root;
  if (char const *env = std::getenv("KVX_TEMP_DIR"); env && *env)
  {
    root = env;
    std::string const pid = std::to_string(static_cast<long>(getpid()));
    for (size_t at = root.find("%p"); at != std::string::npos; at = root.find("%p", at))
    {
      root.replace(at, 2, pid);
      at += pid.size();
    }
  }
  else if (char const *xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
  {
    root = std::string(xdg) + "/kvx";
  }
  else
  {
    root = "/tmp/kvx-" + std::to_string(static_cast<unsigned long>(getuid()));
  }
  return root;
}
} // namespace

void SetLanguage(int language)
{
  Settings().Language = language;
  switch (language)
  {
  case LanguageEnglish:
    g_SearchLanguageCode = 1;
    break;
  case LanguageJapanese:
    g_SearchLanguageCode = 0;
    break;
  case LanguageChinese:
    g_SearchLanguageCode = 7;
    break;
  default:
    g_SearchLanguageCode = 0x10000000;
    break;
  }
}

int32_t SearchLanguageCode()
{
  return g_SearchLanguageCode;
}

std::string LanguageCodeName(int language)
{
  switch (language)
  {
  case LanguageJapanese:
    return "JPN";
  case LanguageChinese:
    return "CHI";
  default:
    return "ENG";
  }
}

int ParseLanguageOption(std::string const &argument)
{
  if (argument == "/L=EN")
  {
    return LanguageEnglish;
  }
  if (argument == "/L=JP")
  {
    return LanguageJapanese;
  }
  for (int language : {LanguageEnglish, LanguageJapanese, LanguageChinese})
  {
    if (argument == "/L=" + LanguageCodeName(language))
    {
      return language;
    }
  }
  return -1;
}

int32_t UserDefaultLangId()
{
  std::string locale;
  for (char const *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
  {
    if (char const *value = std::getenv(name); value && *value)
    {
      locale = value;
      break;
    }
  }
  // "ja_JP.UTF-8@x" -> "ja_JP".
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::string const language = locale.substr(0, locale.find('_'));
  std::string const territory =
      locale.find('_') == std::string::npos ? "" : locale.substr(locale.find('_') + 1);
  if (language == "ja")
  {
    return 1041;
  }
  if (language == "zh")
  {
    if (territory == "CN")
    {
      return 2052;
    }
    if (territory == "SG")
    {
      return 4100;
    }
    if (territory == "TW")
    {
      return 1028;
    }
    if (territory == "HK")
    {
      return 3076;
    }
  }
  return 1033;
}

int LanguageOfLangId(int32_t langId)
{
  if (langId == 1041)
  {
    return LanguageJapanese;
  }
  if (langId == 2052 || langId == 4100)
  {
    return LanguageChinese;
  }
  return LanguageEnglish;
}

int ChooseLanguage(int32_t langId, std::vector<std::string> const &arguments)
{
  int language = LanguageOfLangId(langId);
  for (std::string const &original : arguments)
  {
    std::string const argument = Upper(original);
    if (!argument.empty() && (argument[0] == '-' || argument[0] == '/'))
    {
      std::string const rest = argument.substr(1);
      if (rest == "J")
      {
        language = LanguageJapanese;
      }
      else if (rest == "E")
      {
        language = LanguageEnglish;
      }
    }
    if (int const option = ParseLanguageOption(argument); option != -1)
    {
      language = option;
    }
  }
  return language;
}

bool LoadStringLibrary()
{
  auto library = std::make_unique<clsLoadString>();
  bool const loaded = library->LoadResDll(StringLibraryPath(Settings().Language));
  SetStringLibrary(std::move(library));
  return loaded;
}

bool FreeStringLibrary()
{
  if (clsLoadString *library = GetStringLibrary())
  {
    library->FreeResDll();
    SetStringLibrary(nullptr);
  }
  return true;
}

forms::MonitorRect GetWorkArea()
{
  forms::MonitorList &monitors = FormServices::MonitorList();
  int const tx = monitors.TwipsPerPixelX();
  int const ty = monitors.TwipsPerPixelY();
  for (forms::Monitor const &monitor : monitors.Monitors())
  {
    if (monitor.Primary)
    {
      forms::MonitorRect const &w = monitor.WorkArea;
      return {(w.Left + 10) * tx, (w.Top + 10) * ty, (w.Right - 10) * tx, (w.Bottom - 10) * ty};
    }
  }
  forms::MonitorRect screen;
  std::vector<forms::Monitor> const all = monitors.Monitors();
  if (!all.empty())
  {
    screen.Right = all.front().Area.Width() * tx;
    screen.Bottom = all.front().Area.Height() * ty;
  }
  return screen;
}

int ArrangedTop(int top, int height)
{
  forms::MonitorRect const work = GetWorkArea();
  return top + height > work.Bottom ? work.Bottom - height : top;
}

bool IsUserAnAdmin()
{
  if (char const *assume = std::getenv("KVX_ASSUME_ADMIN"); assume && std::string(assume) == "1")
  {
    return true;
  }
  return g_AdminQuery ? g_AdminQuery() : geteuid() == 0;
}

void SetAdminQuery(bool (*query)())
{
  g_AdminQuery = query;
}

SingleInstance::~SingleInstance()
{
  if (m_Fd >= 0)
  {
    close(m_Fd);
  }
}

std::string SingleInstance::LockPath()
{
  return TemporaryRoot() + "/Tandemtrim.lock";
}

bool SingleInstance::Acquire()
{
  if (m_Fd >= 0)
  {
    return true;
  }
  std::string const root = TemporaryRoot();
  mkdir(root.c_str(), 0700);
  struct stat info
  {
  };
  // A root that is a link or another user's is refused: the lock could be
  // held or removed by someone else.
  if (lstat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
  {
    std::cerr << "Tandemtrim: the runtime folder " << root
              << " is missing, not a folder or not the user's; no single-instance lock\n";
    return true;
  }
  int const fd = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
  {
    std::cerr << "Tandemtrim: the lock file " << LockPath() << " cannot be opened\n";
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0)
  {
    close(fd);
    return false;
  }
  m_Fd = fd;
  return true;
}

std::string JavaProgram()
{
  std::string home;
  if (char const *env = std::getenv("JAVA_HOME"); env && *env)
  {
    home = env;
  }
  else
  {
    home = KVX_BUILD_JAVA_HOME;
  }
  if (home.empty())
  {
    return "";
  }
  return AddTrailingSeparator(home) + "bin/java";
}

pid_t StartJavaPreload()
{
  std::string java = JavaProgram();
  std::string jar = ProgramFolderPath("Prewarm.jar");
  std::vector<std::string> arguments = {java, "-jar", "-Xms128m", "-Xmx128m", jar};
  std::vector<char *> argv;
  for (std::string &argument : arguments)
  {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  int const error = java.empty()
                        ? ENOENT
                        : posix_spawn(&pid, java.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0)
  {
    std::cerr << "Tandemtrim: the Java preload " << (java.empty() ? "(no JavaHome)" : java)
              << " cannot be started (errno " << error << ")\n";
    return 0;
  }
  std::thread(
      [pid]
      {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
      })
      .detach();
  return pid;
}

StartUpResult StartUp(std::string const &commandLine, SingleInstance &instance,
                      std::function<void()> const &splash)
{
  if (!instance.Acquire())
  {
    return StartUpResult::End;
  }
  std::string const folder = ProgramFolderPath("");
  if (chdir(folder.c_str()) != 0)
  {
    std::cerr << "Tandemtrim: cannot change to the program folder " << folder << "\n";
  }
  StartJavaPreload();
  ResetStackData();
  ResetSettings();

  SetLanguage(ChooseLanguage(UserDefaultLangId(), SplitCommandLine(commandLine, 10)));

  if (!LoadStringLibrary())
  {
    FormServices::MessageBoxes().Show(InitializationFailed, "Tandemtrim",
                                      forms::MessageBoxes::IconCritical);
    FreeStringLibrary();
    return StartUpResult::End;
  }
  if (!IsUserAnAdmin())
  {
    ShowMessageId(285, forms::MessageBoxes::IconExclamation);
    FreeStringLibrary();
    return StartUpResult::End;
  }
  if (LoadProfileVersion(true, true) == code::ProfileMissing)
  {
    FreeStringLibrary();
    return StartUpResult::End;
  }
  if (splash)
  {
    splash();
  }
  int32_t const camera = LoadCameraProfile(true, true);
  if (camera == code::ProfileMissing || camera == code::ProfileCorrupted)
  {
    ClearModelProfile();
  }
  else
  {
    LoadModelProfile(true, true);
  }
  LoadSettings();
  if (Settings().DemoMode == 1)
  {
    SetDemoSettings();
  }
  return StartUpResult::ShowMainWindow;
}

namespace
{
// Whether the X server of a local DISPLAY (":N", "unix:N") takes a
// connection; a remote one is left to Qt.
bool XServerAnswers(std::string const &display)
{
  std::string number = display;
  if (number.rfind("unix:", 0) == 0)
  {
    number = number.substr(4);
  }
  if (number.empty() || number[0] != ':')
  {
    return true;
  }
  number = number.substr(1, number.find('.') == std::string::npos ? std::string::npos
                                                                  : number.find('.') - 1);
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  std::string const path = "/tmp/.X11-unix/X" + number;
  if (path.size() >= sizeof where.sun_path)
  {
    return false;
  }
  std::copy(path.begin(), path.end(), where.sun_path);
  int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
  {
    return true;
  }
  bool answers = ::connect(fd, reinterpret_cast<sockaddr const *>(&where), sizeof where) == 0;
  ::close(fd);
  if (!answers)
  {
    // The server's abstract socket of the same name.
    int const abstract = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un hidden{};
    hidden.sun_family = AF_UNIX;
    std::copy(path.begin(), path.end(), hidden.sun_path + 1);
    socklen_t const size =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    answers = abstract >= 0 &&
              ::connect(abstract, reinterpret_cast<sockaddr const *>(&hidden), size) == 0;
    if (abstract >= 0)
    {
      ::close(abstract);
    }
  }
  return answers;
}
} // namespace

std::string DisplayProblem(int argc, char **argv)
{
  std::string platform;
  if (char const *chosen = std::getenv("QT_QPA_PLATFORM"))
  {
    platform = chosen;
  }
  for (int i = 1; i + 1 < argc; ++i)
  {
    if (std::string(argv[i]) == "-platform")
    {
      platform = argv[i + 1];
    }
  }
  platform = platform.substr(0, platform.find_first_of(":;"));
  char const *x = std::getenv("DISPLAY");
  char const *wayland = std::getenv("WAYLAND_DISPLAY");
  bool const hasX = x != nullptr && *x != 0;
  bool const hasWayland = wayland != nullptr && *wayland != 0;
  std::string const none = "Tandemtrim: no display to open its windows on (set DISPLAY or "
                           "WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen)";
  if (platform.empty())
  {
    if (hasWayland)
    {
      return "";
    }
    platform = "xcb";
  }
  if (platform == "xcb")
  {
    if (!hasX)
    {
      return none;
    }
    return XServerAnswers(x) ? ""
                             : "Tandemtrim: the X display " + std::string(x) + " does not answer";
  }
  if (platform.rfind("wayland", 0) == 0 && !hasWayland)
  {
    return none;
  }
  return "";
}

std::string JoinCommandLine(int argc, char **argv)
{
  std::string line;
  for (int i = 1; i < argc; ++i)
  {
    std::string const argument = argv[i];
    if (!line.empty())
    {
      line += ' ';
    }
    line += argument.find_first_of(" \t") == std::string::npos ? argument : "\"" + argument + "\"";
  }
  return line;
}
} // namespace frontend
} // namespace kvx
