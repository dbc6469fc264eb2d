// The reply test and the result codes of the projector protocol: whether a
// received frame is the awaited reply, an error reply (turned into -100 to
// -190 from its two error bytes) or some other frame, and the mapping of the
// communication library's transport states to result codes.
//
//   int verdict = kvx::helmlink::TestReply(frame, length, {0x22, 0x03});
//   // 0 the reply, 1 not the reply (keep waiting), else its code
#ifndef kvxProjectorReplies_h
#define kvxProjectorReplies_h

#include <cstdint>

namespace kvx
{
namespace helmlink
{
struct ExpectedReply
{
  std::uint8_t Id1;
  std::uint8_t Id2;
};

constexpr int ReplyMatches = 0;
constexpr int ReplyOther = 1;

// 0 the reply, 1 another frame, -100 to -190 an error reply; the reply 22 03
// to an input select whose first data byte is 0xFF gives -111. The reply's
// checksum is not tested.
int TestReply(std::uint8_t const *frame, int length, ExpectedReply expected);
// The code of an error reply's two bytes.
int ErrorReplyCode(int err1, int err2);
// The code of a transport state of the communication library.
int TransportCode(int state);
} // namespace helmlink
} // namespace kvx

#endif
