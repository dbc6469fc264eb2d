// The natives of the application objects, the projector model name and the
// task-sequence state the Java side polls, by the rules of kvxJniConventions.h:
// a 0 self handle gives the zero result and calls nothing; wide strings
// throw "null std::wstring" for null; values passed by handle throw
// "Attempt to dereference null <type>".
#include "kvxCalibrationSequence.h"
#include "kvxCamera.h"
#include "kvxJniConventions.h"
#include "kvxKVXGDIApplication.h"
#include "kvxProjectorChooser.h"
#include "kvxWarpEngineManager.h"
#include "kvxWindowsGDIDisplay.h"

#include <new>

using kvx::jni::FromHandle;
using kvx::jni::ToHandle;

// The object behind the self handle, or the zero result at once.
#define KVX_SELF(type, result)                                                                     \
  type *object = FromHandle<type>(self);                                                           \
  if (!object)                                                                                     \
  {                                                                                                \
    return result;                                                                                 \
  }

namespace
{
jint Initialize(JNIEnv *env, jlong self, jlong cell)
{
  KVX_SELF(KVXApplication, 0);
  auto *window = kvx::jni::ByValue<KVXApplication::WindowHandle>(env, cell, "HWND");
  if (!window)
  {
    return 0;
  }
  return object->Initialize(*window);
}

jint LaunchMoviePlayer(JNIEnv *env, jlong self, jstring player, jstring a, jstring b, jstring c)
{
  KVX_SELF(KVXApplication, 0);
  std::wstring texts[4];
  jstring const given[4] = {player, a, b, c};
  for (int i = 0; i < 4; ++i)
  {
    if (!kvx::jni::ToWString(env, given[i], texts[i]))
    {
      return 0;
    }
  }
  return object->LaunchMoviePlayer(texts[0], texts[1], texts[2], texts[3]);
}
} // namespace

// Creation, release, destruction.
KVX_JNI(jlong, new_1KVXGDIApplication)(JNIEnv *, jclass)
{
  return ToHandle(new (std::nothrow) kvx::KVXGDIApplication);
}

KVX_JNI(void, delete_1KVXApplication)(JNIEnv *, jclass, jlong handle)
{
  delete FromHandle<KVXApplication>(handle);
}

KVX_JNI(void, delete_1KVXGDIApplication)(JNIEnv *, jclass, jlong handle)
{
  delete FromHandle<KVXApplication>(handle);
}

KVX_JNI(void, KVXApplication_1Release)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, );
  object->Release();
}

KVX_JNI(void, KVXGDIApplication_1Release)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, );
  object->Release();
}

KVX_JNI(jint, KVXApplication_1Initialize)(JNIEnv *env, jclass, jlong self, jlong cell)
{
  return Initialize(env, self, cell);
}

KVX_JNI(jint, KVXGDIApplication_1Initialize)(JNIEnv *env, jclass, jlong self, jlong cell)
{
  return Initialize(env, self, cell);
}

KVX_JNI(jint, KVXApplication_1UnsignedLongInitialize)(JNIEnv *, jclass, jlong self, jlong window)
{
  KVX_SELF(KVXApplication, 0);
  return object->UnsignedLongInitialize(static_cast<unsigned long>(static_cast<uint64_t>(window)));
}

KVX_JNI(jint, KVXGDIApplication_1ReInitialize)(JNIEnv *, jclass, jlong self, jint kind)
{
  KVX_SELF(kvx::KVXGDIApplication, 0);
  return object->ReInitialize(kind);
}

KVX_JNI(jlong, KVXGDIApplication_1GetWindowsGDIDisplay)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(kvx::KVXGDIApplication, 0);
  return ToHandle(object->GetWindowsGDIDisplay());
}

KVX_JNI(jlong, KVXApplication_1GetCalibrationSequence)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, 0);
  return ToHandle(object->GetCalibrationSequence());
}

KVX_JNI(jstring, KVXGDIApplication_1GetClassName)(JNIEnv *env, jclass, jlong self)
{
  KVX_SELF(kvx::KVXGDIApplication, nullptr);
  return kvx::jni::FromUtf8(env, object->GetClassName());
}

