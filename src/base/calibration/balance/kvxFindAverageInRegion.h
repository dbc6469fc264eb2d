// kvx::FindAverageInRegion<TMask,TImage> averages a colour picture over the
// labelled regions of a mask: a mask value v belongs to label v / divisor
// (0 is no label), and label b gets the mean colour and the pixel count of
// its pixels; the largest sample of each channel over all labelled pixels is
// kept too. Sums are kept in double, averages in float.
//
//   auto f = kvx::MakeNew<kvx::FindAverageInRegion<Mask, Picture>>();
//   f->SetInput(mask); f->SetOutput(picture);
//   f->SetNumberOfLabels(8 * n); f->SetLabelDivisor(1);
//   f->Update();
//   float const *mean = f->GetRegionAverages()->GetTuple(label - 1);
#ifndef kvxFindAverageInRegion_h
#define kvxFindAverageInRegion_h

#include "kvxDataArray.h"
#include "kvxImageToImageFilter.h"
#include "kvxSetGet.h"
#include "kvxTupleArray.h"

#include <algorithm>
#include <vector>

namespace kvx
{
template <class TMask, class TImage>
class FindAverageInRegion : public ImageToImageFilter<TMask, TImage>
{
public:
  typedef ImageToImageFilter<TMask, TImage> Superclass;
  char const *GetClassName() const override { return "FindAverageInRegion"; }
  static FindAverageInRegion *New() { return new (std::nothrow) FindAverageInRegion; }

  // The picture to average (counted), in place of the filter's own output.
  void SetOutput(TImage *picture)
  {
    if (picture)
    {
      SetCountedObject(this->m_Output, picture);
    }
  }
  void SetNumberOfLabels(int const &n) { m_NumberOfLabels = n; }
  int GetNumberOfLabels() const { return m_NumberOfLabels; }
  void SetLabelDivisor(int const &d) { m_LabelDivisor = d; }
  int GetLabelDivisor() const { return m_LabelDivisor; }
  TupleArray<float, 3> *GetRegionAverages() const { return m_Averages; }
  TupleArray<float, 3> *GetMaxima() const { return m_Maxima; }
  DataArray<int> *GetCounts() const { return m_Counts; }

  // 0; 149 when mask and picture differ in size or the label count or
  // divisor is not positive; 89.
  int Update()
  {
    TMask const *mask = this->m_Input;
    TImage const *picture = this->m_Output;
    int const labels = m_NumberOfLabels;
    if (!mask || !picture || labels < 0 || m_LabelDivisor <= 0 ||
        mask->GetWidth() != picture->GetWidth() || mask->GetHeight() != picture->GetHeight())
    {
      kvxErrorMacro(<< "Mask and picture must have one size, with labels and a divisor");
      return KVX_INVALID_PARAMETERS;
    }
    ReleaseCountedObject(m_Averages);
    ReleaseCountedObject(m_Maxima);
    ReleaseCountedObject(m_Counts);
    m_Averages = TupleArray<float, 3>::New();
    m_Maxima = TupleArray<float, 3>::New();
    m_Counts = DataArray<int>::New();
    m_Averages->SetNumTuple(labels);
    m_Maxima->SetNumTuple(1);
    m_Counts->SetNumElements(unsigned(labels));
    if (m_Averages->Allocate() || m_Maxima->Allocate() || m_Counts->Allocate())
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    m_Averages->Zero();
    m_Maxima->Zero();
    m_Counts->Zero();
    std::vector<double> sums(size_t(labels) * 3, 0.0);
    size_t const pixels = size_t(std::max(mask->GetWidth(), 0)) * std::max(mask->GetHeight(), 0);
    auto const *m = mask->GetDataPointer();
    auto const *p = picture->GetDataPointer();
    float *maxima = m_Maxima->GetTuple(0);
    int *counts = m_Counts->GetDataPointer();
    size_t outside = 0;
    for (size_t i = 0; i < pixels; ++i)
    {
      int const b = int(m[i]) / m_LabelDivisor;
      if (b <= 0)
      {
        continue;
      }
      if (b > labels)
      {
        // A label this mask should not hold; left out rather than written
        // past the arrays.
        ++outside;
        continue;
      }
      auto const *s = p + 3 * i;
      for (int c = 0; c < 3; ++c)
      {
        sums[size_t(3 * (b - 1) + c)] += double(s[c]);
        maxima[c] = std::max(maxima[c], float(s[c]));
      }
      ++counts[b - 1];
    }
    if (outside)
    {
      kvxWarningMacro(<< outside << " mask pixels carry a label above " << labels
                      << " and are ignored");
    }
    for (int b = 0; b < labels; ++b)
    {
      for (int c = 0; c < 3 && counts[b] > 0; ++c)
      {
        m_Averages->GetTuple(b)[c] = float(sums[size_t(3 * b + c)] / counts[b]);
      }
    }
    return KVX_SUCCESS;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Color channel averages:"
       << "\n";
    PrintObjectField(os, indent, "RegionAverages: ", m_Averages);
  }

protected:
  FindAverageInRegion() = default;
  ~FindAverageInRegion() override
  {
    ReleaseCountedObject(m_Averages);
    ReleaseCountedObject(m_Maxima);
    ReleaseCountedObject(m_Counts);
  }

  int m_NumberOfLabels = -1;
  int m_Reserved = 0;
  int m_LabelDivisor = -1;
  TupleArray<float, 3> *m_Averages = nullptr;
  TupleArray<float, 3> *m_Maxima = nullptr;
  DataArray<int> *m_Counts = nullptr;

  kvxNoCopyMacro(FindAverageInRegion);
};
} // namespace kvx

#endif
