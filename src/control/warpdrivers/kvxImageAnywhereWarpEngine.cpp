#include "kvxImageAnywhereWarpEngine.h"

#include "kvxChooser.h"
#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxErrorHelper.h"
#include "kvxSiliconOptixHelpers.h"
#include "kvxWarpDriverSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <sys/stat.h>
#include <utility>

namespace kvx
{
namespace
{
constexpr int CommandLength = 9;
constexpr unsigned long CommandWait = 100;
constexpr int ReplyPolls = 20;
constexpr int Attempts = 4;
char const *const Confirmation = "X\n\r";
constexpr int HeaderCount = 11;

// A reverse warp grid: 11 header integers, then rows x columns points.
struct WarpGrid
{
  int Header[HeaderCount] = {};
  std::vector<double> X, Y;
  int Rows() const { return Header[1]; }
  int Columns() const { return Header[2]; }
};

int OpenFailure(int code, std::string const &path)
{
  char text[512];
  std::snprintf(text, sizeof text, "Failed to open file in silicon optix process: %s",
                path.c_str());
  return kvxCustomErrorMacro(code, text);
}

// Reads the whole grid or nothing: `grid` is only replaced once every point
// has been read, so a broken file leaves what the caller held.
int ReadWarpGrid(std::string const &path, WarpGrid &grid)
{
  std::ifstream in(path);
  if (!in)
  {
    return OpenFailure(KVX_UNABLE_TO_OPEN_FILE_FOR_READING, path);
  }
  in.imbue(std::locale::classic());
  WarpGrid read;
  for (int &h : read.Header)
  {
    if (!(in >> h))
    {
      return kvxCustomErrorMacro(KVX_FAILURE, "Unreadable warp grid header in " + path);
    }
  }
  // A grid without points, or with more than any box holds, is a broken file.
  if (read.Rows() <= 0 || read.Columns() <= 0 || long(read.Rows()) * read.Columns() > 4096L * 4096L)
  {
    return kvxCustomErrorMacro(KVX_FAILURE, "The warp grid " + path + " claims " +
                                                std::to_string(read.Columns()) + " x " +
                                                std::to_string(read.Rows()) + " points");
  }
  size_t const count = size_t(read.Rows()) * size_t(read.Columns());
  for (size_t i = 0; i < count; ++i)
  {
    double x = 0, y = 0;
    if (!(in >> x >> y))
    {
      return kvxCustomErrorMacro(KVX_FAILURE, "The warp grid " + path + " holds " +
                                                  std::to_string(i) + " of its " +
                                                  std::to_string(count) + " points");
    }
    read.X.push_back(x);
    read.Y.push_back(y);
  }
  grid = std::move(read);
  return KVX_SUCCESS;
}

void WriteHeader(std::ostream &out, WarpGrid const &grid)
{
  for (int h : grid.Header)
  {
    out << h << "\n";
  }
}

std::string Hex4(int v)
{
  char text[8];
  std::snprintf(text, sizeof text, "%04X", unsigned(v) & 0xFFFF);
  return text;
}

std::string Hex2(int v)
{
  char text[4];
  std::snprintf(text, sizeof text, "%02X", unsigned(v) & 0xFF);
  return text;
}

void PutLittleEndian(std::string &s, unsigned v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
  {
    s += char((v >> (8 * i)) & 0xFF);
  }
}

bool IsSet(double a, double b)
{
  return a != -1.0 && b != -1.0;
}
} // namespace

ImageAnywhereWarpEngine *ImageAnywhereWarpEngine::New()
{
  return new (std::nothrow) ImageAnywhereWarpEngine;
}

ImageAnywhereWarpEngine::ImageAnywhereWarpEngine()
{
  m_InResX = m_InResY = -1;
  m_OutResX = m_OutResY = -1;
  m_GridColumns = m_GridRows = -1;
  m_XScale = m_YScale = 1.0;
  m_XShift = m_YShift = 0.0;
  m_EnableBlending = false;
  m_WarpNumber = 1;
}

ImageAnywhereWarpEngine::~ImageAnywhereWarpEngine()
{
  if (m_SerialPort)
  {
    m_SerialPort->Close();
    m_SerialPort->Release();
  }
}

std::string ImageAnywhereWarpEngine::SerialPortTypeFor(std::string const &portName)
{
  if ((portName.size() == 4 || portName.size() == 5) && portName.compare(0, 3, "COM") == 0)
  {
    return "SerialPort";
  }
  std::string type;
  ClassInitializer::Get("SerialPortType", type, "SerialPort");
  return type;
}

DeprecatedSerialPort *ImageAnywhereWarpEngine::NewSerialPort(std::string const &type)
{
  return Chooser::ChooseDeprecatedSerialPort(type);
}

int ImageAnywhereWarpEngine::BoxError(int code)
{
  std::string const device = m_SerialPort ? m_SerialPort->GetDeviceNameForErrorMessages() : "";
  std::string const message = ErrorHelper::GetErrorMessage(code);
  char text[ErrorHelper::CustomErrorMessageSize];
  std::snprintf(text, sizeof text, "ImageAnywhere box for display %d, %s: %s", m_HardwareId + 1,
                device.c_str(), message.c_str());
  return ErrorHelper::ErrorWithCustomMessage(ErrorHelper::GetErrorWithoutCustomMessageFlag(code),
                                             text);
}

int ImageAnywhereWarpEngine::Initialize(char const *connection)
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
  m_SerialPort = NewSerialPort(SerialPortTypeFor(m_PortName));
  if (!m_SerialPort || !m_SerialPort->Open(m_PortName, 57600, 1.0f, 8, "None", "None"))
  {
    kvxErrorMacro(<< "Unable to Open Serial Port " << m_PortName);
    return BoxError(KVX_COULD_NOT_OPEN_SERIAL_PORT);
  }
  if (int const r = SendCommand("A00Bb0000"))
  {
    kvxErrorMacro(<< "Unable to Turn On Power");
    return r;
  }
  return ResetWarpAndBlend(*this);
}

