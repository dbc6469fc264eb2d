// kvx::helmwire::SerialChannel is a serial-port connection of the
// communication library over termios: raw 8N1 at the baud rate of the
// second text, non-blocking reads, DTR and RTS through the modem lines.
//
//   auto channel = kvx::helmwire::SerialChannel::Create("/dev/ttyUSB0", "19200");
//   channel->Connect(true);
#ifndef kvxSerialChannel_h
#define kvxSerialChannel_h

#include "kvxHelmwire.h"
#include "kvxWireChannel.h"

#include <memory>
#include <string>
#include <termios.h>

namespace kvx
{
namespace helmwire
{
class SerialChannel : public WireChannel
{
public:
  // Null when the baud-rate text is none of the rates a port takes.
  static std::unique_ptr<SerialChannel> Create(char const *port, char const *baud);
  ~SerialChannel() override;

  int Connect(bool wait) override;
  int PollConnect() override { return m_Port >= 0 ? 0 : m_State; }
  int Disconnect() override;
  bool Active() const override { return m_Port >= 0; }
  int Send(std::uint8_t const *bytes, int length) override;
  int LineControl(int code) override;

protected:
  int ReadAvailable() override;

private:
  SerialChannel() = default;

  std::string m_Path;
  speed_t m_Speed = B9600;
  int m_Port = -1;
  int m_State = StateNoDevice;
};
} // namespace helmwire
} // namespace kvx

#endif
