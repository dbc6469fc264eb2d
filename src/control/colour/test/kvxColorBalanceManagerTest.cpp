#include "kvxColorBalanceManager.h"

#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

namespace kvx
{
namespace
{
TEST(ColorBalanceManager, MakesProjectorColorBalancersAndKeepsAFailingOne)
{
  auto manager = MakeNew<ColorBalanceManager>();
  EXPECT_STREQ(manager->GetClassName(), "ColorBalanceManager");
  EXPECT_EQ(manager->GetActiveColorBalancer(), nullptr);
  manager->InitializeActiveColorBalancer();
  ProjectorColorBalance3 *balancer = manager->GetActiveColorBalancer();
  ASSERT_NE(balancer, nullptr);
  EXPECT_STREQ(balancer->GetClassName(), "ProjectorColorBalance3");
  // Without a connectivity graph the first step fails: the balancer and
  // the layer stay for the next call.
  testing::LogCapture log;
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(manager->BalanceColorsAllLayers()),
            KVX_CONNECTIVITY_GRAPH_NOT_SET);
  EXPECT_EQ(manager->GetActiveColorBalancer(), balancer);
  EXPECT_EQ(manager->GetActiveColorBalanceLayer(), 0);
  // A new balancer replaces the old one.
  manager->InitializeActiveColorBalancer();
  EXPECT_NE(manager->GetActiveColorBalancer(), nullptr);
  manager->Reset();
  EXPECT_EQ(manager->GetActiveColorBalanceLayer(), 0);
}
} // namespace
} // namespace kvx
