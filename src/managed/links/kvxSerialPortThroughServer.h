// kvx::SerialPortThroughServer is a serial port of this computer reached
// through the serial-port server program, so that several processes share
// the computer's ports. To a driver it is one more serial port; underneath,
// a serial-server link opens the port on the server (starting the program
// when it does not run) and queues the port's bytes on its own thread. A
// receive returns what has arrived when the link wakes, at most count - 1
// bytes.
//
//   kvx::SerialPortThroughServer *port = kvx::SerialPortThroughServer::New();
//   port->SetBaud(9600); port->SetNumDataBits(8); port->SetStopBits(1.0f);
//   port->SetParity("None"); port->SetPortName("COM3");
//   port->SetDeviceNameForErrorMessages("Sanyo Projector");
//   int err = port->SendData(bytes, n);  if (!err) err = port->ReceiveData(64);
#ifndef kvxSerialPortThroughServer_h
#define kvxSerialPortThroughServer_h

#include "kvxManagedCommunicationForTCPOrSerialServer.h"
#include "kvxSerialPortCommunication.h"

namespace kvx
{
class SerialPortThroughServer : public SerialPortCommunication
{
public:
  kvxTypeMacro(SerialPortThroughServer, SerialPortCommunication);
  kvxNewMacro(SerialPortThroughServer);

  // 0; the parameter check's code; 147 when the server program cannot be
  // started; 136 when the server or the link refuses the port.
  int Open() override;
  int Close() override;

  // The letter and text the server takes for a parity and stop bits.
  static char const *GetParityLetter(std::string const &parity);
  static char const *GetStopBitsText(float stopBits);

  ManagedCommunicationForTCPOrSerialServer *GetLink() { return &m_Link; }

protected:
  SerialPortThroughServer() : m_Link(TCPBaseFunctionalityAndUtil::SerialServer) {}
  ~SerialPortThroughServer() override;

  int SendDataInternal(unsigned char const *bytes, int const &count) override;
  int ReceiveDataInternal(int const &count) override;

  ManagedCommunicationForTCPOrSerialServer m_Link;
  bool m_Opened = false;

private:
  kvxNoCopyMacro(SerialPortThroughServer);
};
} // namespace kvx

#endif
