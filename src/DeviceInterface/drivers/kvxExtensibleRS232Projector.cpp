#include "kvxExtensibleRS232Projector.h"

#include "kvxClock.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxDirectoryInitializer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kvx
{
namespace
{
int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
  {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f')
  {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F')
  {
    return c - 'A' + 10;
  }
  return -1;
}

// '_' is a space, "\xHH" one byte; an escape without both digits stays.
int DecodePattern(std::string const &word, char *out, int room)
{
  int n = 0;
  for (size_t i = 0; i < word.size() && n < room; ++i)
  {
    char const c = word[i];
    if (c == '_')
    {
      out[n++] = ' ';
    }
    else if (c == '\\' && i + 3 < word.size() && word[i + 1] == 'x' && HexDigit(word[i + 2]) >= 0 &&
             HexDigit(word[i + 3]) >= 0)
    {
      out[n++] = static_cast<char>(HexDigit(word[i + 2]) * 16 + HexDigit(word[i + 3]));
      i += 3;
    }
    else
    {
      out[n++] = c;
    }
  }
  return n;
}

// A format with exactly one integer conversion; `scan` gets the same with
// flags and precision left out, which scanf does not take.
bool CheckFormat(std::string const &format, std::string &scan)
{
  scan.clear();
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i)
  {
    if (format[i] != '%')
    {
      scan += format[i];
      continue;
    }
    if (++conversions > 1)
    {
      return false;
    }
    ++i;
    while (i < format.size() && std::strchr("-+ #0", format[i]))
    {
      ++i;
    }
    std::string width;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
    {
      width += format[i++];
    }
    if (i < format.size() && format[i] == '.')
    {
      ++i;
      while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])))
      {
        ++i;
      }
    }
    if (i >= format.size() || !std::strchr("diuxXo", format[i]))
    {
      return false;
    }
    // A width of 0 is no width to scanf.
    width.erase(0, width.find_first_not_of('0'));
    scan += "%" + width + format[i];
  }
  return conversions == 1;
}

bool IsUnsignedConversion(std::string const &scan)
{
  return scan.find_first_of("uxXo") != std::string::npos;
}

// The low 8 or 16 bits, sign- or zero-extended.
int ConvertNumber(int value, int width, int isSigned)
{
  if (width == 1)
  {
    return isSigned ? int(static_cast<signed char>(value & 0xFF)) : (value & 0xFF);
  }
  return isSigned ? int(static_cast<short>(value & 0xFFFF)) : (value & 0xFFFF);
}

bool IsDigitSeparator(char c)
{
  return c >= '0' && c <= '9';
}

// A plain file name: no separator, no "..".
bool IsPlainFileName(std::string const &name)
{
  return !name.empty() && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}
} // namespace

ExtensibleRS232Projector::~ExtensibleRS232Projector()
{
  if (m_SerialPort)
  {
    m_SerialPort->Close();
    ReleaseCountedObject(m_SerialPort);
  }
}

void ExtensibleRS232Projector::GetName(wchar_t *const name)
{
  size_t const n = std::min(m_ModelName.size(), static_cast<size_t>(NameSize - 1));
  for (size_t i = 0; i < n; ++i)
  {
    name[i] = static_cast<wchar_t>(static_cast<unsigned char>(m_ModelName[i]));
  }
  name[n] = L'\0';
}

// ---------------------------------------------------------------------------
// The command file

