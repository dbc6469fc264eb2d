#include "kvxFakeGDIDisplay.h"
#include "kvxFakeRemoteDisplayInterface.h"

#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Rect
{
  int left, top, right, bottom;
};

std::vector<Rect> UsedMonitors(kvx::Display *d)
{
  std::vector<Rect> out;
  for (int i = 0; i < d->GetNumMonitorUsed(); ++i)
  {
    Rect r{};
    d->GetGlobalMonitorCoordinates(i, r.left, r.top, r.right, r.bottom);
    out.push_back(r);
  }
  return out;
}

struct LayoutCase
{
  char const *settings;
  unsigned width, height;
  int monitors, perRow, rows;
  std::vector<Rect> first; // leading monitors to check
};
} // namespace

TEST(FakeGDIDisplay, LaysOutMonitorsFromTheKeys)
{
  std::vector<LayoutCase> const cases = {
      {"", 2048, 768, 2, 2, 1, {{0, 0, 1024, 768}, {1024, 0, 2048, 768}}},
      // Not divisible: three monitors, two in the first row.
      {"CreateSingleCluster = 1\nFakeDisplayNumComponentDisplay = 3\n",
       2048,
       1536,
       3,
       2,
       2,
       {{0, 0, 1024, 768}, {1024, 0, 2048, 768}, {0, 768, 1024, 1536}}},
      // One cluster, split into its four monitors.
      {"CreateSingleCluster = 1\nFakeDisplayNumComponentDisplay = 4\n", 2048, 1536, 4, 2, 2, {}},
      // 0 per row counts as one to a row.
      {"NumMonitorPerRow = 0\nFakeDisplayNumComponentDisplay = 3\n",
       1024,
       2304,
       3,
       1,
       3,
       {{0, 0, 1024, 768}, {0, 768, 1024, 1536}, {0, 1536, 1024, 2304}}},
      // Overlaps are recorded but do not move the monitors.
      {"DisplaySignalXOverlap = 100\nFakeDisplayComponentWidth = 800\n"
       "FakeDisplayComponentHeight = 600\n",
       1600,
       600,
       2,
       2,
       1,
       {{0, 0, 800, 600}, {800, 0, 1600, 600}}},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.settings);
    kvx::testing::ScopedSettings settings(c.settings);
    kvx::testing::LogCapture log;
    auto d = kvx::MakeNew<kvx::FakeGDIDisplay>();
    ASSERT_EQ(d->Initialize(nullptr), kvx::KVX_SUCCESS);
    EXPECT_EQ(d->GetWidth(), c.width);
    EXPECT_EQ(d->GetHeight(), c.height);
    EXPECT_EQ(d->GetInputTextureWidth(), static_cast<int>(c.width));
    EXPECT_EQ(d->GetInputTextureHeight(), static_cast<int>(c.height));
    auto const monitors = UsedMonitors(d);
    ASSERT_EQ(static_cast<int>(monitors.size()), c.monitors);
    for (size_t i = 0; i < c.first.size(); ++i)
    {
      EXPECT_EQ(monitors[i].left, c.first[i].left) << i;
      EXPECT_EQ(monitors[i].top, c.first[i].top) << i;
      EXPECT_EQ(monitors[i].right, c.first[i].right) << i;
      EXPECT_EQ(monitors[i].bottom, c.first[i].bottom) << i;
    }
    EXPECT_EQ(d->GetMonitorArray()->GetNumMonitorPerRow(), c.perRow);
    EXPECT_EQ(d->GetMonitorArray()->GetNumMonitorPerColumn(), c.rows);
    EXPECT_EQ(log.Contains("NumMonitorPerRow 0 counts as 1"), c.perRow == 1);
  }
}

TEST(FakeGDIDisplay, RecordsOverlapsAndAnswersWithoutDrawing)
{
  kvx::testing::ScopedSettings settings("DisplaySignalXOverlap = 100\nDisplaySignalYOverlap = 7\n");
  auto d = kvx::MakeNew<kvx::FakeGDIDisplay>();
  ASSERT_EQ(d->Initialize(nullptr), kvx::KVX_SUCCESS);
  EXPECT_EQ(d->GetMonitorArray()->GetDisplaySignalXOverlap(), 100);
  EXPECT_EQ(d->GetMonitorArray()->GetDisplaySignalYOverlap(), 7);
  EXPECT_EQ(d->GetColorOrder(), 2);
  EXPECT_EQ(d->Clear(), kvx::KVX_SUCCESS);
  unsigned char buffer[12] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(d->PullBytes(0, 0, 2, 2, buffer), kvx::KVX_SUCCESS);
  for (unsigned char b : buffer)
  {
    EXPECT_EQ(b, 9);
  }
  unsigned char const red[3] = {0, 0, 255};
  EXPECT_EQ(d->DrawLine(0, 0, 10, 10, red), kvx::KVX_SUCCESS);
  EXPECT_EQ(d->DisplayMessage("hello", 0, 0), kvx::KVX_SUCCESS);
  EXPECT_STREQ(d->GetClassName(), "FakeGDIDisplay");
}

