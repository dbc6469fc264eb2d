#include "kvxWindowsSerialPortFinder.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A file-system root with the parts of sysfs and /dev the finder reads.
class FakeSystemTree
{
public:
  FakeSystemTree()
  {
    fs::create_directories(Root() + "sys/class/tty");
    fs::create_directories(Root() + "dev");
  }
  std::string const &Root() const { return m_Dir.Path(); }

  // A port whose device sits at `devicePath` (below sys/devices) and has `driver`.
  void AddPort(std::string const &name, std::string const &devicePath, std::string const &driver)
  {
    std::string const device = Root() + "sys/devices/" + devicePath + "/" + name;
    fs::create_directories(device);
    std::string const driverFolder = Root() + "sys/bus/drivers/" + driver;
    fs::create_directories(driverFolder);
    fs::create_directory_symlink(driverFolder, device + "/driver");
    fs::create_directories(Root() + "sys/class/tty/" + name);
    fs::create_directory_symlink(device, Root() + "sys/class/tty/" + name + "/device");
    kvx::testing::WriteFile(Root() + "dev/" + name, "");
  }
  // A terminal without a device driver (a virtual console).
  void AddTerminal(std::string const &name)
  {
    fs::create_directories(Root() + "sys/class/tty/" + name);
    kvx::testing::WriteFile(Root() + "dev/" + name, "");
  }
  void AddById(std::string const &friendly, std::string const &name)
  {
    fs::create_directories(Root() + "dev/serial/by-id");
    fs::create_symlink("../../" + name, Root() + "dev/serial/by-id/" + friendly);
  }

private:
  kvx::testing::ScratchDir m_Dir;
};

std::wstring Wide(std::string const &text)
{
  return std::wstring(text.begin(), text.end());
}
} // namespace

TEST(WindowsSerialPortFinder, NoPortsGiveEmptyLists)
{
  FakeSystemTree tree;
  tree.AddTerminal("tty0");
  kvx::WindowsSerialPortFinder finder(tree.Root());
  EXPECT_EQ(finder.GetNumSerialPorts(), 0);
  EXPECT_TRUE(finder.GetSerialPortNames()[0].empty());
  EXPECT_TRUE(finder.GetFriendlySerialPortNames()[0].empty());
}

TEST(WindowsSerialPortFinder, MissingSysfsIsLoggedAndGivesEmptyLists)
{
  kvx::testing::ScratchDir empty;
  kvx::testing::LogCapture log;
  kvx::WindowsSerialPortFinder finder(empty.Path());
  EXPECT_EQ(finder.GetNumSerialPorts(), 0);
  EXPECT_TRUE(finder.GetSerialPortNames()[0].empty());
  EXPECT_TRUE(log.Contains("ERROR:"));
}

TEST(WindowsSerialPortFinder, ListsPortsWithDriversByDevicePath)
{
  FakeSystemTree tree;
  tree.AddPort("ttyS0", "platform/serial8250/tty", "serial8250");
  tree.AddPort("ttyUSB0", "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0", "ftdi_sio");
  tree.AddTerminal("tty1");
  tree.AddById("usb-FTDI_FT232R_USB_UART_A601-if00-port0", "ttyUSB0");

  // A port another program holds is listed all the same.
  int const busy = ::open((tree.Root() + "dev/ttyS0").c_str(), O_RDWR);
  kvx::testing::LogCapture log;
  kvx::WindowsSerialPortFinder finder(tree.Root());
  ::close(busy);

  ASSERT_EQ(finder.GetNumSerialPorts(), 2);
  EXPECT_EQ(finder.GetSerialPortNames()[0], Wide(tree.Root() + "dev/ttyS0"));
  EXPECT_EQ(finder.GetSerialPortNames()[1], Wide(tree.Root() + "dev/ttyUSB0"));
  EXPECT_TRUE(finder.GetSerialPortNames()[2].empty());
  EXPECT_EQ(finder.GetFriendlySerialPortNames()[0], L"ttyS0");
  EXPECT_EQ(finder.GetFriendlySerialPortNames()[1], L"usb-FTDI_FT232R_USB_UART_A601-if00-port0");
  EXPECT_TRUE(finder.GetFriendlySerialPortNames()[2].empty());
  // One report line per port: index, path, name, friendly name, USB flag, driver.
  EXPECT_TRUE(log.Contains(": 0 " + tree.Root() + "dev/ttyS0 ttyS0 ttyS0 0 serial8250"));
  EXPECT_TRUE(
      log.Contains(": 1 " + tree.Root() +
                   "dev/ttyUSB0 ttyUSB0 usb-FTDI_FT232R_USB_UART_A601-if00-port0 1 ftdi_sio"));
}

TEST(WindowsSerialPortFinder, RealSystemListsEndWithTheMarker)
{
  kvx::WindowsSerialPortFinder finder;
  int const n = finder.GetNumSerialPorts();
  ASSERT_GE(n, 0);
  EXPECT_TRUE(finder.GetSerialPortNames()[n].empty());
  EXPECT_TRUE(finder.GetFriendlySerialPortNames()[n].empty());
  for (int i = 0; i < n; ++i)
  {
    EXPECT_EQ(finder.GetSerialPortNames()[i].rfind(L"/dev/", 0), 0u);
  }
}
