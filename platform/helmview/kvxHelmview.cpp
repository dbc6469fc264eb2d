#include "kvxHelmview.h"

#include <dlfcn.h>

namespace kvx
{
namespace helmview
{
HelmviewLibrary::~HelmviewLibrary()
{
  Unload();
}

std::string HelmviewLibrary::DefaultPath(void const *addressInCaller)
{
  Dl_info info{};
  void const *address = addressInCaller
                            ? addressInCaller
                            : reinterpret_cast<void const *>(&HelmviewLibrary::DefaultPath);
  std::string folder = ".";
  if (dladdr(address, &info) != 0 && info.dli_fname)
  {
    std::string file = info.dli_fname;
    std::size_t slash = file.rfind('/');
    if (slash != std::string::npos)
    {
      folder = file.substr(0, slash);
    }
  }
  return folder + "/" + FileName;
}

bool HelmviewLibrary::Load(std::string const &path)
{
  if (m_Handle)
  {
    return true;
  }
  // Only an absolute path: a library loaded by name is never searched for.
  if (path.empty() || path[0] != '/')
  {
    return false;
  }
  m_Handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return m_Handle != nullptr;
}

void HelmviewLibrary::Unload()
{
  if (m_Handle)
  {
    dlclose(m_Handle);
  }
  m_Handle = nullptr;
}

void *HelmviewLibrary::Find(char const *name) const
{
  return m_Handle ? dlsym(m_Handle, name) : nullptr;
}
} // namespace helmview
} // namespace kvx
