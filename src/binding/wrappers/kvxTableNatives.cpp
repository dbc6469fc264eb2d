// The natives of the tables whose rules SWIG cannot express. The upcasts
// of the exposed hierarchies: every one is single inheritance with the base
// first, so a handle of a class is already a handle of its base.
#include "kvxBindingTypes.h"
#include "kvxCalibrationTask.h"
#include "kvxCameraManager.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxJniConventions.h"

#include <new>
#include <string>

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
KVX_UPCAST(SWIGCameraToScreenTransformUpcast)
KVX_UPCAST(SWIGGeometryCalibrationManagerUpcast)
KVX_UPCAST(SWIGTaskSequenceUpcast)
KVX_UPCAST(SWIGProjectorCalibrationTaskSequenceUpcast)
KVX_UPCAST(SWIGCalibrationSequenceUpcast)
KVX_UPCAST(SWIGWarpEngineManagerUpcast)
KVX_UPCAST(SWIGTroubleShootingManagerUpcast)
KVX_UPCAST(SWIGShowImageAcrossProjectorsUpcast)
KVX_UPCAST(SWIGIOBaseUpcast)
KVX_UPCAST(SWIGDataFileUpcast)
KVX_UPCAST(SWIGKVXGDIApplicationUpcast)
KVX_UPCAST(SWIGAdvancedOptionsUpcast)
KVX_UPCAST(SWIGAdvancedVariableUpcast)

// The error helper's operations are static and no constructor is offered:
// its destructor only gives the memory back.
KVX_JNI(void, delete_1ErrorHelper)(JNIEnv *, jclass, jlong handle)
{
  ::operator delete(kvx::jni::FromHandle<void>(handle));
}

// The camera manager's list of cameras that are connected but do not work:
// the operation never has one (a null list), which goes out as an empty array.
KVX_JNI(jobjectArray, CameraManager_1GetListOfConnectedButNotWorkingCameras)
(JNIEnv *env, jclass, jlong self)
{
  auto *manager = kvx::jni::FromHandle<kvx::CameraManager>(self);
  if (!manager)
  {
    return nullptr;
  }
  return kvx::jni::FromWStringList(
      env, static_cast<std::wstring const *>(manager->GetListOfConnectedButNotWorkingCameras()));
}

// Both overloads of the front end's reading and writing of the calibration
// call the manager's own operation without arguments.
#define KVX_CALIBRATION_ON_DISK(name, operation)                                                   \
  KVX_JNI(jint, name)(JNIEnv *, jclass, jlong self)                                                \
  {                                                                                                \
    auto *manager = kvx::jni::FromHandle<kvx::GeometryCalibrationManager>(self);                   \
    return manager ? manager->operation() : 0;                                                     \
  }

KVX_CALIBRATION_ON_DISK(GeometryCalibrationManager_1ReadProjectorCalibrationFromDisk_1_1SWIG_10,
                        ReadProjectorCalibrationFromDisk)
KVX_CALIBRATION_ON_DISK(GeometryCalibrationManager_1ReadProjectorCalibrationFromDisk_1_1SWIG_11,
                        ReadProjectorCalibrationFromDisk)
KVX_CALIBRATION_ON_DISK(GeometryCalibrationManager_1WriteProjectorCalibrationToDisk_1_1SWIG_10,
                        WriteProjectorCalibrationToDisk)
KVX_CALIBRATION_ON_DISK(GeometryCalibrationManager_1WriteProjectorCalibrationToDisk_1_1SWIG_11,
                        WriteProjectorCalibrationToDisk)

// A task's progress ticks travel in a UINT cell: a null cell is refused
// before the task is looked at; the getter hands out a new cell.
KVX_JNI(void, CalibrationTask_1uiProgressTicks_1set)(JNIEnv *env, jclass, jlong self, jlong cell)
{
  UINT const *ticks = kvx::jni::ByValue<UINT>(env, cell, "UINT");
  auto *task = kvx::jni::FromHandle<kvx::CalibrationTask>(self);
  if (ticks && task)
  {
    task->uiProgressTicks = *ticks;
  }
}

KVX_JNI(jlong, CalibrationTask_1uiProgressTicks_1get)(JNIEnv *, jclass, jlong self)
{
  auto *task = kvx::jni::FromHandle<kvx::CalibrationTask>(self);
  if (!task)
  {
    return 0;
  }
  return kvx::jni::ToHandle(new (std::nothrow) UINT(task->uiProgressTicks));
}
