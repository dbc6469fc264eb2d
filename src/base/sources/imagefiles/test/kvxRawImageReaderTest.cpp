#include "kvxRawImageReader.h"
#include "kvxRawImageReader16bit.h"

#include "kvxErrorHelper.h"
#include "kvxImageTestSupport.h"
#include "kvxRawDecoder.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>

using kvx::testing::SamplesOf;

namespace
{
// A decoder that gives a synthetic full frame: red 1000 + x, green 2000 + y,
// blue x + 10 y (mod 65536), one row generated at a time.
class FakeDecoder : public kvx::raw::Decoder
{
public:
  FakeDecoder(int w, int h, bool fail, std::function<void()> onFree)
      : m_Width(w), m_Height(h), m_Fail(fail), m_OnFree(std::move(onFree)), m_Row(size_t(w) * 3)
  {
  }
  bool Decode(char const *, std::string &why) override
  {
    why = "not a raw picture";
    return !m_Fail;
  }
  int GetWidth() const override { return m_Width; }
  int GetHeight() const override { return m_Height; }
  uint16_t const *GetRow(int y) const override
  {
    for (int x = 0; x < m_Width; ++x)
    {
      m_Row[size_t(x) * 3 + 0] = uint16_t(1000 + x);
      m_Row[size_t(x) * 3 + 1] = uint16_t(2000 + y);
      m_Row[size_t(x) * 3 + 2] = uint16_t(x + 10 * y);
    }
    return m_Row.data();
  }
  void FreePicture() override
  {
    if (m_OnFree)
    {
      m_OnFree();
    }
  }

private:
  int m_Width, m_Height;
  bool m_Fail;
  std::function<void()> m_OnFree;
  mutable std::vector<uint16_t> m_Row;
};

struct FakeDecoderScope
{
  FakeDecoderScope(int w, int h, bool fail = false, std::function<void()> onFree = {})
  {
    kvx::raw::SetDecoderFactory([=]()
                                { return std::make_unique<FakeDecoder>(w, h, fail, onFree); });
  }
  ~FakeDecoderScope() { kvx::raw::SetDecoderFactory({}); }
};

void Put16(std::string &s, uint16_t v)
{
  s += char(v & 0xFF);
  s += char(v >> 8);
}
void Put32(std::string &s, uint32_t v)
{
  Put16(s, uint16_t(v));
  Put16(s, uint16_t(v >> 16));
}
void Entry(std::string &s, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
  Put16(s, tag);
  Put16(s, type);
  Put32(s, count);
  Put32(s, value);
}

// A little-endian TIFF like a Canon raw file's head: IFD0 with the maker and
// the EXIF pointer, the EXIF directory with the maker note, and the Canon
// maker-note directory with the AF-information tags asked for.
std::string RawHead(char const *make, bool tag12, bool tag26)
{
  std::string const makeText = std::string(make) + '\0';
  uint32_t const ifd0 = 8, exif = ifd0 + 2 + 2 * 12 + 4, note = exif + 2 + 12 + 4;
  uint16_t const noteEntries = uint16_t(int(tag12) + int(tag26));
  uint32_t const data = note + 2 + noteEntries * 12 + 4;
  uint32_t const makeAt = data, af1At = makeAt + uint32_t(makeText.size()), af2At = af1At + 8;
  std::string s = "II*";
  s += '\0';
  Put32(s, ifd0);
  Put16(s, 2);
  Entry(s, 0x010F, 2, uint32_t(makeText.size()), makeAt);
  Entry(s, 0x8769, 4, 1, exif);
  Put32(s, 0);
  Put16(s, 1);
  Entry(s, 0x927C, 7, 64, note);
  Put32(s, 0);
  Put16(s, noteEntries);
  if (tag12)
  {
    Entry(s, 0x0012, 3, 4, af1At);
  }
  if (tag26)
  {
    Entry(s, 0x0026, 3, 8, af2At);
  }
  Put32(s, 0);
  s += makeText;
  for (uint16_t v : {9, 9, 6, 4}) // values 2 and 3: 6 x 4
  {
    Put16(s, v);
  }
  for (uint16_t v : {0, 0, 0, 0, 0, 0, 4, 2}) // values 6 and 7: 4 x 2
  {
    Put16(s, v);
  }
  return s + std::string(64, '\0');
}
} // namespace

