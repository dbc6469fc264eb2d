// The size of a JPEG file, read through libjpeg; (0, 0) when it does not
// decode.
#ifndef kvxViewerJpegSize_h
#define kvxViewerJpegSize_h

#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <utility>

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
} // namespace testing
} // namespace kvx

#endif
