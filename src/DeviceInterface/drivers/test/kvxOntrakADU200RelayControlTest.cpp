#include "kvxOntrakADU200RelayControl.h"
#include "kvxFakeAdu.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using kvx::OntrakADU200RelayControl;

namespace
{
using Written = std::vector<std::string>;

struct RelayTest : ::testing::Test
{
  void SetUp() override { m_Relays->SetAduLibrary(m_Board); }

  kvx::testing::LogCapture m_Log;
  std::shared_ptr<kvx::adu::FakeAdu> m_Board = std::make_shared<kvx::adu::FakeAdu>();
  kvx::SmartPointer<OntrakADU200RelayControl> m_Relays = kvx::MakeNew<OntrakADU200RelayControl>();
};
} // namespace

TEST_F(RelayTest, CommandsOpenAndCloseTheBoard)
{
  ASSERT_EQ(m_Relays->TurnRelayOn(2), 0);
  ASSERT_EQ(m_Relays->TurnRelayOff(3), 0);
  m_Board->Answers.push_back("1");
  int status = -1;
  ASSERT_EQ(m_Relays->GetRelayStatus(0, status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(m_Board->Written, (Written{"sk2", "rk3", "rpk0"}));
  EXPECT_EQ(m_Board->Opens, 3);
  EXPECT_EQ(m_Board->Closes, 3);
  EXPECT_FALSE(m_Board->IsOpen());
  EXPECT_EQ(std::string(m_Relays->GetClassName()), "OntrakADU200RelayControl");
}

TEST_F(RelayTest, BadRelaysNeverOpenTheBoard)
{
  int status = 5;
  for (int relay : {4, -1})
  {
    EXPECT_EQ(m_Relays->TurnRelayOn(relay), 114);
    EXPECT_EQ(m_Relays->TurnRelayOff(relay), 114);
    EXPECT_EQ(m_Relays->GetRelayStatus(relay, status), 114);
  }
  EXPECT_EQ(status, 5);
  EXPECT_EQ(m_Board->Opens, 0);
}

TEST_F(RelayTest, FailuresOfTheBoardAreReported)
{
  int status = 5;
  // No answer is no status.
  EXPECT_EQ(m_Relays->GetRelayStatus(1, status), 114);
  EXPECT_EQ(status, 5);
  EXPECT_TRUE(m_Log.Contains("gave no status of relay 1"));
  m_Board->WriteLimit = 2;
  EXPECT_EQ(m_Relays->TurnRelayOn(1), 114);
  m_Board->WriteLimit = -1;
  m_Board->FailWrites = true;
  EXPECT_EQ(m_Relays->TurnRelayOff(1), 114);
  EXPECT_EQ(m_Board->Opens, m_Board->Closes);
  m_Board->Present = false;
  EXPECT_EQ(m_Relays->TurnRelayOn(0), 114);
  EXPECT_TRUE(m_Log.Contains("No ADU200 relay board could be opened."));
}
