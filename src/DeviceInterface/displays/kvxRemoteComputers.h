// kvx::RemoteComputers is the list of computers that together drive one
// network display: one network address a computer, in layout order, and the
// working and fallback remote-display connectors through which their screens
// are reached. The list comes from "NetworkDisplayDNSAddresses" (this
// computer alone, "127.0.0.1", without it) or from the front end.
//
//   kvx::RemoteComputers *list = kvx::RemoteComputers::New();
//   list->SetRemoteDisplayConnector(connector);
//   int const local = list->GetLocalComputerNumber();
//   list->Release();
#ifndef kvxRemoteComputers_h
#define kvxRemoteComputers_h

#include "kvxObject.h"
#include "kvxRemoteDisplayInterface.h"

#include <string>
#include <vector>

namespace kvx
{
class RemoteComputers : public Object
{
public:
  kvxTypeMacro(RemoteComputers, Object);
  kvxNewMacro(RemoteComputers);

  // Reads the address list again from the settings.
  void ClassInitialize();
  // Empties the list.
  void Uninitialize();

  int GetNumComputer() const { return static_cast<int>(m_DNSAddresses.size()); }
  // Address n, owned by the list; null (logged) for an index outside it.
  char const *GetNthComputerAddress(int const &n) const;

  void SetRemoteDisplayConnector(RemoteDisplayInterface *const connector);
  void SetRemoteDisplayConnector2(RemoteDisplayInterface *const connector);
  RemoteDisplayInterface *GetRemoteDisplayConnector() const { return m_RemoteDisplayConnector; }
  RemoteDisplayInterface *GetRemoteDisplayConnector2() const { return m_RemoteDisplayConnector2; }
  // The fallback becomes the working connector and the other way round.
  void SwapRemoteDisplayConnectors();

  // This computer's index: 0 for an empty list or a first address of
  // "127.0.0.1", else the last address the working connector claims, or -1.
  int GetLocalComputerNumber() const;

  // Replaces the list by the wide strings up to the first empty one, keeping
  // the low byte of each character.
  void ResetDNSAddresses(std::wstring const *addresses);

  // The working connector's warp switch for a listed address; 47 otherwise.
  int EnableQuorvaneWarp(char const *address);
  int DisableQuorvaneWarp(char const *address);

protected:
  RemoteComputers();
  ~RemoteComputers() override;

  bool IsDNSAddressTheLocalComputer(char const *address) const;
  bool IsListed(char const *address) const;

  std::vector<std::string> m_DNSAddresses;
  RemoteDisplayInterface *m_RemoteDisplayConnector = nullptr;
  RemoteDisplayInterface *m_RemoteDisplayConnector2 = nullptr;

private:
  kvxNoCopyMacro(RemoteComputers);
};
} // namespace kvx

#endif
