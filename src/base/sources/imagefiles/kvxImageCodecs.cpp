#include "kvxImageCodecs.h"

#include "kvxBitmapCodec.h"

#include "kvxImageFileSupport.h"
#include "kvxLzwStripEncoder.h"
#include "kvxParallelFor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <jerror.h>
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <png.h>
#include <tiffio.h>

namespace kvx
{
namespace codecs
{
namespace
{
// Pictures larger than this in either direction are refused before any
// buffer is sized from a file's header.
constexpr int MaxSide = 65535;

bool SaneSize(int width, int height)
{
  return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide;
}

// What a decoder may size from a file: at most the pixel limit, and never
// more than the file's bytes can hold.
struct Limits
{
  int64_t MaxPixels = DefaultMaxPixels;
  uint64_t FileSize = 0;
};

// The texts of the two refusals, written into a plain buffer: the decoders
// that leave by longjmp hold no object that needs destroying.
bool FitsPixelLimit(int64_t width, int64_t height, Limits const &limits, char *message, size_t size)
{
  if (width * height > limits.MaxPixels)
  {
    std::snprintf(message, size, "%lld x %lld pixels, more than the limit of %lld",
                  static_cast<long long>(width), static_cast<long long>(height),
                  static_cast<long long>(limits.MaxPixels));
    return false;
  }
  return true;
}

void TooSmall(int64_t width, int64_t height, uint64_t fileSize, char *message, size_t size)
{
  std::snprintf(message, size, "a file of %llu bytes cannot hold %lld x %lld pixels",
                static_cast<unsigned long long>(fileSize), static_cast<long long>(width),
                static_cast<long long>(height));
}

// False, with the size in `why`, for a picture above the pixel limit.
bool WithinPixelLimit(int64_t width, int64_t height, Limits const &limits, std::string &why)
{
  char message[160];
  if (!FitsPixelLimit(width, height, limits, message, sizeof message))
  {
    why = message;
    return false;
  }
  return true;
}

std::string TooSmallText(int64_t width, int64_t height, uint64_t fileSize)
{
  char message[160];
  TooSmall(width, height, fileSize, message, sizeof message);
  return message;
}

// ---------------------------------------------------------------- BMP
DecodeResult DecodeBmp(std::string const &file, PixelAllocator const &allocate,
                       Limits const &limits, std::string &why)
{
  switch (DecodeBitmap(file, allocate, limits.MaxPixels, why))
  {
  case BitmapResult::Ok:
    return DecodeResult::Ok;
  case BitmapResult::AllocationFailed:
    return DecodeResult::AllocationFailed;
  case BitmapResult::TooLarge:
    return DecodeResult::TooLarge;
  default:
    return DecodeResult::Undecodable;
  }
}

// ---------------------------------------------------------------- PNG
struct PngError
{
  std::jmp_buf Jump;
  char Message[200] = {0};
};

void PngErrorFn(png_structp png, png_const_charp message)
{
  auto *e = static_cast<PngError *>(png_get_error_ptr(png));
  std::snprintf(e->Message, sizeof e->Message, "%s", message);
  std::longjmp(e->Jump, 1);
}

void PngWarningFn(png_structp, png_const_charp) {}

// Deflate's largest ratio of output to input.
constexpr uint64_t DeflateMaxRatio = 1032;

DecodeResult DecodePng(FILE *f, PixelAllocator const &allocate, Limits const &limits,
                       std::string &why)
{
  PngError error;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, PngErrorFn, PngWarningFn);
  if (!png)
  {
    return DecodeResult::AllocationFailed;
  }
  png_infop info = png_create_info_struct(png);
  volatile DecodeResult result = DecodeResult::Undecodable;
  if (info && setjmp(error.Jump) == 0)
  {
    png_set_user_limits(png, MaxSide, MaxSide);
    png_init_io(png, f);
    png_read_info(png, info);
    int const width = int(png_get_image_width(png, info));
    int const height = int(png_get_image_height(png, info));
    if (!FitsPixelLimit(width, height, limits, error.Message, sizeof error.Message))
    {
      result = DecodeResult::TooLarge;
      std::longjmp(error.Jump, 1);
    }
    // The rows as stored, before any expansion, come out of deflate.
    if (uint64_t(png_get_rowbytes(png, info)) * uint64_t(height) >
        limits.FileSize * DeflateMaxRatio)
    {
      TooSmall(width, height, limits.FileSize, error.Message, sizeof error.Message);
      std::longjmp(error.Jump, 1);
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    int const passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 3)
    {
      png_error(png, "unexpected row layout");
    }
    unsigned char *out = allocate(width, height);
    if (!out)
    {
      result = DecodeResult::AllocationFailed;
    }
    else
    {
      for (int pass = 0; pass < passes; ++pass)
      {
        for (int y = 0; y < height; ++y)
        {
          png_read_row(png, out + int64_t(y) * width * 3, nullptr);
        }
      }
      png_read_end(png, nullptr);
      result = DecodeResult::Ok;
    }
  }
  else
  {
    why = error.Message;
  }
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  return result;
}

// ---------------------------------------------------------------- JPEG
struct JpegError
{
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  // Set once the picture data is being decoded: a warning from then on is
  // damage the library would patch over (grey rows, skipped bytes).
  bool Decoding = false;
  bool Damaged = false;
  char Message[JMSG_LENGTH_MAX] = {0};
};

void JpegErrorExit(j_common_ptr cinfo)
{
  auto *e = reinterpret_cast<JpegError *>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->Message);
  std::longjmp(e->Jump, 1);
}

void JpegEmitMessage(j_common_ptr cinfo, int level)
{
  auto *e = reinterpret_cast<JpegError *>(cinfo->err);
  if (level < 0 && e->Decoding && !e->Damaged)
  {
    e->Damaged = true;
    (*cinfo->err->format_message)(cinfo, e->Message);
  }
}

// The fewest bytes of entropy-coded data that the picture's first scan
// needs: Huffman coding spends at least one bit on every block of each
// component it covers. Arithmetic coding has no such floor.
uint64_t JpegLeastDataBytes(jpeg_decompress_struct const &cinfo)
{
  if (cinfo.arith_code || cinfo.num_components <= 0)
  {
    return 0;
  }
  uint64_t least = UINT64_MAX;
  for (int c = 0; c < cinfo.num_components; ++c)
  {
    jpeg_component_info const &comp = cinfo.comp_info[c];
    least = std::min(least, uint64_t(comp.width_in_blocks) * uint64_t(comp.height_in_blocks));
  }
  return least / 8;
}

void ReadExifFromJpeg(jpeg_decompress_struct const &cinfo, CameraInfo &info);

DecodeResult DecodeJpeg(FILE *f, PixelAllocator const &allocate, CameraInfo *camera,
                        Limits const &limits, std::string &why)
{
  jpeg_decompress_struct cinfo;
  JpegError error;
  cinfo.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegErrorExit;
  error.Manager.emit_message = JpegEmitMessage;
  volatile DecodeResult result = DecodeResult::Undecodable;
  volatile bool created = false;
  if (setjmp(error.Jump) == 0)
  {
    jpeg_create_decompress(&cinfo);
    created = true;
    jpeg_stdio_src(&cinfo, f);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
    {
      std::snprintf(error.Message, sizeof error.Message, "CMYK pictures are not supported");
    }
    else if (!FitsPixelLimit(cinfo.image_width, cinfo.image_height, limits, error.Message,
                             sizeof error.Message))
    {
      result = DecodeResult::TooLarge;
    }
    else if (JpegLeastDataBytes(cinfo) > limits.FileSize)
    {
      TooSmall(cinfo.image_width, cinfo.image_height, limits.FileSize, error.Message,
               sizeof error.Message);
    }
    else
    {
      cinfo.out_color_space = JCS_EXT_BGR;
      error.Decoding = true;
      jpeg_start_decompress(&cinfo);
      int const width = int(cinfo.output_width);
      int const height = int(cinfo.output_height);
      unsigned char *out = SaneSize(width, height) ? allocate(width, height) : nullptr;
      if (!SaneSize(width, height))
      {
        std::snprintf(error.Message, sizeof error.Message, "size out of range");
      }
      else if (!out)
      {
        result = DecodeResult::AllocationFailed;
      }
      else
      {
        while (cinfo.output_scanline < cinfo.output_height && !error.Damaged)
        {
          JSAMPROW row = out + int64_t(cinfo.output_scanline) * width * 3;
          jpeg_read_scanlines(&cinfo, &row, 1);
        }
        // The saved markers go with the end of the decompression.
        if (!error.Damaged && camera)
        {
          ReadExifFromJpeg(cinfo, *camera);
        }
        // The rest of the data up to the end marker must be sound too.
        if (!error.Damaged)
        {
          jpeg_finish_decompress(&cinfo);
        }
        if (!error.Damaged)
        {
          result = DecodeResult::Ok;
        }
      }
    }
  }
  if (result != DecodeResult::Ok && result != DecodeResult::AllocationFailed)
  {
    why = error.Message;
  }
  if (created)
  {
    jpeg_destroy_decompress(&cinfo);
  }
  return result;
}

void ReadExifFromJpeg(jpeg_decompress_struct const &cinfo, CameraInfo &info)
{
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
  {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, "Exif\0\0", 6))
    {
      continue;
    }
    ExifData *ed = exif_data_new_from_data(m->data, m->data_length);
    if (!ed)
    {
      return;
    }
    ExifByteOrder const order = exif_data_get_byte_order(ed);
    auto text = [&](ExifEntry *e, std::string &out)
    {
      if (!e || e->format != EXIF_FORMAT_ASCII || !e->data)
      {
        return false;
      }
      out.assign(reinterpret_cast<char const *>(e->data),
                 strnlen(reinterpret_cast<char const *>(e->data), e->size));
      return true;
    };
    info.HasMake = text(exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_MAKE), info.Make);
    text(exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_MODEL), info.Model);
    ExifEntry *focal = exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], EXIF_TAG_FOCAL_LENGTH);
    if (focal && focal->format == EXIF_FORMAT_RATIONAL && focal->size >= 8 && focal->data)
    {
      ExifRational const r = exif_get_rational(focal->data, order);
      if (r.denominator != 0)
      {
        info.HasFocalLength = true;
        info.FocalLength = int(r.numerator / r.denominator);
      }
    }
    exif_data_unref(ed);
    return;
  }
}

