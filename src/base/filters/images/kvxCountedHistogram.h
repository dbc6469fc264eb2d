// kvx::detail::CountedHistogram is a kvx::Histogram<int> filled at once from
// the counts of every value, for the passes of the bright-region search that
// count a picture's values first and bin them afterwards: value v counts in
// bin v / BinSize, exactly as if the pixels had been added one by one.
//
//   auto h = kvx::MakeNew<kvx::detail::CountedHistogram>();
//   h->Fill(counts, 766, 20, max / 20 + 1);
#ifndef kvxCountedHistogram_h
#define kvxCountedHistogram_h

#include "kvxHistogram.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace kvx
{
namespace detail
{
class CountedHistogram : public Histogram<int>
{
public:
  static CountedHistogram *New() { return new (std::nothrow) CountedHistogram; }

  // numBins bins of binSize values from the counts of the values 0 .. n - 1;
  // values past the last bin are not counted.
  void Fill(uint32_t const *counts, size_t n, int numBins, int binSize)
  {
    SetNumBins(numBins);
    Allocate();
    SetBinSize(binSize);
    int *bins = m_Hist ? m_Hist->GetDataPointer() : nullptr;
    if (!bins || binSize <= 0)
    {
      return;
    }
    int64_t total = 0;
    for (size_t v = 0; v < n; ++v)
    {
      if (counts[v])
      {
        int const bin = int(v) / binSize;
        if (bin < numBins)
        {
          bins[bin] = int(std::min<int64_t>(int64_t(bins[bin]) + counts[v], INT_MAX));
          total += counts[v];
        }
      }
    }
    m_NumEntries = int(std::min<int64_t>(total, INT_MAX));
  }

  // numBins bins of binSize values from counts already binned: what Fill
  // gives from the counts of the values they were binned from.
  void FillBins(uint64_t const *binned, int numBins, int binSize)
  {
    SetNumBins(numBins);
    Allocate();
    SetBinSize(binSize);
    int *bins = m_Hist ? m_Hist->GetDataPointer() : nullptr;
    if (!bins || binSize <= 0)
    {
      return;
    }
    uint64_t total = 0;
    for (int k = 0; k < numBins; ++k)
    {
      bins[k] = int(std::min<uint64_t>(binned[k], INT_MAX));
      total += binned[k];
    }
    m_NumEntries = int(std::min<uint64_t>(total, INT_MAX));
  }

protected:
  CountedHistogram() = default;
  ~CountedHistogram() override = default;
};
} // namespace detail
} // namespace kvx

#endif
