// kvx::helmlink::DirectoryWatch counts the changes of a folder (writes,
// size changes, names made, removed or moved; with the subtree flag also
// those of its subfolders as they were at the start) into the caller's
// counter, one step per batch of notifications, on a thread of its own. The
// thread waits on inotify and on a wake-up; Stop wakes it and joins it.
//
//   int changes = 0;
//   watch.Start("/data/in", false, &changes);
//   ...
//   watch.Stop();
#ifndef kvxDirectoryWatch_h
#define kvxDirectoryWatch_h

#include <atomic>
#include <thread>

namespace kvx
{
namespace helmlink
{
class DirectoryWatch
{
public:
  DirectoryWatch() = default;
  ~DirectoryWatch() { Stop(); }
  DirectoryWatch(DirectoryWatch const &) = delete;
  DirectoryWatch &operator=(DirectoryWatch const &) = delete;

  // 0, or -2 when the folder cannot be watched.
  int Start(char const *folder, bool subtree, int *counter);
  void Stop();
  bool Running() const { return m_Running; }

private:
  void Run(int *counter);

  int m_Notify = -1;
  int m_Wake = -1;
  std::thread m_Thread;
  std::atomic<bool> m_Running{false};
};
} // namespace helmlink
} // namespace kvx

#endif
