// SerialPortInfo gathers, for one kind of serial port, the ports the engine
// can use and their names to show: the ports of this computer, those of the
// networked TCP-to-serial boxes, or those reached through a Crestron
// controller. The kinds themselves are class-wide tables. Every list ends
// with an empty string; an unknown kind has empty lists.
//
//   SerialPortInfo info(L"SerialPort");
//   for (std::wstring const *p = info.GetSerialPortNames(); !p->empty(); ++p) ...
#ifndef kvxSerialPortInfo_h
#define kvxSerialPortInfo_h

#include <string>
#include <vector>

class SerialPortInfo
{
public:
  // `systemRoot` (ending in '/') is where this computer's ports are looked
  // up; tests hand a folder laid out like the root of the file system.
  explicit SerialPortInfo(std::wstring const &type, std::string const &systemRoot = "/");

  static std::wstring const *GetSerialPortTypes();
  static std::wstring const *GetFriendlySerialPortTypes();
  static int GetNumberOfSerialPortTypes();

  std::wstring const *GetSerialPortNames() const { return m_Names.data(); }
  std::wstring const *GetFriendlySerialPortNames() const { return m_FriendlyNames.data(); }

private:
  void Take(int count, std::wstring const *names, std::wstring const *friendly);

  std::vector<std::wstring> m_Names{std::wstring()};
  std::vector<std::wstring> m_FriendlyNames{std::wstring()};
};

#endif
