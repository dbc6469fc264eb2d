// Fuzz target: variables made from the input are written to a data file and
// read back; every variable the writer accepts must read back equal (type,
// name and data text), and a refused write must leave the file as it was.
// The input is records separated by a 0 byte: a type byte, then the name up
// to a 1 byte, then the value (raw bytes for numbers, text otherwise, array
// elements separated by 2 bytes).
// Links: kvxCommon
#include "kvxDataFile.h"
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"

#include <cstring>
#include <vector>

namespace
{
std::vector<std::string> SplitAt(std::string_view text, char separator)
{
  std::vector<std::string> parts;
  size_t start = 0;
  while (true)
  {
    size_t const at = text.find(separator, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos)
    {
      return parts;
    }
    start = at + 1;
  }
}

template <class T> T Raw(std::string const &bytes, size_t at = 0)
{
  T value{};
  if (bytes.size() >= at + sizeof(T))
  {
    std::memcpy(&value, bytes.data() + at, sizeof(T));
  }
  return value;
}

kvx::DataFileEntry MakeEntry(std::string const &record)
{
  kvx::DataFileEntry e;
  unsigned const type = record.empty() ? 0 : static_cast<unsigned char>(record[0]) % 10;
  std::string const body = record.empty() ? "" : record.substr(1);
  size_t const cut = body.find('\x01');
  e.SetName(body.substr(0, cut));
  std::string const value = cut == std::string::npos ? "" : body.substr(cut + 1);
  std::vector<std::string> const texts = SplitAt(value, '\x02');
  switch (type)
  {
  case kvx::DataFileEntry::kvxDouble:
    e.SetDouble(Raw<double>(value));
    break;
  case kvx::DataFileEntry::kvxInt:
    e.SetInt(Raw<int>(value));
    break;
  case kvx::DataFileEntry::kvxFloat:
    e.SetFloat(Raw<float>(value));
    break;
  case kvx::DataFileEntry::kvxString:
    e.SetString(value);
    break;
  case kvx::DataFileEntry::kvxBool:
    e.SetBool(!value.empty() && (value[0] & 1));
    break;
  case kvx::DataFileEntry::kvxDoubleArray:
  {
    std::vector<double> v;
    for (size_t at = 0; at + sizeof(double) <= value.size(); at += sizeof(double))
    {
      v.push_back(Raw<double>(value, at));
    }
    e.SetDoubleArray(v.data(), static_cast<int>(v.size()));
    break;
  }
  case kvx::DataFileEntry::kvxIntArray:
  {
    std::vector<int> v;
    for (size_t at = 0; at + sizeof(int) <= value.size(); at += sizeof(int))
    {
      v.push_back(Raw<int>(value, at));
    }
    e.SetIntArray(v.data(), static_cast<int>(v.size()));
    break;
  }
  case kvx::DataFileEntry::kvxFloatArray:
  {
    std::vector<float> v;
    for (size_t at = 0; at + sizeof(float) <= value.size(); at += sizeof(float))
    {
      v.push_back(Raw<float>(value, at));
    }
    e.SetFloatArray(v.data(), static_cast<int>(v.size()));
    break;
  }
  case kvx::DataFileEntry::kvxStringArray:
    e.SetStringArray(texts.data(), static_cast<int>(texts.size()));
    break;
  default:
  {
    bool flags[64];
    int n = 0;
    for (char c : value)
    {
      if (n < 64)
      {
        flags[n++] = c & 1;
      }
    }
    e.SetBoolArray(flags, n);
    break;
  }
  }
  return e;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const before = "not a data file";
  std::string const file = kvx::fuzz::WriteInput(before, "roundtrip.df");
  auto out = kvx::MakeNew<kvx::DataFile>();
  out->SetFileName(file);
  std::string_view const input(reinterpret_cast<char const *>(data), size);
  for (std::string const &record : SplitAt(input, '\0'))
  {
    out->AddVariable(MakeEntry(record));
  }
  if (out->Write() != 0)
  {
    if (kvx::fuzz::ReadFile(file) != before)
    {
      kvx::fuzz::Fail("a refused write changed the file");
    }
    return 0;
  }
  auto in = kvx::MakeNew<kvx::DataFile>();
  in->SetFileName(file);
  if (in->Read() != 0)
  {
    kvx::fuzz::Fail("a written data file does not read back");
  }
  if (in->GetNumVariables() != out->GetNumVariables())
  {
    kvx::fuzz::Fail("a written data file reads back another number of variables");
  }
  for (unsigned n = 0; n < out->GetNumVariables(); ++n)
  {
    if (!(in->GetNthVariable(static_cast<int>(n)) == out->GetNthVariable(static_cast<int>(n))))
    {
      kvx::fuzz::Fail("a written variable reads back different");
    }
  }
  return 0;
}
