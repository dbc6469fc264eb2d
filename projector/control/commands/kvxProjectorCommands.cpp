#include "kvxProjectorCommands.h"

#include "kvxHelmlinkResultCodes.h"
#include "kvxProjectorCommandTable.h"
#include "kvxProjectorLink.h"

#include <algorithm>
#include <cstring>

namespace kvx
{
namespace helmlink
{
namespace
{
constexpr int DdcCi = 3;

template <class T> void Put(T *output, int value)
{
  if (output)
  {
    *output = static_cast<T>(value);
  }
}

// Functions that read one reply refuse handle -1.
bool RefuseAll(ProjectorLink &link, int handle)
{
  if (handle == ProjectorLink::AllHandles)
  {
    link.SetAllResults(code::NoConnection);
    return true;
  }
  return false;
}

struct Exchange
{
  int Result;
  ReplyData Data;
};

Exchange Send(ProjectorLink &link, int handle, int number, std::initializer_list<int> bytes = {})
{
  std::uint8_t data[8] = {};
  int length = 0;
  for (int byte : bytes)
  {
    data[length++] = static_cast<std::uint8_t>(byte);
  }
  int result = link.SendCommand(handle, number, data, length, -1, true);
  return {result, result == 0 ? link.LastReply() : ReplyData()};
}

// The kind byte K and state byte S, from 00 C0, or 00 BF {00} on DDC/CI.
Exchange ReadKind(ProjectorLink &link, int handle, int &kind, int &state)
{
  if (link.TypeOf(handle) == DdcCi)
  {
    Exchange bf = Send(link, handle, CmdDdcCiInformation, {0x00});
    kind = bf.Data.Byte(13);
    state = bf.Data.Byte(2);
    return bf;
  }
  Exchange c0 = Send(link, handle, CmdBasicInformation);
  kind = c0.Data.Byte(70);
  state = c0.Data.Byte(0);
  return c0;
}

// The zero-terminated text from `offset` of the reply; false when it would
// not fit `size` bytes with its zero. A text the reply ends without a zero
// ends with the reply.
bool CopyText(ReplyData const &data, int offset, char *buffer, int size)
{
  int length = 0;
  while (offset + length < data.Size() && data.Byte(offset + length) != 0)
  {
    ++length;
  }
  if (length + 1 > size)
  {
    return false;
  }
  for (int i = 0; i < length; ++i)
  {
    buffer[i] = static_cast<char>(data.Byte(offset + i));
  }
  buffer[length] = '\0';
  return true;
}

void CopyBytes(ReplyData const &data, int offset, int count, std::uint8_t *buffer)
{
  for (int i = 0; i < count; ++i)
  {
    buffer[i] = static_cast<std::uint8_t>(data.Byte(offset + i));
  }
}

int Switch(ProjectorLink &link, int handle, int state, int on, int off)
{
  return link.SendCommand(handle, state == 1 ? on : off, nullptr, 0, -1, true);
}

bool Begins040002(ReplyData const &data)
{
  return data.Size() >= 3 && data.Byte(0) == 4 && data.Byte(1) == 0 && data.Byte(2) == 2;
}
} // namespace

int ReadKindAndState(ProjectorLink &link, int handle, int &kind, int &state)
{
  return ReadKind(link, handle, kind, state).Result;
}

std::string PolarityText(int kind, int horizontal, int vertical)
{
  if (kind != 1 && kind != 4 && kind != 6)
  {
    return "---";
  }
  std::string text = horizontal == 0 ? "H:(+)" : horizontal == 1 ? "H:(-)" : "H:( )";
  text += vertical == 0 ? " V:(+)" : vertical == 1 ? " V:(-)" : " V:( )";
  return text;
}

int SetPower(ProjectorLink &link, int handle, int state)
{
  return Switch(link, handle, state, CmdPowerOn, CmdPowerOff);
}

int SetInput(ProjectorLink &link, int handle, int terminal)
{
  // The DDC/CI reply wait is longer while the input switches, and is
  // restored whatever the result.
  link.Wire().DdcCiSetWaitTime(280, -1);
  std::uint8_t data[2] = {0x01, static_cast<std::uint8_t>(terminal)};
  int result = link.SendCommand(handle, CmdSetInput, data, 2, -1, true);
  link.Wire().DdcCiSetWaitTime(50, -1);
  return result;
}

int SetPictureMute(ProjectorLink &link, int handle, int state)
{
  return Switch(link, handle, state, CmdPictureMuteOn, CmdPictureMuteOff);
}

int SetSoundMute(ProjectorLink &link, int handle, int state)
{
  return Switch(link, handle, state, CmdSoundMuteOn, CmdSoundMuteOff);
}

int SetOsdMute(ProjectorLink &link, int handle, int state)
{
  return Switch(link, handle, state, CmdOsdMuteOn, CmdOsdMuteOff);
}

int SetGain(ProjectorLink &link, int handle, int item, int second, int third, int value)
{
  Exchange set =
      Send(link, handle, CmdSetGain, {item, second, third, value & 0xFF, (value >> 8) & 0xFF});
  return set.Result == code::MalformedErrorReply ? code::GainReplyMalformed : set.Result;
}

int GetStatus(ProjectorLink &link, int handle, int *o1, int *o2, int *o3, int *o4, int *o5)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  if (link.TypeOf(handle) == DdcCi)
  {
    Exchange e85 = Send(link, handle, CmdInformationBySelector, {0x01});
    if (e85.Result)
    {
      return e85.Result;
    }
    int b = e85.Data.Byte(0);
    Exchange bf = Send(link, handle, CmdDdcCiInformation, {0x02});
    if (bf.Result)
    {
      return bf.Result;
    }
    ReplyData const &d = bf.Data;
    Put(o1, d.Byte(1) == 3 || d.Byte(1) == 4 ? 1 : 0);
    if (b == 0)
    {
      Put(o2, d.Byte(3) + 5 * d.Byte(4) - 5);
    }
    else if (b == 1 || b == 2)
    {
      Put(o2, d.Byte(3));
    }
    Put(o3, d.Byte(6));
    Put(o4, d.Byte(7));
    Put(o5, d.Byte(8));
    return 0;
  }
  Exchange c0 = Send(link, handle, CmdBasicInformation);
  if (c0.Result)
  {
    return c0.Result;
  }
  ReplyData const &d = c0.Data;
  Put(o1, d.Byte(3));
  if (d.Byte(2) == 0)
  {
    Put(o2, d.Byte(6) + 5 * d.Byte(7) - 5);
  }
  else if (d.Byte(2) == 1 || d.Byte(2) == 2)
  {
    Put(o2, d.Byte(6));
  }
  Put(o3, d.Byte(28));
  Put(o4, d.Byte(29));
  Put(o5, d.Byte(30));
  return 0;
}

int GetRunningStatus(ProjectorLink &link, int handle, int *o1, int *o2, int *o3, int *o4)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  int result = 0;
  if (link.TypeOf(handle) == DdcCi)
  {
    Exchange bf = Send(link, handle, CmdDdcCiInformation, {0x02});
    if (bf.Result)
    {
      return bf.Result;
    }
    int running = bf.Data.Byte(1);
    Put(o1, running);
    Put(o2, bf.Data.Byte(2) == 0x10 && (running == 3 || running == 4) ? 1 : 0);
    Exchange e85 = Send(link, handle, CmdInformationBySelector, {0x01});
    if (e85.Result)
    {
      return e85.Result;
    }
    Put(o3, e85.Data.Byte(0));
  }
  else
  {
    Exchange c0 = Send(link, handle, CmdBasicInformation);
    if (c0.Result)
    {
      return c0.Result;
    }
    Put(o1, c0.Data.Byte(68));
    Put(o2, c0.Data.Byte(67) & 1);
    Put(o3, c0.Data.Byte(2));
  }
  if (o4)
  {
    Exchange e81 = Send(link, handle, CmdRunningState);
    result = e81.Result;
    if (result == 0)
    {
      *o4 = (e81.Data.Byte(0) >> 4) & 1;
    }
  }
  return result;
}

