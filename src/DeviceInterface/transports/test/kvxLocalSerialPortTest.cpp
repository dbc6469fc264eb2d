#include "kvxLocalSerialPort.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTransportTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <termios.h>

using namespace kvx;
using kvx::ErrorHelper;
using kvx::LocalSerialPort;
using kvx::testing::PtyPair;
using kvx::testing::ReceivedText;

namespace
{
kvx::SmartPointer<LocalSerialPort> MakePort(std::string const &name)
{
  auto port = kvx::SmartPointer<LocalSerialPort>::Take(LocalSerialPort::New());
  port->SetBaud(9600);
  port->SetNumDataBits(8);
  port->SetStopBits(1.0f);
  port->SetParity("None");
  port->SetPortName(name);
  port->SetDeviceNameForErrorMessages("Test Projector");
  return port;
}

class LocalSerialPortTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Pty.IsValid());
    m_Port = MakePort(m_Pty.SlavePath());
  }
  void TearDown() override
  {
    if (m_Port)
    {
      m_Port->Close();
    }
  }

  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  PtyPair m_Pty;
  kvx::SmartPointer<LocalSerialPort> m_Port;
};
} // namespace

TEST(LocalSerialPort, LineParameterCheck)
{
  struct Case
  {
    char const *Parity;
    float StopBits;
    int DataBits;
    int Baud;
    char const *Text; // null: the check passes
  };
  Case const cases[] = {
      {"None", 1.0f, 8, 9600, nullptr},
      {"Mark", 2.0f, 7, 300, nullptr},
      {"none", 1.0f, 8, 9600, "Test Projector: COM3 : Unkown Parity: none"},
      {"", 1.0f, 8, 9600, "Test Projector: COM3 : Unkown Parity: "},
      {"Even", 1.5f, 8, 9600, nullptr},
      {"Even", 1.25f, 8, 9600,
       "Test Projector: COM3 : Unknown Number of Stop bits. Should be 1.0,1.5,2.0, not: 1.250000"},
      {"Odd", 1.0f, 6, 9600,
       "Test Projector: COM3 : Unknown Number of Data Bits. Should be 7 or 8"},
      {"Space", 1.0f, 8, 0, "Test Projector: COM3 : Unknown Baud rate: 0"},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Parity);
    auto port = MakePort("COM3");
    port->SetConnectionSpecifierForErrorMessages("COM3");
    port->SetParity(c.Parity);
    port->SetStopBits(c.StopBits);
    port->SetNumDataBits(c.DataBits);
    port->SetBaud(c.Baud);
    int const err = port->AreParametersSet();
    if (!c.Text)
    {
      EXPECT_EQ(err, KVX_SUCCESS);
      continue;
    }
    EXPECT_EQ(err, KVX_INVALID_PARAMETERS | 0x8000);
    EXPECT_STREQ(ErrorHelper::GetErrorMessage(err), c.Text);
  }
}

TEST(LocalSerialPort, DevicePathOfAPortName)
{
  EXPECT_EQ(LocalSerialPort::GetDevicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(LocalSerialPort::GetDevicePath("COM9"), "/dev/ttyS8");
  EXPECT_EQ(LocalSerialPort::GetDevicePath("COM10"), "/dev/ttyS9");
  EXPECT_EQ(LocalSerialPort::GetDevicePath("COMX1"), "/dev/COMX1");
  EXPECT_EQ(LocalSerialPort::GetDevicePath("COM0"), "/dev/COM0");
  EXPECT_EQ(LocalSerialPort::GetDevicePath("ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(LocalSerialPort::GetDevicePath("/dev/serial/by-id/usb-x"), "/dev/serial/by-id/usb-x");
  EXPECT_STREQ(MakePort("COM1")->GetClassName(), "LocalSerialPort");
}

// Exposes the terminal settings a port would apply (a pseudo-terminal keeps
// 8 data bits and no parity whatever it is told).
class LinePort : public LocalSerialPort
{
public:
  kvxNewMacro(LinePort);
  using LocalSerialPort::ApplyLineParameters;
};

TEST(LocalSerialPort, LineParametersAsTerminalSettings)
{
  struct Case
  {
    char const *Parity;
    int DataBits;
    float StopBits;
    tcflag_t Flags; // of CSIZE, PARENB, PARODD, CMSPAR, CSTOPB
  };
  Case const cases[] = {
      {"None", 8, 1.0f, CS8},
      {"Even", 7, 1.0f, CS7 | PARENB},
      {"Odd", 8, 2.0f, CS8 | PARENB | PARODD | CSTOPB},
      {"Mark", 7, 1.0f, CS7 | PARENB | CMSPAR | PARODD},
      {"Space", 8, 1.5f, CS8 | PARENB | CMSPAR | CSTOPB},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Parity);
    auto port = kvx::SmartPointer<LinePort>::Take(LinePort::New());
    port->SetBaud(19200);
    port->SetParity(c.Parity);
    port->SetNumDataBits(c.DataBits);
    port->SetStopBits(c.StopBits);
    termios settings{};
    settings.c_lflag = ICANON | ECHO;
    ASSERT_TRUE(port->ApplyLineParameters(settings));
    EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.Flags);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B19200));
    EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B19200));
  }
  auto port = kvx::SmartPointer<LinePort>::Take(LinePort::New());
  port->SetBaud(12345);
  termios settings{};
  EXPECT_FALSE(port->ApplyLineParameters(settings));
}

