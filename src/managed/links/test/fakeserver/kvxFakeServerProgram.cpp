// A stand-in for the outside server programs, built under their names
// ("SerialPortsServer", "QuorvaneCameraServer", "PTZCamera") for the link
// tests. It listens on 127.0.0.1 at the port given as its only argument and
// speaks the frames of the link: the serial server opens every port
// ("OPENED") and echoes each DATA frame back; a camera server answers every
// command with "0,OK". KVX_FAKE_SERVER_LOG names a file that receives every
// frame, one a line; KVX_FAKE_SERVER_SILENT set leaves DATA unanswered. It
// ends by itself after 20 s without a client.
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{
std::mutex LogMutex;
std::atomic<int> Clients{0};

bool ReadExactly(int fd, char *buffer, size_t count)
{
  size_t got = 0;
  while (got < count)
  {
    ssize_t const n = ::recv(fd, buffer + got, count - got, 0);
    if (n <= 0)
    {
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

void SendFrame(int fd, std::string const &payload)
{
  char digits[8];
  std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(payload.size() + 4));
  std::string const frame = digits + payload;
  ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
}

void LogFrame(std::string const &frame)
{
  char const *file = std::getenv("KVX_FAKE_SERVER_LOG");
  if (!file)
  {
    return;
  }
  std::lock_guard<std::mutex> lock(LogMutex);
  if (FILE *f = std::fopen(file, "a"))
  {
    std::fprintf(f, "%s\n", frame.c_str());
    std::fclose(f);
  }
}

void Serve(int fd, bool serial)
{
  bool const silent = std::getenv("KVX_FAKE_SERVER_SILENT") != nullptr;
  for (;;)
  {
    char digits[5] = {};
    if (!ReadExactly(fd, digits, 4))
    {
      break;
    }
    unsigned length = 0;
    if (std::sscanf(digits, "%4x", &length) != 1 || length < 4)
    {
      break;
    }
    std::string frame(length, '\0');
    std::memcpy(frame.data(), digits, 4);
    if (!ReadExactly(fd, frame.data() + 4, length - 4))
    {
      break;
    }
    LogFrame(frame);
    if (!serial)
    {
      SendFrame(fd, ",0,OK");
      continue;
    }
    if (frame.compare(4, 6, ",OPEN,") == 0)
    {
      SendFrame(fd, ",OPENED," + frame.substr(10));
    }
    else if (frame.compare(4, 6, ",DATA,") == 0 && frame.size() >= 16 && !silent)
    {
      std::string const data = frame.substr(16);
      unsigned sum = 0;
      for (unsigned char c : data)
      {
        sum += c;
      }
      char header[16];
      std::snprintf(header, sizeof header, ",DATA,%02X,", sum % 256);
      SendFrame(fd, header + data);
    }
  }
  ::close(fd);
  --Clients;
}
} // namespace

int main(int argc, char **argv)
{
  if (argc < 2)
  {
    return 2;
  }
  std::string name = argv[0];
  std::string::size_type const slash = name.find_last_of('/');
  if (slash != std::string::npos)
  {
    name = name.substr(slash + 1);
  }
  bool const serial = name == "SerialPortsServer";

  int const listener = ::socket(AF_INET, SOCK_STREAM, 0);
  int const on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[1])));
  if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(listener, 8) != 0)
  {
    return 1;
  }
  int idle = 0;
  for (;;)
  {
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, 1000) <= 0)
    {
      idle = Clients.load() > 0 ? 0 : idle + 1;
      if (idle >= 20)
      {
        return 0;
      }
      continue;
    }
    int const client = ::accept(listener, nullptr, nullptr);
    if (client < 0)
    {
      continue;
    }
    idle = 0;
    ++Clients;
    std::thread(Serve, client, serial).detach();
  }
}
