#include "kvxChooser.h"

#include "kvxCanonCameraGroupThroughServer.h"
#include "kvxCommunicationBase.h"
#include "kvxCreateDirectXMesh.h"
#include "kvxCreateDrawMesh.h"
#include "kvxCreateIridasMesh.h"
#include "kvxCreateRawData.h"
#include "kvxCreateTestDisplayWarping.h"
#include "kvxDataArray.h"
#include "kvxDeprecatedSerialPort.h"
#include "kvxDirectXDisplay.h"
#include "kvxDirectoryInitializer.h"
#include "kvxFakeRemoteDisplayInterface.h"
#include "kvxImageTestSupport.h"
#include "kvxInterfaceToCameraServer.h"
#include "kvxMemoryDisplay.h"
#include "kvxNetworkDisplay.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRemoteComputers.h"
#include "kvxSerialPortCommunication.h"
#include "kvxSimulator.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSmartPointer.h"
#include "kvxTcpToSerialBoxSerialPort.h"
#include "kvxTestSupport.h"
#include "kvxTestTriangleMesh.h"
#include "kvxWarpEngine.h"
#include "kvxWindowsGDIDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using kvx::Chooser;

namespace
{
// A network display made anywhere in the process marks the process as
// driving a cluster; each test starts without that mark.
struct NetworkDisplayMark : kvx::NetworkDisplay
{
  static void Forget() { m_UseNetworkDisplay = false; }
};

// Every test leaves the chooser's output list, the cluster mark and the
// simulator of the simulated cameras as it found them: unset.
class ChooserTest : public ::testing::Test
{
protected:
  void SetUp() override { NetworkDisplayMark::Forget(); }
  void TearDown() override
  {
    Chooser::SetOutputRepresentations(nullptr, -1);
    NetworkDisplayMark::Forget();
    kvx::SimulatorCameraGroup::SetUpdateFunction(nullptr, nullptr);
  }
};

template <class T> std::string ClassOf(T const *object)
{
  return object ? object->GetClassName() : "null";
}

// Takes the creation reference of a chooser result.
template <class T> kvx::SmartPointer<T> Take(T *object)
{
  return kvx::SmartPointer<T>::Take(object);
}

char **Names(std::vector<std::string> const &names)
{
  char **list = new char *[names.size()];
  for (size_t i = 0; i < names.size(); ++i)
  {
    list[i] = new char[names[i].size() + 1];
    std::strcpy(list[i], names[i].c_str());
  }
  return list;
}

struct DisplayCase
{
  char const *settings;
  char const *gdiForm;
  char const *networkForm;
};

TEST_F(ChooserTest, DisplayOfTheSettings)
{
  DisplayCase const cases[] = {
      {"", "WindowsGDIDisplay", "NetworkDisplay"},
      {"UseFakeDisplay = 1\nUseNetworkDisplay = 1\n", "FakeGDIDisplay", "FakeGDIDisplay"},
      {"UseNetworkDisplay = 1\nUseRepeatedDisplay = 1\n", "NetworkDisplay", "NetworkDisplay"},
      {"UseRepeatedDisplay = 1\nUseSimulatorDisplay = 1\n", "RepeatedDisplay", "NetworkDisplay"},
      {"UseSimulatorDisplay = 1\n", "SimulatorDisplay", "NetworkDisplay"},
      {"UseEmulatorDisplay = 1\n", "SimulatorDisplay", "NetworkDisplay"},
  };
  for (DisplayCase const &c : cases)
  {
    SCOPED_TRACE(c.settings);
    kvx::testing::ScopedSettings settings(c.settings);
    auto gdi = Take(Chooser::ChooseDisplay(static_cast<kvx::WindowsGDIDisplay *>(nullptr)));
    EXPECT_EQ(ClassOf(gdi.Get()), c.gdiForm);
    EXPECT_EQ(gdi->GetReferenceCount(), 1);
    auto network = Take(Chooser::ChooseDisplay(static_cast<kvx::NetworkDisplay *>(nullptr)));
    EXPECT_EQ(ClassOf(network.Get()), c.networkForm);
  }
  auto directx = Take(Chooser::ChooseDisplay(static_cast<kvx::DirectXDisplay *>(nullptr)));
  EXPECT_EQ(ClassOf(directx.Get()), "DirectXDisplay");
}

TEST_F(ChooserTest, SimulatedDisplayBindsItsSimulatorToTheCameras)
{
  struct
  {
    char const *settings;
    char const *simulator;
  } const cases[] = {
      {"UseSimulatorDisplay = 1\nUseEmulatorDisplay = 1\n", "Simulator3D"},
      {"UseSimulatorDisplay = 1\n", "Simulator3D"},
      {"UseEmulatorDisplay = 1\n", "Emulator"},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.settings);
    kvx::testing::ScopedSettings settings(c.settings);
    auto display = Take(Chooser::ChooseDisplay(static_cast<kvx::WindowsGDIDisplay *>(nullptr)));
    EXPECT_EQ(ClassOf(display.Get()), "SimulatorDisplay");
    kvx::Object *simulator = kvx::SimulatorCameraGroup::GetSimulator();
    EXPECT_EQ(ClassOf(simulator), c.simulator);
    ASSERT_NE(simulator, nullptr);
    // The camera group's class holds the only reference.
    EXPECT_EQ(simulator->GetReferenceCount(), 1);
    kvx::SimulatorCameraGroup::UpdateFunction const bound = &kvx::Simulator::TakePicture;
    EXPECT_EQ(kvx::SimulatorCameraGroup::GetUpdateFunction(), bound);
  }
  // A simulated camera group gives the simulator up with itself.
  kvx::MakeNew<kvx::SimulatorCameraGroup>();
  EXPECT_EQ(kvx::SimulatorCameraGroup::GetSimulator(), nullptr);
}

