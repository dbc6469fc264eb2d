// The projectiondesign F3 and iVision 20 drivers against the simulated
// kvxNetLib projector over a real loopback socket: every operation of the
// drivers, with the answers they give and what the projector then holds.
#include "kvxDigitalProjectioniVision20Projector.h"
#include "kvxF3Projector.h"
#include "kvxNetLibSimulatorServer.h"
#include "kvxSmartPointer.h"
#include "kvxSocketProjectorControl.h"
#include "kvxTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using kvx::projsim::NetLibProjector;
using kvx::projsim::NetLibSimulatorServer;

namespace
{
kvx::DeprecatedSerialPort *(*const NoPorts)(std::string) = nullptr;

struct Model
{
  char const *Name;     // as the projector answers it
  int ColorTempMinimum; // the driver's range
  std::function<kvx::SmartPointer<kvx::ProjectionDesignProjectorBase>()> Make;
};

std::vector<Model> const Models = {
    {"F3", 0,
     []
     {
       return kvx::SmartPointer<kvx::ProjectionDesignProjectorBase>(
           kvx::MakeNew<kvx::F3Projector>());
     }},
    {"iVision20", 14,
     []
     {
       return kvx::SmartPointer<kvx::ProjectionDesignProjectorBase>(
           kvx::MakeNew<kvx::DigitalProjectioniVision20Projector>());
     }},
};

int Initialize(kvx::ProjectionDesignProjectorBase &driver, int port)
{
  std::string address = "127.0.0.1:" + std::to_string(port);
  return driver.InitializeProjector(address.data(), NoPorts);
}

// The projector's value of one item and channel.
int Held(NetLibSimulatorServer &server, int item, int channel)
{
  return server.With([&](NetLibProjector &p) { return p.Values[item][channel]; });
}

class ProjectionDesignOverSocket : public ::testing::TestWithParam<Model>
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(Server.Start("127.0.0.1", 0));
    Driver = GetParam().Make();
    ASSERT_EQ(Initialize(*Driver, Server.Port()), 0);
  }
  NetLibSimulatorServer Server{NetLibProjector(GetParam().Name)};
  kvx::SmartPointer<kvx::ProjectionDesignProjectorBase> Driver;
};

TEST_P(ProjectionDesignOverSocket, SetsUpThePowerTheShutterAndThePicture)
{
  ASSERT_EQ(Driver->SetDefaults(), 0);
  Server.With(
      [](NetLibProjector &p)
      {
        EXPECT_TRUE(p.PowerOn);
        EXPECT_TRUE(p.ShutterOpen);
        EXPECT_EQ(p.ColorTempMode, "Custom");
        EXPECT_EQ(p.WhiteBoost, 0);
        EXPECT_EQ(p.Gamma, "Film1");
      });
  EXPECT_EQ(Driver->ShutterProjector(), 0);
  EXPECT_FALSE(Server.With([](NetLibProjector &p) { return p.ShutterOpen; }));
  EXPECT_EQ(Driver->UnShutterProjector(), 0);
  EXPECT_TRUE(Server.With([](NetLibProjector &p) { return p.ShutterOpen; }));

  int on = -1;
  ASSERT_EQ(Driver->LightBulbOff(), 0);
  ASSERT_EQ(Driver->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 0);
  ASSERT_EQ(Driver->LightBulbOn(), 0);
  ASSERT_EQ(Driver->IsLightBulbOn(on), 0);
  EXPECT_EQ(on, 1);
}

