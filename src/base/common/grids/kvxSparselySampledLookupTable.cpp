#include "kvxSparselySampledLookupTable.h"

#include "kvxErrorCode.h"

namespace kvx
{
SparselySampledLookupTable::~SparselySampledLookupTable()
{
  ReleaseCountedObject(m_OutputValues);
}

void SparselySampledLookupTable::SetInputRange(int const &min, int const &max, int const &step)
{
  if (step < 1 || max < 0)
  {
    kvxErrorMacro(<< "Invalid input range " << min << " ... " << max << " step " << step);
    return;
  }
  DataArray<float> *values = DataArray<float>::New();
  if (!values)
  {
    kvxErrorMacro(<< "Unable to allocate the lookup table");
    return;
  }
  values->SetNumElements(static_cast<unsigned>(max / step + 1));
  if (values->Allocate() != 0)
  {
    kvxErrorMacro(<< "Unable to allocate the lookup table of " << max / step + 1 << " slots");
    values->Release();
    return;
  }
  values->Fill(-1.0f);
  m_MinInput = min;
  m_MaxInput = max;
  m_InputStep = step;
  ReleaseCountedObject(m_OutputValues);
  m_OutputValues = values;
}

int SparselySampledLookupTable::GetSlot(int x) const
{
  if (!m_OutputValues || !m_OutputValues->GetDataPointer() || m_InputStep < 1 || x < 0 ||
      x > m_MaxInput)
  {
    return -1;
  }
  int const slot = x / m_InputStep;
  return slot < static_cast<int>(m_OutputValues->GetNumElements()) ? slot : -1;
}

int SparselySampledLookupTable::AddMeasuredValue(int const &x, float const &value)
{
  int const slot = this->GetSlot(x);
  if (slot < 0)
  {
    kvxErrorMacro(<< "Measured input " << x << " lies outside the table's range 0 ... "
                  << m_MaxInput);
    return KVX_INDEX_OUT_OF_RANGE;
  }
  m_OutputValues->GetDataPointer()[slot] = value;
  return KVX_SUCCESS;
}

float SparselySampledLookupTable::GetOutput(int const &x) const
{
  int const slot = this->GetSlot(x);
  return slot < 0 ? -1.0f : m_OutputValues->GetDataPointer()[slot];
}

SaturationResult
SparselySampledLookupTable::WouldInputValueAchieveSaturation(int const &x,
                                                             float const &target) const
{
  if (!m_OutputValues || !m_OutputValues->GetDataPointer() || m_InputStep < 1)
  {
    return SaturationUnknown;
  }
  float const *v = m_OutputValues->GetDataPointer();
  int const last = static_cast<int>(m_OutputValues->GetNumElements()) - 1;
  int const s = x / m_InputStep;

  int upper = -1;
  for (int i = s < 0 ? 0 : s; i <= last; ++i)
  {
    if (v[i] >= 0.0f)
    {
      upper = i;
      break;
    }
  }
  // Below s: without an upper slot the first measured one below becomes it
  // and the search goes on for the lower one.
  int lower = -1;
  for (int i = (s - 1 > last ? last : s - 1); i >= 0; --i)
  {
    if (v[i] < 0.0f)
    {
      continue;
    }
    if (upper < 0)
    {
      upper = i;
      continue;
    }
    lower = i;
    break;
  }
  if (upper < 0 || lower < 0)
  {
    return SaturationUnknown;
  }
  return target > v[upper] - v[lower] ? SaturationAchieved : SaturationNotAchieved;
}

void SparselySampledLookupTable::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "MinInput: " << m_MinInput << "\n";
  os << indent << "InputStep: " << m_InputStep << "\n";
  PrintObjectField(os, indent, "OutputValues", m_OutputValues);
}
} // namespace kvx