// Modes, stepping and drawing.
KVX_JNI(void, KVXApplication_1SetMode)(JNIEnv *, jclass, jlong self, jint mode)
{
  KVX_SELF(KVXApplication, );
  object->SetMode(mode);
}

KVX_JNI(jint, KVXApplication_1GetMode)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, 0);
  return object->GetMode();
}

KVX_JNI(jint, KVXApplication_1Update)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, 0);
  return object->Update();
}

KVX_JNI(void, KVXApplication_1Paint)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, );
  object->Paint();
}

KVX_JNI(void, KVXGDIApplication_1Paint)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, );
  object->Paint();
}

KVX_JNI(jint, KVXApplication_1ShowImage)(JNIEnv *env, jclass, jlong self, jstring file)
{
  KVX_SELF(KVXApplication, 0);
  kvx::jni::Utf8Argument const name(env, file);
  if (name.Failed())
  {
    return 0;
  }
  return object->ShowImage(name.Get());
}

KVX_JNI(jint, KVXGDIApplication_1WaitForShowGUISignal)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(kvx::KVXGDIApplication, 0);
  return object->WaitForShowGUISignal();
}

// Keystone corners and control points.
KVX_JNI(void, KVXApplication_1KeyboardSelectKeyStonePoint)(JNIEnv *, jclass, jlong self, jint i)
{
  KVX_SELF(KVXApplication, );
  object->KeyboardSelectKeyStonePoint(i);
}

KVX_JNI(void, KVXApplication_1MoveKeyStonePoint)
(JNIEnv *, jclass, jlong self, jint direction, jboolean fast)
{
  KVX_SELF(KVXApplication, );
  object->MoveKeyStonePoint(direction, fast != 0);
}

