// kvx::fuzz::ReplyTransport<T> is a byte transport T (a serial port or TCP
// communication of the drivers) that plays a device's side of a fuzz input:
// every send succeeds, and each receive takes the next chunk of
// kvx::fuzz::Replies() (one length byte and that many bytes, as much of it
// as the call asks for); an input used up answers nothing.
//
//   kvx::fuzz::Replies() = input.Rest;
//   auto *t = kvx::fuzz::ReplyTransport<kvx::SerialPortCommunication>::New();
#ifndef kvxFuzzReplyTransport_h
#define kvxFuzzReplyTransport_h

#include "kvxErrorCode.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kvx
{
namespace fuzz
{
// The device's side of the current input.
inline std::string_view &Replies()
{
  static std::string_view replies;
  return replies;
}

template <class Transport> class ReplyTransport : public Transport
{
public:
  static ReplyTransport *New() { return new ReplyTransport; }
  int Open() override
  {
    this->m_IsOpen = true;
    return KVX_SUCCESS;
  }
  int Close() override
  {
    this->m_IsOpen = false;
    return KVX_SUCCESS;
  }

protected:
  int SendDataInternal(unsigned char const *, int const &) override { return KVX_SUCCESS; }
  int ReceiveDataInternal(int const &count) override
  {
    this->m_NumBytesReceived = 0;
    std::string_view &replies = Replies();
    if (replies.empty() || count <= 0)
    {
      return KVX_WAITED_TOO_LONG;
    }
    std::size_t const length = static_cast<unsigned char>(replies[0]);
    std::string_view const chunk = replies.substr(1, length);
    replies.remove_prefix(std::min(replies.size(), length + 1));
    int const n = std::min({int(chunk.size()), count, this->m_ReceivedBufferSize});
    std::memcpy(this->m_ReceivedBuffer, chunk.data(), std::size_t(n));
    this->m_NumBytesReceived = n;
    return KVX_SUCCESS;
  }
};
} // namespace fuzz
} // namespace kvx

#endif
