// The renderer's binding to the optional plug-in manager library: its module
// handle and four entries. The record's address is what the manager is given
// with every call; a missing library or entry means that call is not made.
//
//   kvx::BindPluginManager(state->m_Plugin);
//   kvx::SendPluginEvent(state->m_Plugin, SoftmergeSDK_EventDrawBegin, handle);
#ifndef kvxSoftmergePluginRecord_h
#define kvxSoftmergePluginRecord_h

typedef int (*SoftmergeSDK_PluginInitializeFunction)(void *record);
typedef int (*SoftmergeSDK_PluginUninitializeFunction)(void *record);
typedef int (*SoftmergeSDK_PluginRegisterEventFunction)(void *record, int event);
typedef int (*SoftmergeSDK_PluginProcessEventFunction)(void *record, int event, void *argument);

// Plug-in events.
enum
{
  SoftmergeSDK_EventBuilt = 257,
  SoftmergeSDK_EventDrawBegin = 258,
  SoftmergeSDK_EventDrawEnd = 259,
  SoftmergeSDK_EventUninitialize = 260
};

struct SoftmergeSDK_PluginRecord
{
  void *m_Module = nullptr;
  SoftmergeSDK_PluginInitializeFunction m_Initialize = nullptr;
  SoftmergeSDK_PluginUninitializeFunction m_Uninitialize = nullptr;
  SoftmergeSDK_PluginRegisterEventFunction m_RegisterEvent = nullptr;
  SoftmergeSDK_PluginProcessEventFunction m_ProcessEvent = nullptr;
};

#endif
