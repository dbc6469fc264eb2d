#include "kvxLookupTable.h"

#include <cmath>

namespace kvx
{
namespace
{
// The interval [lo, hi] and position a of an input in a table of n samples.
// Positions beyond the ends are held at the end sample.
void Locate(float a, int n, int &lo, int &hi, float &at)
{
  if (!(a > 0.0f))
  {
    a = 0.0f;
  }
  if (!(a < static_cast<float>(n - 1)))
  {
    a = static_cast<float>(n - 1);
  }
  lo = static_cast<int>(std::floor(a));
  hi = static_cast<int>(std::ceil(a));
  at = a;
}
} // namespace

LookupTable::~LookupTable()
{
  ReleaseCountedObject(m_OutputValues);
}

int LookupTable::GetNumSamples(int m) const
{
  if (!m_OutputValues || !m_OutputValues->GetDataPointer() || m < 1)
  {
    return 0;
  }
  return static_cast<int>(m_OutputValues->GetNumElements() / static_cast<unsigned>(m));
}

float LookupTable::GetMaxInput() const
{
  int const n = m_OutputValues ? static_cast<int>(m_OutputValues->GetNumElements()) : 0;
  return m_MinInput + m_InputStep * static_cast<float>(n - 1);
}

float LookupTable::GetOutput(float const &x) const
{
  int const n = this->GetNumSamples(1);
  if (n < 1)
  {
    kvxErrorMacro(<< "Lookup table has no output values");
    return 0.0f;
  }
  float const *v = m_OutputValues->GetDataPointer();
  int lo = 0;
  int hi = 0;
  float a = 0.0f;
  Locate((x - m_MinInput) / m_InputStep, n, lo, hi, a);
  return v[lo] + (v[hi] - v[lo]) * (a - static_cast<float>(lo));
}

void LookupTable::GetMultiValuedOutput(float const &x, float *out, int const &m) const
{
  if (m < 1 || !out)
  {
    return;
  }
  int const n = this->GetNumSamples(m);
  if (n < 1)
  {
    kvxErrorMacro(<< "Lookup table has no output values");
    return;
  }
  float const *v = m_OutputValues->GetDataPointer();
  int lo = 0;
  int hi = 0;
  float a = 0.0f;
  Locate((x - m_MinInput) / m_InputStep, n, lo, hi, a);
  float const t = a - static_cast<float>(lo);
  for (int i = 0; i < m; ++i)
  {
    out[i] = v[m * lo + i] + t * (v[m * hi + i] - v[m * lo + i]);
  }
}

float LookupTable::Invert(float const &y) const
{
  int const n = this->GetNumSamples(1);
  if (n < 1)
  {
    kvxErrorMacro(<< "Lookup table has no output values");
    return m_MinInput;
  }
  float const *v = m_OutputValues->GetDataPointer();
  int lo = 0;
  int hi = n - 1;
  while (hi > lo + 1)
  {
    int const mid = (lo + hi) / 2;
    if (v[mid] > y)
    {
      hi = mid;
    }
    else
    {
      lo = mid;
    }
  }
  float const diff = v[hi] - v[lo];
  if (diff != 0.0f)
  {
    return (static_cast<float>(lo) + (y - v[lo]) / diff) * m_InputStep + m_MinInput;
  }
  // A flat interval: its middle.
  return m_MinInput + m_InputStep * (static_cast<float>(lo) + 0.5f);
}

void LookupTable::DoublePoints(int const &m)
{
  if (m < 1)
  {
    return;
  }
  int const n = this->GetNumSamples(m);
  if (n < 2)
  {
    kvxErrorMacro(<< "Cannot refine a lookup table of " << n << " samples");
    return;
  }
  DataArray<float> *refined = DataArray<float>::New();
  if (!refined)
  {
    kvxErrorMacro(<< "Unable to allocate a refined lookup table");
    return;
  }
  int const count = 2 * n - 1;
  refined->SetNumElements(static_cast<unsigned>(count * m));
  if (refined->Allocate() != 0)
  {
    kvxErrorMacro(<< "Unable to allocate a refined lookup table of " << count << " samples");
    refined->Release();
    return;
  }
  float const *v = m_OutputValues->GetDataPointer();
  float *s = refined->GetDataPointer();
  for (int i = 0; i < m; ++i)
  {
    // s(p) is value i of refined sample p.
    auto at = [&](int p) -> float & { return s[p * m + i]; };
    for (int k = 0; k < n; ++k)
    {
      at(2 * k) = v[k * m + i];
    }
    // The end midpoints are linear, the inner ones cubic (-1/16, 9/16, 9/16, -1/16).
    at(1) = 0.5f * (at(0) + at(2));
    at(2 * n - 3) = 0.5f * (at(2 * n - 4) + at(2 * n - 2));
    for (int k = 1; k <= n - 3; ++k)
    {
      at(2 * k + 1) =
          0.5625f * (at(2 * k) + at(2 * k + 2)) - 0.0625f * (at(2 * k - 2) + at(2 * k + 4));
    }
  }
  m_InputStep *= 0.5f;
  this->SetOutputValues(refined);
  refined->Release();
}

void LookupTable::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "MinInput: " << m_MinInput << "\n";
  os << indent << "InputStep: " << m_InputStep << "\n";
  PrintObjectField(os, indent, "OutputValues", m_OutputValues);
}
} // namespace kvx