TEST_F(LocalSerialPortTest, OpenSetsTheLineRaw)
{
  m_Port->SetBaud(19200);
  kvx::testing::LogCapture log;
  ASSERT_EQ(m_Port->Open(), KVX_SUCCESS);
  EXPECT_EQ(m_Port->IsOpen(), 1);
  EXPECT_TRUE(log.Contains("The port name to open is: " + m_Pty.SlavePath()));
  EXPECT_EQ(m_Port->Open(), KVX_SUCCESS); // already open

  termios settings;
  ASSERT_EQ(::tcgetattr(m_Pty.SlaveDescriptor(), &settings), 0);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B19200));
}

TEST_F(LocalSerialPortTest, OneAndAHalfStopBitsAreSetAsTwo)
{
  m_Port->SetStopBits(1.5f);
  kvx::testing::LogCapture log;
  ASSERT_EQ(m_Port->Open(), KVX_SUCCESS);
  termios settings;
  ASSERT_EQ(::tcgetattr(m_Pty.SlaveDescriptor(), &settings), 0);
  EXPECT_EQ(settings.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
  EXPECT_TRUE(log.Contains("WARNING:"));
}

TEST_F(LocalSerialPortTest, UnsupportedBaudRateFailsTheOpen)
{
  m_Port->SetBaud(12345);
  EXPECT_EQ(m_Port->Open(), KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_EQ(m_Port->IsOpen(), 0);
}

TEST_F(LocalSerialPortTest, ReceiveWaitsUntilTheLineIsQuiet)
{
  ASSERT_EQ(m_Port->Open(), KVX_SUCCESS);
  ASSERT_TRUE(m_Pty.DeviceSends("ABCD", 4));
  EXPECT_EQ(m_Port->ReceiveData(10), KVX_SUCCESS);
  EXPECT_EQ(ReceivedText(*m_Port), "ABCD");
  // Two polls one step apart: 4 bytes, then still 4.
  EXPECT_EQ(m_Clock->GetSleeps(), (std::vector<int64_t>{10}));
}

TEST_F(LocalSerialPortTest, NothingArrivingTimesOut)
{
  ASSERT_EQ(m_Port->Open(), KVX_SUCCESS);
  int64_t const start = m_Clock->GetTime();
  int const err = m_Port->ReceiveData(10);
  EXPECT_EQ(err, KVX_WAITED_TOO_LONG | 0x8000);
  EXPECT_EQ(m_Clock->GetTime() - start, 2000);
  EXPECT_EQ(m_Clock->GetSleepCount(), 200);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(err), ("Test Projector: " + m_Pty.SlavePath() +
                                                   " : Waited too long for the device to respond.")
                                                      .c_str());
}

TEST_F(LocalSerialPortTest, BytesBeyondTheCountStayQueued)
{
  ASSERT_EQ(m_Port->Open(), KVX_SUCCESS);
  ASSERT_TRUE(m_Pty.DeviceSends("12345", 5));
  ASSERT_EQ(m_Port->ReceiveData(2), KVX_SUCCESS);
  EXPECT_EQ(ReceivedText(*m_Port), "12");
  ASSERT_EQ(m_Port->ReceiveData(10), KVX_SUCCESS);
  EXPECT_EQ(ReceivedText(*m_Port), "345");
}

TEST_F(LocalSerialPortTest, ReceiveLargerThanTheBufferGrowsIt)
{
  ASSERT_EQ(m_Port->Open(), KVX_SUCCESS);
  std::string const reply(300, 'r');
  ASSERT_TRUE(m_Pty.DeviceSends(reply, 300));
  ASSERT_EQ(m_Port->ReceiveData(400), KVX_SUCCESS);
  EXPECT_EQ(m_Port->GetReceivedBufferSize(), 400);
  EXPECT_EQ(ReceivedText(*m_Port), reply);
}

TEST_F(LocalSerialPortTest, SendOnAClosedPortOpensItFirst)
{
  EXPECT_EQ(m_Port->IsOpen(), 0);
  unsigned char const command[] = {'P', 'O', 'N', '\r'};
  ASSERT_EQ(m_Port->SendData(command, 4), KVX_SUCCESS);
  EXPECT_EQ(m_Port->IsOpen(), 1);
  EXPECT_EQ(m_Pty.DeviceReceives(4), "PON\r");

  // A receive on a closed port opens it too.
  m_Port->Close();
  ASSERT_TRUE(m_Pty.DeviceSends("OK", 2));
  ASSERT_EQ(m_Port->ReceiveData(), KVX_SUCCESS);
  EXPECT_EQ(ReceivedText(*m_Port), "OK");
}

TEST_F(LocalSerialPortTest, FailedOpenIsReturnedAndNothingIsWritten)
{
  auto missing = MakePort("/dev/kvx-no-such-serial-port");
  unsigned char const command[] = {'X'};
  int const err = missing->SendData(command, 1);
  EXPECT_EQ(err, KVX_UNABLE_TO_OPEN_COMMUNICATION | 0x8000);
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(err),
               "Test Projector: /dev/kvx-no-such-serial-port : Unable to open communications to "
               "the device.");
  EXPECT_EQ(missing->IsOpen(), 0);

  // A bad line parameter stops the open before the device is touched.
  m_Port->SetParity("none");
  EXPECT_EQ(m_Port->SendData(command, 1), KVX_INVALID_PARAMETERS | 0x8000);
  EXPECT_EQ(m_Pty.DeviceReceives(0), "");
}

