#include "kvxChooser.h"

#include "kvxBarcoSIM5WarpEngine.h"
#include "kvxCanonCameraGroup.h"
#include "kvxCanonCameraGroupThroughServer.h"
#include "kvxClassInitializer.h"
#include "kvxCommunicationBase.h"
#include "kvxCreateBarcoWarping.h"
#include "kvxCreateChristieDigitalWarping.h"
#include "kvxCreateChromiumMesh.h"
#include "kvxCreateDatatonMesh.h"
#include "kvxCreateDirectXMesh.h"
#include "kvxCreateDirectXMesh2.h"
#include "kvxCreateDrawMesh.h"
#include "kvxCreateGridBasedWarping.h"
#include "kvxCreateIridasMesh.h"
#include "kvxCreateMatroxMesh.h"
#include "kvxCreateOpenMesh.h"
#include "kvxCreateOpenMeshOrthographic.h"
#include "kvxCreatePixelOutputLocations.h"
#include "kvxCreateRawData.h"
#include "kvxCreateSanyoWarping.h"
#include "kvxCreateSiliconOptixWarping.h"
#include "kvxCreateSiliconOptixWhiteHorseWarping.h"
#include "kvxCreateSiliconOptixWhiteHorseWarping2.h"
#include "kvxCreateVYRKXSiliconOptixWarping.h"
#include "kvxCreateVornakMesh.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxCrestronPassthroughSerialPort.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxDirectXDisplay.h"
#include "kvxEmulator.h"
#include "kvxErrorCode.h"
#include "kvxFakeGDIDisplay.h"
#include "kvxFakeRemoteDisplayInterface.h"
#include "kvxImageAnywhereWarpEngine.h"
#include "kvxLocalSerialPort.h"
#include "kvxManagedInterfaceToCameraServer.h"
#include "kvxNetworkDisplay.h"
#include "kvxQuorvaneWarpEngine.h"
#include "kvxRectangle.h"
#include "kvxRemoteComputers.h"
#include "kvxRepeatedDisplay.h"
#include "kvxSanyoEF60WarpEngine.h"
#include "kvxScreenRegion.h"
#include "kvxSerialPortThroughServer.h"
#include "kvxSetGet.h"
#include "kvxSimulatedProjectorPictures.h"
#include "kvxSimulator.h"
#include "kvxSimulator3D.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSimulatorDisplay.h"
#include "kvxSocketRemoteDisplayInterface.h"
#include "kvxTCPSocket2.h"
#include "kvxTCPSocket3.h"
#include "kvxTcpToSerialBoxSerialPort.h"
#include "kvxVYRKXConfiguration.h"
#include "kvxVYRKXRemoteDisplayInterface.h"
#include "kvxVistaRemoteDisplayInterface.h"
#include "kvxWindowsGDIDisplay.h"
#include "kvxWindowsRemoteDisplayInterface.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace kvx
{
char **Chooser::m_OutputRepresentations = nullptr;
int Chooser::m_NumOutputRepresentations = -1;

namespace
{
// The test factory of ChooseWarpEngine; guarded so that a test may swap it
// while nothing else runs, and managers may call it from worker threads.
std::mutex &FactoryMutex()
{
  static std::mutex mutex;
  return mutex;
}
Chooser::WarpEngineFactory &Factory()
{
  static Chooser::WarpEngineFactory factory;
  return factory;
}

bool Flag(char const *key)
{
  int value = 0;
  ClassInitializer::Get(key, value, 0, 0, 1);
  return value != 0;
}

// Hands a fresh connector to the list's working (or fallback) place, with
// the screen type unless it is negative, then gives up the creation
// reference: the list holds it.
void Install(RemoteComputers *list, RemoteDisplayInterface *connector, int screenType, bool second)
{
  if (!connector)
  {
    kvxErrorMacro(<< "Could not create the remote display connector.");
    return;
  }
  if (screenType >= 0)
  {
    connector->SetRemoteScreenType(
        static_cast<RemoteDisplayInterface::RemoteScreenType>(screenType));
  }
  if (second)
  {
    list->SetRemoteDisplayConnector2(connector);
  }
  else
  {
    list->SetRemoteDisplayConnector(connector);
  }
  connector->Release();
}

// A port of a TCP-to-serial box on a fresh TCP socket. The address is only a
// placeholder: opening the port takes the real one from the box list.
TcpToSerialBoxSerialPort *NewBoxPort()
{
  TcpToSerialBoxSerialPort *port = TcpToSerialBoxSerialPort::New();
  if (!port)
  {
    return nullptr;
  }
  port->SetTCPAddress("127.0.0.1");
  if (TCPSocket2 *socket = TCPSocket2::New())
  {
    port->SetTCPCommunication(socket);
    socket->Release();
  }
  return port;
}

// The output names: the list handed over when one is set, else the key.
std::vector<std::string> OutputNames(char **list, int count)
{
  std::vector<std::string> names;
  if (list && count >= 0)
  {
    for (int i = 0; i < count; ++i)
    {
      names.emplace_back(list[i] ? list[i] : "");
    }
    return names;
  }
  ClassInitializer::Get("OutputRepresentation", names);
  return names;
}

// One row of the writer table: the keywords that select it, how to make the
// writer, what to set before its Update, and whether its files go to the
// cluster computers afterwards.
struct WriterRow
{
  std::vector<char const *> Keywords;
  CreateWarpingRepresentation *(*Create)();
  void (*Prepare)(CreateWarpingRepresentation *writer, Rectangle const &screenSpace, bool network);
  bool Upload;
};

template <class T> CreateWarpingRepresentation *Make()
{
  return T::New();
}

void NoSettings(CreateWarpingRepresentation *, Rectangle const &, bool) {}

template <class T>
void ScreenSpaceRec(CreateWarpingRepresentation *writer, Rectangle const &rec, bool)
{
  static_cast<T *>(writer)->SetScreenSpaceRec(rec);
}

template <class T> void CameraRec(CreateWarpingRepresentation *writer, Rectangle const &rec, bool)
{
  static_cast<T *>(writer)->SetCameraRec(rec);
}

void ProjectorMakerResult(CreateWarpingRepresentation *writer, Rectangle const &rec, bool)
{
  auto *result = static_cast<CreateVYRKXSiliconOptixWarping *>(writer);
  result->SetScreenSpaceRec(rec);
  result->SetOutputFileName(VYRKXConfiguration::GetOutputFilename());
  result->SetImageBoundary(VYRKXConfiguration::GetImageBoundaryType());
}

// The overlaps its blend script assumes, in pixels.
void ChristieDigital(CreateWarpingRepresentation *writer, Rectangle const &rec, bool)
{
  auto *christie = static_cast<CreateChristieDigitalWarping *>(writer);
  christie->SetXOverlap(368);
  christie->SetYOverlap(280);
  christie->SetCameraRec(rec);
}

void DirectXMesh2(CreateWarpingRepresentation *writer, Rectangle const &rec, bool)
{
  auto *mesh = static_cast<CreateDirectXMesh2 *>(writer);
  mesh->SetCameraRec(rec);
  mesh->ClassInitialize();
}

// On a cluster the hand-off names its computers: as many as the display has
// cluster monitors, but only those the list holds (a repeated display has
// more monitors than computers).
void DatatonNames(CreateWarpingRepresentation *writer, Rectangle const &, bool network)
{
  auto *display = dynamic_cast<NetworkDisplay *>(writer->GetDisplay());
  if (!network || !display || !display->GetRemoteComputers())
  {
    return;
  }
  RemoteComputers const *list = display->GetRemoteComputers();
  int const count =
      std::min(static_cast<int>(display->GetNumClusterMonitor()), list->GetNumComputer());
  std::vector<char *> names;
  for (int i = 0; i < count; ++i)
  {
    names.push_back(const_cast<char *>(list->GetNthComputerAddress(i)));
  }
  // The writer copies the names.
  static_cast<CreateDatatonMesh *>(writer)->SetDNSNames(names.data(), count);
}

// In the order in which the rows run; a keyword may select more than one.
std::vector<WriterRow> const &WriterRows()
{
  static std::vector<WriterRow> const rows = {
      {{"SO", "SON", "SOG"},
       Make<CreateSiliconOptixWarping>,
       ScreenSpaceRec<CreateSiliconOptixWarping>,
       false},
      {{"VYRKXSOX"}, Make<CreateVYRKXSiliconOptixWarping>, ProjectorMakerResult, false},
      {{"SOW"},
       Make<CreateSiliconOptixWhiteHorseWarping>,
       ScreenSpaceRec<CreateSiliconOptixWhiteHorseWarping>,
       false},
      {{"SOW2"}, Make<CreateSiliconOptixWhiteHorseWarping2>, NoSettings, false},
      {{"SA"}, Make<CreateSanyoWarping>, ScreenSpaceRec<CreateSiliconOptixWarping>, false},
      {{"GR"}, Make<CreateGridBasedWarping>, NoSettings, false},
      {{"BC"}, Make<CreateBarcoWarping>, NoSettings, false},
      {{"CD"}, Make<CreateChristieDigitalWarping>, ChristieDigital, false},
      {{"ID"}, Make<CreateIridasMesh>, NoSettings, true},
      {{"FR"}, Make<CreateVornakMesh>, NoSettings, true},
      {{"ID"}, Make<CreateDrawMesh>, NoSettings, false},
      {{"DX2"}, Make<CreateDirectXMesh2>, DirectXMesh2, false},
      {{"RAW"}, Make<CreateRawData>, CameraRec<CreateRawData>, false},
      {{"PL"}, Make<CreatePixelOutputLocations>, CameraRec<CreatePixelOutputLocations>, false},
      {{"DX", "SW"}, Make<CreateDirectXMesh>, NoSettings, true},
      {{"OL"}, Make<CreateOpenMesh>, NoSettings, true},
      {{"OO"}, Make<CreateOpenMeshOrthographic>, NoSettings, true},
      {{"MX"}, Make<CreateMatroxMesh>, NoSettings, false},
      {{"DT"}, Make<CreateDatatonMesh>, DatatonNames, false},
      // The cluster writer places its meshes on the computers itself.
      {{"CR"}, Make<CreateChromiumMesh>, NoSettings, false},
  };
  return rows;
}

// The warp-engine keywords, compared exactly.
struct EngineRow
{
  char const *Keyword;
  WarpEngine *(*Create)();
};

std::vector<EngineRow> const &EngineRows()
{
  static std::vector<EngineRow> const rows = {
      {"SW", []() -> WarpEngine * { return QuorvaneWarpEngine::New(); }},
      {"BC", []() -> WarpEngine * { return BarcoSIM5WarpEngine::New(); }},
      {"SO", []() -> WarpEngine * { return ImageAnywhereWarpEngine::New(); }},
      {"SA", []() -> WarpEngine * { return SanyoEF60WarpEngine::New(); }},
  };
  return rows;
}

bool Selects(WriterRow const &row, char const *keyword)
{
  for (char const *k : row.Keywords)
  {
    if (std::strcmp(k, keyword) == 0)
    {
      return true;
    }
  }
  return false;
}
} // namespace

WindowsGDIDisplay *Chooser::ChooseDisplay(WindowsGDIDisplay *)
{
  if (Flag("UseFakeDisplay"))
  {
    return FakeGDIDisplay::New();
  }
  if (Flag("UseNetworkDisplay"))
  {
    NetworkDisplay *display = NetworkDisplay::New();
    SetupDisplayConnectors(display);
    // Simulated cameras that photograph simulated LAN projectors.
    SimulatedProjectorPictures::Install();
    return display;
  }
  if (Flag("UseRepeatedDisplay"))
  {
    RepeatedDisplay *display = RepeatedDisplay::New();
    if (display)
    {
      RemoteComputers *list = display->GetRemoteComputers();
      Install(list, WindowsRemoteDisplayInterface::New(), -1, false);
      Install(list, SocketRemoteDisplayInterface::New(), -1, true);
    }
    return display;
  }
  bool const simulator = Flag("UseSimulatorDisplay");
  bool const emulator = Flag("UseEmulatorDisplay");
  if (!simulator && !emulator)
  {
    return WindowsGDIDisplay::New();
  }
  // The simulated cameras take their pictures from the new simulator, and
  // their class alone keeps it.
  Simulator *engine = simulator ? static_cast<Simulator *>(Simulator3D::New())
                                : static_cast<Simulator *>(Emulator::New());
  if (engine)
  {
    SimulatorCameraGroup::SetUpdateFunction(Simulator::TakePicture, engine);
    engine->Release();
  }
  return SimulatorDisplay::New();
}

WindowsGDIDisplay *Chooser::ChooseDisplay(NetworkDisplay *)
{
  if (Flag("UseFakeDisplay"))
  {
    return FakeGDIDisplay::New();
  }
  NetworkDisplay *display = NetworkDisplay::New();
  SetupDisplayConnectors(display);
  SimulatedProjectorPictures::Install();
  return display;
}

DirectXDisplay *Chooser::ChooseDisplay(DirectXDisplay *)
{
  return DirectXDisplay::New();
}

void Chooser::SetupDisplayConnectors(NetworkDisplay *display)
{
  if (!display || !display->GetRemoteComputers())
  {
    kvxErrorMacro(<< "No network display to install the remote display connectors in.");
    return;
  }
  bool const vista = Flag("UseVistaSpyder");
  bool const fake = Flag("UseFakeRemoteDisplay");
  bool const vyr = Flag("UseVYRProjector");
  int screenType = 0;
  ClassInitializer::Get("NetworkScreenType", screenType, 0, 0, 2);
  RemoteComputers *list = display->GetRemoteComputers();
  if (vista)
  {
    Install(list, VistaRemoteDisplayInterface::New(), screenType, false);
  }
  else if (vyr)
  {
    Install(list, VYRKXRemoteDisplayInterface::New(), screenType, false);
  }
  else if (fake)
  {
    Install(list, FakeRemoteDisplayInterface::New(), screenType, false);
  }
  else
  {
    Install(list, WindowsRemoteDisplayInterface::New(), screenType, false);
    Install(list, SocketRemoteDisplayInterface::New(), screenType, true);
  }
}

Chooser::WarpEngineFactory Chooser::SetWarpEngineFactory(WarpEngineFactory factory)
{
  std::lock_guard<std::mutex> lock(FactoryMutex());
  WarpEngineFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

WarpEngine *Chooser::ChooseWarpEngine()
{
  WarpEngineFactory factory;
  {
    std::lock_guard<std::mutex> lock(FactoryMutex());
    factory = Factory();
  }
  if (factory)
  {
    return factory();
  }
  for (std::string const &name : OutputNames(m_OutputRepresentations, m_NumOutputRepresentations))
  {
    for (EngineRow const &row : EngineRows())
    {
      if (name == row.Keyword)
      {
        return row.Create();
      }
    }
  }
  return nullptr;
}

int Chooser::SetOutputRepresentations(char **names, int count)
{
  if (names != m_OutputRepresentations)
  {
    ClassInitializer::FreeStrings(m_OutputRepresentations,
                                  m_NumOutputRepresentations > 0 ? m_NumOutputRepresentations : 0);
  }
  m_OutputRepresentations = names;
  m_NumOutputRepresentations = count;
  return KVX_SUCCESS;
}

int Chooser::CreateAdditionalMonochromeWarpingRepresentations(CreateWarpingRepresentation *source)
{
  int result = KVX_SUCCESS;
  for (std::string const &name : OutputNames(m_OutputRepresentations, m_NumOutputRepresentations))
  {
    int const err = CreateAdditionalMonochromeWarpingRepresentations(source, name.c_str());
    if (err && !result)
    {
      result = err;
    }
  }
  return result;
}

int Chooser::CreateAdditionalMonochromeWarpingRepresentations(CreateWarpingRepresentation *source,
                                                              char const *keyword)
{
  if (!keyword)
  {
    return KVX_SUCCESS;
  }
  bool const network = NetworkDisplay::GetUseNetworkDisplay();
  for (WriterRow const &row : WriterRows())
  {
    if (!Selects(row, keyword))
    {
      continue;
    }
    if (!source)
    {
      kvxErrorMacro(<< "No writer to take the inputs of \"" << keyword << "\" from.");
      return KVX_FAILURE;
    }
    CreateWarpingRepresentation *writer = row.Create();
    if (!writer)
    {
      kvxErrorMacro(<< "Could not create the writer of \"" << keyword << "\".");
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    writer->DuplicateInputs(source);
    Rectangle screenSpace;
    if (source->GetScreenRegion())
    {
      screenSpace = source->GetScreenRegion()->GetScreenSpaceRec();
    }
    row.Prepare(writer, screenSpace, network);
    int err = writer->Update();
    if (!err && row.Upload && network)
    {
      err = UploadFilesToRemoteMachines(writer);
    }
    writer->Release();
    if (err)
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int Chooser::UploadFilesToRemoteMachines(CreateWarpingRepresentation *writer)
{
  auto *display = writer ? dynamic_cast<NetworkDisplay *>(writer->GetDisplay()) : nullptr;
  if (!display)
  {
    kvxErrorMacro(
        << "The writer's display is not a network display; its files cannot be uploaded.");
    return KVX_FAILURE;
  }
  int const count = writer->GetNumberOfOutputFiles();
  for (int i = 0; i < count; ++i)
  {
    char local[CreateWarpingRepresentation::OutputFileNameSize] = {};
    char remote[CreateWarpingRepresentation::OutputFileNameSize] = {};
    writer->GetLocalOutputFileNameBase(local, i);
    writer->GetRemoteFileName(remote, i);
    if (int err = display->UploadMesh(local, remote))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

SerialPortCommunication *Chooser::ChooseSerialPort(std::string type)
{
  if (type == "SerialPort" || type.empty())
  {
    std::string server;
    ClassInitializer::Get("UseSerialServer", server, "False");
    if (server == "True")
    {
      return SerialPortThroughServer::New();
    }
    return LocalSerialPort::New();
  }
  if (type == "PassthroughSerialPort")
  {
    return NewBoxPort();
  }
  kvxErrorMacro(<< "Unsupported serial port type.");
  return nullptr;
}

CommunicationBase *Chooser::ChooseCommunication(std::string type)
{
  if (type == "TCPPort")
  {
    std::string v2;
    ClassInitializer::Get("TCPPortV2", v2, "False");
    if (v2 == "True")
    {
      return TCPSocket3::New();
    }
    return TCPSocket2::New();
  }
  return ChooseSerialPort(type);
}

DeprecatedSerialPort *Chooser::ChooseDeprecatedSerialPort(std::string type)
{
  if (type == "CrestronPassthroughSerialPort")
  {
    return CrestronPassthroughSerialPort::New();
  }
  SerialPortCommunication *transport = nullptr;
  if (type == "PassthroughSerialPort")
  {
    transport = NewBoxPort();
  }
  else
  {
    transport = ChooseSerialPort(type);
    if (transport)
    {
      transport->SetTimeOutStepInMilliSeconds(DeprecatedSerialPort::ReceiveStepInMilliSeconds);
    }
  }
  // A wrapper without a transport could only fail later, far from the cause.
  if (!transport)
  {
    return nullptr;
  }
  DeprecatedSerialPort *port = DeprecatedSerialPort::New();
  if (port)
  {
    port->SetCommunication(transport);
  }
  transport->Release();
  return port;
}

CanonCameraGroup *Chooser::ChooseCameraPort(std::string type)
{
  if (type == "Server")
  {
    CanonCameraGroupThroughServer *group = CanonCameraGroupThroughServer::New();
    if (group)
    {
      if (ManagedInterfaceToCameraServer *link = ManagedInterfaceToCameraServer::New())
      {
        CanonCameraGroupThroughServer::SetCameraServerInterface(link);
        link->Release();
      }
    }
    return group;
  }
  if (type != "Local" && !type.empty())
  {
    kvxErrorMacro(<< "Unsupported Camera Port Type. Using Local Camera.");
  }
  return CanonCameraGroup::New();
}

int Chooser::GetOsMajorVersion()
{
  struct utsname name;
  if (uname(&name) != 0)
  {
    return 5;
  }
  char *end = nullptr;
  long const major = std::strtol(name.release, &end, 10);
  if (end == name.release || major <= 0)
  {
    return 5;
  }
  return static_cast<int>(major);
}
} // namespace kvx
