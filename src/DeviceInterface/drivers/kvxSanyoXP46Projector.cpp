#include "kvxSanyoXP46Projector.h"

#include <cstring>

namespace kvx
{
char const SanyoXP46Projector::MessageOn[] = "C00\r";
char const SanyoXP46Projector::MessageOff[] = "C01\r";
char const SanyoXP46Projector::MessageLampStatus[] = "CR0\r";
char const SanyoXP46Projector::MessageAPCtrlOff[] = "CF APCTRL OFF\r";

void SanyoXP46Projector::PortOpened()
{
  char stale[MaxReplyLength + 1] = {};
  GetResponse(MaxReplyLength, stale);
}

void SanyoXP46Projector::PortNotOpened()
{
  kvxMessageMacro(<< "Unable to open port " << m_Address);
}

int SanyoXP46Projector::AcknowledgedExchange(char const *command, unsigned long waitMs)
{
  char reply[MaxReplyLength + 1];
  if (int const r = Exchange(command, int(std::strlen(command)), waitMs, reply))
  {
    return r;
  }
  return reply[0] == 0x06 && reply[1] == 0x0D ? KVX_SUCCESS : KVX_FAILURE;
}

int SanyoXP46Projector::IsLightBulbOn(int &on)
{
  char reply[MaxReplyLength + 1];
  if (int const r = Exchange(MessageLampStatus, 4, 0, reply))
  {
    return r;
  }
  reply[3] = '\0';
  if (std::strcmp(reply, "00\r") == 0)
  {
    on = 1;
    return KVX_SUCCESS;
  }
  for (char const *off : {"80\r", "40\r", "20\r"})
  {
    if (std::strcmp(reply, off) == 0)
    {
      on = 0;
      return KVX_SUCCESS;
    }
  }
  return KVX_FAILURE;
}
} // namespace kvx
