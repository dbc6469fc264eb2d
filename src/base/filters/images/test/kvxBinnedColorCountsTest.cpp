#include "kvxBinnedColorCounts.h"
#include "kvxColorValueCounts.h"
#include "kvxCountedHistogram.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Ranges = std::vector<std::pair<int64_t, int64_t>>;

enum class Fill
{
  Random,
  Flat,
  Black,
  White,
  LitQuad,     // dark noise, a lit block, as a camera picture
  RareMaximum, // one pixel past a multiple of 20 no sample sees
  JustBelow,   // the maxima one below a multiple of 20
  DarkChannel, // channel 0 below 20: bins of one value
};

std::vector<unsigned char> Picture(Fill fill, int64_t n, unsigned seed)
{
  std::mt19937 random(seed);
  std::vector<unsigned char> p(size_t(3 * n));
  for (int64_t i = 0; i < n; ++i)
  {
    unsigned char *q = &p[size_t(3 * i)];
    for (int c = 0; c < 3; ++c)
    {
      int v = 0;
      switch (fill)
      {
      case Fill::Random:
        v = int(random() % 256);
        break;
      case Fill::Flat:
        v = 37 + 81 * c;
        break;
      case Fill::Black:
        v = 0;
        break;
      case Fill::White:
        v = 255;
        break;
      case Fill::LitQuad:
        v = (i / 500) % 3 == 1 ? 210 + int(random() % 7) - 20 * c : 10 + int(random() % 9);
        break;
      case Fill::RareMaximum:
        v = int(random() % 200);
        break;
      case Fill::JustBelow:
      case Fill::DarkChannel:
        v = int(random() % (c == 0 ? 20 : 256));
        break;
        v = int(random() % (159 + 20 * c));
        break;
      }
      q[c] = (unsigned char)v;
    }
  }
  if (fill == Fill::RareMaximum && n > 700)
  {
    unsigned char *q = &p[3 * 700];
    q[0] = 200, q[1] = 221, q[2] = 255; // sum 676: past 660
  }
  if (fill == Fill::JustBelow && n > 0)
  {
    unsigned char *q = &p[size_t(3 * (n / 2))];
    q[0] = 159, q[1] = 179, q[2] = 199; // sum 537 of at most 539
  }
  return p;
}

int Highest(uint32_t const *counts, size_t size)
{
  int highest = 0;
  for (size_t v = 0; v < size; ++v)
  {
    highest = counts[v] ? int(v) : highest;
  }
  return highest;
}

// The histogram the old path gave: every value counted, then binned.
kvx::SmartPointer<kvx::detail::CountedHistogram> Binned(uint32_t const *counts, size_t size)
{
  auto h = kvx::MakeNew<kvx::detail::CountedHistogram>();
  h->Fill(counts, size, 20, Highest(counts, size) / 20 + 1);
  return h;
}

void ExpectSame(kvx::detail::CountedHistogram const *want, uint64_t const *bins, int binSize,
                std::string const &what)
{
  auto got = kvx::MakeNew<kvx::detail::CountedHistogram>();
  got->FillBins(bins, 20, binSize);
  EXPECT_EQ(got->GetBinSize(), want->GetBinSize()) << what;
  EXPECT_EQ(got->GetNumEntries(), want->GetNumEntries()) << what;
  for (int k = 0; k < 20; ++k)
  {
    EXPECT_EQ(got->GetBinNum(k), want->GetBinNum(k)) << what << " bin " << k;
  }
}

struct Case
{
  char const *Name;
  Fill Kind;
  int64_t Pixels;
  int Cut; // 0 all, 1 odd pieces, 2 nothing, 3 scattered runs
  size_t Bands;
  bool Recounts; // the guess must fail
};

Ranges Cuts(int cut, int64_t n, unsigned seed)
{
  switch (cut)
  {
  case 0:
    return {{0, n}};
  case 1:
  {
    Ranges r;
    for (auto const &p : Ranges{{1, 2}, {3, 3}, {9, 5}, {5, 40}, {41, 138}, {139, n - 3}})
    {
      if (p.first < n)
      {
        r.push_back({p.first, std::min(p.second, n)});
      }
    }
    r.push_back({std::max<int64_t>(n - 1, 0), n});
    return r;
  }
  case 2:
    return {{4, 4}, {n, n}};
  default:
  {
    std::mt19937 random(seed);
    Ranges r;
    for (int64_t at = 0; at < n;)
    {
      int64_t const length = int64_t(random() % 5000);
      r.push_back({at, std::min(n, at + length)});
      at += length + int64_t(random() % 300);
    }
    return r;
  }
  }
}
} // namespace

