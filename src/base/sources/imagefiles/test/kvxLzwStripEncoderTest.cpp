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
#include <unordered_map>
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

// The encoder's rules written plainly, with a map for the table: clear code
// first, codes widening from 9 bits, a reset when code 4094 is reached, and
// from 10000 input bytes on, at the first code after each checkpoint, a
// reset once the ratio of input bytes to output bits stops growing.
struct ReferenceResult
{
  std::vector<unsigned char> Bytes;
  int FullResets = 0;
  int RatioResets = 0;
};

ReferenceResult ReferenceEncode(std::vector<unsigned char> const &in)
{
  ReferenceResult result;
  if (in.empty())
  {
    return result;
  }
  uint64_t pending = 0;
  int pendingBits = 0;
  int bits = 9;
  long outCount = 0;
  auto put = [&](unsigned code)
  {
    pending = (pending << bits) | code;
    pendingBits += bits;
    outCount += bits;
    while (pendingBits >= 8)
    {
      pendingBits -= 8;
      result.Bytes.push_back((unsigned char)(pending >> pendingBits));
    }
  };
  std::unordered_map<uint32_t, unsigned> table;
  unsigned nextCode = 258;
  long inCount = 1;
  long checkpoint = 10000;
  long ratio = 0;
  auto reset = [&]()
  {
    table.clear();
    ratio = 0;
    inCount = 0;
    outCount = 0;
    nextCode = 258;
    put(256);
    bits = 9;
  };
  put(256);
  unsigned prefix = in[0];
  for (size_t i = 1; i < in.size(); ++i)
  {
    unsigned const c = in[i];
    ++inCount;
    auto const found = table.find((prefix << 8) | c);
    if (found != table.end())
    {
      prefix = found->second;
      continue;
    }
    put(prefix);
    table[(prefix << 8) | c] = nextCode;
    prefix = c;
    if (++nextCode == 4094)
    {
      ++result.FullResets;
      reset();
    }
    else if (nextCode > (1u << bits) - 1)
    {
      ++bits;
    }
    else if (inCount >= checkpoint)
    {
      checkpoint = inCount + 10000;
      long const r = inCount > 0x007fffff
                         ? ((outCount >> 8) == 0 ? 0x7fffffff : inCount / (outCount >> 8))
                         : (inCount << 8) / outCount;
      if (r <= ratio)
      {
        ++result.RatioResets;
        reset();
      }
      else
      {
        ratio = r;
      }
    }
  }
  put(prefix);
  put(257);
  if (pendingBits > 0)
  {
    result.Bytes.push_back((unsigned char)(pending << (8 - pendingBits)));
  }
  return result;
}

enum class Content
{
  Random,       // any byte
  Flat,         // one value
  Striped,      // runs of 700 bytes
  Picture,      // a camera's dark noise with bright spots, as rows of pixels
  FlatThenRuns, // one value, then short runs: the ratio falls, the table not full
};

std::vector<unsigned char> Make(Content content, size_t n, uint32_t seed)
{
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i)
  {
    switch (content)
    {
    case Content::Random:
      v[i] = (unsigned char)Next(seed);
      break;
    case Content::Flat:
      v[i] = 77;
      break;
    case Content::Striped:
      v[i] = (unsigned char)((i / 700) * 53);
      break;
    case Content::Picture:
    {
      size_t const x = (i / 3) % 6000;
      bool const spot = (x % 130) < 31 && ((i / 18000) % 130) < 31;
      v[i] = (unsigned char)(spot ? 180 + (x % 130) * 2 + Next(seed) % 5 : 10 + Next(seed) % 9);
      break;
    }
    case Content::FlatThenRuns:
      v[i] = i < 12000 ? 5 : (unsigned char)((uint32_t(i / 40) * 2654435761u) >> 24);
      break;
    }
  }
  return v;
}
} // namespace

// The encoder against the plain rules on strips of every kind and size,
// one encoder for all of them (so that nothing of one strip leaks into the
// next); the cases reach both kinds of table reset.
TEST(LzwStripEncoder, MatchesThePlainRulesOnEveryKindOfStrip)
{
  struct StripCase
  {
    char const *Name;
    Content Kind;
    size_t Size;
    int MinFullResets;
    int MinRatioResets;
  };
  StripCase const cases[] = {
      {"empty", Content::Random, 0, 0, 0},
      {"one byte", Content::Random, 1, 0, 0},
      {"two bytes", Content::Flat, 2, 0, 0},
      {"two random bytes", Content::Random, 2, 0, 0},
      {"random strip", Content::Random, 8192, 1, 0},
      {"flat strip", Content::Flat, 8192, 0, 0},
      {"striped strip", Content::Striped, 8192, 0, 0},
      {"picture strip", Content::Picture, 18000, 1, 0},
      {"random, table refilled", Content::Random, 40000, 8, 0},
      {"picture, many rows", Content::Picture, 200000, 20, 0},
      {"flat, long", Content::Flat, 300000, 0, 0},
      {"striped, long", Content::Striped, 300000, 0, 0},
      {"ratio falls", Content::FlatThenRuns, 60000, 0, 1},
  };
  kvx::LzwStripEncoder lzw;
  std::vector<unsigned char> out;
  uint32_t seed = 17;
  for (StripCase const &c : cases)
  {
    std::vector<unsigned char> const in = Make(c.Kind, c.Size, seed++);
    ReferenceResult const expected = ReferenceEncode(in);
    lzw.Encode(in.data(), in.size(), out);
    EXPECT_TRUE(out == expected.Bytes)
        << c.Name << ": " << out.size() << " bytes against " << expected.Bytes.size();
    EXPECT_GE(expected.FullResets, c.MinFullResets) << c.Name;
    EXPECT_GE(expected.RatioResets, c.MinRatioResets) << c.Name;
  }
}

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
