#include "kvxSanyoReplyRoutines.h"

#include "kvxClock.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxErrorCode.h"

#include <cstdio>
#include <cstring>

namespace kvx
{
namespace sanyo
{
int GetResponse(DeprecatedSerialPort *port, int maximum, char *buffer, int64_t pauseMs)
{
  if (!port || !buffer)
  {
    return KVX_FAILURE;
  }
  int const waiting = port->ReadDataWaiting();
  Clock::SleepFor(pauseMs);
  if (waiting > maximum)
  {
    return KVX_FAILURE;
  }
  port->ReadData(buffer, maximum);
  return KVX_SUCCESS;
}

int ExtendArguments(char const *prefix, char *destination, int value)
{
  if (!destination || !prefix || value < 0 || value > 999)
  {
    return KVX_FAILURE;
  }
  std::sprintf(destination, "%s%03d\r", prefix, value);
  return KVX_SUCCESS;
}

int CheckError(char const *reply)
{
  if (!reply)
  {
    return KVX_FAILURE;
  }
  return std::strncmp(reply, "000", 3) == 0 || std::strncmp(reply, "101", 3) == 0 ? KVX_SUCCESS
                                                                                  : KVX_FAILURE;
}

int InterpretQueryResponse(char *reply, int &value)
{
  // The seven characters before the CR must all be there.
  if (!reply || std::memchr(reply, '\0', 7) || reply[7] != '\r')
  {
    return KVX_FAILURE;
  }
  reply[7] = '\0';
  int status = 0;
  int number = 0;
  if (std::sscanf(reply, "%3d %3d", &status, &number) != 2 || status != 0)
  {
    return KVX_FAILURE;
  }
  value = number;
  return KVX_SUCCESS;
}
} // namespace sanyo
} // namespace kvx
