// Fuzz target: the image conversion library's picture loading. The first
// byte chooses the turn (low two bits) and whether the picture is resized
// afterwards (bit 2); with bit 3 the next four bytes are the size to resize
// to (16-bit little-endian width, height), else 17 × 9; the rest is the
// picture file (JPEG, PNG or BMP by its content).
// Links: Picmill
#include "kvxFuzzSupport.h"
#include "kvxPicmill.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  if (size < 1)
  {
    return 0;
  }
  unsigned const selector = data[0];
  std::size_t skip = 1;
  int width = 17;
  int height = 9;
  if ((selector & 8) && size >= 5)
  {
    width = data[1] | (data[2] << 8);
    height = data[3] | (data[4] << 8);
    skip = 5;
  }
  std::string const file = kvx::fuzz::WriteInput(data + skip, size - skip);
  if (PjConvOpenFile(file.c_str(), static_cast<int>(selector & 3), 1024, 768) == 0)
  {
    PjConvInformation info;
    PjConvGetInformation(&info);
    if (selector & 4)
    {
      PjConvSetImageSize(width, height);
    }
  }
  PjConvGetInternalError();
  PjConvCloseFile();
  return 0;
}
