#include "kvxSocketRemoteDisplayInterface.h"

#include "kvxClock.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplayCoordinates.h"
#include "kvxErrorHelper.h"
#include "kvxNetDisplayService.h"
#include "kvxRemotingStream.h"
#include "kvxWindowsBitmapWriter.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netdb.h>
#include <unistd.h>

namespace kvx
{
namespace
{
// When the last line drawing began; only the timing lines of the log use it.
std::atomic<int64_t> StartTime{0};

int64_t SinceStart()
{
  return Clock::Now() - StartTime.load();
}

std::string Text(char const *text)
{
  return text ? text : "";
}

// A text field: the byte count seven bits at a time, least significant group
// first, bit 7 set on every byte but the last; then the bytes. Callers' texts
// are already in the local code page, UTF-8.
std::string Field(std::string const &text)
{
  std::string out;
  uint32_t length = static_cast<uint32_t>(text.size());
  while (length >= 0x80)
  {
    out.push_back(static_cast<char>((length & 0x7F) | 0x80));
    length >>= 7;
  }
  out.push_back(static_cast<char>(length));
  return out + text;
}

std::string NameField(std::string const &name)
{
  return Field("\r" + name + "\r");
}

std::string Number(int32_t value)
{
  auto const word = static_cast<uint32_t>(value);
  return {static_cast<char>(word >> 24), static_cast<char>(word >> 16),
          static_cast<char>(word >> 8), static_cast<char>(word)};
}

bool ReadWholeFile(std::string const &path, std::string &bytes)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Written beside the target and renamed into place.
bool ReplaceFile(std::string const &path, std::string const &bytes)
{
  std::string const part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out)
    {
      std::remove(part.c_str());
      return false;
    }
  }
  if (std::rename(part.c_str(), path.c_str()) != 0)
  {
    std::remove(part.c_str());
    return false;
  }
  return true;
}
} // namespace

SocketRemoteDisplayInterface::SocketRemoteDisplayInterface() = default;

SocketRemoteDisplayInterface::~SocketRemoteDisplayInterface()
{
  CloseSocket();
  kvxMessageMacro(<< "Closed socket writer and reader.");
}

void SocketRemoteDisplayInterface::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}

bool SocketRemoteDisplayInterface::IsAddressOfThisComputer(char const *address)
{
  char host[256] = "";
  if (!address || ::gethostname(host, sizeof host - 1) != 0)
  {
    return false;
  }
  if (std::strcmp(address, host) == 0)
  {
    return true;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &found) != 0)
  {
    return false;
  }
  bool local = false;
  for (addrinfo *a = found; a && !local; a = a->ai_next)
  {
    char text[INET6_ADDRSTRLEN] = "";
    void const *raw =
        a->ai_family == AF_INET
            ? static_cast<void const *>(&reinterpret_cast<sockaddr_in *>(a->ai_addr)->sin_addr)
            : static_cast<void const *>(&reinterpret_cast<sockaddr_in6 *>(a->ai_addr)->sin6_addr);
    local = ::inet_ntop(a->ai_family, raw, text, sizeof text) && std::strcmp(text, address) == 0;
  }
  ::freeaddrinfo(found);
  return local;
}

std::string SocketRemoteDisplayInterface::TemporaryFile(char const *name)
{
  std::string const text = Text(name);
  std::string::size_type const cut = text.find_last_of("\\/");
  std::string const last = cut == std::string::npos ? text : text.substr(cut + 1);
  if (last.empty() || last == "." || last == "..")
  {
    return "";
  }
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + last;
}

