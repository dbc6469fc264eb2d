#include "kvxWindowsBitmapWriter.h"

#include "kvxImageTestSupport.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using kvx::testing::DataFile;
using kvx::testing::MakePicture;
using kvx::testing::ReadFile;
using Colour = kvx::Data2D<unsigned char, 3>;
using Grey = kvx::Data2D<unsigned char, 1>;

namespace
{
uint32_t U32At(std::string const &b, size_t at)
{
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
} // namespace

TEST(WindowsBitmapWriter, FilesEqualTheGoldenBitmaps)
{
  kvx::testing::ScratchDir dir;
  struct Case
  {
    char const *golden;
    int w, h;
    std::vector<double> samples;
    bool grey;
  } const cases[] = {
      {"golden_2x2_colour.bmp", 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false},
      {"golden_4x1_colour.bmp", 4, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false},
      {"golden_3x1_grey.bmp", 3, 1, {0, 128, 255}, true},
  };
  for (Case const &c : cases)
  {
    std::string const file = dir.File(c.golden);
    std::vector<int> before;
    if (c.grey)
    {
      auto image = MakePicture<Grey>(c.w, c.h, c.samples);
      kvx::WindowsBitmapWriter::WriteMonochrome(file.c_str(), image.Get());
      before = kvx::testing::SamplesOf(image.Get());
    }
    else
    {
      auto image = MakePicture<Colour>(c.w, c.h, c.samples);
      kvx::WindowsBitmapWriter::Write(file.c_str(), image.Get());
      // The picture in memory is as it was.
      EXPECT_EQ(kvx::testing::SamplesOf(image.Get()),
                std::vector<int>(c.samples.begin(), c.samples.end()));
    }
    std::string const written = ReadFile(file);
    EXPECT_EQ(written, ReadFile(DataFile(c.golden))) << c.golden;
  }
  std::string const grey = ReadFile(DataFile("golden_3x1_grey.bmp"));
  ASSERT_EQ(grey.size(), 1082u);
  EXPECT_EQ(U32At(grey, 10), 1078u);
  EXPECT_EQ(U32At(grey, 54 + 4 * 128), 0x00808080u);
  EXPECT_EQ(ReadFile(DataFile("golden_2x2_colour.bmp")).size(), 70u);
  EXPECT_EQ(ReadFile(DataFile("golden_4x1_colour.bmp")).size(), 66u);
}

TEST(WindowsBitmapWriter, InMemoryFileEqualsTheWrittenFile)
{
  auto image = MakePicture<Colour>(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  char *buffer = nullptr;
  int size = 0;
  kvx::WindowsBitmapWriter::Write(buffer, size, image.Get());
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(buffer, size_t(size)), ReadFile(DataFile("golden_2x2_colour.bmp")));
  delete[] buffer;
}

TEST(WindowsBitmapWriter, SampleConversions)
{
  kvx::testing::ScratchDir dir;
  auto pixelBytes = [&](std::string const &file) { return ReadFile(file).substr(54, 3); };
  std::string const a = dir.File("a.bmp");

  auto floats = MakePicture<kvx::Data2D<float, 3>>(1, 1, {0.0, 1.0, 4.0});
  kvx::WindowsBitmapWriter::Write(a.c_str(), floats.Get());
  EXPECT_EQ(pixelBytes(a), std::string("\x00\x7f\xff", 3));

  auto grey16 = MakePicture<kvx::Data2D<unsigned short, 1>>(1, 1, {0x5A3C});
  kvx::WindowsBitmapWriter::Write(
      a.c_str(), static_cast<kvx::Data2D<unsigned short, 1> const *>(grey16.Get()));
  EXPECT_EQ(pixelBytes(a), std::string("\x3c\x3c\x3c", 3));

  auto colour16 = MakePicture<kvx::Data2D<unsigned short, 3>>(1, 1, {0x5A3C, 0x1200, 0xFFFF});
  kvx::WindowsBitmapWriter::Write(
      a.c_str(), static_cast<kvx::Data2D<unsigned short, 3> const *>(colour16.Get()));
  EXPECT_EQ(pixelBytes(a), std::string("\x5a\x12\xff", 3));

  auto floatGrey = MakePicture<kvx::Data2D<float, 1>>(2, 1, {1.0, 2.0});
  kvx::WindowsBitmapWriter::Write(a.c_str(), floatGrey.Get());
  EXPECT_EQ(ReadFile(a).substr(54, 6), std::string("\x7f\x7f\x7f\xff\xff\xff", 6));

  // Mask overlay, mode 0: black where the mask is 0.
  auto mask = MakePicture<Grey>(2, 1, {0, 1});
  auto image = MakePicture<Colour>(2, 1, {9, 9, 9, 8, 8, 8});
  kvx::WindowsBitmapWriter::Write(a.c_str(), mask.Get(), image.Get(), 0);
  EXPECT_EQ(ReadFile(a).substr(54, 6), std::string("\0\0\0\x08\x08\x08", 6));
  kvx::WindowsBitmapWriter::Write(a.c_str(), mask.Get(), image.Get(), 1);
  EXPECT_EQ(ReadFile(a).substr(54, 6), std::string("\x09\x09\x09\x01\x01\x01", 6));
}

TEST(WindowsBitmapWriter, UnknownTypeAndFailedSavesAreLogged)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScratchDir dir;
  auto container = kvx::MakeNew<kvx::ImageContainer>();
  container->Allocate(7, 2, 2);
  std::string const file = dir.File("c.bmp");
  kvx::WindowsBitmapWriter::Write(file.c_str(),
                                  static_cast<kvx::ImageContainer const *>(container.Get()));
  EXPECT_TRUE(log.Contains("Unknown image type"));
  EXPECT_EQ(ReadFile(file), "");

  auto image = MakePicture<Colour>(2, 2);
  std::string const nowhere = dir.File("missing-folder/x.bmp");
  kvx::WindowsBitmapWriter::Write(nowhere.c_str(), image.Get());
  EXPECT_TRUE(log.Contains("Could not create bitmap file"));
}