struct ConnectorCase
{
  char const *settings;
  char const *first;
  char const *second;
};

TEST_F(ChooserTest, ConnectorsOfTheNetworkDisplay)
{
  ConnectorCase const cases[] = {
      {"", "WindowsRemoteDisplayInterface", "SocketRemoteDisplayInterface"},
      {"UseVistaSpyder = 1\nUseVYRProjector = 1\nUseFakeRemoteDisplay = 1\n",
       "VistaRemoteDisplayInterface", "null"},
      {"UseVYRProjector = 1\nUseFakeRemoteDisplay = 1\n", "VYRKXRemoteDisplayInterface", "null"},
      {"UseFakeRemoteDisplay = 1\n", "FakeRemoteDisplayInterface", "null"},
  };
  for (ConnectorCase const &c : cases)
  {
    SCOPED_TRACE(c.settings);
    kvx::testing::ScopedSettings settings(std::string(c.settings) + "NetworkScreenType = 2\n");
    auto display = Take(Chooser::ChooseDisplay(static_cast<kvx::NetworkDisplay *>(nullptr)));
    auto *network = dynamic_cast<kvx::NetworkDisplay *>(display.Get());
    ASSERT_NE(network, nullptr);
    kvx::RemoteComputers *list = network->GetRemoteComputers();
    kvx::RemoteDisplayInterface *first = list->GetRemoteDisplayConnector();
    EXPECT_EQ(ClassOf(first), c.first);
    EXPECT_EQ(ClassOf(list->GetRemoteDisplayConnector2()), c.second);
    ASSERT_NE(first, nullptr);
    // The list holds the only reference.
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(static_cast<int>(first->GetRemoteScreenType()), 2);
  }
}

TEST_F(ChooserTest, RepeatedDisplayKeepsTheConnectorsScreenType)
{
  kvx::testing::ScopedSettings settings("UseRepeatedDisplay = 1\nNetworkScreenType = 2\n");
  auto display = Take(Chooser::ChooseDisplay(static_cast<kvx::WindowsGDIDisplay *>(nullptr)));
  auto *network = dynamic_cast<kvx::NetworkDisplay *>(display.Get());
  ASSERT_NE(network, nullptr);
  kvx::RemoteComputers *list = network->GetRemoteComputers();
  EXPECT_EQ(ClassOf(list->GetRemoteDisplayConnector()), "WindowsRemoteDisplayInterface");
  EXPECT_EQ(ClassOf(list->GetRemoteDisplayConnector2()), "SocketRemoteDisplayInterface");
  EXPECT_EQ(list->GetRemoteDisplayConnector()->GetRemoteScreenType(),
            kvx::RemoteDisplayInterface::VirtualScreen);
}

