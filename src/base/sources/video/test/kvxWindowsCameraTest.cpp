#include "kvxWindowsCamera.h"
#include "kvxCanonTestClock.h"
#include "kvxFakeVideoCapture.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWindowsStillGrabberCallback.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using namespace kvx::videocapture;
using kvx::directshow::WindowsStillGrabberCallback;

struct Calls
{
  static void Count(void *context) { ++*static_cast<int *>(context); }
};

TEST(WindowsStillGrabberCallback, OnlyTheFirstFrameAfterArmingIsCopied)
{
  int called = 0;
  WindowsStillGrabberCallback callback(&Calls::Count, &called);
  uint8_t first[4] = {1, 2, 3, 4};
  EXPECT_EQ(callback.BufferCB(0, first, 4), Ok);
  EXPECT_EQ(callback.GetFrameBuffer(), nullptr); // not armed: ignored
  callback.Arm();
  EXPECT_EQ(callback.BufferCB(0, nullptr, 4), BadPointer);
  EXPECT_EQ(callback.BufferCB(0, first, 4), Ok);
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(callback.IsArmed());
  uint8_t second[4] = {9, 9, 9, 9};
  EXPECT_EQ(callback.BufferCB(0, second, 4), Ok);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(callback.GetFrameBuffer()[0], 1);

  // A larger frame after re-arming gets a buffer of its own length.
  callback.Arm();
  uint8_t larger[8] = {5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(callback.BufferCB(0, larger, 8), Ok);
  EXPECT_EQ(callback.GetBufferCapacity(), 8);
  EXPECT_EQ(callback.GetFrameLength(), 8);
  EXPECT_EQ(callback.GetFrameBuffer()[7], 12);
  EXPECT_EQ(called, 2);
  EXPECT_EQ(callback.SampleCB(0, nullptr), Ok);
}

TEST(WindowsStillGrabberCallback, WithoutAnArgumentItCopiesAndCallsNobody)
{
  int called = 0;
  WindowsStillGrabberCallback callback(&Calls::Count, nullptr);
  callback.Arm();
  uint8_t frame[3] = {7, 8, 9};
  EXPECT_EQ(callback.BufferCB(0, frame, 3), Ok);
  EXPECT_EQ(callback.GetFrameBuffer()[2], 9);
  EXPECT_EQ(called, 0);
}

TEST(DirectShowGraph, TheLargestOrTheExactRgb24CapabilityIsChosen)
{
  using kvx::directshow::ChooseCapability;
  auto rgb = [](int w, int h) { return Capability{FormatType::VideoInfo, Subtype::RGB24, w, h}; };
  std::vector<Capability> const three = {rgb(640, 480), rgb(1280, 720), rgb(1280, 960)};
  EXPECT_EQ(ChooseCapability(three, -1, -1), 1); // 1280 x 960 is not wider
  EXPECT_EQ(ChooseCapability({rgb(1280, 960), rgb(1600, 900)}, -1, -1), 0);
  EXPECT_EQ(ChooseCapability(three, 1280, 960), 2);
  EXPECT_EQ(ChooseCapability(three, 1280, 0), 1); // any value below 1: the largest
  EXPECT_EQ(ChooseCapability(three, 800, 600), -1);
  std::vector<Capability> const others = {{FormatType::VideoInfo, Subtype::YUY2, 1920, 1080},
                                          {FormatType::Other, Subtype::RGB24, 1920, 1080},
                                          rgb(320, 240)};
  EXPECT_EQ(ChooseCapability(others, -1, -1), 2);
  EXPECT_EQ(kvx::directshow::FormatImageSize(642, 480), 644L * 480 * 3);
  EXPECT_EQ(kvx::directshow::FormatImageSize(640, 480), 640L * 480 * 3);
}

// A video camera over the fake capture system, on a fast clock.
class VideoCamera : public ::testing::Test
{
protected:
  void SetUp() override { SetCaptureSystem(&m_Fake); }
  void TearDown() override { SetCaptureSystem(nullptr); }

  std::shared_ptr<kvx::testing::ScaledClock> m_Clock =
      std::make_shared<kvx::testing::ScaledClock>();
  kvx::Clock::Scope m_ClockScope{m_Clock};
  FakeCaptureSystem m_Fake;
  kvx::SmartPointer<kvx::WindowsCamera> m_Camera = kvx::MakeNew<kvx::WindowsCamera>();
};

TEST_F(VideoCamera, WithoutADeviceThereIsNoCameraAndNoGraph)
{
  EXPECT_EQ(m_Camera->TryToFindCamera(), kvx::KVX_FAILURE);
  EXPECT_EQ(m_Camera->GetActualCameraName(), L"No Camera");
  EXPECT_EQ(m_Camera->Update(), kvx::KVX_INIT_CAMERA_GRAPH_ERROR);
  m_Fake.AddDevice("Capture Card");
  m_Camera->SetDesiredCameraName("Webcam");
  EXPECT_EQ(m_Camera->TryToFindCamera(), kvx::KVX_FAILURE);
  m_Camera->SetDesiredCameraName("");
  EXPECT_EQ(m_Camera->TryToFindCamera(), 0);
  EXPECT_EQ(m_Camera->GetActualCameraName(), L"Capture Card");
}

TEST_F(VideoCamera, AFrameIsStoredTopRowFirstInBlueGreenRed)
{
  FakeDeviceSetup &device = m_Fake.AddDevice("USB Video");
  device.Width = 4;
  device.Height = 2;
  device.Capabilities = {{FormatType::VideoInfo, Subtype::RGB24, 4, 2}};
  // Top row pixels 0..3, bottom row 4..7; sample c of pixel n is 10n + c.
  device.Picture = [](int w, int h)
  {
    std::string bytes;
    for (int n = 0; n < w * h; ++n)
    {
      for (int c = 0; c < 3; ++c)
      {
        bytes.push_back(static_cast<char>(10 * n + c));
      }
    }
    return bytes;
  };
  ASSERT_EQ(m_Camera->Update(), 0);
  kvx::Data2D<unsigned char, 3> *image = m_Camera->GetOutput();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetWidth(), 4);
  EXPECT_EQ(image->GetHeight(), 2);
  unsigned char const *p = image->GetDataPointer();
  for (int n = 0; n < 8; ++n)
  {
    for (int c = 0; c < 3; ++c)
    {
      EXPECT_EQ(p[n * 3 + c], 10 * n + c) << "pixel " << n << " sample " << c;
    }
  }
  // The next picture reuses the image of the same size.
  ASSERT_EQ(m_Camera->Update(), 0);
  EXPECT_EQ(m_Camera->GetOutput(), image);
  EXPECT_EQ(m_Fake.GetLog().Stops, 1);
  EXPECT_EQ(m_Camera->GetColorOrder(), 2);
}

