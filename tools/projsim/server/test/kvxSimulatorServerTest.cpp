#include "kvxSimulatorServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvx
{
namespace projsim
{
TEST(SimulatorServer, ServesEachProjectorOnItsOwnAddressAndRecordsTheFrames)
{
  std::string record = "projsim-record-" + std::to_string(getpid()) + ".jsonl";
  SimulatorOptions options;
  options.Projectors = 2;
  options.FirstAddress = "127.0.41.2";
  options.Port = 0;
  options.RecordPath = record;
  SimulatorServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  EXPECT_EQ(server.Address(1), "127.0.41.3");
  server.With(1, [](SimulatedProjector &p) { p.On = false; });
  Bytes reply;
  ASSERT_TRUE(SendOneFrame("127.0.41.3", server.Port(), {0x00, 0x81, 0x00, 0x00, 0x00, 0x81}, 1000,
                           reply, error))
      << error;
  EXPECT_EQ(ToHex(reply, " "), "20 81 00 00 01 10 B2");
  ASSERT_TRUE(SendOneFrame("127.0.41.2", server.Port(), {0x00, 0x81, 0x00, 0x00, 0x00, 0x81}, 1000,
                           reply, error));
  EXPECT_EQ(reply[5], 0x00);
  server.ResetNextFrames(0, 1);
  EXPECT_FALSE(SendOneFrame("127.0.41.2", server.Port(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x02}, 1000,
                            reply, error));
  EXPECT_EQ(server.Count(0, "reset"), 1);
  server.SetRefusing(0, true);
  EXPECT_FALSE(SendOneFrame("127.0.41.2", server.Port(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x02}, 1000,
                            reply, error));
  EXPECT_NE(error.find("refused"), std::string::npos) << error;
  server.Stop();
  std::ifstream in(record);
  std::string first;
  std::getline(in, first);
  EXPECT_NE(first.find("\"event\":\"connect\""), std::string::npos) << first;
  int lines = 1;
  for (std::string line; std::getline(in, line);)
  {
    ++lines;
  }
  EXPECT_GE(lines, 7);
  std::remove(record.c_str());
}

TEST(SimulatorServer, HexTexts)
{
  Bytes bytes;
  EXPECT_TRUE(FromHex("02 00 00 00 00 02", bytes));
  EXPECT_EQ(ToHex(bytes), "020000000002");
  EXPECT_FALSE(FromHex("0G", bytes));
  EXPECT_FALSE(FromHex("020", bytes));
}
namespace
{
Bytes const RunningState{0x00, 0x81, 0x00, 0x00, 0x00, 0x81};

// A connected socket to the server (-1 when none).
int Connect(std::string const &address, int port)
{
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<std::uint16_t>(port));
  inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
  // Closing resets, so thousands of them leave no TIME_WAIT behind.
  linger reset{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  if (connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0)
  {
    close(fd);
    return -1;
  }
  return fd;
}

bool Answered(std::string const &address, int port)
{
  Bytes reply;
  std::string error;
  return SendOneFrame(address, port, RunningState, 2000, reply, error) && reply.size() == 7;
}

template <class Test> bool Eventually(Test test, int ms = 5000)
{
  for (int waited = 0; waited < ms; waited += 5)
  {
    if (test())
    {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return test();
}

std::unique_ptr<SimulatorServer> Serve(std::string const &first, int maxConnections = 256,
                                       int idleMs = 600000, int stallMs = 500)
{
  SimulatorOptions options;
  options.FirstAddress = first;
  options.Port = 0;
  options.MaxConnections = maxConnections;
  options.IdleTimeoutMs = idleMs;
  options.StallTimeoutMs = stallMs;
  options.RecordLines = 100;
  auto server = std::make_unique<SimulatorServer>(options);
  std::string error;
  EXPECT_TRUE(server->Start(&error)) << error;
  return server;
}
} // namespace

TEST(SimulatorServer, IdleClientsAndOneThatNeverReadsHoldNoOneElseUp)
{
  auto server = Serve("127.0.44.2");
  int port = server->Port();
  // 100 idle connections, some with half a frame sent.
  std::vector<int> idle;
  for (int i = 0; i < 100; ++i)
  {
    idle.push_back(Connect("127.0.44.2", port));
    ASSERT_GE(idle.back(), 0);
    if (i % 2)
    {
      ASSERT_EQ(send(idle.back(), RunningState.data(), 3, MSG_NOSIGNAL), 3);
    }
  }
  // One that sends frame after frame and reads nothing.
  int deaf = Connect("127.0.44.2", port);
  ASSERT_GE(deaf, 0);
  std::atomic<bool> flooding{true};
  std::atomic<long long> sent{0};
  std::thread flood(
      [&]
      {
        Bytes frames;
        for (int i = 0; i < 1000; ++i)
        {
          frames.insert(frames.end(), RunningState.begin(), RunningState.end());
        }
        while (flooding)
        {
          ssize_t n = send(deaf, frames.data(), frames.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
          if (n > 0)
          {
            sent += n;
          }
          else
          {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }
      });
  // 10,000 connections one after another, each answered.
  int failed = 0;
  for (int i = 0; i < 10000; ++i)
  {
    failed += Answered("127.0.44.2", port) ? 0 : 1;
  }
  EXPECT_EQ(failed, 0);
  // The deaf one is dropped once its replies stayed unread, the half-sent
  // ones once their frame stayed half-sent.
  EXPECT_TRUE(Eventually([&] { return server->Count(0, "timeout") >= 51; }));
  flooding = false;
  flood.join();
  EXPECT_GT(sent.load(), 100000) << "bytes the deaf client sent";
  EXPECT_TRUE(Eventually([&] { return server->Connections() == 50; }));
  EXPECT_EQ(server->Count(0, "connect"), 10000 + 101);
  // The record in memory keeps the newest lines only; the counts stay whole.
  EXPECT_EQ(server->Record().size(), 100u);
  EXPECT_GE(server->Count(0, "frame"), 10000);
  for (int fd : idle)
  {
    close(fd);
  }
  close(deaf);
}

TEST(SimulatorServer, ConnectionsAreBoundedAndIdleOnesTimeOut)
{
  auto server = Serve("127.0.45.2", 4, 300);
  std::vector<int> idle;
  for (int i = 0; i < 4; ++i)
  {
    idle.push_back(Connect("127.0.45.2", server->Port()));
  }
  EXPECT_TRUE(Eventually([&] { return server->Connections() == 4; }));
  // The fifth waits in the queue until an idle one is closed.
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Answered("127.0.45.2", server->Port()));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
  EXPECT_LE(server->Connections(), 4);
  EXPECT_GE(server->Count(0, "timeout"), 1);
  for (int fd : idle)
  {
    close(fd);
  }
}

TEST(SimulatorServer, OutOfDescriptorsTheListenerRestsInsteadOfSpinning)
{
  auto server = Serve("127.0.46.2");
  // Sockets made now and connected once the process has no descriptor left
  // for the server to accept them with.
  std::vector<int> clients;
  for (int i = 0; i < 2; ++i)
  {
    clients.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_GE(clients.back(), 0);
  }
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit tight = original;
  tight.rlim_cur = static_cast<rlim_t>(clients.back() + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  std::vector<int> fillers;
  for (int fd; (fd = dup(0)) >= 0;)
  {
    fillers.push_back(fd);
  }
  sockaddr_in peer{};
  peer.sin_family = AF_INET;
  peer.sin_port = htons(static_cast<std::uint16_t>(server->Port()));
  inet_pton(AF_INET, "127.0.46.2", &peer.sin_addr);
  for (int fd : clients)
  {
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr *>(&peer), sizeof peer), 0);
  }
  auto cpu = []
  {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000LL + r.ru_utime.tv_usec +
           r.ru_stime.tv_usec;
  };
  long long before = cpu();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long long used = cpu() - before;
  int accepted = server->Connections();
  for (int fd : fillers)
  {
    close(fd);
  }
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &original), 0);
  EXPECT_EQ(accepted, 0);
  EXPECT_LT(used, 150000) << "microseconds of CPU in half a second at the limit";
  // Once descriptors are free again the queued ones are served.
  for (int fd : clients)
  {
    ASSERT_EQ(send(fd, RunningState.data(), RunningState.size(), MSG_NOSIGNAL), 6);
    std::uint8_t reply[7];
    EXPECT_EQ(recv(fd, reply, sizeof reply, MSG_WAITALL), 7);
    close(fd);
  }
}
} // namespace projsim
} // namespace kvx
