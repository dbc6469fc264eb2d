#include "kvxArrayOfComponentsDisplay.h"

#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxGDILocalComponentDisplay.h"
#include "kvxNetworkComponentDisplay.h"
#include "kvxRecordingConnector.h"
#include "kvxTestArrayDisplay.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kvx::MonitorRect;
using kvx::SmartPointer;
using kvx::testing::RecordingComponent;
using kvx::testing::TestArrayDisplay;
using Strings = std::vector<std::string>;

namespace
{
int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

// A picture whose every pixel tells its position: (x mod 256, y mod 256, x / 256).
std::vector<unsigned char> Positions(int w, int h, int x0 = 0, int y0 = 0)
{
  std::vector<unsigned char> p(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      unsigned char *q = &p[(static_cast<size_t>(y) * w + x) * 3];
      q[0] = static_cast<unsigned char>((x0 + x) % 256);
      q[1] = static_cast<unsigned char>((y0 + y) % 256);
      q[2] = static_cast<unsigned char>((x0 + x) / 256);
    }
  }
  return p;
}

struct TwoMonitors : ::testing::Test
{
  TwoMonitors()
  {
    display = TestArrayDisplay::Make({{0, 0, 1024, 768}, {1024, 0, 2048, 768}});
    display->SetComponents({first, second});
  }
  std::shared_ptr<kvx::FakeClock> clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope clockScope{clock};
  SmartPointer<RecordingComponent> first = kvx::MakeNew<RecordingComponent>();
  SmartPointer<RecordingComponent> second = kvx::MakeNew<RecordingComponent>();
  SmartPointer<TestArrayDisplay> display;
};

using ArrayDisplay = TwoMonitors;
} // namespace

TEST_F(ArrayDisplay, AWholeScreenPushGivesEachComponentItsHalfThenFinishesAndWaits)
{
  kvx::testing::ScopedSettings settings("LocalDisplayDelay = 40\n");
  std::vector<unsigned char> picture = Positions(2048, 768);
  EXPECT_EQ(display->PushBytes(0, 0, 2048, 768, picture.data()), 0);

  EXPECT_EQ(first->Calls, Strings{"Push 0,0,1024,768"});
  EXPECT_EQ(second->Calls, Strings{"Push 0,0,1024,768"});
  EXPECT_EQ(first->Pictures[0], Positions(1024, 768, 0, 0));
  EXPECT_EQ(second->Pictures[0], Positions(1024, 768, 1024, 0));
  ASSERT_EQ(display->Finished.size(), 1u);
  EXPECT_EQ(display->Finished[0], (std::vector<kvx::ComponentDisplay *>{first, second}));
  EXPECT_EQ(clock->GetSleeps(), std::vector<int64_t>{40});
}

TEST_F(ArrayDisplay, APictureOnTheSecondMonitorReachesOnlyTheSecondComponentAtItsCorner)
{
  std::vector<unsigned char> picture = Positions(200, 100, 1100, 300);
  EXPECT_EQ(display->PushBytes(1100, 300, 1300, 400, picture.data()), 0);
  EXPECT_TRUE(first->Calls.empty());
  EXPECT_EQ(second->Calls, Strings{"Push 0,0,200,100"});
  EXPECT_EQ(second->Pictures[0], picture);
  ASSERT_EQ(display->Finished.size(), 1u);
  EXPECT_EQ(display->Finished[0], std::vector<kvx::ComponentDisplay *>{second});
}

TEST_F(ArrayDisplay, APictureAcrossTheEdgeIsCutAtIt)
{
  std::vector<unsigned char> picture = Positions(100, 50, 1000, 10);
  EXPECT_EQ(display->PushBytes(1000, 10, 1100, 60, picture.data()), 0);
  EXPECT_EQ(first->Calls, Strings{"Push 0,0,24,50"});
  EXPECT_EQ(second->Calls, Strings{"Push 0,0,76,50"});
  EXPECT_EQ(first->Pictures[0], Positions(24, 50, 1000, 10));
  EXPECT_EQ(second->Pictures[0], Positions(76, 50, 1024, 10));
}

