// kvx::TcpToSerialBoxSerialPort is one serial port of a networked
// TCP-to-serial box: to a driver it is a serial port, but every byte travels
// over a TCP transport to the box. Ports are named by two characters, the
// port letter ('A' + port, TCP port 2001 + 10 x port) and the box digit (its
// index in the setting "TcpToSerialBoxDNSAddresses"); "NumPortsPerTcpToSerialBox"
// (default 8) gives the ports each box offers. Only TCP ports 2001 to 2081
// (letters A to I) are accepted.
//
//   port->SetTCPCommunication(socket);       // a TCP transport of the managed links
//   port->SetBaud(9600); ... port->SetParity("None");
//   port->SetPortName("C1");                 // TCP port 2021 of the second box
//   port->SetDeviceNameForErrorMessages("Toshiba Projector");
//   int err = port->Open();
//
// The box list is shared by all instances and kept while any instance lives;
// the two name lists are built once for the process.
#ifndef kvxTcpToSerialBoxSerialPort_h
#define kvxTcpToSerialBoxSerialPort_h

#include "kvxSerialPortCommunication.h"
#include "kvxTCPCommunication.h"

#include <string>
#include <vector>

namespace kvx
{
class TcpToSerialBoxSerialPort : public SerialPortCommunication
{
public:
  kvxTypeMacro(TcpToSerialBoxSerialPort, SerialPortCommunication);
  static TcpToSerialBoxSerialPort *New();

  // The next Open replaces it from the box list.
  void SetTCPAddress(std::string const &address) { m_TCPAddress = address; }
  std::string GetTCPAddress() const { return m_TCPAddress; }
  int GetTCPPortNumber() const { return m_TCPPortNumber; }
  kvxSetObjectMacro(TCPCommunication, TCPCommunication);
  kvxGetObjectMacro(TCPCommunication, TCPCommunication);

  // Boxes times ports per box.
  static int GetNumSerialPorts();
  // A0, B0, ..., then A1, ...: one name per port and an empty end marker.
  static std::wstring const *GetSerialPortNames();
  static std::wstring const *GetFriendlySerialPortNames();

  // The box address, the TCP port, the transport, then the serial check.
  int AreParametersSet() override;
  int Open() override;
  int Close() override;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  TcpToSerialBoxSerialPort();
  ~TcpToSerialBoxSerialPort() override;

  int SendDataInternal(unsigned char const *bytes, int const &count) override;
  int ReceiveDataInternal(int const &count) override;

  // Reads the box settings when no box list is loaded.
  static void StaticClassInitialize();
  static void ReleaseBoxList();
  // Forgets both name lists, so the next request builds them anew (tests).
  static void ResetNameLists();

  int m_TCPPortNumber = 2001;
  std::string m_TCPAddress;
  TCPCommunication *m_TCPCommunication = nullptr;

  static std::vector<std::string> m_DNSAddresses;
  static bool m_DNSAddressesLoaded;
  static int m_NumDNSAddresses;
  static int m_NumPortsPerTcpToSerialBox;
  static std::vector<std::wstring> m_SerialPortNames;
  static std::vector<std::wstring> m_FriendlySerialPortNames;
  static int m_NumInstances;

private:
  kvxNoCopyMacro(TcpToSerialBoxSerialPort);
};
} // namespace kvx

#endif