TEST(RawDecoder, RecordedPictureSizeFromTheMakerNotes)
{
  kvx::testing::ScratchDir dir;
  struct Case
  {
    char const *make;
    bool tag12, tag26;
    bool found;
    int w, h;
  } const cases[] = {{"Canon", true, false, true, 6, 4},
                     {"Canon", true, true, true, 4, 2}, // the tag read last wins
                     {"Canon", false, true, true, 4, 2},
                     {"Canon", false, false, false, 0, 0},
                     {"NIKON", true, true, false, 0, 0}};
  for (Case const &c : cases)
  {
    std::string const file = dir.File("a.cr2");
    kvx::testing::WriteFile(file, RawHead(c.make, c.tag12, c.tag26));
    int w = 0, h = 0;
    EXPECT_EQ(kvx::raw::ReadRecordedPictureSize(file.c_str(), w, h), c.found);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
  // Damaged heads are only "not found".
  std::string const head = RawHead("Canon", true, true);
  for (size_t cut : {size_t(0), size_t(5), size_t(20), size_t(60), head.size() / 2})
  {
    kvx::testing::WriteFile(dir.File("b.cr2"), head.substr(0, cut));
    int w = 0, h = 0;
    kvx::raw::ReadRecordedPictureSize(dir.File("b.cr2").c_str(), w, h);
  }
  EXPECT_EQ(kvx::raw::TemporaryNameFor("/rec/IMG_1.CR2"), "/rec/IMG_1.tmp");
  EXPECT_EQ(kvx::raw::TemporaryNameFor("/rec.d/IMG"), "/rec.d/IMG.tmp");
}

TEST(RawImageReader16bit, CutCentredInBlueGreenRedOrder)
{
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("p.cr2");
  kvx::testing::WriteFile(file, RawHead("Canon", true, false)); // records 6 x 4
  FakeDecoderScope fake(11, 9);
  auto reader = kvx::MakeNew<kvx::RawImageReader16bit>();
  reader->SetFileName(file.c_str());
  ASSERT_EQ(reader->Update(), 0);
  kvx::ColorImage<unsigned short> const *out = reader->GetOutput();
  ASSERT_EQ(out->GetWidth(), 6);
  ASSERT_EQ(out->GetHeight(), 4);
  // The cut starts (11 - 6) / 2 = 2 columns and (9 - 4) / 2 = 2 rows in.
  std::vector<int> const samples = SamplesOf(out);
  EXPECT_EQ((std::vector<int>(samples.begin(), samples.begin() + 3)),
            (std::vector<int>{2 + 20, 2002, 1002}));
  int const last = (3 * 6 + 5) * 3;
  EXPECT_EQ((std::vector<int>(samples.begin() + last, samples.begin() + last + 3)),
            (std::vector<int>{7 + 50, 2005, 1007}));
}

TEST(RawImageReader16bit, WithoutMakerNotesTheWholePictureIsKept)
{
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("p.cr2");
  kvx::testing::WriteFile(file, "not even a TIFF");
  FakeDecoderScope fake(5, 3);
  auto reader = kvx::MakeNew<kvx::RawImageReader16bit>();
  reader->SetFileName(file.c_str());
  ASSERT_EQ(reader->Update(), 0);
  EXPECT_EQ(reader->GetOutput()->GetWidth(), 5);
  EXPECT_EQ(reader->GetOutput()->GetHeight(), 3);
}

TEST(RawImageReader16bit, LargePicturesPassThroughATemporaryFile)
{
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("big.CR2");
  std::string const temporary = dir.File("big.tmp");
  kvx::testing::WriteFile(file, "raw");
  struct Case
  {
    int h;
    bool throughFile;
  } const cases[] = {{4200, true}, {4100, false}}; // 100800000 and 98400000 bytes
  for (Case const &c : cases)
  {
    bool sawFile = false;
    FakeDecoderScope fake(4000, c.h, false,
                          [&] { sawFile = ::access(temporary.c_str(), F_OK) == 0; });
    auto reader = kvx::MakeNew<kvx::RawImageReader16bit>();
    reader->SetFileName(file.c_str());
    ASSERT_EQ(reader->Update(), 0);
    EXPECT_EQ(sawFile, c.throughFile) << c.h;
    EXPECT_NE(::access(temporary.c_str(), F_OK), 0) << "left behind";
    unsigned short const *p = reader->GetOutput()->GetDataPointer();
    size_t const lastPixel = (size_t(c.h) * 4000 - 1) * 3;
    EXPECT_EQ(p[lastPixel + 1], uint16_t(2000 + c.h - 1));
    EXPECT_EQ(p[2], 1000);
  }
}

TEST(RawImageReader16bit, FailuresAreReportedAndKeepThePreviousPicture)
{
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("p.cr2");
  kvx::testing::WriteFile(file, "x");
  auto reader = kvx::MakeNew<kvx::RawImageReader16bit>();
  reader->SetFileName(file.c_str());
  {
    FakeDecoderScope fake(3, 2);
    ASSERT_EQ(reader->Update(), 0);
  }
  std::vector<int> const before = SamplesOf(reader->GetOutput());
  {
    FakeDecoderScope fake(3, 2, true);
    int const result = reader->Update();
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result),
              kvx::KVX_FAILED_TO_READ_IMAGE);
  }
  EXPECT_EQ(SamplesOf(reader->GetOutput()), before);
  std::string const missing = dir.File("gone.cr2");
  reader->SetFileName(missing.c_str());
  int const result = reader->Update();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result), kvx::KVX_FILE_NOT_FOUND);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(result), ("File Not Found: " + missing).c_str());
  EXPECT_EQ(SamplesOf(reader->GetOutput()), before);
}