namespace
{
// The gain read shared by GetGain and GetGain2, once K is known.
int ReadGain(ProjectorLink &link, int handle, int item, int second, int number, int kind,
             ReplyData &data, std::uint16_t *o4, std::uint16_t *o5, std::uint16_t *o6, int *o7)
{
  Exchange read = number == CmdGainRead2 ? Send(link, handle, number, {item, second})
                                         : Send(link, handle, number, {item, second, 0x01});
  if (read.Result)
  {
    return read.Result == code::MalformedErrorReply ? code::GainReplyMalformed : read.Result;
  }
  data = read.Data;
  if (kind == 0)
  {
    if (data.Byte(0) == 0xFF)
    {
      return code::GainReplyMalformed;
    }
    Put(o7, 1);
  }
  else
  {
    Put(o7, data.Byte(0) == 2 ? 1 : 0);
  }
  Put(o4, data.LE16(7));
  Put(o5, data.LE16(1));
  Put(o6, data.LE16(3));
  return 0;
}
} // namespace

int GetGain(ProjectorLink &link, int handle, int item, int second, std::uint16_t *o4,
            std::uint16_t *o5, std::uint16_t *o6, int *o7)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  int kind = 0;
  int state = 0;
  Exchange first = ReadKind(link, handle, kind, state);
  if (first.Result)
  {
    return first.Result;
  }
  ReplyData data;
  return ReadGain(link, handle, item, second, kind == 0 ? CmdGainRead2 : CmdGainRead3, kind, data,
                  o4, o5, o6, o7);
}

