#include "kvxFileVersion.h"

#include "kvxHelmlinkResultCodes.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

#ifndef KVX_PROJECT_VERSION
#define KVX_PROJECT_VERSION "0"
#endif

namespace kvx
{
namespace helmlink
{
namespace
{
std::string Folder(std::string const &path)
{
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string RealPath(char const *path)
{
  char resolved[PATH_MAX];
  return ::realpath(path, resolved) ? std::string(resolved) : std::string();
}

bool IsElf(std::string const &path)
{
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    return false;
  }
  char magic[4] = {};
  bool elf = std::fread(magic, 1, 4, f) == 4 && std::memcmp(magic,
                                                            "\x7f"
                                                            "ELF",
                                                            4) == 0;
  std::fclose(f);
  return elf;
}
} // namespace

int FileVersion(char const *path, char *buffer)
{
  if (!path || !buffer)
  {
    return code::Failure;
  }
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void const *>(&FileVersion), &info) == 0 || !info.dli_fname)
  {
    return code::ServiceFailed;
  }
  std::string own = Folder(RealPath(info.dli_fname));
  std::string file = RealPath(path);
  if (own.empty() || file.empty() || Folder(file) != own || !IsElf(file))
  {
    return code::ServiceFailed;
  }
  std::snprintf(buffer, FileVersionSize, "%s", KVX_PROJECT_VERSION);
  return 0;
}
} // namespace helmlink
} // namespace kvx
