#include "kvxTCPSocket.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxLoopbackPeer.h"
#include "kvxServerLinkUtil.h"
#include "kvxSmartPointer.h"
#include "kvxTCPSocket2.h"
#include "kvxTCPSocket3.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using namespace kvx;
using kvx::testing::LoopbackPeer;

namespace
{
std::string Text(CommunicationBase const &transport)
{
  return std::string(reinterpret_cast<char const *>(transport.GetReceivedBuffer()),
                     static_cast<size_t>(transport.GetNumBytesReceived()));
}

// A peer that answers every command with `answer`, and a fake clock whose
// polls see the answer once the peer has sent it.
class SocketTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Clock->SetSleepHook([this](int64_t) { m_Peer.WaitUntilIdle(); });
  }
  void TearDown() override { m_Clock->SetSleepHook(nullptr); }

  std::string m_Answer;
  std::shared_ptr<FakeClock> m_Clock = std::make_shared<FakeClock>();
  Clock::Scope m_Scope{m_Clock};
  LoopbackPeer m_Peer{[this](std::string &pending)
                      {
                        pending.clear();
                        return m_Answer;
                      }};
};

template <class T> kvx::SmartPointer<T> MakeTransport(int port)
{
  auto transport = kvx::SmartPointer<T>::Take(T::New());
  transport->SetPortName("127.0.0.1");
  transport->SetPortNumber(port);
  transport->SetDeviceNameForErrorMessages("Test Projector");
  return transport;
}
} // namespace

TEST_F(SocketTest, TCPSocketDeliversOnlyAcknowledgedAnswers)
{
  auto socket = kvx::SmartPointer<TCPSocket>::Take(TCPSocket::New());
  EXPECT_EQ(socket->GetPort(), 23);
  EXPECT_EQ(socket->GetWaitTime(), 1000);
  socket->SetAddress("127.0.0.1");
  socket->SetPort(m_Peer.GetPort());
  m_Answer = std::string("\x1d\x01\x02", 3);
  unsigned char command[] = {0xBE, 0xEF};
  ASSERT_EQ(socket->SendData(command, 2), KVX_SUCCESS);
  unsigned char answer[8] = {};
  ASSERT_EQ(socket->ReadData(answer, sizeof answer), KVX_SUCCESS);
  EXPECT_EQ(answer[0], 29);
  EXPECT_EQ(answer[2], 2);
  EXPECT_EQ(m_Peer.Received(), "\xBE\xEF");

  // Any other answer is dropped; without an accepted one, 105 after about 1 s.
  m_Answer = "\x15X";
  ASSERT_EQ(socket->SendData(command, 2), KVX_SUCCESS);
  int64_t const start = m_Clock->GetTime();
  int const err = socket->ReadData(answer, sizeof answer);
  EXPECT_EQ(err, KVX_NO_RESPONSE_ON_SOCKET | 0x8000);
  EXPECT_NEAR(static_cast<double>(m_Clock->GetTime() - start), 1000.0, 20.0);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(err),
               ("Did not recieve response to IP address 127.0.0.1 on port " +
                std::to_string(m_Peer.GetPort()) + ".")
                   .c_str());
  // The receive closed the connection: the next send reconnects.
  m_Answer = "\x06";
  ASSERT_EQ(socket->SendData(command, 2), KVX_SUCCESS);
  ASSERT_EQ(socket->ReadData(answer, sizeof answer), KVX_SUCCESS);
  EXPECT_EQ(m_Peer.GetConnectionCount(), 2);
  socket->Close();
  // A read without a connection is a missing answer, not a crash.
  EXPECT_EQ(socket->ReadData(answer, sizeof answer), KVX_NO_RESPONSE_ON_SOCKET | 0x8000);
}

