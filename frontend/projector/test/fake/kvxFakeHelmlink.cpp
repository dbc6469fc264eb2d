// A stand-in of the projector control library for the front end's tests:
// it records the texts its connection call gets and lacks every other
// function, so a test sees both what is opened and a missing function.
#include <cstring>
#include <string>

namespace
{
std::string LastOpen;
}

extern "C"
{
  __attribute__((visibility("default"))) int PJCommDevOpen(int type, char const *address,
                                                           char const *second, int wait)
  {
    LastOpen = std::to_string(type) + "|" + address + "|" + second + "|" + std::to_string(wait);
    return 7;
  }
  __attribute__((visibility("default"))) int PJCommDevClose(int)
  {
    return 0;
  }
  __attribute__((visibility("default"))) char const *FakeHelmlinkLastOpen()
  {
    return LastOpen.c_str();
  }
}