TEST_F(LocalSerialPortTest, ByteThatCannotBeWrittenFailsTheSend)
{
  ASSERT_EQ(m_Port->Open(), KVX_SUCCESS);
  // Nobody reads the device side: fill the line until it takes no more.
  int const fd = m_Pty.SlaveDescriptor();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string const block(4096, 'f');
  size_t filled = 0;
  // The terminal layer hands written bytes on to the other side in the
  // background, which frees room again: the line is full once a round after
  // a pause takes nothing more.
  for (int round = 0; round < 500; ++round)
  {
    size_t taken = 0;
    for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;)
    {
      taken += static_cast<size_t>(n);
    }
    filled += taken;
    if (taken == 0 && round > 0)
    {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(filled, 0u);

  kvx::testing::LogCapture log;
  unsigned char const command[] = {'a', 'b', 'c'};
  int64_t const start = m_Clock->GetTime();
  int const err = m_Port->SendData(command, 3);
  EXPECT_EQ(err, KVX_FAILED_TO_SEND_DATA | 0x8000);
  EXPECT_GE(m_Clock->GetTime() - start, LocalSerialPort::ByteWriteTimeOutInMilliSeconds);
  EXPECT_LT(m_Clock->GetTime() - start, 2 * LocalSerialPort::ByteWriteTimeOutInMilliSeconds);
  EXPECT_NE(std::string(ErrorHelper::GetErrorMessage(err)).find("Failed to send byte 1 of 3"),
            std::string::npos);
  EXPECT_TRUE(log.Contains("ERROR:"));
  // Nothing after the failed byte was written.
  std::string const drained = m_Pty.DeviceReceives(filled);
  EXPECT_EQ(drained.size(), filled);
  EXPECT_EQ(drained.find_first_not_of('f'), std::string::npos);
}

TEST_F(LocalSerialPortTest, WriteToAVanishedDeviceFails)
{
  ASSERT_EQ(m_Port->Open(), KVX_SUCCESS);
  m_Pty.CloseMaster();
  unsigned char const command[] = {'a'};
  EXPECT_EQ(m_Port->SendData(command, 1), KVX_FAILED_TO_SEND_DATA | 0x8000);
}
