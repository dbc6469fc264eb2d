// kvx::WindowsRemoteDisplayInterface drives the display program of a cluster
// computer through its remote display object: every operation calls one
// method of the object at "tcp://<address>:<port>/NetDisplay" (the port of
// kvx::remoting::NetDisplay::Port()) through the request/reply stand-in of
// platform/remoting, each call bounded at 5000 ms. Drawing calls whose failure
// is ignored answer 0 even when the computer is switched off.
//
//   auto *remote = kvx::WindowsRemoteDisplayInterface::New();
//   int err = remote->StartDisplayOnRemoteComputer("10.0.0.5");   // 47 on a version mismatch
#ifndef kvxWindowsRemoteDisplayInterface_h
#define kvxWindowsRemoteDisplayInterface_h

#include "kvxDefaultRemoteDisplayInterface.h"

#include <string>

namespace kvx
{
namespace remoting
{
class Message;
}

class WindowsRemoteDisplayInterface : public DefaultRemoteDisplayInterface
{
public:
  kvxTypeMacro(WindowsRemoteDisplayInterface, DefaultRemoteDisplayInterface);
  kvxNewMacro(WindowsRemoteDisplayInterface);

  bool IsDNSAddressTheLocalComputer(char const *address) override;
  int StartDisplayOnRemoteComputer(char const *address) override;
  int StopDisplayOnRemoteComputer(char const *address) override;
  int SendClearDisplayToRemoteComputer(char const *address) override;
  int SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *image, char const *address,
                                          int left, int top, int right, int bottom) override;
  int DisplayBitmapsOnRemoteComputer(char const *address) override;
  int GetWidthHeightOfDisplayOnRemoteComputer(char const *address, int &width,
                                              int &height) override;
  int SendStringToComponentDisplay(char const *address, int const &x, int const &y,
                                   unsigned char const *const color, char *text,
                                   int const &size) override;
  int UploadFileToComponentDisplay(char const *address, char *localFile, char *remoteName) override;
  int DownloadFileFromComponentDisplay(char const *address, char *localFile,
                                       char *remoteName) override;
  int DrawLineOnComponentDisplay(char const *address, unsigned char const *const color,
                                 int const &x0, int const &y0, int const &x1,
                                 int const &y1) override;
  int UploadMeshToRemoteComputer(char const *address, char const *localMesh,
                                 char const *remoteName) override;
  int CopyMeshOnLocalComputer(char const *address, char const *source, char const *target) override;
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

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // "tcp://<address>:<port>/NetDisplay", the port in decimal.
  static std::string ObjectAddress(char const *address);

protected:
  WindowsRemoteDisplayInterface() = default;
  ~WindowsRemoteDisplayInterface() override = default;

  // One call of the remote object; false with the reason.
  bool CallRemote(char const *address, char const *method, remoting::Message const &arguments,
                  remoting::Message &results, std::string &error);
  // A call whose failure does not matter: always 0.
  int CallIgnored(char const *address, char const *method, remoting::Message const &arguments);
  // The remote object's non-zero code, flagged with its last error text.
  int RemoteCode(char const *address, int code);

private:
  kvxNoCopyMacro(WindowsRemoteDisplayInterface);
};
} // namespace kvx

#endif
