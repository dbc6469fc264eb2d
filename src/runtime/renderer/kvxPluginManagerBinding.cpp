#include "kvxPluginManagerBinding.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace kvx
{
namespace
{
std::string s_Folder;

std::string ProgramFolder()
{
  char path[PATH_MAX];
  ssize_t const length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0)
  {
    return std::string();
  }
  std::string const program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1);
}

template <typename T> T Entry(void *module, char const *name)
{
  return reinterpret_cast<T>(dlsym(module, name));
}
} // namespace

std::string GetPluginManagerFolder()
{
  return s_Folder.empty() ? ProgramFolder() : s_Folder;
}

void SetPluginManagerFolder(std::string const &folder)
{
  s_Folder = folder;
  if (!s_Folder.empty() && s_Folder.back() != '/')
  {
    s_Folder += '/';
  }
}

void BindPluginManager(SoftmergeSDK_PluginRecord &record)
{
  record = SoftmergeSDK_PluginRecord();
  std::string const folder = GetPluginManagerFolder();
  if (folder.empty())
  {
    return;
  }
  // Never through the library search path: only the program's own copy.
  std::string const path = folder + "libkvxPluginManager.so";
  record.m_Module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (record.m_Module == nullptr)
  {
    return;
  }
  record.m_Initialize = Entry<SoftmergeSDK_PluginInitializeFunction>(
      record.m_Module, "_KVX_PluginManager_Initialize");
  record.m_Uninitialize = Entry<SoftmergeSDK_PluginUninitializeFunction>(
      record.m_Module, "_KVX_PluginManager_Uninitialize");
  record.m_RegisterEvent = Entry<SoftmergeSDK_PluginRegisterEventFunction>(
      record.m_Module, "_KVX_PluginManager_RegisterEvent");
  record.m_ProcessEvent = Entry<SoftmergeSDK_PluginProcessEventFunction>(
      record.m_Module, "_KVX_PluginManager_ProcessEvent");
}

void InitializePluginManager(SoftmergeSDK_PluginRecord &record)
{
  if (record.m_Initialize != nullptr)
  {
    record.m_Initialize(&record);
  }
}

void UninitializePluginManager(SoftmergeSDK_PluginRecord &record)
{
  if (record.m_Uninitialize != nullptr)
  {
    record.m_Uninitialize(&record);
  }
}

void SendPluginEvent(SoftmergeSDK_PluginRecord &record, int event, void *argument)
{
  if (record.m_ProcessEvent != nullptr)
  {
    record.m_ProcessEvent(&record, event, argument);
  }
}

} // namespace kvx
