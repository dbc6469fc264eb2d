// kvx::helmwire::WireChannel is one connection of the real communication
// library: the byte transport (a TCP socket, a serial port) under the
// framing that every channel shares. Used by HelmwireChannels only.
//
//   std::unique_ptr<WireChannel> channel = TcpChannel::Create("127.0.0.2", "7142");
//   channel->Connect(true);
#ifndef kvxWireChannel_h
#define kvxWireChannel_h

#include "kvxFrameAssembler.h"

#include <chrono>
#include <cstdint>

namespace kvx
{
namespace helmwire
{
class WireChannel
{
public:
  virtual ~WireChannel() = default;

  virtual int Connect(bool wait) = 0;
  virtual int PollConnect() = 0;
  virtual int Disconnect() = 0;
  // Connected, or a connect in progress.
  virtual bool Active() const = 0;
  // 0 when every byte went out, else a transport state.
  virtual int Send(std::uint8_t const *bytes, int length) = 0;
  virtual void CancelConnect() {}
  virtual int LineControl(int code);

  // One whole frame, 0, or a receive error (-2 broken, -5 other): a reply
  // frame whose checksum holds, bytes before it dropped; with `raw` the first
  // frame by its length field, or bytes that form none once `quietMs` passed
  // without more.
  int Receive(std::uint8_t *buffer, bool raw, int quietMs);
  void Discard();
  int LastSocketError() const { return m_LastError; }

protected:
  // Moves what the transport has into m_Frames, at most its Room(), so the
  // rest waits in the transport; 0, or a receive error.
  virtual int ReadAvailable() = 0;
  void Arrived(std::uint8_t const *bytes, int count);

  FrameAssembler m_Frames;
  int m_LastError = 0;
  std::chrono::steady_clock::time_point m_LastArrival;
};
} // namespace helmwire
} // namespace kvx

#endif
