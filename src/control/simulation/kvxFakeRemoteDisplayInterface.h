// kvx::FakeRemoteDisplayInterface is a remote-display connector that talks to
// nobody: a network display built on it runs without a display cluster.
// Sending operations succeed and do nothing, reading and program operations
// fail, and the remote screen size comes from "FakeRemoteDisplayWidth" and
// "FakeRemoteDisplayHeight".
//
//   auto fake = kvx::MakeNew<kvx::FakeRemoteDisplayInterface>();
//   int w, h;
//   fake->GetWidthHeightOfDisplayOnRemoteComputer("10.0.0.5", w, h); // 1024 x 768
#ifndef kvxFakeRemoteDisplayInterface_h
#define kvxFakeRemoteDisplayInterface_h

#include "kvxDefaultRemoteDisplayInterface.h"

namespace kvx
{
class FakeRemoteDisplayInterface : public DefaultRemoteDisplayInterface
{
public:
  kvxTypeMacro(FakeRemoteDisplayInterface, DefaultRemoteDisplayInterface);
  kvxNewMacro(FakeRemoteDisplayInterface);

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Where the fake's answers differ from the do-nothing ones: a picture is
  // taken, a movie plays, the size comes from the keys (read at every
  // call), and downloads and local mesh copies fail.
  int SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *image, char const *address,
                                          int left, int top, int right, int bottom) override;
  int GetWidthHeightOfDisplayOnRemoteComputer(char const *address, int &width,
                                              int &height) override;
  int DownloadFileFromComponentDisplay(char const *address, char *localFile,
                                       char *remoteName) override;
  int CopyMeshOnLocalComputer(char const *address, char const *source, char const *target) override;
  int PlayMovieOnRemoteComputer(char const *address, wchar_t const *movie,
                                wchar_t const *arguments) override;

protected:
  FakeRemoteDisplayInterface() = default;
  ~FakeRemoteDisplayInterface() override = default;

private:
  kvxNoCopyMacro(FakeRemoteDisplayInterface);
};
} // namespace kvx

#endif
