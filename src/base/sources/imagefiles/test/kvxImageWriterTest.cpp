#include "kvxImageWriter.h"

#include "kvxFramebuffer.h"
#include "kvxImageCodecs.h"
#include "kvxImageTestSupport.h"
#include "kvxTestSupport.h"
#include "kvxWindowsReadImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using kvx::testing::MakePicture;
using kvx::testing::ReadFile;
using kvx::testing::SamplesOf;
using Colour = kvx::Data2D<unsigned char, 3>;
using Grey = kvx::Data2D<unsigned char, 1>;

namespace
{
std::vector<int> ReadBack(std::string const &file)
{
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  reader->SetFileName(file);
  EXPECT_EQ(reader->Update(), 0) << file;
  return SamplesOf(reader->GetOutput());
}

std::vector<double> Ramp(int n)
{
  std::vector<double> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
  {
    v[size_t(i)] = (i * 37) % 256;
  }
  return v;
}
} // namespace

TEST(ImageWriter, LosslessFormatsKeepTheBlueGreenRedBytes)
{
  kvx::testing::ScratchDir dir;
  std::vector<double> const samples = Ramp(5 * 3 * 3);
  auto image = MakePicture<Colour>(5, 3, samples);
  for (char const *name : {"a.png", "a.tiff", "a.tif", "a.bmp"})
  {
    std::string const file = dir.File(name);
    EXPECT_EQ(kvx::ImageWriter::Write(file.c_str(), image.Get()), 0) << name;
    EXPECT_EQ(ReadBack(file), std::vector<int>(samples.begin(), samples.end())) << name;
  }
}

// A picture written over an older one of the same name replaces it whole,
// leaving no temporary file; a folder of that name is left alone.
TEST(ImageWriter, WritingOverAPictureReplacesItAndNothingElse)
{
  kvx::testing::ScratchDir dir;
  std::vector<double> const first = Ramp(7 * 4 * 3);
  std::vector<double> second = first;
  std::reverse(second.begin(), second.end());
  auto a = MakePicture<Colour>(7, 4, first);
  auto b = MakePicture<Colour>(7, 4, second);
  for (char const *name : {"r.tif", "r.png", "r.bmp"})
  {
    std::string const file = dir.File(name);
    ASSERT_EQ(kvx::ImageWriter::Write(file.c_str(), a.Get()), 0) << name;
    ASSERT_EQ(kvx::ImageWriter::Write(file.c_str(), b.Get()), 0) << name;
    EXPECT_EQ(ReadBack(file), std::vector<int>(second.begin(), second.end())) << name;
    ASSERT_EQ(kvx::ImageWriter::Write(file.c_str(), a.Get()), 0) << name;
    EXPECT_EQ(ReadBack(file), std::vector<int>(first.begin(), first.end())) << name;
  }
  std::string const folder = dir.File("f.tif");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  EXPECT_NE(kvx::ImageWriter::Write(folder.c_str(), a.Get()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::vector<std::string> names;
  for (auto const &entry : std::filesystem::directory_iterator(dir.Path()))
  {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"f.tif", "r.bmp", "r.png", "r.tif"}));
}

TEST(ImageWriter, JpegKeepsThePictureApproximately)
{
  kvx::testing::ScratchDir dir;
  auto image = MakePicture<Colour>(16, 8);
  image->Fill(0);
  for (int i = 0; i < 16 * 8; ++i)
  {
    image->GetDataPointer()[3 * i] = 200; // blue
  }
  std::string const file = dir.File("a.jpg");
  ASSERT_EQ(kvx::ImageWriter::Write(file.c_str(), image.Get()), 0);
  std::vector<int> const back = ReadBack(file);
  EXPECT_NEAR(back[0], 200, 6);
  EXPECT_NEAR(back[2], 0, 6);
  EXPECT_EQ(ReadFile(file).substr(0, 2), "\xff\xd8");
}