int SocketRemoteDisplayInterface::CopyMeshLocally(char const *source, char const *target)
{
  namespace fs = std::filesystem;
  std::error_code error;
  if (!source || !target || !fs::exists(source, error))
  {
    return kvxCustomErrorMacro(KVX_FILE_NOT_FOUND, "Could not open mesh file " + Text(source));
  }
  fs::path const destination(target);
  if (fs::exists(destination, error))
  {
    fs::remove(destination, error);
  }
  if (destination.has_parent_path() && !fs::exists(destination.parent_path(), error))
  {
    fs::create_directories(destination.parent_path(), error);
  }
  if (!error)
  {
    fs::copy_file(source, destination, fs::copy_options::overwrite_existing, error);
  }
  if (error)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING,
                               "Could not copy mesh file " + Text(source) + " to " + Text(target) +
                                   ": " + error.message());
  }
  return KVX_SUCCESS;
}

int SocketRemoteDisplayInterface::MakeCustomSocketResponseError(char const *address, int &code,
                                                                std::string const &text)
{
  char formatted[ErrorHelper::CustomErrorMessageSize];
  std::snprintf(formatted, sizeof formatted, "Remote host %s : port %d: %s", Text(address).c_str(),
                remoting::NetDisplay::Port(), text.c_str());
  kvxMessageMacro(<< formatted);
  kvxErrorMacro(<< formatted);
  code = ErrorHelper::ErrorWithCustomMessage(code, formatted);
  return code;
}

int SocketRemoteDisplayInterface::MakeCustomSocketResponseErrorAndCloseSocket(
    char const *address, int &code, std::string const &text)
{
  CloseSocket();
  return MakeCustomSocketResponseError(address, code, text);
}

int SocketRemoteDisplayInterface::ConnectToSocket(char const *address)
{
  // One exchange at a time: a second caller waits for the first to close.
  for (int waits = 0;; ++waits)
  {
    {
      std::lock_guard<std::mutex> lock(m_SocketMutex);
      if (!m_Socket.Stream)
      {
        m_Socket.Stream = std::make_unique<remoting::Stream>();
        break;
      }
    }
    if (waits >= ConnectionWaits)
    {
      kvxMessageMacro(<< "connection in use" << Text(address));
      int code = KVX_NO_RESPONSE_ON_SOCKET;
      return MakeCustomSocketResponseError(address, code, "Connection in use");
    }
    Clock::SleepFor(ConnectionWaitStep);
    kvxMessageMacro(<< "problem -- non null pointer??" << waits << ": " << Text(address));
  }
  kvxMessageMacro(<< "connecting to socket: " << Text(address));
  std::string error;
  if (!m_Socket.Stream->Connect(Text(address), remoting::NetDisplay::Port(), ReadTimeOut, error))
  {
    int code = KVX_COULD_NOT_CONNECT_TO_SOCKET;
    return MakeCustomSocketResponseErrorAndCloseSocket(address, code, error);
  }
  kvxMessageMacro(<< "connect time " << SinceStart());
  return KVX_SUCCESS;
}

int SocketRemoteDisplayInterface::CloseSocket()
{
  std::lock_guard<std::mutex> lock(m_SocketMutex);
  m_Socket.Stream.reset();
  return KVX_SUCCESS;
}

int SocketRemoteDisplayInterface::Write(char const *address, std::string const &bytes,
                                        int failureCode)
{
  std::string error;
  if (!m_Socket.Stream || !m_Socket.Stream->Write(bytes.data(), bytes.size(), ReadTimeOut, error))
  {
    return MakeCustomSocketResponseErrorAndCloseSocket(address, failureCode, error);
  }
  return KVX_SUCCESS;
}

