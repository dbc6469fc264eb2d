// kvx::LookupTable is a one-dimensional function sampled at equal input steps:
// blend ramps (distance to weight) and projector input-to-output curves travel
// in it. Sample k belongs to input MinInput + k * InputStep; GetOutput
// interpolates linearly, Invert inverts a rising table by bisection and
// DoublePoints refines the table by inserting midpoints.
//
//   auto table = kvx::MakeNew<kvx::LookupTable>();
//   table->SetOutputValues(values); // DataArray<float>, counted
//   table->SetMinInput(0.0f);
//   table->SetInputStep(1.0f);
//   float y = table->GetOutput(2.5f);
//
// A table may also hold m values per sample, interleaved (sample k's values at
// k * m ... k * m + m - 1); only the protected multi-valued operations, which
// kvx::MultiValuedLookupTable opens up, use that form.
#ifndef kvxLookupTable_h
#define kvxLookupTable_h

#include "kvxDataArray.h"
#include "kvxObject.h"

namespace kvx
{
class LookupTable : public Object
{
  kvxTypeMacro(LookupTable, Object);
  kvxNewMacro(LookupTable);
  kvxNoCopyMacro(LookupTable);

public:
  kvxSetObjectMacro(OutputValues, DataArray<float>);
  kvxGetObjectMacro(OutputValues, DataArray<float>);
  void SetMinInput(float const &v) { m_MinInput = v; }
  float GetMinInput() const { return m_MinInput; }
  void SetInputStep(float const &v) { m_InputStep = v; }
  float GetInputStep() const { return m_InputStep; }

  // MinInput + InputStep * (n - 1).
  float GetMaxInput() const;

  // Linear interpolation between the samples around x. Inputs beyond the
  // table hold its end values; an empty table answers 0 (logged).
  float GetOutput(float const &x) const;

  // The input whose output is y, for a table whose values increase; outside
  // the table the first or last interval is extended.
  float Invert(float const &y) const;

  // Twice the sample density, InputStep halved.
  void DoublePoints() { this->DoublePoints(1); }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  LookupTable() = default;
  ~LookupTable() override;

  // The table as m values per sample.
  void DoublePoints(int const &m);
  void GetMultiValuedOutput(float const &x, float *out, int const &m) const;

  // Number of samples when the table holds m values per sample (0 when it has
  // no values).
  int GetNumSamples(int m) const;

  DataArray<float> *m_OutputValues = nullptr;
  float m_MinInput = -1.0f;
  float m_InputStep = -1.0f;
};
} // namespace kvx

#endif