TEST(RawDecoder, AMakerTextOfNoCharactersIsNoMaker)
{
  kvx::testing::ScratchDir dir;
  std::string head = RawHead("Canon", true, true);
  // The count of IFD0's first entry, the maker text.
  head[14] = head[15] = head[16] = head[17] = '\0';
  kvx::testing::WriteFile(dir.File("a.cr2"), head);
  int w = 0, h = 0;
  EXPECT_FALSE(kvx::raw::ReadRecordedPictureSize(dir.File("a.cr2").c_str(), w, h));
  EXPECT_EQ(w, 0);
}

TEST(RawImageReader16bit, PicturesAboveThePixelLimitAreRefused)
{
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("p.cr2");
  kvx::testing::WriteFile(file, "x");
  FakeDecoderScope fake(3000, 2000);
  kvx::testing::ScopedSettings settings("MaximumPicturePixels = 5999999\n");
  kvx::testing::LogCapture log;
  auto reader = kvx::MakeNew<kvx::RawImageReader16bit>();
  reader->SetFileName(file.c_str());
  int const result = reader->Update();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result),
            kvx::KVX_FAILED_TO_READ_IMAGE);
  EXPECT_TRUE(log.Contains("3000 x 2000 pixels, more than the limit of 5999999"));
  EXPECT_EQ(reader->GetOutput()->GetDataPointer(), nullptr);
}

TEST(RawImageReader16bit, TheRealDecoderRefusesWhatIsNotARawPicture)
{
  kvx::testing::LogCapture log;
  auto reader = kvx::MakeNew<kvx::RawImageReader16bit>();
  std::string const file = kvx::testing::DataFile("plain.jpg");
  reader->SetFileName(file.c_str());
  int const result = reader->Update();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result),
            kvx::KVX_FAILED_TO_READ_IMAGE);
  EXPECT_TRUE(log.Contains("Could not decode image file: " + file));
}

