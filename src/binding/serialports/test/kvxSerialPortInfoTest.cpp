#include "kvxSerialPortInfo.h"
#include "kvxTestSupport.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace
{
// A root folder with this computer's tty entries: one serial port with a
// driver and one virtual console without.
struct FakeRoot
{
  FakeRoot()
  {
    fs::create_directories(Root() + "sys/class/tty/tty1");
    std::string const device = Root() + "sys/devices/pnp0/ttyS0";
    fs::create_directories(device);
    fs::create_directories(Root() + "sys/bus/drivers/serial");
    fs::create_directory_symlink(Root() + "sys/bus/drivers/serial", device + "/driver");
    fs::create_directories(Root() + "sys/class/tty/ttyS0");
    fs::create_directory_symlink(device, Root() + "sys/class/tty/ttyS0/device");
    fs::create_directories(Root() + "dev");
    kvx::testing::WriteFile(Root() + "dev/ttyS0", "");
    kvx::testing::WriteFile(Root() + "dev/tty1", "");
  }
  std::string const &Root() const { return m_Dir.Path(); }
  kvx::testing::ScratchDir m_Dir;
};
} // namespace

TEST(SerialPortInfo, TheThreeKindsInOrder)
{
  ASSERT_EQ(SerialPortInfo::GetNumberOfSerialPortTypes(), 3);
  std::wstring const *types = SerialPortInfo::GetSerialPortTypes();
  std::wstring const *names = SerialPortInfo::GetFriendlySerialPortTypes();
  EXPECT_EQ(types[0], L"SerialPort");
  EXPECT_EQ(types[1], L"PassthroughSerialPort");
  EXPECT_EQ(types[2], L"CrestronPassthroughSerialPort");
  EXPECT_EQ(types[3], L"");
  EXPECT_EQ(names[0], L"Windows Serial Port");
  EXPECT_EQ(names[1], L"TCP to Serial Converter Box");
  EXPECT_EQ(names[2], L"Crestron Passthrough Serial Port");
  EXPECT_EQ(names[3], L"");
}

TEST(SerialPortInfo, ThisComputersPortsOrNone)
{
  FakeRoot const root;
  SerialPortInfo const info(L"SerialPort", root.Root());
  EXPECT_NE(info.GetSerialPortNames()[0].find(L"ttyS0"), std::wstring::npos);
  EXPECT_FALSE(info.GetFriendlySerialPortNames()[0].empty());
  EXPECT_EQ(info.GetSerialPortNames()[1], L"") << "the console without a driver is no port";
  EXPECT_EQ(info.GetFriendlySerialPortNames()[1], L"");

  kvx::testing::ScratchDir const empty;
  fs::create_directories(empty.Path() + "sys/class/tty");
  SerialPortInfo const none(L"SerialPort", empty.Path());
  EXPECT_EQ(none.GetSerialPortNames()[0], L"") << "a computer without serial ports";
  EXPECT_EQ(none.GetFriendlySerialPortNames()[0], L"");
}

TEST(SerialPortInfo, AnUnknownKindOrCaseHasEmptyLists)
{
  for (wchar_t const *type : {L"", L"serialport", L"USB"})
  {
    SerialPortInfo const info(type);
    EXPECT_EQ(info.GetSerialPortNames()[0], L"") << type;
    EXPECT_EQ(info.GetFriendlySerialPortNames()[0], L"") << type;
  }
}