struct TransportCase
{
  char const *settings;
  char const *type;
  char const *serial;
  char const *communication;
};

TEST_F(ChooserTest, TransportOfEachType)
{
  TransportCase const cases[] = {
      {"", "", "LocalSerialPort", "LocalSerialPort"},
      {"", "SerialPort", "LocalSerialPort", "LocalSerialPort"},
      {"UseSerialServer = True\n", "SerialPort", "SerialPortThroughServer",
       "SerialPortThroughServer"},
      {"UseSerialServer = true\n", "", "LocalSerialPort", "LocalSerialPort"},
      {"", "PassthroughSerialPort", "TcpToSerialBoxSerialPort", "TcpToSerialBoxSerialPort"},
      {"", "TCPPort", "null", "TCPSocket2"},
      {"TCPPortV2 = true\n", "TCPPort", "null", "TCPSocket2"},
      {"TCPPortV2 = True\n", "TCPPort", "null", "TCPSocket3"},
      {"", "serialport", "null", "null"},
  };
  for (TransportCase const &c : cases)
  {
    SCOPED_TRACE(std::string(c.settings) + "type " + c.type);
    kvx::testing::ScopedSettings settings(c.settings);
    kvx::testing::LogCapture log;
    auto serial = Take(Chooser::ChooseSerialPort(c.type));
    EXPECT_EQ(ClassOf(serial.Get()), c.serial);
    auto communication = Take(Chooser::ChooseCommunication(c.type));
    EXPECT_EQ(ClassOf(communication.Get()), c.communication);
    bool const unsupported = std::string(c.serial) == "null";
    EXPECT_EQ(log.CountContaining("Unsupported serial port type."),
              unsupported ? (std::string(c.communication) == "null" ? 2 : 1) : 0);
  }
}

TEST_F(ChooserTest, PassthroughPortTalksThroughItsOwnSocket)
{
  kvx::testing::ScopedSettings settings("");
  auto serial = Take(Chooser::ChooseSerialPort("PassthroughSerialPort"));
  auto *box = dynamic_cast<kvx::TcpToSerialBoxSerialPort *>(serial.Get());
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->GetTCPCommunication(), nullptr);
  EXPECT_STREQ(box->GetTCPCommunication()->GetClassName(), "TCPSocket2");
  EXPECT_EQ(box->GetTCPCommunication()->GetReferenceCount(), 1);
  EXPECT_FALSE(box->GetTCPAddress().empty());
}

TEST_F(ChooserTest, DeprecatedSerialPortWrapsTheTransportOfItsType)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  auto crestron = Take(Chooser::ChooseDeprecatedSerialPort("CrestronPassthroughSerialPort"));
  EXPECT_EQ(ClassOf(crestron.Get()), "CrestronPassthroughSerialPort");

  auto local = Take(Chooser::ChooseDeprecatedSerialPort("SerialPort"));
  ASSERT_EQ(ClassOf(local.Get()), "DeprecatedSerialPort");
  ASSERT_NE(local->GetCommunication(), nullptr);
  EXPECT_STREQ(local->GetCommunication()->GetClassName(), "LocalSerialPort");
  EXPECT_EQ(local->GetCommunication()->GetTimeOutStepInMilliSeconds(), 100);
  EXPECT_EQ(local->GetCommunication()->GetReferenceCount(), 1);

  auto box = Take(Chooser::ChooseDeprecatedSerialPort("PassthroughSerialPort"));
  ASSERT_EQ(ClassOf(box.Get()), "DeprecatedSerialPort");
  EXPECT_STREQ(box->GetCommunication()->GetClassName(), "TcpToSerialBoxSerialPort");
  EXPECT_EQ(log.CountContaining("Unsupported serial port type."), 0);

  // A type without a transport gives no wrapper to fail later.
  EXPECT_EQ(Chooser::ChooseDeprecatedSerialPort("USB"), nullptr);
  EXPECT_EQ(log.CountContaining("Unsupported serial port type."), 1);
}