TEST(RawImageReader, EightBitFormAndItsMissingFile)
{
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("p.cr2");
  kvx::testing::WriteFile(file, "x");
  FakeDecoderScope fake(2, 1);
  auto reader = kvx::MakeNew<kvx::RawImageReader>();
  reader->SetFileName(file.c_str());
  ASSERT_EQ(reader->Update(), 0);
  // High bytes of (blue, green, red) = (x, 2000, 1000 + x).
  EXPECT_EQ(SamplesOf(reader->GetOutput()),
            (std::vector<int>{0, 2000 >> 8, 1000 >> 8, 0, 2000 >> 8, 1001 >> 8}));
  std::string const missing = dir.File("gone.cr2");
  reader->SetFileName(missing.c_str());
  EXPECT_EQ(reader->Update(), kvx::KVX_FILE_NOT_FOUND); // no custom text
  std::ostringstream os;
  reader->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("FileName Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("FileName" + missing), std::string::npos);
}

namespace
{
// A minimal uncompressed DNG of a red, green, green, blue mosaic: red sites
// `red`, green sites `green`, blue sites `blue`.
std::string MosaicDng(int w, int h, uint16_t red, uint16_t green, uint16_t blue)
{
  struct Field
  {
    uint16_t tag, type;
    uint32_t count;
    std::string data; // little-endian bytes
  };
  auto shorts = [](std::initializer_list<uint16_t> v)
  {
    std::string s;
    for (uint16_t x : v)
    {
      Put16(s, x);
    }
    return s;
  };
  auto longs = [](std::initializer_list<uint32_t> v)
  {
    std::string s;
    for (uint32_t x : v)
    {
      Put32(s, x);
    }
    return s;
  };
  std::string pixels;
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      Put16(pixels, (y % 2 == 0) ? (x % 2 == 0 ? red : green) : (x % 2 == 0 ? green : blue));
    }
  }
  std::string identity;
  for (int i = 0; i < 9; ++i)
  {
    Put32(identity, i % 4 == 0 ? 1u : 0u);
    Put32(identity, 1u);
  }
  std::vector<Field> fields = {
      {0x00FE, 4, 1, longs({0})},
      {0x0100, 4, 1, longs({uint32_t(w)})},
      {0x0101, 4, 1, longs({uint32_t(h)})},
      {0x0102, 3, 1, shorts({16})},
      {0x0103, 3, 1, shorts({1})},
      {0x0106, 3, 1, shorts({32803})},
      {0x010F, 2, 8, std::string("KvxTest\0", 8)},
      {0x0110, 2, 8, std::string("Mosaic1\0", 8)},
      {0x0111, 4, 1, longs({0})}, // patched below
      {0x0112, 3, 1, shorts({1})},
      {0x0115, 3, 1, shorts({1})},
      {0x0116, 4, 1, longs({uint32_t(h)})},
      {0x0117, 4, 1, longs({uint32_t(pixels.size())})},
      {0x011C, 3, 1, shorts({1})},
      {0x828D, 3, 2, shorts({2, 2})},
      {0x828E, 1, 4, std::string("\0\1\1\2", 4)},
      {0xC612, 1, 4, std::string("\1\4\0\0", 4)},
      {0xC614, 2, 8, std::string("Mosaic1\0", 8)},
      {0xC61D, 4, 1, longs({65535})},
      {0xC621, 10, 9, identity},
      {0xC628, 5, 3, longs({1, 1, 1, 1, 1, 1})},
      {0xC65A, 3, 1, shorts({21})},
  };
  uint32_t const ifd = 8;
  uint32_t data = ifd + 2 + uint32_t(fields.size()) * 12 + 4;
  std::string extra;
  std::string s = "II*";
  s += '\0';
  Put32(s, ifd);
  Put16(s, uint16_t(fields.size()));
  uint32_t const pixelsAt = data + 4096;
  for (Field &f : fields)
  {
    if (f.tag == 0x0111)
    {
      f.data = longs({pixelsAt});
    }
    Put16(s, f.tag);
    Put16(s, f.type);
    Put32(s, f.count);
    if (f.data.size() <= 4)
    {
      s += f.data + std::string(4 - f.data.size(), '\0');
    }
    else
    {
      Put32(s, data + uint32_t(extra.size()));
      extra += f.data;
      if (extra.size() % 2)
      {
        extra += '\0';
      }
    }
  }
  Put32(s, 0);
  s += extra;
  s += std::string(pixelsAt - s.size(), '\0');
  return s + pixels;
}
} // namespace

TEST(RawImageReader16bit, TheRealDecoderGivesBlueGreenRed)
{
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("mosaic.dng");
  // A red field: strong red sites, weak green and blue sites.
  kvx::testing::WriteFile(file, MosaicDng(32, 24, 40000, 2000, 2000));
  auto reader = kvx::MakeNew<kvx::RawImageReader16bit>();
  reader->SetFileName(file.c_str());
  ASSERT_EQ(reader->Update(), 0);
  kvx::ColorImage<unsigned short> const *out = reader->GetOutput();
  ASSERT_EQ(out->GetWidth(), 32);
  ASSERT_EQ(out->GetHeight(), 24);
  unsigned short const *p = out->GetPixel(16, 12);
  EXPECT_GT(p[2], 4 * p[0]) << "red last";
  EXPECT_GT(p[2], 4 * p[1]);
}