TEST(TCPSocket, ConnectFailuresNameAddressAndPort)
{
  auto socket = kvx::SmartPointer<TCPSocket>::Take(TCPSocket::New());
  int const closed = GetFreeSocket();
  socket->SetAddress("127.0.0.1");
  socket->SetPort(closed);
  unsigned char command[] = {1};
  int const err = socket->SendData(command, 1);
  EXPECT_EQ(err, KVX_COULD_NOT_CONNECT_TO_SOCKET | 0x8000);
  EXPECT_NE(std::string(ErrorHelper::GetErrorMessage(err))
                .find("Could not connect to IP address 127.0.0.1 on port " +
                      std::to_string(closed) + " with error: "),
            std::string::npos);

  socket->SetAddress("localhost");
  EXPECT_EQ(socket->Open(), KVX_COULD_NOT_CONNECT_TO_SOCKET | 0x8000);
}

TEST_F(SocketTest, TCPSocket2ReceivesWhatArrived)
{
  auto tcp = MakeTransport<TCPSocket2>(m_Peer.GetPort());
  m_Answer = "READY\r";
  unsigned char command[] = {'P', '?'};
  ASSERT_EQ(tcp->SendData(command, 2), KVX_SUCCESS);
  EXPECT_EQ(tcp->IsOpen(), 1);
  ASSERT_EQ(tcp->ReceiveData(64), KVX_SUCCESS);
  EXPECT_EQ(Text(*tcp), "READY\r");
  EXPECT_EQ(m_Peer.Received(), "P?");
  EXPECT_EQ(tcp->Close(), KVX_SUCCESS);
}

TEST_F(SocketTest, TCPSocket2TimesOutClosesAndReconnects)
{
  auto tcp = MakeTransport<TCPSocket2>(m_Peer.GetPort());
  unsigned char command[] = {'P'};
  ASSERT_EQ(tcp->SendData(command, 1), KVX_SUCCESS);
  int64_t const start = m_Clock->GetTime();
  int const err = tcp->ReceiveData(16);
  EXPECT_EQ(err, KVX_NO_RESPONSE_ON_SOCKET | 0x8000);
  EXPECT_NEAR(static_cast<double>(m_Clock->GetTime() - start), 2000.0, 20.0);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(err),
               "Test Projector: 127.0.0.1 : Did not receive any bytes from device 127.0.0.1 even "
               "after waiting for 2.000 seconds.");
  EXPECT_EQ(tcp->IsOpen(), 0);
  // A receive without a connection reports the lost link.
  EXPECT_EQ(tcp->ReceiveData(16), KVX_SOCKET_ERROR_IN_COMMAND | 0x8000);

  m_Answer = "OK";
  ASSERT_EQ(tcp->SendData(command, 1), KVX_SUCCESS);
  ASSERT_EQ(tcp->ReceiveData(16), KVX_SUCCESS);
  EXPECT_EQ(Text(*tcp), "OK");
  EXPECT_EQ(m_Peer.GetConnectionCount(), 2);
  tcp->Close();
}

