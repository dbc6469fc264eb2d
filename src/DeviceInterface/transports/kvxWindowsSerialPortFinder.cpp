#include "kvxWindowsSerialPortFinder.h"

#include "kvxSetGet.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx
{
namespace
{
void CopyText(char (&field)[FoundSerialPort::TextSize], std::string const &text)
{
  std::strncpy(field, text.c_str(), FoundSerialPort::TextSize - 1);
  field[FoundSerialPort::TextSize - 1] = '\0';
}

std::vector<std::string> SortedEntries(std::string const &folder)
{
  std::vector<std::string> names;
  DIR *dir = ::opendir(folder.c_str());
  if (!dir)
  {
    return names;
  }
  while (dirent *entry = ::readdir(dir))
  {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
    {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::string RealPath(std::string const &path)
{
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved))
  {
    return "";
  }
  return resolved;
}

std::string BaseName(std::string const &path)
{
  std::string::size_type const slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::wstring Widen(char const *text)
{
  std::mbstate_t state{};
  std::wstring wide;
  size_t const length = std::strlen(text);
  size_t at = 0;
  while (at < length)
  {
    wchar_t c;
    size_t const used = std::mbrtowc(&c, text + at, length - at, &state);
    if (used == 0 || used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2))
    {
      // Not a character of the current locale: keep the byte as it is.
      wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(text[at])));
      state = std::mbstate_t{};
      ++at;
      continue;
    }
    wide.push_back(c);
    at += used;
  }
  return wide;
}
} // namespace

WindowsSerialPortFinder::WindowsSerialPortFinder() : WindowsSerialPortFinder("/") {}

WindowsSerialPortFinder::WindowsSerialPortFinder(std::string const &systemRoot)
{
  CreateSerialPortNameArrays(systemRoot, m_FriendlySerialPortNames, m_SerialPortNames,
                             m_NumSerialPorts);
}

WindowsSerialPortFinder::~WindowsSerialPortFinder()
{
  DeleteArrayOfStrings(m_FriendlySerialPortNames);
  DeleteArrayOfStrings(m_SerialPortNames);
}

void WindowsSerialPortFinder::DeleteArrayOfStrings(std::wstring *strings)
{
  delete[] strings;
}

int WindowsSerialPortFinder::CreateSerialPortNameArrays(std::wstring *&friendlyNames,
                                                        std::wstring *&portNames, int &count)
{
  return CreateSerialPortNameArrays("/", friendlyNames, portNames, count);
}

int WindowsSerialPortFinder::CreateSerialPortNameArrays(std::string const &systemRoot,
                                                        std::wstring *&friendlyNames,
                                                        std::wstring *&portNames, int &count)
{
  std::vector<FoundSerialPort> ports;
  // Ports in use by another program are listed too.
  int const result = EnumerateSerialPorts(systemRoot, ports, false);
  for (size_t i = 0; i < ports.size(); ++i)
  {
    FoundSerialPort const &port = ports[i];
    kvxMessageMacro(<< i << " " << port.DevicePath << " " << port.PortName << " "
                    << port.FriendlyName << " " << port.IsUSB << " " << port.Description);
  }
  count = static_cast<int>(ports.size());
  friendlyNames = new std::wstring[count + 1];
  portNames = new std::wstring[count + 1];
  for (int i = 0; i < count; ++i)
  {
    friendlyNames[i] = Widen(ports[i].FriendlyName);
    portNames[i] = Widen(ports[i].DevicePath);
  }
  return result;
}

int EnumerateSerialPorts(std::string const &systemRoot, std::vector<FoundSerialPort> &ports,
                         bool ignoreBusy)
{
  ports.clear();
  std::vector<FoundSerialPort> found;
  if (EnumeratePortInterfaces(systemRoot, found) != 0)
  {
    return 1;
  }
  for (FoundSerialPort &port : found)
  {
    if (ignoreBusy)
    {
      int const fd = ::open(port.DevicePath, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_EXCL);
      if (fd < 0)
      {
        continue;
      }
      ::close(fd);
    }
    if (port.FriendlyName[0] == '\0')
    {
      CopyText(port.FriendlyName, port.PortName);
    }
    if (port.Description[0] == '\0')
    {
      // The part of the friendly name in parentheses, else all of it.
      std::string const friendly = port.FriendlyName;
      std::string::size_type const open = friendly.find('(');
      std::string::size_type const close = friendly.find(')');
      if (open != std::string::npos && close != std::string::npos && close > open &&
          close - open < FoundSerialPort::TextSize)
      {
        CopyText(port.Description, friendly.substr(open, close - open));
      }
      else
      {
        CopyText(port.Description, friendly);
      }
    }
    ports.push_back(port);
  }
  return 0;
}

int EnumeratePortInterfaces(std::string const &systemRoot, std::vector<FoundSerialPort> &ports)
{
  std::string const classFolder = systemRoot + "sys/class/tty/";
  struct stat info;
  if (::stat(classFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
  {
    kvxErrorMacro(<< "Could not list the serial ports: no folder " << classFolder);
    return 1;
  }

  // The by-id names, keyed by the device they lead to.
  std::string const byIdFolder = systemRoot + "dev/serial/by-id/";
  std::vector<std::pair<std::string, std::string>> byId;
  for (std::string const &name : SortedEntries(byIdFolder))
  {
    std::string const target = RealPath(byIdFolder + name);
    if (!target.empty())
    {
      byId.emplace_back(BaseName(target), name);
    }
  }

  for (std::string const &name : SortedEntries(classFolder))
  {
    std::string const device = classFolder + name + "/device";
    std::string const driver = RealPath(device + "/driver");
    if (driver.empty())
    {
      continue; // no driver: a virtual terminal, not a port
    }
    FoundSerialPort port;
    CopyText(port.DevicePath, systemRoot + "dev/" + name);
    CopyText(port.PortName, name);
    for (auto const &entry : byId)
    {
      if (entry.first == name)
      {
        CopyText(port.FriendlyName, entry.second);
        break;
      }
    }
    port.IsUSB = RealPath(device).find("/usb") != std::string::npos ? 1 : 0;
    CopyText(port.Description, BaseName(driver));
    ports.push_back(port);
  }
  return 0;
}
} // namespace kvx