TEST_P(ProjectionDesignOverSocket, ReadsAndWritesEveryChannelItem)
{
  using Get = int (kvx::ProjectionDesignProjectorBase::*)(int const &, int &);
  using Set = int (kvx::ProjectionDesignProjectorBase::*)(int const &, int const &);
  struct Row
  {
    char const *What;
    int Item;
    Get Getter;
    Set Setter;
  };
  Row const rows[] = {
      {"colour temperature", NetLibProjector::ColorTemp,
       &kvx::ProjectionDesignProjectorBase::GetColorTemp,
       &kvx::ProjectionDesignProjectorBase::SetColorTemp},
      {"contrast", NetLibProjector::Contrast,
       &kvx::ProjectionDesignProjectorBase::GetPerColorContrast,
       &kvx::ProjectionDesignProjectorBase::SetPerColorContrast},
      {"brightness", NetLibProjector::Brightness,
       &kvx::ProjectionDesignProjectorBase::GetPerColorBrightness,
       &kvx::ProjectionDesignProjectorBase::SetPerColorBrightness},
  };
  for (Row const &row : rows)
  {
    SCOPED_TRACE(row.What);
    for (int channel = 0; channel < 3; ++channel)
    {
      int const value = 40 + 10 * channel + row.Item;
      ASSERT_EQ(((*Driver).*row.Setter)(channel, value), 0);
      EXPECT_EQ(Held(Server, row.Item, channel), value);
      Server.With([&](NetLibProjector &p) { p.Values[row.Item][channel] = value + 100; });
      int read = -1;
      ASSERT_EQ(((*Driver).*row.Getter)(channel, read), 0);
      EXPECT_EQ(read, value + 100);
    }
    // A bad channel is refused before anything goes out.
    int const before = Server.With([](NetLibProjector &p) { return p.Requests; });
    int read = 7;
    EXPECT_EQ(((*Driver).*row.Setter)(3, 100), 1);
    EXPECT_EQ(((*Driver).*row.Getter)(-1, read), 1);
    EXPECT_EQ(read, 7);
    EXPECT_EQ(Server.With([](NetLibProjector &p) { return p.Requests; }), before);
  }
}

TEST_P(ProjectionDesignOverSocket, AnswersTheRangesAndWhatTheModelLacks)
{
  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(Driver->GetColorTempRange(0, minimum, maximum), 0);
  EXPECT_EQ(minimum, GetParam().ColorTempMinimum);
  EXPECT_EQ(maximum, 255);
  int const before = Server.With([](NetLibProjector &p) { return p.Requests; });
  Server.With([](NetLibProjector &p) { p.ContrastRange = 99; });
  ASSERT_EQ(Driver->GetPerColorContrastRange(1, minimum, maximum), 0);
  EXPECT_EQ(Server.With([](NetLibProjector &p) { return p.Requests; }), before + 1);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 255);
  minimum = maximum = -1;
  ASSERT_EQ(Driver->GetPerColorBrightnessRange(2, minimum, maximum), 0);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 255);

  int value = 0;
  EXPECT_EQ(Driver->SelectVideoInput(2), 50);
  EXPECT_EQ(Driver->GetOverallContrast(value), 50);
  EXPECT_EQ(Driver->SetOverallContrast(10), 50);
  EXPECT_EQ(Driver->GetOverallContrastRange(minimum, maximum), 50);
  EXPECT_EQ(Driver->GetOverallBrightness(value), 50);
  EXPECT_EQ(Driver->SetOverallBrightness(10), 50);
  EXPECT_EQ(Driver->GetOverallBrightnessRange(minimum, maximum), 50);
  EXPECT_FALSE(Driver->CanUseCommunicationClasses());
}

