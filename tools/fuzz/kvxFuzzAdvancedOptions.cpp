// Fuzz target: the advanced options' variable-file reader, then each
// variable checked, its generated line made, and both files written back;
// what was generated must read back through the settings store as written,
// and a variable with no line must not be found there.
// Links: KVXWrapperStatic kvxCommon
#include "kvxAdvancedOptions.h"
#include "kvxClassInitializer.h"
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"

#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The number the store reads from what the standard stream wrote.
template <class T> double AsWritten(T value)
{
  std::ostringstream out;
  out << value;
  return std::strtod(out.str().c_str(), nullptr);
}

void CheckReadsBack(kvx::AdvancedVariable const &v)
{
  using kvx::ClassInitializer;
  using kvx::DataFileEntry;
  std::string const key = v.GetName();
  char const *name = key.c_str();
  std::vector<std::string> tokens;
  int const found = ClassInitializer::Get(name, tokens);
  if (!kvx::AdvancedOptions::IsGenerated(v))
  {
    if (found)
    {
      kvx::fuzz::Fail("a variable without a line is found in the generated file");
    }
    return;
  }
  if (!found)
  {
    kvx::fuzz::Fail("a generated line is not found");
  }
  double constexpr inf = std::numeric_limits<double>::infinity();
  bool same = true;
  switch (v.GetDataType())
  {
  case DataFileEntry::kvxString:
  {
    std::string text;
    ClassInitializer::Get(name, text, std::string());
    same = text == v.GetString();
    break;
  }
  case DataFileEntry::kvxInt:
  {
    int n = 0;
    ClassInitializer::Get(name, n, 0, std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::max());
    same = n == v.GetInt();
    break;
  }
  case DataFileEntry::kvxBool:
  {
    bool b = false;
    ClassInitializer::Get(name, b, false, false, true);
    same = b == v.GetBool();
    break;
  }
  case DataFileEntry::kvxDouble:
  {
    double d = 0.0;
    ClassInitializer::Get(name, d, 0.0, -inf, inf);
    same = d == AsWritten(v.GetDouble());
    break;
  }
  case DataFileEntry::kvxFloat:
  {
    float f = 0.0f;
    float constexpr finf = std::numeric_limits<float>::infinity();
    ClassInitializer::Get(name, f, 0.0f, -finf, finf);
    same = f == static_cast<float>(AsWritten(v.GetFloat()));
    break;
  }
  default:
  {
    int const n = v.GetNumberOfElements();
    same = static_cast<int>(tokens.size()) == n;
    for (int i = 0; same && i < n; ++i)
    {
      auto const e = static_cast<unsigned>(i);
      std::string const &token = tokens[e];
      double const read = std::strtod(token.c_str(), nullptr);
      double const element = v.GetArrayElementAsDouble(e);
      switch (v.GetDataType())
      {
      case DataFileEntry::kvxStringArray:
      case DataFileEntry::kvxBoolArray:
        same = token == v.GetArrayElementDataInString(e);
        break;
      case DataFileEntry::kvxFloatArray:
        same =
            static_cast<float>(read) == static_cast<float>(AsWritten(static_cast<float>(element)));
        break;
      case DataFileEntry::kvxDoubleArray:
        same = read == AsWritten(element);
        break;
      default:
        same = read == element;
        break;
      }
    }
    break;
  }
  }
  if (!same)
  {
    kvx::fuzz::Fail(("the generated line of " + v.GetName() + " reads back another value").c_str());
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "AdvancedOptionsDF.props");
  auto options = kvx::MakeNew<kvx::AdvancedOptions>();
  options->SetFileName(file.c_str());
  std::string const generated = file + ".generated";
  options->OverwriteStandardOutputFile(generated);
  if (options->Read())
  {
    return 0;
  }
  for (unsigned int n = 0; n < options->GetNumVariables(); ++n)
  {
    auto const &entry = options->GetNthVariable(static_cast<int>(n));
    options->WouldSettingNthVariableBeOK(static_cast<int>(n), entry);
    if (auto const *variable = dynamic_cast<kvx::AdvancedVariable const *>(&entry))
    {
      std::string line;
      kvx::AdvancedOptions::GeneratedLine(*variable, line);
    }
  }
  options->SetFileName((file + ".written").c_str());
  std::remove(generated.c_str());
  if (options->Write())
  {
    return 0;
  }
  kvx::ClassInitializer::ReInitialize(generated.c_str());
  for (unsigned int n = 0; n < options->GetNumVariables(); ++n)
  {
    if (auto const *variable = dynamic_cast<kvx::AdvancedVariable const *>(
            &options->GetNthVariable(static_cast<int>(n))))
    {
      CheckReadsBack(*variable);
    }
  }
  kvx::ClassInitializer::ReInitialize("");
  return 0;
}
