#include "kvxCanonCommands.h"
#include "kvxCameraSdkSimulator.h"
#include "kvxCanonCameraController.h"
#include "kvxCanonCameraModel.h"
#include "kvxCanonTestClock.h"
#include "kvxCanonTestSupport.h"
#include "kvxErrorCode.h"
#include "kvxEventually.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>

namespace
{
using namespace kvx::camerasdk;
using namespace kvx::canon;
using kvx::testing::Eventually;
using Call = Simulator::Call;

// One virtual camera with an open controller: commands run on its own
// command thread against the simulator.
class CanonCommandThread : public ::testing::Test
{
protected:
  void SetUp() override { SetCameraSdk(&m_Sim); }

  void TearDown() override
  {
    Close();
    m_Controller.reset();
    m_Model.reset();
    if (m_Camera)
    {
      m_Sim.Release(m_Camera);
    }
    if (m_List)
    {
      m_Sim.Release(m_List);
    }
    SetCameraSdk(nullptr);
  }

  void Connect(bool legacy = false)
  {
    Simulator::CameraSetup setup;
    setup.DeviceSubType = legacy ? 0 : 1;
    setup.AnnounceOnSession = false;
    setup.AnnounceChanges = false;
    m_Index = m_Sim.AddCamera(setup);
    m_Sim.InitializeSdk();
    m_Sim.GetCameraList(&m_List);
    m_Sim.GetChildAtIndex(m_List, m_Index, &m_Camera);
    if (legacy)
    {
      m_Model = std::make_unique<CameraModelLegacy>(m_Camera);
    }
    else
    {
      m_Model = std::make_unique<CameraModel>(m_Camera);
    }
    m_Model->attach(&m_Observer);
    m_Controller = std::make_unique<kvx::CanonCameraController>(m_Model.get());
  }

  // Starts the command thread and waits until the session is open.
  void Start()
  {
    m_Controller->start();
    // The opening ends with the unlock of the controls.
    ASSERT_TRUE(Eventually([this] { return m_Sim.CountCalls(Call::SendStatusCommand) == 2; }));
  }

  void Send(std::string const &name, void *argument = nullptr)
  {
    sendAction(m_Controller.get(), name, argument);
  }

  void Close()
  {
    if (m_Controller)
    {
      Send("closing");
    }
  }

  // Takes a picture through the SDK directly and returns its directory item.
  Ref TakeItem()
  {
    struct Catch
    {
      static Error OnObject(uint32_t, Ref item, void *context)
      {
        *static_cast<Ref *>(context) = item;
        return 0;
      }
    };
    Ref item = nullptr;
    m_Sim.SetObjectEventHandler(m_Camera, ObjectEventAll, Catch::OnObject, &item);
    EXPECT_EQ(m_Sim.SendCommand(m_Camera, CommandTakePicture, 0), ErrOk);
    m_Sim.GetEvent();
    return item;
  }

  // The calls of one kind in order, as (what, value).
  std::vector<std::pair<uint32_t, int64_t>> CallsOf(Call which)
  {
    std::vector<std::pair<uint32_t, int64_t>> out;
    for (auto const &c : m_Sim.GetCalls())
    {
      if (c.Which == which)
      {
        out.push_back({c.What, c.Value});
      }
    }
    return out;
  }

