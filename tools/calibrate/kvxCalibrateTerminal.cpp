#include "kvxCalibrateTerminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace kvx
{
namespace calibrate
{
namespace
{
std::FILE *Own = nullptr;
// With --verbose: standard output is a pipe whose bytes a thread copies to
// the log and to the terminal.
std::thread Copier;

bool WriteAll(int const &fd, char const *bytes, size_t size)
{
  while (size > 0)
  {
    ssize_t const n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR)
    {
      continue;
    }
    if (n <= 0)
    {
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
} // namespace

bool Terminal::Open(std::string const &log, bool const &verbose, std::string &problem)
{
  std::fflush(stdout);
  int const file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0)
  {
    problem = log + ": " + std::strerror(errno);
    return false;
  }
  int const terminal = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  int pipeFds[2] = {-1, -1};
  if (terminal < 0 || (verbose && ::pipe2(pipeFds, O_CLOEXEC) != 0))
  {
    problem = std::string("standard output: ") + std::strerror(errno);
    ::close(file);
    if (terminal >= 0)
    {
      ::close(terminal);
    }
    return false;
  }
  if (!verbose)
  {
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    Own = ::fdopen(terminal, "w");
    return true;
  }
  ::dup2(pipeFds[1], STDOUT_FILENO);
  ::close(pipeFds[1]);
  Copier = std::thread(
      [from = pipeFds[0], file, terminal]()
      {
        char buffer[8192];
        for (;;)
        {
          ssize_t const n = ::read(from, buffer, sizeof buffer);
          if (n < 0 && errno == EINTR)
          {
            continue;
          }
          if (n <= 0)
          {
            break;
          }
          WriteAll(file, buffer, static_cast<size_t>(n));
          WriteAll(terminal, buffer, static_cast<size_t>(n));
        }
        ::close(from);
        ::close(file);
        ::close(terminal);
      });
  // Both kinds of line go through the pipe, so they keep their order.
  Own = stdout;
  return true;
}

std::FILE *Terminal::Out()
{
  return Own ? Own : stdout;
}

void Terminal::Close()
{
  std::fflush(stdout);
  if (Own && Own != stdout)
  {
    std::fflush(Own);
  }
  if (Copier.joinable())
  {
    // The pipe's last writer goes; a late line of a library thread then
    // goes nowhere rather than to a file opened in its place.
    int const null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0)
    {
      ::dup2(null, STDOUT_FILENO);
      ::close(null);
    }
    Copier.join();
  }
}
} // namespace calibrate
} // namespace kvx
