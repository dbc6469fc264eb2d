#include "kvxProjectorColorBalanceImageHelper.h"

#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace kvx
{
namespace
{
using Helper = ProjectorColorBalanceImageHelper;

std::array<int, 3> Colour(Helper const &h, int x, int y)
{
  unsigned char const *p = h.GetColorImage()->GetPixel(x, y);
  return {p[0], p[1], p[2]};
}

int Label(Helper const &h, int x, int y)
{
  return *h.GetLabelImage()->GetPixel(x, y);
}

TEST(ProjectorColorBalanceImageHelper, BorderCellsAndStripsFollowTheStepFraction)
{
  testing::ScopedTempDirectory temp;
  auto h = MakeNew<Helper>();
  ASSERT_EQ(h->SetRegion(1024, 768, 0, 0, 1024, 768), 0);
  h->SetColors(1, 255);
  EXPECT_EQ(h->DrawRegions(17, 1), 0);
  std::array<int, 3> const grey{255, 255, 255};
  // gx 205, gy 154, t 205: columns [0, 205), [205, 820), [820, 1024).
  EXPECT_EQ(Colour(*h, 204, 400), grey);
  EXPECT_EQ(Colour(*h, 205, 400), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Colour(*h, 409, 400), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Colour(*h, 410, 400), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(Colour(*h, 615, 400), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(Colour(*h, 819, 400), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(Colour(*h, 820, 400), grey);
  EXPECT_EQ(Colour(*h, 500, 153), grey);
  EXPECT_EQ(Colour(*h, 500, 614), grey);
  // Labels 17 to 24 in reading order, each cell without its outer 2 pixels.
  EXPECT_EQ(Label(*h, 1, 1), 0);
  EXPECT_EQ(Label(*h, 2, 2), 17);
  EXPECT_EQ(Label(*h, 202, 151), 17);
  EXPECT_EQ(Label(*h, 203, 151), 0);
  EXPECT_EQ(Label(*h, 500, 50), 18);
  EXPECT_EQ(Label(*h, 900, 50), 19);
  EXPECT_EQ(Label(*h, 50, 400), 20);
  EXPECT_EQ(Label(*h, 900, 400), 21);
  EXPECT_EQ(Label(*h, 50, 700), 22);
  EXPECT_EQ(Label(*h, 500, 700), 23);
  EXPECT_EQ(Label(*h, 900, 700), 24);
  EXPECT_EQ(Label(*h, 500, 400), 0);
}

TEST(ProjectorColorBalanceImageHelper, FractionalRegionIsTruncatedAndCellsAreClipped)
{
  testing::ScopedTempDirectory temp;
  auto h = MakeNew<Helper>();
  ASSERT_EQ(h->SetRegion(1024, 768, 10.7f, 20.2f, 1000.9f, 700.5f), 0);
  h->SetColors(1, 255);
  h->DrawRegions(1, 1);
  // gx 198, t 198: columns [10, 208), [208, 802), [802, 1000).
  EXPECT_EQ(Colour(*h, 9, 100), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(Colour(*h, 10, 100), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(Colour(*h, 208, 300), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(Colour(*h, 802, 300), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(Colour(*h, 1000, 300), (std::array<int, 3>{0, 0, 0}));

  // A region reaching past the monitor draws what lies on it.
  ASSERT_EQ(h->SetRegion(100, 100, -50, 0, 100, 100), 0);
  h->DrawRegions(1, 1);
  EXPECT_EQ(Colour(*h, 0, 10), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(Colour(*h, 0, 50), (std::array<int, 3>{255, 0, 0}));
}

TEST(ProjectorColorBalanceImageHelper, ColoursFollowTheDisplaysOrder)
{
  auto h = MakeNew<Helper>();
  h->SetColors(2, 200);
  std::array<std::array<int, 3>, 4> const expected{
      {{0, 0, 200}, {0, 200, 0}, {200, 0, 0}, {200, 200, 200}}};
  for (int k = 0; k < 4; ++k)
  {
    unsigned char const *c = h->GetColor(k);
    EXPECT_EQ((std::array<int, 3>{c[0], c[1], c[2]}), expected[size_t(k)]) << k;
  }
}
} // namespace
} // namespace kvx
