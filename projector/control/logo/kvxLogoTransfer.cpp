#include "kvxLogoTransfer.h"

#include "kvxHelmlinkResultCodes.h"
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
    link.SetAllResults(code::NoConnection);
    return code::NoConnection;
  }
  std::string name = path ? path : "";
  if (name.size() > 256)
  {
    return code::PathTooLong;
  }
  m_Path = name;
  m_Handle = handle;
  struct stat st;
  if (name.empty() || ::stat(name.c_str(), &st) != 0)
  {
    return code::NoFile;
  }
  File f(std::fopen(name.c_str(), "rb"));
  if (!f || !S_ISREG(st.st_mode))
  {
    return code::CannotOpenFile;
  }
  if (name.find('.') == std::string::npos)
  {
    return code::BadLogoExtension;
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
    return code::BadLogoExtension;
  }
  if (format == 1 && kind == 1 && state == 0)
  {
    return code::NoJpegLogo;
  }
  if (format == 2 && kind < 5)
  {
    return code::NoGifLogo;
  }
  if (format == 3 && kind < 5)
  {
    return code::NoPngLogo;
  }
  if (st.st_size > 0x7FFFFFFF)
  {
    return code::LogoTooLarge;
  }
  std::uint32_t size = static_cast<std::uint32_t>(st.st_size);
  int blocks = static_cast<int>((size + BlockSize - 1) / BlockSize);
  if (blocks > 0xFFFF)
  {
    return code::LogoTooLarge;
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
    return code::LogoRefused;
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
    return code::LogoNotInitialised;
  }
  if (link.TypeOf(m_Handle) == DdcCi)
  {
    return code::NotOnDdcCi;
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
    return code::CannotOpenFile;
  }
  if (std::fseek(f.get(), static_cast<long>(m_Sent) * BlockSize, SEEK_SET) != 0)
  {
    return code::FileReadFailed;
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
      return code::Busy;
    }
    std::fill(block.begin(), block.end(), 0);
    std::size_t n = std::fread(block.data() + 4, 1, BlockSize, f.get());
    if (n == 0)
    {
      return code::FileReadFailed;
    }
    PutLE(block, 0, static_cast<std::uint32_t>(m_Sent), 2);
    PutLE(block, 2, static_cast<std::uint32_t>(n), 2);
    result = link.SendCommand(m_Handle, CmdLogoBlock, block.data(), static_cast<int>(block.size()),
                              BlockTimeoutMs, true);
    if (result == code::LogoBlockResend)
    {
      return m_Blocks - m_Sent;
    }
    if (result != 0)
    {
      return result;
    }
    if (link.LastReply().Byte(4) > 1)
    {
      return code::BlockFailed;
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
          return code::BlockFailed;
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
      return code::BlockFailed;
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
    link.SetAllResults(code::NoConnection);
    return code::NoConnection;
  }
  std::size_t length = text ? std::strlen(text) + 1 : 0;
  if (length > ProjectorCommandTable::MaxDataLength)
  {
    return code::BadArgument;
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
    link.SetSelectedResults(code::BadArgument);
    return code::BadArgument;
  }
  return 0;
}
} // namespace helmlink
} // namespace kvx
