// The front end's start-up: whether the program may run (one instance,
// administrator rights, a string library, a profile), the interface
// language from the user's locale and the command line, the Java preload,
// the profile and the settings; and the work area the main window is kept
// inside. StartUp runs the steps in order and says whether the main window
// is to be shown.
//  - The user's language identifier comes from the locale of LC_ALL, else
//    LC_MESSAGES, else LANG: ja 1041, zh_CN 2052, zh_SG 4100, zh_TW 1028,
//    zh_HK 3076, anything else 1033.
//  - One instance: an flock on "Tandemtrim.lock" in the temporary root
//    ($KVX_TEMP_DIR, "%p" standing for the process id, else
//    $XDG_RUNTIME_DIR/kvx, else /tmp/kvx-<uid>).
//  - Administrator: effective user 0, or KVX_ASSUME_ADMIN=1.
//  - The preload runs "<JavaHome>/bin/java" by absolute path (JAVA_HOME,
//    else the JDK the build found) with the program folder's Prewarm.jar,
//    and is reaped when it ends.
//
//   kvx::frontend::SingleInstance instance;
//   if (kvx::frontend::StartUp(commandLine, instance) ==
//   kvx::frontend::StartUpResult::ShowMainWindow) ...
#ifndef kvxStartUp_h
#define kvxStartUp_h

#include "kvxMonitorList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kvx
{
namespace frontend
{
constexpr int LanguageEnglish = 0;
constexpr int LanguageJapanese = 1;
constexpr int LanguageChinese = 2;

// Stores the language (the settings record's) and the search library's
// language code: 1 English, 0 Japanese, 7 Chinese, 0x10000000 otherwise.
void SetLanguage(int language);
int32_t SearchLanguageCode();
// "ENG", "JPN", "CHI"; "ENG" for any other.
std::string LanguageCodeName(int language);
// 0, 1, 2 for "/L=EN", "/L=JP", "/L=ENG", "/L=JPN", "/L=CHI"; else -1. The
// argument is upper-cased by the caller.
int ParseLanguageOption(std::string const &argument);
// The user's default language identifier from the locale.
int32_t UserDefaultLangId();
// 1 for 1041, 2 for 2052 and 4100, else 0.
int LanguageOfLangId(int32_t langId);
// The language of the identifier, then of each argument in order (the
// later wins).
int ChooseLanguage(int32_t langId, std::vector<std::string> const &arguments);

// Loads the current language's catalog as the process's string library.
bool LoadStringLibrary();
bool FreeStringLibrary();

// The primary monitor's work area less 10 pixels on each side, in twips;
// the whole screen when there is no monitor.
forms::MonitorRect GetWorkArea();
// The window's top so that a window of that height ends inside the work
// area (moved up only).
int ArrangedTop(int top, int height);

bool IsUserAnAdmin();
// Replaces the effective-user half of the check (tests; null: geteuid() == 0).
void SetAdminQuery(bool (*query)());

// Holds the program's one-instance lock while it lives.
class SingleInstance
{
public:
  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(SingleInstance const &) = delete;
  SingleInstance &operator=(SingleInstance const &) = delete;

  // False when another process holds the lock.
  bool Acquire();
  static std::string LockPath();

private:
  int m_Fd = -1;
};

// The java program of the JavaHome folder.
std::string JavaProgram();
// Starts the preload; 0 when it cannot start (a line is logged). A thread
// reaps it when it ends.
pid_t StartJavaPreload();

enum class StartUpResult
{
  ShowMainWindow,
  End
};
// The start-up steps up to the main window, with the program's command
// line (arguments split as the front end splits them); `splash` shows the
// splash screen and returns when it has closed (none: no splash).
StartUpResult StartUp(std::string const &commandLine, SingleInstance &instance,
                      std::function<void()> const &splash = {});
// The command line of an argument vector: arguments holding blanks go in
// double quotes.
std::string JoinCommandLine(int argc, char **argv);
// Why Qt would find no display for the program (its one line), or "" when
// it can start: the platform of "-platform", else QT_QPA_PLATFORM, else X11
// or Wayland; xcb needs DISPLAY (a local server's socket must answer),
// wayland WAYLAND_DISPLAY; other platforms (offscreen, ...) need none.
std::string DisplayProblem(int argc, char **argv);
} // namespace frontend
} // namespace kvx

#endif
