// The image-file codecs behind kvx::WindowsReadImageFile and kvx::ImageWriter:
// BMP (the system's own), PNG, JPEG and TIFF through their libraries. Pixels
// cross this boundary as top-down rows of blue, green, red bytes (or one byte
// a pixel for 1-bit pictures: non-zero is white).
#ifndef kvxImageCodecs_h
#define kvxImageCodecs_h

#include <cstdint>
#include <functional>
#include <string>

namespace kvx
{
namespace codecs
{
// Gives the buffer for a decoded picture of width × height pixels (3 bytes
// each, rows packed); null when it cannot be had.
using PixelAllocator = std::function<unsigned char *(int width, int height)>;

// What a picture's EXIF data says about its camera.
struct CameraInfo
{
  bool HasMake = false;
  std::string Make;
  std::string Model;
  // Focal length in whole millimetres; false when missing or with a zero
  // denominator.
  bool HasFocalLength = false;
  int FocalLength = -1;
};

enum class DecodeResult
{
  Ok,
  AllocationFailed,
  Undecodable,
  // More pixels than the limit; nothing was allocated.
  TooLarge
};

// The largest picture decoded by default, beyond every camera the system
// drives.
constexpr int64_t DefaultMaxPixels = 250000000;

// Decodes any supported file by its content; `info` (optional) receives the
// EXIF camera data of JPEG and TIFF pictures. `why` tells what failed (with
// the picture's size for TooLarge). Before the buffer is sized, a picture is
// refused when it has more than `maxPixels` pixels or when its file is too
// small to hold the picture its header claims; every decoder warning (damaged
// data the library would patch over) refuses the picture.
DecodeResult Decode(char const *path, PixelAllocator const &allocate, CameraInfo *info,
                    std::string &why, int64_t maxPixels = DefaultMaxPixels);

enum class Encoding
{
  Bmp,
  Png,
  Tiff,
  Jpeg
};

// The picture to encode: colour (3 bytes a pixel) or 1-bit (1 byte a pixel).
struct Picture
{
  int Width = 0;
  int Height = 0;
  bool OneBit = false;
  unsigned char const *Pixels = nullptr;
};

// Writes the file under a temporary name and renames it into place.
// 0, or an errno value (EACCES and the like), or -1 for a codec failure.
// `parameter` is the JPEG quality or the TIFF compression (the encoder
// values 2 LZW, 3 CCITT3, 4 CCITT4, 5 RLE, 6 none).
int Encode(Encoding encoding, char const *path, Picture const &picture, unsigned long parameter,
           std::string &why);

// The encoders present, by MIME type ("image/bmp", "image/png", "image/tiff",
// "image/jpeg"); tests take one away to see the fallback.
bool IsEncoderInstalled(char const *mime);
void SetEncoderInstalled(char const *mime, bool installed);
} // namespace codecs
} // namespace kvx

#endif
