#include "kvxCommunicationForwards.h"

#include <dlfcn.h>

namespace kvx
{
namespace helmlink
{
namespace
{
// Its address names the shared object this code is in.
char const Marker = 0;

// The folder of that shared object, with its slash.
std::string OwnFolder()
{
  Dl_info info{};
  if (::dladdr(&Marker, &info) == 0 || !info.dli_fname)
  {
    return std::string();
  }
  std::string path = info.dli_fname;
  std::size_t const slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

CommunicationForwards &CommunicationForwards::Get()
{
  static CommunicationForwards forwards;
  return forwards;
}

void CommunicationForwards::Use(std::string const &path)
{
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_Handle)
  {
    ::dlclose(m_Handle);
    m_Handle = nullptr;
  }
  m_Path = path;
  m_Tried = false;
}

void *CommunicationForwards::Find(char const *name)
{
  std::lock_guard<std::mutex> lock(m_Lock);
  if (!m_Tried)
  {
    m_Tried = true;
    std::string const path = m_Path.empty() ? OwnFolder() + "libHelmwire.so" : m_Path;
    // Only an absolute path: a bare name would search the system's folders.
    if (!path.empty() && path[0] == '/')
    {
      m_Handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
  }
  return m_Handle ? ::dlsym(m_Handle, name) : nullptr;
}
} // namespace helmlink
} // namespace kvx
