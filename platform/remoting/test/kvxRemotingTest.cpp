#include "kvxConnectionLoad.h"
#include "kvxEventually.h"
#include "kvxFakeClock.h"
#include "kvxRemotingFrame.h"
#include "kvxRemotingMessage.h"
#include "kvxRemotingProxy.h"
#include "kvxRemotingServer.h"
#include "kvxRemotingStream.h"
#include "kvxTestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kvx::remoting;

namespace
{
// A listening loopback socket that never accepts: connections complete in
// the backlog and never get an answer.
struct DeafListener
{
  DeafListener()
  {
    m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_Socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_Socket, 4);
    ::getsockname(m_Socket, reinterpret_cast<sockaddr *>(&address), &length);
    m_Port = ntohs(address.sin_port);
  }
  ~DeafListener() { ::close(m_Socket); }
  int m_Socket;
  int m_Port;
};

// The frame of a call of `method` on "Echo" with one int.
std::string CallFrame(std::string const &method, int32_t value)
{
  std::vector<uint8_t> const body =
      Message().AddText("Echo").AddText(method).AddInt(value).GetData();
  uint8_t head[MarkSize + 4];
  std::memcpy(head, CallMark, MarkSize);
  PutWord(head + MarkSize, static_cast<uint32_t>(body.size()));
  return std::string(head, head + sizeof head) + std::string(body.begin(), body.end());
}

// The size of the answer frame to CallFrame(method, value) of the echo server.
size_t AnswerSize(std::string const &method)
{
  return MarkSize + 4 + Message().AddBool(true).AddText(method).AddInt(0).GetData().size();
}

std::string Uri(int port)
{
  return "tcp://127.0.0.1:" + std::to_string(port) + "/Echo";
}

TEST(RemotingMessage, ValuesComeBackInOrderAndOnlyAsTheirType)
{
  Message message;
  message.AddInt(-5).AddUInt(0xFF0000FFu).AddBool(true).AddText("h\xc3\xa9").AddBytes({1, 0, 2});
  Message copy;
  copy.SetData(message.GetData());
  int32_t i = 0;
  uint32_t u = 0;
  bool b = false;
  std::string t;
  std::vector<uint8_t> y;
  EXPECT_FALSE(copy.ReadText(t)) << "an int is not a text";
  ASSERT_TRUE(copy.ReadInt(i) && copy.ReadUInt(u) && copy.ReadBool(b) && copy.ReadText(t) &&
              copy.ReadBytes(y));
  EXPECT_EQ(i, -5);
  EXPECT_EQ(u, 0xFF0000FFu);
  EXPECT_TRUE(b);
  EXPECT_EQ(t, "h\xc3\xa9");
  EXPECT_EQ(y, (std::vector<uint8_t>{1, 0, 2}));
  EXPECT_TRUE(copy.AtEnd());
  EXPECT_FALSE(copy.ReadInt(i));
}

TEST(RemotingMessage, ALengthPastTheEndIsRefused)
{
  std::vector<uint8_t> data = Message().AddText("abcdef").GetData();
  data.resize(data.size() - 2);
  Message cut;
  cut.SetData(data);
  std::string text;
  EXPECT_FALSE(cut.ReadText(text));
  Message huge;
  huge.SetData({'y', 0xFF, 0xFF, 0xFF, 0xFF, 1});
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(huge.ReadBytes(bytes));
}

TEST(RemotingProxy, TheAddressIsTcpHostPortAndObject)
{
  Proxy good("tcp://10.0.0.5:8765/NetDisplay");
  EXPECT_TRUE(good.IsValid());
  EXPECT_EQ(good.GetAddress(), "10.0.0.5");
  EXPECT_EQ(good.GetPort(), 8765);
  EXPECT_EQ(good.GetObjectName(), "NetDisplay");
  for (char const *bad : {"http://10.0.0.5:8765/NetDisplay", "tcp://10.0.0.5/NetDisplay",
                          "tcp://10.0.0.5:99999/NetDisplay", "tcp://10.0.0.5:87a/NetDisplay",
                          "tcp://10.0.0.5:8765/", "tcp://:8765/NetDisplay"})
  {
    EXPECT_FALSE(Proxy(bad).IsValid()) << bad;
  }
}

class RemotingCallTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    std::string error;
    ASSERT_TRUE(m_Server.Listen("127.0.0.1", 0, error)) << error;
  }

  Server m_Server{[](Server::Call &call)
                  {
                    if (call.Object != "Echo")
                    {
                      call.Fault = "No object " + call.Object;
                      return false;
                    }
                    if (call.Method == "Fail")
                    {
                      call.Fault = "Mesh file missing";
                      return false;
                    }
                    int32_t value = 0;
                    if (!call.Arguments.ReadInt(value))
                    {
                      call.Fault = "no argument";
                      return false;
                    }
                    call.Results.AddText(call.Method).AddInt(value * 2);
                    return true;
                  },
                  [](Connection &connection, uint8_t first)
                  {
                    // Another protocol: echoes its first byte.
                    connection.Write(&first, 1);
                  }};
};

TEST_F(RemotingCallTest, ACallReturnsTheResults)
{
  Proxy proxy(Uri(m_Server.GetPort()));
  Message results;
  std::string error;
  ASSERT_TRUE(proxy.Call("Double", Message().AddInt(21), results, error)) << error;
  std::string method;
  int32_t value = 0;
  ASSERT_TRUE(results.ReadText(method) && results.ReadInt(value));
  EXPECT_EQ(method, "Double");
  EXPECT_EQ(value, 42);
  // A large argument crosses in pieces.
  std::vector<uint8_t> big(3 * 1024 * 1024, 7);
  EXPECT_TRUE(proxy.Call("Double", Message().AddInt(1).AddBytes(big), results, error)) << error;
}

TEST_F(RemotingCallTest, ARemoteFaultIsTellableFromATransportFailure)
{
  Proxy proxy(Uri(m_Server.GetPort()));
  Message results;
  std::string error;
  EXPECT_FALSE(proxy.Call("Fail", Message(), results, error));
  EXPECT_TRUE(proxy.IsRemoteFault());
  EXPECT_EQ(error, "Mesh file missing");

  Proxy other("tcp://127.0.0.1:" + std::to_string(m_Server.GetPort()) + "/Other");
  EXPECT_FALSE(other.Call("Double", Message().AddInt(1), results, error));
  EXPECT_EQ(error, "No object Other");

  m_Server.Stop();
  EXPECT_FALSE(proxy.Call("Double", Message().AddInt(1), results, error));
  EXPECT_FALSE(proxy.IsRemoteFault());
}

TEST_F(RemotingCallTest, AnotherProtocolSharesThePort)
{
  Stream stream;
  std::string error;
  ASSERT_TRUE(stream.Connect("127.0.0.1", m_Server.GetPort(), 5000, error)) << error;
  uint8_t const first = 6;
  uint8_t echoed = 0;
  ASSERT_TRUE(stream.Write(&first, 1, 5000, error));
  ASSERT_TRUE(stream.Read(&echoed, 1, 5000, error)) << error;
  EXPECT_EQ(echoed, 6);
}

TEST_F(RemotingCallTest, ALengthThatNoDataFollowsCostsNoMemory)
{
  long const before = kvx::testing::ProcessStatus("VmRSS:");
  // Eight headers of the largest frame allowed, and no body.
  std::string head(CallMark, MarkSize);
  head += std::string("\x10\0\0\0", 4);
  std::vector<int> sockets;
  for (int i = 0; i < 8; ++i)
  {
    sockets.push_back(kvx::testing::ConnectLoopback(m_Server.GetPort()));
    ASSERT_TRUE(kvx::testing::SendAll(sockets.back(), head));
  }
  // The answer to a later call shows the server has taken the headers in.
  std::string answer;
  ASSERT_TRUE(kvx::testing::Exchange(m_Server.GetPort(), CallFrame("Twice", 4), AnswerSize("Twice"),
                                     answer));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  long const grown = kvx::testing::ProcessStatus("VmRSS:") - before;
  EXPECT_LT(grown, 64 * 1024) << "kB resident after eight empty 256 MB frames";
  for (int fd : sockets)
  {
    ::close(fd);
  }
  // A frame longer than the protocol allows closes the connection.
  int const fd = kvx::testing::ConnectLoopback(m_Server.GetPort());
  ASSERT_TRUE(
      kvx::testing::SendAll(fd, std::string(CallMark, MarkSize) + std::string("\x10\0\0\x01", 4)));
  EXPECT_FALSE(kvx::testing::ReceiveAll(fd, 1, answer));
  ::close(fd);
}