// ---------------------------------------------------------------- TIFF
int TiffErrorHandler(TIFF *, void *user, char const *, char const *format, va_list args)
{
  auto *message = static_cast<std::string *>(user);
  if (message->empty())
  {
    char buffer[256];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    *message = buffer;
  }
  return 1;
}

int TiffWarningHandler(TIFF *, void *, char const *, char const *, va_list)
{
  return 1;
}

TIFF *OpenTiff(char const *path, char const *mode, std::string &message)
{
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffErrorHandler, &message);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarningHandler, nullptr);
  TIFF *tif = TIFFOpenExt(path, mode, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

// The empty temporary file opened for writing as it is: opening it by name
// truncates it, and ext4 then writes a truncated file out when it is
// closed (tens of milliseconds for a large picture, and the replaced
// picture's removal waits for that writing).
TIFF *OpenTiffToWrite(char const *path, std::string &message)
{
  int const fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0)
  {
    message = std::string("cannot open ") + path + ": " + std::strerror(errno);
    return nullptr;
  }
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffErrorHandler, &message);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarningHandler, nullptr);
  TIFF *tif = TIFFFdOpenExt(fd, path, "w", options);
  TIFFOpenOptionsFree(options);
  if (!tif)
  {
    ::close(fd);
  }
  return tif;
}