KVX_JNI(jint, KVXApplication_1MouseSelectKeyStonePoint)
(JNIEnv *, jclass, jlong self, jint x, jint y)
{
  KVX_SELF(KVXApplication, 0);
  return object->MouseSelectKeyStonePoint(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

KVX_JNI(void, KVXApplication_1MouseSetKeyStonePoint)(JNIEnv *, jclass, jlong self, jint x, jint y)
{
  KVX_SELF(KVXApplication, );
  object->MouseSetKeyStonePoint(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

KVX_JNI(jlong, KVXApplication_1GetClosestKeyStonePoint)
(JNIEnv *, jclass, jlong self, jint x, jint y)
{
  KVX_SELF(KVXApplication, 0);
  return ToHandle(new (std::nothrow) kvx::Vector2(
      object->GetClosestKeyStonePoint(static_cast<uint16_t>(x), static_cast<uint16_t>(y))));
}

KVX_JNI(void, KVXApplication_1SetKeyStonePointPosition)
(JNIEnv *, jclass, jlong self, jint i, jint x, jint y)
{
  KVX_SELF(KVXApplication, );
  object->SetKeyStonePointPosition(i, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

KVX_JNI(void, KVXApplication_1SetDefaultKeyStonePointPositions)
(JNIEnv *, jclass, jlong self, jint w, jint h)
{
  KVX_SELF(KVXApplication, );
  object->SetDefaultKeyStonePointPositions(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

KVX_JNI(void, KVXApplication_1FinishSettingKeystonePoints)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, );
  object->FinishSettingKeystonePoints();
}

KVX_JNI(void, KVXApplication_1SelectNextControlPoint)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, );
  object->SelectNextControlPoint();
}

KVX_JNI(void, KVXApplication_1SelectControlPointById)(JNIEnv *, jclass, jlong self, jint id)
{
  KVX_SELF(KVXApplication, );
  object->SelectControlPointById(id);
}

KVX_JNI(jint, KVXApplication_1SelectControlPointByPosition)
(JNIEnv *, jclass, jlong self, jint x, jint y)
{
  KVX_SELF(KVXApplication, 0);
  return object->SelectControlPointByPosition(x, y);
}

KVX_JNI(void, KVXApplication_1SetCurrentControlPointPosition)
(JNIEnv *, jclass, jlong self, jint x, jint y)
{
  KVX_SELF(KVXApplication, );
  object->SetCurrentControlPointPosition(x, y);
}

KVX_JNI(void, KVXApplication_1TranslateControlPoint)
(JNIEnv *, jclass, jlong self, jint direction, jboolean fast)
{
  KVX_SELF(KVXApplication, );
  object->TranslateControlPoint(direction, fast != 0);
}

KVX_JNI(void, KVXApplication_1SetControlPointsGrid)(JNIEnv *, jclass, jlong self, jint nx, jint ny)
{
  KVX_SELF(KVXApplication, );
  object->SetControlPointsGrid(nx, ny);
}

KVX_JNI(void, KVXApplication_1SetDefaultControlPointPositions)
(JNIEnv *, jclass, jlong self, jint w, jint h)
{
  KVX_SELF(KVXApplication, );
  object->SetDefaultControlPointPositions(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

KVX_JNI(void, KVXApplication_1FinishSettingControlPoints)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, );
  object->FinishSettingControlPoints();
}

// Projector connections, output, messages, the movie player.
KVX_JNI(jint, KVXApplication_1PrepareForParallelProjectorConnectionInit)
(JNIEnv *, jclass, jlong self, jint n)
{
  KVX_SELF(KVXApplication, 0);
  return object->PrepareForParallelProjectorConnectionInit(n);
}

KVX_JNI(jboolean, KVXApplication_1CreateNewProjectorConnection)
(JNIEnv *env, jclass, jlong self, jint index, jlong model, jstring address, jint attempts)
{
  KVX_SELF(KVXApplication, JNI_FALSE);
  FullModelName const *name = kvx::jni::ByValue<FullModelName>(env, model, "FullModelName");
  if (!name)
  {
    return JNI_FALSE;
  }
  std::wstring where;
  if (!kvx::jni::ToWString(env, address, where))
  {
    return JNI_FALSE;
  }
  return object->CreateNewProjectorConnection(index, *name, where, attempts) ? JNI_TRUE : JNI_FALSE;
}

KVX_JNI(jboolean, KVXApplication_1VisualVerifyProjectorConnection)
(JNIEnv *, jclass, jlong self, jint index)
{
  KVX_SELF(KVXApplication, JNI_FALSE);
  return object->VisualVerifyProjectorConnection(index) ? JNI_TRUE : JNI_FALSE;
}

KVX_JNI(jint, KVXApplication_1SetOutputRepresentations)
(JNIEnv *env, jclass, jlong self, jobjectArray names)
{
  KVX_SELF(KVXApplication, 0);
  std::unique_ptr<std::wstring[]> list = kvx::jni::ToWStringList(env, names);
  if (!list)
  {
    return 0;
  }
  return object->SetOutputRepresentations(list.get());
}

KVX_JNI(jint, KVXGDIApplication_1SetNetworkAddresses)
(JNIEnv *env, jclass, jlong self, jobjectArray addresses)
{
  KVX_SELF(kvx::KVXGDIApplication, 0);
  std::unique_ptr<std::wstring[]> list = kvx::jni::ToWStringList(env, addresses);
  if (!list)
  {
    return 0;
  }
  return object->SetNetworkAddresses(list.get());
}

KVX_JNI(void, KVXApplication_1DisplayMessage)(JNIEnv *env, jclass, jlong self, jstring text)
{
  KVX_SELF(KVXApplication, );
  std::wstring copy;
  if (kvx::jni::ToWString(env, text, copy))
  {
    object->DisplayMessage(copy);
  }
}

KVX_JNI(jint, KVXApplication_1WriteMessageToFile)(JNIEnv *env, jclass, jlong self, jstring text)
{
  KVX_SELF(KVXApplication, 0);
  std::wstring copy;
  if (!kvx::jni::ToWString(env, text, copy))
  {
    return 0;
  }
  return object->WriteMessageToFile(copy);
}

KVX_JNI(jint, KVXApplication_1WriteMessageToRegistry)
(JNIEnv *env, jclass, jlong self, jint code, jstring text)
{
  KVX_SELF(KVXApplication, 0);
  std::wstring copy;
  if (!kvx::jni::ToWString(env, text, copy))
  {
    return 0;
  }
  return object->WriteMessageToRegistry(code, copy);
}

KVX_JNI(jint, KVXApplication_1DeleteMessageFile)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(KVXApplication, 0);
  return object->DeleteMessageFile();
}

KVX_JNI(jint, KVXApplication_1LaunchMoviePlayer)
(JNIEnv *env, jclass, jlong self, jstring player, jstring a, jstring b, jstring c)
{
  return LaunchMoviePlayer(env, self, player, a, b, c);
}

KVX_JNI(jint, KVXGDIApplication_1LaunchMoviePlayer)
(JNIEnv *env, jclass, jlong self, jstring player, jstring a, jstring b, jstring c)
{
  return LaunchMoviePlayer(env, self, player, a, b, c);
}

// The projector model name.
KVX_JNI(jlong, new_1FullModelName)(JNIEnv *env, jclass, jstring make, jstring model)
{
  std::wstring m;
  std::wstring n;
  if (!kvx::jni::ToWString(env, make, m) || !kvx::jni::ToWString(env, model, n))
  {
    return 0;
  }
  return ToHandle(new (std::nothrow) FullModelName(m, n));
}

KVX_JNI(jstring, FullModelName_1GetMake)(JNIEnv *env, jclass, jlong self)
{
  KVX_SELF(FullModelName, nullptr);
  return kvx::jni::FromWString(env, object->GetMake());
}

KVX_JNI(jstring, FullModelName_1GetModel)(JNIEnv *env, jclass, jlong self)
{
  KVX_SELF(FullModelName, nullptr);
  return kvx::jni::FromWString(env, object->GetModel());
}

KVX_JNI(void, delete_1FullModelName)(JNIEnv *, jclass, jlong handle)
{
  delete FromHandle<FullModelName>(handle);
}

// The state of the task sequence the Java side polls while it steps.
KVX_JNI(jboolean, TaskSequence_1IsDone)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(kvx::TaskSequence, JNI_FALSE);
  return object->IsDone() ? JNI_TRUE : JNI_FALSE;
}

KVX_JNI(jint, TaskSequence_1IsStarted)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(kvx::TaskSequence, 0);
  return object->IsStarted();
}

KVX_JNI(jint, TaskSequence_1GetCurrentTaskNum)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(kvx::TaskSequence, 0);
  return object->GetCurrentTaskNum();
}