int GetGain2(ProjectorLink &link, int handle, int item, int second, std::uint16_t *o4,
             std::uint16_t *o5, std::uint16_t *o6, int *o7, int *o8, std::uint16_t *o9)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  int kind = 0;
  int state = 0;
  Exchange first = ReadKind(link, handle, kind, state);
  if (first.Result)
  {
    return first.Result;
  }
  int number = CmdGainRead3;
  if (link.TypeOf(handle) == DdcCi)
  {
    kind = 1;
  }
  else if (kind == 0)
  {
    number = CmdGainRead2;
  }
  else if (kind >= 2)
  {
    number = CmdGainRead3rdKind;
  }
  ReplyData data;
  int result = ReadGain(link, handle, item, second, number, kind, data, o4, o5, o6, o7);
  if (result)
  {
    return result;
  }
  Put(o8, kind == 0 || kind == 1 ? 1 : data.Byte(13));
  if (kind != 0)
  {
    Put(o9, data.LE16(5));
  }
  return 0;
}

int GetHourMeter(ProjectorLink &link, int handle, int *o1, int *o2, int *o3, int *o4, int *o5)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  int kind = 0;
  int state = 0;
  Exchange first = ReadKind(link, handle, kind, state);
  if (first.Result)
  {
    return first.Result;
  }
  Exchange e8a = Send(link, handle, CmdProjectorInformation);
  if (e8a.Result)
  {
    return e8a.Result;
  }
  Put(o2, e8a.Data.LE32(86));
  Put(o3, e8a.Data.LE32(90));
  Put(o4, e8a.Data.LE32(94));
  if (kind == 0 && state <= 2)
  {
    Put(o1, e8a.Data.LE32(82));
    Put(o5, 0);
    return 0;
  }
  Exchange e8c = Send(link, handle, CmdUsageCounters);
  if (e8c.Result)
  {
    return e8c.Result;
  }
  std::int64_t used =
      static_cast<std::int64_t>(e8c.Data.LE32(0)) + static_cast<std::int64_t>(e8c.Data.LE32(4));
  Put(o1, static_cast<int>(used));
  if (state != 0)
  {
    std::int64_t limit = e8c.Data.LE32(8);
    if (limit == 0)
    {
      limit = 7200000;
    }
    std::int64_t percent = 100 - (used * 100) / limit;
    Put(o5, static_cast<int>(std::max<std::int64_t>(percent, -10)));
  }
  return 0;
}

namespace
{
struct SourceKind
{
  int Result;
  int Kind;
  int SubKind;
  ReplyData C0;
};

SourceKind ReadSourceKind(ProjectorLink &link, int handle)
{
  if (link.TypeOf(handle) == DdcCi)
  {
    Exchange e85 = Send(link, handle, CmdInformationBySelector, {0x02});
    if (e85.Result)
    {
      return {e85.Result, 0, 0, {}};
    }
    int c = e85.Data.Byte(1);
    Exchange bf = Send(link, handle, CmdDdcCiInformation, {0x02});
    if (bf.Result)
    {
      return {bf.Result, 0, 0, {}};
    }
    return {0, c == 0x64 || c == 0x65 ? 0 : bf.Data.Byte(4), bf.Data.Byte(5), {}};
  }
  Exchange c0 = Send(link, handle, CmdBasicInformation);
  if (c0.Result)
  {
    return {c0.Result, 0, 0, {}};
  }
  ReplyData const &d = c0.Data;
  return {0, d.Byte(5) == 0x64 || d.Byte(5) == 0x65 ? 0 : d.Byte(7), d.Byte(8) & 0x0F, d};
}

void CopySourceText(ReplyData const &data, char *text)
{
  if (text)
  {
    for (int i = 0; i < SourceTextSize; ++i)
    {
      text[i] = static_cast<char>(data.Byte(3 + i));
    }
  }
}
} // namespace

