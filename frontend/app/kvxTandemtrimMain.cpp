// Tandemtrim: the operator's front-end program. Start-up decides whether it
// may run and in which language; the program then lives in its main window.
#include "kvxStartUp.h"
#include "kvxStringLibrary.h"
#include "kvxfrmDropShadow.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
  std::string const commandLine = kvx::frontend::JoinCommandLine(argc, argv);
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
  QMainWindow window;
  window.setWindowTitle(QString::fromStdString(kvx::frontend::LoadResString(1)));
  window.show();
  int const code = application.exec();
  kvx::frontend::FreeStringLibrary();
  return code;
}
