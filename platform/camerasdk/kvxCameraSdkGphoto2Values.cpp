#include "kvxCameraSdkGphoto2Values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace kvx
{
namespace camerasdk
{
namespace gphoto2values
{
namespace
{
double const NotANumber = std::numeric_limits<double>::quiet_NaN();

std::string Lower(std::string const &text)
{
  std::string out;
  for (char c : text)
  {
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  size_t const first = out.find_first_not_of(" \t");
  if (first == std::string::npos)
  {
    return std::string();
  }
  size_t const last = out.find_last_not_of(" \t");
  return out.substr(first, last - first + 1);
}

// A whole decimal number (no sign), the rest of the text after it in `rest`.
bool ReadDecimal(std::string const &text, size_t &pos, double &value)
{
  size_t const start = pos;
  while (pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) ||
                               text[pos] == '.' || text[pos] == ','))
  {
    ++pos;
  }
  if (pos == start)
  {
    return false;
  }
  std::string number = text.substr(start, pos - start);
  std::replace(number.begin(), number.end(), ',', '.');
  char *end = nullptr;
  value = std::strtod(number.c_str(), &end);
  // Hundreds of digits read as infinity: no value of any widget.
  return end && *end == '\0' && std::isfinite(value);
}

// Raw codes this far out are no exposure step (and would not fit an int).
constexpr double LargestRawCode = 1e6;

bool IsCodeInReach(double rawCode)
{
  return std::isfinite(rawCode) && std::fabs(rawCode) <= LargestRawCode;
}

// A text that is one positive decimal number and nothing else.
bool ReadPositive(std::string const &t, double &number)
{
  size_t pos = 0;
  double value = 0;
  if (!ReadDecimal(t, pos, value) || pos != t.size() || value <= 0)
  {
    return false;
  }
  number = value;
  return true;
}

// Codes of a list of texts that are names (modes, targets), compared without
// regard to case.
struct Name
{
  char const *Text;
  uint32_t Code;
};

uint32_t CodeOfName(Name const *names, size_t count, std::string const &text)
{
  std::string const key = Lower(text);
  for (size_t i = 0; i < count; ++i)
  {
    if (key == names[i].Text)
    {
      return names[i].Code;
    }
  }
  return NoCode;
}

// Exposure modes as gphoto2 spells them for Canon, Nikon and others.
Name const ExposureModes[] = {{"p", 0},
                              {"program", 0},
                              {"program ae", 0},
                              {"tv", 1},
                              {"s", 1},
                              {"shutter priority", 1},
                              {"av", 2},
                              {"a", 2},
                              {"aperture priority", 2},
                              {"manual", 3},
                              {"m", 3},
                              {"bulb", 4},
                              {"b", 4},
                              {"a_dep", 5},
                              {"a-dep", 5},
                              {"dep", 6},
                              {"custom", 7},
                              {"c", 7},
                              {"lock", 8},
                              {"green", 9},
                              {"auto", 9},
                              {"night portrait", 10},
                              {"sports", 11},
                              {"portrait", 12},
                              {"landscape", 13},
                              {"closeup", 14},
                              {"close-up", 14},
                              {"flash off", 15},
                              {"creative auto", 19},
                              {"movie", 20},
                              {"scene intelligent auto", 22}};

Name const FocusModes[] = {{"one shot", 0}, {"one-shot", 0}, {"ai servo", 1},    {"ai focus", 2},
                           {"manual", 3},   {"mf", 3},       {"manual focus", 3}};

Name const MeteringModes[] = {{"spot", 1},
                              {"evaluative", 3},
                              {"partial", 4},
                              {"center-weighted average", 5},
                              {"center weighted average", 5},
                              {"center-weighted", 5}};

// The size, format and compression fields of one picture of an image
// quality code, read from texts such as "Large Fine JPEG", "RAW + Small
// Normal JPEG" or "sRAW".
uint32_t QualityCode(std::string const &text)
{
  std::string const t = Lower(text);
  auto has = [&t](char const *word) { return t.find(word) != std::string::npos; };
  bool const raw = has("raw");
  bool const jpeg = has("jpeg") || has("jpg") || has("fine") || has("normal");
  if (!raw && !jpeg)
  {
    return NoCode;
  }
  uint32_t jpegSize = 0;
  if (has("medium 1") || has("medium1"))
  {
    jpegSize = 0x05;
  }
  else if (has("medium 2") || has("medium2"))
  {
    jpegSize = 0x06;
  }
  else if (has("medium"))
  {
    jpegSize = 0x01;
  }
  else if (has("small 1") || has("small1"))
  {
    jpegSize = 0x0E;
  }
  else if (has("small 2") || has("small2") || has("smaller"))
  {
    jpegSize = 0x0F;
  }
  else if (has("small 3") || has("small3") || has("tiny"))
  {
    jpegSize = 0x10;
  }
  else if (has("small"))
  {
    jpegSize = 0x02;
  }
  uint32_t const jpegQuality = has("normal") ? 2 : 3;
  if (!raw)
  {
    return jpegSize << 24 | 1u << 20 | jpegQuality << 16 | 0x0F0F;
  }
  uint32_t rawSize = 0;
  if (has("sraw"))
  {
    rawSize = 0x02;
  }
  else if (has("mraw"))
  {
    rawSize = 0x01;
  }
  uint32_t const primary = rawSize << 24 | 6u << 20 | 4u << 16;
  if (!jpeg)
  {
    return primary | 0x0F0F;
  }
  return primary | (jpegSize & 0xFF) << 8 | 1u << 4 | jpegQuality;
}

// Sizes a camera may call by another name: small is the first small size of
// newer cameras, medium the first medium size.
uint32_t QualityAlias(uint32_t code)
{
  uint32_t const size = code >> 24;
  uint32_t const rest = code & 0x00FFFFFF;
  if (size == 0x02)
  {
    return 0x0Eu << 24 | rest;
  }
  if (size == 0x01)
  {
    return 0x05u << 24 | rest;
  }
  return NoCode;
}

// A signed exposure compensation in stops: "0", "-1.3", "+0.7", "1/3".
bool ParseStops(std::string const &text, double &stops)
{
  std::string const t = Lower(text);
  size_t pos = 0;
  double sign = 1;
  if (pos < t.size() && (t[pos] == '-' || t[pos] == '+'))
  {
    sign = t[pos] == '-' ? -1 : 1;
    ++pos;
  }
  double value = 0;
  if (!ReadDecimal(t, pos, value))
  {
    return false;
  }
  if (pos < t.size() && t[pos] == '/')
  {
    ++pos;
    double denominator = 0;
    if (!ReadDecimal(t, pos, denominator) || denominator == 0)
    {
      return false;
    }
    value /= denominator;
  }
  stops = sign * value;
  return pos == t.size();
}

// Codes an SDK property accepts (exposure steps within the SDK's tables).
bool InRange(uint32_t property, uint32_t code)
{
  switch (property)
  {
  case PropTv:
    return code >= 0x10 && code <= 0xA0;
  case PropAv:
    return code >= 0x08 && code <= 0x70;
  case PropISOSpeed:
    return code >= 0x28 && code <= 0xA0;
  default:
    return true;
  }
}

bool IsStepProperty(uint32_t property)
{
  return property == PropTv || property == PropAv || property == PropISOSpeed ||
         property == PropExposureCompensation;
}

// Log-space distance between the values of two raw codes, for picking the
// choice nearest to a code.
double StepDistance(double a, double b)
{
  return std::fabs(a - b);
}
} // namespace

bool IsWidgetProperty(uint32_t property)
{
  switch (property)
  {
  case PropSaveTo:
  case PropImageQuality:
  case PropAEMode:
  case PropISOSpeed:
  case PropMeteringMode:
  case PropAFMode:
  case PropAv:
  case PropTv:
  case PropExposureCompensation:
    return true;
  default:
    return false;
  }
}

std::vector<std::string> const &WidgetNames(uint32_t property)
{
  static std::map<uint32_t, std::vector<std::string>> const names = {
      {PropSaveTo, {"capturetarget"}},
      {PropImageQuality, {"imageformat", "imagequality"}},
      {PropAEMode, {"autoexposuremode", "autoexposuremodedial", "expprogram"}},
      {PropISOSpeed, {"iso", "isospeed"}},
      {PropMeteringMode, {"meteringmode"}},
      {PropAFMode, {"focusmode"}},
      {PropAv, {"aperture", "f-number"}},
      {PropTv, {"shutterspeed", "shutterspeed2"}},
      {PropExposureCompensation, {"exposurecompensation"}}};
  static std::vector<std::string> const none;
  auto it = names.find(property);
  return it == names.end() ? none : it->second;
}

char const *PropertyLabel(uint32_t property)
{
  switch (property)
  {
  case PropSaveTo:
    return "capture target";
  case PropImageQuality:
    return "image quality";
  case PropAEMode:
    return "exposure mode";
  case PropISOSpeed:
    return "ISO speed";
  case PropMeteringMode:
    return "metering mode";
  case PropAFMode:
    return "focus mode";
  case PropAv:
    return "aperture";
  case PropTv:
    return "shutter speed";
  case PropExposureCompensation:
    return "exposure compensation";
  default:
    return "property";
  }
}

bool ParseSeconds(std::string const &text, double &seconds)
{
  std::string t = Lower(text);
  if (!t.empty() && t.back() == 's')
  {
    t.pop_back();
  }
  size_t pos = 0;
  double value = 0;
  if (!ReadDecimal(t, pos, value))
  {
    return false;
  }
  if (pos < t.size() && t[pos] == '/')
  {
    ++pos;
    double denominator = 0;
    if (!ReadDecimal(t, pos, denominator) || denominator <= 0)
    {
      return false;
    }
    value /= denominator;
  }
  if (pos != t.size() || value <= 0)
  {
    return false;
  }
  seconds = value;
  return true;
}

bool ParseFNumber(std::string const &text, double &fNumber)
{
  std::string t = Lower(text);
  if (t.rfind("f/", 0) == 0)
  {
    t.erase(0, 2);
  }
  else if (!t.empty() && t[0] == 'f')
  {
    t.erase(0, 1);
  }
  return ReadPositive(t, fNumber);
}

bool ParseISO(std::string const &text, double &iso)
{
  std::string t = Lower(text);
  if (t.rfind("iso", 0) == 0)
  {
    t.erase(0, 3);
    t = Lower(t);
  }
  return ReadPositive(t, iso);
}

double RawCode(uint32_t property, std::string const &text)
{
  double v = 0;
  switch (property)
  {
  case PropTv:
    return ParseSeconds(text, v) ? 0x38 - 8 * std::log2(v) : NotANumber;
  case PropAv:
    return ParseFNumber(text, v) ? 0x08 + 16 * std::log2(v) : NotANumber;
  case PropISOSpeed:
    return ParseISO(text, v) ? 0x48 + 8 * std::log2(v / 100) : NotANumber;
  case PropExposureCompensation:
    return ParseStops(text, v) ? 8 * v : NotANumber;
  default:
    return NotANumber;
  }
}

Series GuessSeries(uint32_t property, std::vector<std::string> const &choices)
{
  // The nominal texts are rounded so coarsely that the texts both series
  // share ("10", "1/6") sit nearer the third stops. Only texts of half stops
  // that no third stop comes near ("1/45", "0.7", "f/9.5") tell the series.
  for (std::string const &c : choices)
  {
    double const raw = RawCode(property, c);
    if (!IsCodeInReach(raw))
    {
      continue;
    }
    auto distance = [raw](Series s)
    { return std::fabs(raw - static_cast<double>(static_cast<int32_t>(RoundToSeries(raw, s)))); };
    if (distance(Series::Halves) < 0.25 && distance(Series::Thirds) > 0.7)
    {
      return Series::Halves;
    }
  }
  return Series::Thirds;
}

uint32_t RoundToSeries(double rawCode, Series series)
{
  if (!IsCodeInReach(rawCode))
  {
    return NoCode;
  }
  // Steps within one stop (eight units) that the series has.
  static int const thirdSteps[] = {0, 3, 5, 8};
  static int const halfSteps[] = {0, 4, 8};
  double const stop = std::floor(rawCode / 8) * 8;
  double const within = rawCode - stop;
  double best = stop;
  double bestDistance = 1e9;
  auto consider = [&](int step)
  {
    double const d = std::fabs(within - step);
    if (d < bestDistance)
    {
      bestDistance = d;
      best = stop + step;
    }
  };
  if (series == Series::Thirds)
  {
    for (int s : thirdSteps)
    {
      consider(s);
    }
  }
  else
  {
    for (int s : halfSteps)
    {
      consider(s);
    }
  }
  return static_cast<uint32_t>(static_cast<int32_t>(best));
}

uint32_t CodeOfText(uint32_t property, std::string const &text,
                    std::vector<std::string> const &choices)
{
  std::string const t = Lower(text);
  switch (property)
  {
  case PropAEMode:
    return CodeOfName(ExposureModes, sizeof ExposureModes / sizeof ExposureModes[0], text);
  case PropAFMode:
    return CodeOfName(FocusModes, sizeof FocusModes / sizeof FocusModes[0], text);
  case PropMeteringMode:
    return CodeOfName(MeteringModes, sizeof MeteringModes / sizeof MeteringModes[0], text);
  case PropSaveTo:
    if (t.find("ram") != std::string::npos)
    {
      return SaveToHost;
    }
    if (t.find("card") != std::string::npos)
    {
      return 1;
    }
    return NoCode;
  case PropImageQuality:
    return QualityCode(text);
  case PropTv:
    if (t == "bulb")
    {
      return ShutterBulb;
    }
    break;
  case PropISOSpeed:
    if (t == "auto" || t == "auto iso")
    {
      return ISOAuto;
    }
    break;
  default:
    break;
  }
  if (!IsStepProperty(property))
  {
    return NoCode;
  }
  double const raw = RawCode(property, text);
  if (!IsCodeInReach(raw))
  {
    return NoCode;
  }
  uint32_t const code = RoundToSeries(raw, GuessSeries(property, choices));
  if (property == PropExposureCompensation)
  {
    // A signed step count in the low byte.
    return code & 0xFF;
  }
  return InRange(property, code) ? code : NoCode;
}

std::vector<uint32_t> CodesOfChoices(uint32_t property, std::vector<std::string> const &choices)
{
  std::vector<uint32_t> codes;
  for (std::string const &c : choices)
  {
    uint32_t const code = CodeOfText(property, c, choices);
    if (code != NoCode)
    {
      codes.push_back(code);
    }
  }
  return codes;
}

std::string TextOfCode(uint32_t property, uint32_t code, std::vector<std::string> const &choices)
{
  // A choice whose own code is the one asked for.
  for (std::string const &c : choices)
  {
    if (CodeOfText(property, c, choices) == code)
    {
      return c;
    }
  }
  if (property == PropImageQuality)
  {
    uint32_t const alias = QualityAlias(code);
    for (std::string const &c : choices)
    {
      if (alias != NoCode && CodeOfText(property, c, choices) == alias)
      {
        return c;
      }
    }
    return std::string();
  }
  if (property == PropSaveTo && code == 3)
  {
    // Card and computer: the picture stays on the card and is downloaded.
    return TextOfCode(property, 1, choices);
  }
  if (!IsStepProperty(property) || code == NoCode || (property == PropTv && code == ShutterBulb) ||
      (property == PropISOSpeed && code == ISOAuto))
  {
    return std::string();
  }
  // A code of the other series (or a text the camera rounds differently):
  // the choice nearest to it, when within a third of a stop.
  double target = static_cast<double>(code);
  if (property == PropExposureCompensation)
  {
    target = static_cast<double>(static_cast<int8_t>(code & 0xFF));
  }
  std::string best;
  double bestDistance = 8.0 / 3 + 1e-9;
  for (std::string const &c : choices)
  {
    double const raw = RawCode(property, c);
    if (!std::isnan(raw) && StepDistance(raw, target) < bestDistance)
    {
      bestDistance = StepDistance(raw, target);
      best = c;
    }
  }
  return best;
}

std::string LensDriveText(int32_t parameter, std::vector<std::string> const &choices)
{
  int const step = parameter & 0x7FFF;
  if (step < 1 || step > 3)
  {
    return std::string();
  }
  std::string const wanted =
      std::string((parameter & 0x8000) ? "far " : "near ") + static_cast<char>('0' + step);
  for (std::string const &c : choices)
  {
    if (Lower(c) == wanted)
    {
      return c;
    }
  }
  return std::string();
}
} // namespace gphoto2values
} // namespace camerasdk
} // namespace kvx
