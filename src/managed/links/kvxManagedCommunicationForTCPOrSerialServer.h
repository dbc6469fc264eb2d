// kvx::ManagedCommunicationForTCPOrSerialServer is a server link in
// serial-port-server mode (kind 0: a serial port of the server program
// "SerialPortsServer", opened with an OPEN frame, its bytes in DATA frames)
// or in raw TCP mode (kind 1: plain bytes to any peer). Without an address a
// serial link reaches the server of this computer at "SerialServerPort",
// starting the program when it does not run. A receive thread queues
// whatever arrives; ReadData takes it.
//
//   kvx::ManagedCommunicationForTCPOrSerialServer link(0);
//   int err = link.Open(0, port, 9600, 8, "N", "1", 0, 10, nullptr, 0);
//   link.SendData(bytes, n);
//   int got = link.ReadData(buffer, sizeof buffer, 2000);   // at most limit - 1 bytes
#ifndef kvxManagedCommunicationForTCPOrSerialServer_h
#define kvxManagedCommunicationForTCPOrSerialServer_h

#include "kvxTCPBaseFunctionalityAndUtil.h"

namespace kvx
{
class ManagedCommunicationForTCPOrSerialServer : public TCPBaseFunctionalityAndUtil
{
public:
  explicit ManagedCommunicationForTCPOrSerialServer(int kind) : TCPBaseFunctionalityAndUtil(kind) {}

  // Kind, serial port name (4 to 7 characters), baud rate, data bits, parity
  // letter, stop-bit text, inter-character gap, poll time, address (null:
  // this computer), port (0: the shared server port). 0, 147 when the server
  // program cannot be started, else 136 with the cause as custom text.
  int Open(int kind, char const *portName, int baud, int dataBits, char const *parity,
           char const *stopBits, int gap, int pollTime, char const *address, int port);
  // Waits for one peer on `port` (blocking); 1 when one connected, else 0.
  int OpenTCPServer(int gap, int pollTime, int port);
  int Close();
  // Queued bytes (0 when not open).
  int ReadDataWaiting();
  // Waits up to `timeOut` ms (0: without limit) for bytes, then moves at
  // most limit - 1 of them into `buffer` and terminates it; the count moved.
  int ReadData(char *buffer, int limit, int timeOut);
  // The count sent (a serial link sends one DATA frame), or 0: not open, a
  // count outside 1 to 65535 (a serial frame must fit its length field), or
  // a socket failure. A count of 0 sends the terminated text.
  int SendData(char const *data, int count);
  // Sends, then sleeps `delay` ms.
  void SendData(int delay, char const *data, int count);

  // The longest serial payload whose frame length fits four hex digits.
  static constexpr int MaximumSerialPayload = 0xFFFF - 16;
};
} // namespace kvx

#endif
