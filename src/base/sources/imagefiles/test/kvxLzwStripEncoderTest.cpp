#include "kvxLzwStripEncoder.h"

#include "kvxData2D.h"
#include "kvxImageWriter.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using kvx::testing::ReadFile;

namespace
{
// The same picture through the TIFF library's own LZW encoder, with the tags
// the writer sets.
void WriteReference(std::string const &file, int width, int height, bool oneBit,
                    std::vector<unsigned char> const &pixels)
{
  TIFF *tif = TIFFOpen(file.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, oneBit ? 1 : 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, oneBit ? 1 : 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, oneBit ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  size_t const rowBytes = oneBit ? size_t(width + 7) / 8 : size_t(width) * 3;
  std::vector<unsigned char> row(rowBytes);
  for (int y = 0; y < height; ++y)
  {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x)
    {
      if (oneBit)
      {
        if (pixels[size_t(y) * width + x])
        {
          row[size_t(x) / 8] |= (unsigned char)(0x80u >> (x % 8));
        }
        continue;
      }
      unsigned char const *s = &pixels[(size_t(y) * width + x) * 3];
      row[3 * size_t(x)] = s[2];
      row[3 * size_t(x) + 1] = s[1];
      row[3 * size_t(x) + 2] = s[0];
    }
    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 1);
  }
  TIFFClose(tif);
}

uint32_t Next(uint32_t &state)
{
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFF;
}

struct Case
{
  char const *Name;
  int Width;
  int Height;
  bool OneBit;
  int Kind; // 0 few-valued noise, 1 any byte, 2 long runs, 3 constant
};
} // namespace

// Every table reset (full table, falling ratio, strip start) must land on
// the same code as the library's, so the files match byte for byte.
TEST(LzwStripEncoder, FilesMatchTheLibraryEncoderByteForByte)
{
  kvx::testing::ScratchDir dir;
  Case const cases[] = {
      {"noise", 1500, 40, false, 0},
      {"random", 700, 30, false, 1},
      {"runs", 2000, 9, false, 2},
      {"flat", 333, 17, false, 3},
      {"pixel", 1, 1, false, 1},
      {"column", 1, 300, false, 0},
      {"mask", 1001, 50, true, 0},
      {"maskflat", 64, 3, true, 3},
      // Rows of 18000 bytes, one strip each: the table fills and the ratio
      // is checked inside a strip.
      {"widenoise", 6000, 4, false, 0},
      {"widerandom", 6000, 3, false, 1},
      {"wideruns", 6000, 2, false, 2},
      // Large enough for the strips to be encoded by several threads.
      {"threads", 1200, 700, false, 0},
  };
  for (Case const &c : cases)
  {
    int const channels = c.OneBit ? 1 : 3;
    std::vector<unsigned char> pixels(size_t(c.Width) * c.Height * channels);
    uint32_t seed = 5;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
      switch (c.Kind)
      {
      case 0:
        pixels[i] = (unsigned char)(10 + Next(seed) % 9);
        break;
      case 1:
        pixels[i] = (unsigned char)Next(seed);
        break;
      case 2:
        pixels[i] = (unsigned char)((i / 700) * 40);
        break;
      default:
        pixels[i] = 200;
      }
      if (c.OneBit && c.Kind == 0)
      {
        pixels[i] = pixels[i] > 14 ? 255 : 0;
      }
    }
    std::string const ours = dir.File(std::string(c.Name) + ".tif");
    std::string const theirs = dir.File(std::string(c.Name) + "-ref.tif");
    if (c.OneBit)
    {
      auto image = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
      image->SetWidth(c.Width);
      image->SetHeight(c.Height);
      ASSERT_EQ(image->Allocate(), 0);
      std::copy(pixels.begin(), pixels.end(), image->GetDataPointer());
      ASSERT_EQ(kvx::ImageWriter::Write(ours.c_str(), image.Get()), 0) << c.Name;
    }
    else
    {
      auto image = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
      image->SetWidth(c.Width);
      image->SetHeight(c.Height);
      ASSERT_EQ(image->Allocate(), 0);
      std::copy(pixels.begin(), pixels.end(), image->GetDataPointer());
      ASSERT_EQ(kvx::ImageWriter::Write(ours.c_str(), image.Get()), 0) << c.Name;
    }
    WriteReference(theirs, c.Width, c.Height, c.OneBit, pixels);
    std::string const a = ReadFile(ours);
    std::string const b = ReadFile(theirs);
    EXPECT_FALSE(a.empty()) << c.Name;
    EXPECT_TRUE(a == b) << c.Name << ": " << a.size() << " bytes against " << b.size();
  }
}

TEST(LzwStripEncoder, EmptyInputGivesAnEmptyStrip)
{
  kvx::LzwStripEncoder lzw;
  std::vector<unsigned char> out(5, 1);
  lzw.Encode(nullptr, 0, out);
  EXPECT_TRUE(out.empty());
  unsigned char const one = 7;
  lzw.Encode(&one, 1, out);
  // Clear, 7, end: three 9-bit codes in four bytes.
  EXPECT_EQ(out, (std::vector<unsigned char>{0x80, 0x01, 0xE0, 0x20}));
}
