#include "kvxColorValueCounts.h"
#include "kvxFillInHolesInPlace.h"
#include "kvxHistogram.h"
#include "kvxImageMaskHelpers.h"
#include "kvxImageToImageFilter.h"
#include "kvxSmartPointer.h"
#include "kvxSobelImage.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
using Mono = kvx::Data2D<unsigned char, 1>;
using Color = kvx::Data2D<unsigned char, 3>;
using Labels = kvx::MonochromeImage<unsigned short>;

template <class TImage> kvx::SmartPointer<TImage> MakeImage(int w, int h, std::vector<int> v = {})
{
  auto image = kvx::MakeNew<TImage>();
  image->SetWidth(w);
  image->SetHeight(h);
  EXPECT_EQ(image->Allocate(), 0);
  image->Zero();
  for (size_t i = 0; i < v.size(); ++i)
  {
    image->GetDataPointer()[i] =
        (typename std::remove_reference_t<decltype(*image->GetDataPointer())>)v[i];
  }
  return image;
}

template <class TImage> std::vector<int> Values(TImage const *image)
{
  return std::vector<int>(image->GetDataPointer(),
                          image->GetDataPointer() + image->GetNumElements());
}

std::vector<int> Fill(std::vector<int> const &v, int w, int h, int longest)
{
  auto image = MakeImage<Mono>(w, h, v);
  auto f = kvx::MakeNew<kvx::FillInHolesInPlace<Mono>>();
  f->SetImage(image.Get());
  f->SetMaxImperfectionSize(longest);
  f->Update();
  return Values(image.Get());
}
// One pass over the rows and then one over the columns, written plainly.
std::vector<int> FilledPlainly(std::vector<int> want, int w, int h, int longest)
{
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0, last = -1; x < w; ++x)
    {
      int &p = want[size_t(y * w + x)];
      if (p == 0)
      {
        continue;
      }
      if (last >= 0 && x - last - 1 > 0 && x - last - 1 <= longest)
      {
        std::fill(&want[size_t(y * w + last + 1)], &p, p);
      }
      last = x;
    }
  }
  for (int x = 0; x < w; ++x)
  {
    for (int y = 0, last = -1; y < h; ++y)
    {
      int const p = want[size_t(y * w + x)];
      if (p == 0)
      {
        continue;
      }
      if (last >= 0 && y - last - 1 > 0 && y - last - 1 <= longest)
      {
        for (int k = last + 1; k < y; ++k)
        {
          want[size_t(k * w + x)] = p;
        }
      }
      last = y;
    }
  }
  return want;
}
} // namespace

TEST(ImageSource, OutputAndInputAreNeverNullAndAreCounted)
{
  auto filter = kvx::MakeNew<kvx::ImageToImageFilter<Mono, Mono>>();
  ASSERT_NE(filter->GetOutput(), nullptr);
  ASSERT_NE(filter->GetInput(), nullptr);
  EXPECT_EQ(filter->GetOutput()->GetWidth(), 0);
  auto image = MakeImage<Mono>(3, 2);
  filter->SetInput(image.Get());
  EXPECT_EQ(image->GetReferenceCount(), 2);
  filter->SetInput(image.Get());
  EXPECT_EQ(image->GetReferenceCount(), 2);
  EXPECT_EQ(filter->SetOutputImageSizeToInputImageSize(), 0);
  EXPECT_EQ(filter->GetOutput()->GetNumElements(), 6u);
  std::ostringstream os;
  filter->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Output Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("Input:  Not Null"), std::string::npos);
  EXPECT_STREQ(filter->GetClassName(), "ImageToImageFilter");
  filter.Reset();
  EXPECT_EQ(image->GetReferenceCount(), 1);
}

TEST(ImageSource, ImpossibleSizeGives89AndNoPixels)
{
  auto source = kvx::MakeNew<kvx::ImageSource<Color>>();
  EXPECT_EQ(source->SetOutputImageSize(100000, 100000), kvx::KVX_FAILED_TO_ALLOCATE_MEMORY);
  EXPECT_EQ(source->GetOutput()->GetDataPointer(), nullptr);
  EXPECT_STREQ(source->GetClassName(), "ImageSource");
}

