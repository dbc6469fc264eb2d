// A stand-in for the maker's communication library, loaded by the forwards'
// tests: each DDC/CI function answers a number made of its arguments, so the
// test sees that they arrived unchanged. Built once more without
// DdcCiEdidSet, for a library that lacks a function.
#include <cstdint>
#include <cstring>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT int DdcCiGetList(intptr_t list)
{
  if (list)
  {
    std::memcpy(reinterpret_cast<char *>(list), "DDC0", 5);
  }
  return 1;
}

FAKE_EXPORT int DdcCiGetName(intptr_t a, intptr_t b)
{
  return static_cast<int>(2000 + a * 10 + b);
}

FAKE_EXPORT int DdcCiSetFullPacket(intptr_t a)
{
  return static_cast<int>(3000 + a);
}

FAKE_EXPORT int DdcCiSetWriteReadForPj(intptr_t a)
{
  return static_cast<int>(4000 + a);
}

FAKE_EXPORT int DdcCiSetWaitTime(intptr_t waitMs, intptr_t handle)
{
  return static_cast<int>(waitMs * 10 + (handle == -1 ? 9 : handle));
}

#ifndef KVX_FAKE_WITHOUT_EDID
FAKE_EXPORT int DdcCiEdidSet(intptr_t a, intptr_t b, intptr_t c, intptr_t d)
{
  return static_cast<int>(50000 + a * 1000 + b * 100 + c * 10 + d);
}
#endif
