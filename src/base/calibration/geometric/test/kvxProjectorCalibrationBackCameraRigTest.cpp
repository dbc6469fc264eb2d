// Finding the lit bezel on the test rig: the projector lights a frame (or
// too little of one), the screen-capture camera photographs it.
#include "kvxProjectorCalibrationBackCamera.h"

#include "kvxFindGridFromImage.h"
#include "kvxTestRig.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using kvx::ProjectorCalibrationBackCamera;

namespace
{
// Projector 1 of the rig shows white where lit(x, y) says so, black elsewhere.
template <class Lit> void Show(kvx::testing::TestRig &rig, Lit const &lit)
{
  int left = 0, top = 0, right = 0, bottom = 0;
  rig.Display->GetGlobalMonitorCoordinates(1, left, top, right, bottom);
  int const w = right - left, h = bottom - top;
  std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 3, 0);
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      if (lit(x, y, w, h))
      {
        for (int k = 0; k < 3; ++k)
        {
          pixels[3 * (size_t(y) * size_t(w) + size_t(x)) + size_t(k)] = 255;
        }
      }
    }
  }
  rig.Display->Clear();
  rig.Display->PushBytes(1, unsigned(left), unsigned(top), unsigned(right), unsigned(bottom),
                         pixels.data());
}

kvx::SmartPointer<ProjectorCalibrationBackCamera> OnRig(kvx::testing::TestRig &rig)
{
  auto p = kvx::MakeNew<ProjectorCalibrationBackCamera>();
  p->SetProjectorNum(1);
  p->SetDisplay(rig.Display.Get());
  p->SetCameraGroup(rig.Group.Get());
  p->ClassInitialize();
  return p;
}
} // namespace

TEST(ProjectorCalibrationBackCamera, TheLitBezelBoundsTheSpotSearch)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  kvx::testing::TestRig rig(1);
  auto p = OnRig(rig);
  // A frame 12 pixels wide around the projector's picture.
  Show(rig,
       [](int x, int y, int w, int h) { return x < 12 || y < 12 || x >= w - 12 || y >= h - 12; });
  ASSERT_EQ(ProjectorCalibrationBackCamera::CaptureBezel(p.Get()), 0) << log.Text();
  EXPECT_FALSE(log.Contains("Failed to find bezel region"));
  ASSERT_NE(p->GetBezelImage(), nullptr);
  kvx::Rectangle const &range = p->GetGridFinder()->GetSpotLocationRange();
  // The camera sees the frame whole: the range is about the monitor's size.
  EXPECT_GT(range.GetMaxX() - range.GetMinX(), 200.0f);
  EXPECT_GT(range.GetMaxY() - range.GetMinY(), 80.0f);
  EXPECT_GE(range.GetMinX(), 0.0f);
  EXPECT_LE(range.GetMaxX(), 800.0f);
}

TEST(ProjectorCalibrationBackCamera, NoBezelInThreeAttemptsIsCode12)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  kvx::testing::TestRig rig(1);
  auto p = OnRig(rig);
  EXPECT_EQ(p->GetBezelRegionSizeThreshold(), 500);
  // A lit speck of 8 x 8 pixels, far below the minimum bezel region.
  Show(rig, [](int x, int y, int w, int h)
       { return x >= w / 2 && x < w / 2 + 8 && y >= h / 2 && y < h / 2 + 8; });
  EXPECT_EQ(ProjectorCalibrationBackCamera::CaptureBezel(p.Get()),
            kvx::KVX_COULD_NOT_FIND_BRIGHT_REGION)
      << log.Text();
  EXPECT_EQ(
      log.CountContaining("kvxProjectorCalibrationBackCamera, 173: Failed to find bezel region"),
      3);
  EXPECT_EQ(log.CountContaining("Did not find any bright regions!"), 3);
  EXPECT_EQ(p->GetBezelImage(), nullptr);
}
