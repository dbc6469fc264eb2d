// kvx::projsim::SimulatorServer serves simulated projectors on the LAN side:
// one process, one projector per loopback address from FirstAddress up
// (127.0.0.2, 127.0.0.3, ...), each on the same TCP port (7142 unless
// given; 0 lets the system choose a free one, then Port() tells it). One thread takes the
// connections, puts the frames together by their length field and answers them through the
// projector. Fault scripts: silence, error replies and standby (on the projector), a connection
// reset in the middle of an exchange (the next n frames are answered by a reset), and refused
// connections. With a picture folder each projector keeps there what it shows. Every connection
// and frame goes into the record (JSON lines; the newest RecordLines kept in memory, every one
// written to a file when given) and, with Print, to standard output as it arrives. No peer can
// hold the thread: connections are bounded in number, idle ones and those that stop mid-frame
// or stop reading are closed, replies never wait on a peer, and at the descriptor limit the
// listeners rest a moment.
//
//   kvx::projsim::SimulatorServer server({.Projectors = 2, .Port = 7142});
//   if (!server.Start(&error)) ...;
//   server.With(0, [](SimulatedProjector &p) { p.On = false; });
#ifndef kvxSimulatorServer_h
#define kvxSimulatorServer_h

#include "kvxSimulatedProjector.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvx
{
namespace projsim
{
struct SimulatorOptions
{
  int Projectors = 1;
  std::string FirstAddress = "127.0.0.2";
  int Port = 7142;
  std::string RecordPath;
  bool Print = false;
  // When set, projector n (from 1) keeps the last picture it was asked to
  // show as "<folder>/projector<n>.jpg", where the simulated cameras of the
  // calibration engine photograph it ("SimulatedProjectorPictures").
  std::string PictureFolder;
  // Connections served at once; further ones wait in the listen queue.
  int MaxConnections = 256;
  // A connection that sends nothing this long is closed, as is one whose
  // frame stays half-sent or whose replies stay unread this long.
  int IdleTimeoutMs = 600000;
  int StallTimeoutMs = 5000;
  // The lines of the record kept in memory (the newest); the file gets all.
  int RecordLines = 2000;
};

class SimulatorServer
{
public:
  explicit SimulatorServer(SimulatorOptions options);
  ~SimulatorServer();
  SimulatorServer(SimulatorServer const &) = delete;
  SimulatorServer &operator=(SimulatorServer const &) = delete;

  // Binds every projector's address and starts serving; false (with the
  // reason) when an address cannot be bound.
  bool Start(std::string *error = nullptr);
  void Stop();

  // Runs `change` on a projector while the server does not use it.
  void With(int projector, std::function<void(SimulatedProjector &)> const &change);
  // The next `count` frames to the projector are answered by a reset of
  // their connection instead of a reply.
  void ResetNextFrames(int projector, int count);
  // While refusing, connections to the projector are refused.
  void SetRefusing(int projector, bool refusing);

  std::string Address(int projector) const;
  int Port() const { return m_Options.Port; }
  // The record so far, one JSON object a line.
  std::vector<std::string> Record() const;
  // How many events of this kind ("connect", "frame", "reset", "close") the
  // projector had (all of them, not only the lines kept).
  int Count(int projector, std::string const &event) const;
  // Connections open now.
  int Connections() const;

private:
  struct Listener;
  struct Connection;

  void Serve();
  bool Bind(int projector, std::string *error);
  void Note(int projector, char const *event, Bytes const *bytes);
  void HandleFrames(Connection &connection);
  void Accept(int listener, int projector, long long now);
  void Read(Connection &connection, long long now);
  void Flush(Connection &connection, long long now);
  void CloseExpired(long long now);

  SimulatorOptions m_Options;
  mutable std::mutex m_Lock;
  std::vector<SimulatedProjector> m_Projectors;
  std::vector<int> m_Listeners;
  std::vector<int> m_Resets;
  std::vector<bool> m_Refusing;
  std::vector<Connection *> m_Connections;
  std::atomic<int> m_Open{0};
  std::deque<std::string> m_Record;
  std::map<std::pair<int, std::string>, int> m_Counts;
  // Accepting rests until then after the descriptor limit was met.
  long long m_AcceptAfter = 0;
  std::FILE *m_RecordFile = nullptr;
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
  long long m_Start = 0;
};

// Sends one frame to address:port and waits up to `timeoutMs` for one whole
// reply frame (by its length field); false with the reason when none came.
bool SendOneFrame(std::string const &address, int port, Bytes const &frame, int timeoutMs,
                  Bytes &reply, std::string &error);

std::string ToHex(Bytes const &bytes, char const *separator = "");
// Hex digits, blanks allowed between bytes; false for anything else.
bool FromHex(std::string const &text, Bytes &bytes);
} // namespace projsim
} // namespace kvx

#endif
