#include "kvxWindowsRemoteDisplayInterface.h"

#include "kvxDirectoryInitializer.h"
#include "kvxDisplayCoordinates.h"
#include "kvxErrorHelper.h"
#include "kvxNetDisplayService.h"
#include "kvxRemotingProxy.h"
#include "kvxSocketRemoteDisplayInterface.h"
#include "kvxWindowsBitmapWriter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kvx
{
namespace
{
using remoting::Message;

std::string Text(char const *text)
{
  return text ? text : "";
}

// Wide texts travel as UTF-8.
std::string Utf8(wchar_t const *text)
{
  std::string out;
  for (; text && *text; ++text)
  {
    auto const c = static_cast<uint32_t>(*text);
    if (c < 0x80)
    {
      out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
      out.push_back(static_cast<char>(0xF0 | ((c >> 18) & 0x07)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// The platform's colour from blue, green, red bytes: opaque 0xAARRGGBB.
uint32_t Colour(unsigned char const *color)
{
  if (!color)
  {
    return 0xFF000000u;
  }
  return 0xFF000000u | (uint32_t{color[2]} << 16) | (uint32_t{color[1]} << 8) | color[0];
}

// KVX_DOTNET_REMOTING_ERROR, logged with the size, unless the display
// program's size is what a display can be.
int CheckSize(char const *address, uint32_t width, uint32_t height)
{
  if (width < 1 || height < 1 || width > DisplayCoordinates::MaxOutputSide ||
      height > DisplayCoordinates::MaxOutputSide)
  {
    return kvxCustomErrorMacro(KVX_DOTNET_REMOTING_ERROR,
                               "The display on remote machine '" + Text(address) +
                                   "' reports a size of " + std::to_string(width) + "x" +
                                   std::to_string(height) + ", which no display can be.");
  }
  return KVX_SUCCESS;
}

bool ReadWholeFile(std::string const &path, std::vector<uint8_t> &bytes, std::string &reason)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    reason = std::strerror(errno);
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
} // namespace

void WindowsRemoteDisplayInterface::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}

std::string WindowsRemoteDisplayInterface::ObjectAddress(char const *address)
{
  return "tcp://" + Text(address) + ":" + std::to_string(remoting::NetDisplay::Port()) + "/" +
         remoting::NetDisplay::ObjectName;
}

bool WindowsRemoteDisplayInterface::CallRemote(char const *address, char const *method,
                                               Message const &arguments, Message &results,
                                               std::string &error)
{
  remoting::Proxy proxy(ObjectAddress(address));
  return proxy.Call(method, arguments, results, error);
}

int WindowsRemoteDisplayInterface::CallIgnored(char const *address, char const *method,
                                               Message const &arguments)
{
  Message results;
  std::string error;
  CallRemote(address, method, arguments, results, error);
  return KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::RemoteCode(char const *address, int code)
{
  Message results;
  std::string error, text;
  if (CallRemote(address, "GetLastErrorMessage", Message(), results, error))
  {
    results.ReadText(text);
  }
  bool present = false;
  std::string inner;
  if (CallRemote(address, "GetLastException", Message(), results, error) &&
      results.ReadBool(present) && present && results.ReadText(inner))
  {
    kvxErrorMacro(<< "Inner Exception: " << inner);
  }
  return kvxCustomErrorMacro(code, text);
}

bool WindowsRemoteDisplayInterface::IsDNSAddressTheLocalComputer(char const *address)
{
  return SocketRemoteDisplayInterface::IsAddressOfThisComputer(address);
}

int WindowsRemoteDisplayInterface::StartDisplayOnRemoteComputer(char const *address)
{
  Message results;
  std::string error, remote;
  std::string const couldNotStart =
      "Could not start network display with address " + Text(address) + ".";
  if (!CallRemote(address, "GetVersion", Message(), results, error) || !results.ReadText(remote))
  {
    return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID, couldNotStart);
  }
  std::string const local = remoting::VersionInfo::GetVersion();
  if (remote != local)
  {
    kvxErrorMacro(<< "Remote version of Netlib does not agree "
                  << "with the local version");
    kvxErrorMacro(<< "Remote version" << remote);
    kvxErrorMacro(<< "Local version" << local);
    return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID,
                               "Network display with address " + Text(address) +
                                   " is running a mismatched version of the software.");
  }
  if (!CallRemote(address, "Start", Message().AddInt(static_cast<int32_t>(m_RemoteScreenType)),
                  results, error))
  {
    return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID, couldNotStart);
  }
  return KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::StopDisplayOnRemoteComputer(char const *address)
{
  return CallIgnored(address, "Stop", Message());
}

int WindowsRemoteDisplayInterface::SendClearDisplayToRemoteComputer(char const *address)
{
  return CallIgnored(address, "ScreenClear", Message());
}

int WindowsRemoteDisplayInterface::SendBitmapToDisplayOnRemoteComputer(
    Data2D<unsigned char, 3> *image, char const *address, int left, int top, int right, int bottom)
{
  char *buffer = nullptr;
  int size = 0;
  if (image && image->GetDataPointer())
  {
    WindowsBitmapWriter::Write(buffer, size, image);
  }
  if (!buffer)
  {
    return kvxCustomErrorMacro(KVX_DOTNET_REMOTING_ERROR,
                               "Failed to prepare to transfer image: no bitmap could be made " +
                                   std::string("on remote machine '") + Text(address) + "'.");
  }
  Message arguments;
  arguments.AddBytes(buffer, static_cast<size_t>(size))
      .AddInt(left)
      .AddInt(top)
      .AddInt(right)
      .AddInt(bottom);
  delete[] buffer;
  return CallIgnored(address, "SendBitmap", arguments);
}

int WindowsRemoteDisplayInterface::DisplayBitmapsOnRemoteComputer(char const *address)
{
  return CallIgnored(address, "DisplayBitmaps", Message());
}

int WindowsRemoteDisplayInterface::GetWidthHeightOfDisplayOnRemoteComputer(char const *address,
                                                                           int &width, int &height)
{
  Message results;
  std::string error;
  uint32_t x = 0, y = 0;
  // On failure the outputs stay as they were.
  if (CallRemote(address, "DisplaySizeX", Message(), results, error) && results.ReadUInt(x) &&
      CallRemote(address, "DisplaySizeY", Message(), results, error) && results.ReadUInt(y))
  {
    if (int const err = CheckSize(address, x, y))
    {
      return err;
    }
    width = static_cast<int>(x);
    height = static_cast<int>(y);
  }
  return KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::SendStringToComponentDisplay(char const *address, int const &x,
                                                                int const &y,
                                                                unsigned char const *const color,
                                                                char *text, int const &size)
{
  return CallIgnored(
      address, "ShowMessage",
      Message().AddText(Text(text)).AddUInt(Colour(color)).AddInt(x).AddInt(y).AddInt(size));
}

int WindowsRemoteDisplayInterface::UploadFileToComponentDisplay(char const *address,
                                                                char *localFile, char *remoteName)
{
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadWholeFile(std::string(DirectoryInitializer::GetTempDirectoryName()) + Text(localFile),
                     bytes, reason))
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_READING,
                               "Could not open file for reading " + Text(localFile) + " : " +
                                   reason);
  }
  return CallIgnored(address, "UploadFile", Message().AddBytes(bytes).AddText(Text(remoteName)));
}

int WindowsRemoteDisplayInterface::DownloadFileFromComponentDisplay(char const *address,
                                                                    char *localFile,
                                                                    char *remoteName)
{
  Message results;
  std::string error;
  std::vector<uint8_t> bytes;
  if (!CallRemote(address, "DownloadFile", Message().AddText(Text(remoteName)), results, error) ||
      !results.ReadBytes(bytes) || bytes.empty())
  {
    return KVX_FAILURE;
  }
  // Only the last part of the name, inside the temporary root; written beside
  // it and renamed into place.
  std::string const target = SocketRemoteDisplayInterface::TemporaryFile(localFile);
  bool written = false;
  if (!target.empty())
  {
    std::string const part = target + ".part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<char const *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    written = out && std::rename(part.c_str(), target.c_str()) == 0;
    if (!written)
    {
      std::remove(part.c_str());
    }
  }
  if (!written)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING,
                               "Could not open file for writing " + Text(localFile));
  }
  return KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::DrawLineOnComponentDisplay(char const *address,
                                                              unsigned char const *const color,
                                                              int const &x0, int const &y0,
                                                              int const &x1, int const &y1)
{
  return CallIgnored(address, "DrawLine",
                     Message().AddUInt(Colour(color)).AddInt(x0).AddInt(y0).AddInt(x1).AddInt(y1));
}

int WindowsRemoteDisplayInterface::UploadMeshToRemoteComputer(char const *address,
                                                              char const *localMesh,
                                                              char const *remoteName)
{
  std::error_code ignored;
  if (!localMesh || !std::filesystem::exists(localMesh, ignored))
  {
    return kvxCustomErrorMacro(KVX_FILE_NOT_FOUND, "Could not open mesh file " + Text(localMesh));
  }
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadWholeFile(localMesh, bytes, reason))
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_READING,
                               "Could not open file for reading " + Text(localMesh) + " : " +
                                   reason);
  }
  return CallIgnored(address, "ChangeMesh", Message().AddBytes(bytes).AddText(Text(remoteName)));
}