  std::shared_ptr<kvx::testing::ScaledClock> m_Clock =
      std::make_shared<kvx::testing::ScaledClock>();
  kvx::Clock::Scope m_ClockScope{m_Clock};
  kvx::testing::FreshTempDirectory m_Temp;
  Simulator m_Sim;
  int m_Index = -1;
  Ref m_List = nullptr;
  Ref m_Camera = nullptr;
  std::unique_ptr<CameraModel> m_Model;
  std::unique_ptr<kvx::CanonCameraController> m_Controller;
  kvx::testing::RecordingObserver m_Observer;
};

TEST_F(CanonCommandThread, OpeningASessionSavesToTheComputerAndSetsTheCapacity)
{
  Connect();
  Start();
  auto const calls = m_Sim.GetCalls();
  std::vector<Call> order;
  for (auto const &c : calls)
  {
    if (c.Camera == m_Index && c.Which != Call::GetChildAtIndex)
    {
      order.push_back(c.Which);
    }
  }
  EXPECT_EQ(order,
            (std::vector<Call>{Call::OpenSession, Call::SetPropertyData, Call::SendStatusCommand,
                               Call::SetCapacity, Call::SendStatusCommand}));
  EXPECT_EQ(m_Sim.GetPropertyValue(m_Index, PropSaveTo), SaveToHost);
  EXPECT_EQ(CallsOf(Call::SendStatusCommand),
            (std::vector<std::pair<uint32_t, int64_t>>{{StatusUILock, 0}, {StatusUIUnlock, 0}}));
}

TEST_F(CanonCommandThread, ALegacySessionReadsEveryPropertyAndSkipsTheCapacity)
{
  Connect(true);
  m_Controller->start();
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("PropertyDescChanged") == 7; }));
  EXPECT_EQ(m_Sim.CountCalls(Call::SetCapacity), 0);
  EXPECT_EQ(m_Observer.Count("PropertyChanged"), 7);
  EXPECT_EQ(m_Model->getValue(PropTv), 0x68u);
  ASSERT_NE(m_Model->getDescription(PropAv), nullptr);
  EXPECT_EQ(m_Model->getDescription(PropAv)->NumElements, 19);

  // Every later command of an older camera locks its controls around the call.
  m_Sim.ClearCalls();
  Send("TakePicture");
  ASSERT_TRUE(Eventually([this] { return m_Sim.CountCalls(Call::SendStatusCommand) == 2; }));
  std::vector<Call> order;
  for (auto const &c : m_Sim.GetCalls())
  {
    order.push_back(c.Which);
  }
  EXPECT_EQ(order, (std::vector<Call>{Call::SendStatusCommand, Call::SendCommand,
                                      Call::SendStatusCommand}));
}

TEST_F(CanonCommandThread, ALegacyCameraWhoseLockFailsIsNotAskedForThePicture)
{
  Connect(true);
  m_Controller->start();
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("PropertyDescChanged") == 7; }));
  m_Sim.ScriptResults(m_Index, Call::SendStatusCommand, {0x2005});
  Send("TakePicture");
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("error") == 1; }));
  EXPECT_EQ(m_Observer.LastValue("error"), 0x2005);
  EXPECT_EQ(m_Sim.CountCalls(Call::SendCommand), 0);
}

TEST_F(CanonCommandThread, ABusyPictureIsRetriedAfterHalfASecondBehindLaterCommands)
{
  Connect();
  Start();
  m_Sim.ClearCalls();
  // The new shutter speed finds the camera busy; the picture queued after it
  // is taken first, then the setting is tried again.
  m_Sim.ScriptResults(m_Index, Call::SetPropertyData, {ErrDeviceBusy});
  uint32_t tv = 0x70;
  Send("set_Tv", &tv);
  Send("TakePicture");
  ASSERT_TRUE(Eventually([this] { return m_Sim.CountCalls(Call::SetPropertyData) == 2; }));
  std::vector<std::pair<Call, Error>> order;
  for (auto const &c : m_Sim.GetCalls())
  {
    order.push_back({c.Which, c.Result});
  }
  EXPECT_EQ(order, (std::vector<std::pair<Call, Error>>{{Call::SetPropertyData, ErrDeviceBusy},
                                                        {Call::SendCommand, ErrOk},
                                                        {Call::SetPropertyData, ErrOk}}));
  EXPECT_EQ(m_Observer.Count("DeviceBusy"), 1);
  EXPECT_EQ(m_Clock->CountSleeps(Processor::RetryPause), 1);
  EXPECT_EQ(m_Sim.GetPropertyValue(m_Index, PropTv), 0x70u);
}

