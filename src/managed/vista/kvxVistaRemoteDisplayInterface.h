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

#include "kvxDefaultRemoteDisplayInterface.h"

#include <string>

namespace kvx
{
class VistaRemoteDisplayInterface : public DefaultRemoteDisplayInterface
{
public:
  kvxTypeMacro(VistaRemoteDisplayInterface, DefaultRemoteDisplayInterface);
  kvxNewMacro(VistaRemoteDisplayInterface);

  int StartDisplayOnRemoteComputer(char const *address) override;
  // "CSO"; a failed command is logged, the result is 0.
  int SendClearDisplayToRemoteComputer(char const *address) override;
  // Write, upload, "CSO", "LSO temp.bmp", 1500 ms; the result of the show
  // command (105 with the answer), 1 for a bad address, the writer's or the
  // upload's code.
  int SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *image, char const *address,
                                          int left, int top, int right, int bottom) override;
  int GetWidthHeightOfDisplayOnRemoteComputer(char const *address, int &width,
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
