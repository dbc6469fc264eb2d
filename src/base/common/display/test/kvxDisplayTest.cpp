#include "kvxDisplayCoordinates.h"
#include "kvxMemoryDisplay.h"
#include "kvxOverlapMonitorArray.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Colour = std::array<unsigned char, 3>;
Colour const Black = {0, 0, 0};
Colour const Left = {0, 0, 255};
Colour const Right = {0, 255, 0};
Colour const Top = {255, 255, 0};
Colour const Bottom = {0, 255, 255};
Colour const Overlap = {128, 50, 50};

struct Box
{
  int L, T, R, B;
  bool operator==(Box const &) const = default;
};

Box Used(kvx::DisplayCoordinates const &layout, int i)
{
  Box b{-9, -9, -9, -9};
  layout.GetGlobalMonitorCoordinates(i, b.L, b.T, b.R, b.B);
  return b;
}

std::vector<Box> AllUsed(kvx::DisplayCoordinates const &layout)
{
  std::vector<Box> boxes;
  for (int i = 0; i < layout.GetNumMonitorUsed(); ++i)
  {
    boxes.push_back(Used(layout, i));
  }
  return boxes;
}
} // namespace

TEST(DisplayCoordinates, OutputsSplitIntoStandardMonitors)
{
  struct Case
  {
    std::string Settings;
    int Right;
    int Bottom;
    int Across;
    int Down;
  };
  Case const cases[] = {
      {"", 3840, 1024, 3, 1},
      {"", 1920, 1080, 1, 1},
      {"", 1000, 700, 1, 1},
      // The first size that divides wins: 800 x 600 before 1600 x 1200.
      {"", 1600, 1200, 2, 2},
      {"", 2560, 1024, 2, 1},
      {"CustomXResolution = 960\nCustomYResolution = 1080\n", 1920, 1080, 2, 1},
      // A custom size below the allowed minimum is raised to 640 x 480.
      {"CustomXResolution = 320\nCustomYResolution = 240\n", 1280, 960, 2, 2},
  };
  for (Case const &c : cases)
  {
    kvx::testing::LogCapture log;
    kvx::testing::ScopedSettings settings(c.Settings);
    auto layout = kvx::MakeNew<kvx::DisplayCoordinates>();
    layout->InitializeForAddingMonitors(1);
    int across = 0;
    int down = 0;
    layout->AddClusterMonitor(0, 0, c.Right, c.Bottom, across, down);
    SCOPED_TRACE(std::to_string(c.Right) + " x " + std::to_string(c.Bottom) + " " + c.Settings);
    EXPECT_EQ(across, c.Across);
    EXPECT_EQ(down, c.Down);
    EXPECT_EQ(layout->GetNumMonitorUsed(), c.Across * c.Down);
    EXPECT_EQ(layout->GetTotalNumMonitorThatCouldBeUsed(), c.Across * c.Down);
    EXPECT_EQ(layout->GetNumClusterMonitor(), 1u);
    EXPECT_EQ(layout->GetNumMonitorInCluster(0), c.Across * c.Down);
    int const w = c.Right / c.Across;
    int const h = c.Bottom / c.Down;
    // Row by row, left to right: the first monitor at the origin, the last one
    // in the far corner.
    EXPECT_EQ(Used(*layout, 0), (Box{0, 0, w, h}));
    EXPECT_EQ(Used(*layout, c.Across * c.Down - 1),
              (Box{c.Right - w, c.Bottom - h, c.Right, c.Bottom}));
    if (c.Across > 1)
    {
      EXPECT_EQ(Used(*layout, 1), (Box{w, 0, 2 * w, h}));
    }
    int const found = log.CountContaining("multiple monitor");
    EXPECT_EQ(found, (c.Right == 1000) ? 0 : 1);
  }
}

TEST(DisplayCoordinates, ThreeWideDesktopGivesThreeMonitors)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("");
  auto layout = kvx::MakeNew<kvx::DisplayCoordinates>();
  layout->InitializeForAddingMonitors(0);
  int across = 0;
  int down = 0;
  layout->AddClusterMonitor(0, 0, 3840, 1024, across, down);
  EXPECT_EQ(AllUsed(*layout),
            (std::vector<Box>{{0, 0, 1280, 1024}, {1280, 0, 2560, 1024}, {2560, 0, 3840, 1024}}));
  EXPECT_TRUE(log.Contains("Message:.\\kvxDisplayCoordinates, "));
  EXPECT_TRUE(log.Contains(":  A 1280x1024 multiple monitor"));
}

