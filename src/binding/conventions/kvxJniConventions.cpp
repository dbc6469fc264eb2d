#include "kvxJniConventions.h"

#include "kvxBindingLog.h"
#include "kvxData2D.h"
#include "kvxImageContainer.h"

#include <vector>

namespace kvx
{
namespace jni
{
namespace
{
struct ExceptionEntry
{
  int Code;
  char const *Class;
};

// Searched from the top; the end entry (code 0) answers every other code.
ExceptionEntry const ExceptionTable[] = {
    {OutOfMemoryError, "java/lang/OutOfMemoryError"},
    {IOException, "java/io/IOException"},
    {RuntimeException, "java/lang/RuntimeException"},
    {IndexOutOfBoundsException, "java/lang/IndexOutOfBoundsException"},
    {ArithmeticException, "java/lang/ArithmeticException"},
    {IllegalArgumentException, "java/lang/IllegalArgumentException"},
    {NullPointerException, "java/lang/NullPointerException"},
    {DirectorPureVirtual, "java/lang/RuntimeException"},
    {UnknownError, "java/lang/UnknownError"},
    {0, "java/lang/UnknownError"}};

// Java strings are UTF-16; a wide string here holds one code point a
// wchar_t, so pairs are joined on the way in and split on the way out.
std::wstring FromUtf16(jchar const *units, jsize count)
{
  std::wstring out;
  out.reserve(static_cast<size_t>(count));
  for (jsize i = 0; i < count; ++i)
  {
    uint32_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000)
    {
      u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
      ++i;
    }
    out.push_back(static_cast<wchar_t>(u));
  }
  return out;
}

std::vector<jchar> ToUtf16(std::wstring const &text)
{
  std::vector<jchar> units;
  units.reserve(text.size());
  for (wchar_t w : text)
  {
    uint32_t const c = static_cast<uint32_t>(w);
    if (c >= 0x10000 && c <= 0x10FFFF)
    {
      units.push_back(static_cast<jchar>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<jchar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
    else
    {
      units.push_back(static_cast<jchar>(c > 0xFFFF ? 0xFFFD : c));
    }
  }
  return units;
}

std::wstring ReadWString(JNIEnv *env, jstring text)
{
  jsize const count = env->GetStringLength(text);
  jchar const *units = env->GetStringChars(text, nullptr);
  if (!units)
  {
    return std::wstring();
  }
  std::wstring out = FromUtf16(units, count);
  env->ReleaseStringChars(text, units);
  return out;
}

// Alpha 255, red from the third sample, green from the second, blue from the
// first; `shift` keeps the high byte of 16-bit samples.
template <class T> void FillPixels(Data2D<T, 3> const &picture, int shift, std::vector<jint> &argb)
{
  int const width = picture.GetWidth();
  int const height = picture.GetHeight();
  argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      T const *p = picture.GetPixel(x, y);
      uint32_t const b = (static_cast<uint32_t>(p[0]) >> shift) & 0xFF;
      uint32_t const g = (static_cast<uint32_t>(p[1]) >> shift) & 0xFF;
      uint32_t const r = (static_cast<uint32_t>(p[2]) >> shift) & 0xFF;
      argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
          static_cast<jint>(0xFF000000u | (r << 16) | (g << 8) | b);
    }
  }
}
} // namespace

char const *ExceptionClassFor(int code)
{
  ExceptionEntry const *entry = ExceptionTable;
  while (entry->Code != 0 && entry->Code != code)
  {
    ++entry;
  }
  return entry->Class;
}

void Throw(JNIEnv *env, int code, char const *text)
{
  env->ExceptionClear();
  if (jclass c = env->FindClass(ExceptionClassFor(code)))
  {
    env->ThrowNew(c, text);
  }
}

Utf8Argument::Utf8Argument(JNIEnv *env, jstring text) : m_Env(env), m_Text(text)
{
  if (text)
  {
    m_Chars = env->GetStringUTFChars(text, nullptr);
  }
}

Utf8Argument::~Utf8Argument()
{
  if (m_Chars)
  {
    m_Env->ReleaseStringUTFChars(m_Text, m_Chars);
  }
}

bool ToString(JNIEnv *env, jstring text, std::string &out)
{
  if (!text)
  {
    Throw(env, NullPointerException, "null std::string");
    return false;
  }
  char const *chars = env->GetStringUTFChars(text, nullptr);
  if (!chars)
  {
    return false;
  }
  out.assign(chars);
  env->ReleaseStringUTFChars(text, chars);
  return true;
}

bool ToWString(JNIEnv *env, jstring text, std::wstring &out)
{
  if (!text)
  {
    Throw(env, NullPointerException, "null std::wstring");
    return false;
  }
  out = ReadWString(env, text);
  return true;
}

jstring FromUtf8(JNIEnv *env, char const *text)
{
  return text ? env->NewStringUTF(text) : nullptr;
}

jstring FromString(JNIEnv *env, std::string const &text)
{
  return env->NewStringUTF(text.c_str());
}

jstring FromWString(JNIEnv *env, std::wstring const &text)
{
  std::vector<jchar> const units = ToUtf16(text);
  return env->NewString(units.data(), static_cast<jsize>(units.size()));
}

jobjectArray FromWStringList(JNIEnv *env, std::wstring const *list)
{
  jsize count = 0;
  while (list && !list[count].empty())
  {
    ++count;
  }
  jclass stringClass = env->FindClass("java/lang/String");
  if (!stringClass)
  {
    return nullptr;
  }
  jobjectArray array = env->NewObjectArray(count, stringClass, nullptr);
  if (!array)
  {
    return nullptr;
  }
  for (jsize i = 0; i < count; ++i)
  {
    jstring element = FromWString(env, list[i]);
    env->SetObjectArrayElement(array, i, element);
    env->DeleteLocalRef(element);
  }
  return array;
}

std::unique_ptr<std::wstring[]> ToWStringList(JNIEnv *env, jobjectArray array)
{
  jsize const count = array ? env->GetArrayLength(array) : 0;
  auto list = std::make_unique<std::wstring[]>(static_cast<size_t>(count) + 1);
  for (jsize i = 0; i < count; ++i)
  {
    auto element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
    if (env->ExceptionCheck())
    {
      return nullptr;
    }
    if (element)
    {
      list[static_cast<size_t>(i)] = ReadWString(env, element);
      env->DeleteLocalRef(element);
    }
  }
  return list;
}

bool CheckIntCell(JNIEnv *env, jintArray cell)
{
  if (!cell)
  {
    Throw(env, NullPointerException, "array null");
    return false;
  }
  if (env->GetArrayLength(cell) == 0)
  {
    Throw(env, IndexOutOfBoundsException, "Array must contain at least 1 element");
    return false;
  }
  return true;
}

void SetIntCell(JNIEnv *env, jintArray cell, int value)
{
  jint const v = value;
  env->SetIntArrayRegion(cell, 0, 1, &v);
}

jobject ImageFromContainer(JNIEnv *env, ImageContainer const *container)
{
  if (!container)
  {
    return nullptr;
  }
  std::vector<jint> argb;
  int width = 0;
  int height = 0;
  if (container->GetImageType() == ImageContainer::TriColor8bit &&
      container->GetTriColor8bitImageData())
  {
    Data2D<unsigned char, 3> const *picture = container->GetTriColor8bitImageData();
    width = picture->GetWidth();
    height = picture->GetHeight();
    FillPixels(*picture, 0, argb);
  }
  else if (container->GetImageType() == ImageContainer::TriColor16bit &&
           container->GetTriColor16bitImageData())
  {
    Data2D<unsigned short, 3> const *picture = container->GetTriColor16bitImageData();
    width = picture->GetWidth();
    height = picture->GetHeight();
    FillPixels(*picture, 8, argb);
  }
  else
  {
    return nullptr;
  }
  jintArray pixels = env->NewIntArray(static_cast<jsize>(argb.size()));
  if (!pixels)
  {
    return nullptr;
  }
  env->SetIntArrayRegion(pixels, 0, static_cast<jsize>(argb.size()), argb.data());

  jclass sourceClass = env->FindClass("java/awt/image/MemoryImageSource");
  jmethodID construct =
      sourceClass ? env->GetMethodID(sourceClass, "<init>", "(II[III)V") : nullptr;
  if (!construct)
  {
    env->ExceptionClear();
    BindingLog::Error(BindingLog::Wrapper, __LINE__, "Could not find constructor");
    return nullptr;
  }
  jobject source = env->NewObject(sourceClass, construct, width, height, pixels, 0, width);
  env->DeleteLocalRef(pixels);
  if (!source)
  {
    return nullptr;
  }
  jclass toolkitClass = env->FindClass("java/awt/Toolkit");
  jmethodID getToolkit = toolkitClass ? env->GetStaticMethodID(toolkitClass, "getDefaultToolkit",
                                                               "()Ljava/awt/Toolkit;")
                                      : nullptr;
  if (!getToolkit)
  {
    env->ExceptionClear();
    BindingLog::Error(BindingLog::Wrapper, __LINE__, "Could not find getToolkit");
    env->DeleteLocalRef(source);
    return nullptr;
  }
  jobject toolkit = env->CallStaticObjectMethod(toolkitClass, getToolkit);
  if (env->ExceptionCheck())
  {
    toolkit = nullptr;
  }
  jmethodID createImage = toolkit
                              ? env->GetMethodID(toolkitClass, "createImage",
                                                 "(Ljava/awt/image/ImageProducer;)Ljava/awt/Image;")
                              : nullptr;
  jobject image = createImage ? env->CallObjectMethod(toolkit, createImage, source) : nullptr;
  if (env->ExceptionCheck())
  {
    image = nullptr;
  }
  if (toolkit)
  {
    env->DeleteLocalRef(toolkit);
  }
  env->DeleteLocalRef(source);
  return image;
}

std::string WideToUtf8(std::wstring const &text)
{
  std::string out;
  for (wchar_t w : text)
  {
    uint32_t c = static_cast<uint32_t>(w);
    if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
    {
      c = 0xFFFD;
    }
    if (c < 0x80)
    {
      out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
} // namespace jni
} // namespace kvx
