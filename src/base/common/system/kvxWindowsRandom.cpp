#include "kvxWindowsRandom.h"

namespace kvx
{
WindowsRandom &WindowsRandom::Shared()
{
  // The runtime keeps its generator's state per thread.
  thread_local WindowsRandom generator;
  return generator;
}
} // namespace kvx
