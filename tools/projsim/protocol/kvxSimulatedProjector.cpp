#include "kvxSimulatedProjector.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

namespace kvx
{
namespace projsim
{
namespace
{
void PutLE16(Bytes &data, std::size_t at, int value)
{
  data[at] = static_cast<std::uint8_t>(value & 0xFF);
  data[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void PutLE32(Bytes &data, std::size_t at, std::int32_t value)
{
  auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i)
  {
    data[at + i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
  }
}

// An unsigned 32-bit size, as the viewer and logo headers carry it.
std::int64_t LE32(Bytes const &data, std::size_t at)
{
  return static_cast<std::int64_t>(data[at]) | (static_cast<std::int64_t>(data[at + 1]) << 8) |
         (static_cast<std::int64_t>(data[at + 2]) << 16) |
         (static_cast<std::int64_t>(data[at + 3]) << 24);
}

// Data byte n of a request; 0 past its end.
int At(Bytes const &data, std::size_t n)
{
  return n < data.size() ? data[n] : 0;
}

// The name text after a request's item byte, up to its terminator.
std::string NameAfterItem(Bytes const &data)
{
  std::string name;
  for (std::size_t i = 1; i < data.size() && data[i] != 0; ++i)
  {
    name += static_cast<char>(data[i]);
  }
  return name;
}

void PutText(Bytes &data, std::size_t at, std::string const &text, std::size_t room)
{
  std::size_t count = std::min(text.size(), room - 1);
  std::memcpy(data.data() + at, text.data(), count);
  data[at + count] = 0;
}
} // namespace

SimulatedProjector::SimulatedProjector()
{
  Gains[{0x5A, 0}] = Gain{};
  for (int sub = 0; sub < 9; ++sub)
  {
    Gains[{0x5A, sub}] = Gain{0, 0, 1000, 0};
  }
  Gains[{0x15, 0}] = Gain{0, -100, 100, 0};
  Gains[{0x15, 1}] = Gain{0, -100, 100, 0};
  Gains[{0x10, 0}] = Gain{60, 0, 100, 50};
}

std::uint8_t SimulatedProjector::Checksum(std::uint8_t const *bytes, std::size_t count)
{
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i)
  {
    sum += bytes[i];
  }
  return static_cast<std::uint8_t>(sum & 0xFF);
}

Bytes SimulatedProjector::Reply(int id1, int id2, Bytes const &data)
{
  Bytes frame(data.size() + 6, 0);
  frame[0] = static_cast<std::uint8_t>(id1 | 0x20);
  frame[1] = static_cast<std::uint8_t>(id2);
  frame[3] = static_cast<std::uint8_t>((data.size() >> 8) & 0x0F);
  frame[4] = static_cast<std::uint8_t>(data.size() & 0xFF);
  std::copy(data.begin(), data.end(), frame.begin() + 5);
  frame.back() = Checksum(frame.data(), frame.size() - 1);
  return frame;
}

Bytes SimulatedProjector::ErrorReply(int id1, int id2, int err1, int err2)
{
  Bytes frame{
      static_cast<std::uint8_t>(id1 | 0xA0), static_cast<std::uint8_t>(id2), 0x00, 0x00, 0x02,
      static_cast<std::uint8_t>(err1),       static_cast<std::uint8_t>(err2)};
  frame.push_back(Checksum(frame.data(), frame.size()));
  return frame;
}

void SimulatedProjector::ScriptError(int id1, int id2, int err1, int err2, int count)
{
  m_Scripted[{id1, id2}].push_back({err1, err2, count});
}

void SimulatedProjector::ScriptNextErrors(int err1, int err2, int count)
{
  m_Next = {err1, err2, count};
}

Bytes SimulatedProjector::Handle(Bytes const &frame)
{
  ++Frames;
  if (frame.size() < 6)
  {
    return {};
  }
  std::size_t length = (((frame[3] & 0x0F) << 8) | frame[4]) + 6u;
  if (length != frame.size() || Checksum(frame.data(), frame.size() - 1) != frame.back())
  {
    ++ChecksumErrors;
    return {};
  }
  if (Silent)
  {
    return {};
  }
  int id1 = frame[0];
  int id2 = frame[1];
  if (m_Next.Count > 0)
  {
    --m_Next.Count;
    return ErrorReply(id1, id2, m_Next.Err1, m_Next.Err2);
  }
  auto scripted = m_Scripted.find({id1, id2});
  if (scripted != m_Scripted.end() && !scripted->second.empty())
  {
    ScriptedError &error = scripted->second.front();
    Bytes reply = ErrorReply(id1, id2, error.Err1, error.Err2);
    if (error.Count > 0 && --error.Count == 0)
    {
      scripted->second.pop_front();
    }
    return reply;
  }
  Bytes data(frame.begin() + 5, frame.end() - 1);
  return Answer(id1, id2, data);
}

Bytes SimulatedProjector::BasicInformation() const
{
  Bytes data(100, 0);
  data[0] = static_cast<std::uint8_t>(StateByte);
  data[2] = 1;
  data[3] = On ? 1 : 0;
  data[5] = static_cast<std::uint8_t>(On ? 0x01 : 0x64);
  // Input as (terminal - 1) mod 5 + 1 and (terminal - 1) / 5 + 1.
  data[6] = static_cast<std::uint8_t>((InputTerminal - 1) % 5 + 1);
  data[7] = static_cast<std::uint8_t>(SignalKind);
  data[8] = 0x02;
  for (int i = 0; i < 7; ++i)
  {
    data[12 + i] = static_cast<std::uint8_t>('A' + i);
    data[20 + i] = static_cast<std::uint8_t>('a' + i);
  }
  data[28] = PictureMute ? 1 : 0;
  data[29] = SoundMute ? 1 : 0;
  data[30] = OsdMute ? 1 : 0;
  PutText(data, 34, Model, 10);
  data[67] = On ? 1 : 0;
  data[68] = On ? 4 : 0;
  data[69] = 0x10;
  data[70] = static_cast<std::uint8_t>(Kind);
  return data;
}

Bytes SimulatedProjector::GainRead(int item, int second, bool thirdKind)
{
  Bytes data(16, 0);
  auto found = Gains.find({item, second});
  if (found == Gains.end())
  {
    data[0] = 0xFF;
    return data;
  }
  Gain const &gain = found->second;
  data[0] = 2;
  PutLE16(data, 1, gain.Upper);
  PutLE16(data, 3, gain.Lower);
  PutLE16(data, 5, gain.Default);
  PutLE16(data, 7, gain.Value);
  data[13] = static_cast<std::uint8_t>(thirdKind ? 3 : 0);
  return data;
}

void SimulatedProjector::KeepBlock(Bytes const &data)
{
  ++BlocksReceived;
  if (data.size() < 5)
  {
    LastBlock = CorrectionBlock();
    LastBlock.Received = true;
    LastBlock.Problem = "short header";
    return;
  }
  std::size_t m = data[3] | (data[4] << 8);
  Bytes bytes(data.begin() + 5, data.end());
  if (m != bytes.size())
  {
    LastBlock = CorrectionBlock();
    LastBlock.Received = true;
    LastBlock.Problem = "length";
    LastBlock.Block = std::move(bytes);
  }
  else
  {
    LastBlock = CorrectionBlock::Decode(std::move(bytes));
  }
  LastBlock.Memory = data[0];
}

bool SimulatedProjector::SaveViewerPicture(std::string const &path) const
{
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
  {
    return false;
  }
  bool ok = std::fwrite(Viewer.Data.data(), 1, Viewer.Data.size(), f) == Viewer.Data.size();
  return std::fclose(f) == 0 && ok;
}

Bytes SimulatedProjector::ViewerHeader(int id1, int id2, Bytes const &data)
{
  ++ViewerHeaders;
  if (data.size() < 34 || data.size() != 34u + data[32])
  {
    return ErrorReply(id1, id2, 5, 0);
  }
  auto le16 = [&](std::size_t at) { return data[at] | (data[at + 1] << 8); };
  std::int64_t size = LE32(data, 1);
  std::string name(data.begin() + 33, data.begin() + 33 + data[32]);
  Bytes reply(16, 0);
  if (data[0] == 1)
  {
    bool held = ViewerAlreadyHeld || (Viewer.Complete && Viewer.Name == name);
    Viewer.Shown = held;
    if (held && Viewer.Complete && !ShownPicturePath.empty())
    {
      // Renamed into place, so a reader never sees half a picture.
      std::string const part = ShownPicturePath + ".part";
      if (SaveViewerPicture(part) && std::rename(part.c_str(), ShownPicturePath.c_str()) == 0)
      {
        ++ShownPictures;
      }
      else
      {
        std::remove(part.c_str());
      }
    }
    reply[0] = held ? 1 : 0;
    return Reply(id1, id2, reply);
  }
  int width = le16(13);
  int height = le16(15);
  // A picture above the viewer's size is refused, as a projector does.
  if (width > PanelWidth || height > PanelHeight)
  {
    return ErrorReply(id1, id2, 5, 1);
  }
  if (ViewerAlreadyHeld || (Viewer.Complete && Viewer.Name == name && Viewer.Size == size))
  {
    reply[0] = 1;
    return Reply(id1, id2, reply);
  }
  int blockSize = le16(17);
  if (blockSize <= 0 || blockSize > 4000)
  {
    return ErrorReply(id1, id2, 5, 2);
  }
  // The block count travels in 16 bits (0xFFFF is the abort block), and a
  // picture of the panel's size takes no more than MaxViewerFile().
  std::int64_t total = (size + blockSize - 1) / blockSize;
  if (size > MaxViewerFile() || total >= 0xFFFF)
  {
    return ErrorReply(id1, id2, 5, 2);
  }
  Viewer = ViewerPicture();
  Viewer.Name = name;
  Viewer.Size = static_cast<int>(size);
  Viewer.Width = width;
  Viewer.Height = height;
  Viewer.BlockSize = blockSize;
  Viewer.Total = static_cast<int>(total);
  Viewer.Data.assign(static_cast<std::size_t>(size), 0);
  Viewer.Got.assign(static_cast<std::size_t>(Viewer.Total), false);
  Viewer.Complete = Viewer.Total == 0;
  PutLE16(reply, 14, Viewer.Total);
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::ViewerBlock(int id1, int id2, Bytes const &data)
{
  if (data.size() < 4)
  {
    return ErrorReply(id1, id2, 5, 3);
  }
  int number = data[0] | (data[1] << 8);
  int n = data[2] | (data[3] << 8);
  if (number == DropAtViewerBlock)
  {
    DropAtViewerBlock = -1;
    m_Drop = true;
    return {};
  }
  if (number == 0xFFFF)
  {
    // The abort block.
    Viewer.Problem = "aborted";
    return Reply(id1, id2, Bytes(data.begin(), data.begin() + 4));
  }
  Viewer.Blocks.push_back(number);
  std::size_t at = static_cast<std::size_t>(number) * Viewer.BlockSize;
  if (number >= Viewer.Total || n > Viewer.BlockSize || data.size() != 4u + Viewer.BlockSize ||
      at + n > Viewer.Data.size() || (number + 1 < Viewer.Total && n != Viewer.BlockSize))
  {
    Viewer.Problem = "block " + std::to_string(number) + " does not fit";
    return ErrorReply(id1, id2, 5, 3);
  }
  std::copy(data.begin() + 4, data.begin() + 4 + n, Viewer.Data.begin() + at);
  Viewer.Got[number] = true;
  if (std::all_of(Viewer.Got.begin(), Viewer.Got.end(), [](bool got) { return got; }))
  {
    Viewer.Complete = true;
    Viewer.Sum = 0;
    for (std::uint8_t b : Viewer.Data)
    {
      Viewer.Sum += b;
    }
  }
  if (SilentViewerBlocks > 0)
  {
    --SilentViewerBlocks;
    return {};
  }
  return Reply(id1, id2, Bytes(data.begin(), data.begin() + 4));
}

Bytes SimulatedProjector::LogoBlock(int id1, int id2, Bytes const &data)
{
  if (data.size() != 4 + 1024)
  {
    Logo.Problem = "block length";
    return ErrorReply(id1, id2, 5, 0);
  }
  int number = data[0] | (data[1] << 8);
  int n = data[2] | (data[3] << 8);
  if (number == DropAtLogoBlock)
  {
    DropAtLogoBlock = -1;
    m_Drop = true;
    return {};
  }
  Logo.Received.push_back(number);
  if (static_cast<std::size_t>(number) * 1024 < Logo.Data.size())
  {
    // A block sent again: it replaces what it carried before.
    Logo.Data.resize(static_cast<std::size_t>(number) * 1024);
  }
  if (n < 1 || n > 1024 || number >= Logo.Blocks ||
      static_cast<std::size_t>(number) * 1024 != Logo.Data.size())
  {
    Logo.Problem = "block " + std::to_string(number) + " out of order or size";
    return ErrorReply(id1, id2, 5, 0);
  }
  if (std::any_of(data.begin() + 4 + n, data.end(), [](std::uint8_t b) { return b != 0; }))
  {
    Logo.Problem = "bytes behind the file bytes of block " + std::to_string(number);
  }
  Logo.Data.insert(Logo.Data.end(), data.begin() + 4, data.begin() + 4 + n);
  if (SilentLogoBlocks > 0)
  {
    --SilentLogoBlocks;
    return {};
  }
  return Reply(id1, id2, Bytes(8, 0));
}

Bytes SimulatedProjector::Answer(int id1, int id2, Bytes const &data)
{
  using Handler = Bytes (SimulatedProjector::*)(int, int, Bytes const &);
  static std::map<int, Handler> const commands = {
      {0x0200, &SimulatedProjector::Power},
      {0x0201, &SimulatedProjector::Power},
      {0x0203, &SimulatedProjector::SelectInput},
      {0x0210, &SimulatedProjector::Mute},
      {0x0211, &SimulatedProjector::Mute},
      {0x0212, &SimulatedProjector::Mute},
      {0x0213, &SimulatedProjector::Mute},
      {0x0214, &SimulatedProjector::Mute},
      {0x0215, &SimulatedProjector::Mute},
      {0x0310, &SimulatedProjector::SetGain},
      {0x00C0, &SimulatedProjector::Information},
      {0x0081, &SimulatedProjector::RunningState},
      {0x0303, &SimulatedProjector::ReadGain},
      {0x0304, &SimulatedProjector::ReadGain},
      {0x0305, &SimulatedProjector::ReadGain},
      {0x038A, &SimulatedProjector::ProjectorInformation},
      {0x038C, &SimulatedProjector::UsageCounters},
      {0x038B, &SimulatedProjector::SetProjectorName},
      {0x0092, &SimulatedProjector::SignalInformation},
      {0x0088, &SimulatedProjector::ErrorStatusReply},
      {0x0085, &SimulatedProjector::InformationBySelector},
      {0x00BF, &SimulatedProjector::ModelInformation},
      {0x0180, &SimulatedProjector::LogoAnnounce},
      {0x0181, &SimulatedProjector::LogoFormat},
      {0x0182, &SimulatedProjector::LogoBlock},
      {0x0185, &SimulatedProjector::LogoPoll},
      {0x0184, &SimulatedProjector::LogoSum},
      {0x0186, &SimulatedProjector::LogoFinish},
      {0x0188, &SimulatedProjector::LogoAuthorityCheck},
      {0x01A0, &SimulatedProjector::ViewerSupport},
      {0x01A2, &SimulatedProjector::ViewerHeader},
      {0x01A3, &SimulatedProjector::ViewerBlock},
      {0x01A1, &SimulatedProjector::ViewerInformation},
      {0x03B0, &SimulatedProjector::ReadSetting},
      {0x03B1, &SimulatedProjector::WriteSetting},
      {0x03C3, &SimulatedProjector::CorrectionData},
      {0x00C1, &SimulatedProjector::TerminalList},
      {0x00C2, &SimulatedProjector::TerminalName},
      {0x0395, &SimulatedProjector::UsageInformation},
      {0x00D0, &SimulatedProjector::SourceNames},
      {0x0190, &SimulatedProjector::Accepted},
      {0x0328, &SimulatedProjector::Accepted},
      {0x0329, &SimulatedProjector::SensorInformation},
      {0x032B, &SimulatedProjector::SensorPicture},
      {0x0396, &SimulatedProjector::LampTime},
  };
  auto command = commands.find((id1 << 8) | id2);
  if (command == commands.end())
  {
    // A command this projector does not know.
    return ErrorReply(id1, id2, 0, 1);
  }
  return (this->*command->second)(id1, id2, data);
}

Bytes SimulatedProjector::Power(int id1, int id2, Bytes const &)
{
  On = id2 == 0x00;
  return Reply(id1, id2, {0x00});
}

Bytes SimulatedProjector::SelectInput(int id1, int id2, Bytes const &data)
{
  int terminal = At(data, 1);
  if (std::find(Terminals.begin(), Terminals.end(), terminal) == Terminals.end())
  {
    return Reply(id1, id2, {0xFF});
  }
  InputTerminal = terminal;
  return Reply(id1, id2, {0x00});
}

Bytes SimulatedProjector::Mute(int id1, int id2, Bytes const &)
{
  // On with the even code of each pair: 10/11 picture, 12/13 sound, 14/15 OSD.
  bool &mute = id2 < 0x12 ? PictureMute : id2 < 0x14 ? SoundMute : OsdMute;
  mute = id2 % 2 == 0;
  return Reply(id1, id2, {0x00});
}

Bytes SimulatedProjector::SetGain(int id1, int id2, Bytes const &data)
{
  int item = At(data, 0);
  int second = At(data, 1);
  int value = static_cast<std::int16_t>(At(data, 3) | (At(data, 4) << 8));
  if (item == 0x5A && second == 8)
  {
    // The reset of the geometric correction.
    LastBlock = CorrectionBlock{};
    for (int sub = 0; sub < 8; ++sub)
    {
      Gains[{0x5A, sub}].Value = 0;
    }
    return Reply(id1, id2, {0x00, 0x00});
  }
  auto found = Gains.find({item, second});
  if (found == Gains.end())
  {
    return ErrorReply(id1, id2, 1, 1);
  }
  found->second.Value = value;
  return Reply(id1, id2, {0x00, 0x00});
}

Bytes SimulatedProjector::Information(int id1, int id2, Bytes const &)
{
  return Reply(id1, id2, BasicInformation());
}

Bytes SimulatedProjector::RunningState(int id1, int id2, Bytes const &)
{
  return Reply(id1, id2, {static_cast<std::uint8_t>((On ? 0x00 : 0x10) | (Busy ? 0x20 : 0))});
}

Bytes SimulatedProjector::ReadGain(int id1, int id2, Bytes const &data)
{
  Bytes gain = GainRead(At(data, 0), At(data, 1), id2 == 0x05);
  if (id2 == 0x03 && gain[0] == 2)
  {
    gain[0] = 0;
  }
  return Reply(id1, id2, gain);
}

Bytes SimulatedProjector::ProjectorInformation(int id1, int id2, Bytes const &)
{
  Bytes reply(98, 0);
  PutText(reply, 0, Name, 50);
  for (int i = 0; i < 4; ++i)
  {
    PutLE32(reply, 82 + 4 * i, Counters[i]);
  }
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::UsageCounters(int id1, int id2, Bytes const &)
{
  Bytes reply(16, 0);
  PutLE32(reply, 0, Usage1);
  PutLE32(reply, 4, Usage2);
  PutLE32(reply, 8, UsageLimit);
  PutLE32(reply, 12, Usage1 / 2);
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::SetProjectorName(int id1, int id2, Bytes const &data)
{
  Name = NameAfterItem(data);
  return Reply(id1, id2, {0x00, 0x00});
}

Bytes SimulatedProjector::SignalInformation(int id1, int id2, Bytes const &)
{
  Bytes reply(40, 0);
  PutText(reply, 3, "HDMI1", 16);
  reply[38] = static_cast<std::uint8_t>(HorizontalPolarity);
  reply[39] = static_cast<std::uint8_t>(VerticalPolarity);
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::ErrorStatusReply(int id1, int id2, Bytes const &)
{
  return Reply(id1, id2, ErrorStatus);
}

Bytes SimulatedProjector::InformationBySelector(int id1, int id2, Bytes const &data)
{
  Bytes reply(32, 0);
  int selector = At(data, 0);
  if (selector == 0x00)
  {
    reply[0] = 0x03;
    reply[2] = static_cast<std::uint8_t>(Kind >= 2 ? 3 : 1);
    PutText(reply, 5, Model, 10);
  }
  else if (selector == 0x01)
  {
    reply[0] = 0x01;
  }
  else if (selector == 0x02)
  {
    reply[1] = static_cast<std::uint8_t>(On ? 0x01 : 0x64);
    reply[3] = 7;
  }
  else
  {
    for (int i = 0; i < 32; ++i)
    {
      reply[i] = static_cast<std::uint8_t>(0x40 + i);
    }
  }
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::ModelInformation(int id1, int id2, Bytes const &data)
{
  Bytes reply(32, 0);
  reply[0] = static_cast<std::uint8_t>(At(data, 0));
  if (At(data, 0) == 0x00)
  {
    // Reply bytes 6, 7, 17 and 18: the model information.
    reply[1] = static_cast<std::uint8_t>(ModelD);
    reply[2] = static_cast<std::uint8_t>(ModelA);
    reply[12] = static_cast<std::uint8_t>(ModelB);
    reply[13] = static_cast<std::uint8_t>(ModelC);
  }
  else
  {
    reply[1] = static_cast<std::uint8_t>(On ? 4 : 0);
    reply[2] = 0x10;
    reply[3] = static_cast<std::uint8_t>((InputTerminal - 1) % 5 + 1);
    reply[4] = static_cast<std::uint8_t>((InputTerminal - 1) / 5 + 1);
    reply[5] = 0x02;
  }
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::LogoAnnounce(int id1, int id2, Bytes const &data)
{
  if (data.size() != 6)
  {
    return ErrorReply(id1, id2, 5, 0);
  }
  Logo = LogoPicture();
  std::int64_t size = LE32(data, 0);
  Logo.Blocks = data[4] | (data[5] << 8);
  // The blocks that arrive bound what is kept, whatever size is announced.
  Logo.Size = static_cast<int>(std::min<std::int64_t>(size, INT32_MAX));
  if (size > INT32_MAX || Logo.Blocks != (size + 1023) / 1024)
  {
    Logo.Problem = "block count";
  }
  Logo.Data.clear();
  return Reply(id1, id2, {static_cast<std::uint8_t>(LogoRefused ? 0 : 1), 0});
}

Bytes SimulatedProjector::LogoFormat(int id1, int id2, Bytes const &data)
{
  Logo.Format = At(data, 0);
  return Reply(id1, id2, {0, 0});
}

Bytes SimulatedProjector::LogoPoll(int id1, int id2, Bytes const &)
{
  std::uint8_t answer = 0;
  if (LogoPollsPending > 0)
  {
    --LogoPollsPending;
    answer = 1;
  }
  return Reply(id1, id2, {answer, 0});
}

Bytes SimulatedProjector::LogoSum(int id1, int id2, Bytes const &)
{
  Bytes reply(2, 0);
  PutLE16(reply, 0, Logo.Sum());
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::LogoFinish(int id1, int id2, Bytes const &)
{
  Logo.Finished = true;
  if (static_cast<int>(Logo.Data.size()) != Logo.Size && Logo.Problem.empty())
  {
    Logo.Problem = "size";
  }
  return Reply(id1, id2, {0});
}

Bytes SimulatedProjector::LogoAuthorityCheck(int id1, int id2, Bytes const &data)
{
  LastAuthority.assign(data.begin(), std::find(data.begin(), data.end(), 0));
  return Reply(id1, id2, {static_cast<std::uint8_t>(LastAuthority == LogoAuthority ? 0 : 1)});
}

Bytes SimulatedProjector::ViewerSupport(int id1, int id2, Bytes const &data)
{
  Bytes reply(4, 0);
  if (At(data, 0) == 2)
  {
    Viewer = ViewerPicture();
  }
  reply[0] = ViewerSupported ? 1 : 0;
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::ViewerInformation(int id1, int id2, Bytes const &)
{
  Bytes reply(16, 0);
  // Reply bytes 9 to 12.
  PutLE16(reply, 4, PanelWidth);
  PutLE16(reply, 6, PanelHeight);
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::ReadSetting(int id1, int id2, Bytes const &data)
{
  int item = At(data, 0);
  Bytes reply{static_cast<std::uint8_t>(item), 0};
  switch (item)
  {
  case 0x0C:
    reply[1] = static_cast<std::uint8_t>(ScreenType);
    break;
  case 0xBE:
    reply[1] = static_cast<std::uint8_t>(CorrectionMode);
    break;
  case 0x05:
    reply[1] = static_cast<std::uint8_t>(SourceDisplay);
    break;
  case 0x2C:
    reply.resize(1 + 50, 0);
    PutText(reply, 1, Name, 50);
    break;
  default:
    return ErrorReply(id1, id2, 1, 1);
  }
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::WriteSetting(int id1, int id2, Bytes const &data)
{
  int item = At(data, 0);
  int value = At(data, 1);
  switch (item)
  {
  case 0x0C:
    ScreenType = value;
    break;
  case 0xBE:
    CorrectionMode = value;
    break;
  case 0x05:
    SourceDisplay = value;
    break;
  case 0x2C:
    Name = NameAfterItem(data);
    break;
  default:
    return ErrorReply(id1, id2, 1, 1);
  }
  return Reply(id1, id2, {static_cast<std::uint8_t>(item), 0x00});
}

Bytes SimulatedProjector::CorrectionData(int id1, int id2, Bytes const &data)
{
  KeepBlock(data);
  if (!LastBlock.Valid)
  {
    return ErrorReply(id1, id2, 1, 0);
  }
  return Reply(id1, id2, {0x00, 0x00});
}

Bytes SimulatedProjector::TerminalList(int id1, int id2, Bytes const &)
{
  Bytes reply{static_cast<std::uint8_t>(Terminals.size())};
  for (int terminal : Terminals)
  {
    reply.push_back(static_cast<std::uint8_t>(terminal));
  }
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::TerminalName(int id1, int id2, Bytes const &data)
{
  std::string name = "INPUT" + std::to_string(At(data, 1));
  Bytes reply{0x00, static_cast<std::uint8_t>(name.size() - 1)};
  reply.insert(reply.end(), name.begin(), name.end());
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::UsageInformation(int id1, int id2, Bytes const &)
{
  Bytes reply(8, 0);
  PutLE32(reply, 4, 20000);
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::SourceNames(int id1, int id2, Bytes const &data)
{
  Bytes reply(3, 0);
  reply[0] = static_cast<std::uint8_t>(At(data, 0));
  reply[1] = static_cast<std::uint8_t>(At(data, 1));
  std::string text = "NAME" + std::to_string(At(data, 1));
  reply.insert(reply.end(), text.begin(), text.end());
  reply.push_back(0);
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::Accepted(int id1, int id2, Bytes const &)
{
  return Reply(id1, id2, {0x00});
}

Bytes SimulatedProjector::SensorInformation(int id1, int id2, Bytes const &)
{
  return Reply(id1, id2, {0x00, 0x03});
}

Bytes SimulatedProjector::SensorPicture(int id1, int id2, Bytes const &)
{
  Bytes reply(1000, 0);
  PutLE16(reply, 2, 32);
  PutLE16(reply, 4, 24);
  for (std::size_t i = 6; i < reply.size(); ++i)
  {
    reply[i] = static_cast<std::uint8_t>(i);
  }
  return Reply(id1, id2, reply);
}

Bytes SimulatedProjector::LampTime(int id1, int id2, Bytes const &data)
{
  Bytes reply(6, 0);
  reply[0] = static_cast<std::uint8_t>(At(data, 0));
  reply[1] = static_cast<std::uint8_t>(At(data, 1));
  PutLE32(reply, 2, 1000 * (At(data, 1) + 1) + At(data, 0));
  return Reply(id1, id2, reply);
}
} // namespace projsim
} // namespace kvx
