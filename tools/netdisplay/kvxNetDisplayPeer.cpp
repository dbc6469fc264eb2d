#include "kvxNetDisplayPeer.h"

#include "kvxNetDisplayService.h"
#include "kvxRunExecutable.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace kvx
{
namespace
{
constexpr int KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING = 23;
constexpr int KVX_ACCESS_DENIED_IN_WRITING_FILE = 110;
constexpr int KVX_FAILED_TO_RUN_EXECUTABLE = 134;
// Longest text or block of the socket protocol accepted (bytes).
constexpr uint32_t MaxField = 256u * 1024u * 1024u;
// What the peer keeps of the socket-protocol connections for GetConnections.
constexpr size_t MaxRecordedConnections = 256;
constexpr size_t MaxRecordedBytes = 4u * 1024u * 1024u;
// Lines and texts drawn that GetLines and GetTexts keep: the latest ones.
constexpr size_t MaxRecorded = 4096;

bool ReadNumber(remoting::Connection &connection, int32_t &value, std::string &received)
{
  uint8_t bytes[4];
  if (!connection.Read(bytes, 4))
  {
    return false;
  }
  received.append(reinterpret_cast<char *>(bytes), 4);
  value = static_cast<int32_t>((uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                               (uint32_t{bytes[2]} << 8) | bytes[3]);
  return true;
}

bool ReadBlock(remoting::Connection &connection, size_t count, std::string &block,
               std::string &received)
{
  block.clear();
  if (!connection.ReadAppend(block, count))
  {
    return false;
  }
  received += block;
  return true;
}

// A text field whose first length byte was read already (-1: not yet).
bool ReadField(remoting::Connection &connection, int first, std::string &text,
               std::string &received)
{
  uint32_t length = 0;
  for (int shift = 0; shift < 35; shift += 7)
  {
    uint8_t byte = 0;
    if (first >= 0)
    {
      byte = static_cast<uint8_t>(first);
      first = -1;
    }
    else if (!connection.Read(&byte, 1))
    {
      return false;
    }
    received.push_back(static_cast<char>(byte));
    length |= uint32_t{byte & 0x7Fu} << shift;
    if (!(byte & 0x80))
    {
      return length <= MaxField && ReadBlock(connection, length, text, received);
    }
  }
  return false;
}

void SendNumber(std::string &out, int32_t value)
{
  auto const word = static_cast<uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    out.push_back(static_cast<char>(word >> shift));
  }
}

// A name field is the name between two carriage returns.
std::string Unwrapped(std::string const &field)
{
  std::string name = field;
  name.erase(std::remove(name.begin(), name.end(), '\r'), name.end());
  return name;
}

uint32_t Argb(int32_t red, int32_t green, int32_t blue)
{
  return 0xFF000000u | (static_cast<uint32_t>(red & 0xFF) << 16) |
         (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
}
} // namespace

NetDisplayPeer::NetDisplayPeer(Options options)
    : m_Options(std::move(options)),
      m_Server([this](remoting::Server::Call &call) { return HandleCall(call); },
               [this](remoting::Connection &connection, uint8_t first)
               { ServeSocket(connection, first); })
{
  if (m_Options.Version.empty())
  {
    m_Options.Version = remoting::VersionInfo::GetVersion();
  }
  if (m_Options.Root.empty())
  {
    m_Options.Root = ".";
  }
  if (m_Options.Root.back() != '/')
  {
    m_Options.Root += '/';
  }
  m_Options.Width = std::max(1, m_Options.Width);
  m_Options.Height = std::max(1, m_Options.Height);
  ClearScreen();
}

NetDisplayPeer::~NetDisplayPeer()
{
  Stop();
  for (auto const &process : m_Processes)
  {
    ::kill(process.second, SIGKILL);
    ::waitpid(process.second, nullptr, 0);
  }
}

bool NetDisplayPeer::Start(std::string &error)
{
  return m_Server.Listen(m_Options.Address, m_Options.Port, error);
}

void NetDisplayPeer::Stop()
{
  m_Server.Stop();
}

std::vector<uint8_t> NetDisplayPeer::GetScreen() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Screen;
}

bool NetDisplayPeer::IsStarted() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Started;
}

