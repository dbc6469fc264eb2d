#include "kvxWindowsReadImageFile.h"

#include "kvxErrorHelper.h"
#include "kvxImageTestSupport.h"
#include "kvxImageWriter.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using kvx::testing::DataFile;
using kvx::testing::MakePicture;
using kvx::testing::SamplesOf;
using Colour = kvx::Data2D<unsigned char, 3>;

namespace
{
// Restores the reader choice after a test that changes it.
struct ReaderChoice
{
  explicit ReaderChoice(int use) { kvx::WindowsReadImageFile::SetUseGDIReader(use); }
  ~ReaderChoice() { kvx::WindowsReadImageFile::SetUseGDIReader(1); }
};

int Read(std::string const &file, kvx::WindowsReadImageFile *reader)
{
  reader->SetFileName(file);
  return reader->Update();
}
} // namespace

TEST(WindowsReadImageFile, MissingFileGivesCodeThreeInBothModes)
{
  for (int use : {1, 0, 2})
  {
    ReaderChoice choice(use);
    auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
    std::string const name = "/no/such/picture.jpg";
    int const result = Read(name, reader.Get());
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result), kvx::KVX_FILE_NOT_FOUND);
    ASSERT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(result));
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(result), ("File Not Found: " + name).c_str());
  }
}

TEST(WindowsReadImageFile, CanonExifGivesTheFocalLengthInPixels)
{
  kvx::testing::LogCapture log;
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  ASSERT_EQ(Read(DataFile("canon_xsi_18mm.jpg"), reader.Get()), 0);
  EXPECT_FLOAT_EQ(reader->GetFocalLengthInPixels(), 3731.4f);
  EXPECT_TRUE(log.Contains("FocalLengthInPixels 3731.4"));
  EXPECT_EQ(reader->GetOutput()->GetWidth(), 8);
  EXPECT_EQ(reader->GetOutput()->GetHeight(), 4);

  for (char const *other : {"nikon_18mm.jpg", "canon_zero_denominator.jpg", "plain.jpg"})
  {
    ASSERT_EQ(Read(DataFile(other), reader.Get()), 0) << other;
    EXPECT_EQ(reader->GetFocalLengthInPixels(), -1.0f) << other;
  }
}

TEST(WindowsReadImageFile, TiffExifAndColourOrder)
{
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  ASSERT_EQ(Read(DataFile("canon_xsi_18mm.tif"), reader.Get()), 0);
  EXPECT_FLOAT_EQ(reader->GetFocalLengthInPixels(), 3731.4f);
  // A red pixel, then a blue one, in blue, green, red memory order.
  EXPECT_EQ(SamplesOf(reader->GetOutput()), (std::vector<int>{0, 0, 255, 255, 0, 0}));
}

TEST(WindowsReadImageFile, FocalLengthSettingOverridesTheTable)
{
  kvx::testing::ScopedSettings settings("FocalLengthInPixels = 3000\n");
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  ASSERT_EQ(Read(DataFile("canon_xsi_18mm.jpg"), reader.Get()), 0);
  EXPECT_FLOAT_EQ(reader->GetFocalLengthInPixels(), 3000.0f);
}

