// Fuzz target: the lookup-table file, then the table it gives looked up,
// inverted and refined.
// Links: kvxFilters
#include "kvxFuzzSupport.h"
#include "kvxLookupTable.h"
#include "kvxSmartPointer.h"
#include "kvxWriteLookupTable.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "table.txt");
  auto reader = kvx::MakeNew<kvx::WriteLookupTable>();
  reader->SetFileName(file);
  if (reader->Read() != 0)
  {
    return 0;
  }
  kvx::LookupTable *table = reader->GetLookupTable();
  if (!table || !table->GetOutputValues() || table->GetInputStep() == 0.0f)
  {
    kvx::fuzz::Fail("a lookup table read with 0 cannot be looked up");
  }
  float const lo = table->GetMinInput();
  float const hi = table->GetMaxInput();
  for (float const x : {lo, hi, (lo + hi) / 2, lo - 1, hi + 1})
  {
    float const y = table->GetOutput(x);
    table->Invert(y);
  }
  std::ostringstream os;
  table->Print(os);
  // Refining is bounded by the values held (each doubles them).
  if (table->GetOutputValues()->GetNumElements() < (1u << 16))
  {
    table->DoublePoints();
    table->GetOutput(table->GetMaxInput());
  }
  std::string const out = kvx::fuzz::File("table-out.txt");
  reader->SetFileName(out);
  reader->Update();
  return 0;
}
