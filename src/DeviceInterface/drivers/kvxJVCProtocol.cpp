#include "kvxJVCProtocol.h"

#include "kvxClock.h"
#include "kvxProjectorConnection.h"

namespace kvx
{
namespace jvc
{
char const MessageOn[8] = "!\x89\x01PW1\n";
char const MessageOff[8] = "!\x89\x01PW0\n";
char const MessageLampStatus[7] = "?\x89\x01PW\n";
char const MessageRemoteMenuButton[11] = "!\x89\x01RC732E\n";
char const MessageRemoteLeftArrow[11] = "!\x89\x01RC7336\n";
char const MessageRemoteRightArrow[11] = "!\x89\x01RC7334\n";
char const MessageRemoteUpArrow[11] = "!\x89\x01RC7301\n";
char const MessageRemoteDownArrow[11] = "!\x89\x01RC7302\n";
char const MessageRemoteEnterButton[11] = "!\x89\x01RC732F\n";
char const MessageRemoteExitButton[11] = "!\x89\x01RC7303\n";
char const MessageRemoteInfoButton[11] = "!\x89\x01RC7374\n";
char const MessageRemoteCTempButton[11] = "!\x89\x01RC7353\n";
char const MessageRemoteNaturalButton[11] = "!\x89\x01RC736A\n";
char const MessageRemoteBrightUp[11] = "!\x89\x01RC737A\n";
char const MessageRemoteBrightDown[11] = "!\x89\x01RC737B\n";
char const MessageRemoteContrastUp[11] = "!\x89\x01RC7378\n";
char const MessageRemoteContrastDown[11] = "!\x89\x01RC7379\n";

int CheckReply(unsigned char const *reply, int count)
{
  return count > 0 && reply && reply[0] == 0x06 ? KVX_SUCCESS : KVX_DID_NOT_GET_EXPECTED_RESPONSE;
}

int VisualVerify(ProjectorConnection &projector)
{
  int const all = ProjectorConnection::AllChannels;
  int saved = 0;
  if (int const r = projector.GetGain(all, saved))
  {
    return r;
  }
  int minimum = 0;
  int maximum = 0;
  if (int const r = projector.GetGainRange(all, minimum, maximum))
  {
    return r;
  }
  if (int const r = projector.SetGain(all, minimum))
  {
    return r;
  }
  Clock::SleepFor(100);
  if (int const r = projector.SetGain(all, maximum))
  {
    return r;
  }
  Clock::SleepFor(100);
  return projector.SetGain(all, saved);
}
} // namespace jvc
} // namespace kvx
