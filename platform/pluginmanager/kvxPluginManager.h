// Stands in for kvxPluginManager, the outside plug-in manager that the runtime
// renderer loads by name from the program's folder when it is there. The
// renderer only calls it: Initialize and Uninitialize with the address of its
// plug-in record, ProcessEvent with that address, an event number (257 built,
// 258 before a draw, 259 after a draw, 260 before Uninitialize) and an
// argument. What a manager does with the events is its own affair; this one
// records each call (up to a limit), so tests can read them back:
//
//   void *lib = dlopen(".../libkvxPluginManager.so", RTLD_NOW);  // same handle
//   auto calls = (KVX_PluginManagerCallsFunction)dlsym(lib, "KVX_PluginManager_Calls");
//   int n = 0; KVX_PluginManagerCall const *c = calls(&n);
#ifndef kvxPluginManager_h
#define kvxPluginManager_h

#ifdef __cplusplus
#define KVX_PLUGINMANAGER_API extern "C"
#else
#define KVX_PLUGINMANAGER_API
#endif

enum
{
  KVX_PluginManager_InitializeCall = 1,
  KVX_PluginManager_UninitializeCall = 2,
  KVX_PluginManager_ProcessEventCall = 3
};

typedef struct KVX_PluginManagerCall
{
  int m_Kind;
  void *m_Record;
  int m_Event;
  void *m_Argument;
} KVX_PluginManagerCall;

// The entries the renderer looks up.
KVX_PLUGINMANAGER_API int _KVX_PluginManager_Initialize(void *record);
KVX_PLUGINMANAGER_API int _KVX_PluginManager_Uninitialize(void *record);
KVX_PLUGINMANAGER_API int _KVX_PluginManager_RegisterEvent(void *record, int event);
KVX_PLUGINMANAGER_API int _KVX_PluginManager_ProcessEvent(void *record, int event, void *argument);

// The calls recorded so far, oldest first, and forgetting them.
KVX_PLUGINMANAGER_API KVX_PluginManagerCall const *KVX_PluginManager_Calls(int *count);
KVX_PLUGINMANAGER_API void KVX_PluginManager_ClearCalls(void);

typedef KVX_PluginManagerCall const *(*KVX_PluginManagerCallsFunction)(int *count);
typedef void (*KVX_PluginManagerClearCallsFunction)(void);

#endif
