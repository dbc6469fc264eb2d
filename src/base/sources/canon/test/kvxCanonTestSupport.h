// Shared pieces of the Canon tests: a fresh temporary directory per test and
// an observer that records camera events (the bounded wait for other threads
// is kvx::testing::Eventually, kvxEventually.h).
#ifndef kvxCanonTestSupport_h
#define kvxCanonTestSupport_h

#include "kvxCanonEvents.h"
#include "kvxDirectoryInitializer.h"
#include "kvxTestSupport.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
// The system's temporary directory, of the test's own for its lifetime.
using FreshTempDirectory = ScopedTempDirectory;

// Records the kind of every camera event, with the 32-bit value its argument
// points to where it has one (-1 otherwise).
class RecordingObserver : public canon::Observer
{
public:
  void update(canon::Observable *, canon::CameraEvent *event) override
  {
    std::string const kind = event->kind();
    int64_t value = -1;
    if (event->argument() && kind != "EvfDataChanged")
    {
      value = *static_cast<uint32_t const *>(event->argument());
    }
    std::function<void(std::string const &)> hook;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Kinds.push_back(kind);
      m_Values.push_back(value);
      hook = m_Hook;
    }
    if (hook)
    {
      hook(kind);
    }
  }
  // Runs on the command thread for every event, after it was recorded.
  void SetHook(std::function<void(std::string const &)> hook)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Hook = std::move(hook);
  }
  std::vector<std::string> Kinds() const
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Kinds;
  }
  int Count(std::string const &kind) const
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    int n = 0;
    for (auto const &k : m_Kinds)
    {
      n += k == kind ? 1 : 0;
    }
    return n;
  }
  // The value of the last event of that kind, -1 when none.
  int64_t LastValue(std::string const &kind) const
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (size_t i = m_Kinds.size(); i-- > 0;)
    {
      if (m_Kinds[i] == kind)
      {
        return m_Values[i];
      }
    }
    return -1;
  }

private:
  mutable std::mutex m_Mutex;
  std::vector<std::string> m_Kinds;
  std::vector<int64_t> m_Values;
  std::function<void(std::string const &)> m_Hook;
};
} // namespace testing
} // namespace kvx

#endif