// For any pixels and any pieces of them, in any number of bands, with or
// without the vector code: the maxima and the four histograms of binning
// every value's count, whether the bin sizes guessed from a sample hold or
// the pixels have to be counted again.
TEST(BinnedColorCounts, EqualBinningEveryValueCount)
{
  int64_t const large = 3 * kvx::detail::BinnedColorCounts::BandPixels + 17;
  Case const cases[] = {
      {"random", Fill::Random, 100003, 0, 1, false},
      {"random pieces", Fill::Random, 100003, 1, 3, false},
      {"random runs in bands", Fill::Random, large, 3, 0, false},
      {"random in many bands", Fill::Random, large, 0, 7, false},
      {"flat", Fill::Flat, 5001, 0, 2, false},
      {"black", Fill::Black, 4099, 1, 1, false},
      {"white", Fill::White, 4099, 0, 5, false},
      {"lit quad", Fill::LitQuad, large, 0, 0, false},
      {"lit quad runs", Fill::LitQuad, large, 3, 4, false},
      {"rare maximum", Fill::RareMaximum, 100000, 0, 1, true},
      {"rare maximum in bands", Fill::RareMaximum, large, 0, 6, true},
      {"rare maximum pieces", Fill::RareMaximum, 100000, 1, 2, true},
      {"just below a multiple", Fill::JustBelow, 100000, 0, 3, false},
      {"dark channel", Fill::DarkChannel, 100003, 0, 2, false},
      {"dark channel runs", Fill::DarkChannel, 100003, 3, 1, false},
      {"nothing", Fill::Random, 1000, 2, 0, false},
      {"tiny", Fill::Random, 5, 0, 0, false},
      {"tiny pieces", Fill::Random, 31, 1, 3, false},
      {"one block", Fill::LitQuad, 33, 0, 1, false},
      {"one block and a pixel", Fill::Random, 34, 1, 1, false},
      {"two blocks", Fill::Random, 66, 0, 2, false},
      {"no pixels", Fill::Random, 0, 0, 0, false},
  };
  unsigned seed = 1;
  for (Case const &c : cases)
  {
    std::vector<unsigned char> const pixels = Picture(c.Kind, c.Pixels, ++seed);
    Ranges const ranges = Cuts(c.Cut, c.Pixels, seed);
    kvx::detail::ColorValueCounts old;
    old.Clear();
    for (auto const &r : ranges)
    {
      if (r.second > r.first)
      {
        old.Add(pixels.data() + 3 * r.first, r.second - r.first, nullptr);
      }
    }
    std::vector<uint32_t> sums(766), channels(3 * 256);
    old.Totals(sums.data(), channels.data());
    auto const sum = Binned(sums.data(), sums.size());
    for (bool vectors : {true, false})
    {
      std::string const what = std::string(c.Name) + (vectors ? "" : " (plain)");
      kvx::detail::BinnedColorCounts counts;
      counts.SetVectors(vectors);
      counts.Count(pixels.data(), ranges, c.Bands);
      if (c.Recounts)
      {
        EXPECT_TRUE(counts.Recounted()) << what;
      }
      EXPECT_EQ(counts.SumMaximum(), Highest(sums.data(), sums.size())) << what;
      for (int ch = 0; ch < 3; ++ch)
      {
        EXPECT_EQ(counts.ChannelMaximum(ch), Highest(channels.data() + 256 * ch, 256)) << what;
      }
      ExpectSame(sum.Get(), counts.SumBins(), counts.SumBinSize(), what + " sum");
      for (int ch = 0; ch < 3; ++ch)
      {
        auto const channel = Binned(channels.data() + 256 * ch, 256);
        ExpectSame(channel.Get(), counts.ChannelBins(ch), counts.ChannelBinSize(ch),
                   what + " channel " + std::to_string(ch));
      }
    }
  }
}
