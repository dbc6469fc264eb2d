// Pictures for the viewer tests: JPEG files written and read back through
// libjpeg, padded to an exact size where a test needs one.
#ifndef kvxViewerPictures_h
#define kvxViewerPictures_h

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kvx
{
namespace testing
{
inline std::string ScratchFile(std::string const &name)
{
  std::string dir = ::testing::TempDir() + "viewer-" + std::to_string(::getpid());
  ::mkdir(dir.c_str(), 0700);
  return dir + "/" + name;
}

// A baseline JPEG of a smooth pattern; with `padTo` the file is padded with
// zero bytes behind its end marker to that size (decoders ignore them).
inline void WriteJpeg(std::string const &path, int width, int height, long padTo = 0,
                      int quality = 75)
{
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      unsigned char *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>(x * 255 / width);
      p[1] = static_cast<unsigned char>(y * 255 / height);
      p[2] = 128;
    }
  }
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height)
  {
    JSAMPROW row = &rgb[static_cast<std::size_t>(info.next_scanline) * width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  long size = std::ftell(f);
  ASSERT_LE(size, padTo == 0 ? size : padTo);
  for (; padTo != 0 && size < padTo; ++size)
  {
    std::fputc(0, f);
  }
  std::fclose(f);
}

// The size of a JPEG file (false when it does not decode), and its pixels.
inline bool ReadJpeg(std::string const &path, int &width, int &height,
                     std::vector<unsigned char> *rgb = nullptr)
{
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    return false;
  }
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
  if (ok)
  {
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    while (info.output_scanline < info.output_height)
    {
      JSAMPROW row = &pixels[static_cast<std::size_t>(info.output_scanline) * width * 3];
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    if (rgb)
    {
      *rgb = std::move(pixels);
    }
  }
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return ok;
}

inline std::vector<unsigned char> FileBytes(std::string const &path)
{
  std::vector<unsigned char> bytes;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (f)
  {
    int c;
    while ((c = std::fgetc(f)) != EOF)
    {
      bytes.push_back(static_cast<unsigned char>(c));
    }
    std::fclose(f);
  }
  return bytes;
}
} // namespace testing
} // namespace kvx

#endif
