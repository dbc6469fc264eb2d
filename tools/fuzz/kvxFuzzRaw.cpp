// Fuzz target: the 16-bit and 8-bit raw-picture readers (LibRaw and the cut
// to the size the maker notes record) on a raw file.
// Links: kvxSources
#include "kvxFuzzSupport.h"
#include "kvxRawImageReader.h"
#include "kvxRawImageReader16bit.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  // Pictures a small file may hold stay within the fuzzer's memory.
  static std::unique_ptr<kvx::testing::ScopedSettings> settings =
      std::make_unique<kvx::testing::ScopedSettings>("MaximumPicturePixels = 4000000\n");
  std::string const file = kvx::fuzz::WriteInput(data, size, "input.cr2");
  auto reader = kvx::MakeNew<kvx::RawImageReader16bit>();
  reader->SetFileName(file.c_str());
  if (reader->Update() == 0)
  {
    auto eight = kvx::MakeNew<kvx::RawImageReader>();
    eight->SetFileName(file.c_str());
    eight->Update();
  }
  return 0;
}
