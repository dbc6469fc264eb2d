// kvx::detail::BinnedColorCounts gives, in one pass over the pixels of an
// 8-bit three-channel picture (or pieces of it), what the bright-region
// passes need of its values: the maximum of each channel and of the sum
// c0 + c1 + c2, and the four 20-bin histograms of the sum (bins of
// max sum / 20 + 1 values) and of each channel (bins of its max / 20 + 1).
// The bin sizes depend on the maxima, which are only known after the pass:
// the pass bins with the sizes a small sample of the pixels gives, and
// counts again with the true sizes where that guess was wrong, so the counts
// are always exact. The pixels are counted in bands on several threads; the
// counts are integers, so they never depend on the bands.
//
//   detail::BinnedColorCounts c; c.Count(pixels, {{0, n}});
//   h->FillBins(c.SumBins(), c.NumBins, c.SumBinSize());
#ifndef kvxBinnedColorCounts_h
#define kvxBinnedColorCounts_h

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kvx
{
namespace detail
{
class BinnedColorCounts
{
public:
  static constexpr int NumBins = 20;

  // Pixels a band counts at least.
  static constexpr int64_t BandPixels = int64_t(1) << 18;

  // Counts the pixels [from, to) of each range (empty or reversed ranges
  // count nothing), replacing what was counted before; `wanted` bands (0:
  // as many as the pixels and the threads call for).
  void Count(unsigned char const *pixels, std::vector<std::pair<int64_t, int64_t>> const &ranges,
             size_t wanted = 0);

  // The highest channel value and sum counted (0 when none was).
  int ChannelMaximum(int c) const { return m_Maxima[size_t(c)]; }
  int SumMaximum() const { return m_Maxima[3]; }
  int ChannelBinSize(int c) const { return ChannelMaximum(c) / NumBins + 1; }
  int SumBinSize() const { return SumMaximum() / NumBins + 1; }

  // The NumBins counts of each histogram; every value counted lies in one.
  uint64_t const *ChannelBins(int c) const { return m_Bins[size_t(c)].data(); }
  uint64_t const *SumBins() const { return m_Bins[3].data(); }

  // Whether the last Count had to count again with the true bin sizes.
  bool Recounted() const { return m_Recounted; }

  // Off: plain code even where the processor has vector instructions.
  void SetVectors(bool on) { m_Vectors = on; }

  // The bin sizes and what one pass counts with them: channels 0..2, then
  // the sum.
  struct Tally
  {
    std::array<std::array<uint64_t, NumBins>, 4> Bins{};
    std::array<int, 4> Maxima{};
    void Add(Tally const &t);
  };
  using Sizes = std::array<int, 4>;

private:
  std::array<std::array<uint64_t, NumBins>, 4> m_Bins{};
  std::array<int, 4> m_Maxima{};
  bool m_Recounted = false;
  bool m_Vectors = true;
};
} // namespace detail
} // namespace kvx

#endif
