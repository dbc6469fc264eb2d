#include "kvxCanonSetFileNameCommand.h"

#include "kvxCanonCameraController.h"
#include "kvxCanonCommands.h"

#include <cstring>

namespace kvx
{
bool CanonSetFileNameCommand::perform()
{
  camerasdk::DirectoryItemInfo info;
  std::memset(&info, 0, sizeof info);
  if (camerasdk::GetCameraSdk().GetDirectoryItemInfo(m_Item, &info) == camerasdk::ErrOk)
  {
    info.FileName[sizeof info.FileName - 1] = '\0';
    m_Controller->SetCameraFileName(canon::DownloadPathForCameraFile(info.FileName));
  }
  return true;
}
} // namespace kvx
