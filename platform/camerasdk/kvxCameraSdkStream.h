#ifndef kvxCameraSdkStream_h
#define kvxCameraSdkStream_h

// What the simulator and the gphoto2 implementation share about the streams
// they hand out: the state of a file or memory stream, opening its file and
// writing to it. Internal to the camera SDK library.

#include "kvxCameraSdk.h"

#include <cstddef>
#include <string>

namespace kvx
{
namespace camerasdk
{
namespace stream
{
// A stream's state; a file stream closes its file when it goes.
struct StreamState
{
  StreamState() = default;
  StreamState(StreamState const &) = delete;
  StreamState &operator=(StreamState const &) = delete;
  ~StreamState();

  int Fd = -1;
  bool Memory = false;
  std::string Buffer;
  ProgressCallback Callback = nullptr;
  void *Context = nullptr;
};

// Opens `path` for a file stream with the SDK's disposition and access
// (`extraFlags` are added to the open flags); the file descriptor in `fd`,
// or the SDK code of the failure.
Error OpenStreamFile(char const *path, uint32_t disposition, uint32_t access, int extraFlags,
                     int &fd);

// Writes all of `data`, retrying interrupted writes; false on a failure.
bool WriteAll(int fd, char const *data, size_t size);
} // namespace stream
} // namespace camerasdk
} // namespace kvx

#endif