TEST(FakeGDIDisplay, EveryPushOverwritesTheDisplayedImage)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::ScopedTempDirectory temp;
  auto d = kvx::MakeNew<kvx::FakeGDIDisplay>();
  ASSERT_EQ(d->Initialize(nullptr), kvx::KVX_SUCCESS);
  std::vector<unsigned char> small(4 * 3 * 3, 200);
  ASSERT_EQ(d->PushBytes(0, 0, 4, 3, small.data()), kvx::KVX_SUCCESS);
  std::string const first = kvx::testing::ReadFile(temp.File("DisplayedImage.tif"));
  ASSERT_FALSE(first.empty());
  std::vector<unsigned char> large(64 * 48 * 3, 17);
  ASSERT_EQ(d->PushBytes(10, 10, 74, 58, large.data()), kvx::KVX_SUCCESS);
  std::string const second = kvx::testing::ReadFile(temp.File("DisplayedImage.tif"));
  EXPECT_FALSE(second.empty());
  EXPECT_NE(first, second);
  // A rectangle given far corner first is not a picture; nothing is written.
  kvx::testing::LogCapture log;
  EXPECT_EQ(d->PushBytes(10, 10, 4, 3, small.data()), kvx::KVX_SUCCESS);
  EXPECT_EQ(kvx::testing::ReadFile(temp.File("DisplayedImage.tif")), second);
  EXPECT_TRUE(log.Contains("WARNING:"));
}

TEST(FakeRemoteDisplayInterface, AnswersWithoutTalkingToAnybody)
{
  auto fake = kvx::MakeNew<kvx::FakeRemoteDisplayInterface>();
  EXPECT_STREQ(fake->GetClassName(), "FakeRemoteDisplayInterface");
  EXPECT_EQ(fake->GetRemoteScreenType(), 0);
  char const *a = "10.0.0.5";
  EXPECT_FALSE(fake->IsDNSAddressTheLocalComputer(a));
  EXPECT_EQ(fake->StartDisplayOnRemoteComputer(a), 0);
  EXPECT_EQ(fake->SendBitmapToDisplayOnRemoteComputer(nullptr, a, 0, 0, 1, 1), 0);
  EXPECT_EQ(fake->GetFullComponentScreenBitmapFromItsDisplay(nullptr, a), 1);
  // Its own answers, where the do-nothing ones differ.
  EXPECT_EQ(fake->CopyMeshOnLocalComputer(a, "x", "y"), 1);
  char file[] = "f";
  EXPECT_EQ(fake->DownloadFileFromComponentDisplay(a, file, file), 1);
  EXPECT_EQ(fake->PlayMovieOnRemoteComputer(a, L"m", L""), 0);
  EXPECT_EQ(fake->UploadFileToComponentDisplay(a, file, file), 0);
  EXPECT_EQ(fake->EnableWarp(a), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(fake->DisableWarp(a), kvx::KVX_NOT_IMPLEMENTED);
  int process = 42;
  EXPECT_EQ(fake->StartExecutableOnRemoteMachine(a, L"p", L"", L"", process), 1);
  EXPECT_EQ(process, 42);
  int x = 3, y = 4, w = 5, h = 6;
  EXPECT_EQ(fake->GetRemoteDisplayWindowBounds(a, x, y, w, h), 1);
  EXPECT_EQ(x + y + w + h, 18);
}

TEST(FakeRemoteDisplayInterface, ReportsTheSizeOfTheKeysWithinTheirRange)
{
  struct Case
  {
    char const *settings;
    int width, height;
  };
  for (Case const &c : {Case{"", 1024, 768},
                        Case{"FakeRemoteDisplayWidth = 10\nFakeRemoteDisplayHeight = 20\n", 800,
                             600},
                        Case{"FakeRemoteDisplayWidth = 1920\nFakeRemoteDisplayHeight = 1080\n",
                             1920, 1080}})
  {
    SCOPED_TRACE(c.settings);
    kvx::testing::ScopedSettings settings(c.settings);
    auto fake = kvx::MakeNew<kvx::FakeRemoteDisplayInterface>();
    int w = 0, h = 0;
    EXPECT_EQ(fake->GetWidthHeightOfDisplayOnRemoteComputer("a", w, h), 0);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}
