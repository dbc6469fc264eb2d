// Binds the optional plug-in manager, libkvxPluginManager.so, loaded by
// absolute path from the program's folder (tests may name another folder),
// and sends it the renderer's events. The library, once loaded, stays loaded.
//
//   kvx::BindPluginManager(state->m_Plugin);
//   kvx::InitializePluginManager(state->m_Plugin);
//   kvx::SendPluginEvent(state->m_Plugin, SoftmergeSDK_EventBuilt, nullptr);
#ifndef kvxPluginManagerBinding_h
#define kvxPluginManagerBinding_h

#include "kvxSoftmergePluginRecord.h"

#include <string>

namespace kvx
{
// Loads the library and looks up its four entries; what is missing stays null.
void BindPluginManager(SoftmergeSDK_PluginRecord &record);
void InitializePluginManager(SoftmergeSDK_PluginRecord &record);
void UninitializePluginManager(SoftmergeSDK_PluginRecord &record);
void SendPluginEvent(SoftmergeSDK_PluginRecord &record, int event, void *argument);

// The folder searched, ending in '/': the program's own unless set; an empty
// name restores that.
std::string GetPluginManagerFolder();
void SetPluginManagerFolder(std::string const &folder);

} // namespace kvx

#endif