TEST(DisplayCoordinates, SelectionKeepsTheFullListAndCountsPerCluster)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("");
  auto layout = kvx::MakeNew<kvx::DisplayCoordinates>();
  layout->InitializeForAddingMonitors(2);
  int across = 0;
  int down = 0;
  layout->AddClusterMonitor(0, 0, 3840, 1024, across, down);
  layout->AddClusterMonitor(3840, 0, 5760, 1080, across, down);
  ASSERT_EQ(layout->GetTotalNumMonitorThatCouldBeUsed(), 4);
  ASSERT_EQ(layout->GetNumClusterMonitor(), 2u);
  EXPECT_EQ(layout->GetNumMonitorUsedInCluster(0), 3) << "all, before a selection";

  int const wrong[3] = {1, 1, 1};
  layout->SetDisplaysToBeUsed(3, wrong);
  EXPECT_TRUE(log.Contains("WARNING:"));
  EXPECT_TRUE(log.Contains(": Specified3 use of monitors, but there are 4 monitors"));
  EXPECT_EQ(layout->GetNumMonitorUsed(), 4);

  int const pick[4] = {1, 0, 1, 1};
  layout->SetDisplaysToBeUsed(4, pick);
  EXPECT_EQ(AllUsed(*layout),
            (std::vector<Box>{{0, 0, 1280, 1024}, {2560, 0, 3840, 1024}, {3840, 0, 5760, 1080}}));
  EXPECT_EQ(layout->GetNumMonitorUsedInCluster(0), 2);
  EXPECT_EQ(layout->GetNumMonitorUsedInCluster(1), 1);
  Box any{};
  layout->GetGlobalMonitorCoordinatesAnyMonitor(1, any.L, any.T, any.R, any.B);
  EXPECT_EQ(any, (Box{1280, 0, 2560, 1024}));
  Box cluster{};
  layout->GetClusterMonitorBoundingBox(0, cluster.L, cluster.T, cluster.R, cluster.B);
  EXPECT_EQ(cluster, (Box{0, 0, 3840, 1024}));
  layout->GetClusterMonitorBoundingBox(1, cluster.L, cluster.T, cluster.R, cluster.B);
  EXPECT_EQ(cluster, (Box{3840, 0, 5760, 1080}));

  // A second selection starts again from the full list.
  int const second[4] = {0, 1, 0, 0};
  layout->SetDisplaysToBeUsed(4, second);
  EXPECT_EQ(AllUsed(*layout), (std::vector<Box>{{1280, 0, 2560, 1024}}));
  EXPECT_EQ(layout->GetNumMonitorUsedInCluster(1), 0);
  EXPECT_EQ(layout->GetTotalNumMonitorThatCouldBeUsed(), 4);

  Box full{};
  log.Clear();
  layout->GetFullWindowSize(full.L, full.T, full.R, full.B);
  EXPECT_EQ(full, (Box{1280, 0, 2560, 1024}));
  EXPECT_TRUE(log.Contains(": It is really a bad idea to call GetFullWindowSize."));
}

TEST(DisplayCoordinates, BadIndexesLeaveTheOutputsAlone)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("");
  auto layout = kvx::MakeNew<kvx::DisplayCoordinates>();
  Box b{1, 2, 3, 4};
  layout->GetGlobalMonitorCoordinates(0, b.L, b.T, b.R, b.B);
  layout->GetGlobalMonitorCoordinatesAnyMonitor(0, b.L, b.T, b.R, b.B);
  layout->GetClusterMonitorBoundingBox(0, b.L, b.T, b.R, b.B);
  EXPECT_EQ(b, (Box{1, 2, 3, 4}));
  EXPECT_EQ(layout->GetNumMonitorInCluster(3), 0);
  EXPECT_EQ(layout->GetNumClusterMonitor(), 0u);
  layout->SetDisplaysToBeUsed(0, nullptr);
  int across = 0;
  int down = 0;
  // Monitors added without InitializeForAddingMonitors still count.
  layout->AddClusterMonitor(0, 0, 800, 600, across, down);
  EXPECT_EQ(layout->GetNumMonitorUsed(), 1);
  EXPECT_GE(log.CountContaining("ERROR:"), 4);
}

