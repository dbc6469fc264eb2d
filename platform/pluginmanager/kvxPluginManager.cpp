#include "kvxPluginManager.h"

#include <vector>

namespace
{
// A long-running program keeps drawing; the record stops growing here.
constexpr std::size_t MaxCalls = 4096;

std::vector<KVX_PluginManagerCall> &Calls()
{
  static std::vector<KVX_PluginManagerCall> calls;
  return calls;
}

int Record(int kind, void *record, int event, void *argument)
{
  if (Calls().size() < MaxCalls)
  {
    Calls().push_back(KVX_PluginManagerCall{kind, record, event, argument});
  }
  return 0;
}
} // namespace

extern "C" int _KVX_PluginManager_Initialize(void *record)
{
  return Record(KVX_PluginManager_InitializeCall, record, 0, nullptr);
}

extern "C" int _KVX_PluginManager_Uninitialize(void *record)
{
  return Record(KVX_PluginManager_UninitializeCall, record, 0, nullptr);
}

extern "C" int _KVX_PluginManager_RegisterEvent(void *, int)
{
  return 0;
}

extern "C" int _KVX_PluginManager_ProcessEvent(void *record, int event, void *argument)
{
  return Record(KVX_PluginManager_ProcessEventCall, record, event, argument);
}

extern "C" KVX_PluginManagerCall const *KVX_PluginManager_Calls(int *count)
{
  if (count != nullptr)
  {
    *count = static_cast<int>(Calls().size());
  }
  return Calls().data();
}

extern "C" void KVX_PluginManager_ClearCalls(void)
{
  Calls().clear();
}
