#include "kvxNetworkDisplay.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxComponentDisplayWithMultipleComputer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplayCoordinates.h"
#include "kvxErrorHelper.h"
#include "kvxGDILocalComponentDisplay.h"
#include "kvxLocaleText.h"
#include "kvxNetworkComponentDisplay.h"
#include "kvxRunExecutable.h"
#include "kvxSmartPointer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <thread>
#include <vector>

extern char **environ;

namespace kvx
{
bool NetworkDisplay::m_UseNetworkDisplay = false;

namespace
{
std::wstring WideOrEmpty(wchar_t const *text)
{
  return text ? std::wstring(text) : std::wstring();
}

std::string Narrow(std::wstring const &text)
{
  return localetext::Narrow(text.c_str(), text.size());
}

// Starts `program` in `folder` with its argument vector, no shell, and does
// not wait for it; a thread of its own collects it when it ends.
int SpawnWithoutWaiting(std::string const &program, std::string const &folder,
                        std::vector<std::string> const &arguments)
{
  std::vector<std::string> words;
  words.push_back(program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char *> argv;
  for (std::string &word : words)
  {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty())
  {
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  pid_t child = 0;
  int const failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed)
  {
    return kvxCustomErrorMacro(KVX_FAILED_TO_RUN_EXECUTABLE,
                               "Could not start executable named " + program);
  }
  std::thread(
      [child]
      {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
      })
      .detach();
  return KVX_SUCCESS;
}
} // namespace

NetworkDisplay::NetworkDisplay() : m_RemoteComputers(RemoteComputers::New())
{
  // The loopback entry is this computer from the start, so that the first
  // Initialize(window) does not stop it through a connector.
  m_LocalComputerIndex = m_RemoteComputers ? m_RemoteComputers->GetLocalComputerNumber() : -1;
  m_UseNetworkDisplay = true;
}

NetworkDisplay::~NetworkDisplay()
{
  ReleaseCountedObject(m_RemoteComputers);
}

void NetworkDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
}

void NetworkDisplay::SetRemoteComputers(RemoteComputers *const computers)
{
  SetCountedObject(m_RemoteComputers, computers);
}

int NetworkDisplay::GetNumComputer() const
{
  return m_RemoteComputers ? m_RemoteComputers->GetNumComputer() : 0;
}

char const *NetworkDisplay::GetNthComputerAddress(int const &i) const
{
  if (!m_RemoteComputers)
  {
    kvxErrorMacro(<< "No computer " << i << ": the network display has no computer list");
    return nullptr;
  }
  return m_RemoteComputers->GetNthComputerAddress(i);
}

RemoteDisplayInterface *NetworkDisplay::GetRemoteDisplayConnector() const
{
  return m_RemoteComputers ? m_RemoteComputers->GetRemoteDisplayConnector() : nullptr;
}

RemoteDisplayInterface *NetworkDisplay::GetRemoteDisplayConnector2() const
{
  return m_RemoteComputers ? m_RemoteComputers->GetRemoteDisplayConnector2() : nullptr;
}

int NetworkDisplay::CheckConnector(char const *operation) const
{
  if (this->GetRemoteDisplayConnector())
  {
    return KVX_SUCCESS;
  }
  return kvxCustomErrorMacro(KVX_SPECIFY_METHOD_FOR_REMOTE_DISPLAY_COMMUNICATION,
                             std::string("No remote display connector to ") + operation);
}

int NetworkDisplay::GetTotalNumClusters()
{
  this->ClassInitialize();
  return this->GetNumComputer();
}

void NetworkDisplay::ClassInitialize()
{
  if (m_RemoteComputers)
  {
    m_RemoteComputers->ClassInitialize();
    m_LocalComputerIndex = m_RemoteComputers->GetLocalComputerNumber();
  }
  this->ArrayOfComponentsDisplay::ClassInitialize();
}

int NetworkDisplay::Initialize(WindowHandle const &window)
{
  this->Uninitialize();
  this->ClassInitialize();
  m_WindowHandle = window;
  return this->Initialize();
}

int NetworkDisplay::ResetDNSAddresses(std::wstring *addresses)
{
  this->Uninitialize();
  if (!m_RemoteComputers)
  {
    this->SetRemoteComputers(MakeNew<RemoteComputers>());
  }
  m_RemoteComputers->ResetDNSAddresses(addresses);
  m_LocalComputerIndex = m_RemoteComputers->GetLocalComputerNumber();
  this->ArrayOfComponentsDisplay::ClassInitialize();
  return this->NetworkDisplay::Initialize();
}

int NetworkDisplay::GetWidthHeightOfDisplayOnLocalOrRemoteComputer(int const &i, int &width,
                                                                   int &height)
{
  if (this->IsLocalComputer(i))
  {
    if (!m_LocalDisplay)
    {
      return kvxCustomErrorMacro(KVX_FAILURE, "The local display of computer " + std::to_string(i) +
                                                  " is not started");
    }
    width = static_cast<int>(m_LocalDisplay->GetWidth());
    height = static_cast<int>(m_LocalDisplay->GetHeight());
    return KVX_SUCCESS;
  }
  if (int const err = this->CheckConnector("ask a screen size"))
  {
    return err;
  }
  return this->GetRemoteDisplayConnector()->GetWidthHeightOfDisplayOnRemoteComputer(
      this->GetNthComputerAddress(i), width, height);
}

int NetworkDisplay::CheckScreenSize(int const i, int const x, int const y, int const w,
                                    int const h) const
{
  // 64-bit: the sizes come from the computers' display programs.
  int64_t const right = int64_t{x} + w, bottom = int64_t{y} + h;
  if (w < 1 || h < 1 || right > DisplayCoordinates::MaxCoordinate ||
      bottom > DisplayCoordinates::MaxCoordinate ||
      !DisplayCoordinates::IsPossibleOutput(x, y, static_cast<int>(right),
                                            static_cast<int>(bottom)))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Computer " + std::to_string(i) + " reports a screen of " +
                                   std::to_string(w) + "x" + std::to_string(h) + " at (" +
                                   std::to_string(x) + "," + std::to_string(y) +
                                   "), which no display can be");
  }
  return KVX_SUCCESS;
}

