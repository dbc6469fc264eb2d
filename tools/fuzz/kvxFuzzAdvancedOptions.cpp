// Fuzz target: the advanced options' variable-file reader, then each
// variable checked, its generated line made, and both files written back.
// Links: KVXWrapperStatic kvxCommon
#include "kvxAdvancedOptions.h"
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "AdvancedOptionsDF.props");
  auto options = kvx::MakeNew<kvx::AdvancedOptions>();
  options->SetFileName(file.c_str());
  options->OverwriteStandardOutputFile(file + ".generated");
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
  options->Write();
  return 0;
}
