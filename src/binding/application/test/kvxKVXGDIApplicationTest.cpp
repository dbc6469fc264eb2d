#include "kvxKVXGDIApplication.h"
#include "kvxBindingTestInstallation.h"
#include "kvxCalibrationSequence.h"
#include "kvxDisplayManager.h"
#include "kvxEventually.h"
#include "kvxMemoryWindow.h"
#include "kvxWindowsGDIDisplay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace
{
using kvx::testing::BindingTestInstallation;

// Pixels of the window that are not black.
int LitPixels(kvx::platform::Window *window)
{
  auto *memory = dynamic_cast<kvx::platform::MemoryWindow *>(window);
  if (!memory)
  {
    return -1;
  }
  kvx::platform::Framebuffer &f = memory->GetContent();
  int lit = 0;
  for (int y = 0; y < f.GetHeight(); ++y)
  {
    for (int x = 0; x < f.GetWidth(); ++x)
    {
      uint8_t const *p = f.Pixel(x, y);
      lit += (p[0] | p[1] | p[2]) != 0 ? 1 : 0;
    }
  }
  return lit;
}

// A stand-in for the movie player that writes its arguments, one a line.
std::string RecordingPlayer(BindingTestInstallation const &installation)
{
  std::string const player = installation.File("bin/player");
  std::ofstream(player) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                        << installation.File("arguments.part") << "\nmv "
                        << installation.File("arguments.part") << " "
                        << installation.File("arguments") << "\n";
  chmod(player.c_str(), 0755);
  return player;
}

std::wstring Wide(std::string const &s)
{
  return std::wstring(s.begin(), s.end());
}

TEST(KVXGDIApplication, InitializeOnceAndNeverOnANullHandle)
{
  BindingTestInstallation installation;
  kvx::KVXGDIApplication app;
  EXPECT_EQ(app.Initialize(0), 1);
  EXPECT_EQ(app.UnsignedLongInitialize(0), 1);
  EXPECT_FALSE(app.IsInitialized());
  EXPECT_EQ(app.GetWindowsGDIDisplay(), nullptr) << "a null handle does nothing else";
  EXPECT_EQ(app.UnsignedLongInitialize(1), 0);
  kvx::WindowsGDIDisplay *display = app.GetWindowsGDIDisplay();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(app.GetCalibrationSequence()->GetDisplayManager()->GetDisplay(), display);
  EXPECT_EQ(app.Initialize(1), 0);
  EXPECT_EQ(app.GetWindowsGDIDisplay(), display) << "the second call does nothing";
  EXPECT_STREQ(app.GetClassName(), "KVXGDIApplication");
  app.Release();
  EXPECT_FALSE(app.IsInitialized());
  EXPECT_EQ(app.GetCalibrationSequence(), nullptr);
}

TEST(KVXGDIApplication, MoviePlayerGetsEachTextAsOneArgument)
{
  struct
  {
    char const *Settings;
    std::vector<std::string> Arguments;
  } const cases[] = {
      {"", {"a b; touch injected", "c $HOME"}},
      {"NetworkScreenType = 2\n", {"-monitor", "2", "a b; touch injected", "c $HOME"}},
  };
  for (auto const &c : cases)
  {
    BindingTestInstallation installation(c.Settings);
    kvx::KVXGDIApplication app;
    ASSERT_EQ(app.Initialize(1), 0);
    std::string const player = RecordingPlayer(installation);
    EXPECT_EQ(
        app.LaunchMoviePlayer(Wide(player), L"a b; touch injected", L"b is not used", L"c $HOME"),
        0);
    std::string const file = installation.File("arguments");
    ASSERT_TRUE(kvx::testing::Eventually([&] { return std::filesystem::exists(file); }));
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
    {
      lines.push_back(line);
    }
    EXPECT_EQ(lines, c.Arguments) << c.Settings;
    EXPECT_FALSE(std::filesystem::exists("injected"));
  }
}

TEST(KVXGDIApplication, MissingMoviePlayerStartsNothing)
{
  BindingTestInstallation installation;
  kvx::KVXGDIApplication app;
  ASSERT_EQ(app.Initialize(1), 0);
  EXPECT_EQ(app.LaunchMoviePlayer(Wide(installation.File("bin/no-player")), L"a", L"b", L"c"), 1);
  EXPECT_EQ(app.LaunchMoviePlayer(L"", L"a", L"b", L"c"), 1);
}

TEST(KVXGDIApplication, LocalDisplayTakesNoNetworkAddresses)
{
  BindingTestInstallation installation;
  kvx::KVXGDIApplication app;
  ASSERT_EQ(app.Initialize(1), 0);
  std::wstring addresses[] = {L"10.0.0.2", L""};
  EXPECT_EQ(app.SetNetworkAddresses(addresses), 1);
}

TEST(KVXGDIApplication, ReInitializeKeepsTheOldDisplayUnlessTheNewOneWorks)
{
  // A network display of a computer nobody answers for.
  BindingTestInstallation installation(
      "NetworkDisplayDNSAddresses = 127.0.0.1 127.0.0.254\nSlaveStartupDelay = 0\n");
  kvx::KVXGDIApplication app;
  ASSERT_EQ(app.Initialize(1), 0);
  kvx::WindowsGDIDisplay *old = app.GetWindowsGDIDisplay();
  EXPECT_EQ(app.ReInitialize(7), 1);
  EXPECT_EQ(app.GetWindowsGDIDisplay(), old);
  // A network display with no computers to show on fails to start.
  int const failed = app.ReInitialize(kvx::NetworkDisplayType);
  EXPECT_NE(failed, 0);
  ASSERT_EQ(app.GetWindowsGDIDisplay(), old);
  EXPECT_TRUE(old->InitializedP());
  EXPECT_EQ(app.GetCalibrationSequence()->GetDisplayManager()->GetDisplay(), old);

  EXPECT_EQ(app.ReInitialize(kvx::WindowsGDIDisplayType), 0);
  kvx::WindowsGDIDisplay *now = app.GetWindowsGDIDisplay();
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now, old);
  EXPECT_EQ(app.GetCalibrationSequence()->GetDisplayManager()->GetDisplay(), now);
}

