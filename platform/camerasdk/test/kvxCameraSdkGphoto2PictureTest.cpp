#include "kvxCameraSdkGphoto2Picture.h"

#include "kvxCameraSdkGphoto2PictureMaker.h"

#include <gtest/gtest.h>

using namespace kvx::camerasdk;
using kvx::camerasdk::testing::MakeExifTiff;
using kvx::camerasdk::testing::MakeJpeg;
using kvx::camerasdk::testing::PictureSpec;

TEST(PictureFacts, CanonJpegGivesFocalRangeAndFocusMode)
{
  PictureSpec spec;
  spec.FocalLength = {18, 1};
  spec.CanonShortFocal = 18;
  spec.CanonLongFocal = 55;
  spec.CanonFocusMode = 3; // manual focus, as the lens switch says
  spec.CanonExposureMode = 4;
  PictureFacts f;
  ASSERT_TRUE(ReadPictureFacts(MakeJpeg(spec), f));
  EXPECT_EQ(f.FocalLength[0].Numerator, 18);
  EXPECT_EQ(f.FocalLength[0].Denominator, 1u);
  EXPECT_EQ(f.FocalLength[1].Numerator, 18);
  EXPECT_EQ(f.FocalLength[2].Numerator, 55);
  EXPECT_EQ(f.FocalLength[2].Denominator, 1u);
  EXPECT_EQ(f.AFMode, AFModeManual);
  EXPECT_EQ(f.AEMode, AEModeManual);
  EXPECT_EQ(f.ISOSpeed, 0x48u); // ISO 100
}

TEST(PictureFacts, FocusModesOfTheMakerNote)
{
  struct Case
  {
    uint16_t Canon;
    uint32_t Sdk;
  } const cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {6, 3}, {4, 0}, {99, 0xFFFFFFFF}};
  for (Case const &c : cases)
  {
    PictureSpec spec;
    spec.CanonFocusMode = c.Canon;
    PictureFacts f;
    ASSERT_TRUE(ReadPictureFacts(MakeJpeg(spec), f));
    EXPECT_EQ(f.AFMode, c.Sdk) << c.Canon;
  }
}

TEST(PictureFacts, RawFileIsReadAsTiff)
{
  PictureSpec spec;
  spec.FocalLength = {50, 1};
  spec.CanonShortFocal = 50;
  spec.CanonLongFocal = 50;
  spec.BigEndian = true;
  PictureFacts f;
  ASSERT_TRUE(ReadPictureFacts(MakeExifTiff(spec), f));
  EXPECT_EQ(f.FocalLength[0].Numerator, 50);
  EXPECT_EQ(f.FocalLength[2].Numerator, 50);
}

TEST(PictureFacts, OtherMakersUseTheLensSpecification)
{
  PictureSpec spec;
  spec.Make = "NIKON CORPORATION";
  spec.FocalLength = {35, 1};
  spec.LensSpecification = true;
  PictureFacts f;
  ASSERT_TRUE(ReadPictureFacts(MakeJpeg(spec), f));
  EXPECT_EQ(f.FocalLength[1].Numerator, 24);
  EXPECT_EQ(f.FocalLength[2].Numerator, 70);
  EXPECT_EQ(f.AFMode, 0xFFFFFFFFu); // no Canon maker note: not told
}

TEST(PictureFacts, FixedLensWithoutRangeUsesItsFocalLength)
{
  PictureSpec spec;
  spec.Make = "Other";
  spec.FocalLength = {28, 1};
  PictureFacts f;
  ASSERT_TRUE(ReadPictureFacts(MakeJpeg(spec), f));
  EXPECT_EQ(f.FocalLength[1].Numerator, 28);
  EXPECT_EQ(f.FocalLength[2].Numerator, 28);
}

TEST(PictureFacts, DamagedOrForeignBytesLeaveFactsUnknown)
{
  PictureFacts f;
  EXPECT_FALSE(ReadPictureFacts("", f));
  EXPECT_FALSE(ReadPictureFacts("not a picture at all", f));
  EXPECT_FALSE(ReadPictureFacts(std::string("\xFF\xD8\xFF\xD9", 4), f));
  EXPECT_EQ(f.FocalLength[0].Denominator, 0u);
  EXPECT_EQ(f.AFMode, 0xFFFFFFFFu);

  // Every cut of a good picture is read without running past its end.
  PictureSpec spec;
  std::string const whole = MakeJpeg(spec);
  for (size_t n = 0; n < whole.size(); n += 3)
  {
    ReadPictureFacts(whole.substr(0, n), f);
  }
  // Offsets that point far outside the block.
  std::string tiff = MakeExifTiff(spec);
  for (size_t at = 8; at + 4 <= tiff.size(); at += 4)
  {
    std::string broken = tiff;
    broken[at] = '\xFF';
    broken[at + 1] = '\xFF';
    broken[at + 2] = '\xFF';
    broken[at + 3] = '\x7F';
    ReadPictureFacts(broken, f);
  }
}