TEST_F(VideoCamera, PaddedRowsAreCopiedWithoutTheirPadding)
{
  FakeDeviceSetup &device = m_Fake.AddDevice("Odd");
  device.Width = 5; // 15 bytes a row, 16 with the padding
  device.Height = 3;
  device.Capabilities = {{FormatType::VideoInfo, Subtype::RGB24, 5, 3}};
  device.Picture = [](int w, int h)
  {
    std::string bytes;
    for (int i = 0; i < w * h * 3; ++i)
    {
      bytes.push_back(static_cast<char>(i));
    }
    return bytes;
  };
  ASSERT_EQ(m_Camera->Update(), 0);
  unsigned char const *p = m_Camera->GetOutput()->GetDataPointer();
  for (int i = 0; i < 45; ++i)
  {
    EXPECT_EQ(p[i], i) << i;
  }
  EXPECT_EQ(m_Fake.GetLog().ImageSizes.back(), 8L * 3 * 3);

  // A frame too short for its size is refused, not read past.
  m_Fake.GetDevice(0).RawFrame = [](int, int) { return std::string(20, 'x'); };
  kvx::testing::LogCapture log;
  EXPECT_EQ(m_Camera->Update(), kvx::KVX_INIT_CAMERA_GRAPH_ERROR);
  EXPECT_EQ(log.CountContaining("does not hold 5 x 3 pixels"), 1);
  EXPECT_EQ(m_Camera->GetOutput()->GetDataPointer()[44], 44); // the previous picture stays
}

TEST_F(VideoCamera, TheFormatIsTheLargestUnlessASizeIsAskedFor)
{
  FakeDeviceSetup &device = m_Fake.AddDevice("HD");
  device.Capabilities = {{FormatType::VideoInfo, Subtype::RGB24, 640, 480},
                         {FormatType::VideoInfo, Subtype::RGB24, 1280, 720},
                         {FormatType::VideoInfo, Subtype::RGB24, 1280, 960}};
  ASSERT_EQ(m_Camera->Update(), 0);
  EXPECT_EQ(m_Camera->GetOutput()->GetWidth(), 1280);
  EXPECT_EQ(m_Camera->GetOutput()->GetHeight(), 720);
  ASSERT_EQ(m_Fake.GetLog().FormatsSet.size(), 1u);

  // No such capability: the device keeps its own format.
  m_Camera->SetDesiredNumx(800);
  m_Camera->SetDesiredNumy(600);
  ASSERT_EQ(m_Camera->Update(), 0);
  EXPECT_TRUE(m_Fake.GetLog().FormatsSet.empty());
  EXPECT_EQ(m_Camera->GetOutput()->GetWidth(), 640);

  // A refused format is logged; the picture comes in the device's format.
  m_Fake.GetDevice(0).SetFormatResult = Fail;
  m_Camera->SetDesiredNumx(1280);
  m_Camera->SetDesiredNumy(960);
  kvx::testing::LogCapture log;
  ASSERT_EQ(m_Camera->Update(), 0);
  EXPECT_EQ(log.CountContaining("SetFormat Failed"), 1);
  EXPECT_EQ(m_Camera->GetOutput()->GetWidth(), 640);
}

