#include "kvxVideoCaptureChoice.h"

#include "kvxFakeVideoCapture.h"
#include "kvxTestSupport.h"
#include "kvxVideoCaptureV4L2System.h"

#include <gtest/gtest.h>

using namespace kvx::videocapture;

TEST(VideoCaptureChoice, SettingDecidesAndAutoIsV4L2)
{
  struct Case
  {
    char const *setting;
    VideoCaptureKind kind;
    char const *why;
  };
  Case const cases[] = {
      {"v4l2", VideoCaptureKind::V4L2, "setting VideoCapture = v4l2"},
      {"V4L2", VideoCaptureKind::V4L2, "setting VideoCapture = v4l2"},
      {"fake", VideoCaptureKind::Fake, "setting VideoCapture = fake"},
      {"auto", VideoCaptureKind::V4L2, "VideoCapture = auto"},
      {"", VideoCaptureKind::V4L2, "VideoCapture = auto"},
      {"directshow", VideoCaptureKind::V4L2, "unknown VideoCapture value \"directshow\", as auto"},
  };
  for (Case const &c : cases)
  {
    std::string why;
    EXPECT_EQ(ChooseVideoCaptureKind(c.setting, why), c.kind) << c.setting;
    EXPECT_EQ(why, c.why) << c.setting;
  }
}

TEST(VideoCaptureChoice, TheDefaultFollowsTheSettingAndIsLoggedOnChange)
{
  kvx::testing::LogCapture log;
  {
    kvx::testing::ScopedSettings settings("VideoCapture = v4l2\n");
    GetCaptureSystem(); // whatever an earlier test chose, v4l2 now
  }
  log.Clear();
  {
    kvx::testing::ScopedSettings settings("VideoCapture = fake\n");
    CaptureSystem &first = GetCaptureSystem();
    EXPECT_NE(dynamic_cast<FakeCaptureSystem *>(&first), nullptr);
    EXPECT_EQ(&GetCaptureSystem(), &first); // one fake per process
    EXPECT_TRUE(first.ListDevices().empty());
  }
  EXPECT_EQ(log.CountContaining("Video capture: fake (no devices) (setting VideoCapture = fake)"),
            1);
  {
    kvx::testing::ScopedSettings settings("# nothing about video\n");
    EXPECT_NE(dynamic_cast<kvx::v4l2::V4L2CaptureSystem *>(&GetCaptureSystem()), nullptr);
  }
  EXPECT_EQ(log.CountContaining("Video capture: v4l2 (/dev/video*) (VideoCapture = auto)"), 1);

  // An installed system wins over the setting until it is taken away.
  FakeCaptureSystem mine;
  SetCaptureSystem(&mine);
  EXPECT_EQ(&GetCaptureSystem(), &mine);
  SetCaptureSystem(nullptr);
  EXPECT_NE(&GetCaptureSystem(), &mine);
}
