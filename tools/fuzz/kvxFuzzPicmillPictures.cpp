// Fuzz target: the image conversion library's picture loading. The first
// byte chooses the turn (low two bits) and whether the picture is resized
// afterwards (bit 2); the rest is the picture file (JPEG, PNG or BMP by its
// content).
// Links: Picmill
#include "kvxFuzzSupport.h"
#include "kvxPicmill.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  if (size < 1)
  {
    return 0;
  }
  std::string const file = kvx::fuzz::WriteInput(data + 1, size - 1);
  if (PjConvOpenFile(file.c_str(), data[0] & 3, 1024, 768) == 0)
  {
    PjConvInformation info;
    PjConvGetInformation(&info);
    if (data[0] & 4)
    {
      PjConvSetImageSize(17, 9);
    }
  }
  PjConvGetInternalError();
  PjConvCloseFile();
  return 0;
}
