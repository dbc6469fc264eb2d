#include "kvxLogoTransfer.h"

#include "kvxProjectorCommandTable.h"
#include "kvxProjectorCommands.h"
#include "kvxProjectorLink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace kvx
{
namespace helmlink
{
namespace
{
constexpr int DdcCi = 3;

struct FileCloser
{
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void PutLE(std::vector<std::uint8_t> &data, std::size_t at, std::uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; ++i)
  {
    data[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}
} // namespace

int LogoTransfer::FormatOf(std::string const &path)
{
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos)
  {
    return -1;
  }
  std::string extension = path.substr(dot + 1);
  struct
  {
    char const *Extension;
    int Code;
  } const formats[] = {{"bmp", 0}, {"jpeg", 1}, {"jpg", 1}, {"gif", 2}, {"png", 3}};
  for (auto const &format : formats)
  {
    if (::strcasecmp(extension.c_str(), format.Extension) == 0)
    {
      return format.Code;
    }
  }
  return -1;
}

int LogoTransfer::Init(ProjectorLink &link, int handle, char const *path)
{
  m_State = Idle;
  if (handle == ProjectorLink::AllHandles)
  {
    link.SetAllResults(-2);
    return -2;
  }
  std::string name = path ? path : "";
  if (name.size() > 256)
  {
    return -14;
  }
  m_Path = name;
  m_Handle = handle;
  struct stat st;
  if (name.empty() || ::stat(name.c_str(), &st) != 0)
  {
    return -10;
  }
  File f(std::fopen(name.c_str(), "rb"));
  if (!f || !S_ISREG(st.st_mode))
  {
    return -11;
  }
  if (name.find('.') == std::string::npos)
  {
    return -12;
  }
  int kind = 0;
  int state = 0;
  int query = ReadKindAndState(link, handle, kind, state);
  if (query != 0)
  {
    return query;
  }
  int format = FormatOf(name);
  if (format < 0)
  {
    return -12;
  }
  if (format == 1 && kind == 1 && state == 0)
  {
    return -19;
  }
  if (format == 2 && kind < 5)
  {
    return -20;
  }
  if (format == 3 && kind < 5)
  {
    return -21;
  }
  if (st.st_size > 0x7FFFFFFF)
  {
    return -12;
  }
  std::uint32_t size = static_cast<std::uint32_t>(st.st_size);
  int blocks = static_cast<int>((size + BlockSize - 1) / BlockSize);
  if (blocks > 0xFFFF)
  {
    return -12;
  }
  std::vector<std::uint8_t> announce(6, 0);
  PutLE(announce, 0, size, 4);
  PutLE(announce, 4, static_cast<std::uint32_t>(blocks), 2);
  int result = link.SendCommand(handle, CmdLogoSize, announce.data(), 6, -1, true);
  if (result != 0)
  {
    return result;
  }
  if (link.LastReply().Byte(0) != 1)
  {
    return -13;
  }
  std::vector<std::uint8_t> kindData(5, 0);
  kindData[0] = static_cast<std::uint8_t>(format);
  PutLE(kindData, 1, size, 4);
  result = link.SendCommand(handle, CmdLogoFormat, kindData.data(), 5, -1, true);
  if (result != 0)
  {
    return result;
  }
  m_Blocks = blocks;
  m_Sent = 0;
  m_Sum = 0;
  m_State = Announced;
  return blocks;
}

int LogoTransfer::Send(ProjectorLink &link, int oneBlock)
{
  if (m_State != Announced && m_State != Sending)
  {
    return -18;
  }
  if (link.TypeOf(m_Handle) == DdcCi)
  {
    return -25;
  }
  m_State = Sending;
  if (m_Sent >= m_Blocks)
  {
    m_State = Idle;
    return 0;
  }
  File f(std::fopen(m_Path.c_str(), "rb"));
  if (!f)
  {
    return -11;
  }
  if (std::fseek(f.get(), static_cast<long>(m_Sent) * BlockSize, SEEK_SET) != 0)
  {
    return -15;
  }
  std::vector<std::uint8_t> block(4 + BlockSize);
  while (m_Sent < m_Blocks)
  {
    int result = link.SendCommand(m_Handle, CmdRunningState, nullptr, 0, -1, true);
    if (result != 0)
    {
      return result;
    }
    if (link.LastReply().Byte(0) & 0x20)
    {
      return -17;
    }
    std::fill(block.begin(), block.end(), 0);
    std::size_t n = std::fread(block.data() + 4, 1, BlockSize, f.get());
    if (n == 0)
    {
      return -15;
    }
    PutLE(block, 0, static_cast<std::uint32_t>(m_Sent), 2);
    PutLE(block, 2, static_cast<std::uint32_t>(n), 2);
    result = link.SendCommand(m_Handle, CmdLogoBlock, block.data(), static_cast<int>(block.size()),
                              BlockTimeoutMs, true);
    if (result == -151)
    {
      return m_Blocks - m_Sent;
    }
    if (result != 0)
    {
      return result;
    }
    if (link.LastReply().Byte(4) > 1)
    {
      return -16;
    }
    bool last = m_Sent + 1 == m_Blocks;
    int poll = 0;
    for (int round = 0; round < MaxPolls; ++round)
    {
      poll = link.SendCommand(m_Handle, CmdLogoBlockState, nullptr, 0, -1, true);
      if (poll != 0)
      {
        continue;
      }
      int answer = link.LastReply().Byte(0);
      if (answer == 0)
      {
        break;
      }
      if (answer != 1)
      {
        if (!last)
        {
          return -16;
        }
        break;
      }
      link.Clock().Sleep(1000);
    }
    if (poll != 0)
    {
      return poll;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
      m_Sum = static_cast<std::uint16_t>(m_Sum + block[4 + i]);
    }
    ++m_Sent;
    if (oneBlock)
    {
      break;
    }
  }
  f.reset();
  if (m_Sent >= m_Blocks)
  {
    int result = link.SendCommand(m_Handle, CmdLogoSum, nullptr, 0, -1, true);
    if (result != 0)
    {
      return result;
    }
    if (link.LastReply().LE16(0) != m_Sum)
    {
      return -16;
    }
    result = link.SendCommand(m_Handle, CmdLogoFinish, nullptr, 0, -1, true);
    if (result != 0)
    {
      return result;
    }
    m_State = Idle;
  }
  return m_Blocks - m_Sent;
}

int LogoTransfer::Authority(ProjectorLink &link, int handle, char const *text)
{
  if (handle == ProjectorLink::AllHandles)
  {
    link.SetAllResults(-2);
    return -2;
  }
  std::size_t length = text ? std::strlen(text) + 1 : 0;
  if (length > ProjectorCommandTable::MaxDataLength)
  {
    return -9;
  }
  int result =
      link.SendCommand(handle, CmdLogoAuthority, reinterpret_cast<std::uint8_t const *>(text),
                       static_cast<int>(length), -1, true);
  if (result != 0)
  {
    return result;
  }
  if (link.LastReply().Byte(0) != 0)
  {
    link.SetSelectedResults(-9);
    return -9;
  }
  return 0;
}
} // namespace helmlink
} // namespace kvx