TEST_F(CanonCommandThread, ABusyLensDriveIsReportedAndNotRetried)
{
  Connect();
  Start();
  m_Sim.ScriptResults(m_Index, Call::SendCommand, {ErrDeviceBusy, ErrDeviceBusy});
  Send("focus_Far2");
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("DeviceBusy") == 1; }));
  Send("TakePicture"); // answered busy as well: a marker that the drive is done
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("DeviceBusy") == 2; }));
  auto drives = CallsOf(Call::SendCommand);
  ASSERT_GE(drives.size(), 2u);
  EXPECT_EQ(drives[0], std::make_pair(CommandDriveLensEvf, int64_t{0x8002}));
  EXPECT_EQ(drives[1].first, CommandTakePicture);
}

TEST_F(CanonCommandThread, ACommandStillBusyAfterItsLimitIsGivenUp)
{
  Connect();
  Start();
  m_Sim.SetBusy(m_Index, true);
  Send("TakePicture");
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("CommandTimeout") == 1; }));
  int const tries = m_Sim.CountCalls(Call::SendCommand);
  // Retried about every half second for the limit, then dropped.
  EXPECT_GE(tries, 10);
  EXPECT_LE(tries, 1 + Processor::RetryLimit / Processor::RetryPause);
  m_Sim.SetBusy(m_Index, false);
  Send("TakePicture");
  ASSERT_TRUE(Eventually([this] { return m_Sim.GetPicturesTaken(m_Index) == 1; }));
}

TEST_F(CanonCommandThread, ADownloadLandsInTheTemporaryDirectoryUnderTheCameraName)
{
  kvx::testing::WriteFile(m_Temp.File("source.jpg"), "PICTURE");
  Connect();
  m_Sim.SetPictureFile(m_Index, m_Temp.File("source.jpg"));
  Start();
  // The hook runs on the command thread after the event is recorded: the name
  // is handed over through a promise, not read while the hook may still write it.
  auto nameAtCompletion = std::make_shared<std::promise<std::string>>();
  std::future<std::string> name = nameAtCompletion->get_future();
  kvx::CanonCameraController *controller = m_Controller.get();
  m_Observer.SetHook(
      [nameAtCompletion, controller](std::string const &kind)
      {
        if (kind == "DownloadComplete")
        {
          nameAtCompletion->set_value(controller->GetCameraFileName());
        }
      });
  Ref item = TakeItem();
  ASSERT_NE(item, nullptr);
  Send("download", item);
  ASSERT_EQ(name.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(name.get(), m_Temp.File("IMG_0001.JPG"));
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("DownloadComplete") == 1; }));
  EXPECT_EQ(kvx::testing::ReadFile(m_Temp.File("IMG_0001.JPG")), "PICTURE");
  EXPECT_EQ(m_Observer.LastValue("DownloadComplete"), 0);
  auto kinds = m_Observer.Kinds();
  EXPECT_EQ(kinds.front(), "DownloadStart");
  EXPECT_EQ(m_Observer.LastValue("ProgressReport"), 100);
  // The command thread releases after the event it sends.
  EXPECT_TRUE(Eventually([this] { return m_Sim.GetLiveReferences() == 2; })); // item released
}

TEST_F(CanonCommandThread, ADownloadWithoutAFileReportsAnErrorAndReleasesTheItem)
{
  Connect();
  Start();
  Ref item = TakeItem();
  m_Sim.ScriptResults(-1, Call::CreateFileStream, {ErrFileIo});
  Send("download", item);
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("error") == 1; }));
  EXPECT_EQ(m_Observer.LastValue("error"), ErrFileIo);
  EXPECT_EQ(m_Observer.Count("DownloadComplete"), 0);
  EXPECT_TRUE(Eventually([this] { return m_Sim.GetLiveReferences() == 2; }));
}

