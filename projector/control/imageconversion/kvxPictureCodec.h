// kvx::picmill::PictureCodec loads JPEG and PNG pictures into 8-bit RGB
// pixels, saves pixels as baseline JPEG, and turns (quarter turns) and
// scales them through pixman. Failures are the kit's result numbers that the
// conversion library keeps as its last raw result (KitResult).
//
//   kvx::picmill::Pixels pixels;
//   int raw = kvx::picmill::LoadPicture("/tmp/a.png", pixels);
//   if (raw == kvx::picmill::KitSuccess) raw = kvx::picmill::SaveJpeg("/tmp/b.jpg", pixels, 90);
#ifndef kvxPictureCodec_h
#define kvxPictureCodec_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace picmill
{
// The kit's result numbers for the failures the codecs can have.
enum KitResult
{
  KitSuccess = 1,
  KitNoMemory = -1,
  KitMemoryTooLow = -3,
  KitFileWrite = -5,
  KitFileRead = -7,
  KitFileFormat = -9,
  KitFileNotFound = -10,
  KitFileCreate = -14
};

// Pictures larger than this are refused before pixels are allocated.
constexpr std::int64_t MaxPixels = 64LL * 1024 * 1024;

struct Pixels
{
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb; // rows top-down, 3 bytes a pixel
};

struct FileKind
{
  int Format = 0; // PJCONV_FORMAT_*
  int Width = 0;
  int Height = 0;
  bool Progressive = false;
};

// The kind and size of a picture from its header.
int ReadFileKind(std::string const &path, FileKind &kind);
int LoadPicture(std::string const &path, Pixels &pixels);
int SaveJpeg(std::string const &path, Pixels const &pixels, int quality);
// Turns by `quarters` quarter turns clockwise (the size swaps for odd ones).
int Rotate(Pixels const &source, int quarters, Pixels &target);
// Bilinear, through pixman; KitMemoryTooLow for a scale beyond its 16.16
// coordinates (a side of 32767 px or more, or a factor that takes the
// target's span beyond).
int Scale(Pixels const &source, int width, int height, Pixels &target);
} // namespace picmill
} // namespace kvx

#endif
