// Pictures with a side beyond 32767 px, where pixman's 16.16 coordinates end:
// turns are exact whatever the size, and a scale that cannot be made is
// refused, never saved as a black picture.
#include "kvxPicmill.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using Rgb = std::array<int, 3>;

std::string Scratch(std::string const &name)
{
  std::string dir = ::testing::TempDir() + "picmill-large-" + std::to_string(::getpid());
  ::mkdir(dir.c_str(), 0700);
  return dir + "/" + name;
}

// Left half red, right half blue: a turn that loses its coordinates shows.
void WriteHalves(std::string const &path, int width, int height)
{
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  for (int x = 0; x < width; ++x)
  {
    bool const left = x < width / 2;
    row[3 * x] = left ? 220 : 20;
    row[3 * x + 1] = 30;
    row[3 * x + 2] = left ? 20 : 220;
  }
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height)
  {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(f);
}

// The first and last pixel of the first and last row of a JPEG.
struct Corners
{
  int Width = 0;
  int Height = 0;
  Rgb TopLeft{}, TopRight{}, BottomLeft{}, BottomRight{};
};

Corners ReadCorners(std::string const &path)
{
  Corners c;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr) << path;
  if (!f)
  {
    return c;
  }
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  c.Width = static_cast<int>(info.output_width);
  c.Height = static_cast<int>(info.output_height);
  std::vector<unsigned char> row(static_cast<std::size_t>(c.Width) * 3);
  auto pixel = [&](int x) { return Rgb{row[3 * x], row[3 * x + 1], row[3 * x + 2]}; };
  while (info.output_scanline < info.output_height)
  {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&info, &r, 1);
    if (info.output_scanline == 1)
    {
      c.TopLeft = pixel(0);
      c.TopRight = pixel(c.Width - 1);
    }
  }
  c.BottomLeft = pixel(0);
  c.BottomRight = pixel(c.Width - 1);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(f);
  return c;
}

void ExpectNear(Rgb const &got, Rgb const &want, char const *where)
{
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_NEAR(got[i], want[i], 24) << where << " channel " << i;
  }
}

Rgb const Red{220, 30, 20};
Rgb const Blue{20, 30, 220};

class PicmillLargeTest : public ::testing::Test
{
protected:
  void TearDown() override { PjConvCloseFile(); }

  std::string ConvertedPath()
  {
    PjConvInformation info{};
    EXPECT_EQ(PjConvGetInformation(&info), 0);
    EXPECT_EQ(info.Converted, 1);
    return info.ConvertedPath ? info.ConvertedPath : "";
  }
};
} // namespace

TEST_F(PicmillLargeTest, TurnsOfAPictureWiderThan32767KeepTheirPixels)
{
  std::string const path = Scratch("wide.jpg");
  WriteHalves(path, 40000, 16);
  struct Case
  {
    int Rotation;
    int Width, Height;
    Rgb TopLeft, TopRight, BottomLeft, BottomRight;
  };
  // Clockwise quarter turns: the left (red) half goes to the top, then to
  // the right, then to the bottom.
  Case const cases[] = {{1, 16, 40000, Red, Red, Blue, Blue},
                        {2, 40000, 16, Blue, Red, Blue, Red},
                        {3, 16, 40000, Blue, Blue, Red, Red}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Rotation);
    ASSERT_EQ(PjConvOpenFile(path.c_str(), c.Rotation, 1024, 768), 0);
    Corners const got = ReadCorners(ConvertedPath());
    EXPECT_EQ(got.Width, c.Width);
    EXPECT_EQ(got.Height, c.Height);
    ExpectNear(got.TopLeft, c.TopLeft, "top left");
    ExpectNear(got.TopRight, c.TopRight, "top right");
    ExpectNear(got.BottomLeft, c.BottomLeft, "bottom left");
    ExpectNear(got.BottomRight, c.BottomRight, "bottom right");
  }
}

TEST_F(PicmillLargeTest, AScaleBeyond16Point16IsRefusedAndTheFileKept)
{
  std::string const path = Scratch("tall.jpg");
  WriteHalves(path, 40000, 16);
  // Turned to 16 × 40000, then down by 40000 in one direction.
  ASSERT_EQ(PjConvOpenFile(path.c_str(), 1, 1024, 768), 0);
  std::string const converted = ConvertedPath();
  Corners const before = ReadCorners(converted);
  EXPECT_EQ(PjConvSetImageSize(1024, 1), -4);
  EXPECT_EQ(PjConvGetInternalError(), -3);
  PjConvInformation info{};
  ASSERT_EQ(PjConvGetInformation(&info), 0);
  EXPECT_EQ(info.Width, 16);
  EXPECT_EQ(info.Height, 40000);
  Corners const after = ReadCorners(converted);
  EXPECT_EQ(after.Height, before.Height);
  ExpectNear(after.TopLeft, Red, "the turned picture is still there");
}

TEST_F(PicmillLargeTest, ScalesAtTheEdgeOf16Point16AreMadeOrRefused)
{
  struct Case
  {
    int SourceWidth;
    int Width, Height;
    int Result;
  };
  Case const cases[] = {
      {16000, 4, 1, 0},   // a factor of 4000
      {20000, 2, 1, -4},  // its widened span beyond
      {32767, 16, 1, -4}, // a source side at 0x7fff
      {64, 32766, 1, 0},  // the widest target
      {64, 32767, 1, -4}, // and beyond
  };
  std::string const path = Scratch("edge.jpg");
  for (Case const &c : cases)
  {
    SCOPED_TRACE(std::to_string(c.SourceWidth) + " to " + std::to_string(c.Width));
    WriteHalves(path, c.SourceWidth, 2);
    ASSERT_EQ(PjConvOpenFile(path.c_str(), 0, 1024, 768), 0);
    ASSERT_EQ(PjConvSetImageSize(c.Width, c.Height), c.Result);
    if (c.Result == 0)
    {
      Corners const got = ReadCorners(ConvertedPath());
      EXPECT_EQ(got.Width, c.Width);
      ExpectNear(got.TopLeft, Red, "left");
      ExpectNear(got.TopRight, Blue, "right");
    }
    PjConvCloseFile();
  }
}