TEST(DisplayCoordinates, AnEmptyOutputIsReported)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("");
  auto layout = kvx::MakeNew<kvx::DisplayCoordinates>();
  layout->InitializeForAddingMonitors(1);
  int across = -1;
  int down = -1;
  layout->AddClusterMonitor(10, 10, 10, 500, across, down);
  EXPECT_TRUE(log.Contains(": A Display with a width of 1 pixel? (10,10) (10,500)"));
}

TEST(DisplayCoordinates, AnOutputNoDisplayCanBeAddsNoMonitor)
{
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  auto layout = kvx::MakeNew<kvx::DisplayCoordinates>();
  layout->InitializeForAddingMonitors(1);
  int across = 1, down = 1;
  // 800 * 2^20 wide would split into a billion monitors.
  layout->AddClusterMonitor(0, 0, 800 << 20, 600 << 10, across, down);
  EXPECT_EQ(across * down, 0);
  layout->AddClusterMonitor(1920, 0, -5, 1080, across, down);
  layout->AddClusterMonitor(-2147483647, 0, 2147483647, 1080, across, down);
  EXPECT_EQ(across * down, 0);
  EXPECT_EQ(layout->GetTotalNumMonitorThatCouldBeUsed(), 0);
  EXPECT_EQ(log.CountContaining("is not what a display can be"), 3);
  layout->AddClusterMonitor(0, 0, 1600, 1200, across, down);
  EXPECT_EQ(across * down, 4);
}

TEST(DisplayCoordinates, MonitorsPerRowAndColumnFromTheFullWindow)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("CustomXResolution = 3840\nCustomYResolution = 1080\n");
  auto layout = kvx::MakeNew<kvx::DisplayCoordinates>();
  layout->InitializeForAddingMonitors(1);
  int across = 0;
  int down = 0;
  layout->AddClusterMonitor(0, 0, 3840, 1080, across, down);
  ASSERT_EQ(across, 1);
  int perRow = 0;
  int perColumn = 0;
  layout->GetNumMonitorPerRowAndColumn(perRow, perColumn);
  // 1280 divides 3840 too, but 1920 comes later in the list.
  EXPECT_EQ(perRow, 2);
  EXPECT_EQ(perColumn, 1);
}

TEST(DisplayCoordinates, ResetAndPrintSelf)
{
  kvx::testing::ScopedSettings settings("");
  auto layout = kvx::MakeNew<kvx::DisplayCoordinates>();
  layout->InitializeForAddingMonitors(1);
  int across = 0;
  int down = 0;
  layout->AddClusterMonitor(0, 0, 1600, 600, across, down);
  layout->GetMonitorArray()->SetNumMonitorPerRow(2);
  std::ostringstream os;
  layout->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\n"
                      "NumMonitor:     2\n"
                      "NumMonitorUsed: 2\n"
                      "Coordinates:  Not Null\n"
                      "Coordinates of Monitor 0 : (0,0) (800,600)\n"
                      "Coordinates of Monitor 1 : (800,0) (1600,600)\n"
                      "Width of Drawing Area: 0\n"
                      "Height of Drawing Area: 0\n"
                      "MonitorArray:  Not Null\n"
                      "  Reference Count: 1\n"
                      "  Projector Array ::(Numx,Numy) (2,-1)\n"
                      "  Projector Array Signal Overlap::(Numx,Numy) (0,0)\n");
  layout->Reset();
  EXPECT_EQ(layout->GetNumMonitorUsed(), 0);
  EXPECT_EQ(layout->GetTotalNumMonitorThatCouldBeUsed(), 0);
  EXPECT_EQ(layout->GetNumClusterMonitor(), 0u);
  EXPECT_EQ(layout->GetMonitorArray()->GetNumMonitorPerRow(), -1);
}

