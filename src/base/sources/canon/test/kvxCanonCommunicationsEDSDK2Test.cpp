#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxCameraSdkSimulator.h"
#include "kvxCanonCameraController.h"
#include "kvxCanonTestClock.h"
#include "kvxCanonTestSupport.h"
#include "kvxErrorHelper.h"
#include "kvxEventually.h"
#include "kvxFakeClock.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

namespace
{
using namespace kvx::camerasdk;
using kvx::CanonCommunicationsEDSDK2;
using kvx::CanonMessageProcessor;
using kvx::ErrorHelper;
using kvx::testing::Eventually;
using Call = Simulator::Call;

// Opens the protected parts for the tests.
class TestCanon : public CanonCommunicationsEDSDK2
{
public:
  kvxNewMacro(TestCanon);
  using CanonCommunicationsEDSDK2::FillInProperty;
  using CanonCommunicationsEDSDK2::FillInPropertyDesc;
};

// Records the actions a listener receives, with their 32-bit value.
struct ActionLog : kvx::canon::ActionListener
{
  void onAction(kvx::canon::ActionEvent const &event) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    names.push_back(event.commandName());
    values.push_back(event.argument() ? *static_cast<uint32_t *>(event.argument()) : 0);
    times.push_back(kvx::Clock::Now());
  }
  std::vector<std::string> Names()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return names;
  }
  std::vector<int64_t> Times()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return times;
  }
  std::mutex mutex;
  std::vector<std::string> names;
  std::vector<uint32_t> values;
  std::vector<int64_t> times;
};

// The process's message processor over a simulator with virtual cameras.
class CanonSdkCameras : public ::testing::Test
{
protected:
  CanonMessageProcessor &Processor() { return *CanonCommunicationsEDSDK2::GetMessageProcessor(); }

  void SetUp() override
  {
    SetCameraSdk(&m_Sim);
    CanonMessageProcessor::ResetPictureGap();
    Processor().SetErrorCode(0);
  }

  void TearDown() override
  {
    Processor().SetMessageHook(nullptr);
    EXPECT_TRUE(Processor().Shutdown());
    Processor().SetCameraArray(nullptr);
    Processor().SetErrorCode(0);
    CanonMessageProcessor::ResetPictureGap();
    EXPECT_EQ(kvx::CanonCommunicationsBase::GetNumberOfSDKUsers(), 0);
    SetCameraSdk(nullptr);
  }

  // `count` virtual cameras showing `picture`, one communications object each
  // in the processor's array; the processor runs.
  void Cameras(int count, bool legacy = false)
  {
    kvx::testing::WriteFile(m_Temp.File("source.jpg"), "PICTURE");
    auto *array = kvx::DataArray<CanonCommunicationsEDSDK2 *>::New();
    array->SetNumElements(static_cast<unsigned>(count));
    array->Allocate();
    for (int i = 0; i < count; ++i)
    {
      Simulator::CameraSetup setup;
      setup.DeviceSubType = legacy ? 0 : 1;
      m_Sim.AddCamera(setup);
      m_Sim.SetPictureFile(i, m_Temp.File("source.jpg"));
      TestCanon *c = TestCanon::New();
      c->SetHardwareId(i);
      array->GetDataPointer()[i] = c;
      m_Comms.push_back(c);
    }
    Processor().SetCameraArray(array);
    array->Release();
    ASSERT_EQ(Processor().LaunchInSeparateThread(), 0);
  }

  // Waits until the camera's session opening and first reports are handled.
  void Settle(int camera)
  {
    ASSERT_TRUE(Eventually([&] { return m_Comms[camera]->GetISOSpeedPosition() >= 0; }));
  }

  std::string Picture(int n) { return m_Temp.File("tmp" + std::to_string(n) + ".jpg"); }

  std::vector<Call> CameraCalls(int camera, std::initializer_list<Call> kinds)
  {
    std::vector<Call> out;
    for (auto const &c : m_Sim.GetCalls())
    {
      if (c.Camera == camera && std::find(kinds.begin(), kinds.end(), c.Which) != kinds.end())
      {
        out.push_back(c.Which);
      }
    }
    return out;
  }

