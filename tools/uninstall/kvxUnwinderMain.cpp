// Unwinder: starts the installation's uninstaller and ends with the exit
// code of the copy it hands its work to (see kvxUninstallLauncher.h). It
// reads no command line and shows nothing.
#include "kvxUninstallLauncher.h"

int main()
{
  return kvx::UninstallLauncher().Run();
}
