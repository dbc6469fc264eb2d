// kvx::WriteLookupTable writes and reads the lookup-table text file: one
// kvx::LookupTable (outputs sampled at equal input steps from a minimum
// input) with the number of output values per input. Edge blending reads its
// optional curve files through it.
//
//   auto r = kvx::MakeNew<kvx::WriteLookupTable>();
//   r->SetFileName(name);
//   if (r->Read() == 0) table = r->GetLookupTable();   // register to keep it
#ifndef kvxWriteLookupTable_h
#define kvxWriteLookupTable_h

#include "kvxIOBase.h"
#include "kvxLookupTable.h"

#include <istream>
#include <ostream>

namespace kvx
{
class WriteLookupTable : public IOBase
{
public:
  kvxTypeMacro(WriteLookupTable, IOBase);
  kvxNewMacro(WriteLookupTable);

  kvxSetObjectMacro(LookupTable, LookupTable);
  kvxGetObjectMacro(LookupTable, LookupTable);
  void SetNumOutputValues(int const &n) { m_NumOutputValues = n; }
  int GetNumOutputValues() const { return m_NumOutputValues; }

  // The table at the stream's position; 0, or 149 without a table.
  int Write(std::ostream *stream);
  // One table from the stream's position into a new held table. 0; 24 at the
  // end of input before the number line or the "OutputValues" header, for
  // a count of 0, an input step of 0 and a number per input outside int; 1
  // without that header or a readable count; 100 for a minimum, step or value
  // that cannot be read.
  int Read(std::istream *stream);
  // Writes the named file; 0 or 23.
  int Update();
  // Reads the named file; 25 when it cannot be opened (not logged: a missing
  // optional table is normal).
  int Read();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  WriteLookupTable() = default;
  ~WriteLookupTable() override;

  kvx::LookupTable *m_LookupTable = nullptr;
  int m_NumOutputValues = 1;

  kvxNoCopyMacro(WriteLookupTable);
};
} // namespace kvx

#endif
