// kvx::UninstallLauncher is the work of the program Unwinder: it starts the
// installation's uninstaller ("uninst" in the folder the installer wrote as
// TARGETDIR of HKEY_LOCAL_MACHINE\Software\Quorvane Display\Calibration)
// and reports the exit code of the copy "Au_" that the uninstaller hands its
// work to. The copy is not the launcher's child, so the launcher is a child
// subreaper: once "uninst" has ended, the copy is re-parented to it, and only
// such a descendant of its own is waited for.
//
// Codes: -3 no (or an over-long) folder, nothing started; -1 "uninst"
// cannot be started; -2 no copy within 50 rounds of RoundMs() (100 ms;
// KVX_UNWINDER_ROUND_MS shortens it for tests); the errno of a failed wait;
// otherwise the copy's own exit code (128 + signal when it was killed).
//
//   return kvx::UninstallLauncher().Run();
#ifndef kvxUninstallLauncher_h
#define kvxUninstallLauncher_h

#include <string>
#include <sys/types.h>

namespace kvx
{
class UninstallLauncher
{
public:
  static constexpr int NoFolder = -3;
  static constexpr int CannotStart = -1;
  static constexpr int NoCopy = -2;
  static constexpr int Rounds = 50;

  // The installation folder, "" when the key or value is missing or the
  // folder is longer than 255 characters.
  static std::string InstallFolder();
  // The length of one search round in milliseconds.
  static int RoundMs();

  int Run();

private:
  // The copy, once it is the launcher's own child; 0 while none is.
  static pid_t FindCopy();
  static int WaitForCopy(pid_t copy);
};
} // namespace kvx

#endif
