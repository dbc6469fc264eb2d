#include "kvxFrameAssembler.h"
#include "kvxHelmwireChannels.h"
#include "kvxTcpChannel.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvx
{
namespace helmwire
{
TEST(FrameAssembler, PutsFramesTogetherByTheLengthField)
{
  FrameAssembler frames;
  std::uint8_t buffer[ReceiveBufferSize];
  std::vector<std::uint8_t> bytes{0x22, 0x00, 0x00, 0x00, 0x01, 0x00, 0x23, 0x20, 0x81, 0x00};
  frames.Add(bytes.data(), 3);
  EXPECT_EQ(frames.Take(buffer), 0);
  frames.Add(bytes.data() + 3, static_cast<int>(bytes.size()) - 3);
  EXPECT_EQ(frames.Take(buffer), 7);
  EXPECT_EQ(buffer[6], 0x23);
  EXPECT_EQ(frames.Take(buffer), 0);
  EXPECT_EQ(frames.Pending(), 3);
  // The longest frame: 4095 data bytes.
  std::vector<std::uint8_t> longest(4101, 0);
  longest[3] = 0x0F;
  longest[4] = 0xFF;
  frames.Clear();
  frames.Add(longest.data(), 4101);
  EXPECT_EQ(frames.Take(buffer), 4101);
}

TEST(HelmwireChannels, UsbAndDdcCiAreNotAvailable)
{
  auto wire = HelmwireChannels::Create();
  EXPECT_EQ(wire->Open(Usb, "USB1", ""), -StateNoDevice);
  EXPECT_EQ(wire->Open(DdcCi, "1", ""), -StateNoDevice);
  EXPECT_EQ(wire->DdcCiSetWaitTime(280, -1), 0);
  EXPECT_EQ(wire->Open(Lan, "no address", "7142"), -StateBadArgument);
  EXPECT_EQ(wire->Open(Lan, "127.0.0.2", "70000"), -StateBadArgument);
  EXPECT_EQ(wire->Open(Serial, "/dev/ttyS0", "123"), -StateBadArgument);
  std::uint8_t frame[] = {0x02, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(wire->Checksum(frame, 5), 0x02);
}

TEST(TcpChannel, MapsPosixErrors)
{
  EXPECT_EQ(TcpChannel::SocketErrorForErrno(ECONNRESET), SocketErrorReset);
  EXPECT_EQ(TcpChannel::SocketErrorForErrno(ECONNREFUSED), SocketErrorRefused);
  EXPECT_EQ(TcpChannel::SocketErrorForErrno(EINPROGRESS), StateInProgress);
  EXPECT_EQ(TcpChannel::StateForErrno(EINPROGRESS), StateInProgress);
  EXPECT_EQ(TcpChannel::StateForErrno(ECONNREFUSED), StateRefused);
  EXPECT_EQ(TcpChannel::StateForErrno(ETIMEDOUT), StateTimedOut);
  EXPECT_EQ(TcpChannel::StateForErrno(ECONNRESET), StateBroken);
  EXPECT_EQ(TcpChannel::StateForErrno(EHOSTUNREACH), StateNoDevice);
  EXPECT_EQ(TcpChannel::StateForErrno(ENOMEM), StateOther);
}

TEST(TcpChannel, ARefusedConnectReportsTheRefusal)
{
  // A port nobody listens on: bound, never listening.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.40.2", &address.sin_addr);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
  std::string port = std::to_string(ntohs(address.sin_port));
  auto wire = HelmwireChannels::Create();
  int handle = wire->Open(Lan, "127.0.40.2", port.c_str());
  ASSERT_EQ(handle, 0);
  EXPECT_EQ(wire->Connect(handle, 1), StateRefused);
  EXPECT_EQ(wire->LastSocketError(handle), SocketErrorRefused);
  int handles[MaxHandles];
  EXPECT_EQ(wire->ActiveHandles(handles), 0);
  close(fd);
}
} // namespace helmwire
} // namespace kvx