void ExtensibleRS232Projector::ReadCode(std::istream &in, ProjectorCode &code)
{
  std::string word;
  in >> word >> code.Wait >> code.ValueCount;
  if (word.size() > CodeTextSize - 1)
  {
    kvxErrorMacro(<< "File format incorrect: pattern longer than " << CodeTextSize - 1
                  << " characters: " << word);
    in.setstate(std::ios::failbit);
    return;
  }
  std::memset(code.Text, 0, sizeof code.Text);
  code.Length = DecodePattern(word, code.Text, CodeTextSize - 1);
  code.Signed = 0;
  if (code.ValueCount < 1)
  {
    code.Format.clear();
    code.Position = -1;
    code.Separator = '0';
    code.Width = -1;
    return;
  }
  std::string separator;
  in >> code.Format >> code.Position >> separator >> code.Width;
  code.Separator = separator.empty() ? '0' : separator[0];
  if (!in)
  {
    return;
  }
  std::string scan;
  if (code.ValueCount > MaxValues)
  {
    kvxErrorMacro(<< "File format incorrect: more than " << MaxValues
                  << " values: " << code.ValueCount);
    in.setstate(std::ios::failbit);
  }
  else if (code.Width != 1 && code.Width != 2)
  {
    kvxErrorMacro(<< "File format incorrect: a number is 1 or 2 bytes wide, not " << code.Width);
    in.setstate(std::ios::failbit);
  }
  else if (separator.size() != 1)
  {
    kvxErrorMacro(<< "File format incorrect: the separator is one character: " << separator);
    in.setstate(std::ios::failbit);
  }
  else if (!CheckFormat(code.Format, scan))
  {
    kvxErrorMacro(<< "File format incorrect: the number format must hold one integer "
                     "conversion: "
                  << code.Format);
    in.setstate(std::ios::failbit);
  }
}