TEST_F(SocketTest, TCPSocket2SendsAgainAfterThePeerWentAway)
{
  auto tcp = MakeTransport<TCPSocket2>(m_Peer.GetPort());
  unsigned char command[] = {'A'};
  ASSERT_EQ(tcp->SendData(command, 1), KVX_SUCCESS);
  ASSERT_TRUE(m_Peer.WaitUntilIdle());
  m_Peer.DropConnection();
  // The first sends after the drop may still be taken by the socket; once
  // the peer's reset has come back, a send notices and connects anew.
  for (int i = 0; i < 200 && m_Peer.GetConnectionCount() < 2; ++i)
  {
    ASSERT_EQ(tcp->SendData(command, 1), KVX_SUCCESS);
    m_Peer.WaitUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(m_Peer.GetConnectionCount(), 2);
  tcp->Close();
}

TEST(TCPSocket2, UnusableAddressesGive104OrTheParameterCheck)
{
  auto tcp = MakeTransport<TCPSocket2>(GetFreeSocket());
  tcp->SetPortName("projector.local");
  int const err = tcp->Open();
  EXPECT_EQ(err, KVX_COULD_NOT_CONNECT_TO_SOCKET | 0x8000);
  EXPECT_NE(std::string(ErrorHelper::GetErrorMessage(err))
                .find("Test Projector: projector.local : Error in Opening Connection: "),
            std::string::npos);

  tcp->SetPortNumber(-1);
  int const port = tcp->Open();
  EXPECT_EQ(port, KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(port),
               "Test Projector: projector.local : Unkown Port Number: -1");
  EXPECT_STREQ(tcp->GetClassName(), "TCPSocket2");
}

TEST_F(SocketTest, TCPSocket3DeliversAtMostCountLessOne)
{
  auto tcp = MakeTransport<TCPSocket3>(m_Peer.GetPort());
  EXPECT_EQ(tcp->GetInterCharGapMsec(), 0);
  m_Answer = "0123456789ABCDEFGHIJ";
  unsigned char command[] = {'Q'};
  ASSERT_EQ(tcp->SendData(command, 1), KVX_SUCCESS);
  // A gap of 0 opens with 50 ms.
  EXPECT_EQ(tcp->GetInterCharGapMsec(), 50);
  EXPECT_EQ(tcp->GetLink()->GetInterCharGapMsec(), 50);
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return tcp->GetLink()->ReadDataWaiting() == 20; }));
  ASSERT_EQ(tcp->ReceiveData(10), KVX_SUCCESS);
  EXPECT_EQ(Text(*tcp), "012345678");
  ASSERT_EQ(tcp->ReceiveData(64), KVX_SUCCESS);
  EXPECT_EQ(Text(*tcp), "9ABCDEFGHIJ");

  // Nothing more: 105 after the time-out.
  int const err = tcp->ReceiveData(64);
  EXPECT_EQ(err, KVX_NO_RESPONSE_ON_SOCKET | 0x8000);
  tcp->Close();
}

TEST_F(SocketTest, TCPSocket3ReconnectsWhenThePeerClosed)
{
  auto tcp = MakeTransport<TCPSocket3>(m_Peer.GetPort());
  unsigned char command[] = {'Q'};
  ASSERT_EQ(tcp->SendData(command, 1), KVX_SUCCESS);
  ASSERT_TRUE(m_Peer.WaitUntilIdle());
  m_Peer.DropConnection();
  ASSERT_TRUE(LoopbackPeer::WaitFor([&] { return !tcp->GetLink()->IsOpen(); }));
  ASSERT_EQ(tcp->SendData(command, 1), KVX_SUCCESS);
  EXPECT_TRUE(m_Peer.WaitForConnection(2));
  tcp->Close();
}

TEST(TCPSocket3, HostNameGivesTheLinksError)
{
  auto tcp = MakeTransport<TCPSocket3>(4001);
  tcp->SetPortName("projector.local");
  unsigned char command[] = {'Q'};
  int const err = tcp->SendData(command, 1);
  EXPECT_EQ(err, KVX_COULD_NOT_OPEN_SERIAL_PORT | 0x8000);
  EXPECT_EQ(tcp->IsOpen(), 0);
}

TEST(TCPSocket3, WaitsForOnePeerAsAServer)
{
  int const port = GetFreeSocket();
  auto tcp = MakeTransport<TCPSocket3>(port);
  std::thread client(
      [port]
      {
        // The server side blocks in accept until this connects.
        for (int i = 0; i < 500; ++i)
        {
          std::string error;
          int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
          sockaddr_in address{};
          address.sin_family = AF_INET;
          address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          address.sin_port = htons(static_cast<uint16_t>(port));
          if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
          {
            ::send(fd, "hi", 2, MSG_NOSIGNAL);
            ::close(fd);
            return;
          }
          ::close(fd);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
  EXPECT_EQ(tcp->OpenTCPServer(), 1);
  client.join();
  EXPECT_EQ(tcp->IsOpen(), 1);
  tcp->Close();

  // A port another socket holds cannot serve.
  LoopbackPeer holder;
  auto busy = MakeTransport<TCPSocket3>(holder.GetPort());
  EXPECT_EQ(busy->OpenTCPServer(), 0);
  EXPECT_EQ(busy->IsOpen(), 0);
}
