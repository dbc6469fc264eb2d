#include "kvxFakeRemoteDisplayInterface.h"

#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"

namespace kvx
{
void FakeRemoteDisplayInterface::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Object::PrintSelf(os, indent);
}

int FakeRemoteDisplayInterface::SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *,
                                                                    char const *, int, int, int,
                                                                    int)
{
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::GetWidthHeightOfDisplayOnRemoteComputer(char const *, int &width,
                                                                        int &height)
{
  ClassInitializer::Get("FakeRemoteDisplayWidth", width, 1024, 800, 400000);
  ClassInitializer::Get("FakeRemoteDisplayHeight", height, 768, 600, 300000);
  return KVX_SUCCESS;
}

int FakeRemoteDisplayInterface::DownloadFileFromComponentDisplay(char const *, char *, char *)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::CopyMeshOnLocalComputer(char const *, char const *, char const *)
{
  return KVX_FAILURE;
}

int FakeRemoteDisplayInterface::PlayMovieOnRemoteComputer(char const *, wchar_t const *,
                                                          wchar_t const *)
{
  return KVX_SUCCESS;
}
} // namespace kvx
