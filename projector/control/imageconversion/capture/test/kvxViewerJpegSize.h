// The size of a JPEG file, read through libjpeg; (0, 0) when it does not
// decode. JpegPixels decodes it to RGB rows (empty when it does not).
#ifndef kvxViewerJpegSize_h
#define kvxViewerJpegSize_h

#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <utility>
#include <vector>

namespace kvx
{
namespace testing
{
inline std::pair<int, int> JpegSize(std::string const &path)
{
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    return {0, 0};
  }
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  std::pair<int, int> size{0, 0};
  if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
  {
    size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
  }
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return size;
}

inline std::vector<unsigned char> JpegPixels(std::string const &path)
{
  std::vector<unsigned char> rgb;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f)
  {
    return rgb;
  }
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK)
  {
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    std::size_t const stride = static_cast<std::size_t>(info.output_width) * 3;
    rgb.resize(stride * info.output_height);
    while (info.output_scanline < info.output_height)
    {
      JSAMPROW row = rgb.data() + stride * info.output_scanline;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return rgb;
}
} // namespace testing
} // namespace kvx

#endif
