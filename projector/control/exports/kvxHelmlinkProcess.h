// kvx::helmlink::HelmlinkProcess is the process-wide state of the projector
// control library: its link (the connection table and the one frame and
// reply buffer), its messages, its clock, and the lock under which one
// export runs at a time. The exports reach it through Run, which refuses a
// call made on a thread that is already inside an export (from the wait's
// pump hook) with -1 instead of taking the lock again.
//
// Tests reset it to the state of a freshly loaded library over a wire and a
// clock of their own:
//   kvx::helmlink::HelmlinkProcess::Reset(std::make_unique<FakeHelmwire>(), &fakeClock);
#ifndef kvxHelmlinkProcess_h
#define kvxHelmlinkProcess_h

#include "kvxDirectoryWatch.h"
#include "kvxFolderListing.h"
#include "kvxHelmlinkClock.h"
#include "kvxHelmlinkMessages.h"
#include "kvxImageHandOver.h"
#include "kvxLogoTransfer.h"
#include "kvxPicmillLibrary.h"
#include "kvxProjectorLink.h"
#include "kvxViewerTransfer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kvx
{
namespace helmlink
{
class HelmlinkProcess
{
public:
  static HelmlinkProcess &Get();
  // The state of a freshly loaded library; a null wire is the real
  // communication library, a null clock the steady clock, an empty path the
  // dialog library beside this library.
  static void Reset(std::unique_ptr<helmwire::Helmwire> wire = nullptr,
                    HelmlinkClock *clock = nullptr, std::string const &dialogLibrary = "");

  ProjectorLink &Link() { return *m_Link; }
  HelmlinkMessages &Messages() { return *m_Messages; }
  ViewerTransfer &Viewer() { return *m_Viewer; }
  ImageHandOver &HandOver() { return *m_HandOver; }
  LogoTransfer &Logo() { return *m_Logo; }
  DirectoryWatch &Watch() { return *m_Watch; }
  FolderListing &Listing() { return *m_Listing; }
  // Loaded on first use and kept (a reset keeps it too).
  PicmillLibrary &Picmill() { return m_Picmill; }

  // Runs one export under the lock; -1 when this thread is inside one.
  template <class Body> static int Run(Body body)
  {
    if (InsideExport())
    {
      return -1;
    }
    HelmlinkProcess &process = Get();
    std::lock_guard<std::mutex> lock(process.m_Lock);
    s_Inside = std::this_thread::get_id();
    struct Leave
    {
      ~Leave() { s_Inside = std::thread::id(); }
    } leave;
    return body(process);
  }

  // True on a thread that is inside an export (in its pump hook).
  static bool InsideExport() { return s_Inside.load() == std::this_thread::get_id(); }

  // The connect dialog loop: the handle it works on, and Close's request to stop.
  int DialogHandle = -1;
  bool DialogShown = false;
  bool StopDialog = false;

private:
  HelmlinkProcess();
  // The thread that holds the lock, set and cleared under it: only that
  // thread can find its own id here. Not thread-local storage, which a
  // loaded library's threads would each allocate on first use.
  static std::atomic<std::thread::id> s_Inside;

  std::mutex m_Lock;
  HelmlinkSteadyClock m_SteadyClock;
  std::unique_ptr<ProjectorLink> m_Link;
  std::unique_ptr<HelmlinkMessages> m_Messages;
  std::unique_ptr<ViewerTransfer> m_Viewer = std::make_unique<ViewerTransfer>();
  std::unique_ptr<ImageHandOver> m_HandOver = std::make_unique<ImageHandOver>();
  std::unique_ptr<LogoTransfer> m_Logo = std::make_unique<LogoTransfer>();
  std::unique_ptr<DirectoryWatch> m_Watch = std::make_unique<DirectoryWatch>();
  std::unique_ptr<FolderListing> m_Listing = std::make_unique<FolderListing>();
  PicmillLibrary m_Picmill;
};
} // namespace helmlink
} // namespace kvx

#endif
