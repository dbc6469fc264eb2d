// kvx::VistaRemoteDisplayInterface shows the network display's pictures on a
// Vista Spyder video processor: the picture is written as "temp.bmp" in the
// temporary root, put on the processor by FTP as "Images/temp.bmp" and shown
// with the UDP command "LSO temp.bmp"; "CSO" clears the output. The address
// is the processor's host, a colon and the one-digit output number that the
// commands carry as their last argument.
//
//   auto *spyder = kvx::VistaRemoteDisplayInterface::New();
//   int err = spyder->SendBitmapToDisplayOnRemoteComputer(picture, "10.0.0.20:1", 0, 0, w, h);
//
// Settings: "FakeVistaSpyder" (commands succeed without traffic; the upload
// still happens), "VistaDisplayWidth"/"VistaDisplayHeight", the FTP login word
// "VistaSpyderFTPLogin" (user name and password, default empty), the command
// port "VistaSpyderCommandPort" (default 11116). An answer is awaited at most
// 5000 ms and taken only from the processor's host.
#ifndef kvxVistaRemoteDisplayInterface_h
#define kvxVistaRemoteDisplayInterface_h

#include "kvxRemoteDisplayInterface.h"

#include <string>

namespace kvx
{
class VistaRemoteDisplayInterface : public RemoteDisplayInterface
{
public:
  kvxTypeMacro(VistaRemoteDisplayInterface, RemoteDisplayInterface);
  kvxNewMacro(VistaRemoteDisplayInterface);

  bool IsDNSAddressTheLocalComputer(char const *address) override;
  int StartDisplayOnRemoteComputer(char const *address) override;
  int StopDisplayOnRemoteComputer(char const *address) override;
  // "CSO"; a failed command is logged, the result is 0.
  int SendClearDisplayToRemoteComputer(char const *address) override;
  // Write, upload, "CSO", "LSO temp.bmp", 1500 ms; the result of the show
  // command (105 with the answer), 1 for a bad address, the writer's or the
  // upload's code.
  int SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *image, char const *address,
                                          int left, int top, int right, int bottom) override;
  int DisplayBitmapsOnRemoteComputer(char const *address) override;
  int GetFullComponentScreenBitmapFromItsDisplay(Data2D<unsigned char, 3> *image,
                                                 char const *address) override;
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

  // Longest wait for a command's answer, and the pause after a shown picture
  // (kvx::Clock ms).
  static constexpr int ReceiveTimeOut = 5000;
  static constexpr int ShowWait = 1500;

protected:
  VistaRemoteDisplayInterface() = default;
  ~VistaRemoteDisplayInterface() override = default;

  // Host part and output digit; 1 (logged) when the character before the
  // last is not a colon.
  int SplitDNSAddress(char const *address, std::string &host, std::string &number);
  // 0 for the answer "0"; 105 with the answer text (empty when none came)
  // otherwise; 1 when no UDP client could be set up for the host.
  int SendAndReceiveResponse(char const *address, char const *command, std::string &answer);

private:
  kvxNoCopyMacro(VistaRemoteDisplayInterface);
};
} // namespace kvx

#endif
