// Fuzz target: the data-file reader, then every variable read back as text
// and element by element.
// Links: kvxCommon
#include "kvxDataFile.h"
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "input.df");
  auto df = kvx::MakeNew<kvx::DataFile>();
  df->SetFileName(file.c_str());
  df->Read();
  for (unsigned int n = 0; n < df->GetNumVariables(); ++n)
  {
    kvx::DataFileEntry const &entry = df->GetNthVariable(static_cast<int>(n));
    entry.GetDataInString();
    entry.GetDataTypeInString();
    int const elements = entry.GetNumberOfElements();
    for (int i = 0; i < elements && i < 64; ++i)
    {
      entry.GetArrayElementDataInString(static_cast<unsigned int>(i));
      entry.GetArrayElementAsDouble(static_cast<unsigned int>(i));
    }
  }
  std::ostringstream out;
  df->Print(out);
  return 0;
}
