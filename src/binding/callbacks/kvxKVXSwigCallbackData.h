// KVXSwigCallbackData carries the Java virtual machine of the thread that
// registered a warping-hardware listener; it is the data object the
// warp-engine manager hands back to WarpingHardwareBusy. A listener
// registered while no manager existed waits in one process-wide pending
// slot until the next application is initialised (HandOverPending).
//
//   auto *data = KVXSwigCallbackData::New(vm);
//   manager->SetHardwareBusyCallback(KVXSwigCallbackData::WarpingHardwareBusy, data);
//   data->Release();
#ifndef kvxKVXSwigCallbackData_h
#define kvxKVXSwigCallbackData_h

#include "kvxObject.h"

#include <jni.h>

namespace kvx
{
class WarpEngineManager;
} // namespace kvx

class KVXSwigCallbackData : public kvx::Object
{
  kvxTypeMacro(KVXSwigCallbackData, kvx::Object);

public:
  static KVXSwigCallbackData *New(JavaVM *vm);
  JavaVM *GetJavaVM() const { return m_JavaVM; }

  // Registers the callback with `data` on the manager, which keeps its own
  // reference.
  static void ListenOn(kvx::WarpEngineManager *manager, KVXSwigCallbackData *data);
  // Takes over the binding's reference of `data` into the pending slot,
  // releasing what waited there.
  static void SetPending(KVXSwigCallbackData *data);
  // Registers the waiting listener, if any, on the manager and empties the
  // slot.
  static void HandOverPending(kvx::WarpEngineManager *manager);
  static bool HasPending();

  // The manager's hardware-busy callback: calls
  // swig.KVXCallbacks.warpingHardwareCallback(busy) on the calling thread,
  // attaching it to the virtual machine first when it is not attached; a
  // thread attached here is detached again when it ends.
  static void WarpingHardwareBusy(int const &busy, kvx::Object const *data);

protected:
  explicit KVXSwigCallbackData(JavaVM *vm) : m_JavaVM(vm) {}
  ~KVXSwigCallbackData() override = default;

private:
  kvxNoCopyMacro(KVXSwigCallbackData);
  JavaVM *m_JavaVM = nullptr;
};

#endif
