// The image conversion library through its C interface: information
// records, quality levels, turns and sizes, and the capture checks that
// need no hot key to be pressed.
#include "kvxPicmill.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
std::string Scratch(std::string const &name)
{
  std::string dir = ::testing::TempDir() + "picmill-" + std::to_string(::getpid());
  ::mkdir(dir.c_str(), 0700);
  return dir + "/" + name;
}

// A picture with some detail, so quality shows in the file size.
std::vector<unsigned char> Pattern(int width, int height)
{
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      unsigned char *p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>((x * 7 + y * 3) ^ (x * y));
      p[1] = static_cast<unsigned char>(x * 255 / width);
      p[2] = static_cast<unsigned char>(((x / 8 + y / 8) % 2) * 200);
    }
  }
  return rgb;
}

void WriteJpeg(std::string const &path, int width, int height, bool progressive = false)
{
  std::vector<unsigned char> rgb = Pattern(width, height);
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
  if (progressive)
  {
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height)
  {
    JSAMPROW row = &rgb[info.next_scanline * width * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(f);
}

void WritePng(std::string const &path, int width, int height)
{
  std::vector<unsigned char> rgb = Pattern(width, height);
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
  {
    png_write_row(png, &rgb[static_cast<std::size_t>(y) * width * 3]);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// A 24-bit bottom-up bitmap of width × height pixels.
void WriteBitmap(std::string const &path, int width, int height)
{
  int stride = (width * 3 + 3) / 4 * 4;
  std::vector<unsigned char> file(54 + static_cast<std::size_t>(stride) * height, 0);
  auto le32 = [&](std::size_t at, std::uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
    {
      file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
  };
  file[0] = 'B';
  file[1] = 'M';
  le32(2, static_cast<std::uint32_t>(file.size()));
  le32(10, 54);
  le32(14, 40);
  le32(18, static_cast<std::uint32_t>(width));
  le32(22, static_cast<std::uint32_t>(height));
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      // Blue, green, red; the bottom row comes first.
      unsigned char *p = &file[54 + static_cast<std::size_t>(height - 1 - y) * stride + x * 3];
      p[0] = 10;
      p[1] = 20;
      p[2] = 230;
    }
  }
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
}

class PicmillTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    PjConvCloseFile();
    PJConvSetImageQuality(0);
  }
};

TEST_F(PicmillTest, BaselineJpegAtNoTurnIsSentAsItIs)
{
  std::string path = Scratch("base.jpg");
  WriteJpeg(path, 320, 200);
  ASSERT_EQ(PjConvOpenFile(path.c_str(), 0, 1024, 768), 0);
  PjConvInformation info{};
  ASSERT_EQ(PjConvGetInformation(&info), 0);
  EXPECT_EQ(info.Width, 320);
  EXPECT_EQ(info.Height, 200);
  EXPECT_EQ(info.Converted, 0);
  EXPECT_EQ(info.ConvertedPath, nullptr);
  EXPECT_EQ(info.ConvertedSize, 0);
  EXPECT_EQ(info.Format, PJCONV_FORMAT_JPEG);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(info.SourceSize, st.st_size);
  EXPECT_GE(info.Time[5], 120); // years since 1900
  EXPECT_EQ(PjConvGetInformation(nullptr), 0);
}

TEST_F(PicmillTest, PngIsConvertedAndTheTemporaryFileGoesWithTheClose)
{
  std::string path = Scratch("a.png");
  WritePng(path, 64, 48);
  ASSERT_EQ(PjConvOpenFile(path.c_str(), 0, 1024, 768), 0);
  PjConvInformation info{};
  ASSERT_EQ(PjConvGetInformation(&info), 0);
  EXPECT_EQ(info.Format, PJCONV_FORMAT_PNG);
  EXPECT_EQ(info.Width, 64);
  EXPECT_EQ(info.Height, 48);
  EXPECT_EQ(info.Converted, 1);
  ASSERT_NE(info.ConvertedPath, nullptr);
  std::string converted = info.ConvertedPath;
  EXPECT_NE(converted.find("/PCW"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat(converted.c_str(), &st), 0);
  EXPECT_EQ(info.ConvertedSize, st.st_size);
  EXPECT_EQ(st.st_mode & 0777, 0600);
  ASSERT_EQ(PjConvSetImageSize(32, 24), 0);
  ASSERT_EQ(PjConvGetInformation(&info), 0);
  EXPECT_EQ(info.Width, 32);
  EXPECT_EQ(info.Height, 24);
  EXPECT_EQ(PjConvCloseFile(), 0);
  EXPECT_NE(::stat(converted.c_str(), &st), 0);
  EXPECT_EQ(PjConvCloseFile(), -10);
  EXPECT_EQ(PjConvGetInformation(&info), -10);
  EXPECT_EQ(PjConvSetImageSize(32, 24), -10);
}

TEST_F(PicmillTest, BitmapBecomesAJpegWithItsColours)
{
  std::string path = Scratch("a.bmp");
  WriteBitmap(path, 33, 17);
  ASSERT_EQ(PjConvOpenFile(path.c_str(), 0, 1024, 768), 0);
  PjConvInformation info{};
  ASSERT_EQ(PjConvGetInformation(&info), 0);
  EXPECT_EQ(info.Format, PJCONV_FORMAT_BMP);
  EXPECT_EQ(info.Width, 33);
  EXPECT_EQ(info.Height, 17);
  ASSERT_EQ(info.Converted, 1);
  std::FILE *f = std::fopen(info.ConvertedPath, "rb");
  ASSERT_NE(f, nullptr);
  jpeg_decompress_struct jpeg;
  jpeg_error_mgr error;
  jpeg.err = jpeg_std_error(&error);
  jpeg_create_decompress(&jpeg);
  jpeg_stdio_src(&jpeg, f);
  jpeg_read_header(&jpeg, TRUE);
  jpeg.out_color_space = JCS_RGB;
  jpeg_start_decompress(&jpeg);
  std::vector<unsigned char> row(jpeg.output_width * 3);
  JSAMPROW rows = row.data();
  jpeg_read_scanlines(&jpeg, &rows, 1);
  jpeg_abort_decompress(&jpeg);
  jpeg_destroy_decompress(&jpeg);
  std::fclose(f);
  EXPECT_NEAR(row[0], 230, 8);
  EXPECT_NEAR(row[1], 20, 8);
  EXPECT_NEAR(row[2], 10, 8);
}

TEST_F(PicmillTest, QuarterTurnSwapsTheSize)
{
  std::string path = Scratch("turn.jpg");
  WriteJpeg(path, 640, 480);
  for (int rotation : {1, 2, 3})
  {
    ASSERT_EQ(PjConvOpenFile(path.c_str(), rotation, 1024, 768), 0);
    PjConvInformation info{};
    ASSERT_EQ(PjConvGetInformation(&info), 0);
    EXPECT_EQ(info.Width, rotation == 2 ? 640 : 480) << rotation;
    EXPECT_EQ(info.Height, rotation == 2 ? 480 : 640) << rotation;
    EXPECT_EQ(info.Converted, 1);
  }
}

TEST_F(PicmillTest, QualityLevelsGiveRisingCompression)
{
  std::string path = Scratch("q.png");
  WritePng(path, 400, 300);
  std::vector<long> sizes;
  for (int level : {0, 1, 2})
  {
    ASSERT_EQ(PJConvSetImageQuality(level), 0);
    ASSERT_EQ(PjConvOpenFile(path.c_str(), 0, 1024, 768), 0);
    PjConvInformation info{};
    ASSERT_EQ(PjConvGetInformation(&info), 0);
    sizes.push_back(info.ConvertedSize);
  }
  // Factor 2 is the best quality: the files shrink from level 0 to level 2.
  EXPECT_GT(sizes[0], sizes[1]);
  EXPECT_GT(sizes[1], sizes[2]);
  EXPECT_EQ(PJConvSetImageQuality(3), -9);
  EXPECT_EQ(PJConvSetImageQuality(-1), -9);
}

TEST_F(PicmillTest, BadInputGivesCodesAndTheRawResult)
{
  std::string junk = Scratch("junk.jpg");
  std::FILE *f = std::fopen(junk.c_str(), "wb");
  std::fputs("not a picture", f);
  std::fclose(f);
  struct Case
  {
    char const *Path;
    int Rotation, Width, Height, Result, Raw;
  } const cases[] = {
      {nullptr, 0, 10, 10, -2, 0},       {"", 0, 10, 10, -2, 0},
      {junk.c_str(), 4, 10, 10, -2, 0},  {junk.c_str(), 0, 0, 10, -2, 0},
      {junk.c_str(), 0, 10, 10, -3, -9}, {"/no/such/file.jpg", 0, 10, 10, -1, -10},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(PjConvOpenFile(c.Path, c.Rotation, c.Width, c.Height), c.Result);
    if (c.Raw != 0)
    {
      EXPECT_EQ(PjConvGetInternalError(), c.Raw);
    }
  }
}

TEST_F(PicmillTest, CaptureWithoutDisplayAndSlotChecks)
{
  EXPECT_EQ(PJConvCheckCaptureStatus(4), -9);
  EXPECT_EQ(PJConvCheckCaptureStatus(-1), -9);
  EXPECT_EQ(PJConvCheckCaptureStatus(0), -2);
  if (std::getenv("DISPLAY") == nullptr)
  {
    EXPECT_EQ(PJConvCaptureWindow(0, Scratch("s.jpg").c_str(), 0, 0, 0), -4);
  }
}
} // namespace