TEST(ImageWriter, OneChannelPicturesAreBlackAndWhite)
{
  kvx::testing::ScratchDir dir;
  auto mask = MakePicture<Grey>(9, 2, {0, 7, 0, 1, 0, 0, 0, 0, 255, 7});
  for (char const *name : {"m.bmp", "m.png", "m.tif"})
  {
    std::string const file = dir.File(name);
    ASSERT_EQ(kvx::ImageWriter::Write(file.c_str(), mask.Get()), 0) << name;
    std::vector<int> const back = ReadBack(file);
    ASSERT_EQ(back.size(), 9u * 2 * 3);
    EXPECT_EQ(back[0], 0) << name;
    EXPECT_EQ(back[3], 255) << name;
    EXPECT_EQ(back[8 * 3], 255) << name;
    EXPECT_EQ(back[9 * 3], 255) << name;
    EXPECT_EQ(back[10 * 3], 0) << name;
  }
  // A 1-bit bitmap: 62 bytes of headers and palette, rows of 4 bytes.
  EXPECT_EQ(ReadFile(dir.File("m.bmp")).size(), 62u + 2 * 4);
}

TEST(ImageWriter, SixteenBitPicturesKeepOneByte)
{
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("s.png");
  // The low byte of 0x5A00 is 0 (black), that of 0x003C is not (white).
  auto grey = MakePicture<kvx::Data2D<unsigned short, 1>>(2, 1, {0x5A00, 0x003C});
  ASSERT_EQ(kvx::ImageWriter::Write(
                file.c_str(), static_cast<kvx::Data2D<unsigned short, 1> const *>(grey.Get())),
            0);
  EXPECT_EQ(ReadBack(file), (std::vector<int>{0, 0, 0, 255, 255, 255}));
  auto colour = MakePicture<kvx::Data2D<unsigned short, 3>>(1, 1, {0x5A3C, 0x0100, 0xFFFF});
  ASSERT_EQ(kvx::ImageWriter::Write(
                file.c_str(), static_cast<kvx::Data2D<unsigned short, 3> const *>(colour.Get())),
            0);
  EXPECT_EQ(ReadBack(file), (std::vector<int>{0x5A, 0x01, 0xFF}));
}

TEST(ImageWriter, ExtensionsAreMatchedExactly)
{
  kvx::testing::ScratchDir dir;
  auto image = MakePicture<Colour>(2, 2);
  struct Case
  {
    char const *name;
    int code;
  } const cases[] = {{"a.JPG", kvx::KVX_UNKNOWN_FILE_EXTENSION},
                     {"a.jpeg", kvx::KVX_UNKNOWN_FILE_EXTENSION},
                     {"a.BMP", kvx::KVX_UNKNOWN_FILE_EXTENSION},
                     {"nodot", kvx::KVX_COULD_NOT_FIND_FILE_EXTENSION},
                     {"missing-folder/a.png", kvx::KVX_UNABLE_TO_WRITE_IMAGE_FILE}};
  for (Case const &c : cases)
  {
    std::string const file = dir.File(c.name);
    EXPECT_EQ(kvx::ImageWriter::Write(file.c_str(), image.Get()), c.code) << c.name;
  }
  auto writer = kvx::MakeNew<kvx::ImageWriter>();
  writer->SetFileName(dir.File("none.png"));
  EXPECT_EQ(writer->Update(), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(writer->GetJpegQuality(), 75u);
  EXPECT_EQ(writer->GetTiffCompressionType(), 2u);
}

TEST(ImageWriter, MissingEncoderFallsBackToBitmap)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScratchDir dir;
  kvx::codecs::SetEncoderInstalled("image/jpeg", false);
  auto image = MakePicture<Colour>(2, 2, {1, 2, 3});
  std::string const file = dir.File("f.jpg");
  int const result = kvx::ImageWriter::Write(file.c_str(), image.Get());
  kvx::codecs::SetEncoderInstalled("image/jpeg", true);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadFile(file).substr(0, 2), "BM");
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxImageWriter, 295: The encoder is not installed : jpg"));
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxImageWriter, 296: Trying bitmap : jpg"));
}

