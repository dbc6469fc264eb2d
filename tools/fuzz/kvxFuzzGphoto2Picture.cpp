// Fuzz target: what the gphoto2 camera SDK reads from a downloaded picture's
// first bytes (the EXIF block of a JPEG, the TIFF structure and Canon maker
// note of a raw file): focal lengths, focus and exposure modes, ISO.
// Links: kvxPlatformCameraSdk
#include "kvxCameraSdkGphoto2Picture.h"
#include "kvxFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::camerasdk::PictureFacts facts;
  kvx::camerasdk::ReadPictureFacts(std::string(reinterpret_cast<char const *>(data), size), facts);
  return 0;
}
