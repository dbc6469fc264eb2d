// The front end's binding of the projector control library Helmlink
// ("libHelmlink.so" in the program folder, by absolute path): each function
// is looked up at its first call. A library or function that cannot be
// found gives a message naming it and the result HelmlinkMissing; the
// process goes on.
//
//   int handle = kvx::frontend::Helmlink::CommDevOpen(1, "127.0.0.2", "7142", 1);
#ifndef kvxHelmlinkBinding_h
#define kvxHelmlinkBinding_h

#include <cstdint>
#include <string>

namespace kvx
{
namespace frontend
{
constexpr char const *HelmlinkFileName = "libHelmlink.so";
// The library or the function is missing (its message has been shown).
constexpr int HelmlinkMissing = -22;

class Helmlink
{
public:
  static int CommDevOpen(int type, char const *address, char const *second, int wait);
  static int CommDevClose(int handle);
  static int CommDevSetAckTimeout(int ms);
  static int GetRunningStatus(int handle, int *state, int *o2, int *o3, int *o4);
  static int GetGain(int handle, int item, int second, uint16_t *value, uint16_t *o5, uint16_t *o6,
                     int *o7);
  static int AnyCommand(int handle, uint8_t const *frame, int length, uint8_t *reply,
                        int *replyLength);
  // Forgets the library and every function found (the tests load it from
  // another folder).
  static void Unbind();
};
} // namespace frontend
} // namespace kvx

#endif
