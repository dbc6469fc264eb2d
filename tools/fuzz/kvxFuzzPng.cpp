// Fuzz target: the picture reader on PNG pictures (libpng).
// Links: kvxSources
#include "kvxFuzzPictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::ReadPicture(data, size, "input.png");
  return 0;
}