TEST_F(ChooserTest, CameraGroupOfEachPortType)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  auto local = Take(Chooser::ChooseCameraPort("Local"));
  EXPECT_EQ(ClassOf(local.Get()), "CanonCameraGroup");
  auto empty = Take(Chooser::ChooseCameraPort(""));
  EXPECT_EQ(ClassOf(empty.Get()), "CanonCameraGroup");
  EXPECT_EQ(log.CountContaining("Unsupported Camera Port Type. Using Local Camera."), 0);

  auto other = Take(Chooser::ChooseCameraPort("USB"));
  EXPECT_EQ(ClassOf(other.Get()), "CanonCameraGroup");
  EXPECT_EQ(log.CountContaining("Unsupported Camera Port Type. Using Local Camera."), 1);

  {
    auto server = Take(Chooser::ChooseCameraPort("Server"));
    EXPECT_EQ(ClassOf(server.Get()), "CanonCameraGroupThroughServer");
    kvx::InterfaceToCameraServer *link =
        kvx::CanonCameraGroupThroughServer::GetCameraServerInterface();
    EXPECT_EQ(ClassOf(link), "ManagedInterfaceToCameraServer");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetReferenceCount(), 1);
  }
  // The group gives the link up with itself.
  EXPECT_EQ(kvx::CanonCameraGroupThroughServer::GetCameraServerInterface(), nullptr);
}

TEST_F(ChooserTest, OsMajorVersionIsTheKernels)
{
  int const major = Chooser::GetOsMajorVersion();
  EXPECT_GE(major, 2);
  EXPECT_LT(major, 1000);
}

TEST_F(ChooserTest, WarpEngineFactoryReplacesTheChoiceWhileSet)
{
  kvx::testing::ScopedSettings settings("OutputRepresentation = SW\n");
  std::atomic<int> calls{0};
  {
    Chooser::ScopedWarpEngineFactory factory(
        [&calls]() -> kvx::WarpEngine *
        {
          ++calls;
          return nullptr;
        });
    EXPECT_EQ(Chooser::ChooseWarpEngine(), nullptr);
    EXPECT_EQ(Chooser::ChooseWarpEngine(), nullptr);
  }
  EXPECT_EQ(calls.load(), 2);
  // Without the factory the names choose again.
  auto engine = Take(Chooser::ChooseWarpEngine());
  EXPECT_EQ(ClassOf(engine.Get()), "QuorvaneWarpEngine");
  EXPECT_EQ(calls.load(), 2);
}

TEST_F(ChooserTest, EngineOfTheFirstEngineName)
{
  struct
  {
    char const *names;
    char const *engine;
  } const cases[] = {
      {"OutputRepresentation = ID SW\n", "QuorvaneWarpEngine"},
      {"OutputRepresentation = OL BC SO\n", "BarcoSIM5WarpEngine"},
      {"OutputRepresentation = SO\n", "ImageAnywhereWarpEngine"},
      {"OutputRepresentation = SA SW\n", "SanyoEF60WarpEngine"},
      {"OutputRepresentation = sw so sa bc\n", "null"},
      {"", "null"},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.names);
    kvx::testing::ScopedSettings settings(c.names);
    auto engine = Take(Chooser::ChooseWarpEngine());
    EXPECT_EQ(ClassOf(engine.Get()), c.engine);
  }
  // A list handed over wins over the key.
  kvx::testing::ScopedSettings settings("OutputRepresentation = SW\n");
  Chooser::SetOutputRepresentations(Names({"sw", "OL"}), 2);
  EXPECT_EQ(Chooser::ChooseWarpEngine(), nullptr);
}