int NetworkDisplay::StartDisplayWithTryOfBothInterfaces(int const &i)
{
  if (int const err = this->CheckConnector("start a display"))
  {
    return err;
  }
  char const *address = this->GetNthComputerAddress(i);
  int const first = this->GetRemoteDisplayConnector()->StartDisplayOnRemoteComputer(address);
  if (!first)
  {
    return KVX_SUCCESS;
  }
  RemoteDisplayInterface *fallback = this->GetRemoteDisplayConnector2();
  if (fallback && !fallback->StartDisplayOnRemoteComputer(address))
  {
    kvxMessageMacro(<< "The fallback connector started the display on " << address
                    << "; it is the working connector from now on");
    m_RemoteComputers->SwapRemoteDisplayConnectors();
    return KVX_SUCCESS;
  }
  return first;
}

int NetworkDisplay::StartAllLocalAndRemoteDisplays()
{
  bool firstRemote = true;
  for (int i = 0; i < this->GetNumComputer(); ++i)
  {
    int err = KVX_SUCCESS;
    if (this->IsLocalComputer(i))
    {
      auto local = MakeNew<WindowsGDIDisplay>();
      if (!local)
      {
        return KVX_FAILED_TO_ALLOCATE_MEMORY;
      }
      this->SetLocalDisplay(local);
      err = local->Initialize(m_WindowHandle);
    }
    else if (firstRemote)
    {
      firstRemote = false;
      err = this->StartDisplayWithTryOfBothInterfaces(i);
    }
    else
    {
      err = this->GetRemoteDisplayConnector()->StartDisplayOnRemoteComputer(
          this->GetNthComputerAddress(i));
    }
    if (err)
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int NetworkDisplay::StopDisplayOnLocalOrRemoteComputer(int const &i)
{
  if (this->IsLocalComputer(i))
  {
    if (m_LocalDisplay)
    {
      m_LocalDisplay->Uninitialize();
      this->SetLocalDisplay(nullptr);
    }
    return KVX_SUCCESS;
  }
  if (int const err = this->CheckConnector("stop a display"))
  {
    return err;
  }
  return this->GetRemoteDisplayConnector()->StopDisplayOnRemoteComputer(
      this->GetNthComputerAddress(i));
}

void NetworkDisplay::Uninitialize()
{
  for (int i = 0; i < this->GetNumComputer(); ++i)
  {
    this->StopDisplayOnLocalOrRemoteComputer(i);
  }
  if (m_RemoteComputers)
  {
    m_RemoteComputers->Uninitialize();
  }
  this->ArrayOfComponentsDisplay::Uninitialize();
}

int NetworkDisplay::UploadMeshToLocalOrRemoteComputer(int const &i, char const *file,
                                                      char const *remoteFile)
{
  if (int const err = this->CheckConnector("upload a mesh"))
  {
    return err;
  }
  char const *address = this->GetNthComputerAddress(i);
  RemoteDisplayInterface *connector = this->GetRemoteDisplayConnector();
  return this->IsLocalComputer(i)
             ? connector->CopyMeshOnLocalComputer(address, file, remoteFile)
             : connector->UploadMeshToRemoteComputer(address, file, remoteFile);
}

int NetworkDisplay::UploadFileToLocalOrRemoteComputer(int const &i, char const *file,
                                                      char const *remoteFile)
{
  if (int const err = this->CheckConnector("upload a file"))
  {
    return err;
  }
  char const *address = this->GetNthComputerAddress(i);
  RemoteDisplayInterface *connector = this->GetRemoteDisplayConnector();
  return this->IsLocalComputer(i)
             ? connector->CopyMeshOnLocalComputer(address, file, remoteFile)
             : connector->UploadFileToRemoteComputer(address, file, remoteFile);
}

int NetworkDisplay::UploadFileToIthComputer(int const &i, char const *file, char const *remoteFile)
{
  return this->UploadFileToLocalOrRemoteComputer(i, file, remoteFile);
}

int NetworkDisplay::UploadFileToComponentDisplay(char const *address, char *file, char *remoteFile)
{
  if (int const err = this->CheckConnector("upload a file"))
  {
    return err;
  }
  return this->GetRemoteDisplayConnector()->UploadFileToComponentDisplay(address, file, remoteFile);
}

int NetworkDisplay::DownloadFileFromComponentDisplay(char const *address, char *remoteFile,
                                                     char *file)
{
  if (int const err = this->CheckConnector("download a file"))
  {
    return err;
  }
  return this->GetRemoteDisplayConnector()->DownloadFileFromComponentDisplay(address, remoteFile,
                                                                             file);
}

int NetworkDisplay::CreateComponentDisplayOnLocalOrRemoteComputer(int const &i, int const &slot,
                                                                  int const &numComputers,
                                                                  int const &xOffset,
                                                                  int const &yOffset)
{
  SmartPointer<ComponentDisplay> component;
  if (this->IsLocalComputer(i))
  {
    component = SmartPointer<ComponentDisplay>(MakeNew<GDILocalComponentDisplay>().Get());
  }
  else if (numComputers <= 1)
  {
    auto remote = MakeNew<NetworkComponentDisplay>();
    if (remote)
    {
      remote->SetDNSAddress(this->GetNthComputerAddress(i));
    }
    component = SmartPointer<ComponentDisplay>(remote.Get());
  }
  else
  {
    if (i + numComputers > this->GetNumComputer())
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Computers " + std::to_string(i) + " to " +
                                                             std::to_string(i + numComputers - 1) +
                                                             " are not all listed");
    }
    auto wall = MakeNew<ComponentDisplayWithMultipleComputer>();
    if (wall)
    {
      wall->SetNumComputer(numComputers);
      for (int k = 0; k < numComputers; ++k)
      {
        wall->SetDNSAddress(k, this->GetNthComputerAddress(i + k));
      }
    }
    component = SmartPointer<ComponentDisplay>(wall.Get());
  }
  if (!component)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  component->SetDisplay(this);
  component->SetBitmapOffsets(xOffset, yOffset);
  return this->SetComponent(slot, component);
}

