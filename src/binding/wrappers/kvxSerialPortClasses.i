// The kinds of serial port and their ports, for the connection pickers.
%{
#include "kvxSerialPortInfo.h"
#include "kvxWindowsSerialPortFinder.h"
%}

%apply std::wstring const *KVX_WSTRING_LIST {
  std::wstring const *GetSerialPortTypes, std::wstring const *GetFriendlySerialPortTypes,
  std::wstring const *GetSerialPortNames, std::wstring const *GetFriendlySerialPortNames
};

class SerialPortInfo
{
public:
  %extend {
    SerialPortInfo(std::wstring const &type) { return new SerialPortInfo(type); }
  }
  ~SerialPortInfo();
  static std::wstring const *GetSerialPortTypes();
  static std::wstring const *GetFriendlySerialPortTypes();
  static int GetNumberOfSerialPortTypes();
  std::wstring const *GetSerialPortNames() const;
  std::wstring const *GetFriendlySerialPortNames() const;
};

namespace kvx
{
class WindowsSerialPortFinder
{
public:
  WindowsSerialPortFinder();
  ~WindowsSerialPortFinder();
  int GetNumSerialPorts() const;
  std::wstring const *GetSerialPortNames() const;
  std::wstring const *GetFriendlySerialPortNames() const;
};
} // namespace kvx
