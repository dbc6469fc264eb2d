#include "kvxWriteLookupTable.h"

#include "kvxErrorCode.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace kvx
{
WriteLookupTable::~WriteLookupTable()
{
  ReleaseCountedObject(m_LookupTable);
}

void WriteLookupTable::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "LookupTable ", m_LookupTable);
}

int WriteLookupTable::Write(std::ostream *stream)
{
  if (!stream || !m_LookupTable)
  {
    kvxErrorMacro(<< "A lookup table and a stream are needed to write a table");
    return KVX_INVALID_PARAMETERS;
  }
  *stream << "# A Lookup Table\n"
          << "# The next line is the number of OutputValues per input\n"
          << "# Then the mininum input, then the step between inputs.\n"
          << "# The output values correspond to the first, second, .. nth input.\n";
  *stream << m_NumOutputValues << "\n"
          << m_LookupTable->GetMinInput() << "\n"
          << m_LookupTable->GetInputStep() << "\n\n";
  DataArray<float> const *values = m_LookupTable->GetOutputValues();
  if (values && values->GetDataPointer())
  {
    unsigned const n = values->GetNumElements();
    *stream << "OutputValues : " << n << "\n" << n << "\n";
    for (unsigned i = 0; i < n; ++i)
    {
      *stream << values->GetDataPointer()[i] << "\n";
    }
    *stream << "\n";
  }
  *stream << "\n";
  return KVX_SUCCESS;
}

int WriteLookupTable::Read(std::istream *stream)
{
  if (!stream)
  {
    kvxErrorMacro(<< "No stream to read a lookup table from");
    return KVX_INVALID_PARAMETERS;
  }
  kvx::LookupTable *table = kvx::LookupTable::New();
  if (!table)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  SetLookupTable(table);
  table->Release();

  char line[LineBufferSize];
  if (ReadLineIgnoreIrrelevantLines(stream, line) != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "End of input before the number of output values");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  // The leading integer of the line (0 when it does not begin with one).
  errno = 0;
  long const perInput = std::strtol(line, nullptr, 10);
  if (errno == ERANGE || perInput < std::numeric_limits<int>::min() ||
      perInput > std::numeric_limits<int>::max())
  {
    kvxErrorMacro(<< "The number of output values per input " << line << " lies outside int");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  m_NumOutputValues = static_cast<int>(perInput);

  float minimum = 0.0f;
  float step = 0.0f;
  if (!(*stream >> minimum >> step))
  {
    kvxErrorMacro(<< "Unable to read the minimum input and the input step");
    return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
  }
  // A step of 0 puts every sample on one input: no table can be looked up.
  if (step == 0.0f)
  {
    kvxErrorMacro(<< "The input step of the lookup table is 0");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  table->SetMinInput(minimum);
  table->SetInputStep(step);

  if (ReadLineIgnoreIrrelevantLines(stream, line) != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "End of input while looking for OutputValues");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  if (!std::strstr(line, "OutputValues"))
  {
    kvxErrorMacro(<< "Expected OutputValues but read: " << line);
    return KVX_FAILURE;
  }
  long long count = 0;
  if (!(*stream >> count) || count < 0)
  {
    kvxErrorMacro(<< "Unable to read the number of output values");
    return KVX_FAILURE;
  }
  if (count == 0 || count > std::numeric_limits<int>::max())
  {
    kvxErrorMacro(<< "The table has " << count << " output values");
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  // Values are collected before the array is made, so a huge count in a
  // short file costs no memory.
  std::vector<float> read;
  read.reserve(static_cast<size_t>(std::min<long long>(count, 1 << 16)));
  for (long long i = 0; i < count; ++i)
  {
    float v = 0.0f;
    if (!(*stream >> v))
    {
      kvxErrorMacro(<< "Unable to read output value " << i << " of " << count);
      return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
    }
    read.push_back(v);
  }
  DataArray<float> *values = DataArray<float>::New();
  if (!values)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  values->SetNumElements(static_cast<unsigned>(read.size()));
  if (int const err = values->Allocate())
  {
    values->Release();
    return err;
  }
  std::copy(read.begin(), read.end(), values->GetDataPointer());
  table->SetOutputValues(values);
  values->Release();
  return KVX_SUCCESS;
}

int WriteLookupTable::Update()
{
  std::ofstream *stream = nullptr;
  if (int const err = OpenFileForWriting(stream, m_FileName))
  {
    kvxErrorMacro(<< "Unable to Open " << m_FileName << " for writing");
    return err;
  }
  int const err = Write(stream);
  if (!FinishReplacingStream(stream) && err == KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Unable to write " << m_FileName);
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  return err;
}

int WriteLookupTable::Read()
{
  std::ifstream *stream = nullptr;
  if (int const err = OpenFileForReading(stream, m_FileName))
  {
    return err;
  }
  int const err = Read(stream);
  delete stream;
  return err;
}
} // namespace kvx
