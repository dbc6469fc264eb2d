// Fuzz target: the walk through a raw file's TIFF structure to the picture
// size its Canon maker notes record.
// Links: kvxSources
#include "kvxFuzzSupport.h"
#include "kvxRawDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "input.cr2");
  int width = 0, height = 0;
  kvx::raw::ReadRecordedPictureSize(file.c_str(), width, height);
  kvx::raw::TemporaryNameFor(file.c_str());
  return 0;
}