TEST(OverlapMonitorArray, PositionsAndInputPixels)
{
  auto array = kvx::MakeNew<kvx::OverlapMonitorArray>();
  EXPECT_EQ(array->GetNumMonitorPerRow(), -1);
  EXPECT_EQ(array->GetDisplaySignalXOverlap(), 0);
  array->SetNumMonitorPerRow(4);
  array->SetNumMonitorPerColumn(2);
  array->SetDisplaySignalXOverlap(100);
  array->SetDisplaySignalYOverlap(50);
  EXPECT_EQ(array->GetMonitorColumnPosition(5), 1);
  EXPECT_EQ(array->GetMonitorRowPosition(5), 1);
  EXPECT_EQ(array->GetTotalInputPixelsNumx(1024), 4 * 1024 - 3 * 100);
  EXPECT_EQ(array->GetTotalInputPixelsNumy(768), 2 * 768 - 50);
  EXPECT_EQ(array->GetStartingInputPixelX(2, 1024), 2 * 924);
  EXPECT_EQ(array->GetStartingInputPixelY(1, 768), 718);

  kvx::testing::ScopedSettings settings("UseColumnMajorOrder = 1\n");
  auto columns = kvx::MakeNew<kvx::OverlapMonitorArray>();
  columns->Copy(*array);
  EXPECT_EQ(columns->GetNumMonitorPerRow(), 4);
  EXPECT_EQ(columns->GetDisplaySignalYOverlap(), 50);
  EXPECT_EQ(columns->GetMonitorColumnPosition(5), 2);
  EXPECT_EQ(columns->GetMonitorRowPosition(5), 1);
  columns->Reset();
  EXPECT_EQ(columns->GetNumMonitorPerColumn(), -1);
  EXPECT_EQ(columns->GetDisplaySignalXOverlap(), 0);
}

TEST(OverlapMonitorArray, UnsetCountsAreNotDividedBy)
{
  kvx::testing::LogCapture log;
  auto array = kvx::MakeNew<kvx::OverlapMonitorArray>();
  EXPECT_EQ(array->GetMonitorColumnPosition(3), -1);
  EXPECT_EQ(array->GetMonitorRowPosition(3), -1);
  array->SetNumMonitorPerRow(0);
  EXPECT_EQ(array->GetMonitorRowPosition(3), -1);
  EXPECT_EQ(log.CountContaining("ERROR:"), 3);
}

namespace
{
// A 3840 x 1024 desktop of three monitors whose drawing area and pictures
// have the desktop's size.
kvx::SmartPointer<kvx::testing::MemoryDisplay> ThreeMonitorDisplay()
{
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0;
  int down = 0;
  display->AddClusterMonitor(0, 0, 3840, 1024, across, down);
  display->SetDrawingArea(3840, 1024);
  display->SetInputTexture(3840, 1024);
  return display;
}
} // namespace

TEST(Display, NewDisplayDefaults)
{
  kvx::testing::ScopedSettings settings("");
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  EXPECT_EQ(kvx::Display::ColorDepth, 3);
  EXPECT_EQ(display->GetShowInitialLineImage(), 1);
  EXPECT_EQ(display->GetInputTextureWidth(), 0);
  wchar_t text[] = L"x";
  unsigned char colour[3] = {1, 2, 3};
  EXPECT_EQ(display->DrawText(text, 0, 0, colour, 12), 0);
  std::ostringstream os;
  display->PrintSelf(os, kvx::Indent());
  EXPECT_TRUE(os.str().ends_with("Show Initial Line Image: 1\n"));
}

TEST(Display, InitialLineImageReachesTheDisplay)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("");
  auto display = ThreeMonitorDisplay();
  ASSERT_EQ(display->GetNumMonitorUsed(), 3);
  display->ShowInitialLineImage();
  ASSERT_EQ(display->Pushes, 1);
  EXPECT_EQ(display->PushX, 0u);
  EXPECT_EQ(display->PushY, 0u);
  ASSERT_EQ(display->PushWidth, 3840u);
  ASSERT_EQ(display->PushHeight, 1024u);
  EXPECT_EQ(log.CountContaining(": OverlapMonitorArray should be phased out."), 3);

  // Monitor 1 spans x 1280 ... 2559: the later lines overwrite the corners.
  EXPECT_EQ(display->Pixel(1280, 500), Left);
  EXPECT_EQ(display->Pixel(2559, 500), Right);
  EXPECT_EQ(display->Pixel(1800, 0), Top);
  EXPECT_EQ(display->Pixel(1800, 1023), Bottom);
  EXPECT_EQ(display->Pixel(1280, 0), Top);
  EXPECT_EQ(display->Pixel(2559, 1023), Bottom);
  EXPECT_EQ(display->Pixel(1279, 500), Right) << "monitor 0's right edge";
  EXPECT_EQ(display->Pixel(1800, 500), Black);
  EXPECT_EQ(display->Pixel(3839, 10), Right);
}

