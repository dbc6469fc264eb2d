// The Windows bitmap (BMP) decoder shared by the image files of the camera
// and image sources and by the projector pictures' conversion library: 1,
// 4, 8, 24 and 32 bits a pixel (32 also with bit fields), bottom-up or
// top-down. Pixels come out as top-down rows of blue, green, red bytes.
//
//   std::string why;
//   kvx::codecs::DecodeBitmap(bytes, [&](int w, int h) { return buffer(w, h); }, limit, why);
#ifndef kvxBitmapCodec_h
#define kvxBitmapCodec_h

#include <cstdint>
#include <functional>
#include <string>

namespace kvx
{
namespace codecs
{
// Gives the buffer for width × height pixels (3 bytes each, rows packed);
// null when it cannot be had.
using BitmapAllocator = std::function<unsigned char *(int width, int height)>;

enum class BitmapResult
{
  Ok,
  AllocationFailed,
  Undecodable,
  // More pixels than the limit; nothing was allocated.
  TooLarge
};

// Decodes the whole file's bytes; `why` tells what failed. The size the
// header claims is checked against the file before the buffer is asked for.
BitmapResult DecodeBitmap(std::string const &file, BitmapAllocator const &allocate,
                          std::int64_t maxPixels, std::string &why);
} // namespace codecs
} // namespace kvx

#endif
