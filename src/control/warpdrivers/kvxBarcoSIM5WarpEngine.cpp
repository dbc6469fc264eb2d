#include "kvxBarcoSIM5WarpEngine.h"

#include "kvxByteDump.h"
#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxFTPClient.h"
#include "kvxFramedProjectorProtocol.h"
#include "kvxTCPSocket2.h"
#include "kvxWarpDriverSteps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kvx
{
namespace
{
std::string Bytes(std::initializer_list<int> bytes)
{
  std::string s;
  for (int b : bytes)
  {
    s += static_cast<char>(b);
  }
  return s;
}

unsigned char const Acknowledgement[6] = {0xFE, 0x01, 0x00, 0x06, 0x07, 0xFF};
// Bounds the reply: 100 further receives of at most 2048 bytes each.
constexpr int ReceiveCount = 2048;
constexpr int MaxReceiveRounds = 100;
constexpr int PowerOnTimeOut = 120000;
// Where the module puts its blend bitmap.
char const *const RemoteBlendFile = "alpha_plane\\white.bmp";

std::string const ConnectionCheck = Bytes({0x00, 0x01, 0x01});
std::string const PowerQuery = Bytes({0x67});
std::string const PowerOn = Bytes({0x65});
std::string const BlendOnCommand = Bytes({0xF5, 0x04});
std::string const BlendOffCommand = Bytes({0xF5, 0x05});
std::string const Blank = Bytes({0x20, 0x3E, 0x01});
std::string const UnBlank = Bytes({0x20, 0x3E, 0x00});
std::string const WarpNumberQuery = Bytes({0xFA, 0xD8});

std::string ReadBlock(int n)
{
  return Bytes({0xFA, 0xBF, (n - 1) & 0xFF});
}
std::string WriteBlock(int n)
{
  return Bytes({0xFA, 0xC0, (n - 1) & 0xFF});
}
} // namespace

BarcoSIM5WarpEngine *BarcoSIM5WarpEngine::New()
{
  return new (std::nothrow) BarcoSIM5WarpEngine;
}

BarcoSIM5WarpEngine::BarcoSIM5WarpEngine()
{
  m_InResX = 1400;
  m_InResY = 1050;
  m_OutResX = 1400;
  m_OutResY = 1050;
}

BarcoSIM5WarpEngine::~BarcoSIM5WarpEngine()
{
  if (m_Communication)
  {
    m_Communication->Close();
    m_Communication->Release();
  }
}

int BarcoSIM5WarpEngine::Initialize(char const *connection)
{
  if (int const r = WarpEngine::Initialize(connection))
  {
    kvxErrorMacro(<< "Unable to Initialize WarpEngine");
    return r;
  }
  ClassInitializer::Get("BarcoTCPPortNumber", m_TCPPortNumber, 6363, 0, 100000);
  int timeOut = 60000;
  ClassInitializer::Get("BarcoCommunicationsTimeout", timeOut, 60000, 1000, 1000000);
  if (m_Communication)
  {
    m_Communication->Close();
    m_Communication->Release();
  }
  m_Communication = TCPSocket2::New();
  if (!m_Communication)
  {
    return KVX_FAILURE;
  }
  m_Communication->SetPortName(m_PortName);
  m_Communication->SetPortNumber(m_TCPPortNumber);
  m_Communication->SetDeviceNameForErrorMessages("Barco SIM5 Projector");
  m_Communication->SetTimeOutInMilliSeconds(timeOut);
  m_Communication->SetTimeOutStepInMilliSeconds(100);
  if (int const r = m_Communication->Open())
  {
    return r;
  }
  if (int const r = ConfirmedExchange(ConnectionCheck, ""))
  {
    return r;
  }
  if (int const r = Exchange(PowerQuery, ""))
  {
    return r;
  }
  if (m_Reply.size() <= 9)
  {
    return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE,
                               "Warping module " + std::string(m_PortName) +
                                   ": the power query was answered without its state.");
  }
  if (!(m_Reply[9] & 1))
  {
    int const former = m_Communication->GetTimeOutInMilliSeconds();
    // The lamp takes its time to strike before the module answers.
    m_Communication->SetTimeOutInMilliSeconds(PowerOnTimeOut);
    int const r = ConfirmedExchange(PowerOn, "");
    m_Communication->SetTimeOutInMilliSeconds(former);
    if (r)
    {
      kvxErrorMacro(<< "Unable to Turn On Power");
      return r;
    }
  }
  return ResetWarpAndBlend(*this);
}