int SocketRemoteDisplayInterface::ReadStringResponse(char const *address)
{
  std::string error;
  char head[4];
  kvxMessageMacro(<< "just before read1 " << SinceStart());
  bool ok = m_Socket.Stream && m_Socket.Stream->Read(head, 4, ReadTimeOut, error);
  int32_t length = 0;
  std::string reply;
  if (ok)
  {
    kvxMessageMacro(<< "just after read1 " << SinceStart());
    length = static_cast<int32_t>((uint32_t{static_cast<uint8_t>(head[0])} << 24) |
                                  (uint32_t{static_cast<uint8_t>(head[1])} << 16) |
                                  (uint32_t{static_cast<uint8_t>(head[2])} << 8) |
                                  uint32_t{static_cast<uint8_t>(head[3])});
    // A negative or absurd length is no reply of the display program.
    ok = length >= 0 && length <= (1 << 24);
    reply.resize(static_cast<size_t>(ok ? length : 0));
    ok = ok &&
         (length == 0 || m_Socket.Stream->Read(reply.data(), reply.size(), ReadTimeOut, error));
  }
  if (!ok)
  {
    kvxMessageMacro(<< "Connection timed out. Socket response error.");
    int code = KVX_NO_RESPONSE_ON_SOCKET;
    return MakeCustomSocketResponseErrorAndCloseSocket(address, code,
                                                       "No Response: Connection Timed Out");
  }
  kvxMessageMacro(<< "just after read2 " << SinceStart());
  kvxMessageMacro(<< length << "bytes coming back: ");
  kvxMessageMacro(<< reply);
  kvxMessageMacro(<< "read string response " << SinceStart());
  if (reply.size() >= 5 && reply.compare(0, 5, "ERROR") == 0)
  {
    std::string::size_type const cr = reply.find('\r', 5);
    int code = KVX_SOCKET_ERROR_IN_COMMAND;
    return MakeCustomSocketResponseErrorAndCloseSocket(
        address, code, reply.substr(5, cr == std::string::npos ? std::string::npos : cr - 5));
  }
  return KVX_SUCCESS;
}

int SocketRemoteDisplayInterface::ReadStringResponseAndCloseSocket(char const *address)
{
  int const result = ReadStringResponse(address);
  CloseSocket();
  if (result == KVX_SUCCESS)
  {
    kvxMessageMacro(<< "socket closed" << SinceStart());
    kvxMessageMacro(<< "read string and close socket " << SinceStart());
  }
  return result;
}

int SocketRemoteDisplayInterface::Exchange(char const *address, std::string const &command,
                                           std::string const &arguments)
{
  if (int const err = ConnectToSocket(address))
  {
    return err;
  }
  if (int const err = Write(address, Field(command), KVX_SOCKET_ERROR_IN_COMMAND))
  {
    return err;
  }
  kvxMessageMacro(<< "initial text time " << SinceStart());
  if (!arguments.empty())
  {
    if (int const err = Write(address, arguments, KVX_SOCKET_ERROR_IN_COMMAND))
    {
      return err;
    }
  }
  kvxMessageMacro(<< "all data time " << SinceStart());
  return ReadStringResponseAndCloseSocket(address);
}

bool SocketRemoteDisplayInterface::IsDNSAddressTheLocalComputer(char const *address)
{
  return IsAddressOfThisComputer(address);
}

int SocketRemoteDisplayInterface::StartDisplayOnRemoteComputer(char const *address)
{
  kvxMessageMacro(<< "Start " << Text(address));
  if (int const err = ConnectToSocket(address))
  {
    return err;
  }
  if (int const err =
          Write(address, Field("SetRemoteScreenType\n"), KVX_COULD_NOT_CONNECT_TO_SOCKET))
  {
    return err;
  }
  if (int const err = Write(address, Number(static_cast<int32_t>(m_RemoteScreenType)),
                            KVX_COULD_NOT_CONNECT_TO_SOCKET))
  {
    return err;
  }
  // A refused screen type leaves the display unstarted.
  if (int const err = ReadStringResponse(address))
  {
    return err;
  }
  if (int const err = Write(address, Field("Start\n"), KVX_COULD_NOT_CONNECT_TO_SOCKET))
  {
    return err;
  }
  return ReadStringResponseAndCloseSocket(address);
}

int SocketRemoteDisplayInterface::StopDisplayOnRemoteComputer(char const *address)
{
  kvxMessageMacro(<< "Stop " << Text(address));
  return Exchange(address, "Stop\n", "");
}

int SocketRemoteDisplayInterface::SendClearDisplayToRemoteComputer(char const *address)
{
  kvxMessageMacro(<< "Clear to " << Text(address));
  return Exchange(address, "Clear\n", "");
}

