// kvx::testing::ScopedEnvironment sets (or removes) environment variables for
// the length of a test and puts back what was there before.
//
//   kvx::testing::ScopedEnvironment env;
//   env.Set("KVX_WINDOW", "desktop"); env.Unset("DISPLAY");
#ifndef kvxScopedEnvironment_h
#define kvxScopedEnvironment_h

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvx
{
namespace testing
{
class ScopedEnvironment
{
public:
  ScopedEnvironment() = default;
  ScopedEnvironment(ScopedEnvironment const &) = delete;
  ScopedEnvironment &operator=(ScopedEnvironment const &) = delete;
  ~ScopedEnvironment()
  {
    // Newest first, so that a name set twice ends as it began.
    for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
    {
      if (it->second)
      {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      }
      else
      {
        unsetenv(it->first.c_str());
      }
    }
  }
  void Set(std::string const &name, std::string const &value)
  {
    Save(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void Unset(std::string const &name)
  {
    Save(name);
    unsetenv(name.c_str());
  }

private:
  void Save(std::string const &name)
  {
    char const *old = std::getenv(name.c_str());
    m_Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};
} // namespace testing
} // namespace kvx

#endif
