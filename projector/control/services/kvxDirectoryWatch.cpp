#include "kvxDirectoryWatch.h"

#include "kvxHelmlinkResultCodes.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kvx
{
namespace helmlink
{
namespace
{
constexpr std::uint32_t Events =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr int MaxDepth = 32;

// Watches every folder below `folder`; the top folder is watched already.
void WatchBelow(int notify, std::string const &folder, int depth)
{
  if (depth > MaxDepth)
  {
    return;
  }
  DIR *dir = ::opendir(folder.c_str());
  if (!dir)
  {
    return;
  }
  while (dirent *entry = ::readdir(dir))
  {
    std::string name = entry->d_name;
    if (name == "." || name == "..")
    {
      continue;
    }
    std::string path = folder + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::inotify_add_watch(notify, path.c_str(), Events | IN_ONLYDIR) >= 0)
    {
      WatchBelow(notify, path, depth + 1);
    }
  }
  ::closedir(dir);
}
} // namespace

int DirectoryWatch::Start(char const *folder, bool subtree, int *counter)
{
  Stop();
  if (!folder || !*folder || !counter)
  {
    return code::ServiceFailed;
  }
  m_Notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  m_Wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  bool ok = m_Notify >= 0 && m_Wake >= 0 &&
            ::inotify_add_watch(m_Notify, folder, Events | IN_ONLYDIR) >= 0;
  if (ok && subtree)
  {
    WatchBelow(m_Notify, folder, 0);
  }
  if (ok)
  {
    try
    {
      m_Running = true;
      m_Thread = std::thread([this, counter] { Run(counter); });
    }
    catch (std::system_error const &)
    {
      m_Running = false;
      ok = false;
    }
  }
  if (!ok)
  {
    Stop();
    return code::ServiceFailed;
  }
  return 0;
}

void DirectoryWatch::Run(int *counter)
{
  alignas(inotify_event) char buffer[4096];
  for (;;)
  {
    pollfd fds[2] = {{m_Notify, POLLIN, 0}, {m_Wake, POLLIN, 0}};
    int ready = ::poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR)
    {
      continue;
    }
    if (ready < 0 || (fds[1].revents & POLLIN) || (fds[0].revents & (POLLERR | POLLNVAL)))
    {
      break;
    }
    if (fds[0].revents & POLLIN)
    {
      bool any = false;
      while (::read(m_Notify, buffer, sizeof buffer) > 0)
      {
        any = true;
      }
      if (any)
      {
        // The caller reads its counter while this thread raises it.
        std::atomic_ref<int>(*counter).fetch_add(1);
      }
    }
  }
  m_Running = false;
}

void DirectoryWatch::Stop()
{
  if (m_Thread.joinable())
  {
    std::uint64_t one = 1;
    (void)!::write(m_Wake, &one, sizeof one);
    m_Thread.join();
  }
  m_Running = false;
  for (int *fd : {&m_Notify, &m_Wake})
  {
    if (*fd >= 0)
    {
      ::close(*fd);
      *fd = -1;
    }
  }
}
} // namespace helmlink
} // namespace kvx
