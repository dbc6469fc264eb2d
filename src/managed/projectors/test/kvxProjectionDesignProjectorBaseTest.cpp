#include "kvxDigitalProjectioniVision20Projector.h"
#include "kvxF3Projector.h"
#include "kvxFakeProjectorControl.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using kvx::DigitalProjectioniVision20Projector;
using kvx::F3Projector;
using kvx::netlib::FakeProjectorControl;

namespace
{
// The drivers open their own connections: no port factory.
kvx::DeprecatedSerialPort *(*const NoPorts)(std::string) = nullptr;

using Sent = std::vector<std::string>;

// A driver with a fake projector behind its control.
template <class T> kvx::SmartPointer<T> WithFake(FakeProjectorControl *&fake)
{
  auto driver = kvx::MakeNew<T>();
  fake = new FakeProjectorControl;
  driver->SetControl(std::unique_ptr<kvx::netlib::ProjectionDesignProjectorControlBase>(fake));
  return driver;
}

// A loopback port nothing listens on: a connect there is refused at once.
int ClosedPort()
{
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof where;
  ::bind(s, reinterpret_cast<sockaddr *>(&where), sizeof where);
  ::getsockname(s, reinterpret_cast<sockaddr *>(&where), &length);
  ::close(s);
  return ntohs(where.sin_port);
}

void SetTemperatures(FakeProjectorControl &fake, int red, int green, int blue)
{
  fake.Values["RedColorTemp"] = red;
  fake.Values["GreenColorTemp"] = green;
  fake.Values["BlueColorTemp"] = blue;
}
} // namespace

TEST(ProjectionDesignProjector, GainIsTheColourTemperature)
{
  kvx::testing::LogCapture log;
  FakeProjectorControl *fake = nullptr;
  auto f3 = WithFake<F3Projector>(fake);
  SetTemperatures(*fake, 250, 100, 100);
  EXPECT_EQ(f3->IncreaseGain(-1, 10), 1);
  EXPECT_TRUE(log.Contains(
      "Tried to increase color temp on channel 0 to a value 260 greater than the maximum, 255"));
  EXPECT_EQ(fake->Values["RedColorTemp"], 250);
  EXPECT_EQ(fake->Sent, (Sent{"GetRedColorTemp"}));

  SetTemperatures(*fake, 100, 250, 100);
  EXPECT_EQ(f3->IncreaseGain(-1, 10), 1);
  EXPECT_EQ(fake->Values["RedColorTemp"], 110);
  EXPECT_EQ(fake->Values["GreenColorTemp"], 250);
  EXPECT_EQ(f3->IncreaseGain(2, -1), 1);

  fake->Sent.clear();
  int value = 7;
  ASSERT_EQ(f3->GetGain(-1, value), 0);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(f3->SetGain(-1, 30), 0);
  EXPECT_TRUE(fake->Sent.empty());
  ASSERT_EQ(f3->SetGain(1, 30), 0);
  ASSERT_EQ(f3->GetGain(1, value), 0);
  EXPECT_EQ(value, 30);
}

TEST(ProjectionDesignProjector, TheModelsDifferInTheirMinimum)
{
  FakeProjectorControl *f3Fake = nullptr;
  FakeProjectorControl *iVisionFake = nullptr;
  auto f3 = WithFake<F3Projector>(f3Fake);
  auto iVision = WithFake<DigitalProjectioniVision20Projector>(iVisionFake);
  SetTemperatures(*f3Fake, 100, 20, 100);
  SetTemperatures(*iVisionFake, 100, 20, 100);
  EXPECT_EQ(iVision->DecreaseGain(1, 10), 1);
  EXPECT_EQ(iVisionFake->Values["GreenColorTemp"], 20);
  ASSERT_EQ(f3->DecreaseGain(1, 10), 0);
  EXPECT_EQ(f3Fake->Values["GreenColorTemp"], 10);

  wchar_t name[64];
  f3->GetName(name);
  EXPECT_STREQ(name, L"Projector Design F3");
  iVision->GetName(name);
  EXPECT_STREQ(name, L"Digital Projection iVision 20");
  EXPECT_EQ(std::string(iVision->GetClassName()), "DigitalProjectioniVision20Projector");
  EXPECT_EQ(std::string(f3->GetClassName()), "F3Projector");
}

