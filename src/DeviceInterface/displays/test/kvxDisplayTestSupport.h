// Fixed monitor lists for the display tests, cleared when the scope ends.
#ifndef kvxDisplayTestSupport_h
#define kvxDisplayTestSupport_h

#include "kvxMonitors.h"

#include <vector>

namespace kvx
{
namespace testing
{
class ScopedMonitors
{
public:
  explicit ScopedMonitors(std::vector<platform::MonitorInfo> const &list)
  {
    platform::Monitors::SetTestList(list);
  }
  ~ScopedMonitors() { platform::Monitors::ClearTestList(); }
  ScopedMonitors(ScopedMonitors const &) = delete;
  ScopedMonitors &operator=(ScopedMonitors const &) = delete;
};

inline platform::MonitorInfo Monitor(int l, int t, int r, int b, char const *key,
                                     bool fails = false)
{
  return platform::MonitorInfo{platform::Rect{l, t, r, b}, key, key, fails};
}
} // namespace testing
} // namespace kvx

#endif
