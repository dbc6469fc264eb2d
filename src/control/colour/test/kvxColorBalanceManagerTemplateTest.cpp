#include "kvxColorBalanceManagerTemplate.h"

#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace kvx
{
namespace
{
// A balancer of a wall of NumLayer layers whose BalanceColors gives the
// scripted codes and whose reference measurements are (10, 20, 30) times
// its number (1 for the first balancer made).
class FakeBalancer : public Object
{
public:
  kvxTypeMacro(FakeBalancer, Object);
  kvxNewMacro(FakeBalancer);

  int BalanceColors()
  {
    ++Calls;
    if (Results.empty())
    {
      return 0;
    }
    int const r = Results.front();
    Results.pop_front();
    return r;
  }
  int GetNumLayer() const { return NumLayer; }
  void GetReferenceProjectorMeasurements(float *rgb) const
  {
    rgb[0] = 10.0f * Number;
    rgb[1] = 20.0f * Number;
    rgb[2] = 30.0f * Number;
  }

  int NumLayer = 1;
  int Number = 0;
  int Calls = 0;
  std::deque<int> Results;
};

class ScriptedManager : public ColorBalanceManagerTemplate<FakeBalancer>
{
public:
  static ScriptedManager *New() { return new ScriptedManager; }

  int NumLayer = 1;
  std::deque<int> FirstResults;
  int Made = 0;

protected:
  void CreateActiveColorBalancer() override
  {
    ColorBalanceManagerTemplate<FakeBalancer>::CreateActiveColorBalancer();
    m_ActiveColorBalancer->NumLayer = NumLayer;
    m_ActiveColorBalancer->Number = ++Made;
    m_ActiveColorBalancer->Results = FirstResults;
    FirstResults.clear();
  }
};

TEST(ColorBalanceManager, OneLayerIsDoneInOneCall)
{
  auto manager = MakeNew<ScriptedManager>();
  EXPECT_STREQ(manager->GetClassName(), "ColorBalanceManager");
  float rgb[3] = {-1, -1, -1};
  manager->GetReferenceRGB(rgb);
  EXPECT_EQ(rgb[0], 0.0f);
  manager->InitializeActiveColorBalancer();
  EXPECT_EQ(manager->BalanceColorsAllLayers(), 0);
  EXPECT_EQ(manager->GetActiveColorBalanceLayer(), 1);
  EXPECT_EQ(manager->GetActiveColorBalancer(), nullptr);
}

TEST(ColorBalanceManager, ThreeLayersCarryTheReferenceColourOn)
{
  auto manager = MakeNew<ScriptedManager>();
  manager->NumLayer = 3;
  std::vector<int> results;
  std::vector<float> reds;
  for (int layer = 0; layer < 3; ++layer)
  {
    manager->InitializeActiveColorBalancer();
    results.push_back(manager->BalanceColorsAllLayers());
    float rgb[3];
    manager->GetReferenceRGB(rgb);
    reds.push_back(rgb[0]);
    if (layer == 0)
    {
      EXPECT_EQ(rgb[1], 20.0f);
      EXPECT_EQ(rgb[2], 30.0f);
    }
  }
  EXPECT_EQ(results, (std::vector<int>{19, 19, 0}));
  // The last layer leaves the reference of the one before.
  EXPECT_EQ(reds, (std::vector<float>{10.0f, 20.0f, 20.0f}));
  EXPECT_EQ(manager->GetActiveColorBalanceLayer(), 3);
  manager->Reset();
  EXPECT_EQ(manager->GetActiveColorBalanceLayer(), 0);
}

TEST(ColorBalanceManager, FailingOrContinuingBalancerIsKept)
{
  auto manager = MakeNew<ScriptedManager>();
  manager->NumLayer = 2;
  manager->FirstResults = {KVX_LAMP_OFF, 19};
  manager->InitializeActiveColorBalancer();
  FakeBalancer *balancer = manager->GetActiveColorBalancer();
  EXPECT_EQ(manager->BalanceColorsAllLayers(), KVX_LAMP_OFF);
  EXPECT_EQ(manager->GetActiveColorBalancer(), balancer);
  EXPECT_EQ(manager->GetActiveColorBalanceLayer(), 0);
  // The balancer's own "go on" passes through unchanged.
  EXPECT_EQ(manager->BalanceColorsAllLayers(), 19);
  EXPECT_EQ(manager->GetActiveColorBalancer(), balancer);
  EXPECT_EQ(manager->BalanceColorsAllLayers(), 19); // done, a layer remains
  EXPECT_EQ(manager->GetActiveColorBalancer(), nullptr);
  EXPECT_EQ(manager->GetActiveColorBalanceLayer(), 1);
}

TEST(ColorBalanceManager, WithoutABalancerGivesACodeInsteadOfACrash)
{
  testing::LogCapture log;
  auto manager = MakeNew<ScriptedManager>();
  EXPECT_EQ(manager->BalanceColorsAllLayers(), KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(log.Contains("No colour balancer for layer 0"));
  // A new balancer replaces the old one.
  manager->InitializeActiveColorBalancer();
  manager->InitializeActiveColorBalancer();
  EXPECT_EQ(manager->Made, 2);
  EXPECT_EQ(manager->GetActiveColorBalancer()->Number, 2);
}
} // namespace
} // namespace kvx
