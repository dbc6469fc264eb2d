#include "kvxMonitors.h"

#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using kvx::platform::MonitorInfo;
using kvx::platform::Monitors;
using kvx::platform::Rect;

TEST(Monitors, TestListIsTheDesktop)
{
  Monitors::SetTestList({{{-1280, 0, 0, 1024}, "left", "PCI\\card\\0001", false},
                         {{0, 0, 1920, 1080}, "main", "PCI\\card\\0000", false}});
  EXPECT_EQ(Monitors::GetSource(), Monitors::Source::Test);
  EXPECT_EQ(Monitors::Count(), 2);
  EXPECT_EQ(Monitors::VirtualDesktop(), (Rect{-1280, 0, 1920, 1080}));
  Monitors::ClearTestList();
}

TEST(Monitors, WithoutADisplayTheSettingNamesThem)
{
  // No display here: the list comes from the setting.
  char const *display = std::getenv("DISPLAY");
  std::string const saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  kvx::testing::ScopedSettings settings(
      "DesktopMonitors = 0 0 1280 1024 GPU\\A\\0 1280 0 2560 1024 GPU\\A\\1 7 8\n");
  std::vector<MonitorInfo> const list = Monitors::List();
  if (display)
  {
    setenv("DISPLAY", saved.c_str(), 1);
  }
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].rect, (Rect{1280, 0, 2560, 1024}));
  EXPECT_EQ(list[1].deviceKey, "GPU\\A\\1");
}
