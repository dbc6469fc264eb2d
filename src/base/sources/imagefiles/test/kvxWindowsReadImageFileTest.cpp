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