void NetworkDisplay::AdvanceLayout(Layout &layout, int const w, int const h,
                                   int const monitors) const
{
  layout.X += w;
  layout.TotalWidth = std::max(layout.TotalWidth, layout.X);
  layout.RowHeight = std::max(layout.RowHeight, h);
  layout.PlacedInRow += monitors;
  int const perRow = m_MonitorArray ? m_MonitorArray->GetNumMonitorPerRow() : 1;
  if (layout.PlacedInRow == perRow)
  {
    layout.Y += layout.RowHeight;
    ++layout.Rows;
    layout.X = 0;
    layout.PlacedInRow = 0;
    layout.RowHeight = 0;
  }
}

void NetworkDisplay::FinishLayout(Layout const &layout)
{
  if (m_MonitorArray)
  {
    m_MonitorArray->SetNumMonitorPerColumn(layout.Rows + (layout.PlacedInRow > 0 ? 1 : 0));
    if (layout.Rows == 0)
    {
      m_MonitorArray->SetNumMonitorPerRow(layout.PlacedInRow);
    }
  }
  m_Width = static_cast<unsigned>(layout.TotalWidth);
  m_InputTextureWidth = layout.TotalWidth;
  m_Height = static_cast<unsigned>(layout.Y + layout.RowHeight);
  m_InputTextureHeight = layout.Y + layout.RowHeight;
  m_MessagePositionX = 0;
  m_MessagePositionY = 0;
  delete[] m_MessageText;
  m_MessageText = nullptr;
  m_Initialized = true;
}