TEST(SobelImage, UniformColourGivesNoGradient)
{
  auto image = MakeImage<Color>(6, 5);
  image->Fill(77);
  auto s = kvx::MakeNew<kvx::SobelImage<Color, Mono>>();
  s->SetInput(image.Get());
  s->SetOutputImageSizeToInputImageSize();
  s->GetOutput()->Fill(9);
  s->Update();
  EXPECT_EQ(Values(s->GetOutput()), std::vector<int>(30, 0));
}

TEST(SobelImage, StepEdgeInsideTheBoxOnly)
{
  // Left half black, right half white in all three channels: gx = 4 * 255
  // per channel next to the edge, sqrt(3) * 1020 / 24 = 73.6 -> 74.
  int const w = 6, h = 4;
  auto image = MakeImage<Color>(w, h);
  for (int y = 0; y < h; ++y)
  {
    for (int x = 3; x < w; ++x)
    {
      for (int c = 0; c < 3; ++c)
      {
        image->GetDataPointer()[(y * w + x) * 3 + c] = 255;
      }
    }
  }
  auto s = kvx::MakeNew<kvx::SobelImage<Color, Mono>>();
  s->SetInput(image.Get());
  s->SetOutputImageSizeToInputImageSize();
  s->Update();
  std::vector<int> const row1(s->GetOutput()->GetDataPointer() + w,
                              s->GetOutput()->GetDataPointer() + 2 * w);
  EXPECT_EQ(row1, (std::vector<int>{0, 0, 74, 74, 0, 0}));
  EXPECT_EQ(s->GetOutput()->GetDataPointer()[2], 0); // outermost row never computed
  s->SetBox(3, -1, -1, -1);
  s->Update();
  EXPECT_EQ(s->GetOutput()->GetDataPointer()[w + 2], 0);
  EXPECT_EQ(s->GetOutput()->GetDataPointer()[w + 3], 74);
}

// The joint tables give, for any pixels (flat runs, noise, the extremes
// 0 and 255, an odd count, pieces counted one after another), exactly the
// counts of counting every pixel once, and each pixel's sum.
TEST(ColorValueCounts, EqualCountingEveryPixel)
{
  std::mt19937 random(5);
  std::vector<unsigned char> pixels;
  for (int i = 0; i < 2001; ++i)
  {
    int const kind = i / 250 % 4;
    for (int c = 0; c < 3; ++c)
    {
      pixels.push_back(kind == 0   ? 255
                       : kind == 1 ? 0
                       : kind == 2 ? (unsigned char)(random() % 256)
                                   : (unsigned char)(100 + c));
    }
  }
  int64_t const n = int64_t(pixels.size() / 3);
  std::vector<uint32_t> sums(766, 0), channels(3 * 256, 0);
  for (int64_t i = 0; i < n; ++i)
  {
    unsigned char const *p = &pixels[size_t(3 * i)];
    ++sums[size_t(p[0] + p[1] + p[2])];
    for (int c = 0; c < 3; ++c)
    {
      ++channels[size_t(256 * c + p[c])];
    }
  }
  kvx::detail::ColorValueCounts counts;
  for (int run = 0; run < 2; ++run)
  {
    counts.Clear();
    std::vector<unsigned short> each(size_t(n), 1);
    counts.Add(pixels.data(), 7, each.data());
    counts.Add(pixels.data() + 21, n - 7, run == 0 ? each.data() + 7 : nullptr);
    std::vector<uint32_t> gotSums(766, 9), gotChannels(3 * 256, 9);
    counts.Totals(gotSums.data(), gotChannels.data());
    EXPECT_EQ(gotSums, sums);
    EXPECT_EQ(gotChannels, channels);
    for (int64_t i = 0; i < (run == 0 ? n : 7); ++i)
    {
      unsigned char const *p = &pixels[size_t(3 * i)];
      ASSERT_EQ(each[size_t(i)], p[0] + p[1] + p[2]) << i;
    }
  }
}

