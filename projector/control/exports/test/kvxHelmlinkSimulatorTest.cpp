// The library against simulated projectors on loopback: each test serves
// its own block of addresses (127.0.N.2 ...) on a port the system chooses,
// so tests running side by side never meet.
#include "kvxConnectionLoad.h"
#include "kvxHelmlinkTesting.h"
#include "kvxSerialSimulator.h"
#include "kvxSimulatorServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kvx
{
namespace helmlink
{
using projsim::SimulatedProjector;
using testing::Bytes;
using testing::Hex;

class HelmlinkSimulatorTest : public testing::HelmlinkFixture
{
protected:
  void Serve(int block, int projectors = 1)
  {
    projsim::SimulatorOptions options;
    options.Projectors = projectors;
    options.FirstAddress = "127.0." + std::to_string(block) + ".2";
    options.Port = 0;
    Server = std::make_unique<projsim::SimulatorServer>(options);
    std::string error;
    ASSERT_TRUE(Server->Start(&error)) << error;
    Port = std::to_string(Server->Port());
  }
  int Open(int projector = 0, int wait = 1)
  {
    return PJCommDevOpen(1, Server->Address(projector).c_str(), Port.c_str(), wait);
  }
  void TearDown() override
  {
    testing::HelmlinkFixture::TearDown();
    Server.reset();
  }
  std::unique_ptr<projsim::SimulatorServer> Server;
  std::string Port;
};

TEST_F(HelmlinkSimulatorTest, OpensWaitingAndNotWaitingAndClosedHandlesAreGone)
{
  // The fake clock: no wait for a handle that never comes back takes real
  // time.
  UseReal(true);
  Serve(11);
  int waited = Open(0, 1);
  ASSERT_GE(waited, 0);
  EXPECT_EQ(PJGetFunctionResult(waited), 0);
  int pending = Open(0, 0);
  ASSERT_GE(pending, 0);
  int status = -1;
  for (int i = 0; i < 500 && status == -1; ++i)
  {
    status = PJCommDevCheckOpenStatus(pending);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(PJSetPower(pending, 1), 0);
  EXPECT_EQ(PJCommDevClose(pending), 0);
  EXPECT_EQ(PJGetFunctionResult(pending), -2);
  EXPECT_EQ(PJSetPower(pending, 1), -2);
  EXPECT_EQ(PJSetPower(waited, 1), 0);
  EXPECT_EQ(PJCommDevClose(waited), 0);
  int frames = Server->Count(0, "frame");
  EXPECT_EQ(PJSetPower(waited, 1), -2);
  EXPECT_EQ(PJGetFunctionResult(waited), -2);
  EXPECT_EQ(Server->Count(0, "frame"), frames);
}

TEST_F(HelmlinkSimulatorTest, CommandsDecodeTheSimulatorsValues)
{
  UseReal();
  Serve(12);
  Server->With(0,
               [](SimulatedProjector &p)
               {
                 p.Kind = 1;
                 p.Gains[{0x10, 0}] = {321, 5, 999, 50};
                 p.InputTerminal = 2;
               });
  int h = Open();
  ASSERT_GE(h, 0);
  EXPECT_EQ(PJSetPower(h, 2), 0);
  bool on = true;
  Server->With(0, [&](SimulatedProjector &p) { on = p.On; });
  EXPECT_FALSE(on);
  int state = -1;
  EXPECT_EQ(PJGetRunningStatus(h, &state, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(PJSetPower(h, 1), 0);
  EXPECT_EQ(PJGetRunningStatus(h, &state, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(state, 4);
  int o[5] = {};
  EXPECT_EQ(PJGetStatus(h, &o[0], &o[1], &o[2], &o[3], &o[4]), 0);
  EXPECT_EQ(o[0], 1);
  EXPECT_EQ(o[1], 2);
  std::uint16_t value = 0, upper = 0, lower = 0, def = 0;
  int valid = 0, kind = 0;
  EXPECT_EQ(PJGetGain(h, 0x10, 0, &value, &upper, &lower, &valid), 0);
  EXPECT_EQ(value, 321);
  EXPECT_EQ(upper, 999);
  EXPECT_EQ(lower, 5);
  EXPECT_EQ(PJGetGain2(h, 0x10, 0, &value, nullptr, nullptr, &valid, &kind, &def), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(def, 50);
  // The hour meter's default limit and floor.
  Server->With(0,
               [](SimulatedProjector &p)
               {
                 p.Usage1 = 14400000;
                 p.Usage2 = 0;
                 p.UsageLimit = 0;
               });
  int percent = 0, used = 0;
  EXPECT_EQ(PJGetHourMeter(h, &used, nullptr, nullptr, nullptr, &percent), 0);
  EXPECT_EQ(used, 14400000);
  EXPECT_EQ(percent, -10);
  // Nothing is sent for a single-reply function on every handle.
  int frames = Server->Count(0, "frame");
  EXPECT_EQ(PJGetStatus(-1, &o[0], nullptr, nullptr, nullptr, nullptr), -2);
  EXPECT_EQ(PJSetProjectorName(h, std::string(49, 'x').c_str()), -10);
  EXPECT_EQ(Server->Count(0, "frame"), frames);
  // A scripted error reply.
  Server->With(0, [](SimulatedProjector &p) { p.ScriptError(0x02, 0x00, 2, 3); });
  EXPECT_EQ(PJSetPower(h, 1), -123);
  EXPECT_EQ(PJCommDevClose(h), 0);
}

TEST_F(HelmlinkSimulatorTest, PassThroughCarriesTheLongestFrame)
{
  UseReal();
  Serve(13);
  int h = Open();
  ASSERT_GE(h, 0);
  // A correction block of 484 points in a 4100-byte frame is kept.
  int columns = 22, rows = 22;
  int n = columns * rows;
  int m = 217 + 8 * n;
  Bytes block(m, 0);
  auto be32 = [&](int at, std::uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
    {
      block[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
  };
  auto be16 = [&](int at, int v)
  {
    block[at] = static_cast<std::uint8_t>(v >> 8);
    block[at + 1] = static_cast<std::uint8_t>(v);
  };
  be32(92, 8 * n + 32);
  be32(100, 8 * n + 32);
  std::memcpy(block.data() + 185, "TGD0", 4);
  be16(193, rows);
  be16(195, columns);
  be16(215, 2 * n + 8);
  Bytes frame{0x03,
              0xC3,
              0x00,
              static_cast<std::uint8_t>((m + 5) >> 8),
              static_cast<std::uint8_t>((m + 5) & 0xFF),
              0x01,
              0x00,
              0x00,
              static_cast<std::uint8_t>(m & 0xFF),
              static_cast<std::uint8_t>(m >> 8)};
  frame.insert(frame.end(), block.begin(), block.end());
  frame = testing::WithChecksum(frame);
  ASSERT_EQ(frame.size(), 4100u);
  Bytes reply(PJ_REPLY_BUFFER_SIZE);
  int length = 0;
  EXPECT_EQ(PJAnyCommand(h, frame.data(), 4100, reply.data(), &length), 0);
  EXPECT_EQ(Bytes(reply.begin(), reply.begin() + length), Hex("23 C3 00 00 02 00 00 E8"));
  bool valid = false;
  Server->With(0, [&](SimulatedProjector &p) { valid = p.LastBlock.Valid; });
  EXPECT_TRUE(valid);
  // 4101 bytes go out whole; this block's length field does not match, so
  // the projector answers with an error reply, which comes back whole.
  frame.insert(frame.end() - 1, 0x00);
  frame[4] = static_cast<std::uint8_t>(frame[4] + 1);
  frame.back() = 0;
  frame.back() = SimulatedProjector::Checksum(frame.data(), frame.size() - 1);
  ASSERT_EQ(frame.size(), 4101u);
  EXPECT_EQ(PJAnyCommand(h, frame.data(), 4101, reply.data(), &length), -110);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(reply[0], 0xA3);
  std::vector<std::string> record = Server->Record();
  int longest = 0;
  for (std::string const &line : record)
  {
    if (line.find("\"bytes\":4101,") != std::string::npos)
    {
      ++longest;
    }
  }
  EXPECT_EQ(longest, 1);
  frame.push_back(0);
  EXPECT_EQ(PJAnyCommand(h, frame.data(), 4102, reply.data(), &length), -9);
  EXPECT_EQ(PJAnyCommand(h, frame.data(), 0, reply.data(), &length), -9);
}

TEST_F(HelmlinkSimulatorTest, LanSilenceGivesMinusThreeAfterTheRecoveryReconnects)
{
  UseReal(true);
  Serve(14);
  int h = Open();
  ASSERT_GE(h, 0);
  Server->With(0, [](SimulatedProjector &p) { p.Silent = true; });
  std::int64_t start = Clock.NowMs();
  EXPECT_EQ(PJSetPower(h, 1), -3);
  EXPECT_LE(Clock.NowMs() - start, 2 * 1000 + 500);
  // The first connection and the reconnections of the recovery.
  for (int i = 0; i < 200 && Server->Count(0, "connect") < 3; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(Server->Count(0, "connect"), 2);
  EXPECT_LE(Server->Count(0, "connect"), 3);
}

TEST_F(HelmlinkSimulatorTest, AResetMidExchangeIsRecovered)
{
  UseReal();
  Serve(15);
  int h = Open();
  ASSERT_GE(h, 0);
  Server->ResetNextFrames(0, 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PJSetPower(h, 1), 0);
  auto spent = std::chrono::steady_clock::now() - start;
  // Three reconnections, each after the 500 ms recovery wait.
  EXPECT_GE(spent, std::chrono::milliseconds(1500));
  EXPECT_EQ(Server->Count(0, "reset"), 1);
  EXPECT_EQ(Server->Count(0, "frame"), 2);
  EXPECT_EQ(PJGetFunctionResult(h), 0);
}

TEST_F(HelmlinkSimulatorTest, AReconnectRefusedUntilTheBudgetEnds)
{
  UseReal(true);
  Serve(16);
  int h = Open();
  ASSERT_GE(h, 0);
  // Refused from now on, once the server took this connection.
  for (int i = 0; i < 200 && Server->Count(0, "connect") == 0; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  Server->SetRefusing(0, true);
  Server->ResetNextFrames(0, 1);
  EXPECT_EQ(PJSetPower(h, 1), -2);
  EXPECT_EQ(PJCommDevGetLastError(h), 10061);
  EXPECT_EQ(PJCommDevClose(h), 0);
  // A refused open gives its code; the next open connects again.
  EXPECT_EQ(Open(), -6);
  Server->SetRefusing(0, false);
  int again = -1;
  for (int i = 0; i < 100 && again < 0; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    again = Open();
  }
  EXPECT_GE(again, 0);
  EXPECT_EQ(PJSetPower(again, 1), 0);
}

TEST_F(HelmlinkSimulatorTest, AllHandlesOverTwoProjectorsOneSilent)
{
  UseReal();
  Serve(17, 2);
  int first = Open(0);
  int second = Open(1);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_EQ(PJCommDevSetAckTimeout(100), 0);
  Server->With(1, [](SimulatedProjector &p) { p.Silent = true; });
  EXPECT_EQ(PJSetPower(-1, 2), -3);
  EXPECT_EQ(PJGetFunctionResult(first), 0);
  EXPECT_EQ(PJGetFunctionResult(second), -3);
  bool on = true;
  Server->With(0, [&](SimulatedProjector &p) { on = p.On; });
  EXPECT_FALSE(on);
}

TEST_F(HelmlinkSimulatorTest, SerialExchangesOverAPseudoTerminal)
{
  UseReal();
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  {
    projsim::SerialSimulator simulator(master);
    int h = PJCommDevOpen(0, name, "38400", 1);
    ASSERT_GE(h, 0);
    EXPECT_EQ(PJSetPower(h, 2), 0);
    int state = -1;
    EXPECT_EQ(PJGetRunningStatus(h, &state, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(state, 0);
    int frames = simulator.Frames();
    simulator.With([](SimulatedProjector &p) { p.Silent = true; });
    ASSERT_EQ(PJCommDevSetAckTimeout(100), 0);
    EXPECT_EQ(PJSetPower(h, 1), -3);
    EXPECT_EQ(simulator.Frames() - frames, 3);
    EXPECT_EQ(PJCommDevClose(h), 0);
  }
  EXPECT_EQ(PJCommDevOpen(0, name, "12345", 1), -9);
  EXPECT_EQ(PJCommDevOpen(0, "/dev/no-such-port", "9600", 1), -2);
  close(slave);
  close(master);
}

TEST_F(HelmlinkSimulatorTest, SerialFramingFindsTheNextReplyAfterStrayBytes)
{
  UseReal();
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  {
    projsim::SerialSimulator simulator(master);
    int h = PJCommDevOpen(0, name, "38400", 1);
    ASSERT_GE(h, 0);
    ASSERT_EQ(PJCommDevSetAckTimeout(300), 0);
    // One stray byte before the first reply: every command is answered at
    // its first send.
    ASSERT_EQ(write(master, "\x55", 1), 1);
    for (int command = 0; command < 4; ++command)
    {
      int frames = simulator.Frames();
      EXPECT_EQ(PJSetPower(h, command % 2 ? 1 : 2), 0) << command;
      EXPECT_EQ(simulator.Frames() - frames, 1) << command;
    }
    // The start of a long frame that never ends, then the reply: the resend
    // discards it and its reply is taken.
    int frames = simulator.Frames();
    ASSERT_EQ(write(master, "\x22\x00\x00\x0F", 4), 4);
    EXPECT_EQ(PJSetPower(h, 1), 0);
    EXPECT_EQ(simulator.Frames() - frames, 2);
    EXPECT_EQ(PJCommDevClose(h), 0);
  }
  close(slave);
  close(master);
}

// A projector that answers every connection with an endless stream of 0xFF.
class FloodingProjector
{
public:
  FloodingProjector()
  {
    m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_Listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(m_Listener, 8);
    socklen_t size = sizeof address;
    getsockname(m_Listener, reinterpret_cast<sockaddr *>(&address), &size);
    Port = std::to_string(ntohs(address.sin_port));
    m_Thread = std::thread([this] { Serve(); });
  }
  ~FloodingProjector()
  {
    m_Stop = true;
    m_Thread.join();
    close(m_Listener);
  }
  std::string Port;
  std::atomic<long long> Sent{0};

private:
  void Serve()
  {
    std::vector<int> peers;
    std::vector<std::uint8_t> flood(65536, 0xFF);
    while (!m_Stop)
    {
      int peer = accept4(m_Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (peer >= 0)
      {
        peers.push_back(peer);
      }
      std::vector<pollfd> entries;
      for (int fd : peers)
      {
        entries.push_back({fd, POLLOUT, 0});
      }
      poll(entries.data(), entries.size(), 1);
      for (int fd : peers)
      {
        ssize_t n = send(fd, flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        Sent += n > 0 ? n : 0;
      }
    }
    for (int fd : peers)
    {
      close(fd);
    }
  }
  int m_Listener = -1;
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};

TEST_F(HelmlinkSimulatorTest, AFloodingProjectorEndsAtItsTimeOutAndCostsNoMemory)
{
  UseReal();
  FloodingProjector flooding;
  ASSERT_EQ(PJCommDevSetAckTimeout(300), 0);
  ASSERT_EQ(PJSetLanRecoveryParameter(1, 100), 0);
  int h = PJCommDevOpen(1, "127.0.0.1", flooding.Port.c_str(), 1);
  ASSERT_GE(h, 0);
  long resident = testing::ProcessStatus("VmRSS:");
  auto start = std::chrono::steady_clock::now();
  int o[5] = {};
  EXPECT_EQ(PJGetStatus(h, &o[0], &o[1], &o[2], &o[3], &o[4]), -3);
  auto spent = std::chrono::steady_clock::now() - start;
  // The command's budget (two waits of 300 ms) and one reconnection.
  EXPECT_LT(spent, std::chrono::milliseconds(2500));
  EXPECT_GT(flooding.Sent.load(), 1 << 20) << "the projector flooded";
  EXPECT_LT(testing::ProcessStatus("VmRSS:") - resident, 16 * 1024) << "kB resident";
  EXPECT_EQ(PJCommDevClose(h), 0);
}

TEST_F(HelmlinkSimulatorTest, AConnectThatNeverCompletesEndsAfterItsBudget)
{
  UseReal();
  // A listener whose queue is full and that never accepts: further connects
  // stay in progress.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
  std::vector<int> fillers;
  for (int i = 0; i < 8; ++i)
  {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    fillers.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string port = std::to_string(ntohs(address.sin_port));
  ASSERT_EQ(PJCommDevSetAckTimeout(200), 0);
  int h = PJCommDevOpen(1, "127.0.0.1", port.c_str(), 0);
  ASSERT_GE(h, 0);
  auto start = std::chrono::steady_clock::now();
  int status = -1;
  while (status == -1 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
  {
    status = PJCommDevCheckOpenStatus(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Timer 2: (LAN resend count 1 + 1) x 200 ms.
  EXPECT_EQ(status, -3);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(PJGetFunctionResult(h), -2);
  EXPECT_EQ(PJCommDevClose(h), 0);
  for (int fd : fillers)
  {
    close(fd);
  }
  close(listener);
}

TEST_F(HelmlinkSimulatorTest, ACommandOnAHandleNotOpenDoesNotWait)
{
  UseReal();
  Serve(18);
  int h = Open();
  ASSERT_GE(h, 0);
  ASSERT_EQ(PJCommDevClose(h), 0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(PJSetPower(h, 1), -2);
  EXPECT_EQ(PJSetPower(7, 1), -2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(Helmlink, TheSharedLibraryExportsOnlyItsCInterface)
{
  void *library = dlopen(KVX_HELMLINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto open = reinterpret_cast<int (*)(int, char const *, char const *, int)>(
      dlsym(library, "PJCommDevOpen"));
  auto result = reinterpret_cast<int (*)(int)>(dlsym(library, "PJGetFunctionResult"));
  ASSERT_NE(open, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(open(4, "", "", 1), -10);
  EXPECT_EQ(result(0), -2);
  EXPECT_NE(dlsym(library, "PJAnyCommandEx"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN3kvx8helmlink15HelmlinkProcess3GetEv"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN3kvx8helmlink9TestReplyEPKhiNS0_13ExpectedReplyE"), nullptr);
  dlclose(library);
}
} // namespace helmlink
} // namespace kvx
