#include "kvxFramebuffer.h"
#include "kvxMemoryWindow.h"

#include <gtest/gtest.h>

#include <climits>

using kvx::platform::Framebuffer;

namespace
{
int CountColoured(Framebuffer const &fb)
{
  int n = 0;
  for (int y = 0; y < fb.GetHeight(); ++y)
  {
    for (int x = 0; x < fb.GetWidth(); ++x)
    {
      uint8_t const *p = fb.Pixel(x, y);
      n += (p[0] || p[1] || p[2]) ? 1 : 0;
    }
  }
  return n;
}
} // namespace

TEST(Framebuffer, LinesIncludeBothEndsAndClipSafely)
{
  Framebuffer fb(10, 10);
  uint8_t const red[3] = {0, 0, 255};
  fb.DrawLine(0, 0, 9, 9, red);
  EXPECT_EQ(CountColoured(fb), 10);
  EXPECT_EQ(fb.Pixel(9, 9)[2], 255);
  EXPECT_EQ(fb.Pixel(9, 9)[3], 255);
  fb.Fill(0, 0, 0, 255);
  fb.DrawLine(5, 5, 5, 5, red);
  EXPECT_EQ(CountColoured(fb), 1);
  // Far-off ends neither crash nor wrap around.
  fb.Fill(0, 0, 0, 255);
  fb.DrawLine(-1000, 3, 1000, 3, red);
  EXPECT_EQ(CountColoured(fb), 10);
  fb.DrawLine(INT_MIN, INT_MIN, INT_MIN + 5, INT_MIN, red);
  EXPECT_EQ(fb.Pixel(-1, 0), nullptr);
}

TEST(Framebuffer, TextIsDrawnInTheColourBelowItsTopLeft)
{
  Framebuffer fb(80, 60);
  fb.Fill(0, 0, 0, 255);
  uint8_t const green[3] = {10, 255, 10};
  ASSERT_EQ(fb.DrawText(L"18", 10, 5, green, 40), 0);
  int inside = 0;
  for (int y = 0; y < fb.GetHeight(); ++y)
  {
    for (int x = 0; x < fb.GetWidth(); ++x)
    {
      uint8_t const *p = fb.Pixel(x, y);
      if (p[1] == 255)
      {
        EXPECT_GE(x, 10);
        EXPECT_GE(y, 5);
        EXPECT_EQ(p[0], 10);
        ++inside;
      }
    }
  }
  EXPECT_GT(inside, 50);
}

TEST(Framebuffer, BlitClipsToTheTarget)
{
  Framebuffer small(4, 4);
  small.Fill(1, 2, 3, 4);
  Framebuffer fb(6, 6);
  fb.Blit(small, 4, -2);
  EXPECT_EQ(CountColoured(fb), 4);
  EXPECT_EQ(fb.Pixel(5, 1)[0], 1);
  EXPECT_EQ(fb.Pixel(5, 2)[0], 0);
}

TEST(MemoryWindow, FrameAndSurface)
{
  kvx::platform::MemoryWindow w({100, 50, 300, 150}, {2, 20, 2, 2});
  EXPECT_EQ(w.GetWindowRect(), (kvx::platform::Rect{98, 30, 302, 152}));
  ASSERT_NE(w.GetSurface(), nullptr);
  EXPECT_EQ(w.GetSurface()->GetWidth(), 200);
  w.SetHasSurface(false);
  EXPECT_EQ(w.GetSurface(), nullptr);
}