int WindowsRemoteDisplayInterface::CopyMeshOnLocalComputer(char const *, char const *source,
                                                           char const *target)
{
  return SocketRemoteDisplayInterface::CopyMeshLocally(source, target);
}

int WindowsRemoteDisplayInterface::EnableWarp(char const *address)
{
  if (IsDNSAddressTheLocalComputer(address))
  {
    return KVX_NOT_IMPLEMENTED;
  }
  Message results;
  std::string error;
  bool enabled = false;
  if (!CallRemote(address, "EnableWarp", Message(), results, error) || !results.ReadBool(enabled) ||
      !enabled)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_ENABLE_HARDWARE_WARP,
                               "Could not enable Quorvane Warp on network address: " +
                                   Text(address));
  }
  return KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::DisableWarp(char const *address)
{
  if (IsDNSAddressTheLocalComputer(address))
  {
    return KVX_NOT_IMPLEMENTED;
  }
  Message results;
  std::string error;
  bool disabled = false;
  if (!CallRemote(address, "DisableWarp", Message(), results, error) ||
      !results.ReadBool(disabled) || !disabled)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_INITIALIZE_WARPING_HARDWARE,
                               "Could not disable Quorvane Warp on network address: " +
                                   Text(address));
  }
  return KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::PlayMovieOnRemoteComputer(char const *address,
                                                             wchar_t const *movie,
                                                             wchar_t const *arguments)
{
  return CallIgnored(address, "PlayMovie", Message().AddText(Utf8(movie)).AddText(Utf8(arguments)));
}

