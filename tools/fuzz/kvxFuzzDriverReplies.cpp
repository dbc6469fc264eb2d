// Fuzz target: the reply readers of the projector drivers that take a reply
// as it came from the device: the Sanyo status and query replies, the
// Mitsubishi echo check, and the value bytes of a framed colour-engine answer
// read with their escapes (every value must come from inside the reply).
// Links: kvxDeviceInterface
#include "kvxByteDump.h"
#include "kvxFramedProjectorProtocol.h"
#include "kvxFuzzSupport.h"
#include "kvxMitsubishiProjector.h"
#include "kvxSanyoReplyRoutines.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
class FramedReply : public kvx::FramedProjectorProtocol
{
public:
  explicit FramedReply(std::string const &bytes)
  {
    m_ReplyLength = int(std::min(bytes.size(), sizeof m_Reply));
    std::memcpy(m_Reply, bytes.data(), static_cast<size_t>(m_ReplyLength));
  }
  // Reads words from `start` until the reply ends; positions only move on.
  void ReadAll(int start)
  {
    int position = start;
    int value = 0;
    while (ReadWord(position, value))
    {
      if (value < 0 || value > 0xFFFF || position > m_ReplyLength)
      {
        kvx::fuzz::Fail("a framed word read from beyond the reply or outside 16 bits");
      }
    }
  }

protected:
  int ExchangeFrame(std::string const &) override { return 0; }
  std::string FramedPeerAddress() const override { return "fuzz"; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const bytes(reinterpret_cast<char const *>(data), size);

  // The Sanyo readers see a zero-terminated reply of at most 100 bytes.
  char reply[101] = {};
  std::memcpy(reply, bytes.data(), std::min<size_t>(size, 100));
  kvx::sanyo::CheckError(reply);
  int value = -12345;
  if (kvx::sanyo::InterpretQueryResponse(reply, value) == 0 && (value < -99 || value > 999))
  {
    kvx::fuzz::Fail("a Sanyo query value that three digits cannot hold");
  }
  kvx::MitsubishiProjector::CheckError("00PP\r", reply);

  FramedReply framed(bytes);
  for (int start : {8, 10, 11, 12})
  {
    framed.ReadAll(start);
  }
  if (kvx::ByteDump(data, int(std::min<size_t>(size, 64))).size() != 4 * std::min<size_t>(size, 64))
  {
    kvx::fuzz::Fail("a byte dump that is not four characters a byte");
  }
  return 0;
}