TEST(WindowsReadImageFile, BitmapsReadTopRowFirstInBothModes)
{
  for (int use : {1, 0})
  {
    ReaderChoice choice(use);
    auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
    ASSERT_EQ(Read(DataFile("golden_2x2_colour.bmp"), reader.Get()), 0);
    EXPECT_EQ(SamplesOf(reader->GetOutput()),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_EQ(Read(DataFile("golden_3x1_grey.bmp"), reader.Get()), 0);
    EXPECT_EQ(SamplesOf(reader->GetOutput()),
              (std::vector<int>{0, 0, 0, 128, 128, 128, 255, 255, 255}));
  }
}

TEST(WindowsReadImageFile, AReusedReaderTakesEachPicturesSize)
{
  kvx::testing::ScratchDir dir;
  auto small = MakePicture<Colour>(2, 1, {1, 2, 3, 4, 5, 6});
  auto large = MakePicture<Colour>(40, 30);
  large->Fill(9);
  ASSERT_EQ(kvx::ImageWriter::Write(dir.File("s.png").c_str(), small.Get()), 0);
  ASSERT_EQ(kvx::ImageWriter::Write(dir.File("l.png").c_str(), large.Get()), 0);
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  ASSERT_EQ(Read(dir.File("s.png"), reader.Get()), 0);
  ASSERT_EQ(Read(dir.File("l.png"), reader.Get()), 0);
  EXPECT_EQ(reader->GetOutput()->GetWidth(), 40);
  EXPECT_EQ(reader->GetOutput()->GetNumElements(), 40u * 30 * 3);
  ASSERT_EQ(Read(dir.File("s.png"), reader.Get()), 0);
  EXPECT_EQ(SamplesOf(reader->GetOutput()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(WindowsReadImageFile, DamagedFilesGiveAnErrorCode)
{
  kvx::testing::ScratchDir dir;
  auto picture = MakePicture<Colour>(64, 48);
  std::mt19937 random(5);
  for (unsigned i = 0; i < picture->GetNumElements(); ++i)
  {
    picture->GetDataPointer()[i] = (unsigned char)random();
  }
  std::vector<std::string> damaged;
  for (char const *ext : {"jpg", "png", "tif", "bmp"})
  {
    std::string const whole = dir.File(std::string("whole.") + ext);
    ASSERT_EQ(kvx::ImageWriter::Write(whole.c_str(), picture.Get()), 0);
    std::string const bytes = kvx::testing::ReadFile(whole);
    std::string const cut = dir.File(std::string("cut.") + ext);
    kvx::testing::WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    damaged.push_back(cut);
    // Header kept, body overwritten.
    std::string scrambled = bytes;
    for (size_t k = 40; k < scrambled.size(); k += 7)
    {
      scrambled[k] = char(random());
    }
    std::string const bad = dir.File(std::string("bad.") + ext);
    kvx::testing::WriteFile(bad, scrambled);
    if (std::string(ext) != "bmp" && std::string(ext) != "tif")
    {
      damaged.push_back(bad); // uncompressed pixels have no redundancy to check
    }
  }
  kvx::testing::WriteFile(dir.File("empty.png"), "");
  kvx::testing::WriteFile(dir.File("text.jpg"), "not a picture at all");
  kvx::testing::WriteFile(
      dir.File("huge.bmp"),
      std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0(\0\0\0\xff\xff\xff\x7f\xff\xff\xff\x7f\1\0\x18\0",
                  30) +
          std::string(30, '\0'));
  damaged.push_back(dir.File("empty.png"));
  damaged.push_back(dir.File("text.jpg"));
  damaged.push_back(dir.File("huge.bmp"));
  for (std::string const &file : damaged)
  {
    kvx::testing::LogCapture log;
    auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
    int const result = Read(file, reader.Get());
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result),
              kvx::KVX_FAILED_TO_READ_IMAGE)
        << file;
    EXPECT_TRUE(log.Contains("Could not decode image file: " + file)) << file;
    ReaderChoice still(0);
    EXPECT_EQ(Read(file, reader.Get()), kvx::KVX_FAILURE) << file;
  }
}

TEST(WindowsReadImageFile, PrintSelfNamesTheFile)
{
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  reader->SetFileName("a.png");
  std::ostringstream os;
  reader->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("FileNamea.png"), std::string::npos);
  EXPECT_NE(os.str().find("Output Not Null"), std::string::npos);
  EXPECT_STREQ(reader->GetClassName(), "WindowsReadImageFile");
}

namespace
{
void Put16BE(std::string &s, size_t at, unsigned v)
{
  s[at] = char(v >> 8);
  s[at + 1] = char(v & 0xFF);
}

void Append32BE(std::string &s, uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    s.push_back(char((v >> shift) & 0xFF));
  }
}

uint32_t Crc32(std::string const &bytes)
{
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes)
  {
    crc ^= c;
    for (int k = 0; k < 8; ++k)
    {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return ~crc;
}

void AppendPngChunk(std::string &png, std::string const &type, std::string const &data)
{
  Append32BE(png, uint32_t(data.size()));
  png += type + data;
  Append32BE(png, Crc32(type + data));
}

// A grey 8-bit PNG whose header claims width × height, with one empty
// stored deflate block as its data (68 bytes in all).
std::string ClaimingPng(uint32_t width, uint32_t height)
{
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Append32BE(header, width);
  Append32BE(header, height);
  header += std::string("\x08\x00\x00\x00\x00", 5);
  AppendPngChunk(png, "IHDR", header);
  AppendPngChunk(png, "IDAT", std::string("\x78\x01\x01\x00\x00\xff\xff\x00\x00\x00\x01", 11));
  AppendPngChunk(png, "IEND", "");
  return png;
}

void Put16LE(std::string &s, uint16_t v)
{
  s.push_back(char(v & 0xFF));
  s.push_back(char(v >> 8));
}

void Put32LE(std::string &s, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
  {
    s.push_back(char((v >> (8 * i)) & 0xFF));
  }
}

// An uncompressed (1) or LZW (5) grey TIFF whose header claims width ×
// height, with a single strip of 8 bytes.
std::string ClaimingTiff(uint32_t width, uint32_t height, uint16_t compression)
{
  std::string t("II*\0", 4);
  Put32LE(t, 8);
  struct Field
  {
    uint16_t tag, type;
    uint32_t value;
  };
  uint32_t const stripAt = 8 + 2 + 9 * 12 + 4;
  Field const fields[] = {{256, 4, width},       {257, 4, height}, {258, 3, 8},
                          {259, 3, compression}, {262, 3, 1},      {273, 4, stripAt},
                          {277, 3, 1},           {278, 4, height}, {279, 4, 8}};
  Put16LE(t, 9);
  for (Field const &f : fields)
  {
    Put16LE(t, f.tag);
    Put16LE(t, f.type);
    Put32LE(t, 1);
    Put32LE(t, f.value);
  }
  Put32LE(t, 0);
  t += std::string(8, '\x80');
  return t;
}

// The fixture JPEG with its frame claiming width × height.
std::string ClaimingJpeg(unsigned width, unsigned height)
{
  std::string jpeg = kvx::testing::ReadFile(DataFile("plain.jpg"));
  size_t const frame = jpeg.find("\xff\xc0");
  Put16BE(jpeg, frame + 5, height);
  Put16BE(jpeg, frame + 7, width);
  return jpeg;
}

struct Claim
{
  std::string name;
  std::string bytes;
  char const *size;
};

std::vector<Claim> Claims()
{
  return {{"claims.tif", ClaimingTiff(40000, 40000, 1), "40000 x 40000 pixels"},
          {"claims-lzw.tif", ClaimingTiff(40000, 40000, 5), "40000 x 40000 pixels"},
          {"claims.png", ClaimingPng(36000, 36000), "36000 x 36000 pixels"},
          {"claims.jpg", ClaimingJpeg(36000, 36000), "36000 x 36000 pixels"}};
}

// A claim is refused before the output is sized.
void ExpectRefused(std::string const &file, char const *inLog, bool sized = false)
{
  kvx::testing::LogCapture log;
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  int const result = Read(file, reader.Get());
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result),
            kvx::KVX_FAILED_TO_READ_IMAGE)
      << file;
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(result),
               ("Could not decode image file: " + file).c_str());
  EXPECT_TRUE(log.Contains("Could not decode image file: " + file)) << file;
  EXPECT_TRUE(log.Contains(inLog)) << file << " should log " << inLog;
  if (!sized)
  {
    EXPECT_EQ(reader->GetOutput()->GetDataPointer(), nullptr) << file;
  }
}
} // namespace

