// kvx::helmlink::CommunicationForwards hands the DDC/CI calls of the projector
// control library's callers on to the maker's communication library,
// unchanged, and gives its answer back. The library is loaded on the first
// forward from libHelmwire.so beside this library, and each function is found
// by its name (the maker's library is bound by ordinal on its own platform;
// the names are this platform's binding). A missing library or function
// answers NoFunction, as every function result does before it first ran.
//
//   int result = kvx::helmlink::CommunicationForwards::Get().Call("DdcCiGetList", words);
#ifndef kvxCommunicationForwards_h
#define kvxCommunicationForwards_h

#include <cstdint>
#include <mutex>
#include <string>

namespace kvx
{
namespace helmlink
{
class CommunicationForwards
{
public:
  // The answer when the library or the function is missing.
  static constexpr int NoFunction = -2;

  static CommunicationForwards &Get();

  // Every argument is passed as one machine word (an integer or a pointer).
  template <class... Words> int Call(char const *name, Words... words)
  {
    void *function = Find(name);
    if (!function)
    {
      return NoFunction;
    }
    return reinterpret_cast<int (*)(Words...)>(function)(words...);
  }

  // Loads the library from `path` from now on (the tests' stand-ins); an
  // empty path is the one beside this library.
  void Use(std::string const &path);

private:
  CommunicationForwards() = default;
  void *Find(char const *name);

  std::mutex m_Lock;
  std::string m_Path;
  void *m_Handle = nullptr;
  bool m_Tried = false;
};
} // namespace helmlink
} // namespace kvx

#endif