TEST_F(RemotingCallTest, ThousandsOfConnectionsLeaveNoThreadOrStackBehind)
{
  std::string const call = CallFrame("Twice", 21);
  size_t const answer = AnswerSize("Twice");
  ASSERT_EQ(kvx::testing::ExchangeMany(m_Server.GetPort(), call, answer, 1, 1), 0);
  long const threads = kvx::testing::ProcessStatus("Threads:");
  long const mapped = kvx::testing::ProcessStatus("VmSize:");
  long const resident = kvx::testing::ProcessStatus("VmRSS:");

  EXPECT_EQ(kvx::testing::ExchangeMany(m_Server.GetPort(), call, answer, 10000, 1), 0);
  // Every served connection's thread is joined once it ends: no stack of a
  // finished one stays mapped.
  EXPECT_TRUE(
      kvx::testing::Eventually([&] { return kvx::testing::ProcessStatus("Threads:") <= threads; }));
  // Kept stacks (8 MB each) would show here; the bound leaves room for the
  // allocator's per-thread arenas (64 MB of address space each), of which
  // a loaded machine makes several.
  EXPECT_LT(kvx::testing::ProcessStatus("VmSize:") - mapped, 1024 * 1024)
      << "kB mapped after 10,000 connections";

  // 100 at once: 64 are served, the others wait their turn. The memory
  // mapped grows by the allocator's arenas of the threads at once only.
  EXPECT_EQ(kvx::testing::ExchangeTogether(m_Server.GetPort(), call, answer, 100), 0);
  EXPECT_TRUE(
      kvx::testing::Eventually([&] { return kvx::testing::ProcessStatus("Threads:") <= threads; }));
  EXPECT_LT(kvx::testing::ProcessStatus("VmRSS:") - resident, 128 * 1024)
      << "kB resident after 10,100 connections";
  Proxy proxy(Uri(m_Server.GetPort()));
  Message results;
  std::string error;
  EXPECT_TRUE(proxy.Call("Twice", Message().AddInt(2), results, error)) << error;
}

TEST(RemotingServer, ConnectionsBeyondTheLimitWaitForOneToEnd)
{
  kvx::testing::LogCapture log;
  Server server(
      [](Server::Call &call)
      {
        call.Results.AddText(call.Method).AddInt(0);
        return true;
      });
  server.SetMaxConnections(2);
  std::string error;
  ASSERT_TRUE(server.Listen("127.0.0.1", 0, error)) << error;
  std::string const call = CallFrame("Hold", 0);
  size_t const size = AnswerSize("Hold");
  std::string answer;
  // Two connections that stay open after their answer fill the server.
  int held[2];
  for (int &fd : held)
  {
    fd = kvx::testing::ConnectLoopback(server.GetPort());
    ASSERT_TRUE(kvx::testing::SendAll(fd, call) && kvx::testing::ReceiveAll(fd, size, answer));
  }
  int const waiting = kvx::testing::ConnectLoopback(server.GetPort());
  ASSERT_GE(waiting, 0) << "a further connection waits in the queue";
  ASSERT_TRUE(kvx::testing::SendAll(waiting, call));
  pollfd ready{waiting, POLLIN, 0};
  EXPECT_EQ(::poll(&ready, 1, 200), 0) << "served beyond the limit";
  EXPECT_TRUE(kvx::testing::Eventually([&] { return log.Contains("RemotingMaxConnections"); }));
  ::close(held[0]);
  EXPECT_TRUE(kvx::testing::ReceiveAll(waiting, size, answer));
  ::close(waiting);
  ::close(held[1]);
}