int SocketRemoteDisplayInterface::SendBitmapToDisplayOnRemoteComputer(
    Data2D<unsigned char, 3> *image, char const *address, int left, int top, int right, int bottom)
{
  kvxMessageMacro(<< "Bitmap to " << Text(address));
  char *buffer = nullptr;
  int size = 0;
  if (image && image->GetDataPointer())
  {
    WindowsBitmapWriter::Write(buffer, size, image);
  }
  if (!buffer)
  {
    int code = KVX_SOCKET_ERROR_IN_COMMAND;
    return MakeCustomSocketResponseError(address, code, "Could not encode the picture as a bitmap");
  }
  std::string arguments = Number(size);
  arguments.append(buffer, static_cast<size_t>(size));
  delete[] buffer;
  arguments += Number(left) + Number(top) + Number(right) + Number(bottom);
  return Exchange(address, "SendBitmap\r", arguments);
}

int SocketRemoteDisplayInterface::DisplayBitmapsOnRemoteComputer(char const *address)
{
  kvxMessageMacro(<< "Display Bitmaps" << Text(address));
  if (int const err = ConnectToSocket(address))
  {
    return err;
  }
  if (int const err = Write(address, Field("DisplayBitmaps\n"), KVX_COULD_NOT_CONNECT_TO_SOCKET))
  {
    return err;
  }
  return ReadStringResponseAndCloseSocket(address);
}

int SocketRemoteDisplayInterface::GetWidthHeightOfDisplayOnRemoteComputer(char const *address,
                                                                          int &width, int &height)
{
  kvxMessageMacro(<< "Get WidthHeight " << Text(address));
  if (int const err = ConnectToSocket(address))
  {
    return err;
  }
  if (int const err = Write(address, Field("GetDisplaySize\n"), KVX_SOCKET_ERROR_IN_COMMAND))
  {
    return err;
  }
  unsigned char size[8];
  std::string error;
  if (!m_Socket.Stream->Read(size, sizeof size, ReadTimeOut, error))
  {
    int code = KVX_SOCKET_BAD_RESPONSE;
    return MakeCustomSocketResponseErrorAndCloseSocket(
        address, code, "Unexpected response to request for width and height of the display.");
  }
  auto number = [&](int at)
  {
    return static_cast<int32_t>((uint32_t{size[at]} << 24) | (uint32_t{size[at + 1]} << 16) |
                                (uint32_t{size[at + 2]} << 8) | uint32_t{size[at + 3]});
  };
  int const result = ReadStringResponseAndCloseSocket(address);
  if (result != KVX_SUCCESS)
  {
    return result;
  }
  int32_t const w = number(0), h = number(4);
  if (w < 1 || h < 1 || w > DisplayCoordinates::MaxOutputSide ||
      h > DisplayCoordinates::MaxOutputSide)
  {
    int code = KVX_SOCKET_BAD_RESPONSE;
    return MakeCustomSocketResponseError(address, code,
                                         "The display reports a size of " + std::to_string(w) +
                                             "x" + std::to_string(h) +
                                             ", which no display can be.");
  }
  width = w;
  height = h;
  return result;
}

int SocketRemoteDisplayInterface::SendStringToComponentDisplay(char const *address, int const &x,
                                                               int const &y,
                                                               unsigned char const *const color,
                                                               char *text, int const &size)
{
  kvxMessageMacro(<< "Draw Text " << Text(address) << ":" << Text(text));
  unsigned char const black[3] = {0, 0, 0};
  unsigned char const *c = color ? color : black;
  std::string const arguments = Field("\r" + Text(text) + "\r") + Number(c[2]) + Number(c[1]) +
                                Number(c[0]) + Number(x) + Number(y) + Number(size);
  return Exchange(address, "DrawText\n", arguments);
}

