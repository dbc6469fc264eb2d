#include "kvxPicmillLibrary.h"

#include "kvxHelmlinkResultCodes.h"

#include <dlfcn.h>

namespace kvx
{
namespace helmlink
{
PicmillLibrary::PicmillLibrary(std::string path) : m_Path(path.empty() ? DefaultPath() : path) {}

PicmillLibrary::~PicmillLibrary()
{
  if (m_Handle)
  {
    ::dlclose(m_Handle);
  }
}

std::string PicmillLibrary::DefaultPath()
{
  Dl_info info{};
  std::string folder = ".";
  if (::dladdr(reinterpret_cast<void const *>(&PicmillLibrary::DefaultPath), &info) != 0 &&
      info.dli_fname)
  {
    std::string file = info.dli_fname;
    std::size_t slash = file.rfind('/');
    if (slash != std::string::npos)
    {
      folder = file.substr(0, slash);
    }
  }
  return folder + "/libPicmill.so";
}

bool PicmillLibrary::Load()
{
  if (!m_Handle)
  {
    // Never unmapped: the picture libraries it loads keep what they set up
    // at load for the life of the process, and it must stay reachable.
    m_Handle = ::dlopen(m_Path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  }
  return m_Handle != nullptr;
}

void *PicmillLibrary::Find(char const *name)
{
  return Load() ? ::dlsym(m_Handle, name) : nullptr;
}

bool PicmillLibrary::BindConversion()
{
  if (Open && Information && Resize && Close)
  {
    return true;
  }
  Open = reinterpret_cast<decltype(Open)>(Find("PjConvOpenFile"));
  Information = reinterpret_cast<decltype(Information)>(Find("PjConvGetInformation"));
  Resize = reinterpret_cast<decltype(Resize)>(Find("PjConvSetImageSize"));
  Close = reinterpret_cast<decltype(Close)>(Find("PjConvCloseFile"));
  return Open && Information && Resize && Close;
}

int MapConversionResult(int result)
{
  switch (result)
  {
  case code::Success:
  case code::NoConnection:
  case code::Cancelled:
    return result;
  case picmill::NoFile:
    return code::NoFile;
  case picmill::UnknownKind:
    return code::UnknownPicture;
  case picmill::ReadFailed:
    return code::FileReadFailed;
  default:
    return code::ConversionFailed;
  }
}
} // namespace helmlink
} // namespace kvx