// Ranges of a picture are counted in bands on several threads: the counts
// and sums of counting each range on its own, whatever the cuts.
TEST(ColorValueCounts, RangesInBandsEqualCountingEachRange)
{
  std::mt19937 random(9);
  int64_t const n = 9 * kvx::detail::ColorValueCounts::BandPixels + 5;
  std::vector<unsigned char> pixels(size_t(3 * n));
  for (size_t i = 0; i < pixels.size(); ++i)
  {
    pixels[i] = (i / 3000) % 3 == 0 ? (unsigned char)(random() % 256) : (unsigned char)(i / 3000);
  }
  using Ranges = std::vector<std::pair<int64_t, int64_t>>;
  Ranges scattered;
  for (int64_t at = 0; at < n;)
  {
    int64_t const length = int64_t(random() % 300000);
    scattered.push_back({at, std::min(n, at + length)});
    at += length + int64_t(random() % 3) * 1000;
  }
  scattered.push_back({n, n});
  for (Ranges const &ranges :
       {Ranges{{0, n}}, Ranges{{0, 0}, {3, 3}, {7, n - 1}}, scattered, Ranges{{10, 20}}})
  {
    kvx::detail::ColorValueCounts one, banded;
    one.Clear();
    banded.Clear();
    std::vector<unsigned short> sumsOne(size_t(n), 0), sumsBanded(size_t(n), 0);
    // Counts already in the tables stay.
    one.Add(pixels.data(), 11, nullptr);
    banded.Add(pixels.data(), 11, nullptr);
    for (auto const &r : ranges)
    {
      one.Add(pixels.data() + 3 * r.first, r.second - r.first, sumsOne.data() + r.first);
    }
    banded.AddRanges(pixels.data(), ranges, sumsBanded.data(), ranges.size() % 5 + 2);
    std::vector<uint32_t> a(766), b(766), ca(768), cb(768);
    one.Totals(a.data(), ca.data());
    banded.Totals(b.data(), cb.data());
    EXPECT_EQ(a, b) << ranges.size();
    EXPECT_EQ(ca, cb) << ranges.size();
    EXPECT_EQ(sumsOne, sumsBanded) << ranges.size();
    banded.Clear();
    banded.Totals(b.data(), cb.data());
    EXPECT_EQ(std::count(b.begin(), b.end(), 0u) + std::count(cb.begin(), cb.end(), 0u), 766 + 768);
  }
}

TEST(FillInHolesInPlace, RowsThenColumns)
{
  EXPECT_EQ(Fill({5, 0, 0, 7, 0, 0, 0}, 7, 1, 2), (std::vector<int>{5, 7, 7, 7, 0, 0, 0}));
  EXPECT_EQ(Fill({5, 0, 0, 0, 7}, 5, 1, 2), (std::vector<int>{5, 0, 0, 0, 7}));
  EXPECT_EQ(Fill({5, 0, 0, 7}, 4, 1, -1), (std::vector<int>{5, 0, 0, 7}));
  // A column gap: filled with the lower pixel's value after the row pass.
  EXPECT_EQ(Fill({3, 0, //
                  0, 0, //
                  4, 0},
                 2, 3, 1),
            (std::vector<int>{3, 0, 4, 0, 4, 0}));
}

// A mask large enough for many bands and strips (whose borders cut gaps)
// closes exactly as one pass over rows and then columns closes it.
TEST(FillInHolesInPlace, LargeMasksInPiecesEqualOnePass)
{
  std::mt19937 random(3);
  int const w = 1501, h = 1203;
  for (int kind = 0; kind < 2; ++kind)
  {
    std::vector<int> v(size_t(w) * h);
    for (size_t i = 0; i < v.size(); ++i)
    {
      int const x = int(i % size_t(w)), y = int(i / size_t(w));
      if (kind == 0)
      {
        v[i] = random() % 4 == 0 ? int(1 + random() % 200) : 0;
        continue;
      }
      // A lit region (long set runs a row) with holes of one to five pixels,
      // some rows and columns cut through, on a dark field.
      bool const inside = x > 100 + y / 7 && x < 1400 - y / 11 && y > 50 && y < 1150;
      bool const hole = random() % 997 == 0 || (y % 211 == 0 && x % 300 < 2 + y % 5) ||
                        (x % 233 == 0 && y % 150 < 1 + x % 6);
      v[i] = inside && !hole ? 200 : (!inside && random() % 5000 == 0 ? 90 : 0);
    }
    int const longest = 3;
    std::vector<int> const want = FilledPlainly(v, w, h, longest);
    EXPECT_EQ(Fill(v, w, h, longest), want) << kind;
  }
}

