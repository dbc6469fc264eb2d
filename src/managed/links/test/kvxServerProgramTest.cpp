#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxLoopbackPeer.h"
#include "kvxManagedInterfaceToCameraServer.h"
#include "kvxSerialPortThroughServer.h"
#include "kvxServerLinkUtil.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kvx;
using kvx::testing::LoopbackPeer;

namespace
{
char const *const ServerNames[] = {"SerialPortsServer", "QuorvaneCameraServer", "PTZCamera"};

std::string BinaryFolder()
{
  return DirectoryInitializer::GetBinaryDirectoryName();
}

// Every test runs its own copies of the stand-ins from a folder of its own,
// and only those count as running: servers that other test processes
// started change nothing here, and stopping ours stops nobody else's.
bool OurServerRuns(char const *name)
{
  return IsServerProcessRunning(name, BinaryFolder());
}

void StopOurServers()
{
  for (char const *name : ServerNames)
  {
    for (int pid; (pid = FindServerProcess(name, BinaryFolder())) > 0;)
    {
      ::kill(pid, SIGTERM);
      LoopbackPeer::WaitFor([&] { return FindServerProcess(name, BinaryFolder()) != pid; });
    }
  }
}

bool Accepts(int port)
{
  int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool const ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

std::vector<std::string> Lines(std::string const &file)
{
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);)
  {
    lines.push_back(line);
  }
  return lines;
}

class ServerProgramTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    static std::string const built = BinaryFolder();
    m_Built = built;
    std::string const bin = m_Dir.File("bin/");
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(m_Dir.File("HKT"));
    for (char const *name : ServerNames)
    {
      std::filesystem::copy_file(std::string(KVX_FAKE_SERVER_DIR) + name, bin + name);
    }
    ClassInitializer::InitializeFromDirectory(bin.c_str());
    SetServerProcessCheck(OurServerRuns);
    ResetServerPorts();
    m_Settings = std::make_unique<kvx::testing::ScopedSettings>(
        "SerialServerPort = " + std::to_string(GetFreeSocket()) +
        "\nCameraServerPort = " + std::to_string(GetFreeSocket()) + "\n");
    ::setenv("KVX_FAKE_SERVER_LOG", m_Log.c_str(), 1);
    ::unsetenv("KVX_FAKE_SERVER_SILENT");
    // After a start the link gives the program 2 s to listen: the test waits
    // for that in real time instead. The polls for a reply of the program
    // (another process) get a few real milliseconds each.
    m_Clock->SetSleepHook(
        [this](int64_t ms)
        {
          if (ms == 2000 && m_WaitForListening)
          {
            LoopbackPeer::WaitFor(
                [&] { return Accepts(GetSerialServerPort()) || Accepts(GetCameraServerPort()); });
          }
          else if (ms > 0 && ms <= 50)
          {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(ms, 5)));
          }
        });
  }
  void TearDown() override
  {
    m_Clock->SetSleepHook(nullptr);
    StopOurServers();
    SetServerProcessCheck(nullptr);
    ::unsetenv("KVX_FAKE_SERVER_LOG");
    ::unsetenv("KVX_FAKE_SERVER_SILENT");
    m_Settings.reset();
    ResetServerPorts();
    ClassInitializer::InitializeFromDirectory(m_Built.c_str());
  }

  kvx::SmartPointer<SerialPortThroughServer> MakePort()
  {
    auto port = kvx::SmartPointer<SerialPortThroughServer>::Take(SerialPortThroughServer::New());
    port->SetBaud(9600);
    port->SetNumDataBits(8);
    port->SetStopBits(1.5f);
    port->SetParity("None");
    port->SetPortName("COM3");
    port->SetDeviceNameForErrorMessages("Sanyo Projector");
    return port;
  }

  std::shared_ptr<FakeClock> m_Clock = std::make_shared<FakeClock>();
  Clock::Scope m_Scope{m_Clock};
  kvx::testing::ScratchDir m_Dir;
  std::string m_Built;
  std::string m_Log = m_Dir.File("frames.log");
  std::unique_ptr<kvx::testing::ScopedSettings> m_Settings;
  bool m_WaitForListening = true;
};
} // namespace

TEST_F(ServerProgramTest, PortsComeFromTheSettings)
{
  int const serial = GetSerialServerPort();
  EXPECT_GT(serial, 0);
  EXPECT_NE(GetCameraServerPort(), serial);
  m_Settings.reset();
  ResetServerPorts();
  // Unset, a free port is taken.
  EXPECT_GT(GetSerialServerPort(), 0);
}