void ReadExifFromTiff(TIFF *tif, CameraInfo &info)
{
  char *text = nullptr;
  if (TIFFGetField(tif, TIFFTAG_MAKE, &text) == 1 && text)
  {
    info.HasMake = true;
    info.Make = text;
  }
  if (TIFFGetField(tif, TIFFTAG_MODEL, &text) == 1 && text)
  {
    info.Model = text;
  }
  toff_t exifOffset = 0;
  if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &exifOffset) != 1 ||
      !TIFFReadEXIFDirectory(tif, exifOffset))
  {
    return;
  }
  // The library hands rationals over as float or double by field.
  TIFFField const *field = TIFFFieldWithTag(tif, EXIFTAG_FOCALLENGTH);
  double value = 0.0;
  bool got = false;
  if (field && TIFFFieldSetGetSize(field) == 8)
  {
    got = TIFFGetField(tif, EXIFTAG_FOCALLENGTH, &value) == 1;
  }
  else if (field)
  {
    float f = 0.0f;
    got = TIFFGetField(tif, EXIFTAG_FOCALLENGTH, &f) == 1;
    value = f;
  }
  if (got && std::isfinite(value) && value >= 0.0 && value < 1e9)
  {
    info.HasFocalLength = true;
    info.FocalLength = int(value);
  }
}

