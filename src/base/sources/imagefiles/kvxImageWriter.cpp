#include "kvxImageWriter.h"

#include "kvxErrorCode.h"
#include "kvxFramebuffer.h"
#include "kvxImageCodecs.h"
#include "kvxSmartPointer.h"
#include "kvxUtil.h"
#include "kvxWindowsBitmapWriter.h"
#include "kvxWindowsReadImageFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kvx
{
namespace
{
struct EncoderChoice
{
  codecs::Encoding Encoding = codecs::Encoding::Bmp;
  char const *Mime = "image/bmp";
  bool HasParameter = false;
};

// The extension, compared exactly, picks the encoder; 0, 111 or 95.
int ChooseEncoder(std::string const &fileName, EncoderChoice &choice)
{
  char extension[50] = {0};
  if (getextensionfilename(fileName.c_str(), extension, 50) < 0)
  {
    return KVX_COULD_NOT_FIND_FILE_EXTENSION;
  }
  std::string const e = extension;
  if (e == "bmp")
  {
    choice = {codecs::Encoding::Bmp, "image/bmp", false};
  }
  else if (e == "png")
  {
    choice = {codecs::Encoding::Png, "image/png", false};
  }
  else if (e == "tiff" || e == "tif")
  {
    choice = {codecs::Encoding::Tiff, "image/tiff", true};
  }
  else if (e == "jpg")
  {
    choice = {codecs::Encoding::Jpeg, "image/jpeg", true};
  }
  else
  {
    return KVX_UNKNOWN_FILE_EXTENSION;
  }
  if (!codecs::IsEncoderInstalled(choice.Mime))
  {
    kvxErrorAtLineMacro(295, << "The encoder is not installed : " << e);
    kvxErrorAtLineMacro(296, << "Trying bitmap : " << e);
    if (!codecs::IsEncoderInstalled("image/bmp"))
    {
      return KVX_ENCODER_NOT_FOUND;
    }
    choice = {codecs::Encoding::Bmp, "image/bmp", false};
  }
  return 0;
}
} // namespace

ImageWriter::~ImageWriter()
{
  ReleaseCountedObject(m_Input);
  ReleaseCountedObject(m_MonochromeInput);
}

int ImageWriter::Update()
{
  WindowsReadImageFile::StartGDIPlus();
  EncoderChoice choice;
  if (int const chosen = ChooseEncoder(m_FileName, choice))
  {
    return chosen;
  }
  codecs::Picture picture;
  if (m_Input && m_Input->GetDataPointer())
  {
    picture.Width = m_Input->GetWidth();
    picture.Height = m_Input->GetHeight();
    picture.Pixels = m_Input->GetDataPointer();
  }
  else if (m_MonochromeInput && m_MonochromeInput->GetDataPointer())
  {
    picture.Width = m_MonochromeInput->GetWidth();
    picture.Height = m_MonochromeInput->GetHeight();
    picture.Pixels = m_MonochromeInput->GetDataPointer();
    picture.OneBit = true;
  }
  else
  {
    kvxErrorMacro(<< "No picture to write to " << m_FileName);
    return KVX_INVALID_PARAMETERS;
  }
  unsigned long const parameter =
      choice.Encoding == codecs::Encoding::Jpeg ? m_JpegQuality : m_TiffCompressionType;
  std::string why;
  int const status = codecs::Encode(choice.Encoding, m_FileName.c_str(), picture,
                                    choice.HasParameter ? parameter : 0, why);
  if (status == 0)
  {
    return 0;
  }
  if (status == EACCES || status == EPERM || status == EROFS)
  {
    kvxErrorMacro(<< "Access denied writing " << m_FileName);
    return KVX_ACCESS_DENIED_IN_WRITING_FILE;
  }
  kvxErrorMacro(<< "unable to write file for no known reason:" << status << " "
                << (status > 0 ? std::strerror(status) : why.c_str()) << " " << m_FileName);
  return KVX_UNABLE_TO_WRITE_IMAGE_FILE;
}

int ImageWriter::Write(char const *file, Data2D<unsigned char, 1> *image)
{
  auto writer = MakeNew<ImageWriter>();
  writer->SetFileName(file);
  writer->SetMonochromeInput(image);
  return writer->Update();
}

int ImageWriter::Write(char const *file, Data2D<unsigned char, 3> *image)
{
  auto writer = MakeNew<ImageWriter>();
  writer->SetFileName(file);
  writer->SetInput(image);
  return writer->Update();
}

int ImageWriter::Write(char const *file, RunLengthEncodedImage<unsigned char> *mask)
{
  if (!mask)
  {
    kvxErrorMacro(<< "No mask to write to " << (file ? file : "(no name)"));
    return KVX_INVALID_PARAMETERS;
  }
  auto expanded = MakeNew<Data2D<unsigned char, 1>>();
  mask->Uncompress(*expanded);
  return Write(file, expanded.Get());
}

int ImageWriter::Write(char const *file, Data2D<unsigned short, 1> const *image)
{
  if (!image)
  {
    return Write(file, static_cast<Data2D<unsigned char, 1> *>(nullptr));
  }
  auto bytes = MakeNew<Data2D<unsigned char, 1>>();
  bytes->SetWidth(image->GetWidth());
  bytes->SetHeight(image->GetHeight());
  if (int const allocated = bytes->Allocate())
  {
    return allocated;
  }
  int64_t const n = int64_t(image->GetWidth()) * image->GetHeight();
  unsigned short const *s = image->GetDataPointer();
  unsigned char *d = bytes->GetDataPointer();
  for (int64_t i = 0; s && i < n; ++i)
  {
    d[i] = (unsigned char)(s[i] & 0xFF);
  }
  return Write(file, bytes.Get());
}

int ImageWriter::Write(char const *file, Data2D<unsigned short, 3> const *image)
{
  if (!image)
  {
    return Write(file, static_cast<Data2D<unsigned char, 3> *>(nullptr));
  }
  auto bytes = MakeNew<Data2D<unsigned char, 3>>();
  bytes->SetWidth(image->GetWidth());
  bytes->SetHeight(image->GetHeight());
  if (int const allocated = bytes->Allocate())
  {
    return allocated;
  }
  int64_t const n = int64_t(image->GetWidth()) * image->GetHeight() * 3;
  unsigned short const *s = image->GetDataPointer();
  unsigned char *d = bytes->GetDataPointer();
  for (int64_t i = 0; s && i < n; ++i)
  {
    d[i] = (unsigned char)(s[i] >> 8);
  }
  return Write(file, bytes.Get());
}

int ImageWriter::Write(char const *file, ImageContainer const *image)
{
  switch (image ? image->GetImageType() : -1)
  {
  case 0:
    return Write(file, image->GetMonochrome8bitImageData());
  case 1:
    return Write(
        file, static_cast<Data2D<unsigned short, 1> const *>(image->GetMonochrome16bitImageData()));
  case 2:
    return Write(file, image->GetTriColor8bitImageData());
  case 3:
    return Write(
        file, static_cast<Data2D<unsigned short, 3> const *>(image->GetTriColor16bitImageData()));
  default:
    kvxErrorMacro(<< "Unknown image type");
    return KVX_FAILURE;
  }
}

void ImageWriter::CopyMonochromeArrayToBitArray(void *dst, int const &stride, void const *src,
                                                unsigned const &x0, unsigned const &y0,
                                                unsigned const &x1, unsigned const &y1)
{
  auto *d = static_cast<unsigned char *>(dst);
  auto const *s = static_cast<unsigned char const *>(src);
  for (unsigned y = y0; y < y1; ++y)
  {
    for (unsigned x = x0; x < x1; ++x)
    {
      if (*s++)
      {
        d[int64_t(y) * stride + x / 8] |= (unsigned char)(1u << (7 - x % 8));
      }
    }
  }
}

int ImageWriter::CopyPixelsToGDIBitmap(platform::Framebuffer *bitmap, void *data, int const &x0,
                                       int const &y0, int const &x1, int const &y1)
{
  if (!bitmap || !data)
  {
    kvxErrorMacro(<< "No bitmap or no pixels to copy");
    return KVX_FAILURE;
  }
  LockedBits bits;
  bits.Format = PixelFormat::Argb32;
  bits.Scan0 = bitmap->GetData();
  bits.Stride = bitmap->GetWidth() * 4;
  bits.Width = bitmap->GetWidth();
  bits.Height = bitmap->GetHeight();
  return CopyPixelsToLockedBits(bits, data, x0, y0, x1, y1);
}

int ImageWriter::CopyPixelsToLockedBits(LockedBits const &bits, void const *data, int const &x0,
                                        int const &y0, int const &x1, int const &y1)
{
  int sourceBytes = 0;
  switch (bits.Format)
  {
  case PixelFormat::Rgb24:
  case PixelFormat::Argb32:
    sourceBytes = 3;
    break;
  case PixelFormat::Indexed1:
    sourceBytes = 1;
    break;
  default:
    kvxErrorMacro(<< "Unknown pixel format");
    return KVX_FAILURE;
  }
  if (!bits.Scan0 || !data || x1 <= x0 || y1 <= y0)
  {
    return KVX_SUCCESS;
  }
  // Row by row, so that the columns and rows outside the bitmap can be left
  // out while the source keeps its own row length.
  int const left = std::max(0, x0);
  int const right = std::min(x1, bits.Width);
  int const top = std::max(0, y0);
  int const bottom = std::min(y1, bits.Height);
  int64_t const sourceRow = int64_t(x1 - x0) * sourceBytes;
  for (int y = top; y < bottom && left < right; ++y)
  {
    auto const *row = static_cast<unsigned char const *>(data) + (y - y0) * sourceRow;
    unsigned const yy = unsigned(y), ya = yy + 1;
    switch (bits.Format)
    {
    case PixelFormat::Rgb24:
      WindowsBitmapWriter::CopyRGBArrayToRGBArray(bits.Scan0, bits.Stride,
                                                  row + int64_t(left - x0) * 3, unsigned(left), yy,
                                                  unsigned(right), ya);
      break;
    case PixelFormat::Argb32:
      WindowsBitmapWriter::CopyRGBArrayToRGBAArray(bits.Scan0, bits.Stride,
                                                   row + int64_t(left - x0) * 3, unsigned(left), yy,
                                                   unsigned(right), ya);
      break;
    default:
      CopyMonochromeArrayToBitArray(bits.Scan0, bits.Stride, row + (left - x0), unsigned(left), yy,
                                    unsigned(right), ya);
      break;
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
