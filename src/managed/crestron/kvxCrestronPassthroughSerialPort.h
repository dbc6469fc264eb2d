// kvx::CrestronPassthroughSerialPort reaches a projector on one of the serial
// ports (A to F) of a Crestron PRO2 controller, for the drivers that talk
// through the older serial port. Every send opens a TCP connection to the
// controller's console (setting "CrestronDNSAddress", a numeric IPv4
// address, port "CrestronPortNumber", default 23), waits for the greeting and
// the prompt, sends one USERPROGCMD console command carrying the text and the
// port, keeps the controller's answer for the next read and closes again.
//
//   auto *port = kvx::CrestronPassthroughSerialPort::New();
//   if (port->Open(name, 9600, 1.0f, 8, "None", "None"))   // name "A" .. "F"
//   {
//     port->SendData(100, "PWR ON\r");
//     char reply[100];
//     if (port->ReadDataWaiting() < 100) port->ReadData(reply, 100);
//   }
//
// A text holding a double quote would end the console command early: such a
// send is refused.
#ifndef kvxCrestronPassthroughSerialPort_h
#define kvxCrestronPassthroughSerialPort_h

#include "kvxDeprecatedSerialPort.h"

#include <string>

namespace kvx
{
class CrestronPassthroughSerialPort : public DeprecatedSerialPort
{
public:
  kvxTypeMacro(CrestronPassthroughSerialPort, DeprecatedSerialPort);
  static CrestronPassthroughSerialPort *New();

  // Only the port name (one letter "A" to "F") and the baud rate are used.
  int Open(char *portName, int baud, float stopBits, int dataBits, std::string parity,
           std::string unused) override;
  int Close() override;
  // The stored answer, at most size - 1 characters and a terminator; their number.
  int ReadData(void *buffer, int size) override;
  int SendData(unsigned long waitMs, char const *text, int count) override;
  int SendData(unsigned long waitMs, char const *text) override;
  // One console dialogue; the count, or 0 (logged) when it failed.
  int SendData(char const *text, int count) override;
  // The length of the stored answer.
  int ReadDataWaiting() override;
  int IsOpened() override { return m_Opened ? 1 : 0; }

  static int GetNumSerialPorts();
  static std::wstring const *GetSerialPortNames();
  static std::wstring const *GetFriendlySerialPortNames();

  std::string GetControllerAddress() const { return m_ControllerAddress; }
  int GetControllerPort() const { return m_ControllerPort; }
  std::string GetResponse() const { return m_Response; }

  static constexpr int NumSerialPorts = 6;
  // Console polls: 500 rounds of 20 ms.
  static constexpr int MaxTries = 500;
  static constexpr int64_t PollPause = 20;
  // The controller's time to run the command before its answer is read.
  static constexpr int64_t AnswerPause = 400;

protected:
  CrestronPassthroughSerialPort();
  ~CrestronPassthroughSerialPort() override;

  static void StaticInitialize();
  static int GetNumStringsInArray(std::wstring const *names);
  // Reads until a received byte is `terminator`; false after MaxTries rounds.
  static bool GetResponse(int socket, std::string &text, char terminator);

  static std::wstring m_SerialPortNames[NumSerialPorts + 1];
  static std::wstring m_FriendlySerialPortNames[NumSerialPorts + 1];
  static bool m_bInitializedStaticMembers;

  std::string m_ControllerAddress;
  int m_ControllerPort = 23;
  std::string m_PortName;
  int m_BaudRate = 0;
  std::string m_Response;
  bool m_Opened = false;

private:
  kvxNoCopyMacro(CrestronPassthroughSerialPort);
};
} // namespace kvx

#endif
