// Fuzz target: the pan-tilt-zoom camera client reading its server's replies
// (camera type, focus, backlight, position), one reply per input line.
// Links: kvxSources
#include "kvxCanonPTZClient.h"
#include "kvxFuzzReplyingLink.h"
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::Split const input = kvx::fuzz::SplitSelector(data, size);
  auto link = kvx::MakeNew<kvx::fuzz::ReplyingLink>();
  link->SetReplies(input.Rest);
  auto client = kvx::MakeNew<kvx::CanonPTZClient>();
  client->SetServer(link.Get());
  int value = 0;
  kvx::PTZParms position;
  for (unsigned step = 0; step < 5; ++step)
  {
    switch ((input.Selector + step) % 5)
    {
    case 0:
      client->GetCameraType(value);
      break;
    case 1:
      client->GetFocus(value);
      break;
    case 2:
      client->GetBacklight(value);
      break;
    case 3:
      client->GetPosition(&position);
      break;
    default:
      client->CheckAlive();
      break;
    }
  }
  return 0;
}