// A finished calibration of two projectors on two 64 x 48 monitors: one
// square of two triangles in texture space, each projector lighting it whole.
kvx::SmartPointer<kvx::CreateTestDisplayWarping> Calibration(bool withDisplay = true)
{
  auto writer = kvx::MakeNew<kvx::CreateTestDisplayWarping>();
  auto mesh = kvx::testing::MakeTriangleMesh(
      {kvx::Vector2(0, 0), kvx::Vector2(1, 0), kvx::Vector2(0, 1), kvx::Vector2(1, 1)},
      {0, 1, 3, 0, 3, 2});
  writer->SetNumInputTriangleMesh(2);
  writer->Allocate();
  writer->SetTextureMapTriMesh(mesh);
  for (int p = 0; p < 2; ++p)
  {
    auto xy = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
    xy->SetNumElements(4);
    EXPECT_EQ(xy->Allocate(), 0);
    for (int j = 0; j < 4; ++j)
    {
      kvx::Vector2 const &t = mesh->GetPoint(j);
      (*xy)[j] = kvx::Vector2(t.Getx() * 63, t.Gety() * 47);
    }
    writer->SetInputSpaceCorrespondences(p, xy);
    auto negator = kvx::MakeNew<kvx::DataArray<unsigned char>>();
    negator->SetNumElements(2);
    EXPECT_EQ(negator->Allocate(), 0);
    negator->Fill(0);
    writer->SetTriangleNegator(p, negator);
    auto alphas = kvx::MakeNew<kvx::DataArray<float>>();
    alphas->SetNumElements(4);
    EXPECT_EQ(alphas->Allocate(), 0);
    alphas->Fill(1.0f);
    writer->SetTriangleMeshAlphas(p, alphas);
    writer->SetProjectorCalibrationData(p, kvx::MakeNew<kvx::ProjectorCalibrationData>());
  }
  if (withDisplay)
  {
    auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
    display->InitializeForAddingMonitors(2);
    int across = 0;
    int down = 0;
    display->AddClusterMonitor(0, 0, 64, 48, across, down);
    display->AddClusterMonitor(64, 0, 128, 48, across, down);
    display->SetDrawingArea(128, 48);
    writer->SetDisplay(display);
  }
  return writer;
}

bool Exists(std::string const &path)
{
  return std::filesystem::exists(path);
}

std::string Temp(std::string const &name)
{
  return std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + name;
}

TEST_F(ChooserTest, IridasKeywordRunsTheMeshWriterThenItsPicture)
{
  // Without a display the mesh writer fails, and the drawing row after it
  // does not run.
  for (bool const withDisplay : {true, false})
  {
    SCOPED_TRACE(withDisplay);
    kvx::testing::ScratchInstallation install;
    kvx::testing::LogCapture log;
    auto source = Calibration(withDisplay);
    EXPECT_EQ(Chooser::CreateAdditionalMonochromeWarpingRepresentations(source, "ID"),
              withDisplay ? 0 : 1);
    EXPECT_EQ(Exists(Temp("IridasMesh0")), withDisplay);
    EXPECT_EQ(Exists(Temp("IridasMesh1")), withDisplay);
    EXPECT_EQ(Exists(kvx::CreateDrawMesh::GetPictureFileName()), withDisplay);
  }
}

TEST_F(ChooserTest, QuorvaneKeywordWritesTheDirect3DMesh)
{
  for (char const *keyword : {"SW", "DX"})
  {
    SCOPED_TRACE(keyword);
    kvx::testing::ScratchInstallation install;
    kvx::testing::LogCapture log;
    auto source = Calibration();
    EXPECT_EQ(Chooser::CreateAdditionalMonochromeWarpingRepresentations(source, keyword), 0);
    char name[kvx::CreateWarpingRepresentation::OutputFileNameSize];
    kvx::MakeNew<kvx::CreateDirectXMesh>()->GetNumberedLocalOutputFileName(name, 0, 0);
    EXPECT_TRUE(Exists(name)) << name;
  }
}

TEST_F(ChooserTest, KeywordsAreExact)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto source = Calibration(false);
  for (char const *keyword : {"id", "sw", "Id", "ID ", "", "XYZ"})
  {
    SCOPED_TRACE(keyword);
    EXPECT_EQ(Chooser::CreateAdditionalMonochromeWarpingRepresentations(source, keyword), 0);
  }
  EXPECT_FALSE(log.Contains("ERROR:"));
}

