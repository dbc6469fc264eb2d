#include "kvxHelmlinkMessages.h"

#include "kvxHelmlinkResultCodes.h"

#include <algorithm>

namespace kvx
{
namespace helmlink
{
HelmlinkMessages::HelmlinkMessages(std::string libraryPath) : m_Path(std::move(libraryPath)) {}

bool HelmlinkMessages::Load()
{
  return m_Library.Load(m_Path);
}

int HelmlinkMessages::SetDisplay(int on, std::intptr_t owner, char const *caption)
{
  if (on == 1 && !Load())
  {
    m_On = false;
    return code::Failure;
  }
  m_Owner = owner;
  m_On = on == 1;
  m_Caption = caption ? std::string(caption).substr(0, MaxCaption) : std::string();
  return 0;
}

int HelmlinkMessages::SetNoMessage(int code, int flag)
{
  auto found = std::find(m_NoMessage.begin(), m_NoMessage.end(), code);
  if (flag == 0)
  {
    if (found == m_NoMessage.end() && static_cast<int>(m_NoMessage.size()) < MaxNoMessageCodes)
    {
      m_NoMessage.push_back(code);
    }
  }
  else if (found != m_NoMessage.end())
  {
    m_NoMessage.erase(found);
  }
  return 0;
}

int HelmlinkMessages::SetLanguage(int language)
{
  static int const codes[] = {4000, 0, 8000, 12000, 16000, 20000, 24000};
  if (language < 0 || language > 6)
  {
    return code::BadArgument;
  }
  if (!Load())
  {
    return code::NoDialogLibrary;
  }
  if (!m_SetLanguage)
  {
    m_SetLanguage = m_Library.Get<helmview::SetDllLanguageFunction>("PjDispSetDllLanguage");
  }
  if (!m_SetLanguage)
  {
    return code::NoDialogLibrary;
  }
  m_SetLanguage(codes[language]);
  return 0;
}

void HelmlinkMessages::Report(int function, int result, bool lan)
{
  if (!m_On || std::find(m_NoMessage.begin(), m_NoMessage.end(), result) != m_NoMessage.end())
  {
    return;
  }
  if (!Load())
  {
    m_On = false;
    return;
  }
  auto box = m_Library.Get<helmview::ErrorMessageBoxFunction>("PJDispErrorMessageBox");
  if (!box)
  {
    return;
  }
  bool connectFailure = (result == code::Broken || result == code::TransportOther) &&
                        (function == 1 || function == 2 || function == 28);
  bool exchangeFailure =
      (result == code::NoReply || result == code::SendFailed || result == code::ReceiveFailed) &&
      ((function >= 4 && function <= 17) || function == 22 || function == 23 || function == 24 ||
       function == 29 || function == 32);
  box(function, result, m_Owner, m_Caption.c_str(), lan && (connectFailure || exchangeFailure));
}

bool HelmlinkMessages::BindIndicator()
{
  if (!m_IndicatorBound && Load())
  {
    m_CheckIndic = m_Library.Get<helmview::CheckIndicDialogFunction>("PjDispCheckIndicDialog");
    m_UpdateBlock =
        m_Library.Get<helmview::UpdateBlockIndicDialogFunction>("PjDispUpdateBlockIndicDialog");
    // The six indicator functions come together or not at all.
    char const *others[] = {"PjDispOpenIndicDialog", "PjDispUpdateStatusIndicDialog",
                            "PjDispCloseIndicDialog", "PjDispUpdatePathMsgIndicDialog"};
    bool all = m_CheckIndic && m_UpdateBlock;
    for (char const *name : others)
    {
      all = all && m_Library.Find(name);
    }
    m_IndicatorBound = all;
    m_OpenIndic = m_Library.Get<helmview::OpenIndicDialogFunction>("PjDispOpenIndicDialog");
    m_UpdateStatus =
        m_Library.Get<helmview::UpdateStatusIndicDialogFunction>("PjDispUpdateStatusIndicDialog");
    m_CloseIndic = m_Library.Get<helmview::CloseIndicDialogFunction>("PjDispCloseIndicDialog");
    m_PathMsg =
        m_Library.Get<helmview::UpdatePathMsgIndicDialogFunction>("PjDispUpdatePathMsgIndicDialog");
  }
  return m_IndicatorBound;
}

int HelmlinkMessages::OpenIndicDialog(char const *path, int total, int startTick)
{
  return m_IndicatorBound ? m_OpenIndic(path, total, startTick) : code::NoDialogLibrary;
}

int HelmlinkMessages::UpdateStatusIndicDialog(int status, int value, int tick)
{
  return m_IndicatorBound ? m_UpdateStatus(status, value, tick) : code::NoDialogLibrary;
}

int HelmlinkMessages::UpdateBlockIndicDialog(int blocks)
{
  return m_IndicatorBound ? m_UpdateBlock(blocks) : code::NoDialogLibrary;
}

int HelmlinkMessages::CloseIndicDialog()
{
  return m_IndicatorBound ? m_CloseIndic() : code::NoDialogLibrary;
}

int HelmlinkMessages::UpdatePathMsgIndicDialog(char const *text, int kind)
{
  return m_IndicatorBound ? m_PathMsg(text, kind) : code::NoDialogLibrary;
}

void HelmlinkMessages::ResetIndicator()
{
  if (m_On && BindIndicator())
  {
    m_UpdateBlock(0xFFFF);
  }
}

bool HelmlinkMessages::BindConnectDialog()
{
  if (!Load())
  {
    return false;
  }
  m_OpenConnect = m_Library.Get<helmview::OpenConnectDialogFunction>("PjDispOpenConnectDialog");
  m_CheckConnect = m_Library.Get<helmview::CheckConnectDialogFunction>("PjDispCheckConnectDialog");
  m_CloseConnect = m_Library.Get<helmview::CloseConnectDialogFunction>("PjDispCloseConnectDialog");
  m_CheckIndic = m_Library.Get<helmview::CheckIndicDialogFunction>("PjDispCheckIndicDialog");
  return m_OpenConnect && m_CheckConnect && m_CloseConnect && m_CheckIndic;
}

int HelmlinkMessages::OpenConnectDialog(char const *address, std::uint16_t port)
{
  return m_OpenConnect ? m_OpenConnect(address, port) : code::Failure;
}

int HelmlinkMessages::CheckConnectDialog()
{
  return m_CheckConnect ? m_CheckConnect() : 0;
}

void HelmlinkMessages::CloseConnectDialog()
{
  if (!m_CloseConnect && Load())
  {
    m_CloseConnect =
        m_Library.Get<helmview::CloseConnectDialogFunction>("PjDispCloseConnectDialog");
  }
  if (m_CloseConnect)
  {
    m_CloseConnect();
  }
}

int HelmlinkMessages::CheckIndicDialog(int *status)
{
  return m_CheckIndic ? m_CheckIndic(status) : 0;
}
} // namespace helmlink
} // namespace kvx