int NetworkDisplay::Initialize()
{
  int const computers = this->GetNumComputer();
  if (computers < 1)
  {
    return kvxCustomErrorMacro(KVX_NO_NETWORKED_MACHINES_SPECIFIED,
                               "The network display has no computers to show on");
  }
  if (int const err = this->CheckConnector("reach the computers"))
  {
    return err;
  }
  kvxErrorMacro(<< "Be careful about MAX_NUM_MONITORS_PER_COMPUTER in NetworkDisplay class.");
  int const slots = MAX_NUM_MONITORS_PER_COMPUTER * computers;
  this->InitializeForAddingMonitors(slots);
  this->AllocateComponents(slots);

  if (int const err = this->StartAllLocalAndRemoteDisplays())
  {
    return err;
  }
  kvxErrorMacro(<< "OverlapMonitorArray should be phased out.");

  Layout layout;
  for (int i = 0; i < computers; ++i)
  {
    int w = 0;
    int h = 0;
    if (int const err = this->GetWidthHeightOfDisplayOnLocalOrRemoteComputer(i, w, h))
    {
      return err;
    }
    if (int const err = this->CheckScreenSize(i, layout.X, layout.Y, w, h))
    {
      return err;
    }
    int across = 1;
    int down = 1;
    this->AddClusterMonitor(layout.X, layout.Y, layout.X + w, layout.Y + h, across, down);
    // The component array has room for so many monitors a computer.
    if (across * down > MAX_NUM_MONITORS_PER_COMPUTER)
    {
      return kvxCustomErrorMacro(
          KVX_INVALID_PARAMETERS,
          "The screen of computer " + std::to_string(i) + " (" + std::to_string(w) + "x" +
              std::to_string(h) + ") splits into " + std::to_string(across * down) +
              " monitors, more than the " + std::to_string(MAX_NUM_MONITORS_PER_COMPUTER) +
              " a computer may have");
    }
    for (int r = 0; r < down; ++r)
    {
      for (int c = 0; c < across; ++c)
      {
        if (int const err = this->CreateComponentDisplayOnLocalOrRemoteComputer(
                i, layout.Slot, 1, c * w / across, r * h / down))
        {
          return err;
        }
        ++layout.Slot;
      }
    }
    this->AdvanceLayout(layout, w, h, across * down);
  }
  this->FinishLayout(layout);
  return KVX_SUCCESS;
}

int NetworkDisplay::FinishedPushingBytes(ComponentDisplay **components, int count)
{
  for (int k = 0; k < count; ++k)
  {
    ComponentDisplay *component = components ? components[k] : nullptr;
    if (!component || component->IsLocalDisplay())
    {
      continue;
    }
    if (int const err = this->CheckConnector("show the pictures"))
    {
      return err;
    }
    RemoteDisplayInterface *connector = this->GetRemoteDisplayConnector();
    if (auto *remote = dynamic_cast<NetworkComponentDisplay *>(component))
    {
      if (int const err = connector->DisplayBitmapsOnRemoteComputer(remote->GetDNSAddress()))
      {
        return err;
      }
    }
    else if (auto *wall = dynamic_cast<ComponentDisplayWithMultipleComputer *>(component))
    {
      // Every computer of the screen received its share.
      for (int c = 0; c < wall->GetNumComputer(); ++c)
      {
        if (int const err = connector->DisplayBitmapsOnRemoteComputer(wall->GetDNSAddress(c)))
        {
          return err;
        }
      }
    }
  }
  return KVX_SUCCESS;
}