TEST(KVXGDIApplication, PaintDrawsTheOverlayWhileEditingAndTheNumbersOnRequest)
{
  BindingTestInstallation installation;
  kvx::KVXGDIApplication app;
  ASSERT_EQ(app.Initialize(1), 0);
  app.SetMode(CalibrateSystem);
  app.Paint();
  EXPECT_EQ(LitPixels(app.GetWindow()), 0) << "calibrating: no overlay";
  // The monitors in use, as the sequence finds them when it begins.
  app.GetCalibrationSequence()->GetDisplayManager()->ResetDisplaysUsedInfo();
  app.GetCalibrationSequence()->GetDisplayManager()->ActivateUseOfComponentDisplaySubset();
  app.SetMode(CalibrateSystem | ShowDisplayIDs);
  app.Paint();
  EXPECT_GT(LitPixels(app.GetWindow()), 0) << "the projector numbers";

  app.SetMode(FillRegion);
  app.Paint();
  auto *memory = dynamic_cast<kvx::platform::MemoryWindow *>(app.GetWindow());
  ASSERT_NE(memory, nullptr);
  // The selected point 0 at (40, 40) in its colour (blue, green, red bytes).
  uint8_t const *p = memory->GetContent().Pixel(40, 40);
  EXPECT_EQ(p[0], 0x93);
  EXPECT_EQ(p[1], 0x14);
  EXPECT_EQ(p[2], 0xFF);
  uint8_t const *q = memory->GetContent().Pixel(600, 60);
  EXPECT_EQ(q[0], 0xFF) << "point 1's lower arm, in the colour of the others";
  EXPECT_EQ(q[1], 0x80);
  EXPECT_EQ(q[2], 0x80);
  uint8_t const *none = memory->GetContent().Pixel(640 - 40, 20);
  EXPECT_EQ(none[0] | none[1] | none[2], 0) << "no upper arm in the first row";
}

TEST(KVXGDIApplication, ShowGUIWaitEndsWhenTheSignalIsPosted)
{
  BindingTestInstallation installation;
  kvx::KVXGDIApplication app;
  std::thread poster(
      []
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kvx::KVXGDIApplication::PostShowGUISignal();
      });
  EXPECT_EQ(app.WaitForShowGUISignal(), 0);
  poster.join();
  kvx::KVXGDIApplication::PostShowGUISignal();
  EXPECT_EQ(app.WaitForShowGUISignal(), 0) << "a signal posted before the wait is kept";
}
} // namespace