TEST(WindowsReadImageFile, PicturesAboveThePixelLimitAreRefusedBeforeAllocating)
{
  kvx::testing::ScratchDir dir;
  for (Claim const &c : Claims())
  {
    kvx::testing::WriteFile(dir.File(c.name), c.bytes);
    ExpectRefused(dir.File(c.name),
                  (std::string(c.size) + ", more than the limit of 250000000").c_str());
  }
  // The limit is a setting.
  auto picture = MakePicture<Colour>(40, 30);
  ASSERT_EQ(kvx::ImageWriter::Write(dir.File("p.png").c_str(), picture.Get()), 0);
  {
    kvx::testing::ScopedSettings settings("MaximumPicturePixels = 1199\n");
    ExpectRefused(dir.File("p.png"), "40 x 30 pixels, more than the limit of 1199");
  }
  kvx::testing::ScopedSettings settings("MaximumPicturePixels = 1200\n");
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  EXPECT_EQ(Read(dir.File("p.png"), reader.Get()), 0);
}

TEST(WindowsReadImageFile, PicturesTheirFileCannotHoldAreRefusedBeforeAllocating)
{
  kvx::testing::ScratchDir dir;
  kvx::testing::ScopedSettings settings("MaximumPicturePixels = 2000000000\n");
  std::vector<Claim> claims = Claims();
  claims.push_back({"small.tif", ClaimingTiff(3000, 2000, 5), "3000 x 2000 pixels"});
  claims.push_back({"small.png", ClaimingPng(3000, 2000), "3000 x 2000 pixels"});
  claims.push_back({"small.jpg", ClaimingJpeg(3000, 2000), "3000 x 2000 pixels"});
  for (Claim const &c : claims)
  {
    kvx::testing::WriteFile(dir.File(c.name), c.bytes);
    ExpectRefused(dir.File(c.name), ("cannot hold " + std::string(c.size)).c_str());
  }
}

TEST(WindowsReadImageFile, ACameraJpegDamagedInsideItsScanIsRefusedWithTheWarning)
{
  kvx::testing::ScratchDir dir;
  std::string const clean = kvx::testing::ReadFile(DataFile("canon_xsi_18mm.jpg"));
  size_t const scan = clean.find("\xff\xda");
  ASSERT_NE(scan, std::string::npos);
  size_t const data =
      scan + 2 + ((unsigned char)clean[scan + 2] << 8 | (unsigned char)clean[scan + 3]);
  size_t const end = clean.size() - 2; // the end marker
  ASSERT_LT(data + 8, end);
  struct Case
  {
    char const *name;
    std::string bytes;
    char const *warning;
  };
  Case const cases[] = {
      {"marker.jpg", clean.substr(0, data + 4) + "\xff\xd3" + clean.substr(data + 4),
       "Corrupt JPEG data"},
      {"extraneous.jpg", clean.substr(0, end) + std::string(16, '\x12') + clean.substr(end),
       "extraneous bytes before marker 0xd9"},
      {"cut.jpg", clean.substr(0, data + 6), "Premature end of JPEG file"},
  };
  for (Case const &c : cases)
  {
    kvx::testing::WriteFile(dir.File(c.name), c.bytes);
    ExpectRefused(dir.File(c.name), c.warning, true);
  }
  // The undamaged picture still reads, with its lens.
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  ASSERT_EQ(Read(DataFile("canon_xsi_18mm.jpg"), reader.Get()), 0);
  EXPECT_FLOAT_EQ(reader->GetFocalLengthInPixels(), 3731.4f);
}
