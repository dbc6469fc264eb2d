// Fuzz target: the picture reader on JPEG pictures with their EXIF camera data (libjpeg, libexif).
// Links: kvxSources
#include "kvxFuzzPictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::ReadPicture(data, size, "input.jpg");
  return 0;
}
