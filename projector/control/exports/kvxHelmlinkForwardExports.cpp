// The exported forwards to the maker's communication library: the DDC/CI
// calls, passed on unchanged by name, and the USB projector count of the
// demonstration, which only answers -1.
#include "kvxCommunicationForwards.h"
#include "kvxHelmlink.h"
#include "kvxHelmlinkProcess.h"
#include "kvxHelmlinkResultCodes.h"

#define PJ_EXPORT __attribute__((visibility("default")))

using kvx::helmlink::CommunicationForwards;
using kvx::helmlink::HelmlinkProcess;

namespace
{
template <class... Words> int Forward(char const *name, Words... words)
{
  return HelmlinkProcess::Run([&](HelmlinkProcess &)
                              { return CommunicationForwards::Get().Call(name, words...); });
}
} // namespace

extern "C"
{
  PJ_EXPORT int DdcCiGetList(intptr_t a)
  {
    return Forward("DdcCiGetList", a);
  }

  PJ_EXPORT int DdcCiGetName(intptr_t a, intptr_t b)
  {
    return Forward("DdcCiGetName", a, b);
  }

  PJ_EXPORT int DdcCiSetFullPacket(intptr_t a)
  {
    return Forward("DdcCiSetFullPacket", a);
  }

  PJ_EXPORT int DdcCiSetWriteReadForPj(intptr_t a)
  {
    return Forward("DdcCiSetWriteReadForPj", a);
  }

  PJ_EXPORT int DdcCiSetWaitTime(intptr_t a, intptr_t b)
  {
    return Forward("DdcCiSetWaitTime", a, b);
  }

  PJ_EXPORT int DdcCiEdidSet(intptr_t a, intptr_t b, intptr_t c, intptr_t d)
  {
    return Forward("DdcCiEdidSet", a, b, c, d);
  }

  PJ_EXPORT int Demo_USBPjCountSet(intptr_t, intptr_t)
  {
    return kvx::helmlink::code::Failure;
  }
}
