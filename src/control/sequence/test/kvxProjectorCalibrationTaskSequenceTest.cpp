// The steps and the bookkeeping of the projector calibration task sequence:
// the lock file, the error callback, the options, recovery and the colour
// balance failure that stays for the process.
#include "kvxCalibrationSequence.h"

#include "kvxDisplayManager.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxMemoryDisplay.h"
#include "kvxSequenceTestSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTroubleShootingManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
namespace fs = std::filesystem;

// Records the messages shown.
class MessageDisplay : public testing::MemoryDisplay
{
public:
  static MessageDisplay *New() { return new MessageDisplay; }
  struct Message
  {
    std::string Text;
    int X;
    int Y;
  };
  int DisplayMessage(char const *const text, int const &x, int const &y) override
  {
    Messages.push_back({text ? text : "", x, y});
    return 0;
  }
  std::vector<Message> Messages;
};

class StepSequence : public CalibrationSequence
{
public:
  static StepSequence *New() { return new StepSequence; }
  using CalibrationSequence::AreWeReadyToBegin;
  using CalibrationSequence::SetupTasks;
  using ProjectorCalibrationTaskSequence::BalanceColors;
  using ProjectorCalibrationTaskSequence::CreateCalibrationLockFile;
  using ProjectorCalibrationTaskSequence::DeleteCalibrationLockFile;
  using ProjectorCalibrationTaskSequence::TakePicture;
  int MeasureRadialDistortionOption() const { return m_MeasureRadialDistortion; }
};

struct Sequence : ::testing::Test
{
  Sequence() : install("CameraName = ScreenCapture\nNumCamera = 1\n")
  {
    display = MakeNew<MessageDisplay>();
    testing::LayOutMonitors(display.Get(), 3);
    sequence = SmartPointer<StepSequence>::Take(StepSequence::New());
    sequence->GetDisplayManager()->SetDisplay(display.Get());
  }

  testing::SequenceInstall install;
  SmartPointer<MessageDisplay> display;
  SmartPointer<StepSequence> sequence;
};

TEST_F(Sequence, TheLockFileIsMadeOnceAndRemovedQuietly)
{
  std::string const lock = ProjectorCalibrationTaskSequence::GetCalibrationLockFileName();
  EXPECT_EQ(lock, std::string(DirectoryInitializer::GetInformationDirectoryName()) +
                      "CalibrationLockFile");
  {
    testing::LogCapture log;
    EXPECT_EQ(StepSequence::DeleteCalibrationLockFile(sequence.Get()), 0);
    EXPECT_FALSE(log.Contains("ERROR:"));
  }
  EXPECT_EQ(StepSequence::CreateCalibrationLockFile(sequence.Get()), 0);
  EXPECT_EQ(StepSequence::CreateCalibrationLockFile(sequence.Get()), 0);
  ASSERT_TRUE(fs::is_regular_file(lock));
  EXPECT_EQ(fs::file_size(lock), 0u);
  EXPECT_EQ(StepSequence::DeleteCalibrationLockFile(sequence.Get()), 0);
  EXPECT_FALSE(fs::exists(lock));
}

TEST_F(Sequence, TheErrorCallbackShowsTheTextAtTheCentreOfTheTasksMonitor)
{
  testing::LogCapture log;
  sequence->DisplayErrorMessage(KVX_SUCCESS);
  ASSERT_EQ(display->Messages.size(), 1u);
  EXPECT_EQ(display->Messages[0].Text, "");
  // Without tasks the message goes to monitor 1 (of 640 x 480 monitors).
  EXPECT_EQ(display->Messages[0].X, 960);
  EXPECT_EQ(display->Messages[0].Y, 240);
  EXPECT_FALSE(log.Contains("ERROR:"));

  int const code = ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, "Lens cap on");
  int const before = log.CountContaining("Lens cap on");
  ProjectorCalibrationTaskSequence::DisplayErrorMessage(sequence.Get(), code);
  ASSERT_EQ(display->Messages.size(), 2u);
  EXPECT_EQ(display->Messages[1].Text, "Lens cap on");
  EXPECT_EQ(log.CountContaining("Lens cap on"), before + 1);
}

TEST_F(Sequence, MeasuringTheRadialDistortionSwitchesToManyGrids)
{
  testing::ScopedSettings settings("MeasureRadialDistortion = 1\n");
  auto s = SmartPointer<StepSequence>::Take(StepSequence::New());
  EXPECT_EQ(s->MeasureRadialDistortionOption(), 1);
  EXPECT_EQ(s->GetGeometryCalibrationManager()->GetUseManyGrids(), 1);
}

TEST_F(Sequence, RecoveryRemovesTheLockFileAndKeepsTheServiceInformation)
{
  StepSequence::CreateCalibrationLockFile(sequence.Get());
  std::string const lock = ProjectorCalibrationTaskSequence::GetCalibrationLockFileName();
  ASSERT_TRUE(fs::exists(lock));
  sequence->RecoverFromError(KVX_SUCCESS);
  EXPECT_TRUE(fs::exists(lock));
  CalibrationSequence::RecoverFromError(sequence.Get(), KVX_INVALID_PARAMETERS);
  EXPECT_FALSE(fs::exists(lock));
  EXPECT_TRUE(fs::is_directory(TroubleShootingManager::GetServiceInformationDirectory()));
}

TEST_F(Sequence, TakingAPictureIgnoresTheCameras)
{
  EXPECT_EQ(StepSequence::TakePicture(sequence.Get()), 0);
}

TEST_F(Sequence, AColourBalanceFailureStaysForTheProcess)
{
  ASSERT_EQ(sequence->AreWeReadyToBegin(), 0);
  sequence->SetupTasks();
  // No projector connection for the three displays: refused, not kept.
  int const refused = StepSequence::BalanceColors(sequence.Get());
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(refused, KVX_WRONG_NUMBER_OF_PROJECTOR_CONNECTIONS));
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(refused),
               "You are connected to 0 Projectors but 3 Displays. The two numbers should agree.");

  // A failure of the balancing itself stays, also across Reset and for
  // every sequence of the process.
  testing::ScopedSettings settings("ReadProjectorAdjacencyArray = 1\n");
  auto failing = SmartPointer<StepSequence>::Take(StepSequence::New());
  int const code = StepSequence::BalanceColors(failing.Get());
  ASSERT_NE(code, KVX_SUCCESS);
  ASSERT_FALSE(ErrorHelper::AreErrorsTheSame(code, KVX_WRONG_NUMBER_OF_PROJECTOR_CONNECTIONS));
  failing->Reset();
  EXPECT_EQ(StepSequence::BalanceColors(failing.Get()), code);
  EXPECT_EQ(StepSequence::BalanceColors(sequence.Get()), code);
}
} // namespace
} // namespace kvx
