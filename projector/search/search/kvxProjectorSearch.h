// kvx::lanscout::ProjectorSearch is one search object: bound to one local
// IPv4 adapter, it owns a UDP socket and a worker thread that sends the
// request to the job's targets in batches, reads the replies, hands each to
// the callback as a result record, resends to the targets that have not
// answered and reports the end of the search. The worker waits with poll on
// the socket and an eventfd per event (quit, stop, start, send), on the
// library's clock. A reply counts only when it comes from one of the job's
// targets or, for a broadcast search, from the adapter's network.
//
//   auto search = ProjectorSearch::Create(settings);  // null when refused
//   search->Start(job); ... search.reset();             // ends a running search
#ifndef kvxProjectorSearch_h
#define kvxProjectorSearch_h

#include "kvxLanscout.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvx
{
namespace lanscout
{
struct SearchTuning
{
  int NetTimeout = 1000;
  int WaitTimeout = 100;
  int StartWait = 100;
  int StartLoop = 5;
  int BatchCount = 10;
  int BatchInterval = 10;

  // The values under Software\VYRLANSCOUT\ of the current user, each
  // falling back to its default.
  static SearchTuning Read();
};

class ProjectorSearch
{
public:
  static std::unique_ptr<ProjectorSearch> Create(LanscoutSettings const &settings);
  ~ProjectorSearch();
  ProjectorSearch(ProjectorSearch const &) = delete;
  ProjectorSearch &operator=(ProjectorSearch const &) = delete;

  int Start(ProjectorSearchJob const &job);
  int Stop();

  bool Running() const { return running_; }
  uint16_t Sequence() const { return sequence_; }
  // The local port of the socket (the settings' port, or the one chosen).
  uint16_t LocalPort() const { return localPort_; }
  // Test hook: the sequence number of the next search, while none runs.
  void SetSequence(uint16_t sequence) { sequence_ = sequence; }

private:
  struct Entry
  {
    uint32_t Address; // network byte order
    uint16_t Port;    // network byte order
    uint32_t Replies;
  };

  explicit ProjectorSearch(LanscoutSettings const &settings);
  void Run();
  bool OpenSocket();
  void OnStart();
  void OnSend();
  void OnTimeout();
  void OnReadable();
  void End(int status);
  bool SendTo(uint8_t const *request, uint32_t address, uint16_t port);
  bool FromAllowedSender(uint32_t sender) const;
  int CountReply(uint32_t sender);
  void Deliver(uint8_t const *record);
  static void Signal(int fd);
  static void Drain(int fd);

  LanscoutSettings settings_;
  SearchTuning tuning_;
  uint32_t localAddress_ = 0;
  uint16_t localPort_ = 0;
  // quit, stop, start, send
  int events_[4] = {-1, -1, -1, -1};
  int socket_ = -1;
  std::atomic<bool> running_{false};
  std::atomic<uint16_t> sequence_{1};
  std::thread worker_;

  // The job and the table: written by Start only while no search runs, read
  // by the worker; the worker holds the lock except during callbacks.
  std::mutex mutex_;
  std::unique_lock<std::mutex> *held_ = nullptr;
  ProjectorSearchJob job_{};
  std::vector<Entry> table_;
  bool hadJob_ = false;

  // Worker state.
  uint8_t request_[128] = {};
  uint8_t followUp_[128] = {};
  int passesLeft_ = 0;
  std::size_t sendPosition_ = 0;
  std::size_t answered_ = 0;
  bool waitingAfterPass_ = false;
  uint32_t passEnd_ = 0;
};
} // namespace lanscout
} // namespace kvx

#endif
