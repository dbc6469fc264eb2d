// kvx::MultiValuedLookupTable is a lookup table with several output values per
// input sample: sample j's value k sits at j * NumValuesPerInput + k of the
// output values. The colour calibration keeps a projector's input level to
// camera colour curves (three values a sample) in it.
//
//   auto table = kvx::MakeNew<kvx::MultiValuedLookupTable>();
//   table->SetNumValuesPerInput(3);
//   table->SetOutputValues(triples);
//   float rgb[3];
//   table->GetMultiValuedOutput(128.0f, rgb);
#ifndef kvxMultiValuedLookupTable_h
#define kvxMultiValuedLookupTable_h

#include "kvxLookupTable.h"

namespace kvx
{
class MultiValuedLookupTable : public LookupTable
{
  kvxTypeMacro(MultiValuedLookupTable, LookupTable);
  kvxNewMacro(MultiValuedLookupTable);
  kvxNoCopyMacro(MultiValuedLookupTable);

public:
  void SetNumValuesPerInput(int const &n) { m_NumValuesPerInput = n; }
  int GetNumValuesPerInput() const { return m_NumValuesPerInput; }

  // The NumValuesPerInput interpolated values of input x (nothing written while
  // the count is unset).
  void GetMultiValuedOutput(float const &x, float *out) const
  {
    this->LookupTable::GetMultiValuedOutput(x, out, m_NumValuesPerInput);
  }
  using LookupTable::GetMultiValuedOutput;

  // Twice the sample density for all values of a sample at once.
  void DoublePoints() { this->LookupTable::DoublePoints(m_NumValuesPerInput); }
  using LookupTable::DoublePoints;

  // Only the object lines: the table's own fields are not printed.
  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    this->Object::PrintSelf(os, indent);
  }

protected:
  MultiValuedLookupTable() = default;
  ~MultiValuedLookupTable() override = default;

  int m_NumValuesPerInput = -1;
};
} // namespace kvx

#endif
