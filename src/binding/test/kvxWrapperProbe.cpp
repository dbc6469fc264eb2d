// Natives of the test class KVXProbe: they reach the binding's conventions
// and the engine directly where no exposed operation shows a rule (a wide
// string list that starts empty, a picture of a chosen type, a report from
// an engine thread, the registry as the front end sees it).
#include "kvxCalibrationSequence.h"
#include "kvxDirectoryInitializer.h"
#include "kvxImageContainer.h"
#include "kvxJniConventions.h"
#include "kvxMemoryWindow.h"
#include "kvxNullCamera.h"
#include "kvxRegistry.h"
#include "kvxVYRKXConfiguration.h"
#include "kvxWarpEngineManager.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <type_traits>
#include <vector>

using kvx::jni::FromHandle;
using kvx::jni::ToHandle;

extern "C"
{
  // A camera whose last picture is of `type`, w x h, filled row by row from
  // `samples` (its channels' values).
  JNIEXPORT jlong JNICALL Java_KVXProbe_newCameraWithPicture(JNIEnv *env, jclass, jint type, jint w,
                                                             jint h, jintArray samples)
  {
    auto *container = kvx::ImageContainer::New();
    container->Allocate(type, w, h);
    jsize const n = samples ? env->GetArrayLength(samples) : 0;
    std::vector<jint> values(static_cast<size_t>(n));
    if (n > 0)
    {
      env->GetIntArrayRegion(samples, 0, n, values.data());
    }
    auto fill = [&](auto *picture, int channels)
    {
      if (!picture)
      {
        return;
      }
      for (int k = 0; k < w * h * channels && k < n; ++k)
      {
        picture->GetPixel(0, 0)[k] =
            static_cast<std::remove_reference_t<decltype(picture->GetPixel(0, 0)[0])>>(values[k]);
      }
    };
    switch (type)
    {
    case kvx::ImageContainer::Monochrome8bit:
      fill(container->GetMonochrome8bitImageData(), 1);
      break;
    case kvx::ImageContainer::TriColor8bit:
      fill(container->GetTriColor8bitImageData(), 3);
      break;
    case kvx::ImageContainer::TriColor16bit:
      fill(container->GetTriColor16bitImageData(), 3);
      break;
    default:
      break;
    }
    auto *camera = kvx::NullCamera::New();
    camera->SetOutputImageContainer(container);
    container->Release();
    return ToHandle(camera);
  }

  JNIEXPORT void JNICALL Java_KVXProbe_releaseObject(JNIEnv *, jclass, jlong handle)
  {
    if (auto *object = FromHandle<kvx::Object>(handle))
    {
      object->Release();
    }
  }

  // String[] in and back out through the binding's list rules.
  JNIEXPORT jobjectArray JNICALL Java_KVXProbe_echoWideList(JNIEnv *env, jclass, jobjectArray in)
  {
    std::unique_ptr<std::wstring[]> list = kvx::jni::ToWStringList(env, in);
    return list ? kvx::jni::FromWStringList(env, list.get()) : nullptr;
  }

  // The strings the callee sees before the empty end string, or -1 when the
  // list the array became has no end where it should.
  JNIEXPORT jint JNICALL Java_KVXProbe_countWideList(JNIEnv *env, jclass, jobjectArray in)
  {
    std::unique_ptr<std::wstring[]> list = kvx::jni::ToWStringList(env, in);
    jsize const n = in ? env->GetArrayLength(in) : 0;
    if (!list || !list[static_cast<size_t>(n)].empty())
    {
      return -1;
    }
    int count = 0;
    while (!list[static_cast<size_t>(count)].empty())
    {
      ++count;
    }
    return count;
  }

  // The warp-engine manager resets the hardware on a thread of the engine's
  // own, which Java has never seen.
  JNIEXPORT jint JNICALL Java_KVXProbe_resetWarpEnginesOnNativeThread(JNIEnv *, jclass,
                                                                      jlong manager)
  {
    auto *engines = FromHandle<kvx::WarpEngineManager>(manager);
    if (!engines)
    {
      return -1;
    }
    int result = -1;
    std::thread worker([&] { result = engines->Reset(); });
    worker.join();
    return result;
  }

  JNIEXPORT jint JNICALL Java_KVXProbe_resetWarpEngines(JNIEnv *, jclass, jlong manager)
  {
    auto *engines = FromHandle<kvx::WarpEngineManager>(manager);
    return engines ? engines->Reset() : -1;
  }

  // The front end's key: made as the front end makes it, and read back.
  JNIEXPORT jboolean JNICALL Java_KVXProbe_createFrontEndKey(JNIEnv *, jclass)
  {
    return kvx::platform::Registry::CreateKey(kvx::platform::Hive::CurrentUser,
                                              kvx::VYRKXConfiguration::TandemtrimKey)
               ? JNI_TRUE
               : JNI_FALSE;
  }

  JNIEXPORT jboolean JNICALL Java_KVXProbe_frontEndKeyExists(JNIEnv *, jclass)
  {
    return kvx::platform::Registry::OpenKey(kvx::platform::Hive::CurrentUser,
                                            kvx::VYRKXConfiguration::TandemtrimKey)
               ? JNI_TRUE
               : JNI_FALSE;
  }

  // The value's bytes as the system call gives them (a string in UTF-16 with
  // its terminator, a number in four bytes); null when missing.
  JNIEXPORT jbyteArray JNICALL Java_KVXProbe_readFrontEndValue(JNIEnv *env, jclass, jstring name)
  {
    std::string value;
    if (!kvx::jni::ToString(env, name, value))
    {
      return nullptr;
    }
    kvx::platform::Registry::ValueType type{};
    std::vector<uint8_t> bytes;
    if (kvx::platform::Registry::QueryValue(
            kvx::platform::Hive::CurrentUser, kvx::VYRKXConfiguration::TandemtrimKey, value, 4096,
            type, bytes) != kvx::platform::Registry::QueryResult::Success)
    {
      return nullptr;
    }
    jbyteArray out = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<jbyte const *>(bytes.data()));
    return out;
  }

  JNIEXPORT jstring JNICALL Java_KVXProbe_readFrontEndString(JNIEnv *env, jclass, jstring name)
  {
    std::string value;
    std::string text;
    if (!kvx::jni::ToString(env, name, value) ||
        !kvx::platform::Registry::ReadString(kvx::platform::Hive::CurrentUser,
                                             kvx::VYRKXConfiguration::TandemtrimKey, value, text))
    {
      return nullptr;
    }
    return env->NewStringUTF(text.c_str());
  }

  // The calibration display picture's file name as the engine gives it.
  JNIEXPORT jstring JNICALL Java_KVXProbe_calibrationDisplayImageFileName(JNIEnv *env, jclass)
  {
    return env->NewStringUTF(kvx::DirectoryInitializer::GetCalibrationDisplayImageFileName());
  }

  // Native cells for the tables' cell and pointer arguments: zeroed memory
  // of `bytes`, read and written element by element.
  JNIEXPORT jlong JNICALL Java_KVXProbe_newCell(JNIEnv *, jclass, jint bytes)
  {
    return ToHandle(std::calloc(static_cast<size_t>(bytes < 8 ? 8 : bytes), 1));
  }
  JNIEXPORT void JNICALL Java_KVXProbe_freeCell(JNIEnv *, jclass, jlong cell)
  {
    std::free(FromHandle<void>(cell));
  }
  JNIEXPORT jfloat JNICALL Java_KVXProbe_getFloat(JNIEnv *, jclass, jlong cell, jint i)
  {
    return FromHandle<float>(cell)[i];
  }
  JNIEXPORT void JNICALL Java_KVXProbe_setFloat(JNIEnv *, jclass, jlong cell, jint i, jfloat v)
  {
    FromHandle<float>(cell)[i] = v;
  }
  JNIEXPORT jdouble JNICALL Java_KVXProbe_getDouble(JNIEnv *, jclass, jlong cell, jint i)
  {
    return FromHandle<double>(cell)[i];
  }
  JNIEXPORT void JNICALL Java_KVXProbe_setDouble(JNIEnv *, jclass, jlong cell, jint i, jdouble v)
  {
    FromHandle<double>(cell)[i] = v;
  }
  JNIEXPORT jint JNICALL Java_KVXProbe_getInt(JNIEnv *, jclass, jlong cell, jint i)
  {
    return FromHandle<int>(cell)[i];
  }
  JNIEXPORT void JNICALL Java_KVXProbe_setInt(JNIEnv *, jclass, jlong cell, jint i, jint v)
  {
    FromHandle<int>(cell)[i] = v;
  }
  JNIEXPORT jlong JNICALL Java_KVXProbe_getLong(JNIEnv *, jclass, jlong cell)
  {
    long value = 0;
    std::memcpy(&value, FromHandle<void>(cell), sizeof value);
    return value;
  }
  JNIEXPORT void JNICALL Java_KVXProbe_setLong(JNIEnv *, jclass, jlong cell, jlong v)
  {
    long const value = static_cast<long>(v);
    std::memcpy(FromHandle<void>(cell), &value, sizeof value);
  }
  JNIEXPORT jboolean JNICALL Java_KVXProbe_getBool(JNIEnv *, jclass, jlong cell, jint i)
  {
    return FromHandle<bool>(cell)[i];
  }
  JNIEXPORT void JNICALL Java_KVXProbe_setBool(JNIEnv *, jclass, jlong cell, jint i, jboolean v)
  {
    FromHandle<bool>(cell)[i] = v;
  }
  // A text stream for the print operations, and what was written to it.
  JNIEXPORT jlong JNICALL Java_KVXProbe_newStream(JNIEnv *, jclass)
  {
    return ToHandle(static_cast<std::ostream *>(new std::ostringstream));
  }
  JNIEXPORT jstring JNICALL Java_KVXProbe_streamText(JNIEnv *env, jclass, jlong stream)
  {
    auto *text = static_cast<std::ostringstream *>(FromHandle<std::ostream>(stream));
    return env->NewStringUTF(text->str().c_str());
  }
  JNIEXPORT void JNICALL Java_KVXProbe_deleteStream(JNIEnv *, jclass, jlong stream)
  {
    delete static_cast<std::ostringstream *>(FromHandle<std::ostream>(stream));
  }
  // std::string objects and file streams for the rows that take them.
  JNIEXPORT jlong JNICALL Java_KVXProbe_newString(JNIEnv *env, jclass, jstring text)
  {
    char const *chars = env->GetStringUTFChars(text, nullptr);
    auto *string = new std::string(chars);
    env->ReleaseStringUTFChars(text, chars);
    return ToHandle(string);
  }
  JNIEXPORT jstring JNICALL Java_KVXProbe_stringText(JNIEnv *env, jclass, jlong string)
  {
    return env->NewStringUTF(FromHandle<std::string>(string)->c_str());
  }
  JNIEXPORT void JNICALL Java_KVXProbe_deleteString(JNIEnv *, jclass, jlong string)
  {
    delete FromHandle<std::string>(string);
  }
  // The stream a cell of OpenFileForWriting/Reading holds, closed and freed.
  JNIEXPORT void JNICALL Java_KVXProbe_closeOutputFile(JNIEnv *, jclass, jlong cell)
  {
    auto **stream = FromHandle<std::ofstream *>(cell);
    delete *stream;
    *stream = nullptr;
  }
  JNIEXPORT void JNICALL Java_KVXProbe_closeInputFile(JNIEnv *, jclass, jlong cell)
  {
    auto **stream = FromHandle<std::ifstream *>(cell);
    delete *stream;
    *stream = nullptr;
  }
  JNIEXPORT void JNICALL Java_KVXProbe_writeToOutputFile(JNIEnv *env, jclass, jlong cell,
                                                         jstring text)
  {
    char const *chars = env->GetStringUTFChars(text, nullptr);
    **FromHandle<std::ofstream *>(cell) << chars;
    env->ReleaseStringUTFChars(text, chars);
  }
  // An off-screen window of w x h for the displays, and a digest of its
  // pixels (changes whenever anything is drawn).
  JNIEXPORT jlong JNICALL Java_KVXProbe_newMemoryWindow(JNIEnv *, jclass, jint w, jint h)
  {
    auto *window = new kvx::platform::MemoryWindow(kvx::platform::Rect{0, 0, w, h});
    return ToHandle(static_cast<kvx::platform::Window *>(window));
  }
  JNIEXPORT jlong JNICALL Java_KVXProbe_windowDigest(JNIEnv *, jclass, jlong handle)
  {
    auto *window =
        static_cast<kvx::platform::MemoryWindow *>(FromHandle<kvx::platform::Window>(handle));
    kvx::platform::Framebuffer &content = window->GetContent();
    uint64_t digest = 1469598103934665603ull;
    size_t const n = static_cast<size_t>(content.GetWidth()) * content.GetHeight() * 4;
    for (size_t k = 0; k < n; ++k)
    {
      digest = (digest ^ content.GetData()[k]) * 1099511628211ull;
    }
    return static_cast<jlong>(digest);
  }
  JNIEXPORT void JNICALL Java_KVXProbe_deleteMemoryWindow(JNIEnv *, jclass, jlong handle)
  {
    delete static_cast<kvx::platform::MemoryWindow *>(FromHandle<kvx::platform::Window>(handle));
  }
  // The calibration sequence's lock file, and its recovery as an error
  // callback (the form the front end hands to a sequence).
  JNIEXPORT jstring JNICALL Java_KVXProbe_calibrationLockFile(JNIEnv *env, jclass)
  {
    return env->NewStringUTF(
        kvx::ProjectorCalibrationTaskSequence::GetCalibrationLockFileName().c_str());
  }
  JNIEXPORT jlong JNICALL Java_KVXProbe_recoverFromErrorFunction(JNIEnv *, jclass)
  {
    void (*recover)(void *, int const &) = &kvx::CalibrationSequence::RecoverFromError;
    return static_cast<jlong>(reinterpret_cast<uintptr_t>(recover));
  }
}
