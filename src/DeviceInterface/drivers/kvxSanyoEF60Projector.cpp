#include "kvxSanyoEF60Projector.h"

#include "kvxSanyoReplyRoutines.h"

namespace kvx
{
char const SanyoEF60Projector::MessageOn[] = "CF POWER ON\r";
char const SanyoEF60Projector::MessageOff[] = "CF POWER OFF\r";
char const SanyoEF60Projector::MessageLampStatus[] = "CR LAMPSTS\r";

int SanyoEF60Projector::IsLightBulbOn(int &on)
{
  char reply[MaxReplyLength + 1];
  if (int const r = Exchange(MessageLampStatus, 11, 0, reply))
  {
    return r;
  }
  int const r = sanyo::CheckError(reply);
  if (reply[5] == 'I' || reply[6] == 'I')
  {
    on = 1;
    return r;
  }
  if (reply[5] == 'O' && reply[6] == 'O')
  {
    on = 0;
    return r;
  }
  return KVX_FAILURE;
}
} // namespace kvx