TEST_F(ChooserTest, EmptyOutputListRunsNothingAndNullListReadsTheKeyAgain)
{
  kvx::testing::ScratchInstallation install("OutputRepresentation = ID SW\n");
  kvx::testing::LogCapture log;
  auto source = Calibration();
  Chooser::SetOutputRepresentations(new char *[0], 0);
  EXPECT_EQ(Chooser::ChooseWarpEngine(), nullptr);
  EXPECT_EQ(Chooser::CreateAdditionalMonochromeWarpingRepresentations(source), 0);
  EXPECT_FALSE(Exists(Temp("IridasMesh0")));

  Chooser::SetOutputRepresentations(nullptr, 0);
  EXPECT_EQ(Chooser::CreateAdditionalMonochromeWarpingRepresentations(source), 0);
  EXPECT_TRUE(Exists(Temp("IridasMesh0")));
}

// A connector to nobody that keeps every mesh upload.
class UploadRecorder : public kvx::FakeRemoteDisplayInterface
{
public:
  static UploadRecorder *New() { return new UploadRecorder; }
  int UploadMeshToRemoteComputer(char const *address, char const *localMesh,
                                 char const *remoteName) override
  {
    Uploads.push_back(std::string(address) + " " + localMesh + " " + remoteName);
    return 0;
  }
  std::vector<std::string> Uploads;
};

TEST_F(ChooserTest, ClusterUploadsTheFilesOfTheUploadingRowsOnly)
{
  kvx::testing::ScratchInstallation install(
      "UseFakeRemoteDisplay = 1\nNetworkDisplayDNSAddresses = 10.0.0.1 10.0.0.2\n");
  kvx::testing::LogCapture log;
  auto display = Take(Chooser::ChooseDisplay(static_cast<kvx::NetworkDisplay *>(nullptr)));
  auto *network = dynamic_cast<kvx::NetworkDisplay *>(display.Get());
  ASSERT_NE(network, nullptr);
  auto recorder = kvx::MakeNew<UploadRecorder>();
  network->GetRemoteComputers()->SetRemoteDisplayConnector(recorder);
  network->ClassInitialize();
  ASSERT_EQ(network->Initialize(), 0);
  ASSERT_EQ(network->GetRemoteComputers()->GetNumComputer(), 2);

  auto source = Calibration();
  source->SetDisplay(network);
  // The mesh writer uploads its file to each computer; the picture of the
  // mesh that follows it stays here.
  EXPECT_EQ(Chooser::CreateAdditionalMonochromeWarpingRepresentations(source, "ID"), 0);
  char local[kvx::CreateWarpingRepresentation::OutputFileNameSize];
  kvx::MakeNew<kvx::CreateIridasMesh>()->GetLocalOutputFileNameBase(local, 0);
  std::string const remote = "C:\\Program Files\\IRIDAS FrameCycler DDS\\Settings\\ChannelA.mesh";
  EXPECT_EQ(recorder->Uploads,
            (std::vector<std::string>{"10.0.0.1 " + std::string(local) + "0 " + remote,
                                      "10.0.0.2 " + std::string(local) + "1 " + remote}));

  // Writing files for a display that is no cluster cannot upload them.
  recorder->Uploads.clear();
  EXPECT_EQ(Chooser::CreateAdditionalMonochromeWarpingRepresentations(Calibration(), "ID"), 1);
  EXPECT_TRUE(log.Contains("not a network display"));
  EXPECT_TRUE(recorder->Uploads.empty());
}

TEST_F(ChooserTest, ListKeepsTheFirstFailureAndRunsTheRest)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  // "ID" fails without a display; "RAW" after it still writes its files.
  auto source = Calibration(false);
  Chooser::SetOutputRepresentations(Names({"ID", "XYZ", "RAW"}), 3);
  EXPECT_EQ(Chooser::CreateAdditionalMonochromeWarpingRepresentations(source), 1);
  char name[2048];
  kvx::CreateRawData::GetFileName(
      1, source->GetProjectorCalibrationData(1)->GetCorrespondenceState(), name);
  EXPECT_TRUE(Exists(name));
  // Replacing the list frees the old one (the leak check would say).
  Chooser::SetOutputRepresentations(Names({"OL"}), 1);
}
} // namespace