  std::shared_ptr<kvx::testing::ScaledClock> m_Clock =
      std::make_shared<kvx::testing::ScaledClock>();
  kvx::Clock::Scope m_ClockScope{m_Clock};
  kvx::testing::FreshTempDirectory m_Temp;
  kvx::testing::ScopedSettings m_Settings{"Min_Inter_Picture_Gap = 5000\n"};
  Simulator m_Sim;
  std::vector<TestCanon *> m_Comms; // held by the processor's array
};

TEST_F(CanonSdkCameras, InitializeNeedsTheRunningProcessor)
{
  auto comms = kvx::MakeNew<TestCanon>();
  comms->SetHardwareId(0);
  m_Sim.AddCamera();
  kvx::testing::LogCapture log;
  EXPECT_EQ(comms->Initialize(1), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_EQ(log.CountContaining("CanonMessageProcessor is not running."), 1);
  EXPECT_TRUE(m_Sim.GetCalls().empty());
  EXPECT_EQ(comms->Update(Picture(0).c_str()), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
}

TEST_F(CanonSdkCameras, InitializeChecksTheNumberOfCameras)
{
  Cameras(2);
  kvx::testing::LogCapture log;
  EXPECT_EQ(m_Comms[0]->Initialize(3), kvx::KVX_MISMATCHED_CAMERA_COUNT);
  EXPECT_EQ(log.CountContaining("Detected cameras fewer than number requested, Requested: 3, "
                                "Detected: 2 "),
            1);
  EXPECT_EQ(m_Comms[0]->GetReadyToTakePicture(), 0);
  EXPECT_EQ(m_Comms[0]->Initialize(2), 0);
  EXPECT_EQ(m_Comms[0]->Initialize(2), 0); // once connected, at once
  EXPECT_EQ(m_Comms[0]->GetReadyToTakePicture(), 1);
  EXPECT_TRUE(Eventually([&] { return m_Sim.CountCalls(Call::OpenSession, 0) == 1; }));
}

TEST_F(CanonSdkCameras, WithoutCamerasInitializeCannotDetectOne)
{
  Cameras(0);
  auto comms = kvx::MakeNew<TestCanon>();
  comms->SetHardwareId(0);
  kvx::testing::LogCapture log;
  EXPECT_EQ(comms->Initialize(0), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_EQ(log.CountContaining("Cannot detect camera"), 1);
  EXPECT_EQ(m_Sim.GetLiveReferences(), 0);

  // Asking for cameras when none is connected is a count mismatch.
  EXPECT_EQ(comms->Initialize(2), kvx::KVX_MISMATCHED_CAMERA_COUNT);
  EXPECT_EQ(log.CountContaining("Detected cameras fewer than number requested, Requested: 2, "
                                "Detected: 0 "),
            1);
  EXPECT_EQ(log.CountContaining("Cannot detect camera"), 1);
  EXPECT_EQ(m_Sim.GetLiveReferences(), 0);
  EXPECT_EQ(comms->GetReadyToTakePicture(), 0);
}

TEST_F(CanonSdkCameras, APictureIsTakenDownloadedAndMovedIntoPlace)
{
  Cameras(1);
  ASSERT_EQ(m_Comms[0]->InitializeStateFromCamera(), 0);
  Settle(0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(m_Comms[0]->Update(Picture(0).c_str()), 0);
  std::string const out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(kvx::testing::ReadFile(Picture(0)), "PICTURE");
  EXPECT_FALSE(std::filesystem::exists(m_Temp.File("IMG_0001.JPG")));
  EXPECT_NE(out.find("Downloaded image " + Picture(0) + " on Camera 0"), std::string::npos);
  EXPECT_EQ(m_Comms[0]->GetFocalLength(), 18);
  EXPECT_EQ(m_Comms[0]->GetShutterSpeedCode(), 0x68u);
  EXPECT_EQ(m_Comms[0]->GetReadyToTakePicture(), 1);

  // A second picture with the same name replaces the first.
  kvx::testing::WriteFile(m_Temp.File("source.jpg"), "SECOND");
  ASSERT_EQ(m_Comms[0]->Update(Picture(0).c_str()), 0);
  EXPECT_EQ(kvx::testing::ReadFile(Picture(0)), "SECOND");
}

TEST_F(CanonSdkCameras, OnlyChangedSettingsArePostedAndBeforeThePicture)
{
  Cameras(1);
  ASSERT_EQ(m_Comms[0]->Initialize(1), 0);
  Settle(0);
  std::vector<uint32_t> posted;
  std::mutex m;
  Processor().SetMessageHook(
      [&](kvx::canon::ThreadMessage const &message)
      {
        if (message.Message >= 30583 && message.Message <= 30588)
        {
          std::lock_guard<std::mutex> lock(m);
          posted.push_back(message.Message);
        }
      });
  auto take = [&](int n)
  {
    {
      std::lock_guard<std::mutex> lock(m);
      posted.clear();
    }
    EXPECT_EQ(m_Comms[0]->Update(Picture(n).c_str()), 0);
    std::lock_guard<std::mutex> lock(m);
    return posted;
  };
  // The first picture sends the image quality.
  EXPECT_EQ(take(0), (std::vector<uint32_t>{30584, 30583}));
  EXPECT_EQ(take(1), (std::vector<uint32_t>{30583}));
  ASSERT_EQ(m_Comms[0]->IncreaseShutterSpeed(), 0);
  m_Sim.ClearCalls();
  EXPECT_EQ(take(2), (std::vector<uint32_t>{30586, 30583}));
  EXPECT_EQ(m_Sim.GetPropertyValue(0, PropTv), 0x70u);
  auto calls = CameraCalls(0, {Call::SetPropertyData, Call::SendCommand});
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], Call::SetPropertyData);
  EXPECT_EQ(calls[1], Call::SendCommand);
  // Steps of all three, and a longer time asked by seconds.
  ASSERT_EQ(m_Comms[0]->IncreaseISOSpeed(), 0);
  ASSERT_EQ(m_Comms[0]->DecreaseAperature(), 0);
  ASSERT_EQ(m_Comms[0]->SetShutterTime(0.5f), 0);
  EXPECT_EQ(take(3), (std::vector<uint32_t>{30585, 30586, 30587, 30583}));
  EXPECT_EQ(m_Sim.GetPropertyValue(0, PropTv), 0x40u);
  EXPECT_EQ(m_Sim.GetPropertyValue(0, PropISOSpeed), 0x50u);
}

TEST_F(CanonSdkCameras, TwoCamerasKeepTheMinimumGapBetweenAllPictures)
{
  Cameras(2);
  ASSERT_EQ(m_Comms[0]->Initialize(2), 0);
  ASSERT_EQ(m_Comms[1]->Initialize(2), 0);
  Settle(0);
  Settle(1);
  ActionLog fired;
  m_Comms[0]->GetTakePictureSource().addListener(&fired);
  m_Comms[1]->GetTakePictureSource().addListener(&fired);
  ASSERT_EQ(m_Comms[0]->Update(m_Temp.File("tmp00.jpg").c_str()), 0);
  ASSERT_EQ(m_Comms[1]->Update(m_Temp.File("tmp1-00.jpg").c_str()), 0);
  ASSERT_EQ(m_Comms[0]->Update(m_Temp.File("tmp01.jpg").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(m_Temp.File("tmp00.jpg")));
  EXPECT_TRUE(std::filesystem::exists(m_Temp.File("tmp1-00.jpg")));
  EXPECT_TRUE(std::filesystem::exists(m_Temp.File("tmp01.jpg")));
  EXPECT_EQ(CanonMessageProcessor::GetMinimumGap(), 5000);
  auto times = fired.Times();
  ASSERT_EQ(times.size(), 3u);
  // The sources fire a moment after the time they keep; allow for that.
  EXPECT_GT(times[1] - times[0], 4900);
  EXPECT_GT(times[2] - times[1], 4900);
  EXPECT_EQ(m_Sim.GetPicturesTaken(0), 2);
  EXPECT_EQ(m_Sim.GetPicturesTaken(1), 1);
}

TEST(CanonMessageProcessor, APictureTwoSecondsAfterTheLastWaitsOutTheGap)
{
  auto clock = std::make_shared<kvx::FakeClock>(kvx::FakeClock::Manual, 1000000);
  Simulator sim;
  SetCameraSdk(&sim);
  CanonMessageProcessor processor;
  CanonMessageProcessor::ResetPictureGap();
  auto *array = kvx::DataArray<CanonCommunicationsEDSDK2 *>::New();
  array->SetNumElements(1);
  array->Allocate();
  array->GetDataPointer()[0] = TestCanon::New();
  ActionLog fired;
  array->GetDataPointer()[0]->GetTakePictureSource().addListener(&fired);
  processor.SetCameraArray(array);
  array->Release();
  {
    kvx::Clock::Scope scope(clock);
    ASSERT_EQ(processor.LaunchInSeparateThread(), 0);
    processor.PostMessage(30583, 0);
    ASSERT_TRUE(Eventually([&] { return fired.Times().size() == 1; }));
    EXPECT_EQ(fired.Times()[0], 1000000); // the first picture does not wait
    clock->Advance(2000);
    processor.PostMessage(30583, 0);
    // Each 500 ms step of the wait ends exactly when the time moves on. The
    // processor may already be asleep when the loop starts, so the first
    // sleeper found is advanced too; the loop is bounded so a fault fails
    // the test instead of hanging it.
    int advancedAt = -1;
    for (int polls = 0; fired.Times().size() < 2; ++polls)
    {
      ASSERT_LT(polls, 400000) << "the second picture never came";
      int const count = clock->GetSleepCount();
      if (count != advancedAt && clock->GetSleeperCount() >= 1)
      {
        advancedAt = count;
        clock->Advance(500);
      }
      else
      {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
    }
    int64_t const gap = fired.Times()[1] - fired.Times()[0];
    EXPECT_GT(gap, 7000);
    EXPECT_LE(gap, 7500);
    EXPECT_EQ(CanonMessageProcessor::GetMinimumGap(), 7000);
  }
  EXPECT_TRUE(processor.Shutdown());
  processor.SetCameraArray(nullptr);
  CanonMessageProcessor::ResetPictureGap();
  SetCameraSdk(nullptr);
}

TEST_F(CanonSdkCameras, ABusyCameraIsRetriedAfterHalfASecond)
{
  Cameras(1);
  ASSERT_EQ(m_Comms[0]->Initialize(1), 0);
  Settle(0);
  m_Sim.ScriptResults(0, Call::SendCommand, {ErrDeviceBusy});
  kvx::testing::LogCapture log;
  ASSERT_EQ(m_Comms[0]->Update(Picture(0).c_str()), 0);
  EXPECT_EQ(log.CountContaining("Camera 0 is busy (will retry the command)."), 1);
  EXPECT_EQ(m_Sim.CountCalls(Call::SendCommand, 0), 2);
  EXPECT_EQ(m_Clock->CountSleeps(kvx::canon::Processor::RetryPause), 1);
}

TEST_F(CanonSdkCameras, APictureThatNeverArrivesFailsAndLeavesTheCameraBusy)
{
  Cameras(2);
  ASSERT_EQ(m_Comms[0]->Initialize(2), 0);
  ASSERT_EQ(m_Comms[1]->Initialize(2), 0);
  Settle(0);
  Settle(1);
  m_Sim.SetDeliverPictures(0, false);
  kvx::testing::LogCapture log;
  EXPECT_EQ(m_Comms[0]->Update(Picture(0).c_str()), kvx::KVX_FAILED_TO_TAKE_CANON_PHOTO);
  EXPECT_EQ(log.CountContaining("Camera 0 failed to take a picture.)"), 1);
  EXPECT_EQ(m_Comms[0]->GetReadyToTakePicture(), 0);
  EXPECT_EQ(Processor().GetIDOfFirstBusyCamera(-1), 0);

  int const r = m_Comms[1]->Update(Picture(1).c_str());
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(r, kvx::KVX_FAILED_TO_TAKE_CANON_PHOTO));
  ASSERT_NE(ErrorHelper::DoesErrorHaveCustomMessage(r), 0);
  EXPECT_EQ(
      std::string(ErrorHelper::GetErrorMessage(r))
          .rfind("Camera 1 cannot take a picture because Camera 0 is busy.  Please unplug", 0),
      0u);
}

TEST_F(CanonSdkCameras, ARecordedErrorFailsLaterPicturesAtOnce)
{
  Cameras(1);
  ASSERT_EQ(m_Comms[0]->Initialize(1), 0);
  Settle(0);
  // The image quality cannot be set: the picture is still taken, but the
  // camera's error is recorded and returned.
  m_Sim.ScriptResults(0, Call::SetPropertyData, {0x8D04});
  kvx::testing::LogCapture log;
  int const r = m_Comms[0]->Update(Picture(0).c_str());
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(r, kvx::KVX_UNABLE_TO_INITIALIZE_CANON));
  EXPECT_EQ(log.CountContaining("Camera error: 36100"), 1);
  EXPECT_EQ(m_Sim.GetPicturesTaken(0), 1);
  m_Sim.ClearCalls();
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(m_Comms[0]->Update(Picture(1).c_str()),
                                            kvx::KVX_UNABLE_TO_INITIALIZE_CANON));
  EXPECT_EQ(m_Sim.CountCalls(Call::SendCommand), 0);
}

TEST_F(CanonSdkCameras, AFinalNameThatCannotBeReplacedFailsThePicture)
{
  Cameras(1);
  ASSERT_EQ(m_Comms[0]->Initialize(1), 0);
  Settle(0);
  // A folder with something in it stands where the picture should go.
  std::filesystem::create_directories(Picture(0) + "/inside");
  kvx::testing::LogCapture log;
  EXPECT_EQ(m_Comms[0]->Update(Picture(0).c_str()), kvx::KVX_FAILED_TO_TAKE_CANON_PHOTO);
  EXPECT_EQ(log.CountContaining("Could not remove old file."), 1);
  // The camera's file stays under its own name, and the camera is ready again.
  EXPECT_TRUE(std::filesystem::exists(m_Temp.File("IMG_0001.JPG")));
  EXPECT_EQ(m_Comms[0]->GetReadyToTakePicture(), 1);
  EXPECT_EQ(m_Comms[0]->Update(Picture(1).c_str()), 0);
}

TEST_F(CanonSdkCameras, ErrorEventsAreLoggedAndOnlyRealFailuresRecorded)
{
  Cameras(1);
  ASSERT_EQ(m_Comms[0]->Initialize(1), 0);
  Settle(0);
  Processor().SetErrorCode(0);
  kvx::canon::CameraModel *model = m_Comms[0]->GetCameraModel();
  kvx::testing::LogCapture log;
  uint32_t busy = 0x81;
  kvx::canon::CameraEvent busyEvent("error", &busy);
  m_Comms[0]->update(model, &busyEvent);
  EXPECT_EQ(log.CountContaining("Camera 0 is busy (will retry the command)."), 1);
  uint32_t unsupported = 0x07;
  kvx::canon::CameraEvent unsupportedEvent("error", &unsupported);
  m_Comms[0]->update(model, &unsupportedEvent);
  EXPECT_EQ(log.CountContaining("Message:"), 1);
  EXPECT_EQ(log.CountContaining("An attempt was made to use an  unsupported camera feature. Safe "
                                "to ignore in most cases."),
            1);
  EXPECT_EQ(Processor().GetErrorCode(), 0);
  uint32_t lost = 0xC1;
  kvx::canon::CameraEvent lostEvent("error", &lost);
  m_Comms[0]->update(model, &lostEvent);
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(Processor().GetErrorCode(),
                                            kvx::KVX_LOST_CONNECTION_TO_CANON_CAMERA));
  Processor().SetErrorCode(0);

  m_Comms[0]->FillInProperty(0x404);
  EXPECT_EQ(log.CountContaining("Unknown property:1028"), 1);
  EXPECT_EQ(m_Comms[0]->FillInPropertyDesc(0x403), 0);
}