TEST_F(ServerProgramTest, ServerThatIsNotRunningIsStartedWithItsPort)
{
  ASSERT_FALSE(OurServerRuns("QuorvaneCameraServer"));
  auto server = kvx::SmartPointer<ManagedInterfaceToCameraServer>::Take(
      ManagedInterfaceToCameraServer::New());
  ASSERT_EQ(server->Open(4, nullptr, 0, 20, 2000, 1), KVX_SUCCESS);
  int const pid = FindServerProcess("QuorvaneCameraServer", BinaryFolder());
  ASSERT_GT(pid, 0);
  std::string const arguments = kvx::testing::ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  EXPECT_NE(arguments.find(std::string(1, '\0') + std::to_string(GetCameraServerPort())),
            std::string::npos);
  EXPECT_EQ(Lines(m_Log), (std::vector<std::string>{"0009,17,4"}));

  char reply[InterfaceToCameraServer::MaximumReply];
  char command[] = "6, 0";
  EXPECT_EQ(server->SendAndWaitWithRetries(command, 0, reply), KVX_SUCCESS);
  EXPECT_STREQ(reply, "OK");

  // A second client finds it running and starts nothing.
  auto second = kvx::SmartPointer<ManagedInterfaceToCameraServer>::Take(
      ManagedInterfaceToCameraServer::New());
  ASSERT_EQ(second->Open(2, nullptr, 0, 20, 2000, 1), KVX_SUCCESS);
  EXPECT_EQ(FindServerProcess("QuorvaneCameraServer", BinaryFolder()), pid);
  server->GetLink()->Close();
  second->GetLink()->Close();
}

TEST_F(ServerProgramTest, ServerThatNeverShowsGives147AfterSixtyLooks)
{
  // A script of that name runs as its interpreter, so it never shows as the program.
  std::string const script = m_Dir.File("PTZCamera");
  kvx::testing::WriteFile(script, "#!/bin/sh\nexit 0\n");
  ::chmod(script.c_str(), 0755);
  m_WaitForListening = false;
  kvx::testing::LogCapture log;
  int const err = CheckForServer(m_Dir.Path().c_str(), "PTZCamera", 4321);
  EXPECT_EQ(err, KVX_UNABLE_TO_OPEN_COMMUNICATION | 0x8000);
  std::vector<int64_t> const sleeps = m_Clock->GetSleeps();
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1000), 60);
  EXPECT_NE(log.Text().find("Unable to startup the server: " + script + "\r\nTimed out"),
            std::string::npos);
}

TEST_F(ServerProgramTest, MissingOrForbiddenProgramsGive147)
{
  kvx::testing::LogCapture log;
  int const missing = CheckForServer(m_Dir.Path().c_str(), "SerialPortsServer", 4321);
  EXPECT_EQ(missing, KVX_UNABLE_TO_OPEN_COMMUNICATION | 0x8000);
  EXPECT_NE(std::string(ErrorHelper::GetErrorMessage(missing)).find("Can't start server process"),
            std::string::npos);

  std::string const plain = m_Dir.File("QuorvaneCameraServer");
  kvx::testing::WriteFile(plain, "not a program\n");
  ::chmod(plain.c_str(), 0644);
  if (::geteuid() != 0)
  {
    int const forbidden = CheckForServer(m_Dir.Path().c_str(), "QuorvaneCameraServer", 4321);
    EXPECT_NE(
        std::string(ErrorHelper::GetErrorMessage(forbidden)).find("You don't have permission"),
        std::string::npos);
  }
}

TEST_F(ServerProgramTest, SerialPortThroughTheServer)
{
  auto port = MakePort();
  unsigned char const command[] = {'A', 'B'};
  ASSERT_EQ(port->SendData(command, 2), KVX_SUCCESS);
  EXPECT_GT(FindServerProcess("SerialPortsServer", BinaryFolder()), 0);
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return port->GetLink()->ReadDataWaiting() == 2; }));
  EXPECT_EQ(Lines(m_Log),
            (std::vector<std::string>{"001D,OPEN,COM3,9600,8,N,1.5,0", "0012,DATA,00,83,AB"}));
  ASSERT_EQ(port->ReceiveData(10), KVX_SUCCESS);
  EXPECT_EQ(std::string(reinterpret_cast<char const *>(port->GetReceivedBuffer()),
                        static_cast<size_t>(port->GetNumBytesReceived())),
            "AB");

  // A receive of one byte delivers nothing, though bytes wait.
  ASSERT_EQ(port->SendData(command, 2), KVX_SUCCESS);
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return port->GetLink()->ReadDataWaiting() == 2; }));
  int const one = port->ReceiveData(1);
  EXPECT_EQ(one, KVX_NO_BYTES_RECEIVED | 0x8000);
  EXPECT_STREQ(
      ErrorHelper::GetErrorMessage(one),
      "Sanyo Projector: COM3 : Didn't receive a response from the device (Timeout or closed):");

  // Data whose frame would not fit its length field is refused, not cut.
  std::vector<unsigned char> const tooLong(
      ManagedCommunicationForTCPOrSerialServer::MaximumSerialPayload + 1, 'x');
  int const refused = port->SendData(tooLong.data(), static_cast<int>(tooLong.size()));
  EXPECT_EQ(refused, KVX_FAILED_TO_SEND_DATA | 0x8000);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(refused),
               "Sanyo Projector: COM3 : Error in number of bytes sent through serial port server:");
  EXPECT_EQ(port->IsOpen(), 0);
  port->Close();
}

