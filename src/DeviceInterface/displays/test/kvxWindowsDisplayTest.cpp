#include "kvxWindowsGDIDisplay.h"

#include "kvxDisplayTestSupport.h"
#include "kvxMemoryWindow.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using kvx::platform::MemoryWindow;
using kvx::platform::Rect;
using kvx::testing::Monitor;
using kvx::testing::ScopedMonitors;

namespace
{
// Reaches the layout steps the display base keeps protected.
class LayoutDisplay : public kvx::WindowsGDIDisplay
{
public:
  static LayoutDisplay *New() { return new LayoutDisplay; }
  void SetJoin(bool on) { m_JoinMonitorsIntoClusters = on; }
  void Layout(Rect *area) { this->WindowsDisplay::SetMonitorCoordinates(area); }
};

Rect Used(kvx::Display *d, int i)
{
  Rect r;
  d->GetGlobalMonitorCoordinates(i, r.left, r.top, r.right, r.bottom);
  return r;
}
} // namespace

TEST(WindowsDisplay, MonitorsOfOneCardJoinIntoOneCluster)
{
  ScopedMonitors monitors({Monitor(0, 0, 1280, 1024, "PCI\\VEN_10DE\\0000"),
                           Monitor(1280, 0, 2560, 1024, "PCI\\VEN_10DE\\0001")});
  for (bool join : {true, false})
  {
    auto d = kvx::MakeNew<LayoutDisplay>();
    d->SetJoin(join);
    kvx::testing::LogCapture log;
    d->Layout(nullptr);
    EXPECT_EQ(d->GetNumClusterMonitor(), join ? 1u : 2u);
    EXPECT_EQ(log.Contains("Multiple Monitor on a Card!"), join);
    ASSERT_EQ(d->GetNumMonitorUsed(), 2);
    EXPECT_EQ(Used(d, 0), (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(Used(d, 1), (Rect{1280, 0, 2560, 1024}));
    if (join)
    {
      Rect box;
      d->GetClusterMonitorBoundingBox(0, box.left, box.top, box.right, box.bottom);
      EXPECT_EQ(box, (Rect{0, 0, 2560, 1024}));
    }
  }
}

TEST(WindowsDisplay, JoinedRectangleIsABoundingBoxEvenWithAGap)
{
  ScopedMonitors monitors(
      {Monitor(0, 0, 1280, 1024, "PCI\\A\\0"), Monitor(2560, 0, 3840, 1024, "PCI\\A\\1")});
  auto d = kvx::MakeNew<LayoutDisplay>();
  d->SetJoin(true);
  d->Layout(nullptr);
  ASSERT_EQ(d->GetNumClusterMonitor(), 1u);
  Rect box;
  d->GetClusterMonitorBoundingBox(0, box.left, box.top, box.right, box.bottom);
  EXPECT_EQ(box, (Rect{0, 0, 3840, 1024}));
}

TEST(WindowsDisplay, WindowOverTheWholeDesktopKeepsNegativeCoordinates)
{
  ScopedMonitors monitors(
      {Monitor(-1280, 0, 0, 1024, "PCI\\A\\0"), Monitor(0, 0, 1280, 1024, "PCI\\B\\0")});
  MemoryWindow window({-1280, 0, 1280, 1024});
  auto d = kvx::MakeNew<LayoutDisplay>();
  d->SetWindowHandle(&window);
  d->SetMonitorCoordinates();
  EXPECT_EQ(d->GetWidth(), 2560u);
  EXPECT_EQ(d->GetHeight(), 1024u);
  ASSERT_EQ(d->GetNumMonitorUsed(), 2);
  EXPECT_EQ(Used(d, 0), (Rect{-1280, 0, 0, 1024}));
}

TEST(WindowsDisplay, WindowOverTheRightMonitorDropsTheLeftOne)
{
  ScopedMonitors monitors(
      {Monitor(0, 0, 1280, 1024, "PCI\\A\\0"), Monitor(1280, 0, 2560, 1024, "PCI\\B\\0")});
  // A framed window: the frame must not move the draw area.
  MemoryWindow window({1280, 0, 2560, 1024}, {8, 31, 8, 8});
  auto d = kvx::MakeNew<LayoutDisplay>();
  d->SetWindowHandle(&window);
  d->SetMonitorCoordinates();
  EXPECT_EQ(d->GetWidth(), 1280u);
  ASSERT_EQ(d->GetNumMonitorUsed(), 1);
  EXPECT_EQ(Used(d, 0), (Rect{0, 0, 1280, 1024}));
}

TEST(WindowsDisplay, FailedMonitorInfoEndsTheEnumeration)
{
  ScopedMonitors monitors({Monitor(0, 0, 1280, 1024, "PCI\\A\\0"),
                           Monitor(1280, 0, 2560, 1024, "PCI\\B\\0", true),
                           Monitor(2560, 0, 3840, 1024, "PCI\\C\\0")});
  kvx::testing::LogCapture log;
  auto d = kvx::MakeNew<LayoutDisplay>();
  d->Layout(nullptr);
  EXPECT_TRUE(log.Contains("Could not Get Monitor Info using GetMonitorInfo"));
  ASSERT_EQ(d->GetNumMonitorUsed(), 1);
  EXPECT_EQ(Used(d, 0), (Rect{0, 0, 1280, 1024}));
}

TEST(WindowsDisplay, NoMonitorsAndNoWindowLeaveAnEmptyLayout)
{
  ScopedMonitors monitors({});
  auto d = kvx::MakeNew<LayoutDisplay>();
  d->SetMonitorCoordinates();
  EXPECT_EQ(d->GetNumMonitorUsed(), 0);
  EXPECT_EQ(d->GetWidth(), 0u);
}