TEST(CanonSdkHandlers, AnUnknownPropertyEventReadsShutterThenAperture)
{
  ActionLog actions;
  kvx::testing::LogCapture log;
  CanonCommunicationsEDSDK2::PropertyEventHandler(PropertyEventPropertyChanged, PropUnknown, 0,
                                                  &actions);
  EXPECT_EQ(log.CountContaining("Property Event is described as unknown."), 1);
  CanonCommunicationsEDSDK2::PropertyEventHandler(PropertyEventPropertyDescChanged, PropISOSpeed, 0,
                                                  &actions);
  CanonCommunicationsEDSDK2::PropertyEventHandler(PropertyEventPropertyChanged, 0x0409, 0,
                                                  &actions);
  EXPECT_EQ(log.CountContaining("Unknown Event Changed: 1033"), 1);
  CanonCommunicationsEDSDK2::StateEventHandler(StateEventShutDown, 0, &actions);
  EXPECT_EQ(actions.Names(), (std::vector<std::string>{"get_Property", "get_Property",
                                                       "get_PropertyDesc", "shutDown"}));
  EXPECT_EQ(actions.values[0], PropTv);
  EXPECT_EQ(actions.values[1], PropAv);
  EXPECT_EQ(actions.values[2], PropISOSpeed);
}