TEST(Display, InitialLineImageShowsTheSignalOverlap)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("");
  auto display = ThreeMonitorDisplay();
  display->GetMonitorArray()->SetDisplaySignalXOverlap(10);
  display->GetMonitorArray()->SetDisplaySignalYOverlap(4);
  display->ShowInitialLineImage();
  ASSERT_EQ(display->Pushes, 1);
  EXPECT_EQ(display->Pixel(1289, 500), Overlap);
  EXPECT_EQ(display->Pixel(2550, 500), Overlap);
  EXPECT_EQ(display->Pixel(1800, 3), Overlap);
  EXPECT_EQ(display->Pixel(1800, 1020), Overlap);
  EXPECT_EQ(display->Pixel(1288, 500), Black);
}

TEST(Display, InitialLineImageIsBlackWhenTheSizesDiffer)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("");
  auto display = ThreeMonitorDisplay();
  display->SetInputTexture(1024, 768);
  display->ShowInitialLineImage();
  ASSERT_EQ(display->Pushes, 1);
  ASSERT_EQ(display->PushWidth, 1024u);
  EXPECT_EQ(display->Pixels, std::vector<unsigned char>(1024 * 768 * 3, 0));

  // An empty texture gets its empty black image all the same, and the line.
  log.Clear();
  display->SetInputTexture(0, 0);
  display->ShowInitialLineImage();
  ASSERT_EQ(display->Pushes, 2);
  EXPECT_EQ(display->PushX, 0u);
  EXPECT_EQ(display->PushY, 0u);
  EXPECT_EQ(display->PushWidth, 0u);
  EXPECT_EQ(display->PushHeight, 0u);
  EXPECT_TRUE(display->Pixels.empty());
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxDisplay, "), 1) << log.Text();
}

TEST(Display, InitialLinesThroughDrawLine)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("");
  auto display = ThreeMonitorDisplay();
  display->GetMonitorArray()->SetDisplaySignalXOverlap(10);
  display->ShowInitialLineImageWithDrawLineCommands();
  EXPECT_EQ(display->Pushes, 0);
  ASSERT_EQ(display->Lines.size(), 3u * 6u);
  auto const &l = display->Lines;
  EXPECT_EQ((std::array<int, 4>{l[6].X0, l[6].Y0, l[6].X1, l[6].Y1}),
            (std::array<int, 4>{1280, 0, 1280, 1023}));
  EXPECT_EQ(l[6].Colour, Left);
  EXPECT_EQ(l[7].Colour, Right);
  EXPECT_EQ(l[8].Colour, Top);
  EXPECT_EQ(l[9].Colour, Bottom);
  EXPECT_EQ((std::array<int, 4>{l[10].X0, l[10].Y0, l[10].X1, l[10].Y1}),
            (std::array<int, 4>{1289, 0, 1289, 1023}));
  EXPECT_EQ(l[11].X0, 2550);
  EXPECT_EQ(l[11].Colour, Overlap);
  EXPECT_EQ(log.CountContaining(": OverlapMonitorArray should be phased out."), 3);
}

TEST(Display, MonitorPushGoesThroughTheFirstForm)
{
  kvx::testing::ScopedSettings settings("");
  auto display = ThreeMonitorDisplay();
  unsigned char pixels[2 * 2 * 3] = {};
  kvx::Display &base = *display;
  EXPECT_EQ(base.PushBytes(2, 4u, 6u, 6u, 8u, pixels), 0);
  EXPECT_EQ(display->PushX, 4u);
  EXPECT_EQ(display->PushWidth, 2u);
}