// Whether the strips (or tiles) that the file really holds can decode to
// the picture its header claims. Each compression gets its largest ratio of
// decoded to stored bytes; fax codes spend at least one bit a row.
bool TiffCanHold(TIFF *tif, uint64_t fileSize, uint32_t width, uint32_t height)
{
  uint16_t compression = COMPRESSION_NONE, bits = 1, samples = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  uint32_t const chunks = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  uint64_t stored = 0;
  for (uint32_t i = 0; i < chunks; ++i)
  {
    uint64_t const offset = TIFFGetStrileOffset(tif, i);
    uint64_t const count = TIFFGetStrileByteCount(tif, i);
    if (offset < fileSize)
    {
      stored += std::min(count, fileSize - offset);
    }
  }
  uint64_t const rowBytes = (uint64_t(width) * bits * samples + 7) / 8;
  uint64_t const needed = rowBytes * height;
  switch (compression)
  {
  case COMPRESSION_NONE:
    return stored >= needed;
  case COMPRESSION_CCITTRLE:
  case COMPRESSION_CCITTRLEW:
  case COMPRESSION_CCITTFAX3:
  case COMPRESSION_CCITTFAX4:
    return uint64_t(height) <= stored * 8;
  case COMPRESSION_PACKBITS:
    return needed <= stored * 128;
  case COMPRESSION_LZW:
    return needed <= stored * 4096;
  case COMPRESSION_DEFLATE:
  case COMPRESSION_ADOBE_DEFLATE:
    return needed <= stored * DeflateMaxRatio;
  default:
    // Codecs of higher ratios (JPEG, zstd, LZMA, ...): a loose bound.
    return needed <= stored * 65536;
  }
}

DecodeResult DecodeTiff(char const *path, PixelAllocator const &allocate, CameraInfo *camera,
                        Limits const &limits, std::string &why)
{
  std::string message;
  TIFF *tif = OpenTiff(path, "r", message);
  if (!tif)
  {
    why = message.empty() ? "not a readable TIFF file" : message;
    return DecodeResult::Undecodable;
  }
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  DecodeResult result = DecodeResult::Undecodable;
  char emsg[1024] = {0};
  TIFFRGBAImage img;
  bool begun = false;
  if (!SaneSize(int(std::min<uint32_t>(width, INT32_MAX)),
                int(std::min<uint32_t>(height, INT32_MAX))))
  {
    why = "size out of range";
  }
  else if (!WithinPixelLimit(width, height, limits, why))
  {
    result = DecodeResult::TooLarge;
  }
  else if (!TiffCanHold(tif, limits.FileSize, width, height))
  {
    why = TooSmallText(width, height, limits.FileSize);
  }
  else if (!TIFFRGBAImageOK(tif, emsg) || !(begun = TIFFRGBAImageBegin(&img, tif, 1, emsg)))
  {
    why = message.empty() ? emsg : message;
  }
  else
  {
    // Decoded a band of rows at a time, so that no raster of the whole
    // picture is held beside the output.
    img.req_orientation = ORIENTATION_TOPLEFT;
    bool const upsideDown =
        img.orientation == ORIENTATION_BOTLEFT || img.orientation == ORIENTATION_BOTRIGHT ||
        img.orientation == ORIENTATION_LEFTBOT || img.orientation == ORIENTATION_RIGHTBOT;
    uint32_t const band = std::max<uint32_t>(1, std::min<uint32_t>(height, (1u << 22) / width));
    std::vector<uint32_t> raster;
    unsigned char *out = nullptr;
    try
    {
      raster.resize(size_t(width) * band);
      out = allocate(int(width), int(height));
    }
    catch (std::bad_alloc const &)
    {
      out = nullptr;
    }
    if (!out)
    {
      result = DecodeResult::AllocationFailed;
    }
    else
    {
      bool ok = true;
      for (uint32_t row = 0; ok && row < height; row += band)
      {
        uint32_t const rows = std::min(band, height - row);
        img.row_offset = int(row);
        img.col_offset = 0;
        ok = TIFFRGBAImageGet(&img, raster.data(), width, rows) && message.empty();
        // A picture stored bottom-up comes in bands from its bottom.
        uint32_t const first = upsideDown ? height - row - rows : row;
        for (size_t i = 0, n = size_t(width) * rows; ok && i < n; ++i)
        {
          uint32_t const p = raster[i];
          unsigned char *dst = out + 3 * (size_t(first) * width + i);
          dst[0] = (unsigned char)TIFFGetB(p);
          dst[1] = (unsigned char)TIFFGetG(p);
          dst[2] = (unsigned char)TIFFGetR(p);
        }
      }
      if (!ok)
      {
        why = message.empty() ? "undecodable picture data" : message;
      }
      else
      {
        if (camera)
        {
          ReadExifFromTiff(tif, *camera);
        }
        result = DecodeResult::Ok;
      }
    }
  }
  if (begun)
  {
    TIFFRGBAImageEnd(&img);
  }
  TIFFClose(tif);
  return result;
}

