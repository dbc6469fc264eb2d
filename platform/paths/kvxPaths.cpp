#include "kvxPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx
{
namespace platform
{
namespace
{
std::string WithSlash(std::string s)
{
  if (s.empty() || s.back() != '/')
  {
    s += '/';
  }
  return s;
}

std::string FolderOf(std::string const &path)
{
  std::string::size_type const slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The bare library name: "libkvxCommon.so.1" and "kvxCommon.dll" give "kvxCommon".
std::string Stem(std::string name)
{
  std::string::size_type const slash = name.find_last_of("/\\");
  if (slash != std::string::npos)
  {
    name = name.substr(slash + 1);
  }
  if (name.compare(0, 3, "lib") == 0)
  {
    name = name.substr(3);
  }
  std::string::size_type const dot = name.find('.');
  if (dot != std::string::npos)
  {
    name = name.substr(0, dot);
  }
  return name;
}

struct ModuleSearch
{
  std::string Wanted;
  std::string Found;
};

int VisitModule(dl_phdr_info *info, size_t, void *data)
{
  ModuleSearch *search = static_cast<ModuleSearch *>(data);
  if (info->dlpi_name && info->dlpi_name[0] && Stem(info->dlpi_name) == search->Wanted)
  {
    search->Found = info->dlpi_name;
    return 1;
  }
  return 0;
}
} // namespace

std::string TemporaryRoot(std::string *problem)
{
  std::string root;
  if (char const *env = std::getenv("KVX_TEMP_DIR"); env && *env)
  {
    root = env;
    // "%p" stands for the process id: parallel test processes each get a
    // root of their own, so fixed file names never collide between them.
    for (std::string::size_type at = root.find("%p"); at != std::string::npos;
         at = root.find("%p", at))
    {
      std::string const pid = std::to_string(static_cast<long>(getpid()));
      root.replace(at, 2, pid);
      at += pid.size();
    }
    // A relative root would move with the working folder.
    if (root[0] != '/')
    {
      char cwd[PATH_MAX];
      if (getcwd(cwd, sizeof(cwd)))
      {
        root = std::string(cwd) + "/" + root;
      }
    }
  }
  else if (char const *xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
  {
    root = std::string(xdg) + "/kvx";
  }
  else
  {
    root = "/tmp/kvx-" + std::to_string(static_cast<unsigned long>(getuid()));
  }
  root = WithSlash(root);
  if (problem)
  {
    problem->clear();
    EnsureTemporaryRoot(problem);
  }
  return root;
}

bool EnsureTemporaryRoot(std::string *problem)
{
  std::string const root = TemporaryRoot(nullptr);
  std::string const dir = root.substr(0, root.size() - 1);
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
  {
    if (problem)
    {
      *problem = "cannot create " + dir + ": " + std::strerror(errno);
    }
    return false;
  }
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0)
  {
    if (problem)
    {
      *problem = "cannot inspect " + dir + ": " + std::strerror(errno);
    }
    return false;
  }
  // A folder another user planted (or a link to one) would let them read or
  // redirect everything the system writes there.
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
  {
    if (problem)
    {
      *problem = dir + " is not a plain directory";
    }
    return false;
  }
  if (st.st_uid != getuid())
  {
    if (problem)
    {
      *problem = dir + " belongs to another user";
    }
    return false;
  }
  // Ours but readable by others (made by hand or by an older version): the log
  // and the pictures in it are private.
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0)
  {
    if (problem)
    {
      *problem = "cannot make " + dir + " private: " + std::strerror(errno);
    }
    return false;
  }
  return true;
}

std::string ExecutableFolder()
{
  char buffer[PATH_MAX];
  ssize_t const n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0)
  {
    return "./";
  }
  buffer[n] = '\0';
  return FolderOf(buffer);
}

std::string ModuleFolder(char const *name)
{
  if (name && *name)
  {
    ModuleSearch search{Stem(name), {}};
    dl_iterate_phdr(VisitModule, &search);
    if (!search.Found.empty())
    {
      char resolved[PATH_MAX];
      if (realpath(search.Found.c_str(), resolved))
      {
        return FolderOf(resolved);
      }
      return FolderOf(search.Found);
    }
  }
  return ExecutableFolder();
}

bool DirectoryExists(std::string const &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(std::string const &path)
{
  std::string p = path;
  while (p.size() > 1 && p.back() == '/')
  {
    p.pop_back();
  }
  if (mkdir(p.c_str(), 0755) == 0)
  {
    return true;
  }
  return errno == EEXIST && DirectoryExists(p);
}
} // namespace platform
} // namespace kvx
