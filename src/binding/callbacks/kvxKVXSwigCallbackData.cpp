#include "kvxKVXSwigCallbackData.h"

#include "kvxWarpEngineManager.h"

#include <pthread.h>

#include <mutex>
#include <new>

namespace
{
std::mutex PendingMutex;
KVXSwigCallbackData *Pending = nullptr;

// A thread attached by the callback is detached when it ends, through the
// destructor of a thread-specific key; Java's own threads never get one.
pthread_key_t DetachKey;
pthread_once_t DetachKeyOnce = PTHREAD_ONCE_INIT;

void DetachAtExit(void *vm)
{
  static_cast<JavaVM *>(vm)->DetachCurrentThread();
}

void MakeDetachKey()
{
  pthread_key_create(&DetachKey, DetachAtExit);
}
} // namespace

KVXSwigCallbackData *KVXSwigCallbackData::New(JavaVM *vm)
{
  return new (std::nothrow) KVXSwigCallbackData(vm);
}

void KVXSwigCallbackData::ListenOn(kvx::WarpEngineManager *manager, KVXSwigCallbackData *data)
{
  if (manager && data)
  {
    manager->SetHardwareBusyCallback(WarpingHardwareBusy, data);
  }
}

void KVXSwigCallbackData::SetPending(KVXSwigCallbackData *data)
{
  KVXSwigCallbackData *old = nullptr;
  {
    std::lock_guard<std::mutex> lock(PendingMutex);
    old = Pending;
    Pending = data;
  }
  if (old)
  {
    old->Release();
  }
}

void KVXSwigCallbackData::HandOverPending(kvx::WarpEngineManager *manager)
{
  KVXSwigCallbackData *data = nullptr;
  {
    std::lock_guard<std::mutex> lock(PendingMutex);
    data = Pending;
    Pending = nullptr;
  }
  if (data)
  {
    ListenOn(manager, data);
    data->Release();
  }
}

bool KVXSwigCallbackData::HasPending()
{
  std::lock_guard<std::mutex> lock(PendingMutex);
  return Pending != nullptr;
}

void KVXSwigCallbackData::WarpingHardwareBusy(int const &busy, kvx::Object const *data)
{
  auto const *callback = dynamic_cast<KVXSwigCallbackData const *>(data);
  JavaVM *vm = callback ? callback->GetJavaVM() : nullptr;
  if (!vm)
  {
    return;
  }
  JNIEnv *env = nullptr;
  jint const state = vm->GetEnv(reinterpret_cast<void **>(&env), JNI_VERSION_1_6);
  if (state == JNI_EDETACHED)
  {
    if (vm->AttachCurrentThread(reinterpret_cast<void **>(&env), nullptr) != JNI_OK)
    {
      return;
    }
    pthread_once(&DetachKeyOnce, MakeDetachKey);
    pthread_setspecific(DetachKey, vm);
  }
  else if (state != JNI_OK)
  {
    return;
  }
  jclass callbacks = env->FindClass("swig/KVXCallbacks");
  jmethodID method =
      callbacks ? env->GetStaticMethodID(callbacks, "warpingHardwareCallback", "(I)V") : nullptr;
  if (!method)
  {
    env->ExceptionClear();
    return;
  }
  env->CallStaticVoidMethod(callbacks, method, static_cast<jint>(busy));
  // The engine goes on whatever the listener did.
  if (env->ExceptionCheck())
  {
    env->ExceptionClear();
  }
  env->DeleteLocalRef(callbacks);
}