int SocketRemoteDisplayInterface::UploadFileToComponentDisplay(char const *address, char *localFile,
                                                               char *remoteName)
{
  std::string bytes;
  if (!ReadWholeFile(std::string(DirectoryInitializer::GetTempDirectoryName()) + Text(localFile),
                     bytes))
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_READING,
                               "Could not open file for reading " + Text(localFile));
  }
  std::string const arguments =
      NameField(Text(remoteName)) + Number(static_cast<int32_t>(bytes.size())) + bytes;
  return Exchange(address, "UploadFile\r", arguments);
}

int SocketRemoteDisplayInterface::DownloadFileFromComponentDisplay(char const *address,
                                                                   char *localFile,
                                                                   char *remoteName)
{
  std::string const target = TemporaryFile(localFile);
  if (target.empty())
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING,
                               "Could not open file for writing " + Text(localFile));
  }
  if (int const err = ConnectToSocket(address))
  {
    return err;
  }
  if (int const err = Write(address, Field("DownloadFile\r") + NameField(Text(remoteName)),
                            KVX_SOCKET_ERROR_IN_COMMAND))
  {
    return err;
  }
  unsigned char head[4];
  std::string error, bytes;
  bool ok = m_Socket.Stream->Read(head, 4, ReadTimeOut, error);
  if (ok)
  {
    int32_t const length =
        static_cast<int32_t>((uint32_t{head[0]} << 24) | (uint32_t{head[1]} << 16) |
                             (uint32_t{head[2]} << 8) | uint32_t{head[3]});
    ok = length >= 0 && length <= (1 << 28);
    if (!ok)
    {
      error = "bad length " + std::to_string(length);
    }
    bytes.resize(ok ? static_cast<size_t>(length) : 0);
    ok = ok &&
         (bytes.empty() || m_Socket.Stream->Read(bytes.data(), bytes.size(), ReadTimeOut, error));
  }
  CloseSocket();
  if (!ok)
  {
    kvxErrorMacro(<< "Error in downloading file: " << error);
    int code = KVX_SOCKET_ERROR_IN_COMMAND;
    return MakeCustomSocketResponseError(address, code, "Error in downloading file: " + error);
  }
  if (!ReplaceFile(target, bytes))
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING,
                               "Could not open file for writing " + Text(localFile));
  }
  return KVX_SUCCESS;
}

int SocketRemoteDisplayInterface::DrawLineOnComponentDisplay(char const *address,
                                                             unsigned char const *const color,
                                                             int const &x0, int const &y0,
                                                             int const &x1, int const &y1)
{
  StartTime = Clock::Now();
  kvxMessageMacro(<< "Draw Line " << Text(address));
  unsigned char const black[3] = {0, 0, 0};
  unsigned char const *c = color ? color : black;
  std::string const arguments = Number(c[2]) + Number(c[1]) + Number(c[0]) + Number(x0) +
                                Number(y0) + Number(x1) + Number(y1);
  return Exchange(address, "DrawLine\n", arguments);
}

int SocketRemoteDisplayInterface::UploadMeshToRemoteComputer(char const *address,
                                                             char const *localMesh,
                                                             char const *remoteName)
{
  std::error_code error;
  if (!localMesh || !std::filesystem::exists(localMesh, error))
  {
    return kvxCustomErrorMacro(KVX_FILE_NOT_FOUND, "Could not open mesh file " + Text(localMesh));
  }
  std::string bytes;
  if (!ReadWholeFile(localMesh, bytes))
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_READING,
                               "Could not open file for reading " + Text(localMesh));
  }
  kvxMessageMacro(<< ": Starting upload...");
  std::string const arguments =
      NameField(Text(remoteName)) + Number(static_cast<int32_t>(bytes.size())) + bytes;
  return Exchange(address, "ChangeMesh\r", arguments);
}

int SocketRemoteDisplayInterface::CopyMeshOnLocalComputer(char const *, char const *source,
                                                          char const *target)
{
  return CopyMeshLocally(source, target);
}

} // namespace kvx
