// kvx::Histogram<int> is the integer histogram of the image analysis: a
// kvx::HistogramStructure whose bins are BinSize values wide, so a value v
// counts in bin v / BinSize.
//
//   h->SetNumBins(20); h->Allocate(); h->SetBinSize(max / 20 + 1);
//   h->AddValue(v); h->FindMedianBin();
#ifndef kvxHistogram_h
#define kvxHistogram_h

#include "kvxHistogramStructure.h"

#include <new>

namespace kvx
{
template <class T> class Histogram;

template <> class Histogram<int> : public HistogramStructure
{
public:
  char const *GetClassName() const override { return "Histogram"; }
  static Histogram *New() { return new (std::nothrow) Histogram; }

  void SetBinSize(int binSize) { m_BinSize = binSize; }
  int GetBinSize() const { return m_BinSize; }

  // Counts a value in bin value / BinSize; values outside the bins (or with
  // no bin size set) are not counted.
  void AddValue(int const &value)
  {
    if (m_BinSize <= 0 || value < 0)
    {
      return;
    }
    int const bin = value / m_BinSize;
    if (bin < this->GetNumBins())
    {
      this->AddBin(bin);
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    HistogramStructure::PrintSelf(os, indent);
    os << indent << "BinSize: " << m_BinSize << "\n";
  }

protected:
  Histogram() = default;
  ~Histogram() override = default;

private:
  int m_BinSize = 0;

  Histogram(Histogram const &) = delete;
  void operator=(Histogram const &) = delete;
};
} // namespace kvx

#endif
