#include "kvxCameraSdkGphoto2Picture.h"

#include "kvxCameraSdkGphoto2Values.h"

#include <cmath>
#include <cstring>

namespace kvx
{
namespace camerasdk
{
namespace
{
// Tags of TIFF and EXIF.
constexpr uint16_t TagMake = 0x010F;
constexpr uint16_t TagExifIfd = 0x8769;
constexpr uint16_t TagExposureProgram = 0x8822;
constexpr uint16_t TagISOSpeedRatings = 0x8827;
constexpr uint16_t TagFocalLength = 0x920A;
constexpr uint16_t TagMakerNote = 0x927C;
constexpr uint16_t TagLensSpecification = 0xA432;
// Canon's maker note: the camera settings record, an array of 16-bit words.
constexpr uint16_t TagCanonCameraSettings = 0x0001;
constexpr size_t CanonFocusMode = 7;
constexpr size_t CanonExposureMode = 20;
constexpr size_t CanonLongFocal = 23;
constexpr size_t CanonShortFocal = 24;
constexpr size_t CanonFocalUnits = 25;

// A TIFF structure in memory; offsets are from its header.
class Tiff
{
public:
  Tiff(unsigned char const *data, size_t size) : m_Data(data), m_Size(size) {}

  bool Open()
  {
    if (m_Size < 8)
    {
      return false;
    }
    if (m_Data[0] == 'I' && m_Data[1] == 'I')
    {
      m_Little = true;
    }
    else if (m_Data[0] == 'M' && m_Data[1] == 'M')
    {
      m_Little = false;
    }
    else
    {
      return false;
    }
    return U16(2) == 42;
  }

  uint16_t U16(size_t at) const
  {
    if (at + 2 > m_Size)
    {
      return 0;
    }
    return m_Little ? static_cast<uint16_t>(m_Data[at] | m_Data[at + 1] << 8)
                    : static_cast<uint16_t>(m_Data[at] << 8 | m_Data[at + 1]);
  }

  uint32_t U32(size_t at) const
  {
    if (at + 4 > m_Size)
    {
      return 0;
    }
    uint32_t const b0 = m_Data[at], b1 = m_Data[at + 1], b2 = m_Data[at + 2], b3 = m_Data[at + 3];
    return m_Little ? (b0 | b1 << 8 | b2 << 16 | b3 << 24) : (b0 << 24 | b1 << 16 | b2 << 8 | b3);
  }

  struct Entry
  {
    uint16_t Type = 0;
    uint32_t Count = 0;
    size_t ValueAt = 0; // where the value lies (in the entry or at its offset)
    bool Found = false;
  };

  // The entry of `tag` in the directory at `ifd`.
  Entry Find(size_t ifd, uint16_t tag) const
  {
    Entry e;
    uint16_t const n = U16(ifd);
    if (ifd + 2 + size_t(n) * 12 > m_Size)
    {
      return e;
    }
    for (uint16_t i = 0; i < n; ++i)
    {
      size_t const at = ifd + 2 + size_t(i) * 12;
      if (U16(at) != tag)
      {
        continue;
      }
      e.Type = U16(at + 2);
      e.Count = U32(at + 4);
      size_t const bytes = size_t(TypeSize(e.Type)) * e.Count;
      if (bytes == 0 || e.Count > m_Size)
      {
        return e;
      }
      e.ValueAt = bytes <= 4 ? at + 8 : U32(at + 8);
      e.Found = e.ValueAt + bytes <= m_Size;
      return e;
    }
    return e;
  }

  size_t FirstIfd() const { return U32(4); }
  size_t Size() const { return m_Size; }
  unsigned char const *Data() const { return m_Data; }

  static uint32_t TypeSize(uint16_t type)
  {
    switch (type)
    {
    case 1: // byte
    case 2: // ascii
    case 6:
    case 7: // undefined
      return 1;
    case 3: // short
    case 8:
      return 2;
    case 4: // long
    case 9:
      return 4;
    case 5: // rational
    case 10:
      return 8;
    default:
      return 0;
    }
  }

  // A number entry as an unsigned value (short or long).
  bool Number(Entry const &e, size_t index, uint32_t &value) const
  {
    if (!e.Found || index >= e.Count)
    {
      return false;
    }
    if (e.Type == 3 || e.Type == 8)
    {
      value = U16(e.ValueAt + 2 * index);
      return true;
    }
    if (e.Type == 4 || e.Type == 9)
    {
      value = U32(e.ValueAt + 4 * index);
      return true;
    }
    return false;
  }

  bool RationalAt(Entry const &e, size_t index, Rational &value) const
  {
    if (!e.Found || (e.Type != 5 && e.Type != 10) || index >= e.Count)
    {
      return false;
    }
    value.Numerator = static_cast<int32_t>(U32(e.ValueAt + 8 * index));
    value.Denominator = U32(e.ValueAt + 8 * index + 4);
    return true;
  }

