// kvx::HistogramStructure is an integer histogram with the statistics the
// image analysis needs: fractional bins and the median, entropy (nats) and a
// 1-2-1 smoothing. Image filters derive their histograms from it and count
// values with the protected AddBin.
//
//   h->SetNumBins(20);
//   h->Allocate();                 // NumBins zero counts
//   ... AddBin(v / binSize) ...
//   int median = h->FindMedianBin();
#ifndef kvxHistogramStructure_h
#define kvxHistogramStructure_h

#include "kvxDataArray.h"
#include "kvxObject.h"

namespace kvx
{
class HistogramStructure : public Object
{
public:
  kvxTypeMacro(HistogramStructure, Object);
  kvxNewMacro(HistogramStructure);

  void SetNumBins(int const &n) { m_NumBins = n; }
  int GetNumBins() const { return m_NumBins; }
  int GetNumEntries() const { return m_NumEntries; }
  DataArray<int> const *GetHistogramArray() const { return m_Hist; }

  // NumBins bins, all 0 (an allocation failure is not reported: then no bins).
  void Allocate();
  // All bins 0 and no entries.
  void Clear();
  // The count of bin i (0 <= i < NumBins).
  int const &GetBinNum(int const &i) const { return m_Hist->GetDataPointer()[i]; }

  // The first bin at which the running count reaches ceil(f * NumEntries)
  // (single precision); -1 for a target of 0 or less, NumBins - 1 when the
  // total never reaches it.
  int FindFractionalBin(float const &f) const;
  int FindMedianBin() const { return FindFractionalBin(0.5f); }
  // ln N - (sum of c ln c) / N over the non-zero counts, in nats.
  double GetEntropy() const;
  // 1-2-1 in integers: inner bins (2c + both neighbours) / 4, the end bins
  // (2c + their neighbour) / 3; NumEntries is kept.
  void Smooth();
  void DebugCheckNumEntries() const {}

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  HistogramStructure();
  ~HistogramStructure() override;

  // Bin i plus one, one entry more.
  void AddBin(int const &i)
  {
    ++m_Hist->GetDataPointer()[i];
    ++m_NumEntries;
  }
  int const &GetBin(int const &i) const { return GetBinNum(i); }
  // One line a bin: "Bin ", the bin centre (i + 0.5) w, " : ", the count.
  void PrintHistogram(std::ostream &os, float const &w) const;
  // The bins that both NumBins and the allocated array cover.
  int GetNumBinsHeld() const;

  int m_NumBins = 0;
  int m_NumEntries = 0;
  DataArray<int> *m_Hist = nullptr;

private:
  kvxNoCopyMacro(HistogramStructure);
};
} // namespace kvx

#endif
