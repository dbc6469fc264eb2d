#include "kvxVMKsub.h"

#include <cstdio>

namespace kvx
{
namespace frontend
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

// The code points of a UTF-8 text; a byte that starts no valid sequence
// stands for itself.
std::vector<uint32_t> CodePoints(std::string const &text)
{
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < text.size())
  {
    unsigned char const c = static_cast<unsigned char>(text[i]);
    size_t const length = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
    bool valid = length > 0 && i + length <= text.size();
    uint32_t code = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; valid && k < length; ++k)
    {
      unsigned char const next = static_cast<unsigned char>(text[i + k]);
      valid = (next >> 6) == 2;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid)
    {
      out.push_back(c);
      ++i;
      continue;
    }
    out.push_back(code);
    i += length;
  }
  return out;
}

// A part of an address as a number, or -1.
int AddressPart(std::string const &part)
{
  if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
  {
    return -1;
  }
  return std::stoi(part);
}
} // namespace

int16_t HexTextToBytes(std::vector<uint8_t> &array, int16_t start, std::string const &text)
{
  size_t const pairs = text.size() / 2;
  if (start < 0 || size_t(start) + pairs > array.size() || size_t(start) + pairs > 32767)
  {
    return -1;
  }
  for (size_t i = 0; i < pairs; ++i)
  {
    std::string const pair = text.substr(2 * i, 2);
    if (pair != "cs" && pair != "CS" && (HexDigit(pair[0]) < 0 || HexDigit(pair[1]) < 0))
    {
      return -1;
    }
  }
  for (size_t i = 0; i < pairs; ++i)
  {
    std::string const pair = text.substr(2 * i, 2);
    size_t const at = size_t(start) + i;
    array[at] = pair == "cs" || pair == "CS" ? ChecksumBefore(array, int16_t(at))
                                             : uint8_t(HexDigit(pair[0]) * 16 + HexDigit(pair[1]));
  }
  return int16_t(size_t(start) + pairs);
}

uint8_t ChecksumBefore(std::vector<uint8_t> const &array, int16_t index)
{
  unsigned sum = 0;
  for (size_t i = 0; i < array.size() && int(i) < index; ++i)
  {
    sum += array[i];
  }
  return uint8_t(sum & 0xFF);
}

std::string NumberToLittleEndianHex(uint32_t value, int width, int group)
{
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X", unsigned(value));
  std::string const all = std::string("00000000") + digits;
  std::string const h = width <= 0
                            ? std::string()
                            : all.substr(all.size() - std::min<size_t>(size_t(width), all.size()));
  if (group <= 0)
  {
    return h;
  }
  std::string out;
  size_t const count = (h.size() + size_t(group) - 1) / size_t(group);
  for (size_t g = count; g-- > 0;)
  {
    out += h.substr(g * size_t(group), size_t(group));
  }
  return out;
}

void TextToBytes(std::vector<uint8_t> &array, std::string const &text)
{
  if (array.empty())
  {
    return;
  }
  size_t const upper = array.size() - 1;
  std::vector<uint32_t> const codes = CodePoints(text);
  size_t const n = std::min(upper, codes.size());
  for (size_t k = 0; k < upper; ++k)
  {
    array[k] = k < n ? uint8_t(codes[k] & 0xFF) : 0;
  }
}

std::string BytesToText(std::vector<uint8_t> const &array, int16_t start)
{
  std::string out;
  if (start < 0)
  {
    return out;
  }
  for (size_t i = size_t(start); i < array.size() && i < size_t(start) + 512 && array[i] != 0; ++i)
  {
    uint8_t const b = array[i];
    if (b < 0x80)
    {
      out += char(b);
    }
    else
    {
      out += char(0xC0 | (b >> 6));
      out += char(0x80 | (b & 0x3F));
    }
  }
  return out;
}

std::vector<std::string> SplitCommandLine(std::string const &commandLine, int maximum)
{
  std::vector<std::string> args;
  bool inArgument = false;
  bool inQuotes = false;
  for (char const c : commandLine)
  {
    bool const blank = c == ' ' || c == '\t';
    if (blank && !inQuotes)
    {
      inArgument = false;
      continue;
    }
    if (!inArgument)
    {
      if (int(args.size()) >= maximum)
      {
        break;
      }
      args.emplace_back();
      inArgument = true;
    }
    if (c == '"')
    {
      inQuotes = !inQuotes;
    }
    else
    {
      args.back() += c;
    }
  }
  return args;
}

bool IsDigitText(std::string const &text, bool minus, bool point)
{
  if (text.empty())
  {
    return false;
  }
  for (char const c : text)
  {
    if (!(c >= '0' && c <= '9') && !(minus && c == '-') && !(point && c == '.'))
    {
      return false;
    }
  }
  return true;
}

bool IsValidIPv4(std::string const &text)
{
  if (text.empty())
  {
    return true;
  }
  std::string parts[4];
  size_t from = 0;
  for (int i = 0; i < 3; ++i)
  {
    size_t const dot = text.find('.', from);
    if (dot == std::string::npos)
    {
      return false;
    }
    parts[i] = text.substr(from, dot - from);
    from = dot + 1;
  }
  parts[3] = text.substr(from);
  if (parts[3].empty() || parts[3].find('.') != std::string::npos)
  {
    return false;
  }
  int value[4];
  for (int i = 0; i < 4; ++i)
  {
    value[i] = AddressPart(parts[i]);
    if (value[i] < 0)
    {
      return false;
    }
  }
  if (value[0] < 1 || value[0] > 223 || value[3] < 1 || value[3] > 254 || value[1] > 255 ||
      value[2] > 255)
  {
    return false;
  }
  // Only the host's own address is refused: the simulated projectors live on
  // the other loopback addresses.
  return !(value[0] == 127 && value[1] == 0 && value[2] == 0 && value[3] == 1);
}

std::string MajorMinorVersion(std::string const &text)
{
  size_t const first = text.find('.');
  if (first == std::string::npos)
  {
    return text;
  }
  size_t const second = text.find('.', first + 1);
  return second == std::string::npos ? text : text.substr(0, second);
}
} // namespace frontend
} // namespace kvx
