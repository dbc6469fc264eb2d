#include "kvxProjectorReplies.h"

namespace kvx
{
namespace helmlink
{
int TestReply(std::uint8_t const *frame, int length, ExpectedReply expected)
{
  if (!frame || length < 2 || frame[1] != expected.Id2)
  {
    return ReplyOther;
  }
  if (frame[0] == expected.Id1)
  {
    // The input select answers its own failure in a normal reply.
    if (expected.Id1 == 0x22 && expected.Id2 == 0x03 && length > 5 && frame[5] == 0xFF)
    {
      return -111;
    }
    return ReplyMatches;
  }
  if ((frame[0] & 0x80) && (frame[0] & ~0x80) == expected.Id1)
  {
    int dataLength = length >= 5 ? (((frame[3] & 0x0F) << 8) | frame[4]) : -1;
    if (dataLength != 2 || length < 7)
    {
      return -190;
    }
    return ErrorReplyCode(frame[5], frame[6]);
  }
  return ReplyOther;
}

int ErrorReplyCode(int err1, int err2)
{
  if (err1 < 0 || err2 < 0)
  {
    return -190;
  }
  switch (err1)
  {
  case 0:
  case 1:
    return err2 <= 8 ? -100 - 10 * err1 - err2 : -109 - 10 * err1;
  case 2:
    return err2 <= 18 ? -120 - err2 : -139;
  case 3:
  case 4:
  case 5:
    return err2 <= 8 ? -110 - 10 * err1 - err2 : -119 - 10 * err1;
  case 6:
    return -179;
  case 7:
    return -189;
  default:
    return -190;
  }
}

int TransportCode(int state)
{
  switch (state)
  {
  case 1001:
    return -2;
  case 1002:
  case 3003:
  case 4005:
  case 5004:
    return -3;
  case 2001:
    return -4;
  case 2002:
    return -5;
  case 2003:
    return -6;
  case 2004:
    return -7;
  case 2006:
    return -9;
  case 2009:
  case -1:
    return -1;
  case 2010:
    return -99;
  case 3001:
    return -13;
  case 3002:
    return -14;
  case 4001:
    return -15;
  case 4002:
    return -16;
  case 4003:
    return -17;
  case 4004:
    return -18;
  case 5002:
  case 5003:
    return -10;
  case -2:
    return -12;
  default:
    return -8;
  }
}
} // namespace helmlink
} // namespace kvx