TEST_F(CanonSdkCameras, TheFirstBusyCameraIsTheLowestOtherThanTheOneAsked)
{
  Cameras(3);
  ASSERT_EQ(m_Comms[0]->Initialize(3), 0);
  EXPECT_FALSE(Processor().AreAllCamerasReadyToTakePictures());
  EXPECT_EQ(Processor().GetIDOfFirstBusyCamera(-1), 1);
  EXPECT_EQ(Processor().GetIDOfFirstBusyCamera(1), 2);
  ASSERT_EQ(m_Comms[1]->Initialize(3), 0);
  ASSERT_EQ(m_Comms[2]->Initialize(3), 0);
  EXPECT_TRUE(Processor().AreAllCamerasReadyToTakePictures());
  EXPECT_EQ(Processor().GetIDOfFirstBusyCamera(-1), -1);
}

TEST_F(CanonSdkCameras, QuitWaitsForBusyCamerasAndGivesUpAfterTenSeconds)
{
  Cameras(2);
  ASSERT_EQ(m_Comms[0]->Initialize(2), 0); // camera 1 is not ready yet
  kvx::testing::LogCapture log;
  int64_t const before = kvx::Clock::Now();
  Processor().Quit();
  EXPECT_GE(kvx::Clock::Now() - before, 10000);
  EXPECT_TRUE(Processor().IsRunning());
  EXPECT_EQ(log.CountContaining("did not quit within 10 s: camera 1 is busy"), 1);
  // The quit given up is withdrawn: once the camera is ready the processor
  // does not quit under the commands that follow.
  ASSERT_EQ(m_Comms[1]->Initialize(2), 0);
  Settle(0);
  ASSERT_EQ(m_Comms[0]->Update(Picture(0).c_str()), 0);
  EXPECT_TRUE(Processor().IsRunning());
  EXPECT_EQ(m_Comms[0]->GetReadyToTakePicture(), 1);
  EXPECT_EQ(m_Sim.CountCalls(Call::TerminateSdk), 0);
  // A quit with every camera ready stops it.
  Processor().Quit();
  EXPECT_FALSE(Processor().IsRunning());
  // Quit uninitialised the cameras and stopped the SDK.
  EXPECT_EQ(m_Comms[0]->GetReadyToTakePicture(), 0);
  EXPECT_EQ(m_Sim.CountCalls(Call::TerminateSdk), 1);
  EXPECT_EQ(m_Sim.CountCalls(Call::CloseSession), 2);
  EXPECT_FALSE(m_Sim.IsInitialized());
  Processor().Quit(); // not running: returns at once
}