int WindowsRemoteDisplayInterface::UploadFileToRemoteComputer(char const *address,
                                                              char const *localFile,
                                                              char const *remoteName)
{
  std::error_code ignored;
  if (!localFile || !std::filesystem::exists(localFile, ignored))
  {
    return kvxCustomErrorMacro(KVX_FILE_NOT_FOUND,
                               "Could not open local file '" + Text(localFile) + "'.");
  }
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadWholeFile(localFile, bytes, reason))
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_READING,
                               "Could not open file for reading " + Text(localFile) + " : " +
                                   reason);
  }
  Message results;
  std::string error;
  int32_t code = 0;
  if (!CallRemote(address, "StoreFile", Message().AddBytes(bytes).AddText(Text(remoteName)),
                  results, error) ||
      !results.ReadInt(code))
  {
    return kvxCustomErrorMacro(KVX_DOTNET_REMOTING_ERROR,
                               "Failed to upload file '" + Text(localFile) + "' to '" +
                                   Text(remoteName) + "' on remote machine '" + Text(address) +
                                   "'.");
  }
  return code ? RemoteCode(address, code) : KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::RunExecutableOnRemoteComputer(char const *address,
                                                                 wchar_t const *program,
                                                                 wchar_t const *arguments,
                                                                 int const &waitLimit,
                                                                 wchar_t const *further)
{
  Message results;
  std::string error;
  int32_t code = 0;
  if (!CallRemote(address, "StartExecutableAndWait",
                  Message()
                      .AddText(Utf8(program))
                      .AddText(Utf8(arguments))
                      .AddText(Utf8(further))
                      .AddInt(waitLimit),
                  results, error) ||
      !results.ReadInt(code))
  {
    return kvxCustomErrorMacro(KVX_DOTNET_REMOTING_ERROR, "Failed to run '" + Utf8(program) +
                                                              "' on remote machine '" +
                                                              Text(address) + "'.");
  }
  return code ? RemoteCode(address, code) : KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::StartExecutableOnRemoteMachine(char const *address,
                                                                  wchar_t const *program,
                                                                  wchar_t const *arguments,
                                                                  wchar_t const *further,
                                                                  int &process)
{
  Message results;
  std::string error;
  int32_t code = 0, number = 0;
  if (!CallRemote(address, "StartExecutable",
                  Message().AddText(Utf8(program)).AddText(Utf8(arguments)).AddText(Utf8(further)),
                  results, error) ||
      !results.ReadInt(code) || !results.ReadInt(number))
  {
    return kvxCustomErrorMacro(KVX_DOTNET_REMOTING_ERROR, "Failed to start '" + Utf8(program) +
                                                              "' on remote machine '" +
                                                              Text(address) + "'.");
  }
  if (code)
  {
    return RemoteCode(address, code);
  }
  process = number;
  return KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::IsExecutableFinished(char const *address, int const &process,
                                                        bool &finished)
{
  Message results;
  std::string error;
  bool done = false;
  if (!CallRemote(address, "IsProcessFinished", Message().AddInt(process), results, error) ||
      !results.ReadBool(done))
  {
    return kvxCustomErrorMacro(KVX_DOTNET_REMOTING_ERROR,
                               "Failed while querying state of Process '" +
                                   std::to_string(process) + "' on remote machine '" +
                                   Text(address) + "'.");
  }
  finished = done;
  return KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::KillExecution(char const *address, int const &process,
                                                 bool &killed)
{
  Message results;
  std::string error;
  int32_t code = 0;
  bool done = false;
  if (!CallRemote(address, "KillProcess", Message().AddInt(process), results, error) ||
      !results.ReadInt(code) || !results.ReadBool(done))
  {
    return kvxCustomErrorMacro(KVX_DOTNET_REMOTING_ERROR,
                               "Failed to kill Process '" + std::to_string(process) +
                                   "' on remote machine '" + Text(address) + "'.");
  }
  if (code)
  {
    return RemoteCode(address, code);
  }
  killed = done;
  return KVX_SUCCESS;
}

int WindowsRemoteDisplayInterface::GetRemoteDisplayWindowBounds(char const *address, int &x, int &y,
                                                                int &width, int &height)
{
  Message results;
  std::string error;
  int32_t left = 0, top = 0;
  uint32_t w = 0, h = 0;
  if (CallRemote(address, "DisplayOffsetX", Message(), results, error) && results.ReadInt(left) &&
      CallRemote(address, "DisplayOffsetY", Message(), results, error) && results.ReadInt(top) &&
      CallRemote(address, "DisplaySizeX", Message(), results, error) && results.ReadUInt(w) &&
      CallRemote(address, "DisplaySizeY", Message(), results, error) && results.ReadUInt(h))
  {
    x = y = width = height = 0;
    if (int const err = CheckSize(address, w, h))
    {
      return err;
    }
    if (!DisplayCoordinates::IsPossibleOutput(left, top, left, top))
    {
      return kvxCustomErrorMacro(KVX_DOTNET_REMOTING_ERROR,
                                 "The display window on remote machine '" + Text(address) +
                                     "' reports an offset of " + std::to_string(left) + "," +
                                     std::to_string(top) + ", which no display can have.");
    }
    x = left;
    y = top;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return KVX_SUCCESS;
  }
  x = y = width = height = 0;
  return kvxCustomErrorMacro(KVX_DOTNET_REMOTING_ERROR,
                             "Failed while querying the bounds of the display window on remote "
                             "machine '" +
                                 Text(address) + "'.");
}
} // namespace kvx
