#include "kvxQuorvaneWarpEngine.h"

#include "kvxFakeRemoteDisplayInterface.h"
#include "kvxMemoryDisplay.h"
#include "kvxNetworkDisplay.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records the warp switches and answers them with scripted results.
class WarpSwitchConnector : public kvx::FakeRemoteDisplayInterface
{
public:
  static WarpSwitchConnector *New() { return new WarpSwitchConnector; }
  int EnableWarp(char const *address) override
  {
    Calls.push_back(std::string("on ") + address);
    return EnableResult;
  }
  int DisableWarp(char const *address) override
  {
    Calls.push_back(std::string("off ") + address);
    return DisableResult;
  }
  std::vector<std::string> Calls;
  int EnableResult = 0;
  int DisableResult = 0;
};

struct Quorvane : ::testing::Test
{
  Quorvane()
  {
    std::wstring const addresses[] = {L"10.0.0.5", L"10.0.0.6", L""};
    display->GetRemoteComputers()->ResetDNSAddresses(addresses);
    display->GetRemoteComputers()->SetRemoteDisplayConnector(connector);
    engine->SetDisplay(display);
  }
  kvx::SmartPointer<kvx::NetworkDisplay> display = kvx::MakeNew<kvx::NetworkDisplay>();
  kvx::SmartPointer<WarpSwitchConnector> connector = kvx::MakeNew<WarpSwitchConnector>();
  kvx::SmartPointer<kvx::QuorvaneWarpEngine> engine = kvx::MakeNew<kvx::QuorvaneWarpEngine>();
};

int Warping(kvx::WarpEngine &engine)
{
  int on = -1;
  EXPECT_EQ(engine.GetWarpingEnabled(on), 0);
  return on;
}

TEST_F(Quorvane, InitializeSwitchesTheComputersWarpingOff)
{
  EXPECT_EQ(engine->Initialize("10.0.0.6"), 0);
  EXPECT_EQ(connector->Calls, std::vector<std::string>{"off 10.0.0.6"});
  EXPECT_EQ(Warping(*engine), 0);
  EXPECT_EQ(engine->GetInResX(), 1);
  EXPECT_EQ(engine->GetOutResY(), 1);
}

TEST_F(Quorvane, WarpFlagFollowsTheLastSuccessfulSwitch)
{
  ASSERT_EQ(engine->Initialize("10.0.0.5"), 0);
  EXPECT_EQ(engine->WarpOn(), 0);
  EXPECT_EQ(Warping(*engine), 1);

  connector->DisableResult = 47;
  EXPECT_EQ(engine->WarpOff(), 47);
  EXPECT_EQ(Warping(*engine), 1) << "a failed switch keeps the flag";

  connector->DisableResult = 0;
  EXPECT_EQ(engine->WarpOff(), 0);
  EXPECT_EQ(Warping(*engine), 0);
}

TEST_F(Quorvane, UpdateSwitchesTheWarpingOn)
{
  ASSERT_EQ(engine->Initialize("10.0.0.5"), 0);
  connector->Calls.clear();
  EXPECT_EQ(engine->Update(), 0);
  EXPECT_EQ(connector->Calls, std::vector<std::string>{"on 10.0.0.5"});
  EXPECT_EQ(Warping(*engine), 1);

  connector->EnableResult = 47;
  EXPECT_EQ(engine->Update(), 47);
}

TEST_F(Quorvane, AnAddressOutsideTheListIsRefusedByTheList)
{
  EXPECT_EQ(engine->Initialize("10.9.9.9") & 0x7FFF, kvx::KVX_CANNOT_CONNECT_TO_NETWORK_ID);
  EXPECT_TRUE(connector->Calls.empty());
}

TEST(QuorvaneWithoutNetworkDisplay, InitializeLogsBothLinesAndFails)
{
  struct Case
  {
    char const *name;
    bool withDisplay;
  } const cases[] = {{"no display", false}, {"a local display", true}};
  for (auto const &c : cases)
  {
    auto engine = kvx::MakeNew<kvx::QuorvaneWarpEngine>();
    auto local = kvx::MakeNew<kvx::testing::MemoryDisplay>();
    if (c.withDisplay)
    {
      engine->SetDisplay(local);
    }
    kvx::testing::LogCapture log;
    EXPECT_EQ(engine->Initialize("10.0.0.5"), kvx::KVX_NOT_IMPLEMENTED) << c.name;
    EXPECT_EQ(log.CountContaining("ERROR:"), 2) << c.name;
    EXPECT_TRUE(log.Contains("Quorvane Warp Module only works with Network Display")) << c.name;
    EXPECT_TRUE(log.Contains("Unable to Reset Warp Map")) << c.name;
    EXPECT_EQ(engine->WarpOn(), kvx::KVX_NOT_IMPLEMENTED) << c.name;
  }
}

TEST(QuorvaneEngine, CornersAreTheUnitSquareAndTheRestDoesNothing)
{
  auto engine = kvx::MakeNew<kvx::QuorvaneWarpEngine>();
  kvx::Vector2 corners[4];
  EXPECT_EQ(engine->GetCorners(corners), 0);
  float const expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(corners[i].Getx(), expected[i][0]) << i;
    EXPECT_EQ(corners[i].Gety(), expected[i][1]) << i;
  }
  kvx::testing::LogCapture log;
  EXPECT_EQ(engine->Disconnect(), 0);
  EXPECT_TRUE(log.Contains("Message:")) << log.Text();
  EXPECT_TRUE(log.Contains("Already disconnected."));
  EXPECT_EQ(engine->SetEngineIndex(4), 0);
  EXPECT_EQ(engine->GetWarpEngineID(), 4);
  EXPECT_STREQ(engine->GetFileName(), "") << "no file name is derived";
  EXPECT_EQ(engine->SetOverlap(corners, 1), 0);
  EXPECT_EQ(engine->BlankOutput(), 0);
  EXPECT_EQ(engine->UnBlankOutput(), 0);
  int blending = -1;
  EXPECT_EQ(engine->BlendOn(), 0);
  EXPECT_EQ(engine->GetBlendingEnabled(blending), 0);
  EXPECT_EQ(blending, 0) << "the blending flag stays off";
  EXPECT_EQ(engine->TuneMeshInTextureSpace("tuning.txt"), kvx::KVX_NOT_IMPLEMENTED);
}
} // namespace