int ExtensibleRS232Projector::ReadSerialParameters(std::istream &in, SerialParams &params)
{
  in >> params.BaudRate >> params.Parity >> params.DataBits >> params.StopBits >>
      params.LastSetting;
  if (in.fail() || in.eof())
  {
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::ReadCommandConfig(std::istream &in, ProjectorCommandConfig &config)
{
  std::string word;
  in >> word;
  if (word == "NoCommandConfig")
  {
    config.Present = 0;
    config.ChecksumType = 0;
    return KVX_SUCCESS;
  }
  if (word != "CommandConfig")
  {
    kvxErrorMacro(<< "File format incorrect: Projector Command Config Parameter Invalid:" << word);
    return KVX_BAD_PARSE;
  }
  config.Present = 1;
  in >> word;
  if (word == "OR")
  {
    config.ChecksumType = 1;
    in >> config.FirstByte >> config.LastByte >> config.ChecksumPosition;
  }
  else if (word == "NONE")
  {
    config.ChecksumType = 0;
  }
  else
  {
    kvxErrorMacro(<< "Unknown Checksum type : " << word);
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  if (in.fail() || in.eof())
  {
    kvxErrorMacro(<< "File format incorrect");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::ReadCommand(std::istream &in, ProjectorCommand &command)
{
  std::string name;
  std::string word;
  in >> name >> word;
  if (word == "NotAvailable")
  {
    command = ProjectorCommand();
    command.Name = name;
    command.Available = 0;
    if (in.fail() || in.eof())
    {
      kvxErrorMacro(<< "File format incorrect: " << name);
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
    return KVX_SUCCESS;
  }
  command.Name = name;
  command.Available = 1;
  if (word == "Ascii")
  {
    command.ByteCommand = 0;
  }
  else if (word == "Binary")
  {
    command.ByteCommand = 1;
  }
  else
  {
    kvxErrorMacro(<< "File format incorrect: " << name << " BinaryorAscii: " << word);
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  in >> command.Note;
  if (!command.ByteCommand)
  {
    in >> command.AddCR;
  }
  else
  {
    std::string add;
    std::string byte;
    in >> add >> byte;
    command.AddByte = !add.empty() && add[0] != '0' ? 1 : 0;
    if (byte.size() != 4)
    {
      kvxErrorMacro(<< "File format incorrect: reading appendbyte not 4 character hex value" << name
                    << " " << byte);
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
    if (byte[0] != '\\' || byte[1] != 'x' || HexDigit(byte[2]) < 0 || HexDigit(byte[3]) < 0)
    {
      kvxErrorMacro(<< "File format incorrect: reading appendbyte is not specified as a  hex "
                       "value \\ x"
                    << name << " " << byte);
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
    command.TrailingByte = static_cast<unsigned char>(HexDigit(byte[2]) * 16 + HexDigit(byte[3]));
  }
  ReadCode(in, command.Code);
  if (in)
  {
    ReadCode(in, command.Reply);
  }
  if (in.fail() || in.eof())
  {
    kvxErrorMacro(<< "File format incorrect: " << name);
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::ReadLevel(std::istream &in, Level &level)
{
  std::string label;
  in >> label >> level.Minimum >> level.Maximum;
  if (int const r = ReadCommand(in, level.Set))
  {
    return r;
  }
  if (int const r = ReadCommand(in, level.Get))
  {
    return r;
  }
  // A scale that goes below zero is carried as signed numbers.
  int const isSigned = level.Minimum < 0 ? 1 : 0;
  level.Set.Code.Signed = isSigned;
  level.Get.Reply.Signed = isSigned;
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::ReadCommandSet()
{
  std::ifstream file;
  if (IsPlainFileName(m_ProjectorConfigFile))
  {
    std::string const path = std::string(DirectoryInitializer::GetInformationDirectoryName()) +
                             "Projectors/" + m_ProjectorConfigFile;
    file.open(path);
  }
  else
  {
    kvxErrorMacro(<< "Refused the projector command file name " << m_ProjectorConfigFile
                  << ": only a plain file name inside Projectors/ is read");
  }
  // An unopened file reads as empty, and the serial settings then fail.
  std::istringstream empty;
  std::istream &in = file.is_open() ? static_cast<std::istream &>(file) : empty;

  std::string name;
  if (in >> name)
  {
    m_ModelName = name;
  }
  if (int const r = ReadSerialParameters(in, m_SerialParams))
  {
    return r;
  }
  if (int const r = ReadCommandConfig(in, m_CommandConfig))
  {
    return r;
  }
  for (ProjectorCommand *c : {&m_LampOn, &m_LampOff, &m_LampState})
  {
    if (int const r = ReadCommand(in, *c))
    {
      return r;
    }
  }
  std::string label;
  int count = 0;
  in >> label >> count;
  if (label != "DefaultCommands")
  {
    kvxErrorMacro(<< "Invalid file format");
    return KVX_FAILURE;
  }
  m_DefaultCommands.clear();
  m_DefaultCommandCount = std::max(count, 0);
  // Read one by one: a count larger than the file holds fails on the file.
  for (int i = 0; i < count; ++i)
  {
    ProjectorCommand command;
    if (int const r = ReadCommand(in, command))
    {
      return r;
    }
    m_DefaultCommands.push_back(command);
  }
  int given = 0;
  in >> label >> given;
  m_InitialColorsGiven = given ? 1 : 0;
  if (given)
  {
    in >> m_RememberedOverallContrast >> m_RememberedPerColorContrast[0] >>
        m_RememberedPerColorContrast[1] >> m_RememberedPerColorContrast[2];
  }
  int step = -1;
  in >> label >> step;
  if (in)
  {
    m_MaxGainStep = step;
  }
  if (int const r = ReadLevel(in, m_OverallContrast))
  {
    return r;
  }
  for (Level &level : m_PerColorContrast)
  {
    if (int const r = ReadLevel(in, level))
    {
      return r;
    }
  }
  if (int const r = ReadLevel(in, m_OverallBrightness))
  {
    return r;
  }
  for (Level &level : m_PerColorBrightness)
  {
    if (int const r = ReadLevel(in, level))
    {
      return r;
    }
  }
  if (int const r = ReadCommand(in, m_ShutterClose))
  {
    return r;
  }
  return ReadCommand(in, m_ShutterOpen);
}

// ---------------------------------------------------------------------------
// Command execution

int ExtensibleRS232Projector::ExecuteCommand(ProjectorCommand &command)
{
  if (!m_SerialPort)
  {
    return KVX_FAILURE;
  }
  return m_CommandConfig.Present ? ExecuteBytes(command) : ExecuteText(command);
}

int ExtensibleRS232Projector::ExecuteText(ProjectorCommand &command)
{
  ProjectorCode const &code = command.Code;
  ProjectorCode &reply = command.Reply;
  char buffer[BufferSize + 1] = {};
  int const textLength = static_cast<int>(strnlen(code.Text, CodeTextSize));
  std::memcpy(buffer, code.Text, static_cast<size_t>(textLength));
  int p = code.Position < 0 ? textLength : code.Position;
  std::string scan;
  for (int i = 0; i < code.ValueCount && i < MaxValues; ++i)
  {
    if (p < 0 || p >= BufferSize || !CheckFormat(code.Format, scan))
    {
      kvxErrorMacro(<< "File format incorrect: " << command.Name
                    << ": a number lies outside the command");
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
    int const value = ConvertNumber(code.Values[i], code.Width, code.Signed);
    char number[64];
    int const n = std::snprintf(number, sizeof number, code.Format.c_str(), value);
    if (n < 0 || p + n >= BufferSize)
    {
      kvxErrorMacro(<< "File format incorrect: " << command.Name
                    << ": a number lies outside the command");
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
    std::memcpy(buffer + p, number, static_cast<size_t>(n));
    if (IsDigitSeparator(code.Separator))
    {
      p += code.Separator - '0';
    }
    else
    {
      p = static_cast<int>(std::strlen(buffer));
      if (i != code.ValueCount - 1)
      {
        buffer[p++] = code.Separator;
      }
    }
  }
  p = std::max(p, static_cast<int>(std::strlen(buffer)));
  if (p + (command.AddCR ? 1 : 0) >= BufferSize || reply.Position >= BufferSize)
  {
    kvxErrorMacro(<< "File format incorrect: " << command.Name << ": longer than " << BufferSize
                  << " bytes");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  if (command.AddCR)
  {
    buffer[p++] = '\r';
  }
  buffer[p] = '\0';

  std::string const pattern(reply.Text, strnlen(reply.Text, CodeTextSize));
  char received[BufferSize + 1] = {};
  for (int attempt = 1;; ++attempt)
  {
    m_SerialPort->SendData(static_cast<unsigned long>(std::max(code.Wait, 0)), buffer);
    if (m_SerialPort->ReadDataWaiting() > BufferSize)
    {
      return KVX_FAILURE;
    }
    Clock::SleepFor(reply.Wait);
    std::memset(received, 0, sizeof received);
    m_SerialPort->ReadData(received, BufferSize);
    if (pattern.empty() || std::strstr(received, pattern.c_str()))
    {
      break;
    }
    if (attempt == 3)
    {
      kvxErrorMacro(<< "Did not get expected response from projector.");
      return KVX_FAILURE;
    }
    Clock::SleepFor(RetryPause);
  }

  if (reply.ValueCount < 1)
  {
    return KVX_SUCCESS;
  }
  if (!CheckFormat(reply.Format, scan))
  {
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  bool const isUnsigned = IsUnsignedConversion(scan);
  p = reply.Position < 0 ? static_cast<int>(pattern.size()) : reply.Position;
  for (int j = 0; j < reply.ValueCount && j < MaxValues; ++j)
  {
    if (p < 0 || p >= BufferSize)
    {
      return KVX_FAILURE;
    }
    int value = 0;
    unsigned unsignedValue = 0;
    int const got = isUnsigned ? std::sscanf(received + p, scan.c_str(), &unsignedValue)
                               : std::sscanf(received + p, scan.c_str(), &value);
    if (got != 1)
    {
      return KVX_FAILURE;
    }
    if (isUnsigned)
    {
      value = static_cast<int>(unsignedValue);
    }
    reply.Values[j] = ConvertNumber(value, reply.Width, reply.Signed);
    if (IsDigitSeparator(reply.Separator))
    {
      p += reply.Separator - '0';
    }
    else
    {
      if (j == reply.ValueCount - 1)
      {
        break;
      }
      void const *next =
          std::memchr(received + p, reply.Separator, static_cast<size_t>(BufferSize - p));
      if (!next)
      {
        return KVX_FAILURE;
      }
      p = static_cast<int>(static_cast<char const *>(next) - received) + 1;
    }
  }
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::ExecuteBytes(ProjectorCommand &command)
{
  ProjectorCode const &code = command.Code;
  ProjectorCode &reply = command.Reply;
  if (!command.ByteCommand)
  {
    kvxErrorMacro(<< "File format incorrect: We don't handle files that are have toplevel "
                     "commadn configration for which the commandasciiorbinary type is ascii");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  if (code.Length > BufferSize)
  {
    kvxErrorMacro(<< "File format incorrect Command Code Length too long: ");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  auto outside = [&command]()
  {
    kvxErrorMacro(<< "File format incorrect: " << command.Name
                  << ": a byte lies outside the command");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  };
  unsigned char buffer[BufferSize + 1] = {};
  std::memcpy(buffer, code.Text, static_cast<size_t>(code.Length));
  int p = code.Position < 0 ? code.Length : code.Position;
  for (int i = 0; i < code.ValueCount && i < MaxValues; ++i)
  {
    int const width = code.Width == 2 ? 2 : 1;
    if (p < 0 || p + width > BufferSize)
    {
      return outside();
    }
    int const value = code.Values[i];
    if (width == 1)
    {
      buffer[p] = static_cast<unsigned char>(value & 0xFF);
    }
    else
    {
      buffer[p] = static_cast<unsigned char>((value >> 8) & 0xFF);
      buffer[p + 1] = static_cast<unsigned char>(value & 0xFF);
    }
    if (IsDigitSeparator(code.Separator))
    {
      p += code.Separator - '0';
    }
    else
    {
      p = static_cast<int>(strnlen(reinterpret_cast<char const *>(buffer), BufferSize));
      if (i != code.ValueCount - 1)
      {
        if (p >= BufferSize)
        {
          return outside();
        }
        buffer[p++] = static_cast<unsigned char>(code.Separator);
      }
    }
  }
  if (command.AddByte)
  {
    if (p < 0 || p >= BufferSize)
    {
      return outside();
    }
    buffer[p++] = command.TrailingByte;
  }
  int n = p;
  if (n < 0 || n > BufferSize || reply.Position >= BufferSize)
  {
    return outside();
  }
  if (m_CommandConfig.ChecksumType == 1)
  {
    int const first = m_CommandConfig.FirstByte;
    int const last = m_CommandConfig.LastByte;
    int const at = m_CommandConfig.ChecksumPosition;
    if (first < 0 || last >= BufferSize || at < 0 || at > n || n + 1 > BufferSize)
    {
      return outside();
    }
    unsigned char c = 0;
    for (int k = first; k <= last; ++k)
    {
      c |= buffer[k];
    }
    std::memmove(buffer + at + 1, buffer + at, static_cast<size_t>(n - at));
    buffer[at] = c;
    ++n;
  }

  unsigned char received[BufferSize + 1] = {};
  for (int attempt = 1;; ++attempt)
  {
    m_SerialPort->SendData(static_cast<unsigned long>(std::max(code.Wait, 0)),
                           reinterpret_cast<char const *>(buffer), n);
    if (reply.ValueCount < 0)
    {
      // No reply comes: the command goes out three times.
      if (attempt == 3)
      {
        return KVX_SUCCESS;
      }
      continue;
    }
    if (m_SerialPort->ReadDataWaiting() > BufferSize)
    {
      return KVX_FAILURE;
    }
    Clock::SleepFor(reply.Wait);
    std::memset(received, 0, sizeof received);
    int const got = m_SerialPort->ReadData(received, BufferSize);
    if (got >= reply.Length &&
        std::memcmp(received, reply.Text, static_cast<size_t>(reply.Length)) == 0)
    {
      break;
    }
    if (attempt == 3)
    {
      kvxErrorMacro(<< "Did not get expected response from projector.");
      return KVX_FAILURE;
    }
    Clock::SleepFor(RetryPause);
  }

  p = reply.Position < 0 ? reply.Length : reply.Position;
  for (int j = 0; j < reply.ValueCount && j < MaxValues; ++j)
  {
    int const width = reply.Width == 2 ? 2 : 1;
    int const at = p + width * j;
    if (at < 0 || at + width > BufferSize)
    {
      return KVX_FAILURE;
    }
    int const raw = width == 1 ? received[at] : (received[at] << 8) | received[at + 1];
    reply.Values[j] = ConvertNumber(raw, width, reply.Signed);
    if (IsDigitSeparator(reply.Separator))
    {
      p += reply.Separator - '0';
    }
    else
    {
      if (j == reply.ValueCount - 1)
      {
        break;
      }
      int q = at + width;
      while (q < BufferSize && received[q] != static_cast<unsigned char>(reply.Separator))
      {
        ++q;
      }
      if (q >= BufferSize)
      {
        return KVX_FAILURE;
      }
      p = q + 1;
    }
  }
  return KVX_SUCCESS;
}

// ---------------------------------------------------------------------------
// The driver

int ExtensibleRS232Projector::InitializeProjector(char *portName,
                                                  DeprecatedSerialPort *(*factory)(std::string))
{
  m_Address = portName ? portName : "";
  if (int const r = ReadCommandSet())
  {
    return r;
  }
  if (!factory)
  {
    return KVX_FAILURE;
  }
  if (m_SerialPort)
  {
    m_SerialPort->Close();
    ReleaseCountedObject(m_SerialPort);
  }
  m_SerialPort = factory(std::string(m_SerialPortType));
  if (!m_SerialPort)
  {
    kvxErrorMacro(<< "No serial port of type " << m_SerialPortType << " for " << m_Address);
    return KVX_FAILURE;
  }
  if (!m_SerialPort->Open(portName, m_SerialParams.BaudRate, m_SerialParams.StopBits,
                          m_SerialParams.DataBits, m_SerialParams.Parity,
                          m_SerialParams.LastSetting))
  {
    return KVX_FAILURE;
  }
  int on = 0;
  if (int const r = IsLightBulbOn(on))
  {
    return r;
  }
  if (!on)
  {
    return LightBulbOn();
  }
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::RunLampStyle(ProjectorCommand &command, char const *text)
{
  if (!command.Available)
  {
    return KVX_SUCCESS;
  }
  if (int const r = ExecuteCommand(command))
  {
    kvxErrorMacro(<< text);
    return r;
  }
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::LightBulbOn()
{
  return RunLampStyle(m_LampOn, "Failed to execute LightBulbOn() command");
}

int ExtensibleRS232Projector::LightBulbOff()
{
  return RunLampStyle(m_LampOff, "Failed to execute LightBulbOff() command");
}

int ExtensibleRS232Projector::ShutterProjector()
{
  return RunLampStyle(m_ShutterClose, "Failed to execute ShutterProjector() command");
}

int ExtensibleRS232Projector::UnShutterProjector()
{
  return RunLampStyle(m_ShutterOpen, "Failed to execute UnShutterProjector() command");
}

int ExtensibleRS232Projector::IsLightBulbOn(int &on)
{
  if (!m_LampState.Available)
  {
    on = 1;
    return KVX_SUCCESS;
  }
  if (int const r = ExecuteCommand(m_LampState))
  {
    kvxErrorMacro(<< "Failed to execute IsLightBulbOn() command");
    return r;
  }
  on = m_LampState.Reply.Values[0];
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::SetDefaults()
{
  for (ProjectorCommand &command : m_DefaultCommands)
  {
    if (!command.Available)
    {
      continue;
    }
    if (int const r = ExecuteCommand(command))
    {
      kvxErrorMacro(<< "Failed to execute command " << command.Name);
      return r;
    }
  }
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::InitializeProjectorColors()
{
  if (!m_InitialColorsGiven)
  {
    return KVX_SUCCESS;
  }
  if (int const r = SetOverallContrast(m_RememberedOverallContrast))
  {
    return r;
  }
  for (int c = ColorRed; c <= ColorBlue; ++c)
  {
    int const level = m_RememberedPerColorContrast[c];
    if (int const r = SetPerColorContrast(c, level))
    {
      return r;
    }
  }
  m_InitialColorsApplied = 1;
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::GetOverallLevel(Level &level, bool contrast, int &value)
{
  if (contrast && m_InitialColorsGiven && m_InitialColorsApplied)
  {
    value = m_RememberedOverallContrast;
    return KVX_SUCCESS;
  }
  if (!level.Get.Available)
  {
    return KVX_NOT_IMPLEMENTED;
  }
  if (int const r = ExecuteCommand(level.Get))
  {
    kvxErrorMacro(<< (contrast ? "Failed to execute GetOverallContrast() command"
                               : "Failed to execute GetOverallBrightness() command"));
    return r;
  }
  value = level.Get.Reply.Values[0] - level.Minimum;
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::SetOverallLevel(Level &level, bool contrast, int const &value)
{
  if (!level.Set.Available)
  {
    return KVX_NOT_IMPLEMENTED;
  }
  level.Set.Code.Values[0] = value + level.Minimum;
  if (int const r = ExecuteCommand(level.Set))
  {
    kvxErrorMacro(<< (contrast ? "Failed to execute SetOverallContrast() command"
                               : "Failed to execute SetOverallBrightness() command"));
    return r;
  }
  if (contrast && m_InitialColorsGiven)
  {
    m_RememberedOverallContrast = value;
  }
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::GetColorLevel(Level *levels, bool contrast, int const &channel,
                                            int &value)
{
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  if (contrast && m_InitialColorsGiven && m_InitialColorsApplied)
  {
    value = m_RememberedPerColorContrast[channel];
    return KVX_SUCCESS;
  }
  Level &level = levels[channel];
  if (!level.Get.Available)
  {
    return KVX_NOT_IMPLEMENTED;
  }
  if (int const r = ExecuteCommand(level.Get))
  {
    kvxErrorMacro(<< (contrast ? "Failed to execute GetPerColorContrast() command: "
                               : "Failed to execute GetPerColorBrightness() command: ")
                  << channel);
    return r;
  }
  // One command may answer all three colours.
  int const index = level.Get.Reply.ValueCount == 1 ? 0 : channel;
  value = level.Get.Reply.Values[index] - level.Minimum;
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::SetColorLevel(Level *levels, bool contrast, int const &channel,
                                            int const &value)
{
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  Level &level = levels[channel];
  if (!level.Set.Available)
  {
    return KVX_NOT_IMPLEMENTED;
  }
  ProjectorCode &code = level.Set.Code;
  if (code.ValueCount == 1)
  {
    code.Values[0] = value + level.Minimum;
  }
  else
  {
    // One command sets several colours: the others keep what they have.
    if (!level.Get.Available)
    {
      return KVX_NOT_IMPLEMENTED;
    }
    if (int const r = ExecuteCommand(level.Get))
    {
      kvxErrorMacro(<< (contrast ? "Failed to get color contrasts"
                                 : "Failed to get color brightness"));
      return r;
    }
    for (int i = 0; i < code.ValueCount && i < MaxValues; ++i)
    {
      code.Values[i] = level.Get.Reply.Values[i];
    }
    code.Values[channel] = value + level.Minimum;
  }
  if (int const r = ExecuteCommand(level.Set))
  {
    kvxErrorMacro(<< (contrast ? "Failed to execute SetPerColorContrast() command: "
                               : "Failed to execute SetPerColorBrightness() command: ")
                  << channel);
    return r;
  }
  if (contrast && m_InitialColorsGiven)
  {
    m_RememberedPerColorContrast[channel] = value;
  }
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::GetOverallContrast(int &value)
{
  return GetOverallLevel(m_OverallContrast, true, value);
}

int ExtensibleRS232Projector::SetOverallContrast(int const &value)
{
  return SetOverallLevel(m_OverallContrast, true, value);
}

int ExtensibleRS232Projector::GetOverallContrastRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = m_OverallContrast.Maximum - m_OverallContrast.Minimum;
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::GetPerColorContrast(int const &channel, int &value)
{
  return GetColorLevel(m_PerColorContrast, true, channel, value);
}

int ExtensibleRS232Projector::SetPerColorContrast(int const &channel, int const &value)
{
  return SetColorLevel(m_PerColorContrast, true, channel, value);
}

int ExtensibleRS232Projector::GetPerColorContrastRange(int const &channel, int &minimum,
                                                       int &maximum)
{
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  minimum = 0;
  maximum = m_PerColorContrast[channel].Maximum - m_PerColorContrast[channel].Minimum;
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::GetOverallBrightness(int &value)
{
  return GetOverallLevel(m_OverallBrightness, false, value);
}

int ExtensibleRS232Projector::SetOverallBrightness(int const &value)
{
  return SetOverallLevel(m_OverallBrightness, false, value);
}

int ExtensibleRS232Projector::GetOverallBrightnessRange(int &minimum, int &maximum)
{
  minimum = 0;
  maximum = m_OverallBrightness.Maximum - m_OverallBrightness.Minimum;
  return KVX_SUCCESS;
}

int ExtensibleRS232Projector::GetPerColorBrightness(int const &channel, int &value)
{
  return GetColorLevel(m_PerColorBrightness, false, channel, value);
}

int ExtensibleRS232Projector::SetPerColorBrightness(int const &channel, int const &value)
{
  return SetColorLevel(m_PerColorBrightness, false, channel, value);
}

int ExtensibleRS232Projector::GetPerColorBrightnessRange(int const &channel, int &minimum,
                                                         int &maximum)
{
  if (channel < ColorRed || channel > ColorBlue)
  {
    return KVX_FAILURE;
  }
  minimum = 0;
  maximum = m_PerColorBrightness[channel].Maximum - m_PerColorBrightness[channel].Minimum;
  return KVX_SUCCESS;
}
} // namespace kvx
