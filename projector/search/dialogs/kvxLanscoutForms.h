// kvx::lanscout::LanscoutForms holds the message-box service of the
// library's dialogs (Qt message boxes, or the tests' scripted ones) and
// shows the library's messages through it: title and text from the catalog,
// OK and no icon for a message, Yes and No with the question icon for a
// question.
//
//   LanscoutForms::Message(11010, 11000);            // "An invalid address ..."
//   if (LanscoutForms::Ask(11536, 11534)) ...        // "... Overwrite?"
#ifndef kvxLanscoutForms_h
#define kvxLanscoutForms_h

#include "kvxMessageBoxes.h"

#include <QFont>

namespace kvx
{
namespace lanscout
{
class LanscoutForms
{
public:
  static forms::MessageBoxes &Boxes();
  // The tests' boxes; null gives the Qt ones back.
  static void SetBoxes(forms::MessageBoxes *boxes);

  static void Message(int titleId, int textId);
  // True for Yes.
  static bool Ask(int titleId, int textId);
  // The dialogs' font in the current language: "ＭＳ Ｐゴシック" 9 points in
  // Japanese, "MS Shell Dlg" in English (Qt's nearest face where the machine
  // lacks them).
  static QFont DialogFont(int englishPoints = 9);
  // Whether widgets can be made here (a QApplication, on its thread).
  static bool WidgetsAvailable();
};
} // namespace lanscout
} // namespace kvx

#endif
