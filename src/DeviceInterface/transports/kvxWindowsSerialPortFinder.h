// kvx::WindowsSerialPortFinder lists the serial ports of this computer for
// the port pickers: their number, an identifier (the device path a local
// serial port opens) and a name to show (the /dev/serial/by-id name when the
// port has one). A port is a /sys/class/tty entry whose device has a driver;
// ports in use by another program are listed too. The constructor does the
// whole enumeration; both lists end with an empty string.
//
//   kvx::WindowsSerialPortFinder finder;
//   for (int i = 0; i < finder.GetNumSerialPorts(); ++i)
//     show(finder.GetFriendlySerialPortNames()[i], finder.GetSerialPortNames()[i]);
//
// Tests hand the constructor a folder laid out like the root of the file
// system (sys/class/tty, sys/devices, dev, dev/serial/by-id).
#ifndef kvxWindowsSerialPortFinder_h
#define kvxWindowsSerialPortFinder_h

#include "kvxFoundSerialPort.h"

#include <string>
#include <vector>

namespace kvx
{
class WindowsSerialPortFinder
{
public:
  WindowsSerialPortFinder();
  // Enumerates below `systemRoot` (ending in '/') instead of "/".
  explicit WindowsSerialPortFinder(std::string const &systemRoot);
  ~WindowsSerialPortFinder();
  WindowsSerialPortFinder(WindowsSerialPortFinder const &) = delete;
  WindowsSerialPortFinder &operator=(WindowsSerialPortFinder const &) = delete;

  int GetNumSerialPorts() const { return m_NumSerialPorts; }
  // Device paths.
  std::wstring const *GetSerialPortNames() const { return m_SerialPortNames; }
  // Names to show.
  std::wstring const *GetFriendlySerialPortNames() const { return m_FriendlySerialPortNames; }

protected:
  // 0 when the enumeration succeeded, 1 when it failed; the arrays and the
  // count are filled either way (empty lists on failure).
  static int CreateSerialPortNameArrays(std::wstring *&friendlyNames, std::wstring *&portNames,
                                        int &count);
  static int CreateSerialPortNameArrays(std::string const &systemRoot, std::wstring *&friendlyNames,
                                        std::wstring *&portNames, int &count);
  static void DeleteArrayOfStrings(std::wstring *strings);

  int m_NumSerialPorts = 0;
  std::wstring *m_FriendlySerialPortNames = nullptr;
  std::wstring *m_SerialPortNames = nullptr;
};

// The enumeration steps behind the finder; 0 or 1.
int EnumerateSerialPorts(std::string const &systemRoot, std::vector<FoundSerialPort> &ports,
                         bool ignoreBusy);
int EnumeratePortInterfaces(std::string const &systemRoot, std::vector<FoundSerialPort> &ports);
} // namespace kvx

#endif