TEST(CanonDownloadPath, TheCameraNameIsOnlyAPlainNameInTheTemporaryDirectory)
{
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  struct Case
  {
    char const *camera;
    char const *plain;
  };
  Case const cases[] = {{"IMG_0001.JPG", "IMG_0001.JPG"},
                        {"../../etc/passwd", "passwd"},
                        {"/abs/path/IMG_7.CR2", "IMG_7.CR2"},
                        {"DCIM\\100CANON\\IMG_9.JPG", "IMG_9.JPG"},
                        {"..", "CanonDownload.tmp"},
                        {"dir/", "CanonDownload.tmp"},
                        {"", "CanonDownload.tmp"},
                        {nullptr, "CanonDownload.tmp"}};
  for (Case const &c : cases)
  {
    EXPECT_EQ(DownloadPathForCameraFile(c.camera), temp + c.plain)
        << (c.camera ? c.camera : "null");
  }
}

TEST_F(CanonCommandThread, ClosingWaitsForTheDownloadInHandAndDropsTheRest)
{
  // Slower time: the test holds the download while closing waits for it.
  kvx::Clock::Scope slow(std::make_shared<kvx::testing::ScaledClock>(5));
  Connect();
  Start();
  Ref item = TakeItem();
  std::promise<void> inDownload;
  std::promise<void> letGo;
  std::shared_future<void> letGoFuture = letGo.get_future().share();
  std::atomic<bool> once{false};
  m_Observer.SetHook(
      [&](std::string const &kind)
      {
        if (kind == "ProgressReport" && !once.exchange(true))
        {
          inDownload.set_value();
          letGoFuture.wait();
        }
      });
  Send("download", item);
  // A download that cannot start (no temporary folder) reports no progress.
  if (inDownload.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready)
  {
    letGo.set_value();
    FAIL() << "the download never reported its progress";
  }
  Send("TakePicture"); // queued behind the download, never performed
  std::atomic<bool> closed{false};
  std::thread closer(
      [&]
      {
        Send("closing");
        closed = true;
      });
  // The download is let go only once the close has reached the queue, else
  // the queued picture could run first.
  EXPECT_TRUE(Eventually([&] { return m_Controller->getProcessor()->isClosing(); }));
  EXPECT_FALSE(closed.load());
  EXPECT_EQ(m_Sim.CountCalls(Call::CloseSession), 0);
  letGo.set_value();
  closer.join();
  EXPECT_EQ(m_Controller->getCloseResult(), 0);
  EXPECT_EQ(m_Observer.Count("DownloadComplete"), 1);
  auto calls = m_Sim.GetCalls();
  EXPECT_EQ(calls.back().Which, Call::CloseSession);
  EXPECT_EQ(m_Sim.CountCalls(Call::SendCommand), 1); // only the picture of TakeItem
}

TEST_F(CanonCommandThread, AThreadThatCannotBeStoppedIsLeftToFinishOnItsOwn)
{
  Connect();
  Start();
  std::promise<void> inCommand;
  std::promise<void> letGo;
  std::shared_future<void> letGoFuture = letGo.get_future().share();
  std::atomic<bool> finished{false};
  m_Sim.SetPictureSource(m_Index,
                         [&](Simulator::PictureRequest const &)
                         {
                           inCommand.set_value();
                           letGoFuture.wait();
                           finished = true;
                           return std::string("late");
                         });
  Send("TakePicture");
  inCommand.get_future().wait();
  kvx::testing::LogCapture log;
  Send("closing");
  EXPECT_EQ(m_Controller->getCloseResult(), kvx::KVX_COMMAND_TIMEOUT);
  EXPECT_TRUE(m_Controller->wasAbandoned());
  EXPECT_EQ(log.CountContaining("did not end within"), 1);
  // The owner goes away; the late answer finds a muted model.
  m_Model->mute();
  m_Controller.reset();
  letGo.set_value();
  ASSERT_TRUE(Eventually([&] { return finished.load(); }));
  // The thread closes the session last and then deletes its processor.
  ASSERT_TRUE(Eventually([] { return Thread::GetNumberOfAbandonedThreads() == 0; }));
  EXPECT_EQ(m_Sim.CountCalls(Call::CloseSession), 1);
  EXPECT_EQ(m_Observer.Count("error"), 0);
}

