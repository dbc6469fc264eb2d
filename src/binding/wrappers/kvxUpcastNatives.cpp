// Natives with one trivial body each. The upcasts of the exposed
// hierarchies: every one is single inheritance
// with the base first, so a handle of a class is already a handle of its base.
#include "kvxJniConventions.h"

#define KVX_UPCAST(name)                                                                           \
  KVX_JNI(jlong, name)(JNIEnv *, jclass, jlong handle)                                             \
  {                                                                                                \
    return handle;                                                                                 \
  }

KVX_UPCAST(SWIGDisplayCoordinatesUpcast)
KVX_UPCAST(SWIGDisplayUpcast)
KVX_UPCAST(SWIGDisplayManagerUpcast)
KVX_UPCAST(SWIGWindowsDisplayUpcast)
KVX_UPCAST(SWIGWindowsGDIDisplayUpcast)
KVX_UPCAST(SWIGFlatScreenParametersUpcast)
KVX_UPCAST(SWIGEllipsoidAngleBoundingBoxParametersUpcast)
KVX_UPCAST(SWIGScreenRegionUpcast)

// The error helper's operations are static and no constructor is offered:
// its destructor only gives the memory back.
KVX_JNI(void, delete_1ErrorHelper)(JNIEnv *, jclass, jlong handle)
{
  ::operator delete(kvx::jni::FromHandle<void>(handle));
}