TEST_F(ServerProgramTest, StoppedServerIsStartedAgainByTheNextSend)
{
  auto port = MakePort();
  unsigned char const command[] = {'A', 'B'};
  ASSERT_EQ(port->SendData(command, 2), KVX_SUCCESS);
  int const first = FindServerProcess("SerialPortsServer", BinaryFolder());
  ASSERT_GT(first, 0);
  // The echo shows the server has handled the data.
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return port->GetLink()->ReadDataWaiting() == 2; }));
  StopOurServers();
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return !port->GetLink()->IsOpen(); }));

  ASSERT_EQ(port->SendData(command, 2), KVX_SUCCESS);
  int const second = FindServerProcess("SerialPortsServer", BinaryFolder());
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return Lines(m_Log).size() == 4; }));
  EXPECT_EQ(Lines(m_Log)[2], "001D,OPEN,COM3,9600,8,N,1.5,0");
  port->Close();
}

TEST_F(ServerProgramTest, UnansweredCommandGives148AfterTwoSeconds)
{
  ::setenv("KVX_FAKE_SERVER_SILENT", "1", 1);
  auto port = MakePort();
  unsigned char const command[] = {'?'};
  ASSERT_EQ(port->SendData(command, 1), KVX_SUCCESS);
  int64_t const start = m_Clock->GetTime();
  EXPECT_EQ(port->ReceiveData(10), KVX_NO_BYTES_RECEIVED | 0x8000);
  EXPECT_EQ(m_Clock->GetTime() - start, 2000);
  port->Close();
}

TEST_F(ServerProgramTest, ParameterCheckAndParityLetters)
{
  auto port = MakePort();
  port->SetParity("none");
  unsigned char const command[] = {'A'};
  EXPECT_EQ(port->SendData(command, 1), KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_FALSE(OurServerRuns("SerialPortsServer"));
  EXPECT_STREQ(SerialPortThroughServer::GetParityLetter("Even"), "E");
  EXPECT_STREQ(SerialPortThroughServer::GetParityLetter("Odd"), "O");
  EXPECT_STREQ(SerialPortThroughServer::GetParityLetter("Space"), "S");
  EXPECT_STREQ(SerialPortThroughServer::GetParityLetter("Mark"), "M");
  EXPECT_STREQ(SerialPortThroughServer::GetParityLetter("None"), "N");
  EXPECT_STREQ(SerialPortThroughServer::GetStopBitsText(1.0f), "1");
  EXPECT_STREQ(SerialPortThroughServer::GetStopBitsText(2.0f), "2");
}

namespace
{
// A process file system of one process: its folder, owned by `uid`, and
// its exe link to `executable`.
void AddProcess(std::string const &root, int pid, std::string const &executable)
{
  std::string const folder = root + std::to_string(pid);
  std::filesystem::create_directories(folder);
  std::filesystem::create_symlink(executable, folder + "/exe");
}
} // namespace

TEST(ServerProcess, OnlyAProgramOfThatNameAndUserCounts)
{
  kvx::testing::ScratchDir proc;
  AddProcess(proc.Path(), 10, "/opt/other/SerialPortsServerX");
  AddProcess(proc.Path(), 11, "/opt/kvx/bin/SerialPortsServer (deleted)");
  AddProcess(proc.Path(), 12, "/opt/kvx/bin/PTZCamera");
  EXPECT_EQ(FindServerProcess("SerialPortsServer", "", proc.Path()), 11);
  EXPECT_EQ(FindServerProcess("SerialPortsServer", "/opt/kvx/bin/", proc.Path()), 11);
  EXPECT_EQ(FindServerProcess("SerialPortsServer", "/elsewhere/", proc.Path()), -1);
  EXPECT_FALSE(IsServerProcessRunning("QuorvaneCameraServer", "", proc.Path()));
  // A name longer than the kernel's 15-character command name still matches.
  AddProcess(proc.Path(), 13, "/opt/kvx/bin/QuorvaneCameraServer");
  EXPECT_TRUE(IsServerProcessRunning("QuorvaneCameraServer", "", proc.Path()));

  if (::geteuid() != 0)
  {
    GTEST_SKIP() << "handing a process to another user needs root";
  }
  // A server of another user does not serve this one.
  ASSERT_EQ(::lchown((proc.Path() + "12").c_str(), 65534, 65534), 0);
  EXPECT_FALSE(IsServerProcessRunning("PTZCamera", "", proc.Path()));
}