int GetSourceInformation(ProjectorLink &link, int handle, char *text, std::uint8_t *record1,
                         std::uint8_t *record2, int *o4, int *o5, int *o6, int *o7)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  bool ddcCi = link.TypeOf(handle) == DdcCi;
  SourceKind source = ReadSourceKind(link, handle);
  if (source.Result)
  {
    return source.Result;
  }
  if (!ddcCi)
  {
    if (record1)
    {
      CopyBytes(source.C0, 12, SourceRecordSize, record1);
    }
    if (record2)
    {
      CopyBytes(source.C0, 20, SourceRecordSize, record2);
    }
  }
  Exchange e92 = Send(link, handle, CmdSignalInformation, {0xFF});
  if (e92.Result)
  {
    return e92.Result;
  }
  CopySourceText(e92.Data, text);
  Put(o4, e92.Data.Byte(38));
  Put(o5, e92.Data.Byte(39));
  Put(o6, source.Kind);
  Put(o7, source.SubKind);
  return 0;
}

int GetSourceInformation2(ProjectorLink &link, int handle, int terminal, char *text, char *a4,
                          char *a5, char *a6)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  bool ddcCi = link.TypeOf(handle) == DdcCi;
  SourceKind source = ReadSourceKind(link, handle);
  if (source.Result)
  {
    return source.Result;
  }
  int kind = source.C0.Byte(70);
  if (ddcCi)
  {
    int state = 0;
    Exchange bf = ReadKind(link, handle, kind, state);
    if (bf.Result)
    {
      return bf.Result;
    }
  }
  Exchange e92 = Send(link, handle, CmdSignalInformation, {0xFF});
  if (e92.Result)
  {
    return e92.Result;
  }
  CopySourceText(e92.Data, text);
  int result = 0;
  char *buffers[3] = {a4, a5, a6};
  bool done[3] = {false, false, false};
  if (kind >= 2)
  {
    for (int i = 0; i < 3; ++i)
    {
      if (!buffers[i])
      {
        continue;
      }
      Exchange d0 = Send(link, handle, CmdSourceNames, {terminal, 3 + i, 0x01});
      result = d0.Result;
      if (result == 0 && d0.Data.Byte(2) < 0x10)
      {
        if (CopyText(d0.Data, 3, buffers[i], TextBufferSize))
        {
          done[i] = true;
        }
        else
        {
          result = code::BadArgument;
        }
      }
    }
  }
  if (!ddcCi)
  {
    if (a4 && !done[0])
    {
      CopyBytes(source.C0, 12, SourceRecordSize, reinterpret_cast<std::uint8_t *>(a4));
    }
    if (a5 && !done[1])
    {
      CopyBytes(source.C0, 20, SourceRecordSize, reinterpret_cast<std::uint8_t *>(a5));
    }
  }
  if (a6 && !done[2])
  {
    std::string polarity = PolarityText(source.Kind, e92.Data.Byte(38), e92.Data.Byte(39));
    std::memcpy(a6, polarity.c_str(), polarity.size() + 1);
  }
  return result;
}

int GetErrorStatus(ProjectorLink &link, int handle, std::uint8_t *buffer)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  Exchange e88 = Send(link, handle, CmdErrorStatus);
  if (e88.Result == 0 && buffer)
  {
    CopyBytes(e88.Data, 0, ErrorStatusSize, buffer);
  }
  return e88.Result;
}

