#include "kvxFrameAssembler.h"
#include "kvxHelmwireChannels.h"
#include "kvxTcpChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A reply frame with its checksum.
std::vector<std::uint8_t> Reply(std::vector<std::uint8_t> frame)
{
  unsigned sum = 0;
  for (std::uint8_t b : frame)
  {
    sum += b;
  }
  frame.push_back(static_cast<std::uint8_t>(sum));
  return frame;
}

TEST(FrameAssembler, FindsTheNextReplyBehindStrayBytesAndBrokenFrames)
{
  std::vector<std::uint8_t> const reply = Reply({0x22, 0x00, 0x00, 0x00, 0x01, 0x00});
  std::vector<std::uint8_t> broken = reply;
  broken.back() ^= 0x40;
  struct Case
  {
    char const *Name;
    std::vector<std::uint8_t> Before;
  } const cases[] = {
      {"nothing", {}},
      {"a stray byte of no reply", {0x55}},
      {"a stray byte that looks like a reply", {0x22}},
      {"a stray byte of another reply", {0x21}},
      {"bytes of no reply class", {0x2F, 0x24, 0xE0}},
      {"a frame whose checksum is wrong", broken},
      {"noise", {0x00, 0xFF, 0x13, 0xA2, 0x03}},
  };
  for (Case const &c : cases)
  {
    FrameAssembler frames;
    std::uint8_t buffer[ReceiveBufferSize];
    std::vector<std::uint8_t> bytes = c.Before;
    bytes.insert(bytes.end(), reply.begin(), reply.end());
    bytes.push_back(0x20); // the start of the next one
    // Byte by byte, as a slow serial line gives them.
    int length = 0;
    for (std::uint8_t b : bytes)
    {
      frames.Add(&b, 1);
      length = length ? length : frames.Take(buffer, true);
    }
    ASSERT_EQ(length, 7) << c.Name;
    EXPECT_TRUE(std::equal(reply.begin(), reply.end(), buffer)) << c.Name;
    EXPECT_EQ(frames.Pending(), 1) << c.Name;
  }
}

TEST(FrameAssembler, HoldsOneFrameAndOneReadAtMost)
{
  FrameAssembler frames;
  std::uint8_t buffer[ReceiveBufferSize];
  // A flood of 0xFF: every header claims 4101 bytes and none adds up.
  std::vector<std::uint8_t> flood(3 * FrameAssembler::Capacity, 0xFF);
  EXPECT_EQ(frames.Add(flood.data(), static_cast<int>(flood.size())), FrameAssembler::Capacity);
  EXPECT_EQ(frames.Room(), 0);
  EXPECT_EQ(frames.Add(flood.data(), 1), 0);
  EXPECT_EQ(frames.Take(buffer, true), 0);
  EXPECT_LT(frames.Pending(), MaxFrameLength);
  // Taken by the length field (the raw form), it is whole frames of 4101.
  frames.Clear();
  frames.Add(flood.data(), FrameAssembler::Capacity);
  EXPECT_EQ(frames.Take(buffer), MaxFrameLength);
  EXPECT_EQ(frames.Pending(), FrameAssembler::Capacity - MaxFrameLength);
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
