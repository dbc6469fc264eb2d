#include "kvxRemoteComputers.h"

#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <cstring>

namespace
{
char const LoopbackAddress[] = "127.0.0.1";
}

namespace kvx
{
RemoteComputers::RemoteComputers()
{
  this->ClassInitialize();
}

RemoteComputers::~RemoteComputers()
{
  this->Uninitialize();
  SetCountedObject(m_RemoteDisplayConnector, static_cast<RemoteDisplayInterface *>(nullptr));
  SetCountedObject(m_RemoteDisplayConnector2, static_cast<RemoteDisplayInterface *>(nullptr));
}

void RemoteComputers::ClassInitialize()
{
  std::vector<std::string> addresses;
  ClassInitializer::Get("NetworkDisplayDNSAddresses", addresses);
  if (addresses.empty())
  {
    addresses.emplace_back(LoopbackAddress);
  }
  m_DNSAddresses = std::move(addresses);
}

void RemoteComputers::Uninitialize()
{
  m_DNSAddresses.clear();
}

char const *RemoteComputers::GetNthComputerAddress(int const &n) const
{
  if (n < 0 || n >= this->GetNumComputer())
  {
    kvxErrorMacro(<< "No computer " << n << " in a list of " << this->GetNumComputer());
    return nullptr;
  }
  return m_DNSAddresses[static_cast<size_t>(n)].c_str();
}

void RemoteComputers::SetRemoteDisplayConnector(RemoteDisplayInterface *const connector)
{
  SetCountedObject(m_RemoteDisplayConnector, connector);
}

void RemoteComputers::SetRemoteDisplayConnector2(RemoteDisplayInterface *const connector)
{
  SetCountedObject(m_RemoteDisplayConnector2, connector);
}

void RemoteComputers::SwapRemoteDisplayConnectors()
{
  std::swap(m_RemoteDisplayConnector, m_RemoteDisplayConnector2);
}

bool RemoteComputers::IsDNSAddressTheLocalComputer(char const *address) const
{
  return m_RemoteDisplayConnector &&
         m_RemoteDisplayConnector->IsDNSAddressTheLocalComputer(address);
}

int RemoteComputers::GetLocalComputerNumber() const
{
  if (m_DNSAddresses.empty() || m_DNSAddresses.front() == LoopbackAddress)
  {
    return 0;
  }
  int local = -1;
  for (int i = 0; i < this->GetNumComputer(); ++i)
  {
    if (this->IsDNSAddressTheLocalComputer(m_DNSAddresses[static_cast<size_t>(i)].c_str()))
    {
      local = i;
    }
  }
  return local;
}

void RemoteComputers::ResetDNSAddresses(std::wstring const *addresses)
{
  std::vector<std::string> list;
  for (; addresses && !addresses->empty(); ++addresses)
  {
    std::string address;
    address.reserve(addresses->size());
    for (wchar_t const c : *addresses)
    {
      address.push_back(static_cast<char>(static_cast<unsigned>(c) & 0xFFu));
    }
    list.push_back(std::move(address));
  }
  m_DNSAddresses = std::move(list);
}

bool RemoteComputers::IsListed(char const *address) const
{
  if (!address)
  {
    return false;
  }
  for (std::string const &listed : m_DNSAddresses)
  {
    if (listed == address)
    {
      return true;
    }
  }
  return false;
}

int RemoteComputers::EnableQuorvaneWarp(char const *address)
{
  if (!this->IsListed(address) || !m_RemoteDisplayConnector)
  {
    return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID,
                               std::string("Could not enable Quorvane Warping Module on network "
                                           "address ") +
                                   (address ? address : "(null)") + ".");
  }
  return m_RemoteDisplayConnector->EnableWarp(address);
}

int RemoteComputers::DisableQuorvaneWarp(char const *address)
{
  if (!this->IsListed(address) || !m_RemoteDisplayConnector)
  {
    return kvxCustomErrorMacro(KVX_CANNOT_CONNECT_TO_NETWORK_ID,
                               std::string("Could not disable Quorvane Warping Module on network "
                                           "address ") +
                                   (address ? address : "(null)") + ".");
  }
  return m_RemoteDisplayConnector->DisableWarp(address);
}
} // namespace kvx
