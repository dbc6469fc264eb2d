// kvx::lanscout::LanscoutStrings is the library's own catalog: every text of
// its dialogs and messages in Japanese and English, string resources by
// their Japanese ID (the English text sits under ID + 1), the captions of
// the dialogs' controls by dialog and control. The language is process-wide:
// code 0 Japanese, 1 English, -1 keeps the current one, anything else
// follows the locale (Japanese for a "ja" locale, else English).
//
//   LanscoutStrings::SetLanguage(1);
//   QString title = LanscoutStrings::Text(11010); // "Address"
#ifndef kvxLanscoutStrings_h
#define kvxLanscoutStrings_h

#include <QString>

namespace kvx
{
namespace lanscout
{
class LanscoutStrings
{
public:
  // Controls without an ID of their own.
  static constexpr int LabelStart = -1;
  static constexpr int LabelNote = -2;
  static constexpr int GroupProjectors = -3;
  static constexpr int LabelName = -4;
  static constexpr int LabelComment = -5;

  static void SetLanguage(int code);
  static bool Japanese();
  // The string of a Japanese ID in the current language ("" when unknown).
  static QString Text(int japaneseId);
  // The caption of a control of a dialog (the dialog's Japanese ID; control
  // 0 the dialog's own caption).
  static QString Caption(int dialog, int control);
};
} // namespace lanscout
} // namespace kvx

#endif