int BarcoSIM5WarpEngine::Disconnect()
{
  kvxMessageMacro(<< "Already disconnected.");
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::SetEngineIndex(int index)
{
  m_HardwareId = index;
  char name[MaxNameLength + 64];
  std::snprintf(name, sizeof name, "%sBarco-forward%d.txt",
                DirectoryInitializer::GetCalibrationDirectoryName(), index);
  return SetFileName(name);
}

int BarcoSIM5WarpEngine::GetWarpingEnabled(int &on)
{
  on = m_Warping ? 1 : 0;
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::GetBlendingEnabled(int &on)
{
  on = m_Blending ? 1 : 0;
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::Exchange(std::string const &command, std::string const &data)
{
  m_Reply.clear();
  if (!m_Communication)
  {
    char text[MaxNameLength + 96];
    std::snprintf(text, sizeof text, "The connection to warping module %s has not been intialized.",
                  m_PortName);
    return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID, text);
  }
  m_Communication->Open();
  int const result = ExchangeOnOpenConnection(command, data);
  // A failed exchange may leave part of an answer in the connection: the
  // next command starts on a fresh one.
  m_Communication->Close();
  return result;
}

int BarcoSIM5WarpEngine::ExchangeOnOpenConnection(std::string const &command,
                                                  std::string const &data)
{
  std::string const frame = FramedProjectorProtocol::BuildFrame(m_DeviceAddress, command, data);
  if (int const r = m_Communication->SendDataAndWait(
          reinterpret_cast<unsigned char const *>(frame.data()), int(frame.size()), 100))
  {
    return r;
  }
  if (int const r = m_Communication->ReceiveData(ReceiveCount))
  {
    return r;
  }
  unsigned char const *bytes = m_Communication->GetReceivedBuffer();
  int const received = m_Communication->GetNumBytesReceived();
  kvxMessageMacro(<< "Initial number of bytes received: " << received);
  // Whatever came before the start of the acknowledgement is dropped.
  int start = 0;
  while (start < received && bytes[start] != 0xFE)
  {
    ++start;
  }
  m_Reply.assign(bytes + start, bytes + received);
  int const expected = int(sizeof Acknowledgement);
  bool const agrees = int(m_Reply.size()) >= expected &&
                      std::equal(Acknowledgement, Acknowledgement + expected, m_Reply.begin());
  if (!agrees)
  {
    // The reply as far as the acknowledgement would reach: up to its first FF.
    auto const end = std::find(m_Reply.begin(), m_Reply.end(), 0xFF);
    int const shown = std::min(int(end - m_Reply.begin()) + (end != m_Reply.end() ? 1 : 0), 100);
    char text[1024];
    std::snprintf(text, sizeof text,
                  "Projector %s: response %s disagrees with expected response %s.", m_PortName,
                  ByteDump(m_Reply.data(), shown).c_str(),
                  ByteDump(Acknowledgement, expected).c_str());
    return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE, text);
  }
  for (int round = 0; round < MaxReceiveRounds; ++round)
  {
    if (int(m_Reply.size()) > expected && m_Reply.back() == 0xFF)
    {
      kvxMessageMacro(<< "Total number of bytes received: " << m_Reply.size());
      break;
    }
    if (int const r = m_Communication->ReceiveData(ReceiveCount))
    {
      return r;
    }
    unsigned char const *more = m_Communication->GetReceivedBuffer();
    m_Reply.insert(m_Reply.end(), more, more + m_Communication->GetNumBytesReceived());
  }
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::ConfirmedExchange(std::string const &command, std::string const &data)
{
  if (int const r = Exchange(command, data))
  {
    return r;
  }
  if (m_Reply.size() <= 9 || m_Reply[8] != 0x00 || m_Reply[9] != 0x01)
  {
    char text[MaxNameLength + 96];
    std::snprintf(text, sizeof text, "Warping module %s refused the command %s.", m_PortName,
                  ByteDump(command.data(), int(command.size())).c_str());
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ENABLE_HARDWARE_WARP, text);
  }
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::QueryWarpNumber(int &n)
{
  if (int const r = Exchange(WarpNumberQuery, ""))
  {
    return r;
  }
  auto const zero =
      std::find(m_Reply.begin() + std::min<size_t>(6, m_Reply.size()), m_Reply.end(), 0x00);
  size_t const z = size_t(zero - m_Reply.begin());
  n = 0;
  if (zero != m_Reply.end() && z >= 8)
  {
    char digits[3] = {char(m_Reply[z - 2]), char(m_Reply[z - 1]), 0};
    n = std::atoi(digits);
  }
  // Block numbers go out unescaped; a number the module did not give would
  // address a block nobody asked for.
  if (n < 1 || n > 99)
  {
    char text[MaxNameLength + 96];
    std::snprintf(text, sizeof text, "Warping module %s did not report a warp number.", m_PortName);
    return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE, text);
  }
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::WriteTables(Table const &x, Table const &y)
{
  int n = 0;
  if (int const r = QueryWarpNumber(n))
  {
    return r;
  }
  if (int const r = Exchange(ReadBlock(n), ""))
  {
    return r;
  }
  // The block: from position 12 up to the checksum and end byte, unescaped.
  std::string block;
  std::string const reply(m_Reply.begin(), m_Reply.end());
  for (int i = 12; i < int(reply.size()) - 2; ++i)
  {
    block += char(FramedProjectorProtocol::DecodeSpecialCharacter(reply.data(), i));
  }
  size_t const tables = size_t(2 * m_Rows * m_Columns * 2);
  if (block.size() < BlockHeaderSize + tables)
  {
    char text[MaxNameLength + 96];
    std::snprintf(text, sizeof text, "Warping module %s sent a warp block of only %d bytes.",
                  m_PortName, int(block.size()));
    return kvxCustomErrorMacro(KVX_DID_NOT_GET_EXPECTED_RESPONSE, text);
  }
  size_t at = BlockHeaderSize;
  for (Table const *table : {&x, &y})
  {
    for (short v : *table)
    {
      block[at++] = char((v >> 8) & 0xFF);
      block[at++] = char(v & 0xFF);
    }
  }
  if (int const r = QueryWarpNumber(n))
  {
    return r;
  }
  return ConfirmedExchange(WriteBlock(n), block);
}

int BarcoSIM5WarpEngine::ReadWarpFile(char const *fileName, Table &x, Table &y)
{
  x.assign(TableRows * TableColumns, 0);
  y.assign(TableRows * TableColumns, 0);
  std::ifstream in(fileName ? fileName : "", std::ios::binary);
  if (!in)
  {
    char text[MaxNameLength + 64];
    std::snprintf(text, sizeof text, "Failed to open Barco warp file: %s",
                  fileName ? fileName : "");
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_READING, text);
  }
  std::string line;
  int row = 0;
  while (row < 2 * TableRows && std::getline(in, line))
  {
    // Lines of at most 512 characters: the rest of a longer one is not read.
    if (line.size() > 512)
    {
      line.resize(512);
    }
    size_t const first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[0] == '#')
    {
      continue;
    }
    Table &table = row < TableRows ? x : y;
    std::istringstream values(line);
    int v = 0;
    for (int c = 0; c < TableColumns && values >> v; ++c)
    {
      table[size_t((row % TableRows) * TableColumns + c)] = static_cast<short>(v);
    }
    ++row;
  }
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::WarpOn()
{
  Table x, y;
  if (int const r = ReadWarpFile(m_FileName, x, y))
  {
    return r;
  }
  if (int const r = WriteTables(x, y))
  {
    return r;
  }
  m_Warping = true;
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::WarpOff()
{
  Table const zero(size_t(m_Rows * m_Columns), 0);
  if (int const r = WriteTables(zero, zero))
  {
    kvxErrorMacro(<< "Unable to Set Identity Warp Map");
    return r;
  }
  m_Warping = false;
  return KVX_SUCCESS;
}

void BarcoSIM5WarpEngine::UploadBlend(std::string const &localFile)
{
  std::string login;
  ClassInitializer::Get("BarcoFTPLogin", login, "QUILM");
  int const r = FTPClient::UploadFile(m_PortName, localFile.c_str(), RemoteBlendFile, login.c_str(),
                                      login.c_str(), 1, 0);
  // The blend command has gone out already; a failed upload is only logged.
  if (r)
  {
    kvxWarningMacro(<< "Warping module " << m_PortName << ": the blend bitmap " << localFile
                    << " did not reach the module ("
                    << ErrorHelper::GetErrorWithoutCustomMessageFlag(r) << ")");
  }
}

int BarcoSIM5WarpEngine::BlendOn()
{
  if (int const r = Exchange(BlendOnCommand, ""))
  {
    return r;
  }
  char name[MaxNameLength + 64];
  std::snprintf(name, sizeof name, "%sBarcoBlend%d.bmp",
                DirectoryInitializer::GetCalibrationDirectoryName(), m_HardwareId);
  UploadBlend(name);
  m_Blending = true;
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::BlendOff()
{
  if (int const r = Exchange(BlendOffCommand, ""))
  {
    return r;
  }
  UploadBlend(std::string(DirectoryInitializer::GetCalibrationDirectoryName()) + "white.bmp");
  m_Blending = false;
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::BlankOutput()
{
  return Exchange(Blank, "");
}

int BarcoSIM5WarpEngine::UnBlankOutput()
{
  return Exchange(UnBlank, "");
}

int BarcoSIM5WarpEngine::GetCorners(Vector2 corners[4])
{
  corners[0] = Vector2(0, 0);
  corners[1] = Vector2(1, 0);
  corners[2] = Vector2(0, 1);
  corners[3] = Vector2(1, 1);
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::SetOverlap(Vector2 *, int)
{
  return KVX_SUCCESS;
}

int BarcoSIM5WarpEngine::Update()
{
  if (int const r = WarpOn())
  {
    return r;
  }
  return BlendOn();
}

void BarcoSIM5WarpEngine::PrintSelf(std::ostream &os, Indent indent) const
{
  WarpEngine::PrintSelf(os, indent);
  os << indent << "TCPPortNumber: " << m_TCPPortNumber << "\n";
  os << indent << "Warping: " << m_Warping << "  Blending: " << m_Blending << "\n";
}
} // namespace kvx