int GetPjSettingInformation(ProjectorLink &link, int handle, std::uint8_t *record)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  if (!record)
  {
    return code::BadArgument;
  }
  if (link.TypeOf(handle) == DdcCi)
  {
    record[2] = 3;
  }
  else
  {
    Exchange c0 = Send(link, handle, CmdBasicInformation);
    if (c0.Result)
    {
      return c0.Result;
    }
    record[0] = static_cast<std::uint8_t>(c0.Data.Byte(0));
    record[1] = static_cast<std::uint8_t>(c0.Data.Byte(69));
    record[2] = static_cast<std::uint8_t>(c0.Data.Byte(70));
    std::memset(record + 3, 0, 3);
    CopyBytes(c0.Data, 34, 10, record + 6);
  }
  if (record[2] > 0)
  {
    Exchange e85 = Send(link, handle, CmdInformationBySelector, {0x00});
    if (e85.Result)
    {
      return e85.Result;
    }
    CopyBytes(e85.Data, 0, 5, record);
    record[5] = 0;
    CopyBytes(e85.Data, 5, 10, record + 6);
  }
  std::memset(record + 16, 0, 32);
  if (record[2] > 2)
  {
    // A projector without this page still gives its other settings.
    Exchange e85 = Send(link, handle, CmdInformationBySelector, {0x04});
    if (e85.Result == 0)
    {
      CopyBytes(e85.Data, 0, 32, record + 16);
    }
  }
  return 0;
}

int GetInputTerminalInformation(ProjectorLink &link, int handle, std::uint8_t *buffer)
{
  if (!buffer)
  {
    return 0;
  }
  Exchange c1 = Send(link, handle, CmdInputTerminalInformation);
  if (c1.Result)
  {
    return c1.Result;
  }
  int count = c1.Data.Byte(0);
  if (count > InputTerminalInformationSize || 1 + count > c1.Data.Size())
  {
    return code::BadArgument;
  }
  CopyBytes(c1.Data, 1, count, buffer);
  return count;
}

int GetInputTerminalName(ProjectorLink &link, int handle, int a, int b, std::uint8_t *buffer)
{
  if (!buffer)
  {
    return 0;
  }
  Exchange c2 = Send(link, handle, CmdInputTerminalName, {b, a});
  if (c2.Result)
  {
    return c2.Result;
  }
  if (c2.Data.Byte(0) != 0)
  {
    link.SetSelectedResults(code::BadArgument);
    return code::BadArgument;
  }
  int count = c2.Data.Byte(1) + 1;
  if (count > InputTerminalNameSize || 2 + count > c2.Data.Size())
  {
    return code::BadArgument;
  }
  CopyBytes(c2.Data, 2, count, buffer);
  return 0;
}

int GetUsageInformation(ProjectorLink &link, int handle, int *o1, int *o2, int *o3, int *o4,
                        int *o5, int *o6)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  Exchange e85 = Send(link, handle, CmdInformationBySelector, {0x00});
  if (e85.Result)
  {
    return e85.Result;
  }
  bool fixedLimit = Begins040002(e85.Data);
  Exchange e8c = Send(link, handle, CmdUsageCounters, {0x00});
  if (e8c.Result)
  {
    return e8c.Result;
  }
  Put(o1, e8c.Data.LE32(0));
  Put(o2, e8c.Data.LE32(8));
  Put(o3, e8c.Data.LE32(12));
  Exchange e8a = Send(link, handle, CmdProjectorInformation);
  if (e8a.Result)
  {
    return e8a.Result;
  }
  Put(o4, e8a.Data.LE32(86));
  Put(o6, e8a.Data.LE32(94));
  if (!o5)
  {
    return 0;
  }
  if (fixedLimit)
  {
    *o5 = 360000;
    return 0;
  }
  Exchange e95 = Send(link, handle, CmdUsageInformation);
  if (e95.Result == code::ErrorReply || e95.Result == code::MalformedErrorReply)
  {
    *o5 = 360000;
  }
  else if (e95.Result == code::NotAvailable)
  {
    *o5 = -1;
    Put(o4, -1);
  }
  else if (e95.Result == 0)
  {
    *o5 = e95.Data.LE32(4);
  }
  else
  {
    return e95.Result;
  }
  return 0;
}

int GetProjectorName(ProjectorLink &link, int handle, char *buffer)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  if (!buffer)
  {
    return 0;
  }
  Exchange e85 = Send(link, handle, CmdInformationBySelector, {0x00});
  if (e85.Result)
  {
    return e85.Result;
  }
  if (Begins040002(e85.Data))
  {
    return code::NotAvailable;
  }
  Exchange e8a = Send(link, handle, CmdProjectorInformation);
  if (e8a.Result)
  {
    return e8a.Result;
  }
  return CopyText(e8a.Data, 0, buffer, TextBufferSize) ? 0 : code::BadArgument;
}

