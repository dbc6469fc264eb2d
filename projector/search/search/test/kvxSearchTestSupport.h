// Test support of the search engine: the collector of callback records (the
// callback has no user argument, so one collector per test process), a peer
// socket bound to a loopback address, and builders of settings, targets and jobs.
#ifndef kvxSearchTestSupport_h
#define kvxSearchTestSupport_h

#include "kvxLanscout.h"
#include "kvxSearchReplies.h"

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kvx
{
namespace lanscout
{
namespace test
{
struct Collected
{
  std::vector<std::vector<uint8_t>> Results;
  std::vector<int> Ends;
};

inline std::mutex CollectorMutex;
inline std::condition_variable CollectorChanged;
inline Collected CollectorState;

inline int Collect(int what, int status, void *record)
{
  std::lock_guard<std::mutex> lock(CollectorMutex);
  if (what == LANSCOUT_WHAT_RESULT)
  {
    auto const *r = static_cast<uint8_t const *>(record);
    CollectorState.Results.emplace_back(r, r + LANSCOUT_RESULT_SIZE);
  }
  else
    CollectorState.Ends.push_back(status);
  CollectorChanged.notify_all();
  return 0;
}

inline void ResetCollector()
{
  std::lock_guard<std::mutex> lock(CollectorMutex);
  CollectorState = {};
}

// Waits (real time) until the search ended `ends` times; a copy of what came.
inline Collected WaitForEnds(std::size_t ends, int seconds = 10)
{
  std::unique_lock<std::mutex> lock(CollectorMutex);
  CollectorChanged.wait_for(lock, std::chrono::seconds(seconds),
                            [&] { return CollectorState.Ends.size() >= ends; });
  return CollectorState;
}

inline Collected Snapshot()
{
  std::lock_guard<std::mutex> lock(CollectorMutex);
  return CollectorState;
}

inline uint32_t Address(char const *dotted)
{
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  return a.s_addr;
}

inline LanscoutSettings Settings(char const *local = "127.0.0.1", char const *mask = "255.0.0.0",
                                 uint16_t port = 0)
{
  LanscoutSettings s{};
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = Address(local);
  std::memcpy(s.LocalAddress, &a, 16);
  s.Mask = Address(mask);
  s.InitialTargets = 1024;
  return s;
}

inline ProjectorSearchTarget Target(char const *address, int port, char const *end = nullptr)
{
  ProjectorSearchTarget t{};
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = Address(address);
  std::memcpy(t.SocketAddress, &a, 16);
  if (end)
  {
    uint32_t e = Address(end);
    std::memcpy(t.SocketAddress + 8, &e, 4);
  }
  return t;
}

inline ProjectorSearchJob Job(int kind, std::vector<ProjectorSearchTarget> const &targets,
                              int waitMs = 500, int repeats = 9)
{
  ProjectorSearchJob job{};
  job.AcceptExtended = 1;
  job.Kind = kind;
  job.TargetCount = static_cast<int32_t>(targets.size());
  job.Targets = targets.data();
  job.WaitMilliseconds = waitMs;
  job.Repeats = repeats;
  job.Callback = Collect;
  return job;
}

// A UDP socket bound to a loopback address: the peer side of a test.
class Peer
{
public:
  explicit Peer(char const *address, int port = 0)
  {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = Address(address);
    bound_ = bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    socklen_t length = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &length);
    port_ = ntohs(a.sin_port);
    timeval tv{0, 20000};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~Peer() { close(fd_); }
  bool Bound() const { return bound_; }
  int Port() const { return port_; }
  int Fd() const { return fd_; }
  void SendTo(std::vector<uint8_t> const &bytes, int port, char const *to = "127.0.0.1")
  {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = Address(to);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&a), sizeof a);
  }

private:
  int fd_ = -1;
  int port_ = 0;
  bool bound_ = false;
};

// A reply of the ordinary form to sequence `sequence`.
inline std::vector<uint8_t> OrdinaryReply(uint16_t sequence, char const *address, uint32_t mark = 0,
                                          int8_t byte95 = 0)
{
  std::vector<uint8_t> r(256, 0);
  SearchReplies::PutMagic(r.data());
  r[4] = 0x21;
  SearchReplies::Put16(r.data(), 8, sequence);
  SearchReplies::Put32(r.data(), 16, mark);
  SearchReplies::Put32(r.data(), 20, 32);
  std::memcpy(r.data() + 32, address, std::strlen(address));
  r[95] = static_cast<uint8_t>(byte95);
  return r;
}

inline std::vector<uint8_t> ExtendedReply(char const *address)
{
  std::vector<uint8_t> r(256, 0);
  SearchReplies::PutMagic(r.data());
  r[4] = 0x5F;
  std::memcpy(r.data() + 20, address, std::strlen(address));
  std::memcpy(r.data() + 148, "LATE", 4);
  SearchReplies::Put32(r.data(), 180, 32);
  return r;
}
} // namespace test
} // namespace lanscout
} // namespace kvx

#endif
