#include "kvxRegionSelector.h"
#include "kvxDetectGrid.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticPictures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace
{
using kvx::testing::MakeRegion;
using Regions = kvx::Stack<kvx::ConnectedRegion>;

struct R
{
  unsigned size;
  unsigned brightness;
};

std::unique_ptr<Regions> MakeRegions(std::vector<R> const &list)
{
  auto r = std::make_unique<Regions>(4);
  for (size_t i = 0; i < list.size(); ++i)
  {
    r->Push(
        MakeRegion(float(10 * i), 5.0f, list[i].size, list[i].brightness, (unsigned short)(i + 1)));
  }
  return r;
}

kvx::SmartPointer<kvx::RegionSelector> MakeSelector(int number, int size, int brightness)
{
  auto s = kvx::MakeNew<kvx::RegionSelector>();
  s->SetExpectedNumber(number);
  s->SetExpectedSize(size);
  s->SetExpectedBrightness(brightness);
  return s;
}

std::vector<unsigned> Sizes(Regions const &r)
{
  std::vector<unsigned> out;
  for (int i = 0; i < r.GetNumElements(); ++i)
  {
    out.push_back(r[i].NumPixels);
  }
  return out;
}

// Exposes the protected size-gap rule.
class Probe : public kvx::RegionSelector
{
public:
  static Probe *New() { return new Probe; }
  unsigned Cut(Regions const &sorted, int smallestIndex, int selected, unsigned sizeLow)
  {
    TryReallyHardToGetAllSpots(sorted, sorted[smallestIndex], selected, sizeLow);
    return sizeLow;
  }
};

TEST(RegionSelector, BoundsAreInclusiveAndTheInputIsSorted)
{
  kvx::testing::LogCapture log;
  auto regions = MakeRegions({{225, 120}, {59, 200}, {60, 120}, {226, 200}, {100, 119}});
  auto s = MakeSelector(2, 100, 200);
  std::unique_ptr<Regions> picked(s->Select(regions.get()));
  // brightLow 120, size 60 .. 225.
  EXPECT_EQ(Sizes(*picked), (std::vector<unsigned>{60, 225}));
  EXPECT_EQ(Sizes(*regions), (std::vector<unsigned>{59, 60, 100, 225, 226}));
  EXPECT_FALSE(log.Contains("Retry"));
  EXPECT_TRUE(log.Contains(" selected "));
  EXPECT_TRUE(log.Contains("region bigger than sizethresh/10:"));
}

TEST(RegionSelector, UpperSizeLimitFollowsLargerSpots)
{
  kvx::testing::LogCapture log;
  // The first window is 60 .. 225 with a step of 16 and its high end at 209.
  auto regions = MakeRegions({{210, 200}, {230, 200}, {100, 200}});
  auto s = MakeSelector(5, 100, 200);
  std::unique_ptr<Regions> picked(s->Select(regions.get()));
  EXPECT_TRUE(log.Contains("New High Threshold is241"));
  EXPECT_TRUE(log.Contains("New High End of Range is225"));
  // 230 fits the widened window.
  EXPECT_NE(Sizes(*picked), std::vector<unsigned>{});
  bool has230 = false;
  for (unsigned v : Sizes(*picked))
  {
    has230 = has230 || v == 230;
  }
  EXPECT_TRUE(has230);
}

TEST(RegionSelector, NoExpectedSpotsNeverRetries)
{
  kvx::testing::LogCapture log;
  auto regions = MakeRegions({{10, 10}, {20, 20}});
  auto s = MakeSelector(0, 100, 200);
  std::unique_ptr<Regions> picked(s->Select(regions.get()));
  EXPECT_EQ(picked->GetNumElements(), 0);
  EXPECT_FALSE(log.Contains("Retry"));
  std::unique_ptr<Regions> none(s->Select(nullptr));
  EXPECT_EQ(none->GetNumElements(), 0);
  Regions empty(1);
  std::unique_ptr<Regions> fromEmpty(MakeSelector(4, 100, 200)->Select(&empty));
  EXPECT_EQ(fromEmpty->GetNumElements(), 0);
}

TEST(RegionSelector, RetryLowersBrightnessToItsFloor)
{
  kvx::testing::LogCapture log;
  // Spots of the right size getting dimmer, down to below a tenth of the
  // expected brightness (200, floor 20).
  std::vector<R> list;
  for (unsigned b : {110u, 95u, 80u, 66u, 54u, 44u, 36u, 29u, 23u, 20u, 19u})
  {
    list.push_back({100, b});
  }
  auto regions = MakeRegions(list);
  auto s = MakeSelector(12, 100, 200);
  std::unique_ptr<Regions> picked(s->Select(regions.get()));
  EXPECT_GE(log.CountContaining("Retry"), 2);
  EXPECT_TRUE(log.Contains("New Bright Low Threshold is"));
  bool has20 = false;
  for (int i = 0; i < picked->GetNumElements(); ++i)
  {
    EXPECT_GE((*picked)[i].AverageIntensity, 20u);
    has20 = has20 || (*picked)[i].AverageIntensity == 20u;
  }
  EXPECT_TRUE(has20);
  EXPECT_EQ(picked->GetNumElements(), 10);
}

TEST(RegionSelector, RetryRefillsLargestFirst)
{
  kvx::testing::LogCapture log;
  // Four fitting spots of ten: sizeLow drops to 80 per cent of the smallest
  // selected (70 -> 56), and the retry walks from the largest down.
  auto regions = MakeRegions({{70, 200}, {90, 200}, {110, 200}, {130, 200}, {57, 200}, {40, 200}});
  auto s = MakeSelector(10, 100, 200);
  std::unique_ptr<Regions> picked(s->Select(regions.get()));
  EXPECT_TRUE(log.Contains("Retry"));
  std::vector<unsigned> const sizes = Sizes(*picked);
  ASSERT_GE(sizes.size(), 5u);
  EXPECT_EQ(sizes[0], 130u);
  EXPECT_EQ(sizes[4], 57u);
}

TEST(RegionSelector, SizeGapRuleAtTheCut)
{
  auto p = kvx::MakeNew<Probe>();
  p->SetExpectedNumber(4);
  struct Case
  {
    std::vector<unsigned> sizes; // ascending
    int smallest;
    int selected;
    unsigned expected;
  } const cases[] = {
      // k = 2 + 1 - 4 < 0: unchanged.
      {{10, 20, 100, 110}, 2, 1, 56},
      // k = 0: the smallest region is more than a quarter of S.
      {{30, 90, 100, 110}, 1, 3, 30},
      {{20, 90, 100, 110}, 1, 3, 56},
      // k > 0: a gap of more than twice at the cut.
      {{5, 8, 40, 100, 110, 120}, 3, 3, 40},
      // k > 0, no gap, but the region at the cut is above half of S.
      {{5, 40, 60, 100, 110, 120}, 3, 3, 60},
      {{5, 30, 45, 100, 110, 120}, 3, 3, 56},
  };
  for (Case const &c : cases)
  {
    Regions sorted(8);
    for (size_t i = 0; i < c.sizes.size(); ++i)
    {
      sorted.Push(MakeRegion(float(i), 0, c.sizes[i]));
    }
    EXPECT_EQ(p->Cut(sorted, c.smallest, c.selected, 56), c.expected) << c.sizes[1];
  }
}

TEST(RegionSelector, DepictRegionsMarksCentres)
{
  auto image = kvx::testing::MakePicture(20, 10, 7, 0);
  Regions regions(4);
  regions.Push(MakeRegion(3.7f, 2.2f, 21));
  regions.Push(MakeRegion(10.0f, 5.0f, 500));
  regions.Push(MakeRegion(15.0f, 5.0f, 20));
  regions.Push(MakeRegion(50.0f, 5.0f, 500));
  kvx::RegionSelector::DepictRegions(image.Get(), &regions, 100);
  unsigned char const *a = image->GetPixel(3, 2);
  EXPECT_EQ(a[0], 255);
  EXPECT_EQ(a[1], 21 * 255 / 100);
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(image->GetPixel(10, 5)[1], 255);
  EXPECT_EQ(image->GetPixel(15, 5)[0], 7);
}

TEST(RegionSelector, PrintSelfLines)
{
  auto s = MakeSelector(12, 80, 300);
  std::ostringstream os;
  s->Print(os);
  EXPECT_NE(os.str().find("ExpectedNumber 12"), std::string::npos);
  EXPECT_NE(os.str().find("ExpectedSize 80"), std::string::npos);
  EXPECT_NE(os.str().find("ExpectedBrightness 300"), std::string::npos);
}

TEST(RegionSelector, PicksTheSpotsOfAPictureForGridDetection)
{
  kvx::testing::LogCapture log;
  kvx::testing::Tilt const tilt;
  auto picture = kvx::testing::MakePicture(420, 320, 12, 8, 21);
  int const white[3] = {230, 220, 235};
  std::vector<kvx::testing::Point> truth;
  for (int j = 0; j < 3; ++j)
  {
    for (int i = 0; i < 4; ++i)
    {
      truth.push_back(tilt(60.0 + 80.0 * i, 40.0 + 80.0 * j));
      kvx::testing::FillDisc(picture.Get(), truth.back().x, truth.back().y, 8.0, white, 10,
                             uint32_t(40 + i + 4 * j));
    }
  }
  // Dust and a large reflection.
  int const grey[3] = {160, 160, 160};
  kvx::testing::FillDisc(picture.Get(), 20, 300, 1.0, grey, 0, 3);
  kvx::testing::FillDisc(picture.Get(), 400, 20, 1.5, white, 0, 4);
  kvx::testing::FillConvex(picture.Get(), {{330, 250}, {400, 250}, {400, 300}, {330, 300}}, white,
                           5);
  kvx::testing::Blur(picture.Get());
  std::unique_ptr<Regions> regions(kvx::testing::BrightRegions(picture.Get(), 300));
  ASSERT_GT(regions->GetNumElements(), 12);
  auto s = MakeSelector(12, 200, 220);
  std::unique_ptr<Regions> spots(s->Select(regions.get()));
  ASSERT_EQ(spots->GetNumElements(), 12);
  auto g = kvx::MakeNew<kvx::DetectGrid>();
  g->SetRegions(spots.get());
  g->SetGridSize(4, 3);
  g->SetProjectionThreshold(100.0f);
  g->SetFailureThreshold(900.0f);
  ASSERT_EQ(g->Update(), 0);
  for (int i = 0; i < 12; ++i)
  {
    kvx::ConnectedRegion const &r = (*spots)[i];
    int const k = g->GetOutputSpot()->GetDataPointer()[i];
    ASSERT_GE(k, 0);
    EXPECT_LT(std::hypot(r.Center[0] - truth[size_t(k)].x, r.Center[1] - truth[size_t(k)].y), 1.0);
  }
}
} // namespace
