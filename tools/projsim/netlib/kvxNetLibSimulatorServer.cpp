#include "kvxNetLibSimulatorServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kvx
{
namespace projsim
{
namespace
{
constexpr std::size_t MaxLine = 256;

struct Peer
{
  int Socket = -1;
  std::string Received;
  std::chrono::steady_clock::time_point LastHeard;
};

void SendAll(int s, std::string const &text)
{
  std::size_t sent = 0;
  while (sent < text.size())
  {
    ssize_t n = ::send(s, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
    {
      if (n < 0 && errno == EINTR)
      {
        continue;
      }
      return;
    }
    sent += static_cast<std::size_t>(n);
  }
}
} // namespace

NetLibSimulatorServer::NetLibSimulatorServer(NetLibProjector projector)
    : m_Projector(std::move(projector))
{
}

NetLibSimulatorServer::~NetLibSimulatorServer()
{
  Stop();
}

bool NetLibSimulatorServer::Start(std::string const &address, int port, std::string *error)
{
  auto fail = [&](char const *what)
  {
    if (error)
    {
      *error = std::string(what) + ": " + std::strerror(errno);
    }
    Stop();
    return false;
  };
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1)
  {
    errno = EINVAL;
    return fail("bad address");
  }
  m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  if (m_Listener < 0 || ::setsockopt(m_Listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(m_Listener, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0 ||
      ::listen(m_Listener, MaxPeers) != 0)
  {
    return fail("cannot listen");
  }
  socklen_t length = sizeof where;
  ::getsockname(m_Listener, reinterpret_cast<sockaddr *>(&where), &length);
  m_Port = ntohs(where.sin_port);
  if (::pipe2(m_Wake, O_CLOEXEC) != 0)
  {
    return fail("cannot make the wake pipe");
  }
  m_Quit = false;
  m_Thread = std::thread([this] { Run(); });
  return true;
}

void NetLibSimulatorServer::Stop()
{
  m_Quit = true;
  if (m_Thread.joinable())
  {
    char c = 'q';
    (void)!::write(m_Wake[1], &c, 1);
    m_Thread.join();
  }
  for (int *fd : {&m_Listener, &m_Wake[0], &m_Wake[1]})
  {
    if (*fd >= 0)
    {
      ::close(*fd);
      *fd = -1;
    }
  }
}

void NetLibSimulatorServer::DropPeers()
{
  m_Drop = true;
  char c = 'd';
  (void)!::write(m_Wake[1], &c, 1);
  for (int i = 0; i < 500 && m_Drop && m_Thread.joinable(); ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void NetLibSimulatorServer::Run()
{
  using Clock = std::chrono::steady_clock;
  std::vector<Peer> peers;
  auto drop = [&](std::size_t k)
  {
    ::close(peers[k].Socket);
    peers.erase(peers.begin() + static_cast<std::ptrdiff_t>(k));
  };
  while (!m_Quit)
  {
    if (m_Drop)
    {
      while (!peers.empty())
      {
        drop(0);
      }
      m_Drop = false;
    }
    std::vector<pollfd> fds;
    fds.push_back({m_Wake[0], POLLIN, 0});
    fds.push_back({m_Listener, POLLIN, 0});
    for (Peer const &peer : peers)
    {
      fds.push_back({peer.Socket, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), 200) < 0 && errno != EINTR)
    {
      return;
    }
    if (fds[0].revents & POLLIN)
    {
      char c = 0;
      (void)!::read(m_Wake[0], &c, 1);
      continue;
    }
    if (fds[1].revents & POLLIN)
    {
      int s = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (s >= 0 && static_cast<int>(peers.size()) >= MaxPeers)
      {
        ::close(s);
      }
      else if (s >= 0)
      {
        peers.push_back({s, std::string(), Clock::now()});
      }
    }
    // From the back, so that dropping a peer keeps the others' indices.
    for (std::size_t k = peers.size(); k-- > 0;)
    {
      short const events = k + 2 < fds.size() ? fds[k + 2].revents : 0;
      Peer &peer = peers[k];
      if (!(events & (POLLIN | POLLHUP | POLLERR)))
      {
        if (Clock::now() - peer.LastHeard > std::chrono::milliseconds(IdleMs))
        {
          drop(k);
        }
        continue;
      }
      char buffer[512];
      ssize_t got = ::recv(peer.Socket, buffer, sizeof buffer, 0);
      if (got <= 0)
      {
        drop(k);
        continue;
      }
      peer.LastHeard = Clock::now();
      peer.Received.append(buffer, static_cast<std::size_t>(got));
      std::size_t end;
      while ((end = peer.Received.find('\n')) != std::string::npos)
      {
        std::string line = peer.Received.substr(0, end);
        peer.Received.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
        {
          line.pop_back();
        }
        std::string reply;
        {
          std::lock_guard<std::mutex> lock(m_Lock);
          reply = m_Projector.Answer(line);
        }
        if (!m_Silent)
        {
          SendAll(peer.Socket, reply + "\n");
        }
      }
      if (peer.Received.size() > MaxLine)
      {
        drop(k);
      }
    }
  }
  while (!peers.empty())
  {
    drop(0);
  }
}
} // namespace projsim
} // namespace kvx