int NetworkDisplay::FinishedPushingBytes()
{
  for (int i = 0; i < this->GetNumComputer(); ++i)
  {
    if (this->IsLocalComputer(i))
    {
      continue;
    }
    if (int const err = this->CheckConnector("show the pictures"))
    {
      return err;
    }
    if (int const err = this->GetRemoteDisplayConnector()->DisplayBitmapsOnRemoteComputer(
            this->GetNthComputerAddress(i)))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int NetworkDisplay::UploadMesh(char const *meshFileBase, char const *remoteName)
{
  if (!meshFileBase || !remoteName)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "No mesh file or remote name to upload");
  }
  if (this->GetNumClusterMonitor() == 1)
  {
    if (m_LocalComputerIndex == 0)
    {
      return KVX_SUCCESS;
    }
    return this->UploadMeshToLocalOrRemoteComputer(0, meshFileBase, remoteName);
  }
  for (int i = 0; i < this->GetNumComputer(); ++i)
  {
    std::string const file = meshFileBase + std::to_string(i);
    if (int const err = this->UploadMeshToLocalOrRemoteComputer(i, file.c_str(), remoteName))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int NetworkDisplay::LoadMovie(wchar_t const *player, wchar_t const *localArguments,
                              wchar_t const *remoteArguments, wchar_t const *moreLocalArguments)
{
  std::string const folder = DirectoryInitializer::GetBinaryDirectoryName();
  std::wstring const playerPath =
      localetext::Widen(folder.c_str(), folder.size()) + WideOrEmpty(player);
  int alreadyPlaying = -1;
  if (this->GetNumComputer() >= 1)
  {
    std::string const program = Narrow(playerPath);
    if (!player || ::access(program.c_str(), F_OK) != 0)
    {
      return kvxCustomErrorMacro(KVX_FAILURE, "No movie player " + program);
    }
    std::vector<std::string> arguments = RunExecutable::SplitArguments(
        Narrow(WideOrEmpty(localArguments) + L" " + WideOrEmpty(moreLocalArguments)));
    if (int const err = SpawnWithoutWaiting(program, folder, arguments))
    {
      return err;
    }
    alreadyPlaying = m_LocalComputerIndex;
  }

  int delay = 2000;
  ClassInitializer::Get("SlaveStartupDelay", delay, 2000, 0, 10000);
  Clock::SleepFor(delay);

  int blackout = -1;
  ClassInitializer::Get("BlackoutProjector", blackout, -1, -1, this->GetNumMonitorUsed());
  bool blackoutFound = false;
  int firstMonitor = 0;
  int const clusters = static_cast<int>(this->GetNumClusterMonitor());
  for (int i = 0; i < this->GetNumComputer(); ++i)
  {
    int const monitors = i < clusters ? this->GetNumMonitorUsedInCluster(i) : 0;
    bool const isBlackout = firstMonitor == blackout && monitors == 1;
    firstMonitor += monitors;
    if (isBlackout)
    {
      blackoutFound = true;
      continue;
    }
    if (i == alreadyPlaying)
    {
      continue;
    }
    if (int const err = this->CheckConnector("play a movie"))
    {
      return err;
    }
    if (int const err = this->GetRemoteDisplayConnector()->PlayMovieOnRemoteComputer(
            this->GetNthComputerAddress(i), playerPath.c_str(), remoteArguments))
    {
      return err;
    }
  }
  if (blackout >= 0 && !blackoutFound)
  {
    return kvxCustomErrorMacro(
        KVX_INVALID_PARAMETERS,
        "The cutout projector " + std::to_string(blackout) +
            " is attached to a computer with multiple monitors.  Please switch the graphics card "
            "into single display mode.");
  }
  return KVX_SUCCESS;
}
} // namespace kvx
