// Support of the search library's tests: the one Qt application of the test
// program (a QApplication on the offscreen platform, so the dialogs are real
// widgets), a scratch data and registry folder, the scripted message boxes,
// and a hand for the modal dialogs: it acts on the first one of a type shown.
#ifndef kvxLanscoutTestSupport_h
#define kvxLanscoutTestSupport_h

#include "kvxLanscoutForms.h"
#include "kvxLanscoutStrings.h"
#include "kvxScriptedMessageBoxes.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace kvx
{
namespace lanscout
{
namespace test
{
inline QApplication &Application()
{
  static int argc = 1;
  static char name[] = "Lanscout3Tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = []
  {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A fresh data root (KVX_DATA_DIR) and registry (KVX_REGISTRY_DIR) for one
// test, English texts and scripted message boxes while it lasts.
class DialogScope
{
public:
  DialogScope()
  {
    Application();
    char pattern[] = "/tmp/kvx-lanscout-dialogs-XXXXXX";
    char *made = mkdtemp(pattern);
    m_Root = made ? made : "";
    setenv("KVX_DATA_DIR", (m_Root + "/data").c_str(), 1);
    setenv("KVX_REGISTRY_DIR", (m_Root + "/registry").c_str(), 1);
    LanscoutStrings::SetLanguage(1);
    LanscoutForms::SetBoxes(&Boxes);
  }
  ~DialogScope()
  {
    LanscoutForms::SetBoxes(nullptr);
    unsetenv("KVX_DATA_DIR");
    unsetenv("KVX_REGISTRY_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(m_Root, ignored);
  }
  DialogScope(DialogScope const &) = delete;
  DialogScope &operator=(DialogScope const &) = delete;

  // The texts of the boxes shown so far.
  std::vector<std::string> Texts() const
  {
    std::vector<std::string> texts;
    for (auto const &box : Boxes.Shown)
      texts.push_back(box.Text);
    return texts;
  }

  forms::ScriptedMessageBoxes Boxes;

private:
  std::string m_Root;
};

// Calls act with the first visible top-level widget of type D once it is
// shown (a modal dialog's exec runs the loop that gets here).
template <class D> void WhenShown(std::function<void(D *)> act, int tries = 2000)
{
  QTimer::singleShot(1,
                     [act, tries]
                     {
                       for (QWidget *w : QApplication::topLevelWidgets())
                         if (auto *d = dynamic_cast<D *>(w); d && d->isVisible())
                         {
                           act(d);
                           return;
                         }
                       if (tries > 0)
                         WhenShown<D>(act, tries - 1);
                     });
}
} // namespace test
} // namespace lanscout
} // namespace kvx

#endif
