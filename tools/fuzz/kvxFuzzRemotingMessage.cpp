// Fuzz target: the values of a remote call or answer as a peer sent them.
// Every value is read by the type it claims; what is read must be exactly
// the bytes it came from, written again.
// Links: kvxPlatformRemoting
#include "kvxFuzzSupport.h"
#include "kvxRemotingMessage.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  using kvx::remoting::Message;
  Message message;
  message.SetData(std::vector<std::uint8_t>(data, data + size));
  Message again;
  // The input with every flag as the writer writes it (any byte but 0 is
  // true).
  std::vector<std::uint8_t> expected(data, data + size);
  for (;;)
  {
    std::int32_t i = 0;
    std::uint32_t u = 0;
    bool b = false;
    std::string text;
    std::vector<std::uint8_t> bytes;
    if (message.ReadInt(i))
    {
      again.AddInt(i);
    }
    else if (message.ReadUInt(u))
    {
      again.AddUInt(u);
    }
    else if (message.ReadBool(b))
    {
      again.AddBool(b);
      std::size_t const at = again.GetData().size() - 1;
      if (at >= size || (data[at] != 0) != b)
      {
        kvx::fuzz::Fail("a flag read is not the flag sent");
      }
      expected[at] = b ? 1 : 0;
    }
    else if (message.ReadText(text))
    {
      again.AddText(text);
    }
    else if (message.ReadBytes(bytes))
    {
      again.AddBytes(bytes);
    }
    else
    {
      break;
    }
    std::vector<std::uint8_t> const &written = again.GetData();
    if (written.size() > size || std::memcmp(written.data(), expected.data(), written.size()) != 0)
    {
      kvx::fuzz::Fail("a value read is not the bytes it came from");
    }
  }
  return 0;
}
