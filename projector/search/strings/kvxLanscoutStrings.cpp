#include "kvxLanscoutStrings.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace kvx
{
namespace lanscout
{
namespace
{
struct Entry
{
  int Id;
  char const *Japanese;
  char const *English;
};

// String resources.
constexpr Entry Strings[] = {
    // Selection dialog.
    {11020, "ユーザ名を入力してください。", "Input the user name."},
    {11022, "ユーザ名が長すぎます。ユーザ名は64バイト以内で設定してください。",
     "The user name is too long. Set the user name to within 64 bytes."},
    {11030, "ユーザ名", "User Name"},
    {11376, "パスワード", "Password"},
    {11378, "パスワードが短すぎます。パスワードは4～16文字で設定してください。",
     "The password is too short. Set the password to a length of 4 to 16 characters."},
    {11384, "パスワードに使用できない文字が含まれています。",
     "Invalid characters which cannot be used in the password are included."},
    {11386, "パスワード", "Password"},
    {11430, "戻る(&B)", "&Back"},
    {11432, "閉じる(&L)", "C&lose"},
    {11130, "プロジェクター", "Projector"},
    {11140, "IPアドレス", "IP Address"},
    {11150, "ステータス", "Status"},
    // Statuses of the entries.
    {11200, "利用可能", "Available"},
    {11210, "利用中", "Busy"},
    {11220, "検索失敗", "Search Failed"},
    {11230, "スタンバイ", "Standby"},
    {11240, "別入力状態", "LAN input not selected"},
    {11250, "別入力使用中", "Another Input is active"},
    {11252, "接続中", "Connected"},
    // Address input and list editing.
    {11000, "無効なアドレスを使用しています。", "An invalid address is being used."},
    {11010, "アドレス", "Address"},
    {11500, "設定名", "Setting Name"},
    {11502, "アドレス", "Address"},
    {11504, "コメント", "Comment"},
    {11510, "追加", "Add"},
    {11512, "編集", "Edit"},
    {11520, "グループリスト編集", "Edit Group List"},
    {11530, "選択したリストを削除してもよろしいですか？", "OK to delete selected list?"},
    {11532, "削除", "Delete"},
    {11534, "既に同じアドレスが存在します。上書きしますか？",
     "The same address already exists. Overwrite?"},
    {11536, "上書き", "Overwrite"},
    {11538, "これ以上追加できません。", "No more additions are possible."},
    {11550, "設定名が長すぎます。ユーザ名は32バイト以内で設定してください。",
     "The setting name is too long. Set the setting name to within 32 bytes."},
    {11552, "コメントが長すぎます。コメントは32バイト以内で設定してください。",
     "The commnet is too long. Set the comment to within 32 bytes."},
    {11554, "既に同じアドレスが存在します。", "The same address already exists."},
    // The list could not be written back: the edit is not kept.
    {11556, "リストを保存できませんでした。変更は保存されていません。",
     "The list could not be saved. The changes were not kept."},
    {11558, "保存", "Save"},
};

struct Control
{
  int Dialog;
  int Id;
  char const *Japanese;
  char const *English;
};

// Captions of the dialogs' controls.
constexpr Control Controls[] = {
    // Selection dialog and its variants.
    {13010, 0, "接続先選択", "Projector List"},
    {13010, 15040, "接続(&C)", "&Connect"},
    {13010, 15020, "更新(&R)", "&Update"},
    {13010, 15000, "アドレス指定...(&A)", "&Input Address..."},
    {13010, 15308, "リスト編集...(&E)", "&Edit List..."},
    {13010, LanscoutStrings::GroupProjectors, "接続先選択", "Projector List"},
    {13010, 15345, "ユーザ名：", "User Name:"},
    {13010, 15346, "ログインパスワード：", "Login password:"},
    {13010, 15306,
     "ログインパスワードを設定しないと、\n第三者が会議に参加できてしまう可能性があります。",
     "If no login password is set,\nthird parties may be able to participate in the conference."},
    {13010, 15307, "ユーザ名は会議の名前になります。",
     "The user name will become the name of the group."},
    {13010, 15030, "ヘルプ(&H)", "&Help"},
    {13010, 15180, "終了(&X)", "E&xit"},
    {19182, 0, "接続先選択", "Projector List"},
    {19182, 15348, "接続(&C)", "&Connect"},
    {19182, 15000, "アドレス...(&A)", "&Address..."},
    {19182, LanscoutStrings::GroupProjectors, "接続先選択", "Projctor List"},
    {19184, 0, "接続先選択", "Projector List"},
    {19184, 15180, "もどる(&B)", "&Back"},
    {19184, 15021, "詳細(&D)", "&Detail"},
    // Address dialog.
    {14380, 0, "アドレス入力", "Address Input"},
    {14380, 15309, "IPアドレスを指定して検索", "Specify IP address to search"},
    {14380, 15310, "範囲を指定して検索", "Search specifying range"},
    {14380, 15590, "追加", "Add"},
    {14380, 2, "キャンセル", "Cancel"},
    {14380, LanscoutStrings::LabelStart, "開始アドレス:", "Start Address:"},
    {14380, 15313, "終了アドレス:", "End Address:"},
    // List editor.
    {14082, 0, "プロジェクターリスト編集", "Edit Projector List"},
    {14082, 15335, "追加...(&A)", "&Add..."},
    {14082, 15336, "編集...(&E)", "&Edit..."},
    {14082, 15337, "削除...(&D)", "&Delete..."},
    {14082, 15338, "検索...(&S)", "&Search..."},
    {14082, 15339, "OK", "OK"},
    {14082, 2, "キャンセル", "Cancel"},
    // Setting dialog.
    {14732, LanscoutStrings::LabelName, "設定名:", "Setting name:"},
    {14732, 15326, "IPアドレスを指定", "Specify IP address"},
    {14732, 15327, "範囲を指定", "Specify range"},
    {14732, LanscoutStrings::LabelStart, "開始アドレス:", "Start address:"},
    {14732, 15325, "終了アドレス:", "End address:"},
    {14732, LanscoutStrings::LabelComment, "コメント:", "Comment:"},
    {14732, 1, "OK", "OK"},
    {14732, 2, "キャンセル", "Cancel"},
    // Search dialog.
    {14734, 0, "検索", "Search"},
    {14734, 15331, "アドレス指定...(&A)", "&Input Address..."},
    {14734, 15332, "更新(&R)", "&Update"},
    {14734, 1, "OK", "OK"},
    {14734, 2, "キャンセル", "Cancel"},
    {14734, LanscoutStrings::LabelNote, "接続先に追加するプロジェクターを選択してください。",
     "Select projector to be added to connection destination."},
};

bool LocaleJapanese()
{
  for (char const *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (char const *value = std::getenv(name); value && *value)
      return std::strncmp(value, "ja", 2) == 0;
  return false;
}

std::atomic<bool> &JapaneseFlag()
{
  static std::atomic<bool> japanese{LocaleJapanese()};
  return japanese;
}
} // namespace

void LanscoutStrings::SetLanguage(int code)
{
  if (code == -1)
    return;
  JapaneseFlag() = code == 0 || (code != 1 && LocaleJapanese());
}

bool LanscoutStrings::Japanese()
{
  return JapaneseFlag();
}

QString LanscoutStrings::Text(int japaneseId)
{
  for (Entry const &e : Strings)
    if (e.Id == japaneseId)
      return QString::fromUtf8(Japanese() ? e.Japanese : e.English);
  return {};
}

QString LanscoutStrings::Caption(int dialog, int control)
{
  for (Control const &c : Controls)
    if (c.Dialog == dialog && c.Id == control)
      return QString::fromUtf8(Japanese() ? c.Japanese : c.English);
  return {};
}
} // namespace lanscout
} // namespace kvx
