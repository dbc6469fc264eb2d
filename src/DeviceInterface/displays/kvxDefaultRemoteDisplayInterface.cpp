#include "kvxDefaultRemoteDisplayInterface.h"

#include "kvxErrorCode.h"

namespace kvx
{
bool DefaultRemoteDisplayInterface::IsDNSAddressTheLocalComputer(char const *)
{
  return false;
}

int DefaultRemoteDisplayInterface::StartDisplayOnRemoteComputer(char const *)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::StopDisplayOnRemoteComputer(char const *)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::SendClearDisplayToRemoteComputer(char const *)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::DisplayBitmapsOnRemoteComputer(char const *)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::GetFullComponentScreenBitmapFromItsDisplay(
    Data2D<unsigned char, 3> *, char const *)
{
  return KVX_FAILURE;
}

int DefaultRemoteDisplayInterface::GetWidthHeightOfDisplayOnRemoteComputer(char const *, int &,
                                                                           int &)
{
  return KVX_FAILURE;
}

int DefaultRemoteDisplayInterface::SendStringToComponentDisplay(char const *, int const &,
                                                                int const &,
                                                                unsigned char const *const, char *,
                                                                int const &)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::UploadFileToComponentDisplay(char const *, char *, char *)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::DownloadFileFromComponentDisplay(char const *, char *, char *)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::DrawLineOnComponentDisplay(char const *,
                                                              unsigned char const *const,
                                                              int const &, int const &, int const &,
                                                              int const &)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::UploadMeshToRemoteComputer(char const *, char const *,
                                                              char const *)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::CopyMeshOnLocalComputer(char const *, char const *, char const *)
{
  return KVX_SUCCESS;
}

int DefaultRemoteDisplayInterface::EnableWarp(char const *)
{
  return KVX_NOT_IMPLEMENTED;
}

int DefaultRemoteDisplayInterface::DisableWarp(char const *)
{
  return KVX_NOT_IMPLEMENTED;
}

int DefaultRemoteDisplayInterface::PlayMovieOnRemoteComputer(char const *, wchar_t const *,
                                                             wchar_t const *)
{
  return KVX_FAILURE;
}

int DefaultRemoteDisplayInterface::UploadFileToRemoteComputer(char const *, char const *,
                                                              char const *)
{
  return KVX_FAILURE;
}

int DefaultRemoteDisplayInterface::RunExecutableOnRemoteComputer(char const *, wchar_t const *,
                                                                 wchar_t const *, int const &,
                                                                 wchar_t const *)
{
  return KVX_FAILURE;
}

int DefaultRemoteDisplayInterface::StartExecutableOnRemoteMachine(char const *, wchar_t const *,
                                                                  wchar_t const *, wchar_t const *,
                                                                  int &)
{
  return KVX_FAILURE;
}

int DefaultRemoteDisplayInterface::IsExecutableFinished(char const *, int const &, bool &)
{
  return KVX_FAILURE;
}

int DefaultRemoteDisplayInterface::KillExecution(char const *, int const &, bool &)
{
  return KVX_FAILURE;
}

int DefaultRemoteDisplayInterface::GetRemoteDisplayWindowBounds(char const *, int &, int &, int &,
                                                                int &)
{
  return KVX_FAILURE;
}
} // namespace kvx
