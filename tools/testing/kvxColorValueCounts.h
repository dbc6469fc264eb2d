// kvx::detail::ColorValueCounts counts, over the pixels of an 8-bit
// three-channel picture, how often each channel value and each sum
// c0 + c1 + c2 occurs: the plain counts that kvx::detail::BinnedColorCounts
// is checked and measured against, binning them as the bright-region
// passes bin their histograms. The counters of four pixels in a row go to four sets of
// tables (6 kB each, all in the first-level cache), so that the pixels of a
// flat region, which hit the same counters, form four chains of dependent
// increments instead of one. AddRanges counts a picture's pixels, or pieces
// of it, in bands on several threads, each band into tables of its own; the
// counts are integers, so they never depend on the bands.
//
//   detail::ColorValueCounts c; c.Clear(); c.Add(pixels, n, sums);
//   c.Totals(sumCounts, channelCounts);   // 766 and 3 x 256 counts
#ifndef kvxColorValueCounts_h
#define kvxColorValueCounts_h

#include "kvxParallelFor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace kvx
{
namespace detail
{
class ColorValueCounts
{
public:
  static constexpr size_t SumValues = 766;

  // Pixels a band of AddRanges counts at least.
  static constexpr int64_t BandPixels = int64_t(1) << 18;

  // All counts 0; the tables are made on the first call.
  void Clear()
  {
    m_OtherBands.fill(0u);
    if (m_Tables.empty())
    {
      m_Tables.assign(SetSize, 0);
      return;
    }
    std::fill(m_Tables.begin(), m_Tables.end(), 0u);
  }

  // Counts `count` pixels; with `sums`, each pixel's c0 + c1 + c2 is also
  // written there. Clear must have been called.
  void Add(unsigned char const *pixels, int64_t count, unsigned short *sums)
  {
    Count(m_Tables.data(), pixels, count, sums);
  }

  // Counts the pixels [from, to) of each range, as Add on each range
  // would, with their sums at sums + from; large pictures in bands on
  // several threads (`wanted` bands; 0: as many as the pixels and the
  // threads call for). Clear must have been called.
  void AddRanges(unsigned char const *pixels,
                 std::vector<std::pair<int64_t, int64_t>> const &ranges, unsigned short *sums,
                 size_t wanted = 0)
  {
    // Where each range starts among all the ranges' pixels.
    std::vector<int64_t> &starts = m_Starts;
    starts.assign(1, 0);
    for (auto const &r : ranges)
    {
      starts.push_back(starts.back() + std::max<int64_t>(r.second - r.first, 0));
    }
    int64_t const total = starts.back();
    // Each band beyond the first costs a set of tables: no more bands than
    // threads.
    size_t const bands =
        wanted > 0 ? std::min<size_t>(wanted, size_t(std::max<int64_t>(total, 1)))
                   : std::min<size_t>(size_t(std::clamp<int64_t>(total / BandPixels, 1, MaxBands)),
                                      ParallelWorkers());
    if (bands == 1)
    {
      for (auto const &r : ranges)
      {
        if (r.second > r.first)
        {
          Add(pixels + 3 * r.first, r.second - r.first, sums ? sums + r.first : nullptr);
        }
      }
      return;
    }
    // Band 0 counts into the tables, the others into their own; what
    // those count is summed up into the totals kept beside the tables.
    m_Extra.resize(bands - 1);
    std::vector<std::array<uint32_t, Totalled>> partial(bands - 1);
    ParallelFor(
        bands,
        [&](size_t b)
        {
          uint32_t *tables = m_Tables.data();
          if (b > 0)
          {
            m_Extra[b - 1].assign(SetSize, 0u);
            tables = m_Extra[b - 1].data();
          }
          int64_t const lo = total * int64_t(b) / int64_t(bands);
          int64_t const hi = total * int64_t(b + 1) / int64_t(bands);
          size_t r =
              size_t(std::upper_bound(starts.begin(), starts.end(), lo) - starts.begin()) - 1;
          for (; r < ranges.size() && starts[r] < hi; ++r)
          {
            int64_t const from = ranges[r].first + std::max<int64_t>(lo - starts[r], 0);
            int64_t const to = ranges[r].first + std::min<int64_t>(hi, starts[r + 1]) - starts[r];
            if (to > from)
            {
              Count(tables, pixels + 3 * from, to - from, sums ? sums + from : nullptr);
            }
          }
          if (b > 0)
          {
            partial[b - 1].fill(0u);
            AddTotals(tables, partial[b - 1].data(), partial[b - 1].data() + SumValues);
          }
        });
    for (auto const &p : partial)
    {
      for (size_t i = 0; i < Totalled; ++i)
      {
        m_OtherBands[i] += p[i];
      }
    }
    m_Extra.clear();
    m_Extra.shrink_to_fit();
  }

  // The counts of every sum (766) and of every value of channel 0, 1 and 2
  // (3 x 256, channel after channel).
  void Totals(uint32_t *sumCounts, uint32_t *channelCounts) const
  {
    std::copy(m_OtherBands.begin(), m_OtherBands.begin() + SumValues, sumCounts);
    std::copy(m_OtherBands.begin() + SumValues, m_OtherBands.end(), channelCounts);
    AddTotals(m_Tables.data(), sumCounts, channelCounts);
  }

private:
  static constexpr size_t MaxBands = 8;
  static constexpr size_t Totalled = SumValues + 3 * 256;

  // Adds the counts of one band's tables to the sum and channel counts.
  static void AddTotals(uint32_t const *tables, uint32_t *sumCounts, uint32_t *channelCounts)
  {
    for (size_t set = 0; set < Sets; ++set)
    {
      uint32_t const *t = tables + set * Totalled;
      for (size_t k = 0; k < SumValues; ++k)
      {
        sumCounts[k] += t[k];
      }
      for (size_t k = 0; k < 3 * 256; ++k)
      {
        channelCounts[k] += t[SumValues + k];
      }
    }
  }

  static void Count(uint32_t *tables, unsigned char const *pixels, int64_t count,
                    unsigned short *sums)
  {
    if (sums)
    {
      Count<true>(tables, pixels, count, sums);
    }
    else
    {
      Count<false>(tables, pixels, count, nullptr);
    }
  }

  template <bool WithSums>
  static void Count(uint32_t *tables, unsigned char const *pixels, int64_t count,
                    unsigned short *sums)
  {
    unsigned char const *p = pixels;
    int64_t i = 0;
    auto one = [](uint32_t *t, unsigned char const *q) -> unsigned
    {
      unsigned const sum = unsigned(q[0]) + q[1] + q[2];
      ++t[sum];
      ++t[SumValues + q[0]];
      ++t[SumValues + 256 + q[1]];
      ++t[SumValues + 512 + q[2]];
      return sum;
    };
    for (; i + 3 < count; i += 4, p += 12)
    {
      unsigned const s0 = one(tables, p);
      unsigned const s1 = one(tables + Totalled, p + 3);
      unsigned const s2 = one(tables + 2 * Totalled, p + 6);
      unsigned const s3 = one(tables + 3 * Totalled, p + 9);
      if constexpr (WithSums)
      {
        // Four sums in one store.
        uint64_t const four =
            uint64_t(s0) | uint64_t(s1) << 16 | uint64_t(s2) << 32 | uint64_t(s3) << 48;
        std::memcpy(sums + i, &four, sizeof four);
      }
    }
    for (; i < count; ++i, p += 3)
    {
      unsigned const sum = one(tables, p);
      if constexpr (WithSums)
      {
        sums[i] = (unsigned short)sum;
      }
    }
  }

  // Four sets of the sum counts, then the counts of channel 0, 1 and 2.
  static constexpr size_t Sets = 4;
  static constexpr size_t SetSize = Sets * (SumValues + 3 * 256);
  std::vector<uint32_t> m_Tables;
  // The sum and channel counts of the other bands of AddRanges.
  std::array<uint32_t, Totalled> m_OtherBands{};
  // Working memory of AddRanges.
  std::vector<std::vector<uint32_t>> m_Extra;
  std::vector<int64_t> m_Starts;
};
} // namespace detail
} // namespace kvx

#endif