TEST_F(CanonSdkCameras, OtherMessagesAreDispatchedLikeWindowMessages)
{
  Cameras(1);
  ActionLog fired;
  m_Comms[0]->GetTakePictureSource().addListener(&fired);
  int const before = Processor().GetNumberOfDispatchedMessages();
  Processor().PostMessage(30582, 0);
  Processor().PostMessage(30589, 0);
  Processor().PostMessage(30583, 5); // no camera 5: dropped
  ASSERT_TRUE(
      Eventually([&] { return Processor().GetNumberOfDispatchedMessages() == before + 2; }));
  Processor().PostMessage(30583, 0);
  ASSERT_TRUE(Eventually([&] { return fired.Names().size() == 1; }));
}

TEST_F(CanonSdkCameras, ASecondLaunchWhileRunningStartsNoSecondSdkThread)
{
  Cameras(1);
  int const id = Processor().GetThreadId();
  EXPECT_EQ(Processor().LaunchInSeparateThread(), 0);
  EXPECT_EQ(Processor().GetThreadId(), id);
  EXPECT_EQ(m_Sim.CountCalls(Call::InitializeSdk), 1);
}

TEST_F(CanonSdkCameras, AnSdkThatFailsToStartLeavesTheProcessorStopped)
{
  m_Sim.ScriptResults(-1, Call::InitializeSdk, {0x8D01});
  kvx::testing::LogCapture log;
  m_Sim.AddCamera();
  auto *array = kvx::DataArray<CanonCommunicationsEDSDK2 *>::New();
  array->SetNumElements(1);
  array->Allocate();
  TestCanon *comms = TestCanon::New();
  comms->SetHardwareId(0);
  array->GetDataPointer()[0] = comms;
  Processor().SetCameraArray(array);
  array->Release();
  EXPECT_EQ(Processor().LaunchInSeparateThread(), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  EXPECT_FALSE(Processor().IsRunning());
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxCanonCommunicationsEDSDK2, "), 1);
  EXPECT_EQ(log.CountContaining("Failed to initialize Canon SDK"), 1);
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(Processor().GetErrorCode(),
                                            kvx::KVX_UNABLE_TO_INITIALIZE_CANON));
  EXPECT_EQ(comms->Initialize(1), kvx::KVX_UNABLE_TO_INITIALIZE_CANON);
  // A later start succeeds.
  ASSERT_EQ(Processor().LaunchInSeparateThread(), 0);
  EXPECT_EQ(comms->Initialize(1), 0);
}

