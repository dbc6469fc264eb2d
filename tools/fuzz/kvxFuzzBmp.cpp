// Fuzz target: the picture reader on Windows bitmaps (the system's own decoder).
// Links: kvxSources
#include "kvxFuzzPictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::ReadPicture(data, size, "input.bmp");
  return 0;
}