int SetProjectorName(ProjectorLink &link, int handle, char const *name)
{
  if (!name)
  {
    return code::BadArgument;
  }
  std::size_t length = std::strlen(name);
  if (length > MaxProjectorName)
  {
    return code::NameRefused2;
  }
  std::uint8_t data[50] = {};
  std::memcpy(data + 1, name, length);
  int result = link.SendCommand(handle, CmdSetProjectorName, data, 50, -1, true);
  if (result)
  {
    return result;
  }
  ReplyData reply = link.LastReply();
  if (reply.Byte(1) == 1)
  {
    return code::NameRefused;
  }
  return reply.Byte(1) == 2 ? code::NameRefused2 : 0;
}

int SetViewerControl(ProjectorLink &link, int handle, int mode)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  if (mode < 0 || mode > 3)
  {
    return code::BadArgument;
  }
  Exchange e85 = Send(link, handle, CmdInformationBySelector, {0x02});
  if (e85.Result)
  {
    return e85.Result;
  }
  if (e85.Data.Byte(3) != 7)
  {
    return code::NoViewerControl;
  }
  Exchange e90 = Send(link, handle, CmdViewerControl, {mode});
  if (e90.Result)
  {
    return e90.Result;
  }
  return e90.Data.Byte(0) != 0 ? code::ViewerControlRefused : 0;
}

int SetImageSensorControl(ProjectorLink &link, int handle, int value)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  if (value < 0 || value > 4)
  {
    return code::BadArgument;
  }
  return Send(link, handle, CmdImageSensorControl, {0x00, value}).Result;
}

int GetImageSensorInformation(ProjectorLink &link, int handle, std::uint8_t *value)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  Exchange e29 = Send(link, handle, CmdImageSensorInformation, {0x00});
  if (e29.Result == 0)
  {
    Put(value, e29.Data.Byte(1));
  }
  return e29.Result;
}

int GetImageSensorPicture(ProjectorLink &link, int handle, int selector, std::uint16_t *a,
                          std::uint16_t *b, std::uint8_t *buffer)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  if (!a || !b || !buffer)
  {
    return code::BadArgument;
  }
  if (link.TypeOf(handle) == DdcCi)
  {
    return code::NotOnDdcCi;
  }
  Exchange e2b = Send(link, handle, CmdImageSensorPicture, {selector, 0x00});
  if (e2b.Result)
  {
    return e2b.Result;
  }
  *a = static_cast<std::uint16_t>(e2b.Data.LE16(2));
  *b = static_cast<std::uint16_t>(e2b.Data.LE16(4));
  // The whole frame from its ID1 on; what the reply did not carry is 0.
  int count = std::min(link.ReplyCount(), SensorPictureSize);
  std::memcpy(buffer, link.Reply(), count);
  std::memset(buffer + count, 0, SensorPictureSize - count);
  return 0;
}

int GetLampTimeInformation(ProjectorLink &link, int handle, int lamp, int *o1, int *o2, int *o3)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  if (lamp != 0 && lamp != 1)
  {
    return code::BadArgument;
  }
  int *outputs[3] = {o1, o2, o3};
  int const selectors[3] = {0x00, 0x02, 0x03};
  for (int i = 0; i < 3; ++i)
  {
    Exchange e96 = Send(link, handle, CmdLampTimeInformation, {lamp, selectors[i]});
    if (e96.Result)
    {
      return e96.Result;
    }
    Put(outputs[i], e96.Data.LE32(2));
  }
  return 0;
}

int GetTestPatternInformation(ProjectorLink &link, int handle, int *value)
{
  if (RefuseAll(link, handle))
  {
    return code::NoConnection;
  }
  Exchange first = Send(link, handle, CmdInformationBySelector, {0x00});
  if (first.Result)
  {
    return first.Result;
  }
  int t = first.Data.Byte(2);
  Exchange second = Send(link, handle, CmdInformationBySelector, {0x02});
  if (second.Result)
  {
    return second.Result;
  }
  if ((t >= 3 && second.Data.Byte(8) == 3) || (t <= 2 && second.Data.Byte(5) == 1))
  {
    Put(value, 1);
  }
  return 0;
}
} // namespace helmlink
} // namespace kvx
