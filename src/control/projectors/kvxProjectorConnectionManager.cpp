#include "kvxProjectorConnectionManager.h"

#include "kvxChooser.h"
#include "kvxClassInitializer.h"
#include "kvxIOBase.h"
#include "kvxNullProjectorConnection.h"
#include "kvxProjectorChooser.h"
#include "kvxSmartPointer.h"
#include "kvxSpawnThread.h"

#include <fstream>
#include <memory>

namespace kvx
{
namespace
{
ProjectorConnection *NewNullProjector()
{
  return NullProjectorConnection::New();
}

// Drivers take the address as a writable text.
std::vector<char> WritableCopy(std::string const &text)
{
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return copy;
}
} // namespace

ProjectorConnectionManager::ProjectorConnectionManager()
{
  this->UseNullHardware(NewNullProjector);
  ClassInitializer::Get("TalkToProjectors", m_TalkToProjectors, 0, 0, 1);
  ClassInitializer::Get("GoldStandardProjector", m_GoldStandardProjector, -1, -1, 1000);
  ClassInitializer::Get("UseVirtualSerialPorts", m_UseVirtualSerialPorts, 0, 0, 1);
}

void ProjectorConnectionManager::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "TalkToProjectors: " << m_TalkToProjectors << "\n";
  os << indent << "SendDefaults: " << m_SendDefaults << "\n";
  os << indent << "GoldStandardProjector: " << m_GoldStandardProjector << "\n";
  os << indent << "SerialPortType: " << m_SerialPortType << "\n";
}

int ProjectorConnectionManager::GetTalkToProjectors()
{
  this->Initialize();
  return m_TalkToProjectors;
}

void ProjectorConnectionManager::ApplySerialPortTypeSetting()
{
  std::string type;
  ClassInitializer::Get("SerialPortType", type, "");
  if (!type.empty())
  {
    m_SerialPortType = type;
  }
}

