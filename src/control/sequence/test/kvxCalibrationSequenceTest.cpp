// The task lists of the calibration sequence, built with the switches set
// directly on a display of n monitors and one camera.
#include "kvxCalibrationSequence.h"

#include "kvxCameraManager.h"
#include "kvxDisplayManager.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindGridFromImage.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationManyGrids.h"
#include "kvxProjectorCalibrationManyGridsRPTV.h"
#include "kvxSequenceTestSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kvx
{
namespace
{
using testing::SequenceInstall;

// The static form of an overloaded step.
int (*Static(int (*command)(void *)))(void *)
{
  return command;
}

// The builder opened for tests: the switches and the list.
class BuilderSequence : public CalibrationSequence
{
public:
  static BuilderSequence *New() { return new BuilderSequence; }

  using CalibrationSequence::AreWeReadyToBegin;
  using CalibrationSequence::SetupTasks;
  void SetDoCameraTest(int v) { m_DoCameraTest = v; }
  void SetMeasureRadialDistortionSwitch(int v) { m_MeasureRadialDistortion = v; }
  void SetCalibrationSequenceNumber(int v) { m_CalibrationSequenceNumber = v; }
  void SetTakeBackground(int v) { m_TakeBackground = v; }
  void SetShowDefaultImage(bool v) { m_ShowDefaultImage = v; }
  CalibrationTask const &Task(int k) const { return m_Tasks[k]; }

  std::vector<std::string> Names() const
  {
    std::vector<std::string> names;
    for (int k = 0; k < GetNumberOfTasks(); ++k)
    {
      names.push_back(GetTaskName(k));
    }
    return names;
  }
};

struct Builder : ::testing::Test
{
  explicit Builder(std::string const &settings = "")
      : install("CameraName = ScreenCapture\nNumCamera = 1\n" + settings)
  {
    int const monitors = 3;
    display = MakeNew<testing::MemoryDisplay>();
    testing::LayOutMonitors(display.Get(), monitors);
    sequence = SmartPointer<BuilderSequence>::Take(BuilderSequence::New());
    sequence->GetDisplayManager()->SetDisplay(display.Get());
  }

  SequenceInstall install;
  SmartPointer<testing::MemoryDisplay> display;
  SmartPointer<BuilderSequence> sequence;
};

std::vector<std::string> Repeat(int n, std::vector<std::string> const &block)
{
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i)
  {
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> const &parts)
{
  std::vector<std::string> out;
  for (auto const &p : parts)
  {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

TEST_F(Builder, TypicalCalibrationOfThreeDisplaysHasTwentyTwoTasks)
{
  GeometryCalibrationManager *geometry = sequence->GetGeometryCalibrationManager();
  geometry->SetAllSpotsGuaranteedVisible(1);
  geometry->SetUseManyGrids(0);
  sequence->SetupTasks();

  std::vector<std::string> const expected = Join({
      {"CreateCalibrationLockFile", "ClearAndResetDisplay"},
      Repeat(3, {"SolidColorProjection", "SolidColorCaptureProjection"}),
      Repeat(3, {"GridOfSpotsProjection", "GridOfSpotsCaptureProjection"}),
      {"CorrectAndProcessResults", "FormConnectivityFromGeometry",
       "ProcessMonochromeSpatialCalibration", "ClearDisplay", "DisplayDefaultImage",
       "ReturnDelayedError", "DeleteCalibrationLockFile", "ServicePreparations"},
  });
  EXPECT_EQ(sequence->Names(), expected);
  EXPECT_EQ(sequence->ComputeTotalTicks(), 22);

  // The projector tasks run on their display's calibration object.
  for (int i = 0; i < 3; ++i)
  {
    CalibrationTask const &solid = sequence->Task(2 + 2 * i);
    EXPECT_EQ(solid.Command, Static(&ProjectorCalibrationBase::SolidColorProjection));
    EXPECT_EQ(solid.Data, geometry->GetGeometryCalibration(i));
    EXPECT_EQ(solid.ProjectorNum, i);
    EXPECT_FLOAT_EQ(solid.TimerDuration, 0.1f);
    CalibrationTask const &capture = sequence->Task(9 + 2 * i);
    EXPECT_EQ(capture.Command, Static(&ProjectorCalibrationBase::GridOfSpotsCaptureProjection));
    EXPECT_EQ(capture.TimerDuration, 0.0f);
    // The run asks for the grid pictures in the background; its last step,
    // DeleteCalibrationLockFile, waits for them.
    EXPECT_TRUE(
        geometry->GetGeometryCalibration(i)->GetGridFinder()->GetDiagnosticPicturesInBackground());
  }
  CalibrationTask const &lock = sequence->Task(0);
  EXPECT_EQ(lock.Data, sequence.Get());
  EXPECT_EQ(lock.ProjectorNum, -1);
  EXPECT_EQ(sequence->GetTaskProjectorNum(2), 0);
  EXPECT_EQ(sequence->GetTaskName(22), "");
}

TEST_F(Builder, SequenceNumberThreeBecomesZeroWithManyGridsOnRearProjection)
{
  sequence->SetCalibrationSequenceNumber(3);
  sequence->SetShowDefaultImage(false);
  sequence->SetupTasks();

  GeometryCalibrationManager *geometry = sequence->GetGeometryCalibrationManager();
  EXPECT_EQ(sequence->GetCalibrationSequenceNumber(), 0);
  EXPECT_EQ(geometry->GetUseManyGrids(), 1);
  EXPECT_EQ(geometry->GetAllSpotsGuaranteedVisible(), 0);
  std::vector<std::string> const expected = Join({
      {"CreateCalibrationLockFile", "ClearAndResetDisplay"},
      Repeat(3, {"SolidColorProjection", "SolidColorCaptureProjection"}),
      Repeat(3, {"ManyGridsPartialGridOfSpotsProjection",
                 "ManyGridsPartialGridOfSpotsCaptureProjection", "GridOfSpotsProjection",
                 "ManyGridsGridOfSpotsCaptureProjectionExtension", "CollectAllSpots"}),
      {"CorrectAndProcessResults", "FormConnectivityFromGeometry",
       "ProcessMonochromeSpatialCalibration", "ClearDisplay", "ReturnDelayedError",
       "DeleteCalibrationLockFile", "ServicePreparations"},
  });
  EXPECT_EQ(sequence->Names(), expected);
  EXPECT_EQ(sequence->Task(8).Command,
            Static(&ProjectorCalibrationManyGridsRPTV::ManyGridsPartialGridOfSpotsProjection));
  EXPECT_EQ(sequence->Task(12).Command, Static(&ProjectorCalibrationManyGrids::CollectAllSpots));
}

TEST_F(Builder, ReadingTheCalibrationFromDiskProjectsNothingAndKeepsNoServiceInformation)
{
  sequence->SetReadProjectorCalibrationFromDisk(1);
  sequence->SetSaveProjectorCalibrationToDisk(1);
  sequence->SetupTasks();
  std::vector<std::string> const expected = {"CreateCalibrationLockFile",
                                             "ClearAndResetDisplay",
                                             "ReadProjectorCalibrationFromDisk",
                                             "ProcessMonochromeSpatialCalibration",
                                             "ClearDisplay",
                                             "DisplayDefaultImage",
                                             "ReturnDelayedError",
                                             "DeleteCalibrationLockFile"};
  EXPECT_EQ(sequence->Names(), expected);
}

TEST_F(Builder, CameraTestWinsOverEveryOtherModeWithOneHundredAndFourTasks)
{
  sequence->SetDoCameraTest(1);
  sequence->SetMeasureRadialDistortionSwitch(1);
  sequence->SetCalibrationSequenceNumber(100);
  sequence->GetGeometryCalibrationManager()->SetPerColorGeometry(1);
  sequence->SetupTasks();
  std::vector<std::string> const expected = Join({
      {"CreateCalibrationLockFile", "ClearAndResetDisplay", "ClearAndResetDisplay"},
      Repeat(99, {"TakeBackgroundImage"}),
      {"DoneMessage", "DeleteCalibrationLockFile"},
  });
  EXPECT_EQ(sequence->Names(), expected);
  EXPECT_EQ(sequence->ComputeTotalTicks(), 104);
}

TEST_F(Builder, SequenceNumberNinetyNineIsTheCameraTest)
{
  sequence->SetCalibrationSequenceNumber(99);
  sequence->SetupTasks();
  EXPECT_EQ(sequence->GetNumberOfTasks(), 104);
}

TEST_F(Builder, OptionsAddTheirTasksAroundTheGeometry)
{
  sequence->SetTakeBackground(1);
  sequence->SetSaveProjectorCalibrationToDisk(1);
  sequence->SetEndAutomatically(1);
  sequence->SetBalanceColor(1);
  sequence->SetupTasks();
  std::vector<std::string> const expected = Join({
      {"CreateCalibrationLockFile", "ClearAndResetDisplay", "ClearAndResetDisplay",
       "TakeBackgroundImage"},
      Repeat(3, {"SolidColorProjection", "SolidColorCaptureProjection"}),
      Repeat(3, {"GridOfSpotsProjection", "GridOfSpotsCaptureProjection"}),
      {"CorrectAndProcessResults", "FormConnectivityFromGeometry",
       "WriteProjectorCalibrationToDisk", "BalanceColors", "ProcessMonochromeSpatialCalibration",
       "ClearDisplay", "DisplayDefaultImage", "ReturnDelayedError", "DeleteCalibrationLockFile",
       "ServicePreparations", "AutomaticFinish"},
  });
  EXPECT_EQ(sequence->Names(), expected);
}

TEST_F(Builder, RadialDistortionMeasuresAfterTheGeometry)
{
  sequence->SetMeasureRadialDistortionSwitch(1);
  sequence->SetupTasks();
  std::vector<std::string> names = sequence->Names();
  ASSERT_GE(names.size(), 3u);
  std::vector<std::string> const tail(names.end() - 3, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"MeasureRadialDistortion", "DoneMessage",
                                            "DeleteCalibrationLockFile"}));
}

TEST_F(Builder, ResetEmptiesTheListAndItsNames)
{
  sequence->SetupTasks();
  ASSERT_GT(sequence->GetNumberOfTasks(), 0);
  sequence->Reset();
  EXPECT_EQ(sequence->GetNumberOfTasks(), 0);
  EXPECT_EQ(sequence->GetTaskName(0), "");
}
struct TwoProjectors : Builder
{
  TwoProjectors()
      : Builder("TalkToProjectors = 1\nProjectorDNSAddresses = p1 p2\n"
                "ProjectorType = FakeProjector\nCanParallelizeProjectors = 0\n")
  {
  }
};

TEST_F(TwoProjectors, BalancingColoursNeedsAProjectorConnectionForEveryDisplay)
{
  EXPECT_EQ(sequence->AreWeReadyToBegin(), 0);
  sequence->SetBalanceColor(1);
  int const code = sequence->AreWeReadyToBegin();
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(code, KVX_WRONG_NUMBER_OF_PROJECTOR_CONNECTIONS));
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(code),
               "You are connected to 2 Projectors but 3 Displays. The two numbers should agree.");
}
// The wait after each task that shows something: 0.1 s unless a line names
// "TimerDuration", whose value is then clamped to its range.
struct Waits : Builder, ::testing::WithParamInterface<std::pair<char const *, float>>
{
  Waits() : Builder(GetParam().first) {}
};

TEST_P(Waits, ShowingTasksWaitTheInstallationsDuration)
{
  sequence->GetGeometryCalibrationManager()->SetAllSpotsGuaranteedVisible(1);
  sequence->GetGeometryCalibrationManager()->SetUseManyGrids(0);
  sequence->SetupTasks();
  float const expected = GetParam().second;
  EXPECT_FLOAT_EQ(sequence->Task(2).TimerDuration, expected) << sequence->GetTaskName(2);
  EXPECT_FLOAT_EQ(sequence->Task(8).TimerDuration, expected) << sequence->GetTaskName(8);
  EXPECT_EQ(sequence->Task(9).TimerDuration, 0.0f) << sequence->GetTaskName(9);
}

INSTANTIATE_TEST_SUITE_P(Settings, Waits,
                         ::testing::Values(std::make_pair("", 0.1f),
                                           std::make_pair("TimerDuration = 0.002\n", 0.002f),
                                           std::make_pair("TimerDuration = 0\n", 0.00001f),
                                           std::make_pair("TimerDuration = 20000\n", 10000.0f)));
} // namespace
} // namespace kvx
