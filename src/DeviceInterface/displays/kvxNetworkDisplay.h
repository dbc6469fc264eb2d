// kvx::NetworkDisplay spreads one calibration picture over the screens of
// several computers (cluster computers, a Vista Spyder, LAN projectors), each
// showing its share full screen. The computers and the connectors that reach
// them are a kvx::RemoteComputers list; this computer, when listed, is served
// by a local GDI display in the front end's window. Initialize asks every
// computer for its screen size, lays the screens out in rows
// ("NumMonitorPerRow" across), and makes one component display per monitor;
// after every push each remote computer is told to show what it received.
//
//   auto display = kvx::MakeNew<kvx::NetworkDisplay>();
//   display->GetRemoteComputers()->SetRemoteDisplayConnector(connector);
//   int err = display->Initialize(window);
//   if (!err) err = display->PushBytes(0, 0, w, h, pixels);
#ifndef kvxNetworkDisplay_h
#define kvxNetworkDisplay_h

#include "kvxArrayOfComponentsDisplay.h"
#include "kvxRemoteComputers.h"

#include <string>

namespace kvx
{
class NetworkDisplay : public ArrayOfComponentsDisplay
{
  kvxTypeMacro(NetworkDisplay, ArrayOfComponentsDisplay);
  kvxNewMacro(NetworkDisplay);
  kvxNoCopyMacro(NetworkDisplay);

public:
  // A computer's screen may be split into at most this many monitors.
  static constexpr int MAX_NUM_MONITORS_PER_COMPUTER = 10;

  // Lays out and starts the computers of the list as it stands: 90 without
  // computers, 102 without a working connector, 149 for a screen split into
  // more monitors than a computer may have; a connector's code unchanged.
  int Initialize() override;
  // Stops everything, reads the settings and the list again, and lays out
  // anew in `window`.
  int Initialize(WindowHandle const &window) override;
  // Stops every computer's display (failures ignored), empties the list and
  // releases the components.
  void Uninitialize() override;
  // The list's addresses, this computer's number, then the array settings.
  void ClassInitialize() override;

  // Each listed remote component shows what it received; the first failure
  // is returned at once.
  int FinishedPushingBytes(ComponentDisplay **components, int count) override;
  // Every computer but this one shows what it received.
  int FinishedPushingBytes() override;

  // Restarts the display with the addresses up to the first empty string.
  virtual int ResetDNSAddresses(std::wstring *addresses);
  // meshFileBase + i to computer i under remoteName (meshFileBase itself
  // when there is one screen).
  virtual int UploadMesh(char const *meshFileBase, char const *remoteName);
  // Starts the player here (from the program folder, without waiting) and
  // on every other computer but the blackout projector's: 1 when the
  // player is missing, 149 when the blackout projector shares its computer.
  virtual int LoadMovie(wchar_t const *player, wchar_t const *localArguments,
                        wchar_t const *remoteArguments, wchar_t const *moreLocalArguments);
  virtual int UploadFileToIthComputer(int const &i, char const *file, char const *remoteFile);

  void SetRemoteComputers(RemoteComputers *const computers);
  RemoteComputers *GetRemoteComputers() const { return m_RemoteComputers; }
  // Address of computer i; null (logged) outside the list.
  char const *GetClusterHostName(int const &i) const { return this->GetNthComputerAddress(i); }
  // Reads the settings and answers how many computers they list.
  int GetTotalNumClusters();
  static bool const &GetUseNetworkDisplay() { return m_UseNetworkDisplay; }

  RemoteDisplayInterface *GetComponentConnector() const override
  {
    return this->GetRemoteDisplayConnector();
  }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  NetworkDisplay();
  ~NetworkDisplay() override;

  int GetNumComputer() const;
  char const *GetNthComputerAddress(int const &i) const;
  RemoteDisplayInterface *GetRemoteDisplayConnector() const;
  RemoteDisplayInterface *GetRemoteDisplayConnector2() const;
  bool IsLocalComputer(int const i) const { return i == m_LocalComputerIndex; }

  int GetWidthHeightOfDisplayOnLocalOrRemoteComputer(int const &i, int &width, int &height);
  // KVX_INVALID_PARAMETERS (logged with the size) unless computer i's screen
  // of w x h at (x, y) is what a display can be.
  int CheckScreenSize(int const i, int const x, int const y, int const w, int const h) const;
  // The working connector, then the fallback; a fallback that starts the
  // display becomes the working connector for good.
  int StartDisplayWithTryOfBothInterfaces(int const &i);
  int StartAllLocalAndRemoteDisplays();
  int StopDisplayOnLocalOrRemoteComputer(int const &i);
  int UploadMeshToLocalOrRemoteComputer(int const &i, char const *file, char const *remoteFile);
  int UploadFileToLocalOrRemoteComputer(int const &i, char const *file, char const *remoteFile);
  int UploadFileToComponentDisplay(char const *address, char *file, char *remoteFile);
  int DownloadFileFromComponentDisplay(char const *address, char *remoteFile, char *file);
  // The component for computer i (with numComputers - 1 after it when more
  // than one share its screen) in used slot `slot`, at the given offsets.
  int CreateComponentDisplayOnLocalOrRemoteComputer(int const &i, int const &slot,
                                                    int const &numComputers, int const &xOffset,
                                                    int const &yOffset);
  // 102 (logged) without a working connector.
  int CheckConnector(char const *operation) const;
  // Running values of the row layout.
  struct Layout
  {
    int X = 0;
    int Y = 0;
    int PlacedInRow = 0;
    int Rows = 0;
    int RowHeight = 0;
    int TotalWidth = 0;
    int Slot = 0;
  };
  // After a screen of w x h split into `monitors`: the next screen's corner,
  // a new row when this one is full.
  void AdvanceLayout(Layout &layout, int const w, int const h, int const monitors) const;
  // Monitors per column and row, the drawing area and the input texture
  // from the finished layout; marks the display initialized.
  void FinishLayout(Layout const &layout);

  RemoteComputers *m_RemoteComputers = nullptr;

  static bool m_UseNetworkDisplay;
};
} // namespace kvx

#endif
