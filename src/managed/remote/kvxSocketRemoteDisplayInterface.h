// kvx::SocketRemoteDisplayInterface drives the display program of a cluster
// computer over plain TCP with the remote display socket protocol: every
// operation connects to the numeric address at the display port
// (kvx::remoting::NetDisplay::Port()), sends one command (two for the
// start), reads the reply and closes. Texts are a 7-bit-group length and
// UTF-8 bytes, numbers 32-bit most significant byte first, replies a number n
// and n bytes ("ERROR..." for a failure).
//
//   auto *sockets = kvx::SocketRemoteDisplayInterface::New();
//   int err = sockets->SendClearDisplayToRemoteComputer("10.0.0.5");
//
// A reply is awaited at most 600 s without a byte (kvx::Clock); downloads
// are written to the temporary root under the last part of the caller's
// name only.
#ifndef kvxSocketRemoteDisplayInterface_h
#define kvxSocketRemoteDisplayInterface_h

#include "kvxDefaultRemoteDisplayInterface.h"

#include <memory>
#include <mutex>
#include <string>

namespace kvx
{
namespace remoting
{
class Stream;
}

// The open connection of a socket connector; empty when none is open. The
// writer and the reader of the original are one stream here.
struct SocketRemoteDisplayInterfaceWrapper
{
  std::unique_ptr<remoting::Stream> Stream;
};

class SocketRemoteDisplayInterface : public DefaultRemoteDisplayInterface
{
public:
  kvxTypeMacro(SocketRemoteDisplayInterface, DefaultRemoteDisplayInterface);
  kvxNewMacro(SocketRemoteDisplayInterface);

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

  virtual int ConnectToSocket(char const *address);
  virtual int CloseSocket();
  virtual int ReadStringResponseAndCloseSocket(char const *address);

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Shared with the remote-object connector: whether the address is this
  // computer's host name or one of the addresses that name resolves to; the
  // local mesh copy (0, 3 for a missing source, 23 when it cannot be made).
  static bool IsAddressOfThisComputer(char const *address);
  static int CopyMeshLocally(char const *source, char const *target);
  // The temporary root's file of that name: its last part only.
  static std::string TemporaryFile(char const *name);

  // Longest wait for a byte of a reply, and for a free connection (ms).
  static constexpr int ReadTimeOut = 600000;
  static constexpr int ConnectionWaitStep = 20;
  static constexpr int ConnectionWaits = 30001;

protected:
  SocketRemoteDisplayInterface();
  ~SocketRemoteDisplayInterface() override;

  int ReadStringResponse(char const *address);
  int MakeCustomSocketResponseErrorAndCloseSocket(char const *address, int &code,
                                                  std::string const &text);
  static int MakeCustomSocketResponseError(char const *address, int &code, std::string const &text);

  // Connects and writes the command word, then the arguments (already
  // encoded), then reads the reply and closes.
  int Exchange(char const *address, std::string const &command, std::string const &arguments);
  int Write(char const *address, std::string const &bytes, int failureCode);

  SocketRemoteDisplayInterfaceWrapper m_Socket;
  std::mutex m_SocketMutex;

private:
  kvxNoCopyMacro(SocketRemoteDisplayInterface);
};
} // namespace kvx

#endif
