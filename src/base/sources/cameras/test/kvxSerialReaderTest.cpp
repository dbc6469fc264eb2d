#include "kvxSerialReader.h"

#include "kvxErrorHelper.h"
#include "kvxImageTestSupport.h"
#include "kvxImageWriter.h"
#include "kvxRawDecoder.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using kvx::testing::MakePicture;

namespace
{
class RecordedSeries : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Reader = kvx::MakeNew<kvx::SerialReader>();
    m_Reader->SetHardwareId(0);
  }

  // A small uniform picture of 6 x its index.
  void Record(std::string const &name, int index)
  {
    auto picture = MakePicture<kvx::Data2D<unsigned char, 3>>(8, 8);
    picture->Fill((unsigned char)(6 * index));
    kvx::ImageWriter::Write(m_Dir.File(name).c_str(), picture.Get());
  }

  kvx::testing::ScratchDir m_Dir;
  kvx::SmartPointer<kvx::SerialReader> m_Reader;
};
} // namespace

TEST_F(RecordedSeries, DefaultNamesReplayUntilTheListEnds)
{
  for (int i = 0; i < 40; ++i)
  {
    char name[16];
    std::snprintf(name, sizeof name, "tmp%02d.jpg", i);
    Record(name, i);
  }
  kvx::testing::ScopedSettings settings("SerialFileReaderBasePath = " + m_Dir.Path() + "\n");
  m_Reader->ClassInitialize();
  ASSERT_EQ(m_Reader->GetNumImages(), 40);
  kvx::testing::LogCapture log;
  for (int i = 0; i < 40; ++i)
  {
    ASSERT_EQ(m_Reader->Update(), 0) << i;
    EXPECT_EQ(m_Reader->GetOutputImageContainer()->GetImageType(), 2);
    EXPECT_NEAR(m_Reader->GetOutput()->GetDataPointer()[0], 6 * i, 3);
  }
  EXPECT_TRUE(log.Contains("Reading " + m_Dir.File("tmp00.jpg")));
  EXPECT_TRUE(log.Contains("Reading " + m_Dir.File("tmp39.jpg")));
  EXPECT_EQ(m_Reader->Update(), kvx::KVX_SERIAL_READER_NO_MORE_FILES); // no custom text
}

TEST_F(RecordedSeries, DefaultNamesFollowTheCameraNumber)
{
  kvx::testing::ScopedSettings settings("Unrelated = 1\n");
  m_Reader->ClassInitialize();
  ASSERT_EQ(m_Reader->GetNumImages(), 40);
  auto one = kvx::MakeNew<kvx::SerialReader>();
  one->SetHardwareId(1);
  one->ClassInitialize();
  ASSERT_EQ(one->GetNumImages(), 40);
  // The first default names, tried in turn: none exists here.
  kvx::testing::LogCapture log;
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(m_Reader->Update()),
            kvx::KVX_FILE_NOT_FOUND);
  EXPECT_TRUE(log.Contains("File Not Found: tmp00.jpg"));
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(one->Update()),
            kvx::KVX_FILE_NOT_FOUND);
  EXPECT_TRUE(log.Contains("File Not Found: tmp1-00.jpg"));
  EXPECT_EQ(one->GetNextNameToRead(), 1); // a failed read still advances
}

TEST_F(RecordedSeries, NamesFromTheSettings)
{
  kvx::testing::ScopedSettings settings("SerialFileReaderFileNames1 = a.jpg b.jpg\n"
                                        "SerialReaderNames2 = c.jpg\n");
  auto one = kvx::MakeNew<kvx::SerialReader>();
  one->SetHardwareId(1);
  one->ClassInitialize();
  EXPECT_EQ(one->GetNumImages(), 2);
  auto two = kvx::MakeNew<kvx::SerialReader>();
  two->SetHardwareId(2);
  two->ClassInitialize();
  EXPECT_EQ(two->GetNumImages(), 1);
}

TEST_F(RecordedSeries, EmptyListAndNamesWithoutExtension)
{
  int const none = m_Reader->Update();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(none),
            kvx::KVX_SERIAL_READER_NO_MORE_FILES);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(none), "Serial Reader has no files to read");

  m_Reader->AddFile("nodot");
  for (int attempt = 0; attempt < 2; ++attempt)
  {
    int const result = m_Reader->Update();
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result),
              kvx::KVX_UNKNOWN_FILE_EXTENSION);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(result), "Unknown extension for file nodot");
    EXPECT_EQ(m_Reader->GetNextNameToRead(), 0);
  }
}

TEST_F(RecordedSeries, OnlyCR2InItsTwoSpellingsGoesToTheRawReader)
{
  for (char const *name : {"a.CR2", "a.cr2", "a.Cr2"})
  {
    kvx::testing::WriteFile(m_Dir.File(name), "raw");
  }
  kvx::raw::SetDecoderFactory(
      []()
      {
        struct Tiny : kvx::raw::Decoder
        {
          uint16_t Row[6] = {1, 2, 3, 4, 5, 6};
          bool Decode(char const *, std::string &) override { return true; }
          int GetWidth() const override { return 2; }
          int GetHeight() const override { return 1; }
          uint16_t const *GetRow(int) const override { return Row; }
          void FreePicture() override {}
        };
        return std::unique_ptr<kvx::raw::Decoder>(new Tiny);
      });
  m_Reader->SetBasePath(m_Dir.Path().c_str());
  m_Reader->AddFile("a.CR2");
  m_Reader->AddFile("a.cr2");
  m_Reader->AddFile("a.Cr2");
  EXPECT_EQ(m_Reader->Update(), 0);
  EXPECT_EQ(m_Reader->GetOutputImageContainer()->GetImageType(), 3);
  EXPECT_EQ(m_Reader->Update(), 0);
  EXPECT_EQ(m_Reader->GetOutputImageContainer()->GetImageType(), 3);
  EXPECT_EQ(m_Reader->GetOutputImageContainer()->GetTriColor16bitImageData()->GetDataPointer()[0],
            3);
  // The 8-bit reader cannot decode it, and its picture still goes into the
  // container.
  int const result = m_Reader->Update();
  kvx::raw::SetDecoderFactory({});
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(result),
            kvx::KVX_FAILED_TO_READ_IMAGE);
  EXPECT_EQ(m_Reader->GetOutputImageContainer()->GetImageType(), 2);
  std::ostringstream os;
  m_Reader->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  EXPECT_EQ(text.substr(text.size() - std::string("NextNameToRead3\n").size()),
            "NextNameToRead3\n");
}

TEST_F(RecordedSeries, CanonPicturesGiveTheirFocalLength)
{
  m_Reader->AddFile(kvx::testing::DataFile("canon_xsi_18mm.jpg").c_str());
  ASSERT_EQ(m_Reader->Update(), 0);
  EXPECT_FLOAT_EQ(m_Reader->GetFocalLengthInPixels(), 3731.4f);
  EXPECT_TRUE(m_Reader->IsFocalLengthKnown());
  EXPECT_EQ(m_Reader->GetActualCameraName(), L"Serial File Reader");
}
