#include "kvxSearchResponder.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
namespace projsim
{
namespace
{
void Put32(std::vector<uint8_t> &b, std::size_t o, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b[o + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutText(std::vector<uint8_t> &b, std::size_t o, std::string const &text, std::size_t width)
{
  std::memcpy(b.data() + o, text.data(), text.size() < width ? text.size() : width);
}

bool Fail(std::string *error, std::string const &what)
{
  if (error)
    *error = what + ": " + std::strerror(errno);
  return false;
}
} // namespace

SearchResponder::SearchResponder(SearchResponderOptions options) : options_(std::move(options))
{
  in_addr first{};
  inet_pton(AF_INET, options_.FirstAddress.c_str(), &first);
  for (int i = 0; i < options_.Projectors; ++i)
  {
    addresses_.push_back(htonl(ntohl(first.s_addr) + static_cast<uint32_t>(i)));
    SearchProjector p;
    p.Form = options_.Form;
    p.Name = "PROJECTOR " + std::to_string(i + 1);
    projectors_.push_back(p);
  }
  requests_.assign(addresses_.size(), 0);
  followUps_.assign(addresses_.size(), 0);
}

SearchResponder::~SearchResponder()
{
  Stop();
}

std::string SearchResponder::Address(int projector) const
{
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = addresses_.at(static_cast<std::size_t>(projector));
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

uint32_t SearchResponder::BroadcastAddress() const
{
  // The simulated projectors' own network: the loopback one's broadcast, or
  // that of the /24 of the first address.
  uint32_t first = addresses_.empty() ? htonl(INADDR_LOOPBACK) : addresses_.front();
  uint32_t host = ntohl(first);
  return htonl((host >> 24) == 127 ? 0x7FFFFFFFu : (host | 0xFFu));
}

bool SearchResponder::Start(std::string *error)
{
  // Only the simulated addresses listen: unicast requests reach the socket
  // of the projector they name, broadcasts the one bound to the network's
  // broadcast address; nothing on another address is answered.
  listen_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (listen_ < 0)
    return Fail(error, "socket");
  int on = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in broadcast{};
  broadcast.sin_family = AF_INET;
  broadcast.sin_port = htons(static_cast<uint16_t>(options_.Port));
  broadcast.sin_addr.s_addr = BroadcastAddress();
  if (bind(listen_, reinterpret_cast<sockaddr *>(&broadcast), sizeof broadcast) != 0)
  {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &broadcast.sin_addr, text, sizeof text);
    return Fail(error, std::string("bind ") + text + ":" + std::to_string(options_.Port));
  }
  socklen_t length = sizeof broadcast;
  getsockname(listen_, reinterpret_cast<sockaddr *>(&broadcast), &length);
  port_ = ntohs(broadcast.sin_port);
  for (uint32_t address : addresses_)
  {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_port = htons(static_cast<uint16_t>(port_));
    own.sin_addr.s_addr = address;
    // Replies leave from the search port of the projector's own address.
    if (s >= 0)
      setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&own), sizeof own) != 0)
    {
      if (s >= 0)
        close(s);
      return Fail(error, "bind " + Address(static_cast<int>(replySockets_.size())));
    }
    replySockets_.push_back(s);
  }
  wake_ = eventfd(0, EFD_CLOEXEC);
  if (wake_ < 0)
    return Fail(error, "eventfd");
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void SearchResponder::Stop()
{
  if (thread_.joinable())
  {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(wake_, &one, sizeof one);
    thread_.join();
  }
  for (int s : replySockets_)
    close(s);
  replySockets_.clear();
  if (listen_ >= 0)
    close(listen_);
  if (wake_ >= 0)
    close(wake_);
  listen_ = wake_ = -1;
}

void SearchResponder::Set(int projector, SearchProjector const &settings)
{
  std::lock_guard<std::mutex> lock(mutex_);
  projectors_.at(static_cast<std::size_t>(projector)) = settings;
}

SearchProjector SearchResponder::Get(int projector) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return projectors_.at(static_cast<std::size_t>(projector));
}

int SearchResponder::Requests(int projector) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.at(static_cast<std::size_t>(projector));
}

int SearchResponder::FollowUps(int projector) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return followUps_.at(static_cast<std::size_t>(projector));
}

std::vector<uint8_t> SearchResponder::Reply(SearchProjector const &p, std::string const &address,
                                            uint8_t const *request)
{
  if (p.Form == SearchReplyForm::Silent)
    return {};
  std::vector<uint8_t> reply(256, 0);
  std::memcpy(reply.data(), "QZPJ", 4);
  reply[8] = request[8];
  reply[9] = request[9];
  uint32_t status = p.Form == SearchReplyForm::Busy ? 33 : 32;
  if (p.Form == SearchReplyForm::Extended)
  {
    reply[4] = 0x5F;
    Put32(reply, 16, p.Unchecked ? 8 : 0);
    PutText(reply, 20, address, 16);
    PutText(reply, 148, p.Name, 32);
    Put32(reply, 180, 32);
    return reply;
  }
  reply[4] = 0x21;
  Put32(reply, 16, p.Unchecked ? 8 : 0);
  Put32(reply, 20, status);
  PutText(reply, 32, address, 16);
  reply[91] = p.Flags91;
  reply[95] = static_cast<uint8_t>(p.Byte95);
  PutText(reply, 96, p.Name, 32);
  return reply;
}

void SearchResponder::Serve()
{
  std::vector<pollfd> fds;
  fds.push_back({wake_, POLLIN, 0});
  fds.push_back({listen_, POLLIN, 0});
  for (int r : replySockets_)
    fds.push_back({r, POLLIN, 0});
  for (;;)
  {
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
      return;
    if (fds[0].revents)
      return;
    for (std::size_t k = 1; k < fds.size(); ++k)
      if (fds[k].revents)
        Answer(fds[k].fd, k == 1 ? -1 : static_cast<int>(k - 2));
  }
}

void SearchResponder::Answer(int fd, int projector)
{
  uint8_t request[256] = {};
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  ssize_t n =
      recvfrom(fd, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
  if (n < 20 || std::memcmp(request, "QZPJ", 4) != 0 || request[4] != 0x11)
    return;
  bool followUp = request[16] == 5;
  // Projector -1: the broadcast socket, answered by every projector.
  for (std::size_t i = 0; i < addresses_.size(); ++i)
  {
    if (projector >= 0 && static_cast<int>(i) != projector)
      continue;
    SearchProjector p;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++(followUp ? followUps_ : requests_)[i];
      p = projectors_[i];
    }
    if (followUp)
      continue;
    std::vector<uint8_t> reply = Reply(p, Address(static_cast<int>(i)), request);
    for (int copy = 0; !reply.empty() && copy < p.Copies; ++copy)
      sendto(replySockets_[i], reply.data(), reply.size(), 0, reinterpret_cast<sockaddr *>(&from),
             sizeof from);
  }
}
} // namespace projsim
} // namespace kvx
