// The frames of the request/reply protocol that stands in for the .NET
// Remoting TCP channel. A call is "KVXR", a 32-bit length (most significant
// byte first) and a kvx::remoting::Message holding the object's name, the
// method's name and the arguments; the answer is "KVXA", a length and a
// message holding a success flag and then the results, or the fault's text.
// The first byte of a call, 'K', can never begin a command of the remote
// display's socket protocol (whose first byte is a short length), so a
// display program can serve both on one port.
#ifndef kvxRemotingFrame_h
#define kvxRemotingFrame_h

#include <cstddef>
#include <cstdint>

namespace kvx
{
namespace remoting
{
constexpr char CallMark[] = "KVXR";
constexpr char AnswerMark[] = "KVXA";
constexpr size_t MarkSize = 4;
// Longest frame accepted (bytes): a bigger length is a broken or hostile peer.
constexpr uint32_t MaxFrameSize = 256u * 1024u * 1024u;

inline void PutWord(uint8_t *at, uint32_t word)
{
  at[0] = static_cast<uint8_t>(word >> 24);
  at[1] = static_cast<uint8_t>(word >> 16);
  at[2] = static_cast<uint8_t>(word >> 8);
  at[3] = static_cast<uint8_t>(word);
}

inline uint32_t GetWord(uint8_t const *at)
{
  return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | at[3];
}
} // namespace remoting
} // namespace kvx

#endif
