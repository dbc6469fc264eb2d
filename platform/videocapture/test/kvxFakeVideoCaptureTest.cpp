#include "kvxFakeVideoCapture.h"
#include "kvxEventually.h"
#include "kvxTestSupport.h"
#include "kvxVideoCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace kvx::videocapture;

TEST(FakeVideoCapture, FramesAreBottomUpWithRowsPaddedToFourBytes)
{
  // 2 x 2 pixels: rows of 6 bytes padded to 8.
  std::string const topDown = "ABCDEF"
                              "abcdef";
  std::string const frame = FakeCaptureSystem::ToBottomUpPadded(topDown, 2, 2);
  EXPECT_EQ(frame, std::string("abcdef\0\0ABCDEF\0\0", 16));
  EXPECT_EQ(FakeCaptureSystem::ToBottomUpPadded(std::string(12, 'x'), 4, 1).size(), 12u);
}

TEST(FakeVideoCapture, ARunningDeviceStreamsUntilItStops)
{
  FakeCaptureSystem fake;
  FakeDeviceSetup &setup = fake.AddDevice("Fake Camera");
  setup.FrameInterval = 1;
  fake.AddDevice("Broken").Opens = false;
  ASSERT_EQ(fake.ListDevices().size(), 2u);
  EXPECT_EQ(fake.OpenDevice(1), nullptr);
  EXPECT_EQ(fake.OpenDevice(2), nullptr);
  auto device = fake.OpenDevice(0);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetFriendlyName(), "Fake Camera");

  struct Counter : FrameCallback
  {
    Result SampleCB(double, void *) override { return Ok; }
    Result BufferCB(double, uint8_t *, long length) override
    {
      lastLength = length;
      ++frames;
      return Ok;
    }
    std::atomic<int> frames{0};
    std::atomic<long> lastLength{0};
  } counter;
  int w = 0, h = 0;
  EXPECT_NE(device->GetConnectedFormat(w, h), Ok); // not connected yet
  EXPECT_NE(device->Run(&counter), Ok);
  ASSERT_EQ(device->Render(), Ok);
  ASSERT_EQ(device->SetFormat(Capability(), 642, 2, 0), Ok);
  ASSERT_EQ(device->GetConnectedFormat(w, h), Ok);
  EXPECT_EQ(w, 642);
  ASSERT_EQ(device->Run(&counter), Ok);
  kvx::testing::Eventually([&] { return counter.frames >= 3; });
  ASSERT_EQ(device->Stop(), Ok);
  int const frames = counter.frames;
  EXPECT_GE(frames, 3);
  EXPECT_EQ(counter.lastLength, 1928 * 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(counter.frames, frames); // nothing after Stop

  long value = 0, flags = 0;
  EXPECT_EQ(device->GetVideoProperty(9, value, flags), Ok);
  EXPECT_EQ(value, 109);
  EXPECT_EQ(device->GetVideoProperty(10, value, flags), NotSupported);
  EXPECT_EQ(device->SetVideoProperty(0, 300, FlagManual), NotSupported); // out of range
  EXPECT_EQ(fake.GetLog().FormatsSet.size(), 1u);
}

TEST(FakeVideoCapture, TheProcessUsesTheInstalledSystem)
{
  kvx::testing::ScopedSettings settings("VideoCapture = fake\n");
  FakeCaptureSystem fake;
  fake.AddDevice("Mine");
  EXPECT_TRUE(GetCaptureSystem().ListDevices().empty());
  SetCaptureSystem(&fake);
  EXPECT_EQ(GetCaptureSystem().ListDevices().size(), 1u);
  SetCaptureSystem(nullptr);
  EXPECT_TRUE(GetCaptureSystem().ListDevices().empty());
}
} // namespace
