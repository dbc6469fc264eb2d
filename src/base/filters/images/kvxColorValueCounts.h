// kvx::detail::ColorValueCounts counts, over the pixels of an 8-bit
// three-channel picture, how often each channel value and each sum
// c0 + c1 + c2 occurs: the counts the bright-region passes bin into their
// histograms. Each pixel costs two counter increments instead of four: one
// in a joint table of (c0, c1) and one in a joint table of (c0 + c1, c2),
// whose margins and diagonals give the four counts afterwards. Even and odd
// pixels count into two sets of tables, so that the pixels of a flat region,
// which hit the same counters, form two chains of dependent increments
// instead of one.
//
//   detail::ColorValueCounts c; c.Clear(); c.Add(pixels, n, sums);
//   c.Totals(sumCounts, channelCounts);   // 766 and 3 x 256 counts
#ifndef kvxColorValueCounts_h
#define kvxColorValueCounts_h

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kvx
{
namespace detail
{
class ColorValueCounts
{
public:
  static constexpr size_t SumValues = 766;

  // All counts 0; the tables are made on the first call.
  void Clear()
  {
    if (m_Tables.empty())
    {
      m_Tables.assign(2 * SetSize, 0);
      return;
    }
    std::fill(m_Tables.begin(), m_Tables.end(), 0u);
  }

  // Counts `count` pixels; with `sums`, each pixel's c0 + c1 + c2 is also
  // written there. Clear must have been called.
  void Add(unsigned char const *pixels, int64_t count, unsigned short *sums)
  {
    if (sums)
    {
      Count<true>(pixels, count, sums);
    }
    else
    {
      Count<false>(pixels, count, nullptr);
    }
  }

  // The counts of every sum (766) and of every value of channel 0, 1 and 2
  // (3 x 256, channel after channel).
  void Totals(uint32_t *sumCounts, uint32_t *channelCounts) const
  {
    std::fill(sumCounts, sumCounts + SumValues, 0u);
    std::fill(channelCounts, channelCounts + 3 * 256, 0u);
    uint32_t *const c0 = channelCounts;
    uint32_t *const c1 = channelCounts + 256;
    uint32_t *const c2 = channelCounts + 512;
    for (size_t set = 0; set < 2; ++set)
    {
      uint32_t const *pairs = m_Tables.data() + set * SetSize;
      uint32_t const *rest = pairs + PairSize;
      for (unsigned v0 = 0; v0 < 256; ++v0)
      {
        uint32_t const *row = pairs + (v0 << 8);
        uint32_t total = 0;
        for (unsigned v1 = 0; v1 < 256; ++v1)
        {
          total += row[v1];
          c1[v1] += row[v1];
        }
        c0[v0] += total;
      }
      for (unsigned s01 = 0; s01 < 511; ++s01)
      {
        uint32_t const *row = rest + (s01 << 8);
        for (unsigned v2 = 0; v2 < 256; ++v2)
        {
          c2[v2] += row[v2];
          sumCounts[s01 + v2] += row[v2];
        }
      }
    }
  }

private:
  template <bool WithSums>
  void Count(unsigned char const *pixels, int64_t count, unsigned short *sums)
  {
    uint32_t *const pairsA = m_Tables.data();
    uint32_t *const restA = pairsA + PairSize;
    uint32_t *const pairsB = pairsA + SetSize;
    uint32_t *const restB = pairsB + PairSize;
    unsigned char const *p = pixels;
    int64_t i = 0;
    for (; i + 1 < count; i += 2, p += 6)
    {
      unsigned const a01 = unsigned(p[0]) + p[1];
      unsigned const b01 = unsigned(p[3]) + p[4];
      ++pairsA[unsigned(p[0]) << 8 | p[1]];
      ++restA[a01 << 8 | p[2]];
      ++pairsB[unsigned(p[3]) << 8 | p[4]];
      ++restB[b01 << 8 | p[5]];
      if constexpr (WithSums)
      {
        // Both sums in one store.
        uint32_t const two = (a01 + p[2]) | (b01 + p[5]) << 16;
        std::memcpy(sums + i, &two, sizeof two);
      }
    }
    if (i < count)
    {
      unsigned const a01 = unsigned(p[0]) + p[1];
      ++pairsA[unsigned(p[0]) << 8 | p[1]];
      ++restA[a01 << 8 | p[2]];
      if constexpr (WithSums)
      {
        sums[i] = (unsigned short)(a01 + p[2]);
      }
    }
  }

  // One set: (c0, c1) counts, then (c0 + c1, c2) counts.
  static constexpr size_t PairSize = 256 * 256;
  static constexpr size_t SetSize = PairSize + 511 * 256;
  std::vector<uint32_t> m_Tables;
};
} // namespace detail
} // namespace kvx

#endif