// ---------------------------------------------------------------- encoders
std::atomic<bool> g_Installed[4] = {true, true, true, true};
char const *const g_Mime[4] = {"image/bmp", "image/png", "image/tiff", "image/jpeg"};

int MimeIndex(char const *mime)
{
  for (int i = 0; i < 4; ++i)
  {
    if (mime && std::strcmp(mime, g_Mime[i]) == 0)
    {
      return i;
    }
  }
  return -1;
}

// Row y of the picture as packed bits, bit 7 first, 1 = white.
void PackBits(Picture const &p, int y, unsigned char *dst, size_t bytes)
{
  std::memset(dst, 0, bytes);
  unsigned char const *src = p.Pixels + int64_t(y) * p.Width;
  for (int x = 0; x < p.Width; ++x)
  {
    if (src[x])
    {
      dst[x / 8] |= (unsigned char)(0x80u >> (x % 8));
    }
  }
}

// One row of blue, green, red pixels as red, green, blue.
void SwapRedBlue(unsigned char const *src, unsigned char *dst, int width, int from)
{
  for (int x = from; x < width; ++x)
  {
    dst[3 * size_t(x) + 0] = src[3 * size_t(x) + 2];
    dst[3 * size_t(x) + 1] = src[3 * size_t(x) + 1];
    dst[3 * size_t(x) + 2] = src[3 * size_t(x) + 0];
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Five pixels per byte shuffle; the sixteenth byte stored is overwritten by
// the next step or the tail.
__attribute__((target("ssse3"))) void SwapRedBlueShuffled(unsigned char const *src,
                                                          unsigned char *dst, int width)
{
  __m128i const order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  int x = 0;
  for (; x + 6 <= width; x += 5)
  {
    __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const *>(src + 3 * size_t(x)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 3 * size_t(x)), _mm_shuffle_epi8(v, order));
  }
  SwapRedBlue(src, dst, width, x);
}
#endif

// The row as TIFF stores it, by byte shuffles where the processor has
// them: the diagnostic pictures are tens of megabytes.
void RedGreenBlueRow(unsigned char const *src, unsigned char *dst, int width)
{
#if defined(__x86_64__) || defined(__i386__)
  if (__builtin_cpu_supports("ssse3"))
  {
    SwapRedBlueShuffled(src, dst, width);
    return;
  }
#endif
  SwapRedBlue(src, dst, width, 0);
}

// Into place. Over an existing file the two are exchanged and the old one,
// now under the temporary name, goes with `file`: ext4 writes a file out
// at once when a rename replaces another, tens of milliseconds for a large
// picture, and leaves an exchange to the usual writeback. Readers see the
// old picture or the new one either way.
int Finish(imageio::ReplacingFile &file, char const *path)
{
#ifdef RENAME_EXCHANGE
  if (int const closed = file.CloseStream())
  {
    return file.Commit(); // reports the failed close and drops the file
  }
  struct stat old
  {
  };
  if (::lstat(path, &old) == 0 && S_ISREG(old.st_mode) &&
      ::renameat2(AT_FDCWD, file.TempPath().c_str(), AT_FDCWD, path, RENAME_EXCHANGE) == 0)
  {
    return 0;
  }
#endif
  return file.Commit();
}

int EncodeBmp(char const *path, Picture const &p)
{
  imageio::ReplacingFile file;
  if (!file.Open(path))
  {
    return errno ? errno : EIO;
  }
  int const bits = p.OneBit ? 1 : 24;
  uint32_t const stride = uint32_t(((int64_t(p.Width) * bits + 31) / 32) * 4);
  uint32_t const offset = p.OneBit ? 62u : 54u;
  unsigned char h[62] = {0};
  auto put32 = [&](int at, uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
    {
      h[at + i] = uint8_t(v >> (8 * i));
    }
  };
  h[0] = 'B';
  h[1] = 'M';
  put32(2, offset + stride * uint32_t(p.Height));
  put32(10, offset);
  put32(14, 40);
  put32(18, uint32_t(p.Width));
  put32(22, uint32_t(p.Height));
  h[26] = 1;
  h[28] = uint8_t(bits);
  if (p.OneBit)
  {
    put32(46, 2);
    put32(58, 0x00FFFFFFu); // entry 1 white, entry 0 black
  }
  file.Write(h, offset);
  std::vector<unsigned char> row(stride, 0);
  for (int r = 0; r < p.Height; ++r)
  {
    int const y = p.Height - 1 - r;
    if (p.OneBit)
    {
      PackBits(p, y, row.data(), row.size());
    }
    else
    {
      std::memcpy(row.data(), p.Pixels + int64_t(y) * p.Width * 3, size_t(p.Width) * 3);
    }
    file.Write(row.data(), row.size());
  }
  return Finish(file, path);
}

int EncodePng(char const *path, Picture const &p, std::string &why)
{
  imageio::ReplacingFile file;
  if (!file.Open(path))
  {
    return errno ? errno : EIO;
  }
  PngError error;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, PngErrorFn, PngWarningFn);
  if (!png)
  {
    return -1;
  }
  png_infop info = png_create_info_struct(png);
  std::vector<unsigned char> row(size_t(p.Width) / 8 + 1);
  volatile int result = -1;
  if (info && setjmp(error.Jump) == 0)
  {
    png_init_io(png, file.Stream());
    png_set_IHDR(png, info, uint32_t(p.Width), uint32_t(p.Height), p.OneBit ? 1 : 8,
                 p.OneBit ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!p.OneBit)
    {
      png_set_bgr(png);
    }
    for (int y = 0; y < p.Height; ++y)
    {
      if (p.OneBit)
      {
        PackBits(p, y, row.data(), row.size());
        png_write_row(png, row.data());
      }
      else
      {
        png_write_row(png, const_cast<unsigned char *>(p.Pixels) + int64_t(y) * p.Width * 3);
      }
    }
    png_write_end(png, info);
    result = 0;
  }
  else
  {
    why = error.Message;
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  if (result != 0)
  {
    return result;
  }
  return Finish(file, path);
}

int EncodeJpeg(char const *path, Picture const &p, unsigned long quality, std::string &why)
{
  imageio::ReplacingFile file;
  if (!file.Open(path))
  {
    return errno ? errno : EIO;
  }
  jpeg_compress_struct cinfo;
  JpegError error;
  cinfo.err = jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegErrorExit;
  std::vector<unsigned char> grey(size_t(p.Width));
  volatile int result = -1;
  volatile bool created = false;
  if (setjmp(error.Jump) == 0)
  {
    jpeg_create_compress(&cinfo);
    created = true;
    jpeg_stdio_dest(&cinfo, file.Stream());
    cinfo.image_width = JDIMENSION(p.Width);
    cinfo.image_height = JDIMENSION(p.Height);
    cinfo.input_components = p.OneBit ? 1 : 3;
    cinfo.in_color_space = p.OneBit ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, int(std::min<unsigned long>(quality, 100)), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
      int const y = int(cinfo.next_scanline);
      JSAMPROW row;
      if (p.OneBit)
      {
        unsigned char const *src = p.Pixels + int64_t(y) * p.Width;
        for (int x = 0; x < p.Width; ++x)
        {
          grey[size_t(x)] = src[x] ? 255 : 0;
        }
        row = grey.data();
      }
      else
      {
        row = const_cast<unsigned char *>(p.Pixels) + int64_t(y) * p.Width * 3;
      }
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    result = 0;
  }
  else
  {
    why = error.Message;
  }
  if (created)
  {
    jpeg_destroy_compress(&cinfo);
  }
  if (result != 0)
  {
    return result;
  }
  return Finish(file, path);
}

// Strips are independent, so a large picture's are encoded by a thread on
// each core the process may run on while this one writes them out in order
// (it mostly waits): the same bytes as one thread gives, in a fraction of
// the time. Each thread takes a group of strips at a time (fewer as the
// end nears), and a bounded window of encoded strips keeps the memory
// small. False when a write fails.
template <typename Encode, typename Write>
bool EncodeStrips(uint32_t strips, size_t bytes, Encode const &encode, Write const &write)
{
  constexpr size_t ParallelBytes = size_t(2) << 20;
  constexpr uint32_t Group = 16;
  unsigned const cores = std::min(ParallelWorkers(), 16u);
  unsigned const workers = bytes < ParallelBytes || strips < 2 * Group || cores < 2 ? 0u : cores;
  auto oneThread = [&]
  {
    std::vector<unsigned char> strip, encoded;
    LzwStripEncoder lzw;
    for (uint32_t i = 0; i < strips; ++i)
    {
      encode(i, strip, lzw, encoded);
      if (!write(i, encoded))
      {
        return false;
      }
    }
    return true;
  };
  if (workers == 0)
  {
    return oneThread();
  }
  struct Slot
  {
    std::vector<unsigned char> Data;
    bool Ready = false;
    bool Failed = false;
  };
  uint32_t const window = workers * Group * 3;
  std::vector<Slot> slots(window);
  std::mutex lock;
  std::condition_variable ready, room;
  uint32_t next = 0, written = 0;
  bool stop = false;
  auto work = [&]
  {
    std::vector<unsigned char> strip;
    std::vector<std::vector<unsigned char>> encoded(Group);
    LzwStripEncoder lzw;
    for (;;)
    {
      uint32_t first, end;
      {
        std::unique_lock<std::mutex> hold(lock);
        room.wait(hold,
                  [&] {
                    return stop || next >= strips ||
                           std::min(next + Group, strips) <= written + window;
                  });
        if (stop || next >= strips)
        {
          return;
        }
        // Smaller groups towards the end, so that the threads finish
        // together rather than waiting on the last one's group.
        uint32_t const take = std::clamp((strips - next) / (2 * workers), 1u, Group);
        first = next;
        end = next + take;
        next = end;
      }
      uint32_t done = first;
      try
      {
        for (; done < end; ++done)
        {
          encode(done, strip, lzw, encoded[done - first]);
        }
      }
      catch (std::bad_alloc const &)
      {
        // The strips from `done` on fail; the writer stops at the first.
      }
      {
        std::lock_guard<std::mutex> hold(lock);
        for (uint32_t i = first; i < end; ++i)
        {
          Slot &slot = slots[i % window];
          slot.Data.swap(encoded[i - first]);
          slot.Ready = true;
          slot.Failed = i >= done;
        }
        stop = stop || done < end;
      }
      ready.notify_all();
      room.notify_all();
    }
  };
  std::vector<std::thread> threads;
  try
  {
    for (unsigned k = 0; k < workers; ++k)
    {
      threads.emplace_back(work);
    }
  }
  catch (std::system_error const &)
  {
    // No more threads to be had: those started do the work.
  }
  if (threads.empty())
  {
    return oneThread();
  }
  bool ok = true;
  std::vector<unsigned char> encoded;
  for (uint32_t i = 0; ok && i < strips; ++i)
  {
    {
      std::unique_lock<std::mutex> hold(lock);
      // A strip nobody took before a failure stopped the work never comes.
      ready.wait(hold, [&] { return slots[i % window].Ready || (stop && i >= next); });
      Slot &slot = slots[i % window];
      ok = slot.Ready && !slot.Failed;
      slot.Data.swap(encoded);
      slot.Ready = false;
      written = i + 1;
    }
    if ((i + 1) % Group == 0)
    {
      room.notify_all();
    }
    ok = ok && write(i, encoded);
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    stop = true;
  }
  room.notify_all();
  for (std::thread &t : threads)
  {
    t.join();
  }
  return ok;
}

int EncodeTiff(char const *path, Picture const &p, unsigned long compressionValue, std::string &why)
{
  uint16_t compression;
  switch (compressionValue)
  {
  case 2:
    compression = COMPRESSION_LZW;
    break;
  case 3:
    compression = COMPRESSION_CCITTFAX3;
    break;
  case 4:
    compression = COMPRESSION_CCITTFAX4;
    break;
  case 5:
    compression = COMPRESSION_CCITTRLE;
    break;
  case 6:
    compression = COMPRESSION_NONE;
    break;
  default:
    why = "unknown TIFF compression " + std::to_string(compressionValue);
    return -1;
  }
  if (!p.OneBit && compression != COMPRESSION_LZW && compression != COMPRESSION_NONE)
  {
    why = "fax compressions hold 1-bit pictures only";
    return -1;
  }
  imageio::ReplacingFile file;
  if (!file.Open(path))
  {
    return errno ? errno : EIO;
  }
  if (int const closed = file.CloseStream())
  {
    return closed;
  }
  std::string message;
  TIFF *tif = OpenTiffToWrite(file.TempPath().c_str(), message);
  if (!tif)
  {
    why = message;
    return -1;
  }
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.Width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(p.Height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, p.OneBit ? 1 : 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.OneBit ? 1 : 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.OneBit ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  uint32_t const rowsPerStrip = TIFFDefaultStripSize(tif, 0);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  size_t const rowBytes = p.OneBit ? size_t(p.Width + 7) / 8 : size_t(p.Width) * 3;
  auto fillRow = [&p](int y, unsigned char *row, size_t bytes)
  {
    if (p.OneBit)
    {
      PackBits(p, y, row, bytes);
      return;
    }
    // TIFF stores red, green, blue.
    RedGreenBlueRow(p.Pixels + int64_t(y) * p.Width * 3, row, p.Width);
  };
  bool ok = true;
  if (compression == COMPRESSION_LZW && rowsPerStrip > 0)
  {
    // Our own encoder gives the library's code stream much faster; the
    // library lays out the strips and the directory as usual.
    auto encodeStrip = [&](uint32_t index, std::vector<unsigned char> &strip, LzwStripEncoder &lzw,
                           std::vector<unsigned char> &encoded)
    {
      int const y = int(index * rowsPerStrip);
      int const rows = std::min(int(rowsPerStrip), p.Height - y);
      strip.resize(size_t(rows) * rowBytes);
      for (int r = 0; r < rows; ++r)
      {
        fillRow(y + r, strip.data() + size_t(r) * rowBytes, rowBytes);
      }
      lzw.Encode(strip.data(), strip.size(), encoded);
    };
    auto writeStrip = [tif](uint32_t index, std::vector<unsigned char> const &encoded)
    {
      return TIFFWriteRawStrip(tif, index, const_cast<unsigned char *>(encoded.data()),
                               tmsize_t(encoded.size())) == tmsize_t(encoded.size());
    };
    uint32_t const strips = uint32_t((int64_t(p.Height) + rowsPerStrip - 1) / rowsPerStrip);
    ok = EncodeStrips(strips, size_t(p.Height) * rowBytes, encodeStrip, writeStrip);
  }
  else
  {
    std::vector<unsigned char> row(rowBytes);
    for (int y = 0; ok && y < p.Height; ++y)
    {
      fillRow(y, row.data(), row.size());
      ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
  }
  ok = TIFFFlush(tif) == 1 && ok;
  TIFFClose(tif);
  if (!ok || !message.empty())
  {
    why = message.empty() ? "could not write the TIFF data" : message;
    return -1;
  }
  return Finish(file, path);
}
} // namespace

DecodeResult Decode(char const *path, PixelAllocator const &allocate, CameraInfo *info,
                    std::string &why, int64_t maxPixels)
{
  FILE *f = std::fopen(path, "rb");
  if (!f)
  {
    why = std::strerror(errno);
    return DecodeResult::Undecodable;
  }
  Limits limits;
  limits.MaxPixels = maxPixels;
  struct stat st;
  if (::fstat(fileno(f), &st) == 0 && st.st_size > 0)
  {
    limits.FileSize = uint64_t(st.st_size);
  }
  unsigned char magic[4] = {0};
  size_t const got = std::fread(magic, 1, 4, f);
  std::rewind(f);
  DecodeResult result = DecodeResult::Undecodable;
  if (got >= 2 && magic[0] == 'B' && magic[1] == 'M')
  {
    std::fclose(f);
    f = nullptr;
    std::string bytes;
    if (!imageio::ReadWholeFile(path, bytes))
    {
      why = "cannot read the file";
      return result;
    }
    return DecodeBmp(bytes, allocate, limits, why);
  }
  if (got == 4 && magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
  {
    result = DecodePng(f, allocate, limits, why);
  }
  else if (got >= 2 && magic[0] == 0xFF && magic[1] == 0xD8)
  {
    result = DecodeJpeg(f, allocate, info, limits, why);
  }
  else if (got == 4 && ((magic[0] == 'I' && magic[1] == 'I' && magic[2] == 42 && magic[3] == 0) ||
                        (magic[0] == 'M' && magic[1] == 'M' && magic[2] == 0 && magic[3] == 42)))
  {
    std::fclose(f);
    return DecodeTiff(path, allocate, info, limits, why);
  }
  else
  {
    why = "unknown file format";
  }
  std::fclose(f);
  return result;
}

int Encode(Encoding encoding, char const *path, Picture const &picture, unsigned long parameter,
           std::string &why)
{
  if (!path || picture.Width <= 0 || picture.Height <= 0 || !picture.Pixels)
  {
    why = "empty picture";
    return -1;
  }
  switch (encoding)
  {
  case Encoding::Bmp:
    return EncodeBmp(path, picture);
  case Encoding::Png:
    return EncodePng(path, picture, why);
  case Encoding::Tiff:
    return EncodeTiff(path, picture, parameter, why);
  case Encoding::Jpeg:
    return EncodeJpeg(path, picture, parameter, why);
  }
  return -1;
}

bool IsEncoderInstalled(char const *mime)
{
  int const i = MimeIndex(mime);
  return i >= 0 && g_Installed[i].load();
}

void SetEncoderInstalled(char const *mime, bool installed)
{
  int const i = MimeIndex(mime);
  if (i >= 0)
  {
    g_Installed[i].store(installed);
  }
}
} // namespace codecs
} // namespace kvx
