#include "kvxTemporaryFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kvx
{
int CreateTemporaryFileBeside(std::string const &target, std::string &temporary)
{
  static std::atomic<unsigned> counter{0};
  if (target.empty())
  {
    errno = EINVAL;
    return -1;
  }
  // A name left by a crashed run of a process with the same id is skipped.
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    temporary = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    int const fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
    {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

bool MakeTemporaryFileBeside(std::string const &target, std::string &temporary)
{
  int const fd = CreateTemporaryFileBeside(target, temporary);
  if (fd < 0)
  {
    return false;
  }
  ::close(fd);
  return true;
}
} // namespace kvx