int NetDisplayPeer::GetScreenType() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_ScreenType;
}

bool NetDisplayPeer::IsWarpEnabled() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Warp;
}

std::vector<NetDisplayPeer::Line> NetDisplayPeer::GetLines() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Lines;
}

std::vector<NetDisplayPeer::Text> NetDisplayPeer::GetTexts() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Texts;
}

std::vector<std::string> NetDisplayPeer::GetConnections() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return std::vector<std::string>(m_Connections.begin(), m_Connections.end());
}

std::vector<std::string> NetDisplayPeer::GetCalls() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Calls;
}

void NetDisplayPeer::SetReply(std::string const &command, std::string const &reply)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Replies[command] = reply;
}

void NetDisplayPeer::SetNoReply(std::string const &command)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_NoReply.insert(command);
}

void NetDisplayPeer::SetSilent(std::string const &command)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Silent.insert(command);
}

void NetDisplayPeer::SetVersion(std::string const &version)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Options.Version = version;
}

void NetDisplayPeer::SetReportedSize(int width, int height)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_SizeScripted = true;
  m_ReportedWidth = width;
  m_ReportedHeight = height;
}

std::vector<std::string> NetDisplayPeer::SplitArguments(std::string const &text)
{
  return RunExecutable::SplitArguments(text);
}

bool NetDisplayPeer::DecodeBitmap(std::vector<uint8_t> const &file, Bitmap &bitmap)
{
  auto word = [&](size_t at)
  {
    return static_cast<int32_t>(uint32_t{file[at]} | (uint32_t{file[at + 1]} << 8) |
                                (uint32_t{file[at + 2]} << 16) | (uint32_t{file[at + 3]} << 24));
  };
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24 || file[29] != 0)
  {
    return false;
  }
  int32_t const offset = word(10), width = word(18), height = word(22);
  int64_t const rows = height < 0 ? -int64_t{height} : height;
  int64_t const stride = (int64_t{width} * 3 + 3) & ~int64_t{3};
  if (width <= 0 || rows <= 0 || offset < 54 || width > 65536 || rows > 65536 ||
      offset + stride * rows > static_cast<int64_t>(file.size()))
  {
    return false;
  }
  bitmap.Width = width;
  bitmap.Height = static_cast<int>(rows);
  bitmap.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(rows) * 3);
  for (int64_t y = 0; y < rows; ++y)
  {
    // Rows are stored bottom-up unless the height is negative.
    int64_t const source = height < 0 ? y : rows - 1 - y;
    std::memcpy(&bitmap.Pixels[static_cast<size_t>(y * width * 3)],
                &file[static_cast<size_t>(offset + source * stride)],
                static_cast<size_t>(width) * 3);
  }
  return true;
}

std::string NetDisplayPeer::RootFile(std::string const &name) const
{
  std::string::size_type const cut = name.find_last_of("\\/");
  std::string const last = cut == std::string::npos ? name : name.substr(cut + 1);
  // A NUL would cut the path short, to the root folder itself.
  if (last.empty() || last == "." || last == ".." || last.find('\0') != std::string::npos)
  {
    return "";
  }
  return m_Options.Root + last;
}

std::string NetDisplayPeer::Reply(std::string const &text)
{
  std::string out;
  SendNumber(out, static_cast<int32_t>(text.size()));
  return out + text;
}

void NetDisplayPeer::ClearScreen()
{
  m_Screen.assign(static_cast<size_t>(m_Options.Width) * static_cast<size_t>(m_Options.Height) * 3,
                  0);
  m_Pending = m_Screen;
}

