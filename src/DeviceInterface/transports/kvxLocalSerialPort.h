// kvx::LocalSerialPort drives a serial port of this computer through termios:
// opened exclusively and raw, with the line parameters set, DTR and RTS
// cleared. A name with "/" is a device path (as the port finder lists them);
// "COM<n>" opens /dev/ttyS<n-1>; any other name is looked up under /dev/.
// Every send and receive opens the port first when it is closed, so a port
// opens on first use and again after a failure left it closed. All waits
// (byte writes, the receive's settling polls) go through kvx::Clock.
//
//   kvx::LocalSerialPort *port = kvx::LocalSerialPort::New();
//   port->SetBaud(9600); port->SetNumDataBits(8); port->SetStopBits(1.0f);
//   port->SetParity("None"); port->SetPortName("COM3");
//   port->SetDeviceNameForErrorMessages("Eiki Projector");
//   int err = port->SendData(bytes, n);  ...  port->Close(); port->Release();
#ifndef kvxLocalSerialPort_h
#define kvxLocalSerialPort_h

#include "kvxSerialPortCommunication.h"

#include <termios.h>

namespace kvx
{
class LocalSerialPort : public SerialPortCommunication
{
public:
  kvxTypeMacro(LocalSerialPort, SerialPortCommunication);
  kvxNewMacro(LocalSerialPort);

  // 0 when open (or already open); 147 when the device cannot be opened; 149
  // for a bad parameter or a port that refuses the line settings.
  int Open() override;
  // Always 0.
  int Close() override;

  // The device a port name opens: a path as it stands, COM<n> as
  // /dev/ttyS<n-1>, else /dev/<name>.
  static std::string GetDevicePath(std::string const &portName);

  // How long one byte may stay unwritten before the send gives up.
  static constexpr int ByteWriteTimeOutInMilliSeconds = 1000;

protected:
  LocalSerialPort() = default;
  // Frees a descriptor left open without clearing the open flag, so the base
  // still reports the owner's missing Close.
  ~LocalSerialPort() override;

  // Writes the bytes one at a time; the first byte that cannot be written
  // ends the send with 138 and nothing after it is written.
  int SendDataInternal(unsigned char const *bytes, int const &count) override;
  // Waits until bytes have arrived and stopped arriving for one step (or the
  // time-out passed), then reads at most `count`; the rest stays queued.
  int ReceiveDataInternal(int const &count) override;

  int ReOpenIfNecessary();
  // 0 when the byte was written, 138 when it failed or stayed pending.
  int WriteCommByte(unsigned char byte);
  // Bytes waiting in the input queue (0 when it cannot be asked).
  int GetQueuedByteCount() const;
  // Applies the line parameters to the open descriptor; false when refused.
  bool Configure();
  // The line parameters as terminal settings: raw, data bits, parity (Mark
  // and Space through CMSPAR), stop bits (1.5 as 2, with a warning), speed.
  // False for a baud rate the driver has no speed for.
  bool ApplyLineParameters(termios &settings) const;

  int m_FileDescriptor = -1;

private:
  kvxNoCopyMacro(LocalSerialPort);
};
} // namespace kvx

#endif
