#include "kvxHelmlinkProcess.h"

#include "kvxHelmwireChannels.h"

namespace kvx
{
namespace helmlink
{
std::atomic<std::thread::id> HelmlinkProcess::s_Inside;

HelmlinkProcess::HelmlinkProcess()
    : m_Link(std::make_unique<ProjectorLink>(helmwire::HelmwireChannels::Create(), &m_SteadyClock)),
      m_Messages(std::make_unique<HelmlinkMessages>(helmview::HelmviewLibrary::DefaultPath(
          reinterpret_cast<void const *>(&HelmlinkProcess::Get))))
{
}

HelmlinkProcess &HelmlinkProcess::Get()
{
  static HelmlinkProcess process;
  return process;
}

void HelmlinkProcess::Reset(std::unique_ptr<helmwire::Helmwire> wire, HelmlinkClock *clock,
                            std::string const &dialogLibrary)
{
  HelmlinkProcess &process = Get();
  std::lock_guard<std::mutex> lock(process.m_Lock);
  if (!wire)
  {
    wire = helmwire::HelmwireChannels::Create();
  }
  process.m_Link =
      std::make_unique<ProjectorLink>(std::move(wire), clock ? clock : &process.m_SteadyClock);
  process.m_Messages = std::make_unique<HelmlinkMessages>(
      dialogLibrary.empty() ? helmview::HelmviewLibrary::DefaultPath(
                                  reinterpret_cast<void const *>(&HelmlinkProcess::Get))
                            : dialogLibrary);
  process.m_Viewer = std::make_unique<ViewerTransfer>();
  process.m_HandOver = std::make_unique<ImageHandOver>();
  process.m_Logo = std::make_unique<LogoTransfer>();
  process.m_Watch = std::make_unique<DirectoryWatch>();
  process.m_Listing = std::make_unique<FolderListing>();
  process.DialogHandle = -1;
  process.DialogShown = false;
  process.StopDialog = false;
}
} // namespace helmlink
} // namespace kvx
