#include "kvxHelmlinkBinding.h"

#include "kvxMessageBoxes.h"
#include "kvxStandLib.h"
#include "kvxVMKmsg.h"

#include <dlfcn.h>
#include <iostream>

namespace kvx
{
namespace frontend
{
namespace
{
struct Binding
{
  void *Library = nullptr;
  void *CommDevOpen = nullptr;
  void *CommDevClose = nullptr;
  void *CommDevSetAckTimeout = nullptr;
  void *GetRunningStatus = nullptr;
  void *GetGain = nullptr;
  void *AnyCommand = nullptr;
};

Binding &Bound()
{
  static Binding binding;
  return binding;
}

void Missing(std::string const &text)
{
  std::cerr << "Tandemtrim: " << text << "\n";
  ShowMessage(text, forms::MessageBoxes::IconCritical);
}

// The function, found at its first call; null after the message.
template <typename Function> Function *Find(void *&slot, char const *name)
{
  if (slot == nullptr)
  {
    Binding &binding = Bound();
    if (binding.Library == nullptr)
    {
      std::string const path = ProgramFolderPath(HelmlinkFileName);
      binding.Library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (binding.Library == nullptr)
      {
        Missing(std::string(HelmlinkFileName) + " could not be loaded from " + path + ".");
        return nullptr;
      }
    }
    slot = ::dlsym(binding.Library, name);
    if (slot == nullptr)
    {
      Missing(std::string("The function ") + name + " was not found in " + HelmlinkFileName + ".");
      return nullptr;
    }
  }
  return reinterpret_cast<Function *>(slot);
}
} // namespace

int Helmlink::CommDevOpen(int type, char const *address, char const *second, int wait)
{
  auto f = Find<int(int, char const *, char const *, int)>(Bound().CommDevOpen, "PJCommDevOpen");
  return f ? f(type, address, second, wait) : HelmlinkMissing;
}

int Helmlink::CommDevClose(int handle)
{
  auto f = Find<int(int)>(Bound().CommDevClose, "PJCommDevClose");
  return f ? f(handle) : HelmlinkMissing;
}

int Helmlink::CommDevSetAckTimeout(int ms)
{
  auto f = Find<int(int)>(Bound().CommDevSetAckTimeout, "PJCommDevSetAckTimeout");
  return f ? f(ms) : HelmlinkMissing;
}

int Helmlink::GetRunningStatus(int handle, int *state, int *o2, int *o3, int *o4)
{
  auto f =
      Find<int(int, int *, int *, int *, int *)>(Bound().GetRunningStatus, "PJGetRunningStatus");
  return f ? f(handle, state, o2, o3, o4) : HelmlinkMissing;
}

int Helmlink::GetGain(int handle, int item, int second, uint16_t *value, uint16_t *o5, uint16_t *o6,
                      int *o7)
{
  auto f = Find<int(int, int, int, uint16_t *, uint16_t *, uint16_t *, int *)>(Bound().GetGain,
                                                                               "PJGetGain");
  return f ? f(handle, item, second, value, o5, o6, o7) : HelmlinkMissing;
}

int Helmlink::AnyCommand(int handle, uint8_t const *frame, int length, uint8_t *reply,
                         int *replyLength)
{
  auto f =
      Find<int(int, uint8_t const *, int, uint8_t *, int *)>(Bound().AnyCommand, "PJAnyCommand");
  return f ? f(handle, frame, length, reply, replyLength) : HelmlinkMissing;
}

void Helmlink::Unbind()
{
  Binding &binding = Bound();
  if (binding.Library != nullptr)
  {
    ::dlclose(binding.Library);
  }
  binding = Binding();
}
} // namespace frontend
} // namespace kvx
