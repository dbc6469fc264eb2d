#include "kvxServerLinkUtil.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxErrorHelper.h"
#include "kvxLock.h"
#include "kvxLog.h"
#include "kvxSetGet.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <mutex>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace kvx
{
namespace
{
long InitLock = 0;
int SerialServerPort = 0;
int CameraServerPort = 0;
std::timed_mutex &OpenLock()
{
  static std::timed_mutex lock;
  return lock;
}
std::timed_mutex &LogLock()
{
  static std::timed_mutex lock;
  return lock;
}
std::atomic<bool (*)(char const *)> ProcessCheck{nullptr};

// Waits for `lock` on the system clock's terms; false when the time ran out.
bool LockWithin(std::timed_mutex &lock, int64_t ms)
{
  int64_t const start = Clock::Now();
  while (!lock.try_lock())
  {
    if (Clock::Now() - start >= ms)
    {
      return false;
    }
    Clock::SleepFor(10);
  }
  return true;
}

int ReadPortSetting(char const *key)
{
  std::string text;
  ClassInitializer::Get(key, text, " ");
  int port = 0;
  if (std::sscanf(text.c_str(), "%d", &port) != 1 || port == 0)
  {
    port = GetFreeSocket();
  }
  return port;
}

bool IsRunning(char const *name)
{
  bool (*check)(char const *) = ProcessCheck.load();
  return check ? check(name) : IsServerProcessRunning(name);
}

std::string ExecutableOf(std::string const &procRoot, std::string const &pid)
{
  char target[4096];
  ssize_t const n = ::readlink((procRoot + pid + "/exe").c_str(), target, sizeof target - 1);
  if (n <= 0)
  {
    return "";
  }
  target[n] = '\0';
  std::string path = target;
  std::string const deleted = " (deleted)";
  if (path.size() > deleted.size() &&
      path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
  {
    path.erase(path.size() - deleted.size());
  }
  return path;
}
} // namespace

void TCPInit(int kind)
{
  kvxLock(&InitLock, 20);
  if (kind == 0 || kind == 1)
  {
    if (SerialServerPort == 0)
    {
      SerialServerPort = ReadPortSetting("SerialServerPort");
    }
  }
  else if (kind == 2)
  {
    if (CameraServerPort == 0)
    {
      CameraServerPort = ReadPortSetting("CameraServerPort");
    }
  }
  kvxUnlock(&InitLock);
}

int GetFreeSocket()
{
  int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
  {
    return 0;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = 0;
  int port = 0;
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
  {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

int GetSerialServerPort()
{
  TCPInit(0);
  return SerialServerPort;
}

int GetCameraServerPort()
{
  TCPInit(2);
  return CameraServerPort;
}

void ResetServerPorts()
{
  kvxLock(&InitLock, 20);
  SerialServerPort = 0;
  CameraServerPort = 0;
  kvxUnlock(&InitLock);
}

char const *GetCameraServerProcessName(int cameraType)
{
  static char const *const names[] = {"Null", "QuorvaneCameraServer", "PTZCamera"};
  return cameraType >= 0 && cameraType <= 2 ? names[cameraType] : names[0];
}

int FindServerProcess(std::string const &name, std::string const &folder,
                      std::string const &procRoot)
{
  DIR *dir = ::opendir(procRoot.c_str());
  if (!dir)
  {
    return -1;
  }
  int found = -1;
  uid_t const me = ::geteuid();
  while (dirent *entry = ::readdir(dir))
  {
    std::string const pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
    {
      continue;
    }
    // Only a server of this user serves this user's processes.
    struct stat info;
    if (::stat((procRoot + pid).c_str(), &info) != 0 || info.st_uid != me)
    {
      continue;
    }
    std::string const executable = ExecutableOf(procRoot, pid);
    std::string::size_type const slash = executable.find_last_of('/');
    std::string const base = slash == std::string::npos ? executable : executable.substr(slash + 1);
    if (base != name)
    {
      continue;
    }
    if (!folder.empty() && executable != folder + name)
    {
      continue;
    }
    found = std::atoi(pid.c_str());
    break;
  }
  ::closedir(dir);
  return found;
}

bool IsServerProcessRunning(std::string const &name, std::string const &folder,
                            std::string const &procRoot)
{
  return FindServerProcess(name, folder, procRoot) >= 0;
}

void SetServerProcessCheck(bool (*check)(char const *name))
{
  ProcessCheck.store(check);
}

int CheckForServer(char const *folder, char const *name, int port)
{
  std::string const program = std::string(folder ? folder : "") + (name ? name : "");
  // Another thread may be starting the program: wait for it, but not forever.
  bool const locked = LockWithin(OpenLock(), 40000);
  auto release = [&]
  {
    if (locked)
    {
      OpenLock().unlock();
    }
  };
  if (IsRunning(name))
  {
    release();
    return KVX_SUCCESS;
  }

  std::string portText = std::to_string(port);
  std::string path = program;
  char *argv[] = {path.data(), portText.data(), nullptr};
  pid_t child = 0;
  int const spawned = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ);
  if (spawned != 0)
  {
    release();
    char text[1024];
    if (spawned == ENOENT || spawned == ENOTDIR)
    {
      std::snprintf(text, sizeof text,
                    "Can't start server process: %s\r\nCheck path and file exists\r\n",
                    program.c_str());
    }
    else if (spawned == EACCES || spawned == EPERM)
    {
      std::snprintf(text, sizeof text,
                    "You don't have permission to start the server process: %s\r\nCheck the path "
                    "and file and priviledges associated with it \r\n",
                    program.c_str());
    }
    else
    {
      kvxErrorMacro(<< "Could not start " << program << ": error " << spawned);
      return KVX_UNABLE_TO_OPEN_COMMUNICATION;
    }
    logger::log(text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_OPEN_COMMUNICATION, text);
  }
  // The server outlives its clients; reap it whenever it ends.
  std::thread(
      [child]
      {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
      })
      .detach();

  bool found = false;
  for (int look = 0; look < 60 && !found; ++look)
  {
    Clock::SleepFor(1000);
    found = IsRunning(name);
  }
  // Give the program time to start listening.
  Clock::SleepFor(2000);
  release();
  if (!found)
  {
    char text[1024];
    std::snprintf(text, sizeof text, "Unable to startup the server: %s\r\nTimed out",
                  program.c_str());
    logger::log(text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_OPEN_COMMUNICATION, text);
  }
  return KVX_SUCCESS;
}

namespace logger
{
void log(char const *text)
{
  bool const locked = LockWithin(LogLock(), 10000);
  std::time_t const now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char date[64];
  char time[32];
  std::strftime(date, sizeof date, "%A, %B %d, %Y", &local);
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  kvxErrorMacro(<< "-------------------------------\r\n"
                << date << "  " << time << "\r\n"
                << (text ? text : "") << "-------------------------------\r\n");
  if (locked)
  {
    LogLock().unlock();
  }
  OutputWindowConsoleMessage(text ? text : "");
}
} // namespace logger
} // namespace kvx
