#include "kvxCameraSdk.h"
#include "kvxCameraSdkChoice.h"
#include "kvxCameraSdkStream.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace kvx
{
namespace camerasdk
{
namespace
{
std::atomic<CameraSdk *> g_Installed{nullptr};

// The setting "CameraSdk" picks real cameras (gphoto2) or the simulator;
// without a camera the process talks to an empty simulator and the camera
// code finds no camera and says so. The chosen one is never destroyed:
// camera objects released at exit may still call it.
CameraSdk &DefaultSdk()
{
  return ChosenCameraSdk();
}
} // namespace

CameraSdk &GetCameraSdk()
{
  CameraSdk *sdk = g_Installed.load(std::memory_order_acquire);
  return sdk ? *sdk : DefaultSdk();
}

void SetCameraSdk(CameraSdk *sdk)
{
  g_Installed.store(sdk, std::memory_order_release);
}

namespace stream
{
StreamState::~StreamState()
{
  if (Fd >= 0)
  {
    ::close(Fd);
  }
}

Error OpenStreamFile(char const *path, uint32_t disposition, uint32_t access, int extraFlags,
                     int &fd)
{
  fd = -1;
  int flags = access == AccessRead ? O_RDONLY : O_RDWR;
  if (disposition == FileCreateAlways)
  {
    flags |= O_CREAT | O_TRUNC;
  }
  else if (disposition != FileOpenExisting)
  {
    return ErrInvalidParameter;
  }
  fd = ::open(path, flags | O_CLOEXEC | extraFlags, 0600);
  if (fd < 0)
  {
    return errno == ENOENT ? ErrFileNotFound : ErrFileIo;
  }
  return ErrOk;
}

bool WriteAll(int fd, char const *data, size_t size)
{
  while (size > 0)
  {
    ssize_t const n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR)
    {
      continue;
    }
    if (n <= 0)
    {
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}
} // namespace stream
} // namespace camerasdk
} // namespace kvx
