// Fuzz target: the picture reader on TIFF pictures with their EXIF camera data (libtiff).
// Links: kvxSources
#include "kvxFuzzPictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::ReadPicture(data, size, "input.tif");
  return 0;
}
