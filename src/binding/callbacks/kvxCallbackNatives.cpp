// The two natives outside the generated pattern: the warping-hardware
// listener of swig.KVXCallbacks and the window handle of the canvas
// swig.KVXDrawingSurface, through the AWT native interface.
#include "kvxJniConventions.h"
#include "kvxKVXSwigCallbackData.h"
#include "kvxWarpEngineManager.h"

#include <dlfcn.h>
#include <jawt.h>
#include <jawt_md.h>

#include <string>

namespace
{
using GetAWTFunction = jboolean(JNICALL *)(JNIEnv *, JAWT *);

// The AWT native interface of the running Java: its lib/libjawt.so, loaded
// on first use. Linked in, it would pull the windowed toolkit into every
// headless virtual machine that loads the binding.
GetAWTFunction FindGetAWT(JNIEnv *env)
{
  static GetAWTFunction found = nullptr;
  if (found)
  {
    return found;
  }
  jclass system = env->FindClass("java/lang/System");
  jmethodID property = system ? env->GetStaticMethodID(system, "getProperty",
                                                       "(Ljava/lang/String;)Ljava/lang/String;")
                              : nullptr;
  if (!property)
  {
    env->ExceptionClear();
    return nullptr;
  }
  jstring key = env->NewStringUTF("java.home");
  auto home = static_cast<jstring>(env->CallStaticObjectMethod(system, property, key));
  env->DeleteLocalRef(key);
  if (env->ExceptionCheck())
  {
    env->ExceptionClear();
    return nullptr;
  }
  std::string folder;
  if (!home || !kvx::jni::ToString(env, home, folder))
  {
    env->ExceptionClear();
    return nullptr;
  }
  env->DeleteLocalRef(home);
  void *library = dlopen((folder + "/lib/libjawt.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!library)
  {
    return nullptr;
  }
  found = reinterpret_cast<GetAWTFunction>(dlsym(library, "JAWT_GetAWT"));
  return found;
}

// The AWT interface record, the canvas's drawing surface and its
// information; whatever was obtained is given back in reverse order.
class JAWT_Info
{
public:
  explicit JAWT_Info(JNIEnv *env, jobject canvas)
  {
    m_Awt.version = 0x10003;
    GetAWTFunction getAwt = FindGetAWT(env);
    if (!getAwt || getAwt(env, &m_Awt) == JNI_FALSE)
    {
      env->ExceptionClear();
      return;
    }
    m_Surface = m_Awt.GetDrawingSurface(env, canvas);
    if (!m_Surface)
    {
      return;
    }
    m_Locked = (m_Surface->Lock(m_Surface) & JAWT_LOCK_ERROR) == 0;
    if (m_Locked)
    {
      m_Info = m_Surface->GetDrawingSurfaceInfo(m_Surface);
    }
  }
  ~JAWT_Info()
  {
    if (!m_Surface)
    {
      return;
    }
    if (m_Info)
    {
      m_Surface->FreeDrawingSurfaceInfo(m_Info);
    }
    if (m_Locked)
    {
      m_Surface->Unlock(m_Surface);
    }
    m_Awt.FreeDrawingSurface(m_Surface);
  }
  JAWT_Info(JAWT_Info const &) = delete;
  JAWT_Info &operator=(JAWT_Info const &) = delete;

  // The X11 drawable, 0 without one. A Drawable is an unsigned XID: it is
  // widened, never sign-extended.
  jlong Drawable() const
  {
    if (!m_Info || !m_Info->platformInfo)
    {
      return 0;
    }
    auto const *x11 = static_cast<JAWT_X11DrawingSurfaceInfo const *>(m_Info->platformInfo);
    return static_cast<jlong>(static_cast<uint64_t>(x11->drawable));
  }

private:
  JAWT m_Awt{};
  JAWT_DrawingSurface *m_Surface = nullptr;
  JAWT_DrawingSurfaceInfo *m_Info = nullptr;
  bool m_Locked = false;
};
} // namespace

extern "C"
{
  JNIEXPORT void JNICALL Java_swig_KVXCallbacks_addWarpingHardwareListener(JNIEnv *env, jclass,
                                                                           jlong manager)
  {
    JavaVM *vm = nullptr;
    if (env->GetJavaVM(&vm) != JNI_OK)
    {
      return;
    }
    KVXSwigCallbackData *data = KVXSwigCallbackData::New(vm);
    if (!data)
    {
      return;
    }
    if (manager == 0)
    {
      KVXSwigCallbackData::SetPending(data);
      return;
    }
    KVXSwigCallbackData::ListenOn(kvx::jni::FromHandle<kvx::WarpEngineManager>(manager), data);
    data->Release();
  }

  JNIEXPORT jlong JNICALL Java_swig_KVXDrawingSurface_GetWindowHandle(JNIEnv *env, jobject canvas)
  {
    JAWT_Info const info(env, canvas);
    return info.Drawable();
  }
}
