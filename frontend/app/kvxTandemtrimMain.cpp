// Tandemtrim: the operator's front-end program. Start-up decides whether it
// may run and in which language; the program then lives in its main window.
#include "kvxQWTmain.h"
#include "kvxStartUp.h"
#include "kvxfrmDropShadow.h"

#include <QApplication>

#include <iostream>

int main(int argc, char **argv)
{
  std::string const commandLine = kvx::frontend::JoinCommandLine(argc, argv);
  // Qt aborts without a display; say so in one line instead.
  if (std::string const problem = kvx::frontend::DisplayProblem(argc, argv); !problem.empty())
  {
    std::cerr << problem << "\n";
    return 1;
  }
  QApplication application(argc, argv);
  kvx::frontend::SingleInstance instance;
  auto splash = []
  {
    kvx::frontend::frmDropShadow shadow;
    shadow.SetAlphaParameter(100);
    shadow.exec();
  };
  if (kvx::frontend::StartUp(commandLine, instance, splash) !=
      kvx::frontend::StartUpResult::ShowMainWindow)
  {
    return 0;
  }
  kvx::frontend::QWTmain window;
  window.show();
  int const code = application.exec();
  kvx::frontend::FreeStringLibrary();
  return code;
}
