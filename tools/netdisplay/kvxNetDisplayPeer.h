// kvx::NetDisplayPeer stands in for the display program of a cluster
// computer: on one TCP port it serves both the remote display object
// "NetDisplay" (the request/reply protocol of platform/remoting) and the
// remote display socket protocol, drawing into a memory framebuffer. The
// connector tests run it in-process on a free loopback port; the tool
// kvxNetDisplay runs it on its own.
//
//   kvx::NetDisplayPeer::Options options;
//   options.Root = folder;                       // files and meshes land here
//   kvx::NetDisplayPeer peer(options);
//   std::string error;
//   peer.Start(error);                           // peer.GetPort(): the port
//
// The remote calls carry no authentication and may start programs, so the
// peer binds 127.0.0.1 unless given another address, starts programs only
// with posix_spawn from an argument vector (the text split at blanks, double
// quotes grouping), never through a shell, and keeps every file inside its
// root folder. Its waits are its own (real time), never kvx::Clock's.
#ifndef kvxNetDisplayPeer_h
#define kvxNetDisplayPeer_h

#include "kvxRemotingServer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kvx
{
class NetDisplayPeer
{
public:
  struct Options
  {
    std::string Address = "127.0.0.1";
    int Port = 0; // 0: a free port
    std::string Root;
    int Width = 1920;
    int Height = 1080;
    int OffsetX = 0;
    int OffsetY = 0;
    std::string Version;
  };
  struct Line
  {
    uint32_t Color; // 0xAARRGGBB
    int X0, Y0, X1, Y1;
  };
  struct Text
  {
    std::string Value;
    uint32_t Color;
    int X, Y, Size;
  };

  explicit NetDisplayPeer(Options options);
  ~NetDisplayPeer();
  NetDisplayPeer(NetDisplayPeer const &) = delete;
  NetDisplayPeer &operator=(NetDisplayPeer const &) = delete;

  bool Start(std::string &error);
  int GetPort() const { return m_Server.GetPort(); }
  void Stop();

  // What the screen shows: Width x Height pixels, blue, green, red.
  std::vector<uint8_t> GetScreen() const;
  bool IsStarted() const;
  int GetScreenType() const;
  bool IsWarpEnabled() const;
  // The latest 4096 lines and texts drawn.
  std::vector<Line> GetLines() const;
  std::vector<Text> GetTexts() const;
  // The bytes each socket-protocol connection sent, in order of arrival: the
  // last 256 connections, the first 4 MB of each.
  std::vector<std::string> GetConnections() const;
  // The remote methods called, in order.
  std::vector<std::string> GetCalls() const;

  // Test scripting of the socket protocol, by command word ("Clear\n"):
  // answer this reply text (after the display size for "GetDisplaySize\n"),
  // close without a reply, or keep the connection open without answering.
  void SetReply(std::string const &command, std::string const &reply);
  void SetNoReply(std::string const &command);
  void SetSilent(std::string const &command);
  void SetVersion(std::string const &version);
  // The size GetDisplaySize, DisplaySizeX and DisplaySizeY report from now on,
  // whatever the screen is: a display program that answers nonsense.
  void SetReportedSize(int width, int height);

  // Splits a program's argument text at blanks; double quotes group.
  static std::vector<std::string> SplitArguments(std::string const &text);

private:
  struct Bitmap
  {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Pixels; // top row first
  };
  static bool DecodeBitmap(std::vector<uint8_t> const &file, Bitmap &bitmap);
  // The file name inside the root: the last part of `name` only.
  std::string RootFile(std::string const &name) const;
  static std::string Reply(std::string const &text);

  bool HandleCall(remoting::Server::Call &call);
  void ServeSocket(remoting::Connection &connection, uint8_t first);
  // One command of the socket protocol; false ends the connection.
  bool SocketCommand(remoting::Connection &connection, std::string const &command,
                     std::string &received, size_t index);
  // Keeps what connection `index` has sent so far.
  void Record(size_t index, std::string const &received);

  void ClearScreen();
  void Blit(Bitmap const &bitmap, int left, int top);
  void ShowPending();
  void DrawLine(uint32_t color, int x0, int y0, int x1, int y1);
  // The file's bytes; false (fault set) when it cannot be read.
  bool ReadRootFile(std::string const &file, std::vector<uint8_t> &bytes, std::string &fault);
  bool WriteFile(std::string const &file, std::vector<uint8_t> const &bytes);
  int StartProgram(std::string const &program, std::string const &arguments,
                   std::string const &folder, pid_t &pid);
  int Fail(int code, std::string const &text);

  Options m_Options;
  remoting::Server m_Server;
  mutable std::mutex m_Mutex;
  std::vector<uint8_t> m_Screen;
  std::vector<uint8_t> m_Pending;
  bool m_Started = false;
  int m_ScreenType = 0;
  bool m_Warp = false;
  std::vector<Line> m_Lines;
  std::vector<Text> m_Texts;
  std::deque<std::string> m_Connections;
  size_t m_FirstConnection = 0; // the index of m_Connections.front()
  std::vector<std::string> m_Calls;
  std::map<std::string, std::string> m_Replies;
  std::set<std::string> m_NoReply;
  std::set<std::string> m_Silent;
  std::string m_LastError;
  bool m_SizeScripted = false;
  int m_ReportedWidth = 0, m_ReportedHeight = 0;
  std::map<int, pid_t> m_Processes;
  std::map<int, int> m_ExitStatus;
  int m_NextProcess = 1;
};
} // namespace kvx

#endif
