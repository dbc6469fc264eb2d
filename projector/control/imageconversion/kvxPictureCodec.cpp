#include "kvxPictureCodec.h"

#include "kvxBitmapCodec.h"
#include "kvxPicmill.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <memory>
#include <pixman.h>
#include <png.h>
#include <utility>

namespace kvx
{
namespace picmill
{
namespace
{
struct FileCloser
{
  void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool SaneSize(std::int64_t width, std::int64_t height)
{
  return width > 0 && height > 0 && width <= 65535 && height <= 65535 &&
         width * height <= MaxPixels;
}

struct JpegError
{
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
};

void JpegFail(j_common_ptr info)
{
  std::longjmp(reinterpret_cast<JpegError *>(info->err)->Jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

void PngFail(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

void PngQuiet(png_structp, png_const_charp) {}

int Kind(std::FILE *f)
{
  std::uint8_t magic[8] = {};
  std::size_t got = std::fread(magic, 1, sizeof(magic), f);
  std::rewind(f);
  if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
  {
    return PJCONV_FORMAT_JPEG;
  }
  if (got == 8 && png_sig_cmp(magic, 0, 8) == 0)
  {
    return PJCONV_FORMAT_PNG;
  }
  if (got >= 2 && magic[0] == 'B' && magic[1] == 'M')
  {
    return PJCONV_FORMAT_BMP;
  }
  return 0;
}

// Decodes a JPEG; with `pixels` null only its header is read.
int Jpeg(std::FILE *f, FileKind &kind, Pixels *pixels)
{
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegFail;
  error.Manager.emit_message = JpegQuiet;
  // Volatile: read after a longjmp.
  std::vector<std::uint8_t> *volatile rows = nullptr;
  if (setjmp(error.Jump))
  {
    jpeg_destroy_decompress(&info);
    return KitFileFormat;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  kind.Format = info.progressive_mode ? PJCONV_FORMAT_JPEG_PROGRESSIVE : PJCONV_FORMAT_JPEG;
  kind.Progressive = info.progressive_mode != 0;
  kind.Width = static_cast<int>(info.image_width);
  kind.Height = static_cast<int>(info.image_height);
  if (!SaneSize(kind.Width, kind.Height))
  {
    jpeg_destroy_decompress(&info);
    return KitMemoryTooLow;
  }
  if (!pixels)
  {
    jpeg_destroy_decompress(&info);
    return KitSuccess;
  }
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  pixels->Width = kind.Width;
  pixels->Height = kind.Height;
  rows = &pixels->Rgb;
  rows->assign(static_cast<std::size_t>(kind.Width) * kind.Height * 3, 0);
  while (info.output_scanline < info.output_height)
  {
    JSAMPROW row = rows->data() + static_cast<std::size_t>(info.output_scanline) * kind.Width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return KitSuccess;
}

int Png(std::FILE *f, FileKind &kind, Pixels *pixels)
{
  // Made before the jump point: a failure jumps back over everything made
  // after it, which is then never destroyed.
  std::vector<png_bytep> rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info)
  {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return KitNoMemory;
  }
  if (setjmp(png_jmpbuf(png)))
  {
    png_destroy_read_struct(&png, &info, nullptr);
    return KitFileFormat;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  kind.Format = PJCONV_FORMAT_PNG;
  kind.Progressive = false;
  kind.Width = static_cast<int>(png_get_image_width(png, info));
  kind.Height = static_cast<int>(png_get_image_height(png, info));
  if (!SaneSize(kind.Width, kind.Height) || !pixels)
  {
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels && !SaneSize(kind.Width, kind.Height) ? KitMemoryTooLow : KitSuccess;
  }
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(kind.Width) * 3)
  {
    png_destroy_read_struct(&png, &info, nullptr);
    return KitFileFormat;
  }
  pixels->Width = kind.Width;
  pixels->Height = kind.Height;
  pixels->Rgb.assign(static_cast<std::size_t>(kind.Width) * kind.Height * 3, 0);
  rows.resize(static_cast<std::size_t>(kind.Height));
  for (int y = 0; y < kind.Height; ++y)
  {
    rows[y] = pixels->Rgb.data() + static_cast<std::size_t>(y) * kind.Width * 3;
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return KitSuccess;
}

int Bitmap(std::FILE *f, FileKind &kind, Pixels *pixels)
{
  std::string bytes;
  char chunk[65536];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
  {
    bytes.append(chunk, got);
  }
  if (std::ferror(f))
  {
    return KitFileRead;
  }
  Pixels decoded;
  std::string why;
  codecs::BitmapResult result = codecs::DecodeBitmap(
      bytes,
      [&](int width, int height) -> unsigned char *
      {
        decoded.Width = width;
        decoded.Height = height;
        decoded.Rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
        return decoded.Rgb.data();
      },
      MaxPixels, why);
  switch (result)
  {
  case codecs::BitmapResult::Ok:
    break;
  case codecs::BitmapResult::TooLarge:
    return KitMemoryTooLow;
  case codecs::BitmapResult::AllocationFailed:
    return KitNoMemory;
  default:
    return KitFileFormat;
  }
  kind.Format = PJCONV_FORMAT_BMP;
  kind.Progressive = false;
  kind.Width = decoded.Width;
  kind.Height = decoded.Height;
  if (pixels)
  {
    // Blue, green, red to red, green, blue.
    for (std::size_t i = 0; i + 2 < decoded.Rgb.size(); i += 3)
    {
      std::swap(decoded.Rgb[i], decoded.Rgb[i + 2]);
    }
    *pixels = std::move(decoded);
  }
  return KitSuccess;
}

int Read(std::string const &path, FileKind &kind, Pixels *pixels)
{
  File f(std::fopen(path.c_str(), "rb"));
  if (!f)
  {
    return errno == ENOENT ? KitFileNotFound : KitFileRead;
  }
  switch (Kind(f.get()))
  {
  case PJCONV_FORMAT_JPEG:
    return Jpeg(f.get(), kind, pixels);
  case PJCONV_FORMAT_PNG:
    return Png(f.get(), kind, pixels);
  case PJCONV_FORMAT_BMP:
    return Bitmap(f.get(), kind, pixels);
  default:
    return KitFileFormat;
  }
}

// The pixels as a pixman picture of 32-bit pixels.
pixman_image_t *ToPixman(Pixels const &source, std::vector<std::uint32_t> &store)
{
  store.resize(static_cast<std::size_t>(source.Width) * source.Height);
  for (std::size_t i = 0; i < store.size(); ++i)
  {
    std::uint8_t const *p = source.Rgb.data() + 3 * i;
    store[i] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
  }
  return pixman_image_create_bits(PIXMAN_x8r8g8b8, source.Width, source.Height, store.data(),
                                  source.Width * 4);
}

void FromPixman(std::vector<std::uint32_t> const &store, int width, int height, Pixels &target)
{
  target.Width = width;
  target.Height = height;
  target.Rgb.resize(store.size() * 3);
  for (std::size_t i = 0; i < store.size(); ++i)
  {
    target.Rgb[3 * i] = static_cast<std::uint8_t>(store[i] >> 16);
    target.Rgb[3 * i + 1] = static_cast<std::uint8_t>(store[i] >> 8);
    target.Rgb[3 * i + 2] = static_cast<std::uint8_t>(store[i]);
  }
}

// pixman walks the source in 16.16 coordinates over the target widened by a
// pixel on each side, and draws nothing (a black picture) when they would
// not fit: one axis of a scale from `from` to `to` pixels fits when both
// sides stay below 0x7fff and the widened span does too.
bool FitsPixman(int from, int to)
{
  return from < 0x7fff && to < 0x7fff && from + 2.0 * from / to < 0x7fff;
}

// Draws the source through `transform` (target to source coordinates) into
// a width × height target.
int Transform(Pixels const &source, pixman_transform_t const &transform, pixman_filter_t filter,
              int width, int height, Pixels &target)
{
  if (!SaneSize(width, height) || source.Rgb.size() != 3u * source.Width * source.Height)
  {
    return KitMemoryTooLow;
  }
  std::vector<std::uint32_t> in;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
  pixman_image_t *from = ToPixman(source, in);
  pixman_image_t *to =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, out.data(), width * 4);
  if (!from || !to)
  {
    if (from)
    {
      pixman_image_unref(from);
    }
    if (to)
    {
      pixman_image_unref(to);
    }
    return KitNoMemory;
  }
  pixman_image_set_transform(from, &transform);
  pixman_image_set_filter(from, filter, nullptr, 0);
  pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, width, height);
  pixman_image_unref(from);
  pixman_image_unref(to);
  FromPixman(out, width, height, target);
  return KitSuccess;
}
} // namespace

int ReadFileKind(std::string const &path, FileKind &kind)
{
  return Read(path, kind, nullptr);
}

int LoadPicture(std::string const &path, Pixels &pixels)
{
  FileKind kind;
  return Read(path, kind, &pixels);
}

int SaveJpeg(std::string const &path, Pixels const &pixels, int quality)
{
  File f(std::fopen(path.c_str(), "wb"));
  if (!f)
  {
    return KitFileCreate;
  }
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegFail;
  error.Manager.emit_message = JpegQuiet;
  if (setjmp(error.Jump))
  {
    jpeg_destroy_compress(&info);
    return KitFileWrite;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f.get());
  info.image_width = static_cast<JDIMENSION>(pixels.Width);
  info.image_height = static_cast<JDIMENSION>(pixels.Height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height)
  {
    JSAMPROW row = const_cast<JSAMPROW>(
        pixels.Rgb.data() + static_cast<std::size_t>(info.next_scanline) * pixels.Width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (std::fflush(f.get()) != 0 || std::ferror(f.get()))
  {
    return KitFileWrite;
  }
  return KitSuccess;
}

int Rotate(Pixels const &source, int quarters, Pixels &target)
{
  quarters &= 3;
  int const width = quarters % 2 ? source.Height : source.Width;
  int const height = quarters % 2 ? source.Width : source.Height;
  if (!SaneSize(width, height) ||
      source.Rgb.size() != 3u * static_cast<std::size_t>(source.Width) * source.Height)
  {
    return KitMemoryTooLow;
  }
  // Whole pixels move, so the turn is a copy: no resampling, and no limit
  // from pixman's 16.16 coordinates on the picture's size. A clockwise
  // quarter turn takes source (sx, sy) to (H - 1 - sy, sx).
  std::size_t const w = static_cast<std::size_t>(source.Width);
  std::size_t const h = static_cast<std::size_t>(source.Height);
  Pixels turned;
  turned.Width = width;
  turned.Height = height;
  turned.Rgb.resize(source.Rgb.size());
  std::uint8_t *out = turned.Rgb.data();
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y)
  {
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x, out += 3)
    {
      std::size_t sx = x;
      std::size_t sy = y;
      switch (quarters)
      {
      case 1:
        sx = y;
        sy = h - 1 - x;
        break;
      case 2:
        sx = w - 1 - x;
        sy = h - 1 - y;
        break;
      case 3:
        sx = w - 1 - y;
        sy = x;
        break;
      default:
        break;
      }
      std::memcpy(out, source.Rgb.data() + 3 * (sy * w + sx), 3);
    }
  }
  target = std::move(turned);
  return KitSuccess;
}

int Scale(Pixels const &source, int width, int height, Pixels &target)
{
  if (width <= 0 || height <= 0 || !FitsPixman(source.Width, width) ||
      !FitsPixman(source.Height, height))
  {
    return KitMemoryTooLow;
  }
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(source.Width) / width),
                              pixman_double_to_fixed(double(source.Height) / height));
  return Transform(source, transform, PIXMAN_FILTER_BILINEAR, width, height, target);
}
} // namespace picmill
} // namespace kvx
