// kvx::helmwire::Helmwire is the stand-in for the projector maker's
// communication library under the projector control library: exactly the
// calls that library makes, as an interface. Handles are 0 to 2047; results
// are the library's transport states (0 done, 2009 connect in progress, the
// 1xxx to 5xxx failure states) and its small negative receive and send
// errors. Received bytes come back as whole frames, put together from the
// 12-bit length field of the frame header, so a frame is at most 4101 bytes.
//
// kvx::helmwire::HelmwireChannels is the real one (TCP and termios serial;
// USB and DDC/CI are not available), kvx::helmwire::FakeHelmwire plays every
// connection type in-process for the tests.
//
//   auto wire = kvx::helmwire::HelmwireChannels::Create();
//   int h = wire->Open(kvx::helmwire::Lan, "127.0.0.2", "7142");
//   if (wire->Connect(h, 1) == 0) wire->Send(h, frame, length);
#ifndef kvxHelmwire_h
#define kvxHelmwire_h

#include <cstdint>

namespace kvx
{
namespace helmwire
{
// Connection types, as the first argument of Open.
enum ConnectionType
{
  Serial = 0,
  Lan = 1,
  Usb = 2,
  DdcCi = 3
};

// Transport states the control library maps to its result codes.
enum TransportState
{
  StateNoDevice = 1001,      // no such port or device
  StateTimedOut = 1002,      // the peer did not answer in time
  StateSendFailed = 2001,    // the bytes could not be written
  StateReceiveFailed = 2002, // the bytes could not be read
  StateRefused = 2003,       // the peer refused the connection
  StateBroken = 2004,        // the connection broke
  StateBadArgument = 2006,   // address or setting unusable
  StateOther = 2007,         // any other failure of the system
  StateInProgress = 2009,    // connect still in progress
  StateCancelled = 2010      // the connect was cancelled
};

// Socket errors of LastSocketError that the recovery relies on.
constexpr int SocketErrorReset = 10054;
constexpr int SocketErrorRefused = 10061;

constexpr int MaxHandles = 2048;
// The receive buffer the caller passes: room for the longest frame.
constexpr int ReceiveBufferSize = 4104;
constexpr int MaxFrameLength = 4101;

class Helmwire
{
public:
  virtual ~Helmwire() = default;

  // #1: a handle 0 to 2047, or the negative of a transport state (-1001 no
  // such device): the states from 1001 up would read as handles.
  virtual int Open(int type, char const *address, char const *second) = 0;
  // #2: 0 when released.
  virtual int Release(int handle) = 0;
  // #3: 0 connected, 2009 in progress (only without wait), else a state.
  // With wait set the call returns once the connect stands or failed.
  virtual int Connect(int handle, int wait) = 0;
  // #4: 0 connected, 2009 in progress, else a failure state.
  virtual int PollConnect(int handle) = 0;
  // #5: 0, or -1, -2, -3 or another failure.
  virtual int Disconnect(int handle) = 0;
  // #10: the handles of the connected or connecting channels into `handles`
  // (room for 2048); their count, or -1.
  virtual int ActiveHandles(int *handles) = 0;
  // #14: sends one frame to the handle, or to every active one with -1;
  // 0 when it went out everywhere.
  virtual int Send(int handle, std::uint8_t const *frame, int length) = 0;
  // #15: 0 when the last send reached this handle.
  virtual int SendResult(int handle) = 0;
  // #16: the length of one whole received frame copied into `buffer`
  // (4104 bytes), 0 when none is complete yet, or an error: -1 or -4, -2 or
  // -3 (the connection broke), other.
  virtual int Receive(int handle, int frames, std::uint8_t *buffer) = 0;
  // The second receive: as Receive, but bytes that form no whole frame are
  // handed out as they are once `waitMs` passed without more arriving.
  virtual int Receive2(int handle, int frames, std::uint8_t *buffer, int waitMs) = 0;
  // #17: the low byte of the sum of the bytes.
  virtual int Checksum(std::uint8_t const *frame, int length);
  // #18: the last socket error of the channel (10054 reset, 10061 refused).
  virtual int LastSocketError(int handle) = 0;
  // #21: cancels every connect still in progress.
  virtual void CancelConnect() = 0;
  // #22: drops what arrived and was not taken yet.
  virtual void DiscardReceived(int handle) = 0;
  // #23: 3 RTS on, 4 RTS off, 5 DTR on, 6 DTR off; -6 to -1 failures.
  virtual int LineControl(int handle, int code) = 0;
  // #33: the reply wait of DDC/CI channels; no DDC/CI channel exists here,
  // so the real one succeeds doing nothing.
  virtual int DdcCiSetWaitTime(int waitMs, int handle) = 0;
};
} // namespace helmwire
} // namespace kvx

#endif
