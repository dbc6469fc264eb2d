// What a downloaded picture says about how it was taken, for the picture
// properties of the gphoto2 camera SDK (focal lengths 0x409, focus mode 0x404,
// exposure mode 0x400, ISO 0x402): read from the EXIF block of a JPEG file or
// the TIFF structure of a Canon RAW (.CR2) file, including the camera
// settings record of Canon's maker note (focus mode, lens focal range).
//
//   kvx::camerasdk::PictureFacts facts;
//   kvx::camerasdk::ReadPictureFacts(firstBytesOfFile, facts);
//   facts.FocalLength[0]  // current; [1] shortest, [2] longest (0/0: unknown)
//
// The bytes come from outside: every offset is checked, and a picture that
// says nothing leaves the facts unknown.
#ifndef kvxCameraSdkGphoto2Picture_h
#define kvxCameraSdkGphoto2Picture_h

#include "kvxCameraSdk.h"

#include <string>

namespace kvx
{
namespace camerasdk
{
struct PictureFacts
{
  // Millimetres: current, shortest, longest; denominators 0 when unknown.
  Rational FocalLength[3] = {{0, 0}, {0, 0}, {0, 0}};
  // SDK codes; 0xFFFFFFFF when the picture does not tell.
  uint32_t AFMode = 0xFFFFFFFF;
  uint32_t AEMode = 0xFFFFFFFF;
  uint32_t ISOSpeed = 0xFFFFFFFF;
};

// Reads the facts from the first bytes of a picture file; false when the
// bytes hold no EXIF or TIFF structure (the facts then stay unknown).
bool ReadPictureFacts(std::string const &bytes, PictureFacts &facts);
} // namespace camerasdk
} // namespace kvx

#endif
