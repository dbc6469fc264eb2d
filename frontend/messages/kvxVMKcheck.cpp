#include "kvxVMKcheck.h"

#include "kvxMessageBoxes.h"
#include "kvxVMKmsg.h"

namespace kvx
{
namespace frontend
{
int32_t ProjectorErrorMessageId(int16_t kind, int32_t code)
{
  switch (kind)
  {
  case ErrorKindOpen:
    switch (code)
    {
    case -2:
      return 120;
    case -3:
      return 121;
    case -4:
      return 122;
    case -5:
      return 123;
    case -6:
      return 124;
    case -7:
      return 125;
    case -8:
      return 126;
    case -9:
      return 127;
    case -99:
      return 133;
    default:
      return 128;
    }
  case ErrorKindClose:
    return code == -1 ? 134 : code == -2 ? 135 : 136;
  case ErrorKindTimeOut:
    return 140;
  case ErrorKindCommand:
    switch (code)
    {
    case -1:
      return 137;
    case -2:
      return 138;
    case -3:
      return 139;
    case -4:
      return 140;
    case -5:
      return 141;
    default:
      return 142;
    }
  case ErrorKindFile:
    switch (code)
    {
    case -1:
      return 147;
    case -2:
      return 148;
    case -3:
      return 203;
    case -4:
      return 204;
    case -5:
      return 201;
    case -6:
      return 202;
    case -7:
      return 206;
    case -8:
      return 197;
    case -9:
      return 229;
    default:
      return 0;
    }
  default:
    return code == 1 ? 74 : code == 3 ? 75 : 142;
  }
}

void ShowProjectorError(int16_t kind, int32_t code)
{
  ShowMessageId(ProjectorErrorMessageId(kind, code),
                forms::MessageBoxes::Ok | forms::MessageBoxes::IconCritical);
}
} // namespace frontend
} // namespace kvx
