#include "kvxViewerTransfer.h"

#include "kvxHelmlinkMessages.h"
#include "kvxHelmlinkResultCodes.h"
#include "kvxProjectorCommandTable.h"
#include "kvxProjectorLink.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace kvx
{
namespace helmlink
{
namespace
{
constexpr int DdcCi = 3;
constexpr int ShowPauseMs = 500;
constexpr int MaxFullPath = 1024;

struct FileCloser
{
  void operator()(std::FILE *f) const { std::fclose(f); }
};

void PutLE16(std::vector<std::uint8_t> &data, std::size_t at, int value)
{
  data[at] = static_cast<std::uint8_t>(value & 0xFF);
  data[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}
} // namespace

std::string ViewerTransfer::FullPath(char const *path, std::size_t limit, int &code)
{
  code = 0;
  std::string full = path ? path : "";
  if (!full.empty() && full[0] != '/')
  {
    char cwd[4096];
    if (!::getcwd(cwd, sizeof(cwd)))
    {
      code = code::BadArgument;
      return {};
    }
    full = std::string(cwd) + "/" + full;
  }
  if (full.empty() || full.size() > limit)
  {
    code = code::BadArgument;
    return {};
  }
  if (full.size() > MaxPath)
  {
    code = code::PathTooLong;
    return {};
  }
  return full;
}

bool ViewerTransfer::Fit(int pw, int ph, int W, int H, int &width, int &height)
{
  if (W <= 0 || H <= 0 || pw <= 0 || ph <= 0)
  {
    return false;
  }
  long long horizontal = pw > W ? static_cast<long long>(pw) * 1000 / W : 1;
  long long vertical = ph > H ? static_cast<long long>(ph) * 1000 / H : 1;
  if (horizontal == 1 && vertical == 1)
  {
    width = pw;
    height = ph;
  }
  else if (horizontal > vertical)
  {
    width = W;
    height = static_cast<int>(static_cast<long long>(ph) * W / pw);
  }
  else
  {
    width = static_cast<int>(static_cast<long long>(pw) * H / ph);
    height = H;
  }
  return true;
}

std::vector<std::uint8_t> ViewerTransfer::Header(int request, PicmillInformation const &info,
                                                 std::string const &name, int width, int height,
                                                 int blockSize)
{
  std::size_t length = name.size();
  std::vector<std::uint8_t> data(34 + length, 0);
  data[0] = static_cast<std::uint8_t>(request);
  std::uint32_t size =
      static_cast<std::uint32_t>(info.Converted ? info.ConvertedSize : info.SourceSize);
  for (int i = 0; i < 4; ++i)
  {
    data[1 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  PutLE16(data, 5, info.Time[5]);
  data[7] = static_cast<std::uint8_t>(info.Time[4] + 1);
  data[8] = static_cast<std::uint8_t>(info.Time[3]);
  data[9] = static_cast<std::uint8_t>(info.Time[2]);
  data[10] = static_cast<std::uint8_t>(info.Time[1]);
  data[11] = static_cast<std::uint8_t>(info.Time[0]);
  PutLE16(data, 13, width);
  PutLE16(data, 15, height);
  PutLE16(data, 17, blockSize);
  data[32] = static_cast<std::uint8_t>(length);
  std::memcpy(data.data() + 33, name.data(), length);
  return data;
}

std::string ViewerTransfer::SentName() const
{
  std::string name = m_Path;
  if (m_Rotation != 0)
  {
    char digit = static_cast<char>('0' + m_Rotation);
    if (name.size() >= 255)
    {
      name.resize(255);
      name.back() = digit;
    }
    else
    {
      name += digit;
    }
  }
  return name;
}

int ViewerTransfer::SetBlockSize(int size)
{
  if (size < 1 || size > MaxBlockSize)
  {
    return code::Failure;
  }
  m_BlockSize = size;
  return 0;
}

void ViewerTransfer::Forget(int handle)
{
  if (handle >= 0 && handle < static_cast<int>(m_Supported.size()))
  {
    m_Supported[handle] = false;
  }
  if (handle == m_Handle && m_State != Complete)
  {
    m_State = Complete;
    m_Handle = -1;
  }
}

bool ViewerTransfer::Resumable(std::string const &fullPath, int rotation, int handle) const
{
  return (m_State == PartlySent || m_State == Cancelled || m_State == Failed) && m_Sent < m_Total &&
         fullPath == m_Path && rotation == m_Rotation && handle == m_Handle;
}

int ViewerTransfer::Support(ProjectorLink &link, int handle)
{
  if (handle >= 0 && handle < static_cast<int>(m_Supported.size()) && m_Supported[handle])
  {
    return 0;
  }
  std::uint8_t query = 0x00;
  int result = link.SendCommand(handle, CmdViewerSupport, &query, 1, -1, true);
  if (result == code::ErrorReply)
  {
    return code::NoViewer;
  }
  if (result != 0)
  {
    return result;
  }
  if (link.LastReply().Byte(0) == 0)
  {
    return code::NoViewer;
  }
  if (handle >= 0 && handle < static_cast<int>(m_Supported.size()))
  {
    m_Supported[handle] = true;
  }
  return 0;
}

int ViewerTransfer::SendHeader(ProjectorLink &link, int request, int blockSize)
{
  std::vector<std::uint8_t> data =
      Header(request, m_Info, SentName(), m_Info.Width, m_Info.Height, blockSize);
  return link.SendCommand(m_Handle, CmdViewerHeader, data.data(), static_cast<int>(data.size()), -1,
                          true);
}

void ViewerTransfer::Abort(ProjectorLink &link)
{
  std::uint8_t abort[4] = {0xFF, 0xFF, 0x00, 0x00};
  link.SendCommand(m_Handle, CmdViewerBlock, abort, 4, -1, true);
}

void ViewerTransfer::CloseOpenDialog(HelmlinkMessages &messages)
{
  if (m_DialogOpen)
  {
    messages.CloseIndicDialog();
    m_DialogOpen = false;
  }
}

int ViewerTransfer::SetFile(ProjectorLink &link, HelmlinkMessages &messages,
                            PicmillLibrary &picmill, int handle, char const *path, int mode,
                            int show, int rotation, int dialog)
{
  m_CallWidth = 0;
  m_CallHeight = 0;
  if (handle == ProjectorLink::AllHandles)
  {
    return code::NoConnection;
  }
  if (link.TypeOf(handle) == DdcCi)
  {
    return code::NotOnDdcCi;
  }
  if (rotation < 0 || rotation > 3 || mode < 0 || mode > 4)
  {
    return code::BadArgument;
  }
  if (!path || !*path)
  {
    return code::NoFile;
  }
  int code = 0;
  std::string full = FullPath(path, MaxFullPath, code);
  if (code != 0)
  {
    return code;
  }
  if (dialog != 0 && !messages.BindIndicatorDialog())
  {
    return code::NoDialogLibrary;
  }
  if (!picmill.BindConversion())
  {
    return code::NoConversionLibrary;
  }
  int support = Support(link, handle);
  if (support != 0)
  {
    m_State = Failed;
    return support;
  }
  if (Resumable(full, rotation, handle))
  {
    m_CallWidth = m_Info.Width;
    m_CallHeight = m_Info.Height;
    if (mode == 2)
    {
      m_State = Complete;
      Abort(link);
      CloseOpenDialog(messages);
      return 0;
    }
    if (dialog == 0 && m_DialogOpen)
    {
      m_DialogOpen = false;
      if (messages.CloseIndicDialog() == dialog::Cancel)
      {
        m_State = Cancelled;
        return code::Cancelled;
      }
    }
    if (dialog != 0 && !m_DialogOpen)
    {
      if (messages.OpenIndicDialog(m_Path.c_str(), m_Total, m_StartTick) == dialog::Refused)
      {
        m_State = Failed;
        Abort(link);
        return code::DialogUnavailable;
      }
      m_DialogOpen = true;
    }
    return Finish(link, messages, SendBlocks(link, messages, mode), show, dialog);
  }
  m_State = Started;
  m_Path = full;
  m_Handle = handle;
  m_Rotation = rotation;
  m_Sent = 0;
  m_Total = 0;
  m_Width = 0xFFFF;
  m_Height = 0xFFFF;
  if (mode == 2)
  {
    CloseOpenDialog(messages);
    m_State = Complete;
    return 0;
  }
  int prepared = Prepare(link, messages, picmill, mode, show, dialog);
  if (prepared != 1)
  {
    // 1: go on with the blocks; anything else ends the call here.
    if (prepared < 0)
    {
      m_State = prepared == code::Cancelled ? Cancelled : Failed;
      CloseOpenDialog(messages);
    }
    return prepared;
  }
  return Finish(link, messages, SendBlocks(link, messages, mode), show, dialog);
}

int ViewerTransfer::UpdateDialog(HelmlinkMessages &messages, int dialog)
{
  if (dialog != 0)
  {
    if (m_DialogOpen)
    {
      if (messages.UpdateStatusIndicDialog(1, 0, 0) == dialog::Cancel)
      {
        return code::Cancelled;
      }
    }
    else
    {
      if (messages.OpenIndicDialog(m_Path.c_str(), 100, 0) == dialog::Refused)
      {
        return code::DialogUnavailable;
      }
      m_DialogOpen = true;
    }
  }
  else if (m_DialogOpen)
  {
    m_DialogOpen = false;
    if (messages.CloseIndicDialog() == dialog::Cancel)
    {
      return code::Cancelled;
    }
  }
  return 0;
}

int ViewerTransfer::ReadInformation(PicmillLibrary &picmill)
{
  int r = MapConversionResult(picmill.Information(&m_Info));
  if (r == 0)
  {
    m_ConvertedPath = m_Info.Converted && m_Info.ConvertedPath ? m_Info.ConvertedPath : "";
    m_Info.ConvertedPath = nullptr;
    m_CallWidth = m_Info.Width;
    m_CallHeight = m_Info.Height;
  }
  return r;
}

int ViewerTransfer::ConvertAndSendHeader(ProjectorLink &link, HelmlinkMessages &messages,
                                         PicmillLibrary &picmill)
{
  int result = MapConversionResult(picmill.Open(m_Path.c_str(), m_Rotation, m_Width, m_Height));
  if (result == 0)
  {
    result = ReadInformation(picmill);
  }
  if (result != 0)
  {
    return result;
  }
  result = SendHeader(link, 0, m_BlockSize);
  if (result == code::PictureDoesNotFit)
  {
    if (m_DialogOpen)
    {
      int r = messages.UpdateStatusIndicDialog(1, 0, 0);
      if (r == dialog::Closed || r == dialog::Cancel)
      {
        m_DialogOpen = false;
        return code::Cancelled;
      }
    }
    int width = 0;
    int height = 0;
    if (!Fit(m_Info.Width, m_Info.Height, m_Width, m_Height, width, height))
    {
      return code::CannotFit;
    }
    result = MapConversionResult(picmill.Resize(width, height));
    if (result == 0)
    {
      result = ReadInformation(picmill);
    }
    if (result != 0)
    {
      return result;
    }
    result = SendHeader(link, 0, m_BlockSize);
  }
  return result;
}

int ViewerTransfer::Prepare(ProjectorLink &link, HelmlinkMessages &messages,
                            PicmillLibrary &picmill, int mode, int show, int dialog)
{
  int result = UpdateDialog(messages, dialog);
  if (result != 0)
  {
    return result;
  }
  result = link.SendCommand(m_Handle, CmdViewerInformation, nullptr, 0, -1, true);
  if (result != 0)
  {
    return result;
  }
  m_Width = link.LastReply().LE16(4);
  m_Height = link.LastReply().LE16(6);
  result = ConvertAndSendHeader(link, messages, picmill);
  if (result != 0)
  {
    return result;
  }
  ReplyData reply = link.LastReply();
  if ((mode == 0 || mode == 1) && reply.Byte(0) == 1)
  {
    // The projector already holds this file.
    if (show)
    {
      int shown = SendHeader(link, 1, 0);
      if (shown == 0 && link.LastReply().Byte(0) == 0)
      {
        shown = code::NotShown;
      }
      if (shown != 0)
      {
        return shown;
      }
    }
    if (dialog != 2)
    {
      CloseOpenDialog(messages);
    }
    m_State = Complete;
    return 0;
  }
  if ((mode == 0 || mode == 1) && reply.Byte(1) != 0)
  {
    return reply.Byte(1) == 2 ? code::HeaderRefused2 : code::HeaderRefused;
  }
  m_Total = reply.LE16(14);
  m_StartTick = link.NowTick();
  if (m_DialogOpen)
  {
    int r = messages.UpdateStatusIndicDialog(2, m_Total, m_StartTick);
    if (r == dialog::Closed || r == dialog::Cancel)
    {
      Abort(link);
      CloseOpenDialog(messages);
      return code::Cancelled;
    }
  }
  return 1;
}

int ViewerTransfer::SendBlocks(ProjectorLink &link, HelmlinkMessages &messages, int mode)
{
  if (m_Sent > m_Total)
  {
    return m_Total - m_Sent;
  }
  std::string const &file = m_Info.Converted ? m_ConvertedPath : m_Path;
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "rb"));
  if (!f)
  {
    return code::CannotOpenFile;
  }
  helmwire::Helmwire &wire = link.Wire();
  if (std::fseek(f.get(), static_cast<long>(m_Sent) * m_BlockSize, SEEK_SET) != 0)
  {
    wire.DiscardReceived(m_Handle);
    return code::FileReadFailed;
  }
  int ackTimeout = link.AckTimeout(link.TypeOf(m_Handle) < 0 ? 1 : link.TypeOf(m_Handle));
  std::vector<std::uint8_t> block(static_cast<std::size_t>(m_BlockSize) + 4);
  while (m_Sent < m_Total)
  {
    std::fill(block.begin(), block.end(), 0);
    std::size_t n = std::fread(block.data() + 4, 1, static_cast<std::size_t>(m_BlockSize), f.get());
    if (n == 0)
    {
      wire.DiscardReceived(m_Handle);
      return code::FileReadFailed;
    }
    PutLE16(block, 0, m_Sent);
    PutLE16(block, 2, static_cast<int>(n));
    int result = link.SendCommand(m_Handle, CmdViewerBlock, block.data(),
                                  static_cast<int>(block.size()), -1, true);
    if (result != 0 && result != code::BlockNotTaken)
    {
      return result;
    }
    // A stale reply to an earlier block is skipped.
    while (link.LastReply().Size() < 4 ||
           std::memcmp(link.LastReply().Data(), block.data(), 4) != 0)
    {
      int more = link.ReceiveOnly(CmdViewerBlock, ackTimeout);
      if (more != 0 && more != code::BlockNotTaken)
      {
        return code::NoReply;
      }
    }
    ++m_Sent;
    if (m_DialogOpen)
    {
      int r = messages.UpdateBlockIndicDialog(m_Sent);
      if (r == dialog::Closed || r == dialog::Cancel)
      {
        CloseOpenDialog(messages);
        return code::Cancelled;
      }
    }
    if (mode == 1 || mode == 4)
    {
      break;
    }
  }
  if (m_Sent >= m_Total && m_DialogOpen)
  {
    messages.UpdateStatusIndicDialog(3, 0, 0);
  }
  return m_Total - m_Sent;
}

int ViewerTransfer::Finish(ProjectorLink &link, HelmlinkMessages &messages, int result, int show,
                           int dialog)
{
  if (result > 0)
  {
    m_State = PartlySent;
    return result;
  }
  if (result == 0)
  {
    int shown = 0;
    if (show)
    {
      shown = SendHeader(link, 1, 0);
      if (shown == 0 && link.LastReply().Byte(0) == 0)
      {
        shown = code::NotShown;
      }
    }
    if (dialog != 2)
    {
      CloseOpenDialog(messages);
    }
    link.Clock().Sleep(ShowPauseMs);
    m_State = Complete;
    return shown == code::ShowRefused ? shown : 0;
  }
  m_State = result == code::Cancelled ? Cancelled : Failed;
  CloseOpenDialog(messages);
  link.Clock().Sleep(ShowPauseMs);
  return result;
}

int ViewerTransfer::GetInformation(ProjectorLink &link, int handle, std::uint16_t *o1,
                                   std::uint16_t *o2, std::uint16_t *o3, std::uint16_t *o4)
{
  if (handle == ProjectorLink::AllHandles)
  {
    return code::NoConnection;
  }
  int support = Support(link, handle);
  if (support != 0 && support != code::NoViewer)
  {
    return support;
  }
  int result = link.SendCommand(handle, CmdViewerInformation, nullptr, 0, -1, true);
  if (result != 0)
  {
    return result;
  }
  ReplyData reply = link.LastReply();
  std::uint16_t *outputs[4] = {o1, o2, o3, o4};
  for (int i = 0; i < 4; ++i)
  {
    if (outputs[i])
    {
      *outputs[i] = static_cast<std::uint16_t>(reply.LE16(2 * i));
    }
  }
  return support;
}

int ViewerTransfer::ClearCache(ProjectorLink &link, int handle)
{
  if (handle == ProjectorLink::AllHandles)
  {
    return code::NoConnection;
  }
  int support = Support(link, handle);
  if (support != 0)
  {
    return support;
  }
  std::uint8_t clear = 0x02;
  return link.SendCommand(handle, CmdViewerSupport, &clear, 1, -1, true);
}

int ViewerTransfer::OpenDialog(HelmlinkMessages &messages, char const *path)
{
  std::string full;
  if (path && *path)
  {
    int code = 0;
    full = FullPath(path, 260, code);
    if (code != 0)
    {
      return code;
    }
  }
  if (!messages.BindIndicatorDialog())
  {
    return code::NoDialogLibrary;
  }
  messages.OpenIndicDialog(full.empty() ? nullptr : full.c_str(), 100, 0);
  m_DialogOpen = true;
  return 0;
}

int ViewerTransfer::CloseDialog(HelmlinkMessages &messages)
{
  if (!messages.BindIndicatorDialog())
  {
    return code::NoDialogLibrary;
  }
  CloseOpenDialog(messages);
  return 0;
}

int ViewerTransfer::SetDialogProcessMessage(HelmlinkMessages &messages, int kind)
{
  if (kind < 0 || kind > 3)
  {
    return code::BadArgument;
  }
  if (!messages.BindIndicatorDialog())
  {
    return code::NoDialogLibrary;
  }
  if (!m_DialogOpen)
  {
    return code::Failure;
  }
  int r = kind == 3 ? messages.UpdateBlockIndicDialog(0xFFFF)
                    : messages.UpdateStatusIndicDialog(4 + kind, 0, 0);
  return r == dialog::Closed ? code::Failure : r == dialog::Cancel ? code::Cancelled : 0;
}

int ViewerTransfer::SetDialogMessage(HelmlinkMessages &messages, char const *text, int kind)
{
  if (!messages.BindIndicatorDialog())
  {
    return code::NoDialogLibrary;
  }
  std::string shown = text ? text : "";
  if (kind != 0 && !shown.empty())
  {
    int code = 0;
    shown = FullPath(text, MaxPath, code);
    if (code != 0)
    {
      return code;
    }
  }
  return messages.UpdatePathMsgIndicDialog(text ? shown.c_str() : nullptr, kind);
}

int ViewerTransfer::IsDialogCancel(HelmlinkMessages &messages)
{
  if (m_Cancels == 0 && messages.BindIndicatorDialog())
  {
    int status = 0;
    messages.CheckIndicDialog(&status);
    if (status == dialog::CancelStatus)
    {
      ++m_Cancels;
      return code::Failure;
    }
  }
  return 0;
}
} // namespace helmlink
} // namespace kvx