void NetDisplayPeer::Blit(Bitmap const &bitmap, int left, int top)
{
  // The peer's corner may lie anywhere in int: positions are 64-bit.
  for (int y = 0; y < bitmap.Height; ++y)
  {
    int64_t const row = int64_t{top} + y;
    if (row < 0 || row >= m_Options.Height)
    {
      continue;
    }
    for (int x = 0; x < bitmap.Width; ++x)
    {
      int64_t const column = int64_t{left} + x;
      if (column >= 0 && column < m_Options.Width)
      {
        std::memcpy(&m_Pending[(static_cast<size_t>(row) * static_cast<size_t>(m_Options.Width) +
                                static_cast<size_t>(column)) *
                               3],
                    &bitmap.Pixels[(static_cast<size_t>(y) * bitmap.Width + x) * 3], 3);
      }
    }
  }
}

void NetDisplayPeer::ShowPending()
{
  m_Screen = m_Pending;
}

void NetDisplayPeer::DrawLine(uint32_t color, int x0, int y0, int x1, int y1)
{
  m_Lines.push_back({color, x0, y0, x1, y1});
  if (m_Lines.size() > MaxRecorded)
  {
    m_Lines.erase(m_Lines.begin());
  }
  // The peer's ends may lie anywhere in int: their differences are 64-bit.
  int64_t const dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  int64_t const steps = std::min<int64_t>(100000, std::max(std::abs(dx), std::abs(dy)));
  for (int64_t i = 0; i <= steps; ++i)
  {
    double const t = steps ? static_cast<double>(i) / static_cast<double>(steps) : 0.0;
    double const x = std::floor(x0 + t * static_cast<double>(dx) + 0.5);
    double const y = std::floor(y0 + t * static_cast<double>(dy) + 0.5);
    if (x >= 0 && y >= 0 && x < m_Options.Width && y < m_Options.Height)
    {
      uint8_t *p = &m_Screen[(static_cast<size_t>(y) * static_cast<size_t>(m_Options.Width) +
                              static_cast<size_t>(x)) *
                             3];
      p[0] = static_cast<uint8_t>(color);
      p[1] = static_cast<uint8_t>(color >> 8);
      p[2] = static_cast<uint8_t>(color >> 16);
    }
  }
}

