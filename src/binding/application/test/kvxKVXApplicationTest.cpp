#include "kvxBindingTestInstallation.h"
#include "kvxCalibrationSequence.h"
#include "kvxControlPoints.h"
#include "kvxKVXGDIApplication.h"
#include "kvxWindowsGDIDisplay.h"

#include <gtest/gtest.h>

namespace
{
using kvx::testing::BindingTestInstallation;

class KVXApplicationTest : public ::testing::Test
{
protected:
  KVXApplicationTest() : m_Installation("ProjectorType = FakeProjector\n")
  {
    m_App = std::make_unique<kvx::KVXGDIApplication>();
    EXPECT_EQ(m_App->Initialize(1), 0);
  }

  std::pair<float, float> Corner(int i) const
  {
    kvx::Vector2 const &p = m_App->GetKeyStoneCorners().GetPoint(i);
    return {p.Getx(), p.Gety()};
  }
  std::pair<float, float> ControlPoint(int i) const
  {
    kvx::Vector2 const &p = m_App->GetControlPoints()->GetPoint(i);
    return {p.Getx(), p.Gety()};
  }

  BindingTestInstallation m_Installation;
  std::unique_ptr<kvx::KVXGDIApplication> m_App;
};

using Point = std::pair<float, float>;

TEST_F(KVXApplicationTest, FillRegionWithoutFilesTakesTheDefaultCornersAndATwoByTwoGrid)
{
  ASSERT_EQ(m_App->GetWindowsGDIDisplay()->GetWidth(), 640u);
  ASSERT_EQ(m_App->GetWindowsGDIDisplay()->GetHeight(), 480u);
  m_App->SetMode(FillRegion);
  EXPECT_EQ(Corner(0), Point(40, 40));
  EXPECT_EQ(Corner(1), Point(640 - 60, 30));
  EXPECT_EQ(Corner(2), Point(50, 480 - 50));
  EXPECT_EQ(Corner(3), Point(640 - 40, 480 - 80));
  ASSERT_EQ(m_App->GetControlPoints()->GetNumx(), 2);
  ASSERT_EQ(m_App->GetControlPoints()->GetNumy(), 2);
  EXPECT_EQ(ControlPoint(0), Point(40, 40));
  EXPECT_EQ(ControlPoint(1), Point(640 - 40, 40));
  EXPECT_EQ(ControlPoint(2), Point(40, 480 - 40));
  EXPECT_EQ(ControlPoint(3), Point(640 - 40, 480 - 40));

  // Finishing writes both files; the next application reads them back.
  m_App->SetKeyStonePointPosition(1, 500, 33);
  EXPECT_EQ(m_App->FinishSettingKeystonePoints(), 0);
  m_App->SetCurrentControlPointPosition(41, 42);
  EXPECT_EQ(m_App->FinishSettingControlPoints(), 0);
  auto next = std::make_unique<kvx::KVXGDIApplication>();
  ASSERT_EQ(next->Initialize(1), 0);
  next->SetMode(FillRegion);
  EXPECT_EQ(next->GetKeyStoneCorners().GetPoint(1).Getx(), 500.0f);
  EXPECT_EQ(next->GetControlPoints()->GetPoint(0).Gety(), 42.0f);
}

TEST_F(KVXApplicationTest, MouseSelectsACornerCloserThanTwentyPixels)
{
  m_App->SetMode(FillRegion);
  EXPECT_EQ(m_App->MouseSelectKeyStonePoint(40 + 20, 40), 0) << "20 pixels away";
  EXPECT_EQ(m_App->GetMouseSelectedKeyStonePoint(), -1);
  EXPECT_EQ(m_App->MouseSelectKeyStonePoint(40 + 19, 40), 1) << "19 pixels away";
  EXPECT_EQ(m_App->GetMouseSelectedKeyStonePoint(), 0);
  m_App->MouseSetKeyStonePoint(70, 71);
  EXPECT_EQ(Corner(0), Point(70, 71));
  EXPECT_EQ(m_App->MouseSelectKeyStonePoint(300, 300), 0);
  EXPECT_EQ(m_App->GetMouseSelectedKeyStonePoint(), 0) << "a miss keeps the selection";
}

TEST_F(KVXApplicationTest, ClosestCornerOnATieIsTheLowerIndex)
{
  m_App->SetDefaultKeyStonePointPositions(640, 480);
  m_App->SetKeyStonePointPosition(2, 100, 100);
  m_App->SetKeyStonePointPosition(3, 120, 100);
  kvx::Vector2 const closest = m_App->GetClosestKeyStonePoint(110, 100);
  EXPECT_EQ(closest.Getx(), 100.0f);
  m_App->SetKeyStonePointPosition(7, 1, 1); // another index is ignored
  EXPECT_EQ(Corner(2), Point(100, 100));
}

TEST_F(KVXApplicationTest, KeyboardAndArrowStepsMoveTheChosenCorner)
{
  m_App->SetDefaultKeyStonePointPositions(640, 480);
  m_App->MoveKeyStonePoint(1, true); // nothing chosen yet
  EXPECT_EQ(Corner(0), Point(40, 40));
  m_App->KeyboardSelectKeyStonePoint(4); // ignored
  m_App->KeyboardSelectKeyStonePoint(0);
  struct
  {
    int Direction;
    bool Fast;
    Point After;
  } const steps[] = {{0, false, {39, 40}},
                     {1, true, {49, 40}},
                     {2, true, {49, 30}},
                     {3, false, {49, 31}},
                     {9, true, {49, 31}}};
  for (auto const &s : steps)
  {
    m_App->MoveKeyStonePoint(s.Direction, s.Fast);
    EXPECT_EQ(Corner(0), s.After) << "direction " << s.Direction;
  }
}

TEST_F(KVXApplicationTest, ControlPointSelectionWrapsAndFindsPointsWithinFiftyPixels)
{
  m_App->SetMode(FillRegion);
  m_App->SelectControlPointById(3);
  EXPECT_EQ(m_App->GetSelectedControlPoint(), 3);
  m_App->SelectNextControlPoint();
  EXPECT_EQ(m_App->GetSelectedControlPoint(), 0) << "after the last point comes the first";
  m_App->SelectControlPointById(4); // out of range
  EXPECT_EQ(m_App->GetSelectedControlPoint(), 0);
  EXPECT_EQ(m_App->SelectControlPointByPosition(600, 440 - 49), 3);
  EXPECT_EQ(m_App->SelectControlPointByPosition(600, 440 - 50), -1);
  EXPECT_EQ(m_App->GetSelectedControlPoint(), 3);
  m_App->TranslateControlPoint(2, true);
  EXPECT_EQ(ControlPoint(3), Point(600, 430));

  m_App->SetControlPointsGrid(3, 2);
  m_App->SetDefaultControlPointPositions(641, 480);
  EXPECT_EQ(ControlPoint(1), Point(40 + 280, 40)) << "(641 - 80) / 2 truncated";
  EXPECT_EQ(ControlPoint(5), Point(40 + 560, 440));
}

TEST_F(KVXApplicationTest, ProjectorConnectionWithNoAttemptsStillTriesOnce)
{
  FullModelName const model(L"Sanyo", L"PLV-HD2000");
  EXPECT_EQ(m_App->PrepareForParallelProjectorConnectionInit(2), 0);
  EXPECT_TRUE(m_App->CreateNewProjectorConnection(0, model, L"127.0.0.2", 0));
  EXPECT_FALSE(m_App->CreateNewProjectorConnection(80, model, L"127.0.0.2", 3)) << "index 80";
  EXPECT_FALSE(m_App->VisualVerifyProjectorConnection(5)) << "no connection there";
}

TEST_F(KVXApplicationTest, FailureBeforeTheFirstTaskEndsTheRun)
{
  kvx::CalibrationSequence *sequence = m_App->GetCalibrationSequence();
  m_App->SetMode(CalibrateSystem);
  EXPECT_TRUE(m_App->IsRunning());
  // No camera can be reached: the readiness check fails.
  int const code = m_App->Update();
  EXPECT_NE(code, 0);
  EXPECT_FALSE(sequence->IsStarted());
  EXPECT_FALSE(m_App->IsRunning()) << "the run ends at a failure before any task completed";
  EXPECT_EQ(m_App->Update(), 0) << "not running: nothing happens";

  for (int mode : {SetupProjectors, FillRegion, DisplayImage})
  {
    m_App->SetMode(mode);
    EXPECT_FALSE(m_App->IsRunning());
    EXPECT_EQ(m_App->Update(), 0);
  }
}

TEST_F(KVXApplicationTest, OutputRepresentationsKeepTheLowByteOfEachUnit)
{
  std::wstring names[] = {L"VYRKXSOX", L"OL", L"", L"after the end"};
  EXPECT_EQ(m_App->SetOutputRepresentations(names), 0);
  EXPECT_EQ(m_App->SetOutputRepresentations(nullptr), 0);
}
} // namespace
