#include "kvxSanyoEF60WarpEngine.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxErrorHelper.h"
#include "kvxSiliconOptixHelpers.h"
#include "kvxWarpDriverSteps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace kvx
{
namespace
{
constexpr unsigned long CommandWait = 100;
constexpr int ReplySize = 256;
constexpr int ReplyPolls = 200;
constexpr int BlockSize = 1024;
constexpr int LineSize = 100;
char const *const GridTag = "[Grid]";

void PutBigEndian(std::string &s, size_t at, unsigned v)
{
  s[at] = char((v >> 8) & 0xFF);
  s[at + 1] = char(v & 0xFF);
}

int Round(double v)
{
  return static_cast<int>(v + 0.5);
}

// Far beyond any grid the unit takes; keeps the grid's size an int.
constexpr long MaxGridIndex = 9999;

// key: two bracketed indices (column, then row), ending in x or y.
bool ParseGridKey(std::string const &key, int &column, int &row, char &coordinate)
{
  size_t const a = key.find('[');
  size_t const b = a == std::string::npos ? a : key.find('[', a + 1);
  size_t const end = key.find_last_not_of(" \t");
  if (b == std::string::npos || end == std::string::npos)
  {
    return false;
  }
  coordinate = key[end];
  if (coordinate != 'x' && coordinate != 'y')
  {
    return false;
  }
  long const c = std::strtol(key.c_str() + a + 1, nullptr, 10);
  long const r = std::strtol(key.c_str() + b + 1, nullptr, 10);
  column = int(std::clamp(c, -1L, MaxGridIndex + 1));
  row = int(std::clamp(r, -1L, MaxGridIndex + 1));
  return column >= 0 && row >= 0;
}
} // namespace

SanyoEF60WarpEngine *SanyoEF60WarpEngine::New()
{
  return new (std::nothrow) SanyoEF60WarpEngine;
}

SanyoEF60WarpEngine::SanyoEF60WarpEngine()
{
  m_InResX = 1024;
  m_InResY = 768;
  m_OutResX = 1400;
  m_OutResY = 1050;
  m_GridColumns = -1;
  m_GridRows = -1;
  m_XScale = m_YScale = 1.0;
  m_XShift = m_YShift = 0.0;
  m_EnableBlending = false;
}

SanyoEF60WarpEngine::~SanyoEF60WarpEngine()
{
  if (m_SerialPort)
  {
    m_SerialPort->Close();
    m_SerialPort->Release();
  }
}

int SanyoEF60WarpEngine::Initialize(char const *connection)
{
  if (int const r = WarpEngine::Initialize(connection))
  {
    kvxErrorMacro(<< "Unable to Initialize WarpEngine");
    return r;
  }
  if (m_SerialPort)
  {
    m_SerialPort->Close();
    m_SerialPort->Release();
  }
  m_SerialPort = DeprecatedSerialPort::New();
  if (!m_SerialPort || !m_SerialPort->Open(m_PortName, 38400, 1.0f, 8, "None", "None"))
  {
    kvxErrorMacro(<< "Unable to Open Serial Port " << m_PortName);
    return KVX_FAILURE;
  }
  int on = 0;
  if (int const r = GetWarpingEnabled(on))
  {
    kvxErrorMacro(<< "Unable to Talk to Warp Engine");
    return r;
  }
  return ResetWarpAndBlend(*this);
}

int SanyoEF60WarpEngine::Disconnect()
{
  if (m_SerialPort)
  {
    m_SerialPort->Close();
  }
  return KVX_SUCCESS;
}

int SanyoEF60WarpEngine::SetEngineIndex(int index)
{
  m_HardwareId = index;
  char name[MaxNameLength + 64];
  std::snprintf(name, sizeof name, "%sSanyoProjector-reverse%d.spw",
                DirectoryInitializer::GetInformationDirectoryName(), index);
  return SetFileName(name);
}

int SanyoEF60WarpEngine::Exchange(char const *command, ReplyKind kind, std::string &reply)
{
  reply.clear();
  int const length = int(std::strlen(command));
  if (!m_SerialPort || m_SerialPort->SendData(CommandWait, command) < length)
  {
    return KVX_FAILURE;
  }
  return ReadReply(kind, reply);
}

int SanyoEF60WarpEngine::ReadReply(ReplyKind kind, std::string &reply)
{
  reply.clear();
  int waiting = 0;
  for (int poll = 1; poll <= ReplyPolls && waiting <= 0; ++poll)
  {
    Clock::SleepFor(100);
    if (poll == ReplyPolls)
    {
      kvxErrorMacro(<< "Failed on ReadDataWaiting()");
      return KVX_FAILURE;
    }
    waiting = m_SerialPort->ReadDataWaiting();
  }
  if (waiting > ReplySize)
  {
    kvxErrorMacro(<< "Number of Characters Waiting to Read Exceeds Size of Receive Buffer.");
    return KVX_FAILURE;
  }
  Clock::SleepFor(100);
  char buffer[ReplySize + 1] = {};
  int const got = m_SerialPort->ReadData(buffer, ReplySize);
  reply.assign(buffer, size_t(std::max(got, 0)));
  size_t const n = reply.size();
  bool const ended = n >= 2 && reply[n - 2] == '\r' && reply[n - 1] == '\n';
  bool const form = kind == NumberReply
                        ? ended && n == 4 && std::isdigit(static_cast<unsigned char>(reply[0])) &&
                              std::isdigit(static_cast<unsigned char>(reply[1]))
                        : ended && (n == 4 || n == 7);
  if (!form)
  {
    kvxErrorMacro(<< "Failed to Get the Expected Response");
    return KVX_FAILURE;
  }
  reply.resize(n - 2);
  return KVX_SUCCESS;
}

int SanyoEF60WarpEngine::AskNumber(char const *command, int &value)
{
  std::string reply;
  if (int const r = Exchange(command, NumberReply, reply))
  {
    return r;
  }
  value = std::atoi(reply.c_str());
  return KVX_SUCCESS;
}

int SanyoEF60WarpEngine::AskState(char const *command, char const *invalid, char const *failure,
                                  int &on)
{
  int value = 0;
  if (int const r = AskNumber(command, value))
  {
    kvxErrorMacro(<< failure);
    return r;
  }
  if (value != 0 && value != 1)
  {
    on = -1;
    kvxErrorMacro(<< invalid);
    return KVX_FAILURE;
  }
  on = value;
  return KVX_SUCCESS;
}

int SanyoEF60WarpEngine::GetWarpingEnabled(int &on)
{
  return AskState("WARP_001????\r", "Warp Status is Invalid", "Unable to Get Warp Status", on);
}

int SanyoEF60WarpEngine::GetBlendingEnabled(int &on)
{
  return AskState("BLEND001????\r", "Blend Status is Invalid", "Unable to Get Blend Status", on);
}

int SanyoEF60WarpEngine::SwitchCommand(char const *command, char const *sendFailure,
                                       char const *refused)
{
  std::string reply;
  if (int const r = Exchange(command, TextReply, reply))
  {
    kvxErrorMacro(<< sendFailure);
    return r;
  }
  if (reply != "OK")
  {
    kvxErrorMacro(<< refused);
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}

int SanyoEF60WarpEngine::WarpOn()
{
  return SwitchCommand("WARP_0010001\r", "Error Sending MessageWarpOn Command.",
                       "Failed to Turn Warping On.");
}

int SanyoEF60WarpEngine::WarpOff()
{
  return SwitchCommand("WARP_0010000\r", "Error Sending MessageWarpOff Command.",
                       "Failed to Turn Warping Off.");
}

int SanyoEF60WarpEngine::BlendOn()
{
  return SwitchCommand("BLEND0010001\r", "Error Sending MessageBlendOn Command.",
                       "Failed to Turn Blending On.");
}

int SanyoEF60WarpEngine::BlendOff()
{
  return SwitchCommand("BLEND0010000\r", "Error Sending MessageBlendOff Command.",
                       "Failed to Turn Blending Off.");
}

int SanyoEF60WarpEngine::BlankOutput()
{
  return KVX_NOT_IMPLEMENTED;
}

int SanyoEF60WarpEngine::UnBlankOutput()
{
  return KVX_NOT_IMPLEMENTED;
}

int SanyoEF60WarpEngine::SendBinaryFile(std::string const &path)
{
  std::string reply;
  if (int const r = Exchange("TBIN_0010000\r", TextReply, reply))
  {
    kvxErrorMacro(<< "Error Sending MessageSendBinary Command.");
    return r;
  }
  if (reply != "OK")
  {
    kvxErrorMacro(<< "Warp Engine Not Ready to Accept Binary Files.");
    return KVX_FAILURE;
  }
  char const last = path.empty() ? '\0' : path.back();
  int const type = last == 'x' ? 0 : last == 'y' ? 1 : last == 'h' ? 2 : last == 'v' ? 3 : -1;
  if (type < 0)
  {
    kvxErrorMacro(<< "Unrecognized File Extension.");
    return KVX_FAILURE;
  }
  std::ifstream in(path, std::ios::binary);
  std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof())
  {
    kvxErrorMacro(<< "Could not read " << path);
    return KVX_FAILURE;
  }
  unsigned sum = 0;
  for (char c : bytes)
  {
    sum += static_cast<unsigned char>(c);
  }
  std::string header(32, '\0');
  std::memcpy(header.data(), "SANYO   ", 8);
  header[9] = 1;
  PutBigEndian(header, 10, unsigned(type));
  PutBigEndian(header, 12, static_cast<unsigned short>(m_InputResolutionCode));
  PutBigEndian(header, 14, static_cast<unsigned short>(m_OutputResolutionCode));
  // The unit's length field holds only the low 16 bits.
  PutBigEndian(header, 18, unsigned(bytes.size() & 0xFFFF));
  PutBigEndian(header, 20, sum & 0xFFFF);
  if (m_SerialPort->SendData(header.data(), 32) < 32)
  {
    kvxErrorMacro(<< "Failed Sending Chunk");
    return KVX_FAILURE;
  }
  for (size_t at = 0; at < bytes.size(); at += BlockSize)
  {
    int const n = int(std::min<size_t>(BlockSize, bytes.size() - at));
    if (m_SerialPort->SendData(bytes.data() + at, n) < n)
    {
      kvxErrorMacro(<< "Failed Sending Chunk");
      return KVX_FAILURE;
    }
  }
  // The unit confirms once it has the whole file.
  if (ReadReply(TextReply, reply) || reply != "OK")
  {
    kvxErrorMacro(<< "Failed to Upload Binary Warp File");
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}

int SanyoEF60WarpEngine::ScanGrid(std::function<void(int, int, char, int)> const &entry) const
{
  std::ifstream in(m_FileName, std::ios::binary);
  if (!in)
  {
    kvxErrorMacro(<< "Could not open " << m_FileName);
    return KVX_FAILURE;
  }
  std::string line;
  bool inSection = false;
  while (std::getline(in, line))
  {
    if (line.size() > LineSize)
    {
      line.resize(LineSize);
    }
    if (!line.empty() && line.back() == '\r')
    {
      line.pop_back();
    }
    if (!inSection)
    {
      inSection = line == GridTag;
      continue;
    }
    if (line.empty())
    {
      return KVX_SUCCESS;
    }
    size_t const equals = line.find('=');
    if (equals == std::string::npos)
    {
      kvxErrorMacro(<< "Malformed line");
      return KVX_FAILURE;
    }
    int column = 0, row = 0;
    char coordinate = 0;
    if (ParseGridKey(line.substr(0, equals), column, row, coordinate))
    {
      if (column > MaxGridIndex || row > MaxGridIndex)
      {
        kvxErrorMacro(<< "Grid index beyond " << MaxGridIndex << ": " << line);
        return KVX_FAILURE;
      }
      entry(column, row, coordinate, std::atoi(line.c_str() + equals + 1));
    }
  }
  if (!inSection)
  {
    kvxErrorMacro(<< GridTag << " tag not found");
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}

int SanyoEF60WarpEngine::GetCorners(Vector2 corners[4])
{
  if (m_GridColumns < 0 || m_GridRows < 0)
  {
    int columns = 0, rows = 0;
    if (int const r = ScanGrid(
            [&](int c, int row, char, int)
            {
              columns = std::max(columns, c + 1);
              rows = std::max(rows, row + 1);
            }))
    {
      return r;
    }
    m_GridColumns = columns;
    m_GridRows = rows;
  }
  int const lastColumn = m_GridColumns - 1;
  int const lastRow = m_GridRows - 1;
  int const r = ScanGrid(
      [&](int c, int row, char coordinate, int value)
      {
        int k = -1;
        if (row == 0)
        {
          k = c == 0 ? 0 : c == lastColumn ? 1 : -1;
        }
        else if (row == lastRow)
        {
          k = c == 0 ? 2 : c == lastColumn ? 3 : -1;
        }
        if (k < 0)
        {
          return;
        }
        float const v = float(value) / 10.0f;
        if (coordinate == 'x')
        {
          m_Corners[k].Setx(v);
        }
        else
        {
          m_Corners[k].Sety(v);
        }
      });
  for (int k = 0; k < 4; ++k)
  {
    corners[k] = m_Corners[k];
  }
  return r;
}

int SanyoEF60WarpEngine::SetOverlap(Vector2 quad[4], int direction)
{
  int const first = Round(std::min(quad[0].Getx(), quad[2].Getx()));
  int const last = Round(std::max(quad[1].Getx(), quad[3].Getx()));
  if (direction == 0)
  {
    m_LeftOverlapFirst = first;
    m_LeftOverlapLast = last;
    return KVX_SUCCESS;
  }
  if (direction == 1)
  {
    m_RightOverlapFirst = first;
    m_RightOverlapLast = last;
    return KVX_SUCCESS;
  }
  return KVX_FAILURE;
}

int SanyoEF60WarpEngine::WriteGridFile() const
{
  std::ofstream out(m_GridFile, std::ios::binary | std::ios::trunc);
  if (!out)
  {
    kvxErrorMacro(<< "Could not create " << m_GridFile);
    return KVX_FAILURE;
  }
  out << 1 << "\n"
      << m_GridRows << "\n"
      << m_GridColumns << "\n"
      << m_InResX << "\n"
      << m_InResY << "\n"
      << m_InResX << "\n"
      << m_InResY << "\n"
      << 1 << "\n"
      << 1 << "\n";
  bool const xga = m_InResX == 1024 && m_InResY == 768 && m_OutResX == 1024 && m_OutResY == 768;
  int d = 1, c = 1;
  if (xga && m_GridColumns == 33 && m_GridRows == 25)
  {
    d = 12;
    c = 16;
  }
  else if (xga && m_GridColumns == 65 && m_GridRows == 49)
  {
    d = 16;
    c = 16;
  }
  out << d << "\n" << c << "\n";
  int const r = ScanGrid(
      [&](int, int, char coordinate, int value)
      {
        if (coordinate == 'x')
        {
          out << value / 10.0 * m_XScale + m_XShift << "\t";
        }
        else
        {
          out << value / 10.0 * m_YScale + m_YShift << "\n";
        }
      });
  out.close();
  return r ? r : (out ? KVX_SUCCESS : KVX_FAILURE);
}

int SanyoEF60WarpEngine::CreateMaps()
{
  if (int const r = WriteGridFile())
  {
    kvxErrorMacro(<< "Unable to Create Grid.");
    return r;
  }
  // A helper that is not installed gives 1; one that fails its run gives 134.
  for (char const *helper :
       {"invseparate", "Xfit", "Yfit", "CmdW1MapScaler", "W1CoefficientParser"})
  {
    std::string const program = siliconoptix::ProgramPath(helper);
    if (::access(program.c_str(), X_OK) != 0)
    {
      kvxErrorMacro(<< "Could not find " << program);
      return KVX_FAILURE;
    }
  }
  if (int const r = siliconoptix::SeparateAndFit(m_GridFile, m_BaseName, false))
  {
    return r;
  }
  if (int const r =
          siliconoptix::ScaleMap(m_BaseName,
                                 {m_InResX, m_InResY, m_OutResX, m_OutResY, m_InResX, m_InResY,
                                  m_InResX, m_InResY, m_OutputSpacingX, m_OutputSpacingY},
                                 false))
  {
    return r;
  }
  return siliconoptix::ParseCoefficients(m_BaseName, true, false);
}

std::vector<unsigned char> SanyoEF60WarpEngine::Ramp(int n, bool falling)
{
  std::vector<unsigned char> bytes;
  if (n <= 0)
  {
    return bytes;
  }
  float gamma = 2.4f;
  ClassInitializer::Get("Gamma", gamma, 2.4f, 0.001f, 5.0f);
  double level[17];
  int code[17];
  for (int l = 0; l <= 16; ++l)
  {
    level[l] = std::pow(l / 16.0, double(gamma));
    code[l] = 128 + 4 * l;
  }
  // Each high level paired with the level that brings their sum nearest 1.
  std::vector<std::pair<int, int>> pairs;
  for (int high = 16; high >= 0 && level[high] >= 0.5; --high)
  {
    int partner = 0;
    for (int q = 1; q <= 16; ++q)
    {
      if (std::fabs(level[high] + level[q] - 1.0) < std::fabs(level[high] + level[partner] - 1.0))
      {
        partner = q;
      }
    }
    pairs.emplace_back(high, partner);
  }
  struct Entry
  {
    double Level;
    int Rising;
    int Falling;
  };
  std::vector<Entry> curve;
  for (auto const &[high, partner] : pairs)
  {
    curve.push_back({level[partner], code[partner], code[high]});
  }
  for (size_t p = pairs.size(); p-- > 0;)
  {
    auto const &[high, partner] = pairs[p];
    if (p == pairs.size() - 1 && high == partner)
    {
      continue;
    }
    curve.push_back({level[high], code[high], code[partner]});
  }
  if (curve.empty())
  {
    curve.push_back({0.0, 128, 192});
  }
  size_t current = 0;
  double const pi = std::acos(-1.0);
  for (int m = 0; m < n; ++m)
  {
    double const w = n > 1 ? (1.0 - std::cos(pi * m / (n - 1))) / 2.0 : 0.0;
    if (current + 1 < curve.size() &&
        std::fabs(curve[current + 1].Level - w) < std::fabs(curve[current].Level - w))
    {
      ++current;
    }
    bytes.push_back(
        static_cast<unsigned char>(falling ? curve[current].Falling : curve[current].Rising));
  }
  return bytes;
}

int SanyoEF60WarpEngine::CreateBlendMasks()
{
  int const width = std::max(m_InResX, 0);
  // Overlap columns scaled into the input, kept inside its width.
  auto scale = [&](int &first, int &last)
  {
    first = std::clamp(Round(first * m_XScale + m_XShift), 0, std::max(width - 1, 0));
    last = std::clamp(Round(m_XShift + m_XScale * last), 0, std::max(width - 1, 0));
    if (last < first)
    {
      std::swap(first, last);
    }
  };
  bool const left = m_LeftOverlapFirst >= 0 && m_LeftOverlapLast >= 0;
  bool const right = m_RightOverlapFirst >= 0 && m_RightOverlapLast >= 0;
  if (left)
  {
    scale(m_LeftOverlapFirst, m_LeftOverlapLast);
  }
  if (right)
  {
    scale(m_RightOverlapFirst, m_RightOverlapLast);
  }
  std::vector<unsigned char> h;
  int used = 0;
  std::vector<unsigned char> leftPart, rightPart;
  if (left)
  {
    leftPart.assign(size_t(m_LeftOverlapFirst), 128);
    auto const ramp = Ramp(m_LeftOverlapLast - m_LeftOverlapFirst + 1, false);
    leftPart.insert(leftPart.end(), ramp.begin(), ramp.end());
  }
  if (right)
  {
    rightPart = Ramp(m_RightOverlapLast - m_RightOverlapFirst + 1, true);
    rightPart.insert(rightPart.end(), size_t(width - m_RightOverlapLast - 1), 128);
  }
  used = int(leftPart.size() + rightPart.size());
  h = leftPart;
  if (width - used > 0)
  {
    h.insert(h.end(), size_t(width - used), 64);
  }
  h.insert(h.end(), rightPart.begin(), rightPart.end());
  kvxErrorMacro(<< "This assumes a 1xN projector arrangement.");
  std::ofstream hOut(m_BlendFileH, std::ios::binary | std::ios::trunc);
  hOut.write(reinterpret_cast<char const *>(h.data()), std::streamsize(h.size()));
  std::ofstream vOut(m_BlendFileV, std::ios::binary | std::ios::trunc);
  std::string const v(size_t(std::max(m_InResY, 0)), char(64));
  vOut.write(v.data(), std::streamsize(v.size()));
  hOut.close();
  vOut.close();
  if (!hOut || !vOut)
  {
    kvxErrorMacro(<< "Could not write the blend masks " << m_BlendFileH);
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}

int SanyoEF60WarpEngine::Update()
{
  m_BaseName = siliconoptix::BaseName(m_FileName);
  m_GridFile = siliconoptix::TempFile(m_BaseName, "_Grid.txt");
  m_WarpFileX = siliconoptix::TempFile(m_BaseName, "_Warp.x");
  m_WarpFileY = siliconoptix::TempFile(m_BaseName, "_Warp.y");
  m_BlendFileH = siliconoptix::TempFile(m_BaseName, "_Blend.h");
  m_BlendFileV = siliconoptix::TempFile(m_BaseName, "_Blend.v");
  int code = 0;
  if (int const r = AskNumber("INR__001????\r", code))
  {
    kvxErrorMacro(<< "Unable to Get INR");
    return r;
  }
  m_InputResolutionCode = static_cast<short>(code);
  if (int const r = AskNumber("OUTR_001????\r", code))
  {
    kvxErrorMacro(<< "Unable to Get OUTR");
    return r;
  }
  m_OutputResolutionCode = static_cast<short>(code);
  if (m_InputResolutionCode != 3)
  {
    kvxErrorMacro(<< "Unsupported input resolution");
    return KVX_FAILURE;
  }
  if (m_GridColumns < 0 || m_GridRows < 0)
  {
    Vector2 corners[4];
    if (int const r = GetCorners(corners))
    {
      kvxErrorMacro(<< "Unable to Create the Warp Map .X and .Y Files");
      return r;
    }
  }
  if (int const r = CreateMaps())
  {
    kvxErrorMacro(<< "Unable to Create the Warp Map .X and .Y Files");
    return r;
  }
  if (int const r = SendBinaryFile(m_WarpFileX))
  {
    kvxErrorMacro(<< "Unable to Write .X File");
    return r;
  }
  if (int const r = SendBinaryFile(m_WarpFileY))
  {
    kvxErrorMacro(<< "Unable to Write .Y File");
    return r;
  }
  if (!m_EnableBlending)
  {
    return KVX_SUCCESS;
  }
  if (int const r = CreateBlendMasks())
  {
    kvxErrorMacro(<< "Unable to Create the Blend Mask .H and .V Files");
    return r;
  }
  if (int const r = SendBinaryFile(m_BlendFileH))
  {
    kvxErrorMacro(<< "Unable to Write .H File");
    return r;
  }
  if (int const r = SendBinaryFile(m_BlendFileV))
  {
    kvxErrorMacro(<< "Unable to Write .V File");
    return r;
  }
  return KVX_SUCCESS;
}

void SanyoEF60WarpEngine::PrintSelf(std::ostream &os, Indent indent) const
{
  WarpEngine::PrintSelf(os, indent);
  os << indent << "BaseName: " << m_BaseName << "\n";
  os << indent << "LeftOverlap: " << m_LeftOverlapFirst << " " << m_LeftOverlapLast << "\n";
  os << indent << "RightOverlap: " << m_RightOverlapFirst << " " << m_RightOverlapLast << "\n";
}
} // namespace kvx