int ProjectorConnectionManager::Initialize()
{
  if (m_Initialized)
  {
    return KVX_SUCCESS;
  }
  m_Initialized = true;
  if (!m_TalkToProjectors)
  {
    return KVX_SUCCESS;
  }
  ClassInitializer::Get("ProjectorDNSAddresses", m_Addresses);
  if (m_Addresses.empty())
  {
    return KVX_SUCCESS;
  }
  int err = this->CreateArray(static_cast<int>(m_Addresses.size()));
  if (err)
  {
    return err;
  }
  int parallel = 1;
  ClassInitializer::Get("CanParallelizeProjectors", parallel, 1, 0, 1);
  int const last = static_cast<int>(m_Addresses.size()) - 1;
  if (parallel == 1)
  {
    // The workers share the transport type: it is settled before they start.
    this->ApplySerialPortTypeSetting();
    auto threads = SmartPointer<SpawnThread>::Take(SpawnThread::New());
    err = threads ? threads->SpawnAndWaitForArrayOfThreads(CreateIthProjectorConnection, this, 0,
                                                           last, SpawnThread::InfiniteWait, 1)
                  : KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  else
  {
    for (int i = 0; i <= last && !err; ++i)
    {
      err = this->CreateIthProjectorConnection(i);
    }
  }
  if (err)
  {
    return err;
  }
  m_Addresses.clear();
  return KVX_SUCCESS;
}

int ProjectorConnectionManager::CreateIthProjectorConnection(int const &i)
{
  this->ApplySerialPortTypeSetting();
  return this->SetUpIthProjectorConnection(i);
}

int ProjectorConnectionManager::CreateIthProjectorConnection(void *manager, int const &i)
{
  return static_cast<ProjectorConnectionManager *>(manager)->SetUpIthProjectorConnection(i);
}

int ProjectorConnectionManager::ConnectDriver(ProjectorConnection *driver, char *address) const
{
  driver->SetSerialPortType(m_SerialPortType);
  if (driver->CanUseCommunicationClasses())
  {
    return driver->InitializeProjector(address, Chooser::ChooseCommunication);
  }
  return driver->InitializeProjector(address, Chooser::ChooseDeprecatedSerialPort);
}

int ProjectorConnectionManager::SetUpIthProjectorConnection(int const &i)
{
  if (i < 0 || static_cast<size_t>(i) >= m_Addresses.size())
  {
    return KVX_ID_TOO_BIG;
  }
  auto driver = SmartPointer<ProjectorConnection>::Take(ProjectorChooser::GetProjectorConnection());
  if (!driver)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  // The place holds the driver from here on, also when it fails to connect.
  this->SetIthHardwareObject(static_cast<unsigned int>(i), driver);
  std::vector<char> address = WritableCopy(m_Addresses[static_cast<size_t>(i)]);
  if (int const err = this->ConnectDriver(driver, address.data()))
  {
    return err;
  }
  int on = 0;
  driver->IsLightBulbOn(on);
  if (m_SendDefaults)
  {
    return driver->SetDefaults();
  }
  return KVX_SUCCESS;
}

int ProjectorConnectionManager::CreateProjectorConnection(unsigned int i, char const *type,
                                                          char *address)
{
  if (i > static_cast<unsigned int>(GetMaxProjectorConnectionID()))
  {
    return KVX_ID_TOO_BIG;
  }
  // The configured address list is never read once projectors come one by one.
  m_Initialized = true;
  m_TalkToProjectors = 1;
  this->ClearIthHardwareObject(static_cast<int>(i));
  this->ApplySerialPortTypeSetting();
  std::string configured;
  ClassInitializer::Get("ProjectorType", configured, "");
  std::string const name = !configured.empty() ? configured : (type ? type : "");
  auto driver = SmartPointer<ProjectorConnection>::Take(
      ProjectorChooser::GetProjectorConnection(name.c_str()));
  if (!driver)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  std::vector<char> copy = WritableCopy(address ? address : "");
  if (int const err = this->ConnectDriver(driver, copy.data()))
  {
    return err;
  }
  int on = 0;
  driver->IsLightBulbOn(on);
  if (m_SendDefaults)
  {
    driver->SetDefaults();
  }
  if (int const err = this->ExpandArrayIfNecessary(i))
  {
    return err;
  }
  return this->SetIthHardwareObject(i, driver);
}

int ProjectorConnectionManager::ExpandArrayForCreatingConnections(int const &n)
{
  if (n <= 0)
  {
    return KVX_SUCCESS;
  }
  return this->ExpandArrayIfNecessary(static_cast<unsigned int>(n - 1));
}

ProjectorConnection *ProjectorConnectionManager::GetProjectorConnection(int const &i)
{
  this->Initialize();
  return i < 0 ? this->GetNullHardware() : this->GetIthHardwareObject(static_cast<unsigned>(i));
}

ProjectorConnection **ProjectorConnectionManager::GetProjectorConnections()
{
  this->Initialize();
  return m_HardwareArray ? m_HardwareArray->GetDataPointer() : nullptr;
}

int ProjectorConnectionManager::GetNumActiveProjectorConnections()
{
  this->Initialize();
  int active = 0;
  for (unsigned int i = 0; i < this->GetNumberOfPlaces(); ++i)
  {
    if (!this->IsNullHardware(this->GetIthHardwareObject(i)))
    {
      ++active;
    }
  }
  return active;
}

int ProjectorConnectionManager::DisconnectProjectors()
{
  for (unsigned int i = 0; i < this->GetNumberOfPlaces(); ++i)
  {
    this->ClearIthHardwareObject(static_cast<int>(i));
  }
  return KVX_SUCCESS;
}

int ProjectorConnectionManager::SetDefaults()
{
  if (int const err = this->Initialize())
  {
    return err;
  }
  for (unsigned int i = 0; i < this->GetNumberOfPlaces(); ++i)
  {
    if (int const err = this->GetIthHardwareObject(i)->SetDefaults())
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

std::string ProjectorConnectionManager::GetStateFileName(int const &i)
{
  return std::string(DirectoryInitializer::GetCalibrationDirectoryName()) +
         "ProjectorStateProjector" + std::to_string(i);
}

int ProjectorConnectionManager::WriteStateToDisk()
{
  if (int const err = this->Initialize())
  {
    return err;
  }
  for (unsigned int i = 0; i < this->GetNumberOfPlaces(); ++i)
  {
    std::string const file = GetStateFileName(static_cast<int>(i));
    if (int const err = this->GetIthHardwareObject(i)->WriteState(file.c_str()))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ProjectorConnectionManager::ReadStateFromDisk()
{
  if (int const err = this->Initialize())
  {
    return err;
  }
  for (unsigned int i = 0; i < this->GetNumberOfPlaces(); ++i)
  {
    std::string const file = GetStateFileName(static_cast<int>(i));
    if (int const err = this->GetIthHardwareObject(i)->ReadState(file.c_str()))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ProjectorConnectionManager::WriteCommunicationPortsToDisk()
{
  std::ofstream *stream = nullptr;
  std::string const name =
      std::string(DirectoryInitializer::GetConfigDirectoryName()) + "ProjectorAddresses";
  if (int const err = IOBase::OpenFileForWriting(stream, name))
  {
    return err;
  }
  std::unique_ptr<std::ofstream> out(stream);
  // Every driver is taken to be of the type of the first.
  ProjectorConnection *first = this->GetIthHardwareObject(0);
  *out << "TalkToProjectors = 1\n";
  *out << "SerialPortType = " << first->GetSerialPortType() << "\n";
  *out << "ProjectorType = " << first->GetClassName() << "\n";
  *out << "ProjectorDNSAddresses = ";
  for (unsigned int i = 0; i < this->GetNumberOfPlaces(); ++i)
  {
    *out << this->GetIthHardwareObject(i)->GetAddress() << " ";
  }
  *out << "\n\n\n";
  return KVX_SUCCESS;
}
} // namespace kvx