// Bands of any height, thinner than the longest gap too, close the column
// gaps that cross their borders as one pass does.
TEST(FillInHolesInPlace, BandsOfAnyHeightEqualOnePass)
{
  std::mt19937 random(9);
  int const w = 75, h = 64;
  for (int longest : {1, 4})
  {
    std::vector<int> v(size_t(w) * h);
    for (size_t i = 0; i < v.size(); ++i)
    {
      // Columns of set pixels with gaps of up to six rows; some noise.
      int const x = int(i % size_t(w)), y = int(i / size_t(w));
      bool const column = x % 3 != 2 && (y + x) % 9 > 1 + x % 5;
      v[i] = column || random() % 13 == 0 ? int(1 + random() % 250) : 0;
    }
    std::vector<int> const want = FilledPlainly(v, w, h, longest);
    for (int rows : {1, 2, 3, 5, 16, 63, 64, 100, 0})
    {
      auto image = MakeImage<Mono>(w, h, v);
      auto f = kvx::MakeNew<kvx::FillInHolesInPlace<Mono>>();
      f->SetImage(image.Get());
      f->SetMaxImperfectionSize(longest);
      f->SetBandRows(rows);
      f->Update();
      EXPECT_EQ(Values(image.Get()), want) << "longest " << longest << " rows " << rows;
    }
  }
}

TEST(Histogram, ValuesCountInTheirBinsAndPrintTheBinSize)
{
  auto h = kvx::MakeNew<kvx::Histogram<int>>();
  h->SetNumBins(4);
  h->Allocate();
  h->SetBinSize(10);
  for (int v : {0, 9, 10, 35, 39, 40, -1})
  {
    h->AddValue(v);
  }
  EXPECT_EQ(h->GetBinNum(0), 2);
  EXPECT_EQ(h->GetBinNum(1), 1);
  EXPECT_EQ(h->GetBinNum(3), 2);
  EXPECT_EQ(h->GetNumEntries(), 5);
  std::ostringstream os;
  h->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("BinSize: 10"), std::string::npos);
  EXPECT_STREQ(h->GetClassName(), "Histogram");
}

TEST(ImageMaskHelpers, OnePassOperations)
{
  auto mask = MakeImage<Mono>(4, 1, {0, 3, 0, 9});
  EXPECT_EQ(kvx::mask::GetMaxValue(*mask), 9);
  int x0, y0, x1, y1;
  EXPECT_TRUE(kvx::mask::GetNonZeroBoundingBox(*mask, x0, y0, x1, y1));
  EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}), (std::vector<int>{1, 0, 4, 1}));
  auto labels = MakeImage<Labels>(4, 1, {5, 5, 6, 7});
  kvx::mask::SetWhereZero(*mask, *labels, (unsigned short)65535);
  EXPECT_EQ(Values(labels.Get()), (std::vector<int>{65535, 5, 65535, 7}));
  kvx::mask::ReplaceAllBut(*labels, (unsigned short)5, (unsigned short)0);
  EXPECT_EQ(Values(labels.Get()), (std::vector<int>{0, 5, 0, 0}));
  kvx::mask::SetWhereBelow(*mask, *labels, 4, (unsigned short)2);
  EXPECT_EQ(Values(labels.Get()), (std::vector<int>{2, 2, 2, 0}));
  kvx::mask::Invert(*mask);
  EXPECT_EQ(Values(mask.Get()), (std::vector<int>{1, 0, 1, 0}));
  auto colour = MakeImage<Color>(2, 1, {10, 20, 30, 1, 2, 250});
  unsigned char maxima[3];
  kvx::mask::GetChannelMaxima(*colour, maxima);
  EXPECT_EQ((std::vector<int>{maxima[0], maxima[1], maxima[2]}), (std::vector<int>{10, 20, 250}));
  EXPECT_EQ(kvx::mask::GetMaxSum(*colour), 253);
  auto l2 = MakeImage<Labels>(2, 1);
  int const limits[3] = {11, 21, 31};
  kvx::mask::SetWhereDarker(*colour, *l2, limits, (unsigned short)65535);
  EXPECT_EQ(Values(l2.Get()), (std::vector<int>{65535, 0}));
  kvx::mask::SetWhereSumBelow(*colour, *l2, 254, (unsigned short)4);
  EXPECT_EQ(Values(l2.Get()), (std::vector<int>{4, 4}));
  auto empty = kvx::MakeNew<Mono>();
  EXPECT_EQ(kvx::mask::GetMaxValue(*empty), 0);
  EXPECT_FALSE(kvx::mask::GetNonZeroBoundingBox(*empty, x0, y0, x1, y1));
}