TEST(RemotingServer, IdleHalfSentAndUnreadConnectionsTimeOutAndHoldNoSlot)
{
  std::string const big(256 * 1024, 'x');
  Server server(
      [&](Server::Call &call)
      {
        call.Results.AddText(call.Method == "Big" ? big : call.Method).AddInt(0);
        return true;
      });
  server.SetIdleTimeout(300);
  std::string error;
  ASSERT_TRUE(server.Listen("127.0.0.1", 0, error)) << error;
  long const threads = kvx::testing::ProcessStatus("Threads:");
  // 100 clients that never finish a call: half send nothing, half one byte
  // of a frame's length; and one that asks for big answers and never reads.
  std::string const call = CallFrame("Quick", 0);
  std::vector<int> idle;
  for (int i = 0; i < 100; ++i)
  {
    idle.push_back(kvx::testing::ConnectLoopback(server.GetPort()));
    ASSERT_GE(idle.back(), 0);
    if (i % 2)
    {
      ASSERT_TRUE(kvx::testing::SendAll(idle.back(), call.substr(0, MarkSize + 1)));
    }
  }
  int const deaf = kvx::testing::ConnectLoopback(server.GetPort());
  ASSERT_GE(deaf, 0);
  std::string const bigCall = CallFrame("Big", 0);
  for (int i = 0; i < 50; ++i)
  {
    ::send(deaf, bigCall.data(), bigCall.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  // Every slot is taken, yet a call is answered once they time out.
  auto const start = std::chrono::steady_clock::now();
  Proxy proxy(Uri(server.GetPort()));
  Message results;
  EXPECT_TRUE(proxy.Call("Quick", Message().AddInt(1), results, error)) << error;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  // The server closed every one of them.
  for (int fd : idle)
  {
    char byte = 0;
    EXPECT_LE(::recv(fd, &byte, 1, 0), 0);
    ::close(fd);
  }
  EXPECT_TRUE(
      kvx::testing::Eventually([&] { return kvx::testing::ProcessStatus("Threads:") <= threads; }));
  ::close(deaf);
}

TEST(RemotingServer, StopEndsTheServerWhileAServedConnectionFinishes)
{
  // A connection that ends just as the server stops wakes the acceptor too;
  // the acceptor must not swallow the stop's own wake with it.
  std::string const call = CallFrame("Quick", 0);
  size_t const size = AnswerSize("Quick");
  for (int round = 0; round < 1000; ++round)
  {
    Server server(
        [](Server::Call &served)
        {
          served.Results.AddText(served.Method).AddInt(0);
          return true;
        });
    std::string error;
    ASSERT_TRUE(server.Listen("127.0.0.1", 0, error)) << error;
    int const fd = kvx::testing::ConnectLoopback(server.GetPort());
    std::string answer;
    ASSERT_TRUE(kvx::testing::SendAll(fd, call) && kvx::testing::ReceiveAll(fd, size, answer));
    ::close(fd);
    server.Stop();
  }
}

TEST(RemotingStream, WaitsAreBoundedOnTheClock)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  DeafListener deaf;
  Proxy proxy(Uri(deaf.m_Port));
  Message results;
  std::string error;
  EXPECT_FALSE(proxy.Call("Double", Message().AddInt(1), results, error));
  EXPECT_GE(clock->GetTime(), Proxy::DefaultTimeOut);
  EXPECT_LT(clock->GetTime(), Proxy::DefaultTimeOut + 100);
  EXPECT_NE(error.find("No answer within"), std::string::npos) << error;
}

TEST(RemotingStream, AHostNameOrAClosedPortFailsAtOnce)
{
  Stream stream;
  std::string error;
  EXPECT_FALSE(stream.Connect("localhost", 80, 5000, error));
  EXPECT_EQ(error, "'localhost' is not a numeric IPv4 address");
  int port = 0;
  {
    DeafListener closing;
    port = closing.m_Port;
  }
  EXPECT_FALSE(stream.Connect("127.0.0.1", port, 5000, error));
  EXPECT_FALSE(error.empty());
}
} // namespace
