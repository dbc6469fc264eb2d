// kvx::SparselySampledLookupTable is an integer-input table filled point by
// point from measurements (camera gain steps against brightness, for
// example). Input x belongs to slot x / InputStep; a slot that has not been
// measured holds -1. WouldInputValueAchieveSaturation answers from the two
// measured slots nearest an input whether a target would be reached.
//
//   auto table = kvx::MakeNew<kvx::SparselySampledLookupTable>();
//   table->SetInputRange(0, 100, 10);  // 11 slots
//   table->AddMeasuredValue(20, 5.0f);
//   kvx::SaturationResult r = table->WouldInputValueAchieveSaturation(40, 50.0f);
#ifndef kvxSparselySampledLookupTable_h
#define kvxSparselySampledLookupTable_h

#include "kvxDataArray.h"
#include "kvxObject.h"

namespace kvx
{
// The answer of the saturation test: 1 the target would be passed, -1 it would
// not, 0 too few measurements to tell. Users also store other values (2:
// nothing chosen) in fields of this type.
enum SaturationResult : int
{
  SaturationNotAchieved = -1,
  SaturationUnknown = 0,
  SaturationAchieved = 1,
};

class SparselySampledLookupTable : public Object
{
  kvxTypeMacro(SparselySampledLookupTable, Object);
  kvxNewMacro(SparselySampledLookupTable);
  kvxNoCopyMacro(SparselySampledLookupTable);

public:
  int GetMinInput() const { return m_MinInput; }
  int GetMaxInput() const { return m_MaxInput; }
  int GetInputStep() const { return m_InputStep; }
  DataArray<float> *GetOutputValues() const { return m_OutputValues; }

  // Stores the range and replaces the values by max / step + 1 slots of -1.
  // A step below 1 or a negative maximum is refused (logged, nothing changed).
  void SetInputRange(int const &min, int const &max, int const &step);

  // Slot x / step takes the value. An input outside 0 ... MaxInput, or a table
  // without a range, is refused with KVX_INDEX_OUT_OF_RANGE.
  int AddMeasuredValue(int const &x, float const &value);

  // The value of slot x / step; -1 when not measured or outside the table.
  float GetOutput(int const &x) const;

  SaturationResult WouldInputValueAchieveSaturation(int const &x, float const &target) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  SparselySampledLookupTable() = default;
  ~SparselySampledLookupTable() override;

  // The slot of x, or -1 when x has none.
  int GetSlot(int x) const;

  DataArray<float> *m_OutputValues = nullptr;
  int m_MinInput = -1;
  int m_MaxInput = -1;
  int m_InputStep = -1;
};
} // namespace kvx

#endif