TEST_F(ArrayDisplay, AFailingComponentEndsThePushWithoutFinishingOrWaiting)
{
  kvx::testing::ScopedSettings settings("LocalDisplayDelay = 40\n");
  second->PushResult = 107;
  std::vector<unsigned char> picture = Positions(2048, 768);
  EXPECT_EQ(display->PushBytes(0, 0, 2048, 768, picture.data()), 107);
  EXPECT_EQ(first->Calls.size(), 1u);
  EXPECT_TRUE(display->Finished.empty());
  EXPECT_EQ(clock->GetSleepCount(), 0);
}

TEST_F(ArrayDisplay, TheFinishingCodeIsThePushsAndSkipsTheDelay)
{
  kvx::testing::ScopedSettings settings("LocalDisplayDelay = 40\n");
  display->FinishedResult = 152;
  std::vector<unsigned char> picture = Positions(10, 10);
  EXPECT_EQ(display->PushBytes(0, 0, 10, 10, picture.data()), 152);
  EXPECT_EQ(clock->GetSleepCount(), 0);
}

TEST_F(ArrayDisplay, ABadRectangleOrMissingPixelsAreRefused)
{
  std::vector<unsigned char> picture = Positions(10, 10);
  EXPECT_EQ(Plain(display->PushBytes(10, 0, 0, 10, picture.data())), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(Plain(display->PushBytes(0, 0, 10, 10, nullptr)), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(Plain(display->PullBytes(0, 10, 10, 0, picture.data())), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(Plain(display->PushBytes(0, 0, 0, 10, 10, nullptr)), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(first->Calls.empty());
  EXPECT_TRUE(display->Finished.empty());
}

TEST_F(ArrayDisplay, AOneMonitorPushHandsThePictureOnAsItIsWithoutDelay)
{
  kvx::testing::ScopedSettings settings("LocalDisplayDelay = 40\n");
  std::vector<unsigned char> picture = Positions(30, 20);
  EXPECT_EQ(display->PushBytes(1, 500, 500, 530, 520, picture.data()), 0);
  EXPECT_TRUE(first->Calls.empty());
  EXPECT_EQ(second->Calls, Strings{"Push 0,0,30,20"});
  EXPECT_EQ(second->Pictures[0], picture);
  ASSERT_EQ(display->Finished.size(), 1u);
  EXPECT_EQ(display->Finished[0], std::vector<kvx::ComponentDisplay *>{second});
  EXPECT_EQ(clock->GetSleepCount(), 0);

  EXPECT_EQ(Plain(display->PushBytes(2, 0, 0, 30, 20, picture.data())),
            kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(Plain(display->PushBytes(-1, 0, 0, 30, 20, picture.data())),
            kvx::KVX_INVALID_PARAMETERS);
  second->PushResult = 105;
  EXPECT_EQ(display->PushBytes(1, 0, 0, 30, 20, picture.data()), 105);
  EXPECT_EQ(display->Finished.size(), 1u);
}

TEST_F(ArrayDisplay, TextOnTheSharedEdgeReachesBothMonitors)
{
  unsigned char colour[3] = {1, 2, 3};
  wchar_t text[] = L"edge";
  EXPECT_EQ(display->DrawText(text, 1024, 100, colour, 24), 0);
  EXPECT_EQ(first->Calls, Strings{"Text 1024,100 4 24"});
  EXPECT_EQ(second->Calls, Strings{"Text 0,100 4 24"});

  EXPECT_EQ(display->DrawText(text, 1500, 768, colour, 12), 0);
  EXPECT_EQ(second->Calls.back(), "Text 476,768 4 12");
  EXPECT_EQ(display->DrawText(text, 1500, 769, colour, 12), 0);
  EXPECT_EQ(display->DrawText(nullptr, 10, 10, colour, 12), 0);
  EXPECT_EQ(first->Calls.size(), 1u);
  EXPECT_EQ(second->Calls.size(), 2u);
}

TEST_F(ArrayDisplay, LinesSkipMonitorsTheyCannotTouchAndStayUnclipped)
{
  unsigned char colour[3] = {9, 8, 7};
  EXPECT_EQ(display->DrawLine(10, 10, 500, 10, colour), 0);
  EXPECT_EQ(first->Calls, Strings{"Line 10,10,500,10 (9,8,7)"});
  EXPECT_TRUE(second->Calls.empty());

  EXPECT_EQ(display->DrawLine(1000, -50, 1100, 900, colour), 0);
  EXPECT_EQ(first->Calls.back(), "Line 1000,-50,1100,900 (9,8,7)");
  EXPECT_EQ(second->Calls, Strings{"Line -24,-50,76,900 (9,8,7)"});

  // Both ends below the monitors.
  EXPECT_EQ(display->DrawLine(0, 768, 2047, 800, colour), 0);
  EXPECT_EQ(first->Calls.size(), 2u);
  EXPECT_EQ(second->Calls.size(), 1u);
}

TEST_F(ArrayDisplay, ReadingBackLeavesWhatNoMonitorCovers)
{
  first->PullValue = 11;
  second->PullValue = 22;
  std::vector<unsigned char> buffer(100 * 100 * 3, 99);
  EXPECT_EQ(display->PullBytes(1000, 700, 1100, 800, buffer.data()), 0);
  EXPECT_EQ(first->Calls, Strings{"Pull 0,0,1024,768"});
  EXPECT_EQ(second->Calls, Strings{"Pull 0,0,1024,768"});
  auto at = [&](int x, int y) { return buffer[(static_cast<size_t>(y) * 100 + x) * 3]; };
  EXPECT_EQ(at(0, 0), 11);
  EXPECT_EQ(at(23, 67), 11);
  EXPECT_EQ(at(24, 0), 22);
  EXPECT_EQ(at(99, 67), 22);
  EXPECT_EQ(at(0, 68), 99);
  EXPECT_EQ(at(99, 99), 99);

  second->PullResult = 153;
  EXPECT_EQ(display->PullBytes(1000, 700, 1100, 800, buffer.data()), 153);
}

TEST_F(ArrayDisplay, TheInitialLineImageOutlinesEveryMonitorWithItsOverlaps)
{
  kvx::testing::ScopedSettings settings("DisplaySignalXOverlap = 20\n");
  display->ClassInitialize();
  EXPECT_EQ(display->Clear(), 0);
  Strings const expected = {
      "Clear",
      "Line 0,0,0,767 (0,0,255)",
      "Line 1023,0,1023,767 (0,255,0)",
      "Line 0,0,1023,0 (255,255,0)",
      "Line 0,767,1023,767 (0,255,255)",
      "Line 19,0,19,767 (128,50,50)",
      "Line 1004,0,1004,767 (128,50,50)",
  };
  EXPECT_EQ(first->Calls, expected);
  EXPECT_EQ(second->Calls, expected);
}

TEST_F(ArrayDisplay, NoLineImageUnlessTheDrawingAreaHasTheTexturesSize)
{
  display->SetDrawingArea(2048, 700);
  EXPECT_EQ(display->Clear(), 0);
  EXPECT_EQ(first->Calls, Strings{"Clear"});
  display->SetDrawingArea(2048, 768);
  display->SetShowInitialLineImage(0);
  EXPECT_EQ(display->Clear(), 0);
  EXPECT_EQ(first->Calls, (Strings{"Clear", "Clear"}));
}

TEST_F(ArrayDisplay, ClearingStopsAtTheFirstNegativeCodeAndElseGivesTheLast)
{
  first->ClearResult = -3;
  EXPECT_EQ(display->Clear(), -3);
  EXPECT_TRUE(second->Calls.empty());
  EXPECT_TRUE(first->CallsOf("Line").empty());

  first->ClearResult = 4;
  second->ClearResult = 7;
  EXPECT_EQ(display->Clear(), 7);
  first->ClearResult = 0;
  second->ClearResult = 0;
  EXPECT_EQ(display->Clear(), 0);
}

TEST_F(ArrayDisplay, TheSettingsAreReadAndThePhaseOutNoticeLoggedEveryTime)
{
  kvx::testing::ScopedSettings settings("DisplaySignalXOverlap = 7\nDisplaySignalYOverlap = -4\n"
                                        "NumMonitorPerRow = 3\nClearOnSetArrayToBeUsed = 0\n");
  kvx::testing::LogCapture log;
  display->ClassInitialize();
  display->ClassInitialize();
  EXPECT_EQ(
      log.CountContaining(
          "ERROR:.\\kvxArrayOfComponentsDisplay, 64: OverlapMonitorArray should be phased out."),
      2);
  EXPECT_EQ(display->GetMonitorArray()->GetDisplaySignalXOverlap(), 7);
  EXPECT_EQ(display->GetMonitorArray()->GetDisplaySignalYOverlap(), -4);
  EXPECT_EQ(display->GetMonitorArray()->GetNumMonitorPerRow(), 3);
  EXPECT_FALSE(display->GetClearOnSetArrayToBeUsed());
}

TEST(ArrayDisplayMonitors, ChoosingMonitorsKeepsTheFlaggedComponentsAndClearsAll)
{
  auto display =
      TestArrayDisplay::Make({{0, 0, 1024, 768}, {1024, 0, 2048, 768}, {2048, 0, 3072, 768}});
  auto a = kvx::MakeNew<RecordingComponent>();
  auto b = kvx::MakeNew<RecordingComponent>();
  auto c = kvx::MakeNew<RecordingComponent>();
  display->SetComponents({a, b, c});
  int const flags[] = {1, 0, 1};
  display->SetDisplaysToBeUsed(3, flags);
  EXPECT_EQ(display->GetUsedComponents(), (std::vector<kvx::ComponentDisplay *>{a, c}));
  EXPECT_EQ(display->GetNumMonitorUsed(), 2);
  for (auto *component : {a.Get(), b.Get(), c.Get()})
  {
    EXPECT_EQ(component->Calls, Strings{"Clear"});
  }
  // Every list holds a reference.
  EXPECT_EQ(a->GetReferenceCount(), 3);
  EXPECT_EQ(b->GetReferenceCount(), 2);

  // A push now reaches the first and third monitors only.
  std::vector<unsigned char> picture = Positions(3072, 768);
  EXPECT_EQ(display->PushBytes(0, 0, 3072, 768, picture.data()), 0);
  EXPECT_EQ(c->Pictures.at(0), Positions(1024, 768, 2048, 0));
  EXPECT_TRUE(b->CallsOf("Push").empty());

  // The line image still outlines every monitor that could be used.
  EXPECT_EQ(display->Clear(), 0);
  EXPECT_EQ(b->CallsOf("Line").size(), 4u);

  // A count that does not match the monitors changes nothing.
  int const two[] = {0, 1};
  display->SetDisplaysToBeUsed(2, two);
  EXPECT_EQ(display->GetUsedComponents(), (std::vector<kvx::ComponentDisplay *>{a, c}));

  int const middle[] = {0, 1, 0};
  display->SetDisplaysToBeUsed(3, middle);
  EXPECT_EQ(display->GetUsedComponents(), std::vector<kvx::ComponentDisplay *>{b});
  EXPECT_EQ(a->GetReferenceCount(), 2);
}

TEST(ArrayDisplayMonitors, WithoutClearOnSetNothingIsCleared)
{
  kvx::testing::ScopedSettings settings("ClearOnSetArrayToBeUsed = 0\n");
  auto display = TestArrayDisplay::Make({{0, 0, 1024, 768}, {1024, 0, 2048, 768}});
  display->ClassInitialize();
  auto a = kvx::MakeNew<RecordingComponent>();
  auto b = kvx::MakeNew<RecordingComponent>();
  display->SetComponents({a, b});
  int const flags[] = {0, 1};
  display->SetDisplaysToBeUsed(2, flags);
  EXPECT_TRUE(a->Calls.empty());
  EXPECT_TRUE(b->Calls.empty());
}

TEST(ArrayDisplayLifetime, ComponentsDoNotKeepAnUnheldDisplayAlive)
{
  auto kept = kvx::MakeNew<RecordingComponent>();
  {
    auto display = TestArrayDisplay::Make({{0, 0, 1024, 768}, {1024, 0, 2048, 768}});
    display->SetComponents({kvx::MakeNew<RecordingComponent>(), kept});
    EXPECT_EQ(display->GetReferenceCount(), 3);
  }
  // The display lives on only through the component still held.
  ASSERT_NE(kept->GetDisplay(), nullptr);
  EXPECT_EQ(kept->GetDisplay()->GetReferenceCount(), 1);
  EXPECT_EQ(kept->GetReferenceCount(), 1);
}

TEST(ArrayDisplayLocal, TheLocalDisplayAnswersTheLocalWindowSizeAndTakesTheOverlaps)
{
  auto display = TestArrayDisplay::Make({{0, 0, 1024, 768}});
  int l = 1, t = 1, r = 1, b = 1;
  display->GetFullWindowSizeLocalMachine(l, t, r, b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{0, 0, 0, 0}));

  ASSERT_EQ(display->MakeLocalDisplay(1024, 768), 0);
  display->GetFullWindowSizeLocalMachine(l, t, r, b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{0, 0, 1024, 768}));

  display->GetMonitorArray()->SetDisplaySignalXOverlap(12);
  display->GetMonitorArray()->SetNumMonitorPerRow(2);
  display->SetShowInitialLineImage(0);
  display->SetComponents({kvx::MakeNew<RecordingComponent>()});
  EXPECT_EQ(display->Clear(), 0);
  EXPECT_EQ(display->GetLocalDisplay()->GetMonitorArray()->GetDisplaySignalXOverlap(), 12);
  EXPECT_EQ(display->GetLocalDisplay()->GetMonitorArray()->GetNumMonitorPerRow(), 2);
  EXPECT_EQ(display->GetLocalDisplay()->GetShowInitialLineImage(), 0);
}

// A local monitor beside a remote one: the local half lands in the local
// display's picture, the remote half goes to the connector.
TEST(ArrayDisplayLocal, ALocalAndARemoteMonitorShareAPush)
{
  auto display = TestArrayDisplay::Make({{0, 0, 1024, 768}, {1024, 0, 2048, 768}});
  ASSERT_EQ(display->MakeLocalDisplay(1024, 768), 0);
  auto connector = kvx::MakeNew<kvx::testing::RecordingConnector>();
  display->SetConnector(connector);
  auto local = kvx::MakeNew<kvx::GDILocalComponentDisplay>();
  local->SetBitmapOffsets(0, 0);
  auto remote = kvx::MakeNew<kvx::NetworkComponentDisplay>();
  remote->SetDNSAddress("10.0.0.5");
  remote->SetBitmapOffsets(0, 0);
  display->SetComponents({local, remote});

  std::vector<unsigned char> picture = Positions(2048, 768);
  EXPECT_EQ(display->PushBytes(0, 0, 2048, 768, picture.data()), 0);
  EXPECT_EQ(connector->Calls, Strings{"Send 10.0.0.5 1024x768 0,0,1024,768"});
  EXPECT_EQ(connector->Pictures.at(0), Positions(1024, 768, 1024, 0));
  std::vector<unsigned char> shown(1024 * 768 * 3);
  EXPECT_EQ(display->GetLocalDisplay()->PullBytes(0, 0, 1024, 768, shown.data()), 0);
  EXPECT_EQ(shown, Positions(1024, 768));

  // The message goes through the array's text cutting, to the remote screen.
  display->DisplayMessage("Hello", 1100, 30);
  EXPECT_EQ(display->Render(display->GetWindow()), 0);
  EXPECT_EQ(connector->Calls.back(), "Text 10.0.0.5 76,30 Hello 24");
}