TEST_F(CanonCommandThread, FocusMovesShiftTheZoomPositionBy128)
{
  Connect();
  Start();
  m_Model->setEvfZoomPosition({100, 300});
  Send("focus_Up");
  ASSERT_TRUE(Eventually([this] { return m_Sim.CountCalls(Call::SetPropertyData) >= 2; }));
  std::string bytes = m_Sim.GetPropertyBytes(m_Index, PropEvfZoomPosition);
  ASSERT_EQ(bytes.size(), sizeof(Point));
  Point p;
  std::memcpy(&p, bytes.data(), sizeof p);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 172);
}

TEST_F(CanonCommandThread, LiveViewNotReadyIsRetriedWithoutAnEvent)
{
  Connect();
  Start();
  Send("startEVF");
  ASSERT_TRUE(Eventually(
      [this]
      { return (m_Sim.GetPropertyValue(m_Index, PropEvfOutputDevice) & EvfOutputDevicePC) != 0; }));
  EXPECT_EQ(m_Sim.GetPropertyValue(m_Index, PropEvfMode), 1u);
  m_Model->storeValue(PropEvfOutputDevice, m_Sim.GetPropertyValue(m_Index, PropEvfOutputDevice));
  m_Sim.ScriptResults(m_Index, Call::DownloadEvfImage, {ErrEvfImageNotReady});
  Send("downloadEVF");
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("EvfDataChanged") == 1; }));
  EXPECT_EQ(m_Sim.CountCalls(Call::DownloadEvfImage), 2);
  EXPECT_EQ(m_Observer.Count("error") + m_Observer.Count("DeviceBusy"), 0);
  // Streams and images are released after the event.
  EXPECT_TRUE(Eventually([this] { return m_Sim.GetLiveReferences() == 2; }));
}

TEST_F(CanonCommandThread, PropertyReadsStoreValuesAndDescriptions)
{
  Connect();
  Start();
  uint32_t all = PropUnknown;
  Send("get_Property", &all);
  Send("get_PropertyDesc", &all);
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("PropertyDescChanged") == 7; }));
  EXPECT_EQ(m_Observer.Count("PropertyChanged"), 7);
  EXPECT_EQ(m_Model->getValue(PropAEMode), AEModeManual);
  EXPECT_EQ(m_Model->getValue(PropISOSpeed), 0x48u);
  EXPECT_EQ(m_Model->getDescription(PropISOSpeed)->NumElements, 5);

  // A busy answer to the size question (low word 0x81) retries the read.
  m_Sim.ScriptResults(m_Index, Call::GetPropertySize, {0x10081});
  uint32_t tv = PropTv;
  Send("get_Property", &tv);
  ASSERT_TRUE(Eventually([this] { return m_Observer.Count("PropertyChanged") == 8; }));
  EXPECT_EQ(m_Observer.Count("DeviceBusy"), 1);
}

TEST_F(CanonCommandThread, ActionsWithoutTheirValueQueueNothing)
{
  Connect();
  Start();
  kvx::testing::LogCapture log;
  m_Sim.ClearCalls();
  Send("set_Av");
  Send("download");
  Send("no such action");
  Send("TakePicture");
  ASSERT_TRUE(Eventually([this] { return m_Sim.CountCalls(Call::SendCommand) == 1; }));
  EXPECT_EQ(m_Sim.CountCalls(Call::SetPropertyData), 0);
  EXPECT_EQ(log.CountContaining("came without its value"), 2);
}
} // namespace
