// Translation between the camera SDK's property codes and the texts of
// libgphoto2's configuration widgets, for the gphoto2 implementation of the
// camera SDK (kvxCameraSdkGphoto2.h).
//
// Shutter speed, aperture and ISO codes are exposure steps: eight code units
// are one stop, a third stop is 3 or 5 units past a full stop and a half stop
// 4 units. So
//   shutter code  = 0x38 + 8 log2(1 / seconds)   (0x68 = 1/60 s)
//   aperture code = 0x08 + 16 log2(f-number)     (0x30 = f/5.6)
//   ISO code      = 0x48 + 8 log2(ISO / 100)     (0x48 = ISO 100)
// A camera offers either third or half stops; which one is told by the whole
// list of its choices, and decides codes that the nominal texts share ("1/6"
// is 0x4D among thirds and 0x4C among halves).
//
//   std::vector<std::string> choices = {"bulb", "30", ..., "1/60", ...};
//   uint32_t code = gphoto2values::CodeOfText(PropTv, "1/60", choices); // 0x68
//   std::string text = gphoto2values::TextOfCode(PropTv, 0x68, choices); // "1/60"
#ifndef kvxCameraSdkGphoto2Values_h
#define kvxCameraSdkGphoto2Values_h

#include "kvxCameraSdk.h"

#include <string>
#include <vector>

namespace kvx
{
namespace camerasdk
{
namespace gphoto2values
{
// The code of a text that stands for no value the SDK knows.
constexpr uint32_t NoCode = 0xFFFFFFFF;
constexpr uint32_t ShutterBulb = 0x0C;
constexpr uint32_t ISOAuto = 0x00;
// Image quality codes: size << 24 | format << 20 | compression << 16, then a
// second picture (RAW + JPEG) in the low 16 bits, 0x0F0F for none.
constexpr uint32_t QualityLargeFineJpeg = 0x00130F0F;
constexpr uint32_t QualitySmallFineJpeg = 0x02130F0F;
constexpr uint32_t QualityRaw = 0x00640F0F;

enum class Series
{
  Thirds,
  Halves
};

// True when the SDK property is one of those kept in a gphoto2 widget.
bool IsWidgetProperty(uint32_t property);
// The widget names a property may have, most likely first (cameras and
// libgphoto2 versions differ).
std::vector<std::string> const &WidgetNames(uint32_t property);
// What a user should know the property as ("shutter speed").
char const *PropertyLabel(uint32_t property);

// Number readers for the widgets' texts; false when the text is no number of
// that kind. Seconds: "30", "2.5", "1/60", "1/60s", "0.3s". F-numbers: "5.6",
// "f/5.6", "F5.6". ISO: "100", "ISO 100".
bool ParseSeconds(std::string const &text, double &seconds);
bool ParseFNumber(std::string const &text, double &fNumber);
bool ParseISO(std::string const &text, double &iso);

// The unrounded code of a text (NaN when it is no value of the property).
double RawCode(uint32_t property, std::string const &text);
// The series that fits a list of choices best (full stops only: thirds).
Series GuessSeries(uint32_t property, std::vector<std::string> const &choices);
// A raw code rounded to the nearest step of the series; NoCode for one that
// is not finite or lies a million units or more away.
uint32_t RoundToSeries(double rawCode, Series series);

// The code of one choice of the list (NoCode when the SDK has none for it).
uint32_t CodeOfText(uint32_t property, std::string const &text,
                    std::vector<std::string> const &choices);
// The codes of all choices, in the camera's order, without those that have
// none.
std::vector<uint32_t> CodesOfChoices(uint32_t property, std::vector<std::string> const &choices);
// The choice that sets `code` ("" when no choice stands for it).
std::string TextOfCode(uint32_t property, uint32_t code, std::vector<std::string> const &choices);

// The lens drive of live view (0x103): 1..3 near, 0x8001..0x8003 far.
std::string LensDriveText(int32_t parameter, std::vector<std::string> const &choices);
} // namespace gphoto2values
} // namespace camerasdk
} // namespace kvx

#endif