TEST_F(CanonSdkCameras, AnOlderCameraReadsItsPropertiesItself)
{
  Cameras(1, true);
  ASSERT_EQ(m_Comms[0]->Initialize(1), 0);
  Settle(0);
  ASSERT_EQ(m_Comms[0]->Update(Picture(0).c_str()), 0);
  EXPECT_TRUE(m_Comms[0]->IsLegacyCamera());
  EXPECT_EQ(m_Comms[0]->GetISOSpeed(), 100);
  EXPECT_EQ(m_Sim.CountCalls(Call::SetCapacity), 0);
}
TEST_F(CanonSdkCameras, ASettingQueuedBehindTheQuitReachesNoDeletedController)
{
  Cameras(1);
  ASSERT_EQ(m_Comms[0]->Initialize(1), 0);
  Settle(0);
  EXPECT_EQ(m_Comms[0]->GetISOSpeedSource().getNumberOfListeners(), 1);
  int const setBefore = m_Sim.CountCalls(Call::SetPropertyData);
  // The setting arrives while the quit is handled: it comes after the
  // cameras were uninitialised, before the loop ends.
  static uint32_t iso = 0x58;
  std::atomic<bool> settingHandled{false};
  Processor().SetMessageHook(
      [&](kvx::canon::ThreadMessage const &m)
      {
        if (m.Message == CanonMessageProcessor::QuitMessage)
        {
          Processor().PostMessage(CanonMessageProcessor::ISOSpeedMessage, 0, &iso);
        }
        else if (m.Message == CanonMessageProcessor::ISOSpeedMessage)
        {
          settingHandled = true;
        }
      });
  Processor().Quit();
  ASSERT_TRUE(Eventually([&] { return !Processor().IsRunning(); }));
  EXPECT_TRUE(settingHandled);
  for (kvx::canon::ActionSource *s :
       {&m_Comms[0]->GetTakePictureSource(), &m_Comms[0]->GetImageQualitySource(),
        &m_Comms[0]->GetApertureSource(), &m_Comms[0]->GetShutterSpeedSource(),
        &m_Comms[0]->GetISOSpeedSource()})
  {
    EXPECT_EQ(s->getNumberOfListeners(), 0) << s->getCommandName();
  }
  EXPECT_EQ(m_Sim.CountCalls(Call::SetPropertyData), setBefore);
}
} // namespace