  std::string Text(Entry const &e) const
  {
    if (!e.Found || e.Type != 2)
    {
      return std::string();
    }
    std::string s(reinterpret_cast<char const *>(m_Data + e.ValueAt), e.Count);
    return s.substr(0, s.find('\0'));
  }

private:
  unsigned char const *m_Data;
  size_t m_Size;
  bool m_Little = true;
};

// The TIFF block of a JPEG's EXIF segment; null when there is none.
unsigned char const *FindJpegExif(unsigned char const *data, size_t size, size_t &tiffSize)
{
  size_t at = 2;
  while (at + 4 <= size && data[at] == 0xFF)
  {
    unsigned char const marker = data[at + 1];
    if (marker == 0xD9 || marker == 0xDA)
    {
      break; // end of image or start of the picture data: no EXIF before it
    }
    size_t const length = size_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || at + 2 + length > size)
    {
      break;
    }
    if (marker == 0xE1 && length >= 8 && std::memcmp(data + at + 4, "Exif\0\0", 6) == 0)
    {
      tiffSize = length - 8;
      return data + at + 10;
    }
    at += 2 + length;
  }
  return nullptr;
}

uint32_t CanonFocusToSdk(uint32_t mode)
{
  switch (mode)
  {
  case 0: // one-shot
  case 4: // single
  case 256:
    return 0;
  case 1: // servo
  case 5: // continuous
  case 512:
  case 519:
    return 1;
  case 2:
    return 2;
  case 3: // manual focus, as the lens switch says
  case 6:
  case 16: // pan focus: fixed, no automatic focus
    return AFModeManual;
  default:
    return 0xFFFFFFFF;
  }
}

uint32_t CanonExposureToSdk(uint32_t mode)
{
  switch (mode)
  {
  case 0:
    return 9; // full auto
  case 1:
    return 0;
  case 2:
    return 1;
  case 3:
    return 2;
  case 4:
    return AEModeManual;
  case 5:
    return 5;
  case 6:
    return 6;
  case 7:
    return 4;
  default:
    return 0xFFFFFFFF;
  }
}

uint32_t ExifExposureToSdk(uint32_t program)
{
  switch (program)
  {
  case 1:
    return AEModeManual;
  case 2:
    return 0;
  case 3:
    return 2;
  case 4:
    return 1;
  case 6:
    return 11;
  case 7:
    return 12;
  case 8:
    return 13;
  default:
    return 0xFFFFFFFF;
  }
}

void ReadCanonMakerNote(Tiff const &tiff, Tiff::Entry const &note, PictureFacts &facts,
                        bool &haveRange)
{
  if (!note.Found)
  {
    return;
  }
  // Canon's maker note is a directory whose offsets count from the TIFF
  // header, like the rest of the file.
  Tiff::Entry const settings = tiff.Find(note.ValueAt, TagCanonCameraSettings);
  uint32_t v = 0;
  if (tiff.Number(settings, CanonFocusMode, v))
  {
    facts.AFMode = CanonFocusToSdk(v);
  }
  if (tiff.Number(settings, CanonExposureMode, v))
  {
    facts.AEMode = CanonExposureToSdk(v);
  }
  uint32_t longest = 0, shortest = 0, units = 0;
  if (tiff.Number(settings, CanonLongFocal, longest) &&
      tiff.Number(settings, CanonShortFocal, shortest) && longest > 0 && shortest > 0)
  {
    tiff.Number(settings, CanonFocalUnits, units);
    uint32_t const per = units > 0 ? units : 1;
    facts.FocalLength[1] = {static_cast<int32_t>(shortest), per};
    facts.FocalLength[2] = {static_cast<int32_t>(longest), per};
    haveRange = true;
  }
}
} // namespace

bool ReadPictureFacts(std::string const &bytes, PictureFacts &facts)
{
  facts = PictureFacts();
  auto const *data = reinterpret_cast<unsigned char const *>(bytes.data());
  size_t size = bytes.size();
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
  {
    size_t tiffSize = 0;
    data = FindJpegExif(data, size, tiffSize);
    size = tiffSize;
    if (!data)
    {
      return false;
    }
  }
  Tiff tiff(data, size);
  if (!tiff.Open())
  {
    return false;
  }
  size_t const ifd0 = tiff.FirstIfd();
  std::string const make = tiff.Text(tiff.Find(ifd0, TagMake));
  Tiff::Entry const exifPointer = tiff.Find(ifd0, TagExifIfd);
  uint32_t exifIfd = 0;
  if (!tiff.Number(exifPointer, 0, exifIfd) || exifIfd >= tiff.Size())
  {
    return true;
  }

  bool haveRange = false;
  Rational focal{0, 0};
  bool const haveFocal = tiff.RationalAt(tiff.Find(exifIfd, TagFocalLength), 0, focal);
  if (haveFocal)
  {
    facts.FocalLength[0] = focal;
  }
  uint32_t v = 0;
  if (tiff.Number(tiff.Find(exifIfd, TagExposureProgram), 0, v))
  {
    facts.AEMode = ExifExposureToSdk(v);
  }
  if (tiff.Number(tiff.Find(exifIfd, TagISOSpeedRatings), 0, v) && v > 0)
  {
    facts.ISOSpeed = gphoto2values::RoundToSeries(0x48 + 8 * std::log2(v / 100.0),
                                                  gphoto2values::Series::Thirds);
  }
  if (make.rfind("Canon", 0) == 0)
  {
    ReadCanonMakerNote(tiff, tiff.Find(exifIfd, TagMakerNote), facts, haveRange);
  }
  if (!haveRange)
  {
    Tiff::Entry const lens = tiff.Find(exifIfd, TagLensSpecification);
    Rational shortest{0, 0}, longest{0, 0};
    if (tiff.RationalAt(lens, 0, shortest) && tiff.RationalAt(lens, 1, longest) &&
        shortest.Denominator != 0 && longest.Denominator != 0)
    {
      facts.FocalLength[1] = shortest;
      facts.FocalLength[2] = longest;
      haveRange = true;
    }
  }
  if (!haveRange && haveFocal)
  {
    // A lens that tells no range is taken as a fixed focal length.
    facts.FocalLength[1] = focal;
    facts.FocalLength[2] = focal;
  }
  return true;
}
} // namespace camerasdk
} // namespace kvx