TEST(ImageWriter, ContainersAndMasks)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("c.png");
  auto container = kvx::MakeNew<kvx::ImageContainer>();
  container->Allocate(7, 2, 2);
  EXPECT_EQ(kvx::ImageWriter::Write(file.c_str(),
                                    static_cast<kvx::ImageContainer const *>(container.Get())),
            kvx::KVX_FAILURE);
  EXPECT_TRUE(log.Contains("Unknown image type"));

  container->Allocate(2, 1, 1);
  container->GetTriColor8bitImageData()->Fill(40);
  EXPECT_EQ(kvx::ImageWriter::Write(file.c_str(),
                                    static_cast<kvx::ImageContainer const *>(container.Get())),
            0);
  EXPECT_EQ(ReadBack(file), (std::vector<int>{40, 40, 40}));

  auto picture = MakePicture<Grey>(3, 1, {0, 5, 0});
  auto mask = kvx::MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
  mask->Compress(*picture);
  EXPECT_EQ(kvx::ImageWriter::Write(file.c_str(), mask.Get()), 0);
  EXPECT_EQ(ReadBack(file), (std::vector<int>{0, 0, 0, 255, 255, 255, 0, 0, 0}));
}

TEST(ImageWriter, PixelsCopiedIntoTheBitmapStandIn)
{
  // A 2 x 2 picture pushed at (2, 1) of a 4 x 3 framebuffer: each pixel its
  // blue, green, red and alpha 255; the rest untouched.
  kvx::platform::Framebuffer fb(4, 3);
  fb.Fill(9, 9, 9, 0);
  unsigned char pixels[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ASSERT_EQ(kvx::ImageWriter::CopyPixelsToGDIBitmap(&fb, pixels, 2, 1, 4, 3), 0);
  EXPECT_EQ(std::vector<int>(fb.Pixel(2, 1), fb.Pixel(2, 1) + 4), (std::vector<int>{1, 2, 3, 255}));
  EXPECT_EQ(std::vector<int>(fb.Pixel(3, 2), fb.Pixel(3, 2) + 4),
            (std::vector<int>{10, 11, 12, 255}));
  EXPECT_EQ(fb.Pixel(1, 1)[3], 0);
  EXPECT_EQ(fb.Pixel(2, 0)[3], 0);

  // Partly outside: only the inside is copied, the source keeps its rows.
  fb.Fill(0, 0, 0, 0);
  ASSERT_EQ(kvx::ImageWriter::CopyPixelsToGDIBitmap(&fb, pixels, 3, 2, 5, 4), 0);
  EXPECT_EQ(std::vector<int>(fb.Pixel(3, 2), fb.Pixel(3, 2) + 4), (std::vector<int>{1, 2, 3, 255}));
  kvx::testing::LogCapture log;
  EXPECT_EQ(kvx::ImageWriter::CopyPixelsToGDIBitmap(nullptr, pixels, 0, 0, 2, 2), 1);
}

TEST(ImageWriter, LockedBitsOfEveryLayoutAndAnUnknownOne)
{
  unsigned char const pixels[3 * 2] = {10, 20, 30, 40, 50, 60};
  using Bits = kvx::ImageWriter::LockedBits;
  using Format = kvx::ImageWriter::PixelFormat;
  std::vector<unsigned char> rgb(2 * 8, 0);
  Bits const bits24{Format::Rgb24, rgb.data(), 8, 2, 2};
  ASSERT_EQ(kvx::ImageWriter::CopyPixelsToLockedBits(bits24, pixels, 0, 1, 2, 2), 0);
  EXPECT_EQ(std::vector<int>(rgb.begin() + 8, rgb.begin() + 14),
            (std::vector<int>{10, 20, 30, 40, 50, 60}));

  // One byte a pixel into bits: non-zero sets bit 7 - x mod 8.
  unsigned char const mono[3] = {0, 7, 1};
  unsigned char bitRow[1] = {0};
  Bits const bits1{Format::Indexed1, bitRow, 1, 3, 1};
  ASSERT_EQ(kvx::ImageWriter::CopyPixelsToLockedBits(bits1, mono, 0, 0, 3, 1), 0);
  EXPECT_EQ(bitRow[0], 0x60);

  kvx::testing::LogCapture log;
  std::vector<unsigned char> other(16, 0);
  Bits const bits16{Format::Other, other.data(), 8, 4, 2};
  EXPECT_EQ(kvx::ImageWriter::CopyPixelsToLockedBits(bits16, pixels, 0, 0, 2, 1), 1);
  EXPECT_TRUE(log.Contains("Unknown pixel format"));
  EXPECT_EQ(other, std::vector<unsigned char>(16, 0));
}
