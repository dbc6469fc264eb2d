// kvx::DeprecatedSerialPort is the older, text-oriented serial port that the
// projector drivers of the second initialisation form talk through: open with
// line settings, timed sends, a receive of what is waiting and a copy of it.
// The work is done by an inner serial transport (a kvx::LocalSerialPort unless
// a creator replaces it), which reports its own errors; the results here are
// counts and flags, 1 meaning success, never error codes.
//
//   kvx::DeprecatedSerialPort *port = kvx::DeprecatedSerialPort::New();
//   if (port->Open(name, 9600, 1.0f, 8, "None", "None")) {
//     port->SendData(200, "~qP\r");                     // send, then wait 200 ms
//     char reply[100] = {};
//     if (port->ReadDataWaiting() <= 100) port->ReadData(reply, 100);
//   }
#ifndef kvxDeprecatedSerialPort_h
#define kvxDeprecatedSerialPort_h

#include "kvxObject.h"

#include <string>

namespace kvx
{
class SerialPortCommunication;

class DeprecatedSerialPort : public Object
{
public:
  kvxTypeMacro(DeprecatedSerialPort, Object);
  static DeprecatedSerialPort *New();

  // Writes the line settings and the port name (also the device name of the
  // error texts) into the inner transport and opens it; 1 when it opened,
  // else 0. The last text is not used.
  virtual int Open(char *portName, int baud, float stopBits, int dataBits, std::string parity,
                   std::string unused);
  // 1 when the inner transport closed, else 0.
  virtual int Close();
  // Copies the bytes of the last successful ReadDataWaiting, at most `size`;
  // their number (0 after a failed receive).
  virtual int ReadData(void *buffer, int size);
  // Sends `count` bytes (a copy of them), then sleeps `waitMs`; the count, or
  // 0 when the send failed.
  virtual int SendData(unsigned long waitMs, char const *bytes, int count);
  // The same with the text up to its first zero byte.
  virtual int SendData(unsigned long waitMs, char const *text);
  // Sends without a wait; the count, or 0.
  virtual int SendData(char const *bytes, int count);
  // One receive of what has arrived; the number of bytes, 0 when it failed.
  virtual int ReadDataWaiting();
  virtual int IsOpened();

  SerialPortCommunication *GetCommunication() const { return m_Communication; }
  // Counted replacement; the creator sets the new transport's parameters.
  void SetCommunication(SerialPortCommunication *const communication);
  std::string GetDeviceNameForErrorMessages() const;

  void PrintSelf(std::ostream &os, Indent indent) const override { Object::PrintSelf(os, indent); }

  // The polling step of the inner transport's receives.
  static constexpr int ReceiveStepInMilliSeconds = 100;

protected:
  DeprecatedSerialPort();
  ~DeprecatedSerialPort() override;

  SerialPortCommunication *m_Communication = nullptr;
  // Bytes of the last receive that ReadData may hand out.
  int m_NumBytesWaiting = 0;

private:
  kvxNoCopyMacro(DeprecatedSerialPort);
};
} // namespace kvx

#endif
