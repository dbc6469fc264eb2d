#include "kvxWindowsBitmapWriter.h"

#include "kvxImageFileSupport.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace kvx
{
namespace
{
// Fills the pixel bytes of one stored row; rows are stored bottom-up, so
// stored row r is picture row height - 1 - r.
using RowSource = std::function<void(int storedRow, unsigned char *dst)>;

void PutU16(unsigned char *p, uint32_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void PutU32(unsigned char *p, uint32_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The 14-byte file header, the 40-byte information header and, for 8-bit
// files, the grey palette.
std::vector<unsigned char> Headers(int width, int height, int bitsPerPixel)
{
  bool const grey = bitsPerPixel == 8;
  uint32_t const rowBytes = uint32_t(WindowsBitmapWriter::DWordAlign(width * (grey ? 1 : 3)));
  uint32_t const offset = grey ? 1078u : 54u;
  std::vector<unsigned char> h(offset, 0);
  h[0] = 'B';
  h[1] = 'M';
  PutU32(&h[2], offset + rowBytes * uint32_t(height));
  PutU32(&h[10], offset);
  PutU32(&h[14], 40);
  PutU32(&h[18], uint32_t(width));
  PutU32(&h[22], uint32_t(height));
  PutU16(&h[26], 1);
  PutU16(&h[28], uint32_t(bitsPerPixel));
  if (grey)
  {
    PutU32(&h[46], 256);
    for (int i = 0; i < 256; ++i)
    {
      h[54 + 4 * i + 0] = uint8_t(i);
      h[54 + 4 * i + 1] = uint8_t(i);
      h[54 + 4 * i + 2] = uint8_t(i);
    }
  }
  return h;
}

bool ValidSize(int width, int height)
{
  // The file size field is 32 bits.
  return width >= 0 && height >= 0 && int64_t(width) * 3 + 3 < INT32_MAX &&
         (int64_t(width) * 3 + 3) * int64_t(height) < int64_t(INT32_MAX) - 1078;
}

// 1 when written, 0 when not (logged).
int WriteFile(char const *file, int width, int height, int bitsPerPixel, RowSource const &rows)
{
  if (!file || !ValidSize(width, height))
  {
    kvxErrorMacro(<< "Could not write bitmap " << (file ? file : "(no name)") << " of " << width
                  << " x " << height);
    return 0;
  }
  std::vector<unsigned char> const headers = Headers(width, height, bitsPerPixel);
  int const rowBytes = WindowsBitmapWriter::DWordAlign(width * (bitsPerPixel / 8));
  std::vector<unsigned char> row(size_t(rowBytes), 0);
  imageio::ReplacingFile out;
  if (!out.Open(file))
  {
    kvxErrorMacro(<< "Could not create bitmap file " << file << ": " << std::strerror(errno));
    return 0;
  }
  out.Write(headers.data(), headers.size());
  for (int r = 0; r < height; ++r)
  {
    rows(r, row.data());
    out.Write(row.data(), row.size());
  }
  int const error = out.Commit();
  if (error)
  {
    kvxErrorMacro(<< "Could not write bitmap file " << file << ": " << std::strerror(error));
    return 0;
  }
  return 1;
}

// Picture row y of a top-down image of `channels` samples a pixel, turned
// into three bytes a pixel by `pixel`.
template <class T, class F>
RowSource TopDown(T const *pixels, int width, int height, int channels, F pixel)
{
  return [=](int storedRow, unsigned char *dst)
  {
    T const *src = pixels + int64_t(height - 1 - storedRow) * width * channels;
    for (int x = 0; x < width; ++x)
    {
      pixel(src + int64_t(x) * channels, dst + 3 * x);
    }
  };
}

template <class TImage> bool HasPixels(TImage const *image)
{
  return image && (image->GetDataPointer() || image->GetWidth() == 0 || image->GetHeight() == 0);
}

bool Refuse(char const *file)
{
  kvxErrorMacro(<< "No picture to write to " << (file ? file : "(no name)"));
  return true;
}

// Writes `image` as a 24-bit bitmap, `pixel` turning one sample into blue,
// green and red; refuses an image without pixels.
template <class T, int N, class F>
void WriteColour(char const *file, Data2D<T, N> const *image, F pixel)
{
  if (!HasPixels(image) && Refuse(file))
  {
    return;
  }
  WriteFile(file, image->GetWidth(), image->GetHeight(), 24,
            TopDown(image->GetDataPointer(), image->GetWidth(), image->GetHeight(), N, pixel));
}
} // namespace

void WindowsBitmapWriter::Write(char const *file, Data2D<unsigned char, 3> *image)
{
  WriteColour(file, image, [](unsigned char const *s, unsigned char *d) { std::memcpy(d, s, 3); });
}

void WindowsBitmapWriter::WriteMonochrome(char const *file, Data2D<unsigned char, 1> *image)
{
  if (!HasPixels(image) && Refuse(file))
  {
    return;
  }
  int const width = image->GetWidth();
  int const height = image->GetHeight();
  unsigned char const *pixels = image->GetDataPointer();
  WriteFile(file, width, height, 8,
            [=](int storedRow, unsigned char *dst)
            {
              if (width > 0)
              {
                std::memcpy(dst, pixels + int64_t(height - 1 - storedRow) * width, size_t(width));
              }
            });
}

void WindowsBitmapWriter::Write(char *&buffer, int &size, Data2D<unsigned char, 3> *image)
{
  buffer = nullptr;
  size = 0;
  if (!HasPixels(image) || !ValidSize(image->GetWidth(), image->GetHeight()))
  {
    Refuse("memory");
    return;
  }
  int const width = image->GetWidth();
  int const height = image->GetHeight();
  int const rowBytes = DWordAlign(3 * width);
  std::vector<unsigned char> const headers = Headers(width, height, 24);
  int const total = 54 + rowBytes * height;
  char *out = new (std::nothrow) char[size_t(total)];
  if (!out)
  {
    kvxErrorMacro(<< "Could not allocate a bitmap of " << total << " bytes");
    return;
  }
  std::memcpy(out, headers.data(), 54);
  unsigned char const *pixels = image->GetDataPointer();
  for (int r = 0; r < height; ++r)
  {
    unsigned char *dst = reinterpret_cast<unsigned char *>(out) + 54 + int64_t(r) * rowBytes;
    std::memset(dst, 0, size_t(rowBytes));
    if (width > 0)
    {
      std::memcpy(dst, pixels + int64_t(height - 1 - r) * 3 * width, size_t(3 * width));
    }
  }
  buffer = out;
  size = total;
}

void WindowsBitmapWriter::Write(char const *file, Data2D<unsigned char, 1> const *image)
{
  WriteColour(file, image,
              [](unsigned char const *s, unsigned char *d) { d[0] = d[1] = d[2] = s[0]; });
}

void WindowsBitmapWriter::Write(char const *file, Data2D<unsigned short, 1> const *image)
{
  // The low byte of each sample.
  WriteColour(file, image,
              [](unsigned short const *s, unsigned char *d)
              { d[0] = d[1] = d[2] = (unsigned char)(s[0] & 0xFF); });
}

void WindowsBitmapWriter::Write(char const *file, Data2D<unsigned short, 3> const *image)
{
  // The high byte of each sample.
  WriteColour(file, image,
              [](unsigned short const *s, unsigned char *d)
              {
                for (int c = 0; c < 3; ++c)
                {
                  d[c] = (unsigned char)(s[c] >> 8);
                }
              });
}

void WindowsBitmapWriter::Write(char const *file, Data2D<float, 1> const *image)
{
  if (!HasPixels(image) && Refuse(file))
  {
    return;
  }
  float m = -3.4028235e38f;
  float const *p = image->GetDataPointer();
  int64_t const n = int64_t(image->GetWidth()) * image->GetHeight();
  for (int64_t i = 0; i < n; ++i)
  {
    m = std::max(m, p[i]);
  }
  WriteFile(file, image->GetWidth(), image->GetHeight(), 24,
            TopDown(p, image->GetWidth(), image->GetHeight(), 1,
                    [m](float const *s, unsigned char *d)
                    {
                      // A maximum of 0 or below gives black rather than a
                      // division by it.
                      float const v = m > 0.0f ? s[0] / m * 255.0f : 0.0f;
                      d[0] = d[1] = d[2] = (unsigned char)int(std::clamp(v, 0.0f, 255.0f));
                    }));
}

void WindowsBitmapWriter::Write(char const *file, Data2D<float, 3> const *image)
{
  WriteColour(file, image,
              [](float const *s, unsigned char *d)
              {
                for (int c = 0; c < 3; ++c)
                {
                  float const v = s[c] > 2.0f ? 255.0f : s[c] / 2.0f * 255.0f;
                  d[c] = (unsigned char)int(std::clamp(v, 0.0f, 255.0f));
                }
              });
}

void WindowsBitmapWriter::Write(char const *file, ImageContainer const *image)
{
  if (!image)
  {
    Refuse(file);
    return;
  }
  switch (image->GetImageType())
  {
  case 0:
    Write(file, static_cast<Data2D<unsigned char, 1> const *>(image->GetMonochrome8bitImageData()));
    break;
  case 1:
    Write(file,
          static_cast<Data2D<unsigned short, 1> const *>(image->GetMonochrome16bitImageData()));
    break;
  case 2:
    Write(file, image->GetTriColor8bitImageData());
    break;
  case 3:
    Write(file, static_cast<Data2D<unsigned short, 3> const *>(image->GetTriColor16bitImageData()));
    break;
  default:
    kvxErrorMacro(<< "Unknown image type");
    break;
  }
}

void WindowsBitmapWriter::Write(char const *file, RunLengthEncodedImage<unsigned char> const *mask)
{
  if (!mask)
  {
    Refuse(file);
    return;
  }
  auto *expanded = Data2D<unsigned char, 1>::New();
  mask->Uncompress(*expanded);
  Write(file, static_cast<Data2D<unsigned char, 1> const *>(expanded));
  expanded->Release();
}

void WindowsBitmapWriter::Write(char const *file, Data2D<unsigned char, 1> *mask,
                                Data2D<unsigned char, 3> *image, int const &mode)
{
  if (!HasPixels(mask) || !HasPixels(image) || mask->GetWidth() != image->GetWidth() ||
      mask->GetHeight() != image->GetHeight())
  {
    kvxErrorMacro(<< "Mask and picture for " << (file ? file : "(no name)")
                  << " are missing or of different sizes");
    return;
  }
  unsigned char const *m = mask->GetDataPointer();
  int const width = image->GetWidth();
  int const height = image->GetHeight();
  unsigned char const *pixels = image->GetDataPointer();
  WriteFile(file, width, height, 24,
            [=](int storedRow, unsigned char *dst)
            {
              int64_t const y = height - 1 - storedRow;
              for (int x = 0; x < width; ++x)
              {
                unsigned char const v = m[y * width + x];
                unsigned char const *s = pixels + (y * width + x) * 3;
                if (mode == 0)
                {
                  for (int c = 0; c < 3; ++c)
                  {
                    dst[3 * x + c] = v == 0 ? 0 : s[c];
                  }
                }
                else
                {
                  for (int c = 0; c < 3; ++c)
                  {
                    dst[3 * x + c] = v != 0 ? v : s[c];
                  }
                }
              }
            });
}

void WindowsBitmapWriter::Write(char const *file, RunLengthEncodedImage<unsigned char> *mask,
                                Data2D<unsigned char, 3> *image, int const &mode)
{
  if (!mask)
  {
    Refuse(file);
    return;
  }
  auto *expanded = Data2D<unsigned char, 1>::New();
  mask->Uncompress(*expanded);
  if (mode != 0)
  {
    unsigned char *p = expanded->GetDataPointer();
    int64_t const n = int64_t(expanded->GetWidth()) * expanded->GetHeight();
    for (int64_t i = 0; p && i < n; ++i)
    {
      p[i] = p[i] != 0 ? 200 : 0;
    }
  }
  Write(file, expanded, image, mode);
  expanded->Release();
}

void WindowsBitmapWriter::CopyRGBArrayToRGBArray(void *dst, int const &stride, void const *src,
                                                 unsigned const &x0, unsigned const &y0,
                                                 unsigned const &x1, unsigned const &y1)
{
  auto *d = static_cast<unsigned char *>(dst);
  auto const *s = static_cast<unsigned char const *>(src);
  for (unsigned y = y0; y < y1; ++y)
  {
    for (unsigned x = x0; x < x1; ++x, s += 3)
    {
      std::memcpy(d + int64_t(y) * stride + 3 * int64_t(x), s, 3);
    }
  }
}

void WindowsBitmapWriter::CopyRGBArrayToRGBAArray(void *dst, int const &stride, void const *src,
                                                  unsigned const &x0, unsigned const &y0,
                                                  unsigned const &x1, unsigned const &y1)
{
  auto *d = static_cast<unsigned char *>(dst);
  auto const *s = static_cast<unsigned char const *>(src);
  for (unsigned y = y0; y < y1; ++y)
  {
    for (unsigned x = x0; x < x1; ++x, s += 3)
    {
      unsigned char *p = d + int64_t(y) * stride + 4 * int64_t(x);
      std::memcpy(p, s, 3);
      p[3] = 255;
    }
  }
}

void WindowsBitmapWriter::CopyMonochromeArrayToMonochromeArray(void *dst, int const &stride,
                                                               void const *src, unsigned const &x0,
                                                               unsigned const &y0,
                                                               unsigned const &x1,
                                                               unsigned const &y1)
{
  auto *d = static_cast<unsigned char *>(dst);
  auto const *s = static_cast<unsigned char const *>(src);
  for (unsigned y = y0; y < y1; ++y)
  {
    for (unsigned x = x0; x < x1; ++x)
    {
      d[int64_t(y) * stride + x] = *s++;
    }
  }
}

int WindowsBitmapWriter::WriteBitmap(char const *file, void *pixels, int const &width,
                                     int const &height)
{
  auto const *p = static_cast<unsigned char const *>(pixels);
  int const w = width;
  return WriteFile(file, width, height, 24,
                   [=](int storedRow, unsigned char *dst)
                   { std::memcpy(dst, p + int64_t(storedRow) * 3 * w, size_t(3 * w)); });
}

int WindowsBitmapWriter::WriteMonochromeBitmap(char const *file, void *pixels, int const &width,
                                               int const &height)
{
  auto const *p = static_cast<unsigned char const *>(pixels);
  int const w = width;
  return WriteFile(file, width, height, 8,
                   [=](int storedRow, unsigned char *dst)
                   { std::memcpy(dst, p + int64_t(storedRow) * w, size_t(w)); });
}

int WindowsBitmapWriter::WriteBitmap(char *&buffer, int &size, void *pixels, int const &width,
                                     int const &height)
{
  buffer = nullptr;
  size = 0;
  if (!ValidSize(width, height))
  {
    return 0;
  }
  int const rowBytes = DWordAlign(3 * width);
  int const total = 54 + rowBytes * height;
  char *out = new (std::nothrow) char[size_t(total)];
  if (!out)
  {
    return 0;
  }
  std::vector<unsigned char> const headers = Headers(width, height, 24);
  std::memcpy(out, headers.data(), 54);
  auto const *p = static_cast<unsigned char const *>(pixels);
  for (int r = 0; r < height; ++r)
  {
    char *dst = out + 54 + int64_t(r) * rowBytes;
    std::memset(dst, 0, size_t(rowBytes));
    std::memcpy(dst, p + int64_t(r) * 3 * width, size_t(3 * width));
  }
  buffer = out;
  size = total;
  return 1;
}
} // namespace kvx
