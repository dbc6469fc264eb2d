#include "kvxEikiLCX71Projector.h"

#include "kvxSanyoReplyRoutines.h"

namespace kvx
{
char const EikiLCX71Projector::MessageOn[] = "CF POWER ON\r";
char const EikiLCX71Projector::MessageOff[] = "CF POWER OFF\r";
char const EikiLCX71Projector::MessageLampStatus[] = "CR LAMPSTS\r";
char const EikiLCX71Projector::MessageAPCtrlOff[] = "CF APCTRL OFF\r";

void EikiLCX71Projector::PortOpened()
{
  char stale[MaxReplyLength + 1] = {};
  GetResponse(MaxReplyLength, stale);
}

int EikiLCX71Projector::IsLightBulbOn(int &on)
{
  char reply[MaxReplyLength + 1];
  if (int const r = Exchange(MessageLampStatus, 11, 0, reply))
  {
    return r;
  }
  int const r = sanyo::CheckError(reply);
  if (reply[4] == '1' && reply[5] == 'I')
  {
    on = 1;
    return r;
  }
  if (reply[4] == '1' && reply[5] == 'O')
  {
    on = 0;
    return r;
  }
  return KVX_FAILURE;
}
} // namespace kvx
