// Fuzz target: one data-file variable parsed from text. The first byte picks
// the type (values past the table too), the text up to the first line end is
// the data text, what follows is an element index and text for
// SetArrayElementDataFromString.
// Links: kvxCommon
#include "kvxDataFileEntry.h"
#include "kvxFuzzSupport.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::Split const in = kvx::fuzz::SplitSelector(data, size);
  std::string const rest(in.Rest);
  size_t const end = rest.find('\n');
  std::string const text = rest.substr(0, end);
  std::string element = end == std::string::npos ? std::string() : rest.substr(end + 1);

  kvx::DataFileEntry entry;
  entry.SetName("fuzz");
  entry.SetDataType(static_cast<kvx::DataFileEntry::VariableType>(in.Selector % 12));
  entry.SetDataTypeFromString(text);
  entry.SetDataType(static_cast<kvx::DataFileEntry::VariableType>(in.Selector % 12));
  entry.SetDataFromString(text);
  std::string const written = entry.GetDataInString();
  entry.GetDataTypeInString();

  // Reading back what the entry writes gives the same text.
  kvx::DataFileEntry again;
  again.SetName("fuzz");
  again.SetDataType(entry.GetDataType());
  if (entry.GetDataType() <= kvx::DataFileEntry::kvxBoolArray &&
      again.SetDataFromString(written) == 0 && !(again == entry))
  {
    kvx::fuzz::Fail("a data text does not read back as written");
  }

  // An element index from the first bytes of the element line, kept small
  // enough that growth stays cheap.
  unsigned index = 0;
  for (size_t i = 0; i < element.size() && i < 2; ++i)
  {
    index = index * 256 + static_cast<unsigned char>(element[i]);
  }
  index %= 1200;
  entry.SetArrayElementDataFromString(index, element);
  int const n = entry.GetNumberOfElements();
  for (int i = 0; i < n && i < 16; ++i)
  {
    entry.GetArrayElementDataInString(static_cast<unsigned>(i));
    entry.GetArrayElementAsDouble(static_cast<unsigned>(i));
  }
  entry.m_NumArrayElements = static_cast<int>(index) - 600;
  entry.GetNumberOfElements();
  entry.GetDataInString();
  kvx::DataFileEntry copy(entry);
  copy = again;
  return 0;
}