int ImageAnywhereWarpEngine::Disconnect()
{
  if (m_SerialPort)
  {
    m_SerialPort->Close();
  }
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::SetEngineIndex(int index)
{
  m_HardwareId = index;
  char name[MaxNameLength + 64];
  std::snprintf(name, sizeof name, "%sSiliconOptix-reverse%d.txt",
                DirectoryInitializer::GetInformationDirectoryName(), index);
  if (int const r = SetFileName(name))
  {
    return r;
  }
  m_BaseName = siliconoptix::BaseName(m_FileName);
  m_WarpFileX = siliconoptix::TempFile(m_BaseName, "_Warp.x");
  m_WarpFileY = siliconoptix::TempFile(m_BaseName, "_Warp.y");
  m_TransformedFile = siliconoptix::TempFile(m_BaseName, "_transformed.txt");
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::GetWarpingEnabled(int &on)
{
  on = m_Warping ? 1 : 0;
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::GetBlendingEnabled(int &on)
{
  on = m_Blending ? 1 : 0;
  return KVX_SUCCESS;
}

std::string ImageAnywhereWarpEngine::SelectCommand(int raise)
{
  std::string command = "A00Fja000";
  command[5] = char(command[5] + raise);
  return command;
}

int ImageAnywhereWarpEngine::ReadReply(std::string &reply, int size)
{
  reply.clear();
  int waiting = 0;
  for (int poll = 1; waiting <= 0; ++poll)
  {
    Clock::SleepFor(100);
    if (poll == ReplyPolls)
    {
      kvxErrorMacro(<< "Failed on ReadDataWaiting()");
      return BoxError(KVX_WAITED_TOO_LONG);
    }
    waiting = m_SerialPort->ReadDataWaiting();
  }
  if (waiting > size)
  {
    kvxErrorMacro(<< "Number of Characters Waiting to Read Exceeds Size of Receive Buffer.");
    return BoxError(KVX_DID_NOT_GET_EXPECTED_RESPONSE);
  }
  Clock::SleepFor(100);
  std::vector<char> buffer(size_t(size) + 1, '\0');
  int const got = m_SerialPort->ReadData(buffer.data(), size);
  reply.assign(buffer.data(), size_t(std::max(got, 0)));
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::SendCommand(std::string const &command)
{
  kvxMessageMacro(<< "Command To Send " << command);
  if (!m_SerialPort)
  {
    return KVX_NO_SERIAL_PORT_SET;
  }
  int result = KVX_FAILURE;
  for (int attempt = 0; attempt < Attempts && result; ++attempt)
  {
    if (m_SerialPort->SendData(CommandWait, command.c_str()) < CommandLength)
    {
      result = BoxError(KVX_SERIAL_PORT_SENT_WRONG_NUMBER_OF_CHARACTERS);
      continue;
    }
    std::string reply;
    if ((result = ReadReply(reply, 256)))
    {
      continue;
    }
    kvxMessageMacro(<< "Response " << reply.substr(0, 64));
    if (reply.compare(0, 3, Confirmation) != 0)
    {
      kvxErrorMacro(<< "Failed to Send Command");
      result = BoxError(KVX_DID_NOT_GET_EXPECTED_RESPONSE);
    }
  }
  return result;
}

std::string ImageAnywhereWarpEngine::EraseChunk(int memory)
{
  std::string chunk = {0x46, 0x01, 0x53, 0x09, 0x00, 0x02};
  PutLittleEndian(chunk, unsigned(2 * memory + 448), 2);
  return chunk;
}

std::string ImageAnywhereWarpEngine::DataChunk(unsigned address, std::string const &payload)
{
  std::string chunk = {0x46, 0x01, 0x57};
  PutLittleEndian(chunk, unsigned(payload.size() + 12), 2);
  PutLittleEndian(chunk, address, 4);
  PutLittleEndian(chunk, unsigned(payload.size()), 2);
  return chunk + payload;
}

int ImageAnywhereWarpEngine::SendChunk(std::string const &chunk)
{
  if (!m_SerialPort)
  {
    kvxErrorMacro(<< "Tried to Send Chunk, SerialPort Not Open or Initialized");
    return KVX_NO_SERIAL_PORT_SET;
  }
  kvxMessageMacro(<< "a chunk to be sent of " << chunk.size() << " bytes");
  // The checksum byte brings the byte sum of the chunk to 0 modulo 256.
  unsigned sum = 0;
  for (char c : chunk)
  {
    sum += static_cast<unsigned char>(c);
  }
  std::string const wire = chunk + char((256 - (sum & 0xFF)) & 0xFF);
  int result = KVX_FAILURE;
  for (int attempt = 0; attempt < Attempts && result; ++attempt)
  {
    result = KVX_SUCCESS;
    if (m_SerialPort->SendData(wire.data(), int(wire.size())) < int(wire.size()))
    {
      kvxErrorMacro(<< "Failed Sending Chunk");
      result = BoxError(KVX_SERIAL_PORT_SENT_WRONG_NUMBER_OF_CHARACTERS);
    }
  }
  if (result)
  {
    return result;
  }
  std::string reply;
  result = KVX_FAILURE;
  for (int attempt = 0; attempt < Attempts && result; ++attempt)
  {
    if ((result = ReadReply(reply, 255)))
    {
      kvxErrorMacro(<< "Failed to Get a Response to Chunk");
    }
  }
  if (result)
  {
    return result;
  }
  kvxMessageMacro(<< "Response of " << reply.size() << " bytes");
  if (reply != std::string("\x46\x01\x45") && reply != std::string("\x74\x46\x01\x45"))
  {
    kvxErrorMacro(<< "Failed on ReadData()");
    return BoxError(KVX_DID_NOT_GET_EXPECTED_RESPONSE);
  }
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::EraseMemory(int memory)
{
  int const r = SendChunk(EraseChunk(memory));
  if (r)
  {
    kvxErrorMacro(<< "Failed to Send First Chunk in Erase Sector");
  }
  return r;
}

int ImageAnywhereWarpEngine::SendFileHeader(unsigned address)
{
  std::string payload = "Discrete";
  payload.resize(138, '\0');
  int const r = SendChunk(DataChunk(address, payload));
  if (r)
  {
    kvxErrorMacro(<< "Failed Sending Chunk of File Header");
  }
  return r;
}

int ImageAnywhereWarpEngine::SendFile(std::string const &path, unsigned address)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    return OpenFailure(KVX_UNABLE_TO_OPEN_FILE_FOR_READING, path);
  }
  std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t const full = bytes.size() / ChunkPayload;
  for (size_t i = 0; i < full; ++i)
  {
    if (int const r = SendChunk(DataChunk(address + unsigned(i * ChunkPayload),
                                          bytes.substr(i * ChunkPayload, ChunkPayload))))
    {
      kvxErrorMacro(<< "Failed Sending Chunk of File Data");
      return r;
    }
  }
  if (int const r = SendChunk(
          DataChunk(address + unsigned(full * ChunkPayload), bytes.substr(full * ChunkPayload))))
  {
    kvxErrorMacro(<< "Failed to Send Protocol Header.");
    return r;
  }
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::UploadIdentity()
{
  int upload = 1;
  ClassInitializer::Get("UploadSiliconOptixIdentityWarp", upload, 1, 0, 1);
  if (!upload)
  {
    return SendCommand(SelectCommand(1));
  }
  std::string const info = DirectoryInitializer::GetInformationDirectoryName();
  std::string const x = info + "SiliconOptixIdentityWarp.x";
  std::string const y = info + "SiliconOptixIdentityWarp.y";
  for (std::string const &file : {x, y})
  {
    struct stat st;
    if (::stat(file.c_str(), &st) != 0)
    {
      kvxErrorMacro(<< "Could not find Identity Warp File " << file);
      return KVX_COULD_NOT_FIND_IDENTITY_WARP_FOR_UPLOAD;
    }
  }
  unsigned const base = BaseAddress(0);
  if (int const r = EraseMemory(0))
  {
    kvxErrorMacro(<< "Unable to Erase Sector");
    return r;
  }
  if (int const r = SendFileHeader(base))
  {
    kvxErrorMacro(<< "Unable to Send File Header");
    return r;
  }
  if (int const r = SendFile(x, base + XMapOffset))
  {
    kvxErrorMacro(<< "Unable to Write .X File");
    return r;
  }
  if (int const r = SendFile(y, base + YMapOffset))
  {
    kvxErrorMacro(<< "Unable to Write .Y File");
    return r;
  }
  // A carriage return that did not go out is a failed exchange, as in Update.
  if (m_SerialPort->SendData(CommandWait, "\r") < 1)
  {
    kvxErrorMacro(<< "Unable to Send Carriage Return");
    return BoxError(KVX_SERIAL_PORT_SENT_WRONG_NUMBER_OF_CHARACTERS);
  }
  return SendCommand(SelectCommand(1));
}

int ImageAnywhereWarpEngine::ResetPanAndZoom()
{
  for (char const *command : {"A00ZA0000", "A00ZC0000", "A00ZB0000", "A00ZD0000"})
  {
    if (int const r = SendCommand(command))
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::WarpOn()
{
  if (int const r = SendCommand(SelectCommand(m_WarpNumber + 1)))
  {
    return r;
  }
  m_Warping = true;
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::WarpOff()
{
  int r = ResetPanAndZoom();
  if (!r)
  {
    r = UploadIdentity();
  }
  if (r)
  {
    kvxErrorMacro(<< "Unable to Set Identity Warp Map");
    return r;
  }
  m_Warping = false;
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::BlendOn()
{
  if (int const r = SendCommand("A00Zz1000"))
  {
    return r;
  }
  m_Blending = true;
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::BlendOff()
{
  if (int const r = SendCommand("A00Zz0000"))
  {
    return r;
  }
  m_Blending = false;
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::BlankOutput()
{
  if (m_Blanked)
  {
    return KVX_SUCCESS;
  }
  for (char const *command : {"A00Zo0000", "A00Zp0000", "A00Zq0000"})
  {
    if (int const r = SendCommand(command))
    {
      return r;
    }
  }
  m_Blanked = true;
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::UnBlankOutput()
{
  if (!m_Blanked)
  {
    return KVX_SUCCESS;
  }
  for (char const *command : {"A00Zr0000", "A00Zs0000", "A00Zt0000"})
  {
    if (int const r = SendCommand(command))
    {
      return r;
    }
  }
  m_Blanked = false;
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::GetCorners(Vector2 corners[4])
{
  WarpGrid grid;
  if (int const r = ReadWarpGrid(m_FileName, grid))
  {
    return r;
  }
  m_GridRows = grid.Rows();
  m_GridColumns = grid.Columns();
  m_OutResX = grid.Header[3];
  m_OutResY = grid.Header[4];
  m_InResX = grid.Header[5];
  m_InResY = grid.Header[6];
  int const last = m_GridColumns - 1;
  size_t const lastRow = size_t(m_GridRows - 1) * size_t(m_GridColumns);
  size_t const at[4] = {0, size_t(last), lastRow, lastRow + size_t(last)};
  for (int k = 0; k < 4; ++k)
  {
    corners[k] = Vector2(float(grid.X[at[k]]), float(grid.Y[at[k]]));
  }
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::SetOverlap(Vector2 quad[4], int direction)
{
  switch (direction)
  {
  case 0:
  case 1:
    m_Overlap[2 * direction] = std::max(quad[0].Getx(), quad[2].Getx());
    m_Overlap[2 * direction + 1] = std::min(quad[1].Getx(), quad[3].Getx());
    return KVX_SUCCESS;
  case 2:
  case 3:
    m_Overlap[2 * direction] = std::max(quad[0].Gety(), quad[1].Gety());
    m_Overlap[2 * direction + 1] = std::min(quad[2].Gety(), quad[3].Gety());
    return KVX_SUCCESS;
  default:
    kvxErrorMacro(<< "Should not get here");
    return ErrorHelper::ErrorWithCustomMessage(KVX_FAILURE, "Unknown Edge in Silicon Optix boxes");
  }
}

int ImageAnywhereWarpEngine::TuneMeshInTextureSpace(char const *tuningFile)
{
  WarpGrid grid;
  if (int const r = ReadWarpGrid(m_FileName, grid))
  {
    return r;
  }
  std::string const tuningPath = tuningFile ? tuningFile : "";
  std::ifstream tuning(tuningPath);
  if (!tuning)
  {
    return OpenFailure(KVX_UNABLE_TO_OPEN_FILE_FOR_READING, tuningPath);
  }
  tuning.imbue(std::locale::classic());
  auto comment = [&tuning]()
  {
    std::string line;
    std::getline(tuning >> std::ws, line);
    if (line.empty() || line[0] != '#')
    {
      kvxErrorMacro(<< "Expected a comment.");
    }
  };
  comment();
  int N = 0, M = 0;
  tuning >> N >> M;
  if (!tuning || N < 2 || M < 2 || N > 10000 || M > 10000)
  {
    return kvxCustomErrorMacro(KVX_FAILURE, "Unreadable tuning grid size in " + tuningPath);
  }
  // Blocks A and B: M pairs (y, x); blocks C and D: N pairs (x, y).
  std::vector<Vector2> blocks[4];
  for (int b = 0; b < 4; ++b)
  {
    comment();
    int const count = b < 2 ? M : N;
    for (int i = 0; i < count; ++i)
    {
      double first = 0, second = 0;
      if (!(tuning >> first >> second))
      {
        return kvxCustomErrorMacro(KVX_FAILURE, "The tuning file " + tuningPath + " holds " +
                                                    std::to_string(i) + " of the " +
                                                    std::to_string(count) + " offsets of block " +
                                                    std::to_string(b + 1));
      }
      blocks[b].push_back(b < 2 ? Vector2(float(second), float(first))
                                : Vector2(float(first), float(second)));
    }
  }
  auto offset = [&](int r, int c)
  {
    Vector2 const &a = blocks[0][size_t(r)], &b = blocks[1][size_t(r)];
    Vector2 const &cc = blocks[2][size_t(c)], &d = blocks[3][size_t(c)];
    double const u = double(c) / (N - 1), v = double(r) / (M - 1);
    return std::pair<double, double>(
        a.Getx() + (b.Getx() - a.Getx()) * u + cc.Getx() + (d.Getx() - cc.Getx()) * v,
        a.Gety() + (b.Gety() - a.Gety()) * u + cc.Gety() + (d.Gety() - cc.Gety()) * v);
  };
  auto at = [&](int r, int c)
  { return (r < 0 || c < 0 || r >= M || c >= N) ? std::pair<double, double>(0, 0) : offset(r, c); };
  // The tuned file of an earlier tuning stays until this one has been read.
  std::string const tunedPath = siliconoptix::TempFile(m_BaseName, "_tuned.txt");
  std::ofstream out(tunedPath, std::ios::trunc);
  if (!out)
  {
    return OpenFailure(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING, tunedPath);
  }
  WriteHeader(out, grid);
  double const width = grid.Header[5], height = grid.Header[6];
  for (size_t i = 0; i < grid.X.size(); ++i)
  {
    double const gx = grid.X[i] / (width / (N - 1));
    double const gy = grid.Y[i] / (height / (M - 1));
    // Only a point within one cell of the offset grid moves. The test also
    // keeps far-off points, and those of a grid whose input has no size (gx
    // and gy not finite), from a cell index that fits no int.
    if (!(gx > -1 && gx < N && gy > -1 && gy < M))
    {
      out << grid.X[i] << " " << grid.Y[i] << "\n";
      continue;
    }
    int const c0 = int(std::floor(gx)), r0 = int(std::floor(gy));
    double const fx = gx - c0, fy = gy - r0;
    auto const p00 = at(r0, c0), p01 = at(r0, c0 + 1), p10 = at(r0 + 1, c0),
               p11 = at(r0 + 1, c0 + 1);
    double const ox = (p00.first * (1 - fx) + p01.first * fx) * (1 - fy) +
                      (p10.first * (1 - fx) + p11.first * fx) * fy;
    double const oy = (p00.second * (1 - fx) + p01.second * fx) * (1 - fy) +
                      (p10.second * (1 - fx) + p11.second * fx) * fy;
    out << grid.X[i] - ox * width << " " << grid.Y[i] - oy * height << "\n";
  }
  out.close();
  if (!out)
  {
    return OpenFailure(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING, tunedPath);
  }
  m_TunedFile = tunedPath;
  return KVX_SUCCESS;
}

int ImageAnywhereWarpEngine::Transform()
{
  std::string const input = m_TunedFile.empty() ? std::string(m_FileName) : m_TunedFile;
  WarpGrid grid;
  if (int const r = ReadWarpGrid(input, grid))
  {
    return r;
  }
  std::ofstream out(m_TransformedFile, std::ios::trunc);
  if (!out)
  {
    return OpenFailure(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING, m_TransformedFile);
  }
  WriteHeader(out, grid);
  double const maxX = grid.Header[5] - 1, maxY = grid.Header[6] - 1;
  for (size_t i = 0; i < grid.X.size(); ++i)
  {
    double const x = grid.X[i] * m_XScale + m_XShift;
    double const y = grid.Y[i] * m_YScale + m_YShift;
    if (x < 0 || x > maxX)
    {
      kvxWarningMacro(<< "XVal out of range in Transformed Reverse Warp:" << x);
    }
    if (y < 0 || y > maxY)
    {
      kvxWarningMacro(<< "YVal out of range in Transformed Reverse Warp:" << y);
    }
    out << x << " " << y << "\n";
  }
  out.close();
  return out ? KVX_SUCCESS : OpenFailure(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING, m_TransformedFile);
}

int ImageAnywhereWarpEngine::CreateMaps()
{
  int inThread = 1;
  ClassInitializer::Get("RunExecutableInThread", inThread, 1, 0, 1);
  bool const runner = inThread != 0;
  if (int const r = Transform())
  {
    return r;
  }
  if (int const r = siliconoptix::SeparateAndFit(m_TransformedFile, m_BaseName, runner))
  {
    return r;
  }
  if (m_DisplaySignalResX == m_InResX && m_DisplaySignalResY == m_InResY)
  {
    return siliconoptix::ParseCoefficients(m_BaseName, false, runner);
  }
  int outX = 1400, outY = 1050, spaceX = 175, spaceY = 175;
  ClassInitializer::Get("SOOutputResolutionX", outX, 1400, 800, 1400);
  ClassInitializer::Get("SOOutputResolutionY", outY, 1050, 600, 1050);
  ClassInitializer::Get("OutSpaceX", spaceX, 175, 1, 10000);
  ClassInitializer::Get("OutSpaceY", spaceY, 175, 1, 10000);
  if (int const r =
          siliconoptix::ScaleMap(m_BaseName,
                                 {m_DisplaySignalResX, m_DisplaySignalResY, outX, outY, m_InResX,
                                  m_InResY, m_OutResX, m_OutResY, spaceX, spaceY},
                                 runner))
  {
    return r;
  }
  return siliconoptix::ParseCoefficients(m_BaseName, true, runner);
}

int ImageAnywhereWarpEngine::PanAndZoom()
{
  int enabled = 1;
  ClassInitializer::Get("PanAndZoomSiliconOptix", enabled, 1, 0, 1);
  if (!enabled)
  {
    kvxMessageMacro(<< "no pan and zoom");
    return KVX_SUCCESS;
  }
  double const W = m_DisplaySignalResX, H = m_DisplaySignalResY;
  double const Sx = W / m_InResX, Sy = H / m_InResY;
  double &left = m_Extent[0], &right = m_Extent[1], &top = m_Extent[2], &bottom = m_Extent[3];
  left = 0;
  right = W;
  top = 0;
  bottom = H;
  double const *o = m_Overlap;
  if (IsSet(o[0], o[1]))
  {
    double const h = std::max(Sx * (o[0] * m_XScale + m_XShift), 0.0);
    left = -h;
    right = W - h;
  }
  if (IsSet(o[2], o[3]))
  {
    right -= std::max((W - 1) - Sx * (m_XScale * o[3] + m_XShift), 0.0);
  }
  if (IsSet(o[4], o[5]))
  {
    double const h = std::max(Sy * (o[4] * m_YScale + m_YShift), 0.0);
    top = -h;
    bottom = H - h;
  }
  if (IsSet(o[6], o[7]))
  {
    bottom -= std::max((H - 1) - Sy * (m_YScale * o[7] + m_YShift), 0.0);
  }
  constexpr double Neutral = 0.000001;
  auto zoom = [](double edge, double size)
  { return std::clamp(int((1.0 - edge / size) * 512 + 0.5), 0, 512); };
  if (std::fabs(left) > Neutral)
  {
    m_XShift += left / Sx;
    if (int const r = SendCommand("A00ZC" + Hex4(int(left + 0.5))))
    {
      return r;
    }
  }
  if (std::fabs(top) > Neutral)
  {
    m_YShift += top / Sy;
    if (int const r = SendCommand("A00ZD" + Hex4(-int(top + 0.5))))
    {
      return r;
    }
  }
  if (std::fabs(right - W) > Neutral)
  {
    if (int const r = SendCommand("A00ZA" + Hex4(zoom(right, W))))
    {
      return r;
    }
  }
  if (std::fabs(bottom - H) > Neutral)
  {
    if (int const r = SendCommand("A00ZB" + Hex4(zoom(bottom, H))))
    {
      return r;
    }
  }
  return KVX_SUCCESS;
}

char ImageAnywhereWarpEngine::EdgeMask(bool left, bool right, bool top, bool bottom)
{
  // Indexed by left + 2 right + 4 top + 8 bottom.
  static char const masks[16] = {0,   '1', '3', '2', '4', '7', '9', '8',
                                 '6', 'A', 'C', 'B', '5', 'D', 'E', 'F'};
  return masks[(left ? 1 : 0) + (right ? 2 : 0) + (top ? 4 : 0) + (bottom ? 8 : 0)];
}

int ImageAnywhereWarpEngine::EdgeBlend()
{
  float gamma = 2.4f;
  int custom = 1;
  ClassInitializer::Get("Gamma", gamma, 2.4f, 0.001f, 5.0f);
  ClassInitializer::Get("UseCustomSiliconOptixBlendCurve", custom, 1, 0, 1);
  int curve = 7;
  if (custom)
  {
    float const limits[7] = {2.05f, 2.15f, 2.25f, 2.35f, 2.45f, 2.6f, 2.8f};
    curve = int(std::find_if(limits, limits + 7, [&](float l) { return gamma <= l; }) - limits);
  }
  else
  {
    curve = std::clamp(int(std::lround(10.0 / gamma)) - 3, 0, 7);
  }
  if (int const r = SendCommand("A00Zb000" + std::to_string(curve)))
  {
    return r;
  }
  float fraction = 1.0f;
  ClassInitializer::Get("EdgeBlendFractionOfTrueOverlap", fraction, 1.0f, 0.1f, 1.0f);
  double const Sx = double(m_DisplaySignalResX) / m_InResX;
  double const Sy = double(m_DisplaySignalResY) / m_InResY;
  struct Side
  {
    char const *Name;
    char const *Command;
    double Scale, S;
  } const sides[4] = {{"LeftBlendWidth", "A00Zg00", m_XScale, Sx},
                      {"RightBlendWidth", "A00Zh00", m_XScale, Sx},
                      {"TopBlendWidth", "A00ZH00", m_YScale, Sy},
                      {"BottomBlendWidth", "A00ZI00", m_YScale, Sy}};
  bool set[4];
  for (int s = 0; s < 4; ++s)
  {
    double const low = m_Overlap[2 * s], high = m_Overlap[2 * s + 1];
    set[s] = IsSet(low, high);
    if (!set[s])
    {
      continue;
    }
    int width = int((high - low) * sides[s].Scale * sides[s].S * fraction + 0.5);
    if (width > 255)
    {
      kvxWarningMacro(<< sides[s].Name << " exceeded limit of 255: " << width
                      << ", capping at 255");
      width = 255;
    }
    if (int const r = SendCommand(sides[s].Command + Hex2(std::max(width, 0))))
    {
      return r;
    }
  }
  if (char const mask = EdgeMask(set[0], set[1], set[2], set[3]))
  {
    if (int const r = SendCommand(std::string("A00Za000") + mask))
    {
      return r;
    }
  }
  return BlendOn();
}

int ImageAnywhereWarpEngine::Update()
{
  int r = ResetPanAndZoom();
  if (!r)
  {
    r = SendCommand(SelectCommand(0));
  }
  if (r)
  {
    return r;
  }
  if ((r = PanAndZoom()))
  {
    return r;
  }
  if ((r = CreateMaps()))
  {
    kvxErrorMacro(<< "Unable to Create the Warp Map .X and .Y Files");
    return r;
  }
  unsigned const base = BaseAddress(m_WarpNumber);
  if ((r = EraseMemory(m_WarpNumber)))
  {
    kvxErrorMacro(<< "Unable to Erase Sector");
    return r;
  }
  if ((r = SendFileHeader(base)))
  {
    kvxErrorMacro(<< "Unable to Send File Header");
    return r;
  }
  if ((r = SendFile(m_WarpFileX, base + XMapOffset)))
  {
    kvxErrorMacro(<< "Unable to Write .X File");
    return r;
  }
  if ((r = SendFile(m_WarpFileY, base + YMapOffset)))
  {
    kvxErrorMacro(<< "Unable to Write .Y File");
    return r;
  }
  if (m_SerialPort->SendData(CommandWait, "\r") < 1)
  {
    kvxErrorMacro(<< "Unable to Send Carriage Return");
    return BoxError(KVX_SERIAL_PORT_SENT_WRONG_NUMBER_OF_CHARACTERS);
  }
  if (m_EnableBlending && (r = EdgeBlend()))
  {
    kvxErrorMacro(<< "Unable to Send Edge Blend Parameters");
    return r;
  }
  if ((r = WarpOn()))
  {
    kvxErrorMacro(<< "Unable to Switch to Custom Warp Map " << m_WarpNumber);
    return r;
  }
  return KVX_SUCCESS;
}

void ImageAnywhereWarpEngine::PrintSelf(std::ostream &os, Indent indent) const
{
  WarpEngine::PrintSelf(os, indent);
  os << indent << "BaseName: " << m_BaseName << "\n";
  os << indent << "Warping: " << m_Warping << "  Blending: " << m_Blending
     << "  Blanked: " << m_Blanked << "\n";
}
} // namespace kvx
