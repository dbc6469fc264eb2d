// kvx::helmlink::HelmlinkMessages is the projector control library's side of
// the maker's dialog library: the message display switch with its owner and
// caption, the list of codes that show no message, the language, the report
// that ends most exports (every result is handed to the dialog library's
// message box while the display is on, success included), the indicator
// reset after a failed connect, and the connect dialog's functions. The
// dialog library is loaded on first need and kept until unload; without it
// the display stays off and the dialogs give -21.
//
//   messages.Report(4, result, link.IsLan(handle));
#ifndef kvxHelmlinkMessages_h
#define kvxHelmlinkMessages_h

#include "kvxHelmview.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace helmlink
{
class HelmlinkMessages
{
public:
  // The dialog library's file; by default libHelmview.so beside this library.
  explicit HelmlinkMessages(std::string libraryPath);

  int SetDisplay(int on, std::intptr_t owner, char const *caption);
  int SetNoMessage(int code, int flag);
  int SetLanguage(int language);
  bool IsOn() const { return m_On; }
  std::vector<int> const &NoMessageCodes() const { return m_NoMessage; }

  // The report of export number `function` with its result; `lan` tells
  // whether the export's connection is a LAN connection.
  void Report(int function, int result, bool lan);
  // After a failed connect: the indicator is told to reset (0xFFFF blocks).
  void ResetIndicator();

  // The connect dialog's four functions; false (-21 to the caller) when the
  // library or one of them is missing.
  bool BindConnectDialog();
  int OpenConnectDialog(char const *address, std::uint16_t port);
  int CheckConnectDialog();
  void CloseConnectDialog();
  int CheckIndicDialog(int *status);

  // The indicator dialog of the viewer transfer; false (-21 to the caller)
  // when the library or one of its six functions is missing.
  bool BindIndicatorDialog() { return BindIndicator(); }
  int OpenIndicDialog(char const *path, int total, int startTick);
  int UpdateStatusIndicDialog(int status, int value, int tick);
  int UpdateBlockIndicDialog(int blocks);
  int CloseIndicDialog();
  int UpdatePathMsgIndicDialog(char const *text, int kind);

  static constexpr int MaxNoMessageCodes = 256;
  static constexpr std::size_t MaxCaption = 300;

private:
  bool Load();
  bool BindIndicator();

  std::string m_Path;
  helmview::HelmviewLibrary m_Library;
  bool m_On = false;
  std::intptr_t m_Owner = 0;
  std::string m_Caption;
  std::vector<int> m_NoMessage;
  helmview::SetDllLanguageFunction m_SetLanguage = nullptr;
  helmview::OpenConnectDialogFunction m_OpenConnect = nullptr;
  helmview::CheckConnectDialogFunction m_CheckConnect = nullptr;
  helmview::CloseConnectDialogFunction m_CloseConnect = nullptr;
  helmview::CheckIndicDialogFunction m_CheckIndic = nullptr;
  helmview::UpdateBlockIndicDialogFunction m_UpdateBlock = nullptr;
  helmview::OpenIndicDialogFunction m_OpenIndic = nullptr;
  helmview::UpdateStatusIndicDialogFunction m_UpdateStatus = nullptr;
  helmview::CloseIndicDialogFunction m_CloseIndic = nullptr;
  helmview::UpdatePathMsgIndicDialogFunction m_PathMsg = nullptr;
  bool m_IndicatorBound = false;
};
} // namespace helmlink
} // namespace kvx

#endif
