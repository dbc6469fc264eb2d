// kvx::ImageWriter writes a picture to an image file whose format follows the
// file name's extension, matched exactly: "bmp", "png", "tiff" or "tif",
// "jpg". A colour image becomes a 24-bit picture, a one-channel image a 1-bit
// black-and-white one (non-zero is white). The static Write operations are
// what most callers use:
//
//   kvx::ImageWriter::Write("/tmp/kvx/mask.png", mask);   // 0 or an error code
#ifndef kvxImageWriter_h
#define kvxImageWriter_h

#include "kvxData2D.h"
#include "kvxImageContainer.h"
#include "kvxObject.h"
#include "kvxRunLengthEncodedImage.h"

#include <string>

namespace kvx
{
namespace platform
{
class Framebuffer;
}

class ImageWriter : public Object
{
public:
  kvxTypeMacro(ImageWriter, Object);
  kvxNewMacro(ImageWriter);

  void SetFileName(char const *name) { m_FileName = name ? name : ""; }
  void SetFileName(std::string const &name) { m_FileName = name; }
  std::string const &GetFileName() const { return m_FileName; }
  void SetInput(Data2D<unsigned char, 3> *const image) { SetCountedObject(m_Input, image); }
  Data2D<unsigned char, 3> *GetInput() const { return m_Input; }
  void SetMonochromeInput(Data2D<unsigned char, 1> *const image)
  {
    SetCountedObject(m_MonochromeInput, image);
  }
  Data2D<unsigned char, 1> *GetMonochromeInput() const { return m_MonochromeInput; }
  void SetJpegQuality(unsigned long const &q) { m_JpegQuality = q; }
  unsigned long GetJpegQuality() const { return m_JpegQuality; }
  void SetTiffCompressionType(unsigned long const &t) { m_TiffCompressionType = t; }
  unsigned long GetTiffCompressionType() const { return m_TiffCompressionType; }

  // Writes the file: 0, 111 (no extension), 95 (unknown extension), 89, 110
  // (access denied), 112 (could not write), 149 (no input).
  int Update();

  static int Write(char const *file, Data2D<unsigned char, 1> *image);
  static int Write(char const *file, Data2D<unsigned char, 3> *image);
  static int Write(char const *file, RunLengthEncodedImage<unsigned char> *mask);
  // The low byte of each sample, as a one-channel image.
  static int Write(char const *file, Data2D<unsigned short, 1> const *image);
  // The high byte of each sample, as a colour image.
  static int Write(char const *file, Data2D<unsigned short, 3> const *image);
  static int Write(char const *file, ImageContainer const *image);

  // The pixel layouts a locked bitmap can have.
  enum class PixelFormat
  {
    Rgb24,
    Argb32,
    Indexed1,
    Other
  };
  // A locked rectangle of a bitmap: its layout, first row and row stride in
  // bytes, and the bitmap's size in pixels.
  struct LockedBits
  {
    PixelFormat Format = PixelFormat::Other;
    void *Scan0 = nullptr;
    int Stride = 0;
    int Width = 0;
    int Height = 0;
  };

  // Copies the pixels of [x0, x1) x [y0, y1) into the framebuffer, the
  // stand-in of a 32-bit ARGB bitmap: the source rows follow each other
  // directly (x1 - x0 pixels of blue, green, red each), every bitmap pixel
  // gets the three bytes and alpha 255. The part outside the framebuffer is
  // left out; 0, or 1 (logged) without a framebuffer or pixels.
  static int CopyPixelsToGDIBitmap(platform::Framebuffer *bitmap, void *data, int const &x0,
                                   int const &y0, int const &x1, int const &y1);
  // The same copy into locked bits of any layout: 24-bit RGB takes the three
  // bytes, 32-bit ARGB the three bytes and alpha 255, 1-bit indexed one
  // byte a pixel (non-zero sets the bit). Any other layout logs "Unknown
  // pixel format", copies nothing and gives 1.
  static int CopyPixelsToLockedBits(LockedBits const &bits, void const *data, int const &x0,
                                    int const &y0, int const &x1, int const &y1);

protected:
  ImageWriter() = default;
  ~ImageWriter() override;

  // Sets bit 7 - (x mod 8) of byte x / 8 of row y for every non-zero source
  // byte; bits are only set. x0 must be a multiple of 8.
  static void CopyMonochromeArrayToBitArray(void *dst, int const &stride, void const *src,
                                            unsigned const &x0, unsigned const &y0,
                                            unsigned const &x1, unsigned const &y1);

private:
  Data2D<unsigned char, 3> *m_Input = nullptr;
  Data2D<unsigned char, 1> *m_MonochromeInput = nullptr;
  std::string m_FileName;
  unsigned long m_JpegQuality = 75;
  unsigned long m_TiffCompressionType = 2;

  kvxNoCopyMacro(ImageWriter);
};
} // namespace kvx

#endif