TEST_P(ProjectionDesignOverSocket, StepsTheGainAsTheColourTemperature)
{
  kvx::testing::LogCapture log;
  auto temperatures = [&](int red, int green, int blue)
  {
    Server.With(
        [&](NetLibProjector &p)
        {
          p.Values[NetLibProjector::ColorTemp][0] = red;
          p.Values[NetLibProjector::ColorTemp][1] = green;
          p.Values[NetLibProjector::ColorTemp][2] = blue;
        });
  };
  temperatures(250, 100, 100);
  EXPECT_EQ(Driver->IncreaseGain(-1, 10), 1);
  EXPECT_TRUE(log.Contains(
      "Tried to increase color temp on channel 0 to a value 260 greater than the maximum, 255"));
  EXPECT_EQ(Held(Server, NetLibProjector::ColorTemp, 0), 250);

  temperatures(100, 250, 100);
  EXPECT_EQ(Driver->IncreaseGain(-1, 10), 1);
  EXPECT_EQ(Held(Server, NetLibProjector::ColorTemp, 0), 110);
  EXPECT_EQ(Held(Server, NetLibProjector::ColorTemp, 1), 250);

  temperatures(100, 100, 100);
  ASSERT_EQ(Driver->IncreaseGain(-1, 5), 0);
  for (int channel = 0; channel < 3; ++channel)
  {
    EXPECT_EQ(Held(Server, NetLibProjector::ColorTemp, channel), 105);
  }
  EXPECT_EQ(Driver->IncreaseGain(1, -1), 1);

  // Green at 20 minus 10: below the iVision 20's 14, not below the F3's 0.
  temperatures(100, 20, 100);
  if (GetParam().ColorTempMinimum > 10)
  {
    EXPECT_EQ(Driver->DecreaseGain(1, 10), 1);
    EXPECT_EQ(Held(Server, NetLibProjector::ColorTemp, 1), 20);
  }
  else
  {
    ASSERT_EQ(Driver->DecreaseGain(1, 10), 0);
    EXPECT_EQ(Held(Server, NetLibProjector::ColorTemp, 1), 10);
  }

  int const before = Server.With([](NetLibProjector &p) { return p.Requests; });
  int value = 9;
  ASSERT_EQ(Driver->GetGain(-1, value), 0);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(Driver->SetGain(-1, 77), 0);
  EXPECT_EQ(Server.With([](NetLibProjector &p) { return p.Requests; }), before);
  ASSERT_EQ(Driver->SetGain(2, 77), 0);
  ASSERT_EQ(Driver->GetGain(2, value), 0);
  EXPECT_EQ(value, 77);
  EXPECT_EQ(Held(Server, NetLibProjector::ColorTemp, 2), 77);
}

INSTANTIATE_TEST_SUITE_P(Models, ProjectionDesignOverSocket, ::testing::ValuesIn(Models),
                         [](auto const &info) { return std::string(info.param.Name); });

TEST(ProjectionDesignOverSocketSetUp, InitializeFailsWhenNothingAnswers)
{
  // A projector that takes the connection but never answers.
  NetLibSimulatorServer silent{NetLibProjector("F3")};
  silent.SetSilent(true);
  ASSERT_TRUE(silent.Start("127.0.0.1", 0));
  auto f3 = kvx::MakeNew<kvx::F3Projector>();
  static_cast<kvx::netlib::SocketProjectorControl *>(f3->GetControl())->SetTimeouts(500, 200);
  EXPECT_EQ(Initialize(*f3, silent.Port()), 1);
  int const port = silent.Port();
  silent.Stop();
  // Nothing listening at all.
  EXPECT_EQ(Initialize(*f3, port), 1);
  EXPECT_EQ(f3->UnShutterProjector(), 202);

  // A projector of the other model is not this driver's.
  NetLibSimulatorServer iVision{NetLibProjector("iVision20")};
  ASSERT_TRUE(iVision.Start("127.0.0.1", 0));
  EXPECT_EQ(Initialize(*f3, iVision.Port()), 1);
  auto driver = kvx::MakeNew<kvx::DigitalProjectioniVision20Projector>();
  EXPECT_EQ(Initialize(*driver, iVision.Port()), 0);
}

TEST(ProjectionDesignOverSocketSetUp, AProjectorThatRestartedIsReachedAgain)
{
  NetLibSimulatorServer server{NetLibProjector("F3")};
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  auto f3 = kvx::MakeNew<kvx::F3Projector>();
  ASSERT_EQ(Initialize(*f3, server.Port()), 0);
  server.DropPeers();
  // The next operation finds the connection gone and makes a new one.
  ASSERT_EQ(f3->SetColorTemp(0, 30), 0);
  EXPECT_EQ(Held(server, NetLibProjector::ColorTemp, 0), 30);
  int value = 0;
  server.DropPeers();
  ASSERT_EQ(f3->GetColorTemp(0, value), 0);
  EXPECT_EQ(value, 30);
}
} // namespace
