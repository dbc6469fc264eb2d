#include "kvxImageHandOver.h"

#include "kvxHelmlinkResultCodes.h"
#include "kvxProjectorLink.h"
#include "kvxProjectorReplies.h"
#include "kvxRegistry.h"
#include "kvxViewerTransfer.h"

#include <array>
#include <string>

namespace kvx
{
namespace helmlink
{
namespace
{
constexpr int Lan = 1;
constexpr std::size_t MaxValue = 259; // 260 bytes with the zero
} // namespace

void ImageHandOver::Forget(ProjectorLink &link)
{
  if (m_Connection >= 0)
  {
    link.Close(m_Connection);
  }
  m_Connection = -1;
  m_Projector = 0;
}

int ImageHandOver::SetImageFile(ProjectorLink &link, HelmlinkMessages &messages,
                                PicmillLibrary &picmill, ViewerTransfer &viewer, int projector,
                                char const *path, int mode)
{
  using platform::Hive;
  using platform::Registry;
  if (projector < 1 || mode < 0 || mode > 2)
  {
    return code::BadArgument;
  }
  if (!path || !*path)
  {
    return code::NoFile;
  }
  int pathResult = code::Success;
  std::string full = ViewerTransfer::FullPath(path, 260, pathResult);
  if (pathResult != code::Success)
  {
    return pathResult;
  }
  std::uint32_t drawWait = 0;
  std::uint32_t timeout = DefaultTimeoutMs;
  bool resume =
      m_Connection >= 0 && projector == m_Projector && viewer.Resumable(full, 0, m_Connection);
  if (!resume)
  {
    if (m_Connection >= 0)
    {
      link.Close(m_Connection);
      viewer.Forget(m_Connection);
    }
    m_Connection = -1;
    m_Projector = projector;
    std::string address;
    std::string port;
    std::string number = std::to_string(projector);
    if (!Registry::OpenKey(Hive::CurrentUser, Key) ||
        !Registry::ReadString(Hive::CurrentUser, Key, "LanName" + number, address) ||
        !Registry::ReadString(Hive::CurrentUser, Key, "LanPort" + number, port) ||
        address.size() > MaxValue || port.size() > MaxValue)
    {
      m_Projector = 0;
      return code::BadArgument;
    }
    int handle = link.Open(Lan, address.c_str(), port.c_str(), 0);
    if (handle < 0)
    {
      m_Projector = 0;
      return handle;
    }
    // Polled on the library's clock; the pending connection's budget ends a
    // connect that stays in progress.
    int status = link.CheckOpenStatus(handle);
    while (status == code::Failure && !link.TimerExpired(2))
    {
      link.Clock().Sleep(ConnectPollMs);
      status = link.CheckOpenStatus(handle);
    }
    if (status == code::Failure)
    {
      // Still in progress after its budget: a connect that timed out.
      status = TransportCode(helmwire::StateTimedOut);
    }
    if (status < 0)
    {
      link.Close(handle);
      m_Projector = 0;
      return status;
    }
    m_Connection = handle;
  }
  Registry::ReadDword(Hive::CurrentUser, Key, "DrawWait", drawWait);
  Registry::ReadDword(Hive::CurrentUser, Key, "PJSetImageFileTimeout", timeout);
  std::array<int, 4> kept{};
  for (int type = 0; type < 4; ++type)
  {
    kept[type] = link.AckTimeout(type);
    link.SetAckTimeoutAndResendCount(type, static_cast<int>(timeout), link.ResendCount(type));
  }
  int result = viewer.SetFile(link, messages, picmill, m_Connection, full.c_str(), mode, 1, 0, 0);
  if (result <= 0)
  {
    int connection = m_Connection;
    Forget(link);
    viewer.Forget(connection);
    long long wait = static_cast<long long>(drawWait) +
                     static_cast<long long>(viewer.PictureWidth()) * viewer.PictureHeight() / 200;
    link.Clock().Sleep(static_cast<int>(wait));
  }
  for (int type = 0; type < 4; ++type)
  {
    link.SetAckTimeoutAndResendCount(type, kept[type], link.ResendCount(type));
  }
  return result;
}
} // namespace helmlink
} // namespace kvx
