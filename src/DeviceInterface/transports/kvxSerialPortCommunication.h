// kvx::SerialPortCommunication is the serial branch of the byte transports:
// the four line parameters every serial port shares (baud rate, data bits,
// stop bits, parity) and their check. The local port, the port of a
// TCP-to-serial box and the port through the serial-port server derive from it.
//
//   port->SetBaud(9600); port->SetNumDataBits(8); port->SetStopBits(1.0f);
//   port->SetParity("None");   // "Even", "Odd", "Space", "None" or "Mark", exact case
#ifndef kvxSerialPortCommunication_h
#define kvxSerialPortCommunication_h

#include "kvxCommunicationBase.h"

namespace kvx
{
class SerialPortCommunication : public CommunicationBase
{
public:
  kvxTypeMacro(SerialPortCommunication, CommunicationBase);

  void SetBaud(int const &baud) { m_Baud = baud; }
  int GetBaud() const { return m_Baud; }
  void SetNumDataBits(int const &bits) { m_NumDataBits = bits; }
  int GetNumDataBits() const { return m_NumDataBits; }
  void SetStopBits(float const &bits) { m_StopBits = bits; }
  float GetStopBits() const { return m_StopBits; }
  void SetParity(std::string const &parity) { m_Parity = parity; }
  std::string GetParity() const { return m_Parity; }

  // Parity, stop bits, data bits and baud rate, then the base's check; 149
  // with a text naming the bad value.
  int AreParametersSet() override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  SerialPortCommunication() = default;
  ~SerialPortCommunication() override = default;

  int m_Baud = -1;
  int m_NumDataBits = -1;
  float m_StopBits = -1.0f;
  std::string m_Parity;

private:
  kvxNoCopyMacro(SerialPortCommunication);
};
} // namespace kvx

#endif
