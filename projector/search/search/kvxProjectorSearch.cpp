#include "kvxProjectorSearch.h"

#include "kvxLanscoutClock.h"
#include "kvxRegistry.h"
#include "kvxSearchReplies.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
namespace lanscout
{
namespace
{
constexpr char TuningKey[] = "Software\\VYRLANSCOUT";
enum
{
  Quit,
  StopEvent,
  StartEvent,
  SendEvent
};

int ReadTuning(char const *name, int fallback)
{
  uint32_t value = 0;
  if (!platform::Registry::ReadDword(platform::Hive::CurrentUser, TuningKey, name, value))
    return fallback;
  return static_cast<int>(value);
}

bool IsFilterKind(int kind)
{
  switch (kind)
  {
  case 0x30:
  case 0x31:
  case 0x40:
  case 0x41:
  case 0x60:
  case 0x61:
  case 0x70:
  case 0x71:
    return true;
  default:
    return false;
  }
}

uint32_t AddressOf(uint8_t const *socketAddress, std::size_t offset)
{
  uint32_t a = 0;
  std::memcpy(&a, socketAddress + offset, 4);
  return a;
}
} // namespace

SearchTuning SearchTuning::Read()
{
  SearchTuning t;
  t.NetTimeout = ReadTuning("TIMEOUT_SRCH_NETTMO", t.NetTimeout);
  t.WaitTimeout = ReadTuning("TIMEOUT_SRCH_WAITTMO", t.WaitTimeout);
  t.StartWait = ReadTuning("TIMEOUT_SRCH_STARTWAIT", t.StartWait);
  t.StartLoop = ReadTuning("TIMEOUT_SRCH_STARTLOOP", t.StartLoop);
  t.BatchCount = ReadTuning("TIMEOUT_SRCH_BATCHNUM", t.BatchCount);
  t.BatchInterval = ReadTuning("TIMEOUT_SRCH_BATCHINT", t.BatchInterval);
  // A batch of no target would never end a pass.
  if (t.BatchCount < 1)
    t.BatchCount = 1;
  return t;
}

std::unique_ptr<ProjectorSearch> ProjectorSearch::Create(LanscoutSettings const &settings)
{
  uint32_t address = ntohl(AddressOf(settings.LocalAddress, 4));
  uint32_t mask = ntohl(settings.Mask);
  uint32_t host = address & ~mask;
  if (host == 0 || host == ~mask)
    return nullptr;
  std::unique_ptr<ProjectorSearch> search(new ProjectorSearch(settings));
  for (int &fd : search->events_)
  {
    fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
      return nullptr;
  }
  if (!search->OpenSocket())
    return nullptr;
  search->worker_ = std::thread([s = search.get()] { s->Run(); });
  return search;
}

ProjectorSearch::ProjectorSearch(LanscoutSettings const &settings)
    : settings_(settings), tuning_(SearchTuning::Read())
{
  localAddress_ = AddressOf(settings.LocalAddress, 4);
  table_.reserve(settings.InitialTargets > 0 ? static_cast<std::size_t>(settings.InitialTargets)
                                             : 0);
}

ProjectorSearch::~ProjectorSearch()
{
  if (worker_.joinable())
  {
    Signal(events_[Quit]);
    worker_.join();
  }
  if (socket_ >= 0)
    close(socket_);
  for (int fd : events_)
    if (fd >= 0)
      close(fd);
}

bool ProjectorSearch::OpenSocket()
{
  socket_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (socket_ < 0)
    return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  std::memcpy(&local.sin_port, settings_.LocalAddress + 2, 2);
  local.sin_addr.s_addr = localAddress_;
  int on = 1;
  if (bind(socket_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
      setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
    return false;
  socklen_t length = sizeof local;
  getsockname(socket_, reinterpret_cast<sockaddr *>(&local), &length);
  localPort_ = ntohs(local.sin_port);
  SearchReplies::PutMagic(request_);
  request_[4] = 0x11;
  SearchReplies::Put16(request_, 8, 1);
  return true;
}

void ProjectorSearch::Signal(int fd)
{
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
}

void ProjectorSearch::Drain(int fd)
{
  uint64_t value = 0;
  [[maybe_unused]] ssize_t n = read(fd, &value, sizeof value);
}

int ProjectorSearch::Start(ProjectorSearchJob const &job)
{
  if (job.TargetCount <= 0 || job.TargetCount > LANSCOUT_MAX_TARGETS || job.Targets == nullptr)
    return 0;
  for (int i = 0; running_ && i < tuning_.StartLoop; ++i)
    LanscoutClock::Sleep(tuning_.StartWait);
  if (running_)
    return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = true;
  std::vector<Entry> table;
  for (int i = 0; i < job.TargetCount; ++i)
  {
    uint8_t const *t = job.Targets[i].SocketAddress;
    uint16_t port = 0;
    std::memcpy(&port, t + 2, 2);
    uint32_t first = AddressOf(t, 4);
    if (job.Kind != LANSCOUT_KIND_RANGE)
    {
      table.push_back({first, port, 0});
      continue;
    }
    uint32_t start = ntohl(first), end = ntohl(AddressOf(t, 8));
    // Reversed ranges and ranges of more than 256 addresses give nothing.
    if (end < start || end - start >= LANSCOUT_MAX_TARGETS)
      continue;
    for (uint64_t a = start; a <= end; ++a)
      table.push_back({htonl(static_cast<uint32_t>(a)), port, 0});
  }
  if (table.empty())
  {
    running_ = false;
    return 0;
  }
  job_ = job;
  job_.Targets = nullptr;
  table_ = std::move(table);
  hadJob_ = true;
  answered_ = 0;
  waitingAfterPass_ = false;
  Signal(events_[StartEvent]);
  return 1;
}

int ProjectorSearch::Stop()
{
  if (running_)
    Signal(events_[StopEvent]);
  return 1;
}

void ProjectorSearch::Run()
{
  std::unique_lock<std::mutex> lock(mutex_);
  held_ = &lock;
  for (;;)
  {
    pollfd fds[5] = {};
    int const order[5] = {events_[Quit], events_[StopEvent], events_[StartEvent], socket_,
                          events_[SendEvent]};
    for (int i = 0; i < 5; ++i)
    {
      fds[i].fd = order[i];
      fds[i].events = POLLIN;
    }
    int timeout = waitingAfterPass_ ? tuning_.WaitTimeout : -1;
    lock.unlock();
    int ready = LanscoutClock::Poll(fds, 5, timeout);
    lock.lock();
    if (ready < 0)
    {
      if (errno == EINTR)
        continue;
      if (running_)
        End(-1);
      break;
    }
    if (ready == 0)
    {
      OnTimeout();
      continue;
    }
    if (fds[0].revents)
    {
      if (running_)
        End(1);
      break;
    }
    if (fds[1].revents)
    {
      Drain(events_[StopEvent]);
      if (running_)
        End(1);
    }
    else if (fds[2].revents)
    {
      Drain(events_[StartEvent]);
      OnStart();
    }
    else if (fds[3].revents)
      OnReadable();
    else if (fds[4].revents)
    {
      Drain(events_[SendEvent]);
      OnSend();
    }
  }
  held_ = nullptr;
}

void ProjectorSearch::OnStart()
{
  if (!running_)
    return;
  passesLeft_ = job_.Repeats + 1;
  SearchReplies::Put16(request_, 8, sequence_);
  SearchReplies::Put16(request_, 10, 0x0070);
  SearchReplies::Put32(request_, 12, LanscoutClock::Now());
  int kind = job_.Kind == LANSCOUT_KIND_RANGE ? LANSCOUT_KIND_SINGLE : job_.Kind;
  SearchReplies::Put32(request_, 16, static_cast<uint32_t>(kind));
  std::memset(request_ + 64, 0, 64);
  if (IsFilterKind(job_.Kind))
    std::memcpy(request_ + 64, job_.Filter, sizeof job_.Filter);
  answered_ = 0;
  sendPosition_ = 0;
  waitingAfterPass_ = false;
  std::memcpy(followUp_, request_, sizeof request_);
  SearchReplies::Put32(followUp_, 16, LANSCOUT_KIND_FOLLOW_UP);
  Signal(events_[SendEvent]);
}

bool ProjectorSearch::SendTo(uint8_t const *request, uint32_t address, uint16_t port)
{
  pollfd writable{socket_, POLLOUT, 0};
  if (LanscoutClock::Poll(&writable, 1, tuning_.NetTimeout) <= 0)
    return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = port;
  to.sin_addr.s_addr = address;
  return sendto(socket_, request, SearchReplies::RequestSize, 0, reinterpret_cast<sockaddr *>(&to),
                sizeof to) == static_cast<ssize_t>(SearchReplies::RequestSize);
}

void ProjectorSearch::OnSend()
{
  if (!running_)
    return;
  for (int n = 0; n < tuning_.BatchCount && sendPosition_ < table_.size(); ++n, ++sendPosition_)
  {
    Entry const &e = table_[sendPosition_];
    if (e.Replies == 0)
      SendTo(request_, e.Address, e.Port);
  }
  if (sendPosition_ < table_.size())
  {
    held_->unlock();
    LanscoutClock::Sleep(tuning_.BatchInterval);
    held_->lock();
    Signal(events_[SendEvent]);
    return;
  }
  --passesLeft_;
  passEnd_ = LanscoutClock::Now();
  waitingAfterPass_ = true;
}

void ProjectorSearch::OnTimeout()
{
  if (!running_ || !waitingAfterPass_ ||
      static_cast<int32_t>(LanscoutClock::Now() - passEnd_) < job_.WaitMilliseconds)
    return;
  if (passesLeft_ > 0)
  {
    waitingAfterPass_ = false;
    sendPosition_ = 0;
    Signal(events_[SendEvent]);
    return;
  }
  if (job_.Kind != LANSCOUT_KIND_BROADCAST && job_.Kind != LANSCOUT_KIND_RANGE)
  {
    std::vector<uint32_t> silent;
    for (Entry const &e : table_)
      if (e.Replies == 0)
        silent.push_back(e.Address);
    for (uint32_t address : silent)
    {
      uint8_t record[SearchReplies::ReplySize];
      SearchReplies::ReadSilent(job_.Kind, address, record);
      Deliver(record);
    }
  }
  End(0);
}

bool ProjectorSearch::FromAllowedSender(uint32_t sender) const
{
  if (!hadJob_)
    return false;
  if (job_.Kind == LANSCOUT_KIND_BROADCAST)
    return (sender & settings_.Mask) == (localAddress_ & settings_.Mask);
  for (Entry const &e : table_)
    if (e.Address == sender)
      return true;
  return false;
}

int ProjectorSearch::CountReply(uint32_t sender)
{
  int first = 0;
  for (Entry &e : table_)
    if (e.Address == sender)
    {
      if (e.Replies++ == 0)
      {
        ++answered_;
        ++first;
      }
    }
  return first;
}

void ProjectorSearch::OnReadable()
{
  uint8_t reply[SearchReplies::ReplySize] = {};
  sockaddr_in from{};
  socklen_t length = sizeof from;
  ssize_t n =
      recvfrom(socket_, reply, sizeof reply, 0, reinterpret_cast<sockaddr *>(&from), &length);
  if (n < 0)
    return;
  uint32_t sender = from.sin_addr.s_addr;
  if (sender == localAddress_ || !SearchReplies::HasMagic(reply, static_cast<std::size_t>(n)) ||
      !FromAllowedSender(sender))
    return;
  bool extended = SearchReplies::IsExtended(reply, job_.AcceptExtended == 1);
  // A reply speaks for the address it came from: one naming another is
  // refused, and the record carries the sender's.
  if (SearchReplies::NamesOtherAddress(reply, extended, sender))
    return;
  auto deliver = [&]
  {
    uint8_t record[SearchReplies::ReplySize];
    if (extended)
      SearchReplies::ReadExtended(reply, record);
    else
      SearchReplies::ReadOrdinary(reply, record);
    SearchReplies::PutAddress(record, sender);
    Deliver(record);
  };
  if (extended)
  {
    if (SearchReplies::Get32(reply, 16) != SearchReplies::UncheckedMark &&
        job_.Kind != LANSCOUT_KIND_BROADCAST)
      CountReply(sender);
    deliver();
  }
  else if (SearchReplies::Get32(reply, 16) == SearchReplies::UncheckedMark)
  {
    deliver();
  }
  else
  {
    if (SearchReplies::Get16(reply, 8) != sequence_)
      return;
    if (job_.Kind == LANSCOUT_KIND_BROADCAST)
    {
      deliver();
      if (running_)
        SendTo(followUp_, sender, from.sin_port);
    }
    else
    {
      bool first = CountReply(sender) > 0;
      if (first || static_cast<int8_t>(reply[95]) >= 2)
        deliver();
    }
  }
  if (running_ && job_.Kind != LANSCOUT_KIND_BROADCAST && answered_ >= table_.size())
    End(0);
}

void ProjectorSearch::Deliver(uint8_t const *record)
{
  ProjectorSearchCallback callback = job_.Callback;
  if (callback == nullptr)
    return;
  held_->unlock();
  callback(LANSCOUT_WHAT_RESULT, 0, const_cast<uint8_t *>(record));
  held_->lock();
}

void ProjectorSearch::End(int status)
{
  Drain(events_[SendEvent]);
  waitingAfterPass_ = false;
  uint16_t next = static_cast<uint16_t>(sequence_ + 1);
  sequence_ = next == 0 ? 1 : next;
  ProjectorSearchCallback callback = job_.Callback;
  running_ = false;
  if (callback == nullptr)
    return;
  held_->unlock();
  callback(LANSCOUT_WHAT_END, status, nullptr);
  held_->lock();
}
} // namespace lanscout
} // namespace kvx
