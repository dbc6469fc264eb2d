// Unwinder: starts the installation's uninstaller and ends with the exit
// code of the copy it hands its work to (see kvxUninstallLauncher.h). It
// reads no command line and opens no window; one line on standard error
// says how it ended, for whoever started it from a terminal.
#include "kvxUninstallLauncher.h"

#include <cstdio>

int main()
{
  int const code = kvx::UninstallLauncher().Run();
  switch (code)
  {
  case kvx::UninstallLauncher::NoFolder:
    std::fprintf(stderr, "Unwinder: no installation folder (TARGETDIR of HKEY_LOCAL_MACHINE\\"
                         "Software\\Quorvane Display\\Calibration): nothing started\n");
    break;
  case kvx::UninstallLauncher::CannotStart:
    std::fprintf(stderr, "Unwinder: the uninstaller uninst of the installation folder could "
                         "not be started\n");
    break;
  case kvx::UninstallLauncher::NoCopy:
    std::fprintf(stderr, "Unwinder: the uninstaller handed its work to no copy Au_ within "
                         "about five seconds\n");
    break;
  default:
    std::fprintf(stderr, "Unwinder: the uninstaller's copy Au_ ended with %d\n", code);
    break;
  }
  return code;
}