KVX_JNI(jint, TaskSequence_1GetErrorStatus)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(kvx::TaskSequence, 0);
  return object->GetErrorStatus();
}

KVX_JNI(jlong, ProjectorCalibrationTaskSequence_1GetWarpEngineManager)(JNIEnv *, jclass, jlong self)
{
  KVX_SELF(kvx::ProjectorCalibrationTaskSequence, 0);
  return ToHandle(object->GetWarpEngineManager());
}

KVX_JNI(jint, WarpEngineManager_1AreWarpingBoxesEnabled)
(JNIEnv *env, jclass, jlong self, jintArray on)
{
  KVX_SELF(kvx::WarpEngineManager, 0);
  if (!kvx::jni::CheckIntCell(env, on))
  {
    return 0;
  }
  int value = 0;
  int const result = object->AreWarpingBoxesEnabled(value);
  kvx::jni::SetIntCell(env, on, value);
  return result;
}

KVX_JNI(jobjectArray, ProjectorChooser_1GetNamesOfProjectorMakes)(JNIEnv *env, jclass)
{
  return kvx::jni::FromWStringList(env, kvx::ProjectorChooser::GetNamesOfProjectorMakes());
}

// The camera picture.
KVX_JNI(jobject, Camera_1GetOutputImageContainer)(JNIEnv *env, jclass, jlong self)
{
  KVX_SELF(kvx::Camera, nullptr);
  return kvx::jni::ImageFromContainer(env, object->GetOutputImageContainer());
}
