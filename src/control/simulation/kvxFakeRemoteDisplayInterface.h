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

#include "kvxRemoteDisplayInterface.h"

namespace kvx
{
class FakeRemoteDisplayInterface : public RemoteDisplayInterface
{
public:
  kvxTypeMacro(FakeRemoteDisplayInterface, RemoteDisplayInterface);
  kvxNewMacro(FakeRemoteDisplayInterface);

  void PrintSelf(std::ostream &os, Indent indent) const override;

  bool IsDNSAddressTheLocalComputer(char const *address) override;
  int StartDisplayOnRemoteComputer(char const *address) override;
  int StopDisplayOnRemoteComputer(char const *address) override;
  int SendClearDisplayToRemoteComputer(char const *address) override;
  int SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *image, char const *address,
                                          int left, int top, int right, int bottom) override;
  int DisplayBitmapsOnRemoteComputer(char const *address) override;
  int GetFullComponentScreenBitmapFromItsDisplay(Data2D<unsigned char, 3> *image,
                                                 char const *address) override;
  // The keys are read at every call.
  int GetWidthHeightOfDisplayOnRemoteComputer(char const *address, int &width,
                                              int &height) override;
  int SendStringToComponentDisplay(char const *address, int const &x, int const &y,
                                   unsigned char const *const color, char *text,
                                   int const &size) override;
  int UploadFileToComponentDisplay(char const *address, char *localFile,
                                   char *remoteName) override;
  int DownloadFileFromComponentDisplay(char const *address, char *localFile,
                                       char *remoteName) override;
  int DrawLineOnComponentDisplay(char const *address, unsigned char const *const color,
                                 int const &x0, int const &y0, int const &x1,
                                 int const &y1) override;
  int UploadMeshToRemoteComputer(char const *address, char const *localMesh,
                                 char const *remoteName) override;
  int CopyMeshOnLocalComputer(char const *address, char const *source,
                              char const *target) override;
  int EnableWarp(char const *address) override;
  int DisableWarp(char const *address) override;
  int PlayMovieOnRemoteComputer(char const *address, wchar_t const *movie,
                                wchar_t const *arguments) override;
  int UploadFileToRemoteComputer(char const *address, char const *localFile,
                                 char const *remoteName) override;
  int RunExecutableOnRemoteComputer(char const *address, wchar_t const *program,
                                    wchar_t const *arguments, int const &waitLimit,
                                    wchar_t const *further) override;
  int StartExecutableOnRemoteMachine(char const *address, wchar_t const *program,
                                     wchar_t const *arguments, wchar_t const *further,
                                     int &process) override;
  int IsExecutableFinished(char const *address, int const &process, bool &finished) override;
  int KillExecution(char const *address, int const &process, bool &killed) override;
  int GetRemoteDisplayWindowBounds(char const *address, int &x, int &y, int &width,
                                   int &height) override;

protected:
  FakeRemoteDisplayInterface() = default;
  ~FakeRemoteDisplayInterface() override = default;

private:
  kvxNoCopyMacro(FakeRemoteDisplayInterface);
};
} // namespace kvx

#endif