bool NetDisplayPeer::ReadRootFile(std::string const &file, std::vector<uint8_t> &bytes,
                                  std::string &fault)
{
  std::error_code error;
  std::ifstream in;
  // Only a file: reading a folder throws.
  if (!file.empty() && std::filesystem::is_regular_file(file, error))
  {
    in.open(file, std::ios::binary);
  }
  if (!in.is_open())
  {
    fault = "Could not open file for reading " + file;
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  std::string const text = all.str();
  bytes.assign(text.begin(), text.end());
  return true;
}

bool NetDisplayPeer::WriteFile(std::string const &file, std::vector<uint8_t> const &bytes)
{
  if (file.empty())
  {
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<char const *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int NetDisplayPeer::Fail(int code, std::string const &text)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_LastError = text;
  return code;
}

int NetDisplayPeer::StartProgram(std::string const &program, std::string const &arguments,
                                 std::string const &folder, pid_t &pid)
{
  std::vector<std::string> words = SplitArguments(arguments);
  words.insert(words.begin(), program);
  std::vector<char *> argv;
  for (std::string &word : words)
  {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty())
  {
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  int const failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed)
  {
    return Fail(KVX_FAILED_TO_RUN_EXECUTABLE,
                "Could not start " + program + ": " + std::strerror(failed));
  }
  return 0;
}

bool NetDisplayPeer::HandleCall(remoting::Server::Call &call)
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.push_back(call.Method);
  }
  if (call.Object != remoting::NetDisplay::ObjectName)
  {
    call.Fault = "No remote object " + call.Object;
    return false;
  }
  std::string const &method = call.Method;
  remoting::Message &in = call.Arguments;
  remoting::Message &out = call.Results;
  auto bad = [&]
  {
    call.Fault = "Bad arguments for " + method;
    return false;
  };
  int32_t a = 0, b = 0, c = 0, d = 0;
  uint32_t color = 0;
  std::string text, second, third;
  std::vector<uint8_t> bytes;

  if (method == "GetVersion")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    out.AddText(m_Options.Version);
  }
  else if (method == "Start")
  {
    if (!in.ReadInt(a))
    {
      return bad();
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Started = true;
    m_ScreenType = a;
  }
  else if (method == "Stop")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Started = false;
  }
  else if (method == "ScreenClear")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    ClearScreen();
  }
  else if (method == "DisplayBitmaps")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    ShowPending();
  }
  else if (method == "SendBitmap")
  {
    Bitmap bitmap;
    if (!in.ReadBytes(bytes) || !in.ReadInt(a) || !in.ReadInt(b) || !in.ReadInt(c) ||
        !in.ReadInt(d) || !DecodeBitmap(bytes, bitmap))
    {
      return bad();
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    Blit(bitmap, a, b);
  }
  else if (method == "DrawLine")
  {
    if (!in.ReadUInt(color) || !in.ReadInt(a) || !in.ReadInt(b) || !in.ReadInt(c) || !in.ReadInt(d))
    {
      return bad();
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    DrawLine(color, a, b, c, d);
  }
  else if (method == "ShowMessage")
  {
    if (!in.ReadText(text) || !in.ReadUInt(color) || !in.ReadInt(a) || !in.ReadInt(b) ||
        !in.ReadInt(c))
    {
      return bad();
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Texts.push_back({text, color, a, b, c});
    if (m_Texts.size() > MaxRecorded)
    {
      m_Texts.erase(m_Texts.begin());
    }
  }
  else if (method == "DisplaySizeX" || method == "DisplaySizeY")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    int const width = m_SizeScripted ? m_ReportedWidth : m_Options.Width;
    int const height = m_SizeScripted ? m_ReportedHeight : m_Options.Height;
    out.AddUInt(static_cast<uint32_t>(method == "DisplaySizeX" ? width : height));
  }
  else if (method == "DisplayOffsetX" || method == "DisplayOffsetY")
  {
    out.AddInt(method == "DisplayOffsetX" ? m_Options.OffsetX : m_Options.OffsetY);
  }
  else if (method == "UploadFile" || method == "ChangeMesh")
  {
    if (!in.ReadBytes(bytes) || !in.ReadText(text))
    {
      return bad();
    }
    if (!WriteFile(RootFile(text), bytes))
    {
      call.Fault = "Could not write " + text;
      return false;
    }
  }
  else if (method == "DownloadFile")
  {
    if (!in.ReadText(text))
    {
      return bad();
    }
    if (!ReadRootFile(RootFile(text), bytes, call.Fault))
    {
      return false;
    }
    out.AddBytes(bytes);
  }
  else if (method == "StoreFile")
  {
    if (!in.ReadBytes(bytes) || !in.ReadText(text))
    {
      return bad();
    }
    // A relative path inside the root; anything else is refused.
    std::string relative = text;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::filesystem::path const path(relative);
    bool inside =
        !relative.empty() && !path.is_absolute() && relative.find(':') == std::string::npos;
    for (auto const &part : path)
    {
      inside = inside && part != "..";
    }
    int code = 0;
    if (!inside)
    {
      code = Fail(KVX_ACCESS_DENIED_IN_WRITING_FILE,
                  "Access denied: " + text + " lies outside the display's folder");
    }
    else
    {
      std::filesystem::path const target = std::filesystem::path(m_Options.Root) / path;
      std::error_code ignored;
      std::filesystem::create_directories(target.parent_path(), ignored);
      if (!WriteFile(target.string(), bytes))
      {
        code = Fail(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING, "Could not write " + text);
      }
    }
    out.AddInt(code);
  }
  else if (method == "EnableWarp" || method == "DisableWarp")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Warp = method == "EnableWarp";
    out.AddBool(true);
  }
  else if (method == "PlayMovie")
  {
    pid_t pid = 0;
    if (!in.ReadText(text) || !in.ReadText(second))
    {
      return bad();
    }
    if (StartProgram(text, second, "", pid) == 0)
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Processes[m_NextProcess++] = pid;
    }
  }
  else if (method == "StartExecutableAndWait")
  {
    if (!in.ReadText(text) || !in.ReadText(second) || !in.ReadText(third) || !in.ReadInt(a))
    {
      return bad();
    }
    pid_t pid = 0;
    int code = StartProgram(text, second, third, pid);
    if (code == 0)
    {
      // Real time: the peer is outside the system and its clock.
      int status = 0;
      auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, a));
      while (::waitpid(pid, &status, WNOHANG) == 0)
      {
        if (std::chrono::steady_clock::now() > end)
        {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, &status, 0);
          status = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      {
        code = Fail(KVX_FAILED_TO_RUN_EXECUTABLE,
                    text + " did not finish with status 0 within " + std::to_string(a) + " ms");
      }
    }
    out.AddInt(code);
  }
  else if (method == "StartExecutable")
  {
    if (!in.ReadText(text) || !in.ReadText(second) || !in.ReadText(third))
    {
      return bad();
    }
    pid_t pid = 0;
    int const code = StartProgram(text, second, third, pid);
    int number = 0;
    if (code == 0)
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      number = m_NextProcess++;
      m_Processes[number] = pid;
    }
    out.AddInt(code).AddInt(number);
  }
  else if (method == "IsProcessFinished" || method == "KillProcess")
  {
    if (!in.ReadInt(a))
    {
      return bad();
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    bool const known = m_Processes.count(a) || m_ExitStatus.count(a);
    if (!known)
    {
      call.Fault = "No process " + std::to_string(a);
      return false;
    }
    bool killed = false;
    if (m_Processes.count(a))
    {
      int status = 0;
      if (method == "KillProcess")
      {
        killed = ::kill(m_Processes[a], SIGKILL) == 0;
        ::waitpid(m_Processes[a], &status, 0);
      }
      if (method == "KillProcess" || ::waitpid(m_Processes[a], &status, WNOHANG) != 0)
      {
        m_ExitStatus[a] = status;
        m_Processes.erase(a);
      }
    }
    if (method == "KillProcess")
    {
      out.AddInt(0).AddBool(killed);
    }
    else
    {
      out.AddBool(m_Processes.count(a) == 0);
    }
  }
  else if (method == "GetLastErrorMessage")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    out.AddText(m_LastError);
  }
  else if (method == "GetLastException")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    out.AddBool(!m_LastError.empty()).AddText(m_LastError);
  }
  else
  {
    call.Fault = "No method " + method;
    return false;
  }
  return true;
}

