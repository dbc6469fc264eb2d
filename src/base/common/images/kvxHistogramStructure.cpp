#include "kvxHistogramStructure.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
int HistogramStructure::GetNumBinsHeld() const
{
  if (!m_Hist || !m_Hist->GetDataPointer() || m_NumBins <= 0)
  {
    return 0;
  }
  return static_cast<int>(std::min(m_Hist->GetNumElements(), static_cast<unsigned int>(m_NumBins)));
}

HistogramStructure::HistogramStructure() : m_Hist(DataArray<int>::New()) {}

HistogramStructure::~HistogramStructure()
{
  ReleaseCountedObject(m_Hist);
}

void HistogramStructure::Allocate()
{
  if (!m_Hist)
  {
    return;
  }
  m_Hist->SetNumElements(m_NumBins < 0 ? 0u : static_cast<unsigned int>(m_NumBins));
  m_Hist->Allocate();
  Clear();
}

void HistogramStructure::Clear()
{
  if (m_Hist)
  {
    m_Hist->Zero();
  }
  m_NumEntries = 0;
}

int HistogramStructure::FindFractionalBin(float const &f) const
{
  float const target = std::ceil(f * static_cast<float>(m_NumEntries));
  if (target <= 0.0f)
  {
    return -1;
  }
  int const *bins = m_Hist ? m_Hist->GetDataPointer() : nullptr;
  int const n = GetNumBinsHeld();
  if (bins)
  {
    // Counts are summed as integers; the comparison is with the float target.
    long long sum = 0;
    for (int i = 0; i < n; ++i)
    {
      sum += bins[i];
      if (static_cast<float>(sum) >= target)
      {
        return i;
      }
    }
  }
  return m_NumBins - 1;
}

double HistogramStructure::GetEntropy() const
{
  int const *bins = m_Hist ? m_Hist->GetDataPointer() : nullptr;
  if (!bins || m_NumEntries <= 0)
  {
    return 0.0;
  }
  double sum = 0.0;
  int const n = GetNumBinsHeld();
  for (int i = 0; i < n; ++i)
  {
    if (bins[i] > 0)
    {
      float const lnc = std::log(static_cast<float>(bins[i]));
      sum += bins[i] * static_cast<double>(lnc);
    }
  }
  float const lnN = std::log(static_cast<float>(m_NumEntries));
  return static_cast<double>(lnN) - sum / m_NumEntries;
}

void HistogramStructure::Smooth()
{
  int *bins = m_Hist ? m_Hist->GetDataPointer() : nullptr;
  int const n = GetNumBinsHeld();
  if (!bins || n <= 0)
  {
    return;
  }
  if (n == 1)
  {
    bins[0] = 2 * bins[0] / 3;
    return;
  }
  // Each bin from the unsmoothed neighbours: keep the old left neighbour.
  int previous = bins[0];
  bins[0] = (2 * bins[0] + bins[1]) / 3;
  for (int i = 1; i < n - 1; ++i)
  {
    int const current = bins[i];
    bins[i] = (2 * current + previous + bins[i + 1]) / 4;
    previous = current;
  }
  int const last = n - 1;
  bins[last] = (2 * bins[last] + previous) / 3;
}

void HistogramStructure::PrintHistogram(std::ostream &os, float const &w) const
{
  int const *bins = m_Hist ? m_Hist->GetDataPointer() : nullptr;
  int const n = GetNumBinsHeld();
  if (!bins)
  {
    return;
  }
  for (int i = 0; i < n; ++i)
  {
    os << "Bin " << (static_cast<float>(i) + 0.5f) * w << " : " << bins[i] << "\n";
  }
}

void HistogramStructure::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumEntries: " << m_NumEntries << "\n";
  os << indent << "NumBins: " << m_NumBins << "\n";
  PrintObjectField(os, indent, "Hist:", m_Hist);
}
} // namespace kvx