TEST_F(VideoCamera, AFrameThatNeverComesEndsTheWait)
{
  m_Fake.AddDevice("Silent").DeliverFrames = false;
  kvx::Clock::Scope faster(std::make_shared<kvx::testing::ScaledClock>(1000));
  kvx::testing::LogCapture log;
  auto const start = std::chrono::steady_clock::now();
  EXPECT_EQ(m_Camera->Update(), kvx::KVX_COMMAND_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(log.CountContaining("No frame came from the camera within 15000 ms."), 1);
  EXPECT_EQ(m_Fake.GetLog().Stops, 1);
  EXPECT_EQ(m_Camera->GetOutputImageContainer()->GetImageData(), nullptr);
}

TEST_F(VideoCamera, AGraphThatCannotRunGivesTheGraphError)
{
  m_Fake.AddDevice("Broken").RenderResult = Fail;
  EXPECT_EQ(m_Camera->Update(), kvx::KVX_INIT_CAMERA_GRAPH_ERROR);
  m_Fake.GetDevice(0).RenderResult = Ok;
  m_Fake.GetDevice(0).RunResult = Fail;
  EXPECT_EQ(m_Camera->Update(), kvx::KVX_INIT_CAMERA_GRAPH_ERROR);
  m_Fake.GetDevice(0).Opens = false;
  EXPECT_EQ(m_Camera->Update(), kvx::KVX_INIT_CAMERA_GRAPH_ERROR);
}

TEST_F(VideoCamera, VideoPropertiesAreSwitchedToManualAndReadBack)
{
  FakeDeviceSetup &device = m_Fake.AddDevice("Props");
  device.Properties[kvx::KVXVideoProp_Gain].Flags = FlagAuto;
  device.Properties[kvx::KVXVideoProp_Hue].Supported = false;
  device.Properties[kvx::KVXVideoProp_Brightness].Minimum = -64;
  ASSERT_EQ(m_Camera->TryToFindCamera(), 0);
  EXPECT_TRUE(m_Camera->DoesCameraSupportAnyVideoProperties());
  EXPECT_TRUE(m_Camera->DoesCameraSupportVideoProperty(kvx::KVXVideoProp_Gain));
  EXPECT_FALSE(m_Camera->DoesCameraSupportVideoProperty(kvx::KVXVideoProp_Hue));
  EXPECT_EQ(m_Camera->GetVideoPropertyMin(kvx::KVXVideoProp_Brightness), -64);
  EXPECT_EQ(m_Camera->GetVideoPropertyValue(kvx::KVXVideoProp_Gain), 109);

  // A value kept in the table is replaced by the device's after a picture.
  EXPECT_EQ(m_Camera->SetProperty(kvx::KVXVideoProp_Gain, 50), 0);
  EXPECT_EQ(m_Camera->GetVideoPropertyValue(kvx::KVXVideoProp_Gain), 50);
  ASSERT_EQ(m_Camera->Update(), 0);
  EXPECT_EQ(m_Camera->GetVideoPropertyValue(kvx::KVXVideoProp_Gain), 109);
  auto set = m_Fake.GetLog().PropertiesSet;
  ASSERT_FALSE(set.empty());
  // The automatic gain went to manual first, at its value.
  EXPECT_EQ(set[0], (std::vector<long>{kvx::KVXVideoProp_Gain, 109, FlagManual}));

  auto outside = static_cast<kvx::KVXVideoProp>(10);
  EXPECT_EQ(m_Camera->SetProperty(outside, 1), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_FALSE(m_Camera->DoesCameraSupportVideoProperty(outside));
  EXPECT_EQ(m_Camera->GetVideoPropertyMax(outside), -1);
}

TEST_F(VideoCamera, TheCameraNotesEachThreadThatUsesIt)
{
  m_Fake.AddDevice("Any");
  m_Camera->TryToFindCamera();
  m_Camera->TryToFindCamera();
  std::ostringstream out;
  m_Camera->PrintSelf(out, kvx::Indent());
  std::string const text = out.str();
  EXPECT_EQ(text.find("Called CoInit in thread: "), text.rfind("Called CoInit in thread: "));
  EXPECT_NE(text.find("Called CoInit in thread: "), std::string::npos);
  EXPECT_EQ(m_Camera->IncreaseGain(), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(m_Camera->GetISOSpeed(), -1);
}
} // namespace