void NetDisplayPeer::ServeSocket(remoting::Connection &connection, uint8_t first)
{
  size_t index = 0;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    index = m_FirstConnection + m_Connections.size();
    m_Connections.emplace_back();
    if (m_Connections.size() > MaxRecordedConnections)
    {
      m_Connections.pop_front();
      ++m_FirstConnection;
    }
  }
  std::string received;
  int pending = first;
  while (true)
  {
    std::string command;
    bool const read = ReadField(connection, pending, command, received);
    pending = -1;
    bool more = read && SocketCommand(connection, command, received, index);
    Record(index, received);
    if (!more)
    {
      return;
    }
  }
}

void NetDisplayPeer::Record(size_t index, std::string const &received)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (index >= m_FirstConnection)
  {
    m_Connections[index - m_FirstConnection] = received.substr(0, MaxRecordedBytes);
  }
}

bool NetDisplayPeer::SocketCommand(remoting::Connection &connection, std::string const &command,
                                   std::string &received, size_t index)
{
  int32_t n[7] = {};
  auto numbers = [&](int count)
  {
    for (int i = 0; i < count; ++i)
    {
      if (!ReadNumber(connection, n[i], received))
      {
        return false;
      }
    }
    return true;
  };
  std::string field, block;
  std::string reply = Reply("OK");

  if (command == "SetRemoteScreenType\n")
  {
    if (!numbers(1))
    {
      return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ScreenType = n[0];
  }
  else if (command == "Start\n" || command == "Stop\n")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Started = command == "Start\n";
  }
  else if (command == "Clear\n")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    ClearScreen();
  }
  else if (command == "DisplayBitmaps\n")
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    ShowPending();
  }
  else if (command == "DrawLine\n")
  {
    if (!numbers(7))
    {
      return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    DrawLine(Argb(n[0], n[1], n[2]), n[3], n[4], n[5], n[6]);
  }
  else if (command == "DrawText\n")
  {
    if (!ReadField(connection, -1, field, received) || !numbers(6))
    {
      return false;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Texts.push_back({Unwrapped(field), Argb(n[0], n[1], n[2]), n[3], n[4], n[5]});
    if (m_Texts.size() > MaxRecorded)
    {
      m_Texts.erase(m_Texts.begin());
    }
  }
  else if (command == "GetDisplaySize\n")
  {
    std::string size;
    std::lock_guard<std::mutex> lock(m_Mutex);
    SendNumber(size, m_SizeScripted ? m_ReportedWidth : m_Options.Width);
    SendNumber(size, m_SizeScripted ? m_ReportedHeight : m_Options.Height);
    reply = size + reply;
  }
  else if (command == "SendBitmap\r")
  {
    Bitmap bitmap;
    std::vector<uint8_t> bytes;
    if (!numbers(1) || n[0] < 0 || static_cast<uint32_t>(n[0]) > MaxField ||
        !ReadBlock(connection, static_cast<size_t>(n[0]), block, received) || !numbers(4))
    {
      return false;
    }
    bytes.assign(block.begin(), block.end());
    if (!DecodeBitmap(bytes, bitmap))
    {
      reply = Reply("ERROR Not a 24-bit bitmap\r\n");
    }
    else
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      Blit(bitmap, n[0], n[1]);
    }
  }
  else if (command == "UploadFile\r" || command == "ChangeMesh\r")
  {
    if (!ReadField(connection, -1, field, received) || !numbers(1) || n[0] < 0 ||
        static_cast<uint32_t>(n[0]) > MaxField ||
        !ReadBlock(connection, static_cast<size_t>(n[0]), block, received))
    {
      return false;
    }
    if (!WriteFile(RootFile(Unwrapped(field)), std::vector<uint8_t>(block.begin(), block.end())))
    {
      reply = Reply("ERROR Could not write " + Unwrapped(field) + "\r\n");
    }
  }
  else if (command == "DownloadFile\r")
  {
    if (!ReadField(connection, -1, field, received))
    {
      return false;
    }
    std::vector<uint8_t> bytes;
    std::string fault;
    ReadRootFile(RootFile(Unwrapped(field)), bytes, fault);
    // The answer is the file alone, without a reply text.
    reply.clear();
    SendNumber(reply, static_cast<int32_t>(bytes.size()));
    reply.append(bytes.begin(), bytes.end());
  }
  else
  {
    reply = Reply("ERROR Unknown command\r\n");
    Record(index, received);
    connection.Write(reply.data(), reply.size());
    return false;
  }

  bool silent = false, noReply = false;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto const scripted = m_Replies.find(command);
    if (scripted != m_Replies.end())
    {
      reply = (command == "GetDisplaySize\n" ? reply.substr(0, 8) : std::string()) +
              Reply(scripted->second);
    }
    silent = m_Silent.count(command) > 0;
    noReply = m_NoReply.count(command) > 0;
  }
  // A client that has its reply may look at what it sent at once.
  Record(index, received);
  if (silent)
  {
    // Until the client gives up or the peer stops.
    uint8_t byte = 0;
    while (connection.Read(&byte, 1))
    {
    }
    return false;
  }
  if (noReply)
  {
    return false;
  }
  return connection.Write(reply.data(), reply.size());
}
} // namespace kvx
