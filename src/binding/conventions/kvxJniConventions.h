// kvx::jni holds the rules by which every native method of the binding
// crosses the Java boundary, written once for the hand-written natives and
// for the SWIG typemaps (kvxKVXWrapper.i) alike:
//  - handles: a native address in a Java long, 0 for null; only the bits of
//    a pointer are read, and a returned address leaves the upper bits zero;
//  - exceptions: Throw finds the Java class for a code in one table (only
//    NullPointer and IndexOutOfBounds are raised), clears what is pending and
//    throws; the native method then returns its zero result at once;
//  - strings: UTF-8 for char const *, UTF-16 units for std::wstring (one
//    wchar_t a code point, surrogate pairs joined);
//  - wide-string lists ended by an empty string, to and from String[];
//  - int[] cells for int & outputs (element 0 written);
//  - the camera picture as a java.awt.Image.
//
//   std::wstring text;
//   if (!kvx::jni::ToWString(env, jtext, text)) return 0;   // thrown already
//   auto *app = kvx::jni::FromHandle<KVXApplication>(self);
#ifndef kvxJniConventions_h
#define kvxJniConventions_h

#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>

// Opens the definition of the native method `name` of swig.KVXSwigWrapperJNI
// (the Java name with each "_" written "_1"): KVX_JNI(jint, KVX_1SUCCESS_1get)(JNIEnv *, jclass)
#define KVX_JNI(type, name) extern "C" JNIEXPORT type JNICALL Java_swig_KVXSwigWrapperJNI_##name

namespace kvx
{
class ImageContainer;

namespace jni
{
// The codes of the error-to-exception table.
enum ExceptionCode
{
  OutOfMemoryError = 1,
  IOException = 2,
  RuntimeException = 3,
  IndexOutOfBoundsException = 4,
  ArithmeticException = 5,
  IllegalArgumentException = 6,
  NullPointerException = 7,
  DirectorPureVirtual = 8,
  UnknownError = 9
};

// The Java class thrown for `code` (the end entry for an unknown one).
char const *ExceptionClassFor(int code);
// Clears any pending exception and throws a new one of the code's class.
void Throw(JNIEnv *env, int code, char const *text);

template <class T> T *FromHandle(jlong handle)
{
  return reinterpret_cast<T *>(static_cast<uintptr_t>(static_cast<uint64_t>(handle)));
}
template <class T> jlong ToHandle(T const *pointer)
{
  return static_cast<jlong>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)));
}

// An object or opaque value passed by value: 0 throws "Attempt to dereference
// null <spelling>" and gives null.
template <class T> T *ByValue(JNIEnv *env, jlong handle, char const *spelling)
{
  T *value = FromHandle<T>(handle);
  if (!value)
  {
    Throw(env, NullPointerException,
          (std::string("Attempt to dereference null ") + spelling).c_str());
  }
  return value;
}
// A reference argument: 0 throws "<spelling> const & reference is null" (or
// " & reference is null" for a non-const one) and gives null.
template <class T> T *ByReference(JNIEnv *env, jlong handle, char const *spelling, bool isConst)
{
  T *value = FromHandle<T>(handle);
  if (!value)
  {
    Throw(
        env, NullPointerException,
        (std::string(spelling) + (isConst ? " const & reference is null" : " & reference is null"))
            .c_str());
  }
  return value;
}

// A String read as UTF-8 for a char const * argument, released when the
// holder goes; a null String gives a null pointer.
class Utf8Argument
{
public:
  Utf8Argument(JNIEnv *env, jstring text);
  ~Utf8Argument();
  Utf8Argument(Utf8Argument const &) = delete;
  Utf8Argument &operator=(Utf8Argument const &) = delete;
  char const *Get() const { return m_Chars; }
  // False when the characters could not be had for a String that is there
  // (the JVM has thrown).
  bool Failed() const { return m_Text && !m_Chars; }

private:
  JNIEnv *m_Env;
  jstring m_Text;
  char const *m_Chars = nullptr;
};

// std::string and std::wstring arguments: false (and "null std::string" or
// "null std::wstring" thrown) for a null String.
bool ToString(JNIEnv *env, jstring text, std::string &out);
bool ToWString(JNIEnv *env, jstring text, std::wstring &out);

// Results: a null text gives a null String.
jstring FromUtf8(JNIEnv *env, char const *text);
jstring FromString(JNIEnv *env, std::string const &text);
jstring FromWString(JNIEnv *env, std::wstring const &text);

// A native list of wide strings ended by an empty one as a String[] of the
// strings before the end; a null list gives an empty array. The list stays
// the caller's.
jobjectArray FromWStringList(JNIEnv *env, std::wstring const *list);
// A String[] as a new list of n + 1 wide strings, the last one empty; a null
// array counts as empty. A null element becomes an empty string. Null when
// the JVM has thrown.
std::unique_ptr<std::wstring[]> ToWStringList(JNIEnv *env, jobjectArray array);

// An int[] cell of an int & output: "array null" for null, "Array must
// contain at least 1 element" for an empty one; false when thrown.
bool CheckIntCell(JNIEnv *env, jintArray cell);
void SetIntCell(JNIEnv *env, jintArray cell, int value);

// The picture as a java.awt.Image (MemoryImageSource through the default
// toolkit); null for no picture and for any type but the two three-colour
// ones.
jobject ImageFromContainer(JNIEnv *env, ImageContainer const *container);

// UTF-8 of a wide text (code points; lone surrogates become U+FFFD).
std::string WideToUtf8(std::wstring const &text);
} // namespace jni
} // namespace kvx

#endif
