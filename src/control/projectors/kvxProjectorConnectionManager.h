// kvx::ProjectorConnectionManager owns one projector driver per projector of
// the run. Initialize reads the addresses ("ProjectorDNSAddresses"), creates
// each driver of the type "ProjectorType" through the projector chooser,
// connects it with one of the two transport factories (in parallel worker
// threads unless "CanParallelizeProjectors" is 0) and sends its defaults; the
// binding creates projectors one by one with CreateProjectorConnection
// instead. A place without a projector holds the shared null driver.
//
//   auto projectors = kvx::MakeNew<kvx::ProjectorConnectionManager>();
//   kvx::ProjectorConnection *first = projectors->GetProjectorConnection(0);
//   projectors->WriteStateToDisk();  ...calibrate...  projectors->ReadStateFromDisk();
#ifndef kvxProjectorConnectionManager_h
#define kvxProjectorConnectionManager_h

#include "kvxHardwareManager.h"
#include "kvxProjectorConnection.h"

#include <string>
#include <vector>

namespace kvx
{
class CommunicationBase;
class DeprecatedSerialPort;

class ProjectorConnectionManager : public HardwareManager<ProjectorConnection>
{
public:
  kvxTypeMacro(ProjectorConnectionManager, HardwareManager<ProjectorConnection>);
  kvxNewMacro(ProjectorConnectionManager);

  static int GetMaxNumProjectorConnections() { return MaxNumHardware; }
  static int GetMaxProjectorConnectionID() { return MaxNumHardware - 1; }

  void SetTalkToProjectors(int const &talk) { m_TalkToProjectors = talk; }
  // Runs Initialize first.
  int GetTalkToProjectors();
  void SetSendDefaults(bool const &send) { m_SendDefaults = send; }
  bool GetSendDefaults() const { return m_SendDefaults; }
  void SetGoldStandardProjector(int const &i) { m_GoldStandardProjector = i; }
  int GetGoldStandardProjector() const { return m_GoldStandardProjector; }
  void SetSerialPortType(std::string const &type) { m_SerialPortType = type; }
  std::string GetSerialPortType() const { return m_SerialPortType; }
  int GetUseVirtualSerialPorts() const { return m_UseVirtualSerialPorts; }

  // Creates and connects the configured drivers, once: a failed set-up is
  // not repeated, and the drivers made so far (the failed one too) stay.
  int Initialize();
  // Creates, connects and stores the driver of projector i (at most 79); a
  // configured "ProjectorType" wins over `type`. 55 above 79; the driver's
  // connection error (place i then holds the null driver).
  int CreateProjectorConnection(unsigned int i, char const *type, char *address);
  // Grows the array to at least n places.
  int ExpandArrayForCreatingConnections(int const &n);

  // These run Initialize first.
  ProjectorConnection *GetProjectorConnection(int const &i);
  ProjectorConnection **GetProjectorConnections();
  int GetNumActiveProjectorConnections();
  // Every place gets the null driver; the size stays.
  int DisconnectProjectors();
  // Every driver's SetDefaults in index order; the first failure.
  int SetDefaults();
  // "<calibration dir>ProjectorStateProjector<i>" for place i, in order; the
  // first failure ends the loop.
  int WriteStateToDisk();
  int ReadStateFromDisk();
  // "ProjectorAddresses" in the configuration directory, in the settings'
  // own form, so that it reproduces this set-up.
  int WriteCommunicationPortsToDisk();
  static std::string GetStateFileName(int const &i);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ProjectorConnectionManager();
  ~ProjectorConnectionManager() override = default;

  // Applies "SerialPortType", then sets up place i.
  int CreateIthProjectorConnection(int const &i);
  // The thread form: the manager and the index.
  static int CreateIthProjectorConnection(void *manager, int const &i);
  // A non-empty "SerialPortType" replaces the type handed to drivers.
  void ApplySerialPortTypeSetting();
  // Creates, stores, connects and configures the driver of place i.
  int SetUpIthProjectorConnection(int const &i);
  // Connects a driver through the chooser's transport it accepts: the newer
  // byte transport, else the older serial port.
  int ConnectDriver(ProjectorConnection *driver, char *address) const;

  int m_TalkToProjectors = 0;
  bool m_Initialized = false;
  bool m_SendDefaults = true;
  int m_GoldStandardProjector = -1;
  std::string m_SerialPortType = "SerialPort";
  int m_UseVirtualSerialPorts = 0;
  std::vector<std::string> m_Addresses;

private:
  kvxNoCopyMacro(ProjectorConnectionManager);
};
} // namespace kvx

#endif