TEST(ProjectionDesignProjector, OperationsGoThroughTheControl)
{
  FakeProjectorControl *fake = nullptr;
  auto f3 = WithFake<F3Projector>(fake);
  char address[] = "10.0.0.7";
  ASSERT_EQ(f3->InitializeProjector(address, NoPorts), 0);
  EXPECT_EQ(fake->Address, "10.0.0.7");
  EXPECT_EQ(f3->GetAddress(), "");
  fake->Connects = false;
  EXPECT_EQ(f3->InitializeProjector(address, NoPorts), 1);

  ASSERT_EQ(f3->SetDefaults(), 0);
  EXPECT_EQ(fake->Sent,
            (Sent{"SetPowerOn", "ShutterOpen", "SetColorTemp", "SetWhiteBoost", "SetGamma"}));
  EXPECT_EQ(fake->Texts["ColorTemp"], "Custom");
  EXPECT_EQ(fake->Texts["Gamma"], "Film1");
  int on = 0;
  ASSERT_EQ(f3->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 1);
  ASSERT_EQ(f3->LightBulbOff(), 0);
  ASSERT_EQ(f3->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 0);

  fake->Sent.clear();
  EXPECT_EQ(f3->SetPerColorBrightness(3, 100), 1);
  int value = 0;
  EXPECT_EQ(f3->GetPerColorContrast(-1, value), 1);
  EXPECT_TRUE(fake->Sent.empty());
  ASSERT_EQ(f3->SetPerColorContrast(2, 140), 0);
  ASSERT_EQ(f3->GetPerColorContrast(2, value), 0);
  EXPECT_EQ(value, 140);
  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(f3->GetPerColorContrastRange(0, minimum, maximum), 0);
  EXPECT_EQ(maximum, 255);
  EXPECT_EQ(fake->Sent.back(), "GetContrastRange");
  EXPECT_EQ(f3->SelectVideoInput(1), 50);
  EXPECT_EQ(f3->GetOverallContrast(value), 50);
}

TEST(ProjectionDesignProjector, AFailedSendIsReported)
{
  kvx::testing::LogCapture log;
  FakeProjectorControl *fake = nullptr;
  auto f3 = WithFake<F3Projector>(fake);
  fake->m_Result.m_value = 99;
  fake->SendResult = 3;
  int value = 5;
  EXPECT_EQ(f3->GetColorTemp(0, value), 202);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(f3->LightBulbOn(), 202);
  EXPECT_EQ(f3->SetDefaults(), 202);
  EXPECT_EQ(f3->IncreaseGain(0, 1), 202);
  EXPECT_TRUE(log.Contains("Projector control could not send GetRedColorTemp (3)."));
  EXPECT_TRUE(fake->m_Operation.m_Name.empty());
}

TEST(ProjectionDesignProjector, TheModelControlsNeedAProjector)
{
  auto f3 = kvx::MakeNew<F3Projector>();
  auto iVision = kvx::MakeNew<DigitalProjectioniVision20Projector>();
  std::string const closed = "127.0.0.1:" + std::to_string(ClosedPort());
  std::vector<char> address(closed.begin(), closed.end());
  address.push_back('\0');
  EXPECT_EQ(f3->InitializeProjector(address.data(), NoPorts), 1);
  EXPECT_EQ(iVision->InitializeProjector(address.data(), NoPorts), 1);
  EXPECT_EQ(f3->LightBulbOn(), 202);
}

TEST(ProjectionDesignProjector, TheShutterNeedsAConnection)
{
  kvx::testing::LogCapture log;
  auto unconnected = kvx::MakeNew<F3Projector>();
  std::string closed = "127.0.0.1:" + std::to_string(ClosedPort());
  EXPECT_EQ(unconnected->InitializeProjector(closed.data(), NoPorts), 1);
  EXPECT_EQ(unconnected->ShutterProjector(), 202);
  EXPECT_EQ(unconnected->UnShutterProjector(), 202);
  EXPECT_TRUE(log.Contains("Projector control is not connected: ShutterClose not sent."));

  FakeProjectorControl *fake = nullptr;
  auto f3 = WithFake<F3Projector>(fake);
  EXPECT_EQ(f3->ShutterProjector(), 202);
  EXPECT_TRUE(fake->Sent.empty());
  char address[] = "10.0.0.7";
  ASSERT_EQ(f3->InitializeProjector(address, NoPorts), 0);
  EXPECT_EQ(f3->ShutterProjector(), 0);
  EXPECT_EQ(f3->UnShutterProjector(), 0);
  EXPECT_EQ(fake->Sent, (Sent{"ShutterClose", "ShutterOpen"}));
}
