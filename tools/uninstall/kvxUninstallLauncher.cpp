#include "kvxUninstallLauncher.h"

#include "kvxRegistry.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace kvx
{
namespace
{
constexpr char const *InstallKey = "Software\\Quorvane Display\\Calibration";
constexpr char const *UninstallerName = "uninst";
constexpr char const *CopyName = "Au_";
constexpr size_t MaximumFolder = 255;

// The name and parent of a process from /proc/<pid>/stat; false once it is
// gone. The name is the text between the first '(' and the last ')', so a
// name holding ") " cannot shift the fields.
bool ReadProcess(pid_t pid, std::string &name, pid_t &parent)
{
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat))
  {
    return false;
  }
  size_t const open = stat.find('(');
  size_t const close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
  {
    return false;
  }
  name = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  std::string state;
  long ppid = 0;
  if (!(rest >> state >> ppid))
  {
    return false;
  }
  parent = static_cast<pid_t>(ppid);
  return true;
}
} // namespace

std::string UninstallLauncher::InstallFolder()
{
  std::string folder;
  if (!platform::Registry::ReadString(platform::Hive::LocalMachine, InstallKey, "TARGETDIR",
                                      folder) ||
      folder.size() > MaximumFolder)
  {
    return "";
  }
  return folder;
}

int UninstallLauncher::RoundMs()
{
  char const *text = std::getenv("KVX_UNWINDER_ROUND_MS");
  if (text != nullptr)
  {
    char *end = nullptr;
    long const ms = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && ms >= 0 && ms <= 100)
    {
      return static_cast<int>(ms);
    }
  }
  return 100;
}

pid_t UninstallLauncher::FindCopy()
{
  pid_t const self = getpid();
  DIR *proc = opendir("/proc");
  if (proc == nullptr)
  {
    return 0;
  }
  pid_t found = 0;
  while (dirent *entry = readdir(proc))
  {
    char *end = nullptr;
    long const pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid <= 0)
    {
      continue;
    }
    std::string name;
    pid_t parent = 0;
    // Only the launcher's own child: a copy still under "uninst" is not
    // handed over yet, and a process of that name elsewhere is not ours.
    if (ReadProcess(static_cast<pid_t>(pid), name, parent) && name == CopyName && parent == self)
    {
      found = static_cast<pid_t>(pid);
      break;
    }
  }
  closedir(proc);
  return found;
}

int UninstallLauncher::WaitForCopy(pid_t copy)
{
  int status = 0;
  while (waitpid(copy, &status, 0) < 0)
  {
    if (errno != EINTR)
    {
      return errno;
    }
  }
  if (WIFEXITED(status))
  {
    return WEXITSTATUS(status);
  }
  return 128 + WTERMSIG(status);
}

int UninstallLauncher::Run()
{
  std::string const folder = InstallFolder();
  if (folder.empty())
  {
    return NoFolder;
  }
  // Orphans of our descendants become our children, so the copy can be
  // waited for once the uninstaller that started it has ended.
  prctl(PR_SET_CHILD_SUBREAPER, 1);

  std::string path = folder;
  if (path.back() != '/')
  {
    path += '/';
  }
  path += UninstallerName;
  char *argv[] = {path.data(), nullptr};
  pid_t uninstaller = 0;
  if (posix_spawn(&uninstaller, path.c_str(), nullptr, nullptr, argv, environ) != 0)
  {
    return CannotStart;
  }

  int const roundMs = RoundMs();
  for (int round = 0; round < Rounds; ++round)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(roundMs));
    if (uninstaller != 0)
    {
      // Reaped so that it is gone from the process table; its code is not
      // the one reported.
      int status = 0;
      if (waitpid(uninstaller, &status, WNOHANG) == uninstaller)
      {
        uninstaller = 0;
      }
    }
    if (pid_t const copy = FindCopy(); copy != 0)
    {
      return WaitForCopy(copy);
    }
  }
  return NoCopy;
}
} // namespace kvx
