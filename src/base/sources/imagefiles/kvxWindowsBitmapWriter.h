// kvx::WindowsBitmapWriter writes pictures as uncompressed Windows bitmap
// files (24-bit colour, or 8-bit with a grey palette), or builds the same file
// in memory, and provides the pixel-copy routines of the image writer and the
// displays. All operations are static. Colour pixels are written in their
// memory order (blue, green, red); the picture's first row is its top row.
// A file that cannot be written is logged and skipped.
//
//   kvx::WindowsBitmapWriter::Write("/tmp/kvx/a.bmp", colourImage);
#ifndef kvxWindowsBitmapWriter_h
#define kvxWindowsBitmapWriter_h

#include "kvxData2D.h"
#include "kvxImageContainer.h"
#include "kvxRunLengthEncodedImage.h"

namespace kvx
{
class WindowsBitmapWriter
{
public:
  static void Write(char const *file, Data2D<unsigned char, 3> *image);
  static void WriteMonochrome(char const *file, Data2D<unsigned char, 1> *image);
  // The whole 24-bit file in a new buffer (array delete); null when the
  // buffer cannot be had.
  static void Write(char *&buffer, int &size, Data2D<unsigned char, 3> *image);
  static void Write(char const *file, Data2D<unsigned char, 1> const *image);
  static void Write(char const *file, Data2D<unsigned short, 1> const *image);
  static void Write(char const *file, Data2D<unsigned short, 3> const *image);
  static void Write(char const *file, Data2D<float, 1> const *image);
  static void Write(char const *file, Data2D<float, 3> const *image);
  static void Write(char const *file, ImageContainer const *image);
  static void Write(char const *file, RunLengthEncodedImage<unsigned char> const *mask);
  // Mode 0 paints black where the mask is 0; any other mode paints the mask
  // value v as grey (v, v, v) where it is not 0.
  static void Write(char const *file, Data2D<unsigned char, 1> *mask,
                    Data2D<unsigned char, 3> *image, int const &mode);
  // Mode 0 paints black the runs of value 0; any other mode paints
  // (200, 200, 200) the runs of non-zero value.
  static void Write(char const *file, RunLengthEncodedImage<unsigned char> *mask,
                    Data2D<unsigned char, 3> *image, int const &mode);

  // (n + 3) rounded down to a multiple of 4.
  static int DWordAlign(int const &n) { return (n + 3) & ~3; }

  static void CopyRGBArrayToRGBArray(void *dst, int const &stride, void const *src,
                                     unsigned const &x0, unsigned const &y0, unsigned const &x1,
                                     unsigned const &y1);
  static void CopyRGBArrayToRGBAArray(void *dst, int const &stride, void const *src,
                                      unsigned const &x0, unsigned const &y0, unsigned const &x1,
                                      unsigned const &y1);
  static void CopyMonochromeArrayToMonochromeArray(void *dst, int const &stride, void const *src,
                                                   unsigned const &x0, unsigned const &y0,
                                                   unsigned const &x1, unsigned const &y1);

protected:
  // From rows already stored bottom-up; 1 when written, 0 when not.
  static int WriteBitmap(char const *file, void *pixels, int const &width, int const &height);
  static int WriteMonochromeBitmap(char const *file, void *pixels, int const &width,
                                   int const &height);
  static int WriteBitmap(char *&buffer, int &size, void *pixels, int const &width,
                         int const &height);

private:
  WindowsBitmapWriter() = delete;
};
} // namespace kvx

#endif
