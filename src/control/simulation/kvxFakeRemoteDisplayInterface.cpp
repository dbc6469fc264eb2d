#include "kvxFakeRemoteDisplayInterface.h"

#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"

namespace kvx
{
void FakeRemoteDisplayInterface::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Object::PrintSelf(os, indent);
}

bool FakeRemoteDisplayInterface::IsDNSAddressTheLocalComputer(char const *)
{
  return false;
}

int FakeRemoteDisplayInterface::StartDisplayOnRemoteComputer(char const *)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::StopDisplayOnRemoteComputer(char const *)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::SendClearDisplayToRemoteComputer(char const *)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *,
                                                                    char const *, int, int, int,
                                                                    int)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::DisplayBitmapsOnRemoteComputer(char const *)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::GetFullComponentScreenBitmapFromItsDisplay(
    Data2D<unsigned char, 3> *, char const *)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::GetWidthHeightOfDisplayOnRemoteComputer(char const *, int &width,
                                                                        int &height)
{
  ClassInitializer::Get("FakeRemoteDisplayWidth", width, 1024, 800, 400000);
  ClassInitializer::Get("FakeRemoteDisplayHeight", height, 768, 600, 300000);
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::SendStringToComponentDisplay(char const *, int const &,
                                                             int const &, unsigned char const *const,
                                                             char *, int const &)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::UploadFileToComponentDisplay(char const *, char *, char *)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::DownloadFileFromComponentDisplay(char const *, char *, char *)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::DrawLineOnComponentDisplay(char const *,
                                                           unsigned char const *const, int const &,
                                                           int const &, int const &, int const &)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::UploadMeshToRemoteComputer(char const *, char const *,
                                                           char const *)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::CopyMeshOnLocalComputer(char const *, char const *, char const *)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::EnableWarp(char const *)
{
  return KVX_NOT_IMPLEMENTED;
}

int FakeRemoteDisplayInterface::DisableWarp(char const *)
{
  return KVX_NOT_IMPLEMENTED;
}

int FakeRemoteDisplayInterface::PlayMovieOnRemoteComputer(char const *, wchar_t const *,
                                                          wchar_t const *)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::UploadFileToRemoteComputer(char const *, char const *,
                                                           char const *)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::RunExecutableOnRemoteComputer(char const *, wchar_t const *,
                                                              wchar_t const *, int const &,
                                                              wchar_t const *)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::StartExecutableOnRemoteMachine(char const *, wchar_t const *,
                                                               wchar_t const *, wchar_t const *,
                                                               int &)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::IsExecutableFinished(char const *, int const &, bool &)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::KillExecution(char const *, int const &, bool &)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::GetRemoteDisplayWindowBounds(char const *, int &, int &, int &,
                                                             int &)
{
  return KVX_FAILURE;
}
} // namespace kvx
