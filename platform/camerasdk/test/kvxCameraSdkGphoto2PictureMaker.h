// Makes small picture files with an EXIF block for the tests: a TIFF
// structure with the make, the focal length, the exposure program, ISO 100,
// optionally the lens specification and Canon's camera settings record.
#ifndef kvxCameraSdkGphoto2PictureMaker_h
#define kvxCameraSdkGphoto2PictureMaker_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace camerasdk
{
namespace testing
{
struct PictureSpec
{
  std::string Make = "Canon";
  struct
  {
    uint32_t Numerator, Denominator;
  } FocalLength = {18, 1};
  uint16_t CanonFocusMode = 3;
  uint16_t CanonExposureMode = 4;
  uint16_t CanonShortFocal = 18;
  uint16_t CanonLongFocal = 55;
  bool LensSpecification = false; // 24-70 mm
  bool BigEndian = false;
};

inline std::string MakeExifTiff(PictureSpec const &spec)
{
  std::string b;
  auto u16 = [&b, &spec](uint32_t v)
  {
    if (spec.BigEndian)
    {
      b.push_back(static_cast<char>(v >> 8));
      b.push_back(static_cast<char>(v));
    }
    else
    {
      b.push_back(static_cast<char>(v));
      b.push_back(static_cast<char>(v >> 8));
    }
  };
  auto u32 = [&u16, &spec](uint32_t v)
  {
    if (spec.BigEndian)
    {
      u16(v >> 16);
      u16(v & 0xFFFF);
    }
    else
    {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
  {
    u16(tag);
    u16(type);
    u32(count);
    if (type == 3 && count == 1)
    {
      u16(value);
      u16(0);
    }
    else
    {
      u32(value);
    }
  };
  bool const canon = spec.Make.rfind("Canon", 0) == 0;
  uint32_t const makeLength = static_cast<uint32_t>(spec.Make.size() + 1);
  uint32_t const ifd0 = 8;
  uint32_t const makeAt = ifd0 + 2 + 2 * 12 + 4;
  uint32_t const exifIfd = makeAt + makeLength + (makeLength & 1);
  uint32_t const exifEntries = 3 + (canon ? 1 : 0) + (spec.LensSpecification ? 1 : 0);
  uint32_t const focalAt = exifIfd + 2 + exifEntries * 12 + 4;
  uint32_t const lensAt = focalAt + 8;
  uint32_t const noteAt = lensAt + (spec.LensSpecification ? 32 : 0);
  uint32_t const settingsAt = noteAt + 2 + 12 + 4;
  uint32_t const settingsCount = 30;

  b += spec.BigEndian ? "MM" : "II";
  u16(42);
  u32(ifd0);
  u16(2);
  entry(0x010F, 2, makeLength, makeAt);
  entry(0x8769, 4, 1, exifIfd);
  u32(0);
  b += spec.Make;
  b.push_back('\0');
  if (makeLength & 1)
  {
    b.push_back('\0');
  }
  u16(static_cast<uint16_t>(exifEntries));
  entry(0x8822, 3, 1, 1); // manual
  entry(0x8827, 3, 1, 100);
  entry(0x920A, 5, 1, focalAt);
  if (canon)
  {
    entry(0x927C, 7, 2 + 12 + 4 + settingsCount * 2, noteAt);
  }
  if (spec.LensSpecification)
  {
    entry(0xA432, 5, 4, lensAt);
  }
  u32(0);
  u32(spec.FocalLength.Numerator);
  u32(spec.FocalLength.Denominator);
  if (spec.LensSpecification)
  {
    for (uint32_t v : {24u, 1u, 70u, 1u, 28u, 10u, 28u, 10u})
    {
      u32(v);
    }
  }
  if (canon)
  {
    u16(1);
    entry(0x0001, 3, settingsCount, settingsAt);
    u32(0);
    for (uint32_t i = 0; i < settingsCount; ++i)
    {
      uint32_t v = 0;
      if (i == 7)
      {
        v = spec.CanonFocusMode;
      }
      else if (i == 20)
      {
        v = spec.CanonExposureMode;
      }
      else if (i == 23)
      {
        v = spec.CanonLongFocal;
      }
      else if (i == 24)
      {
        v = spec.CanonShortFocal;
      }
      else if (i == 25)
      {
        v = 1;
      }
      u16(v);
    }
  }
  return b;
}

// A JPEG file holding the EXIF block (no picture data: enough for the
// camera's file handling).
inline std::string MakeJpeg(PictureSpec const &spec)
{
  std::string const tiff = MakeExifTiff(spec);
  std::string j("\xFF\xD8", 2);
  j += std::string("\xFF\xE0\x00\x04\x00\x00", 6); // an APP0 segment first
  size_t const length = tiff.size() + 8;
  j += "\xFF\xE1";
  j.push_back(static_cast<char>(length >> 8));
  j.push_back(static_cast<char>(length & 0xFF));
  j += std::string("Exif\0\0", 6);
  j += tiff;
  j += std::string("\xFF\xD9", 2);
  return j;
}
} // namespace testing
} // namespace camerasdk
} // namespace kvx

#endif
