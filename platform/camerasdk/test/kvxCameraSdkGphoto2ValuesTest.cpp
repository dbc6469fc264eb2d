#include "kvxCameraSdkGphoto2Values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kvx::camerasdk;
namespace values = kvx::camerasdk::gphoto2values;

namespace
{
// A Canon camera set to third stops, as gphoto2 lists its choices.
std::vector<std::string> const ThirdShutter = {
    "bulb",   "30",     "25",     "20",     "15",     "13",     "10",     "8",
    "6",      "5",      "4",      "3.2",    "2.5",    "2",      "1.6",    "1.3",
    "1",      "0.8",    "0.6",    "0.5",    "0.4",    "0.3",    "1/4",    "1/5",
    "1/6",    "1/8",    "1/10",   "1/13",   "1/15",   "1/20",   "1/25",   "1/30",
    "1/40",   "1/50",   "1/60",   "1/80",   "1/100",  "1/125",  "1/160",  "1/200",
    "1/250",  "1/320",  "1/400",  "1/500",  "1/640",  "1/800",  "1/1000", "1/1250",
    "1/1600", "1/2000", "1/2500", "1/3200", "1/4000", "1/5000", "1/6400", "1/8000"};
// The same camera set to half stops.
std::vector<std::string> const HalfShutter = {
    "30",    "20",    "15",    "10",     "8",      "6",      "4",      "3",     "2",
    "1.5",   "1",     "0.7",   "0.5",    "0.3",    "1/4",    "1/6",    "1/8",   "1/10",
    "1/15",  "1/20",  "1/30",  "1/45",   "1/60",   "1/90",   "1/125",  "1/180", "1/250",
    "1/350", "1/500", "1/750", "1/1000", "1/1500", "1/2000", "1/3000", "1/4000"};
std::vector<std::string> const ThirdAperture = {"4",  "4.5", "5",  "5.6", "6.3", "7.1", "8",
                                                "9",  "10",  "11", "13",  "14",  "16",  "18",
                                                "20", "22",  "25", "29",  "32"};
std::vector<std::string> const IsoChoices = {"Auto", "100",  "125",  "160", "200", "250",
                                             "320",  "400",  "500",  "640", "800", "1000",
                                             "1250", "1600", "3200", "6400"};
} // namespace

TEST(Gphoto2Values, ShutterTextsGiveTheSdkCodes)
{
  struct Case
  {
    char const *Text;
    uint32_t Code;
  } const thirds[] = {{"bulb", 0x0C},  {"30", 0x10},     {"25", 0x13},     {"20", 0x15},
                      {"13", 0x1B},    {"10", 0x1D},     {"6", 0x23},      {"5", 0x25},
                      {"3.2", 0x2B},   {"2.5", 0x2D},    {"1.6", 0x33},    {"1.3", 0x35},
                      {"1", 0x38},     {"0.8", 0x3B},    {"0.6", 0x3D},    {"0.4", 0x43},
                      {"0.3", 0x45},   {"1/5", 0x4B},    {"1/6", 0x4D},    {"1/10", 0x53},
                      {"1/13", 0x55},  {"1/20", 0x5B},   {"1/25", 0x5D},   {"1/40", 0x63},
                      {"1/50", 0x65},  {"1/60", 0x68},   {"1/80", 0x6B},   {"1/100", 0x6D},
                      {"1/125", 0x70}, {"1/1250", 0x8B}, {"1/1600", 0x8D}, {"1/8000", 0xA0}};
  for (Case const &c : thirds)
  {
    EXPECT_EQ(values::CodeOfText(PropTv, c.Text, ThirdShutter), c.Code) << c.Text;
    EXPECT_EQ(values::TextOfCode(PropTv, c.Code, ThirdShutter), c.Text) << c.Code;
  }
  Case const halves[] = {{"20", 0x14},    {"10", 0x1C},    {"6", 0x24},     {"3", 0x2C},
                         {"1.5", 0x34},   {"0.7", 0x3C},   {"0.3", 0x44},   {"1/6", 0x4C},
                         {"1/10", 0x54},  {"1/20", 0x5C},  {"1/45", 0x64},  {"1/90", 0x6C},
                         {"1/180", 0x74}, {"1/350", 0x7C}, {"1/750", 0x84}, {"1/1500", 0x8C}};
  for (Case const &c : halves)
  {
    EXPECT_EQ(values::CodeOfText(PropTv, c.Text, HalfShutter), c.Code) << c.Text;
    EXPECT_EQ(values::TextOfCode(PropTv, c.Code, HalfShutter), c.Text) << c.Code;
  }
}

TEST(Gphoto2Values, ShutterListRunsFromLongToShort)
{
  std::vector<uint32_t> const codes = values::CodesOfChoices(PropTv, ThirdShutter);
  ASSERT_EQ(codes.size(), ThirdShutter.size());
  EXPECT_EQ(codes.front(), 0x0Cu);
  for (size_t i = 2; i < codes.size(); ++i)
  {
    EXPECT_GT(codes[i], codes[i - 1]) << ThirdShutter[i];
  }
}

TEST(Gphoto2Values, CodesOfTheOtherSeriesFindTheNearestChoice)
{
  // 1/6 among thirds is 0x4D; asked for the half-stop 0x4C, the camera's
  // nearest choice is still "1/6".
  EXPECT_EQ(values::TextOfCode(PropTv, 0x4C, ThirdShutter), "1/6");
  // A code a whole stop away from every choice finds none.
  EXPECT_EQ(values::TextOfCode(PropTv, 0x68, {"1/15", "1/250"}), "");
  EXPECT_EQ(values::TextOfCode(PropTv, values::NoCode, ThirdShutter), "");
}

TEST(Gphoto2Values, ShutterTextsOfOtherDrivers)
{
  double s = 0;
  EXPECT_TRUE(values::ParseSeconds("1/60s", s));
  EXPECT_DOUBLE_EQ(s, 1.0 / 60);
  EXPECT_TRUE(values::ParseSeconds("0,5", s));
  EXPECT_DOUBLE_EQ(s, 0.5);
  EXPECT_FALSE(values::ParseSeconds("bulb", s));
  EXPECT_FALSE(values::ParseSeconds("1/0", s));
  EXPECT_FALSE(values::ParseSeconds("", s));
  EXPECT_EQ(values::CodeOfText(PropTv, "1/60s", {}), 0x68u);
  // Longer than the SDK's 30 s or shorter than 1/8000 s: no code.
  EXPECT_EQ(values::CodeOfText(PropTv, "60", {}), values::NoCode);
  EXPECT_EQ(values::CodeOfText(PropTv, "1/16000", {}), values::NoCode);
}

TEST(Gphoto2Values, ApertureTextsGiveTheSdkCodes)
{
  struct Case
  {
    char const *Text;
    uint32_t Code;
  } const cases[] = {{"4", 0x28},   {"4.5", 0x2B}, {"5", 0x2D},  {"5.6", 0x30}, {"6.3", 0x33},
                     {"7.1", 0x35}, {"8", 0x38},   {"9", 0x3B},  {"10", 0x3D},  {"11", 0x40},
                     {"13", 0x43},  {"14", 0x45},  {"16", 0x48}, {"18", 0x4B},  {"20", 0x4D},
                     {"22", 0x50},  {"25", 0x53},  {"29", 0x55}, {"32", 0x58}};
  for (Case const &c : cases)
  {
    EXPECT_EQ(values::CodeOfText(PropAv, c.Text, ThirdAperture), c.Code) << c.Text;
    EXPECT_EQ(values::TextOfCode(PropAv, c.Code, ThirdAperture), c.Text) << c.Code;
  }
  EXPECT_EQ(values::CodeOfText(PropAv, "f/5.6", {}), 0x30u);
  EXPECT_EQ(values::CodeOfText(PropAv, "F8", {}), 0x38u);
  EXPECT_EQ(values::CodeOfText(PropAv, "implicit auto", {}), values::NoCode);
  // Half stops: f/6.7 and f/9.5.
  EXPECT_EQ(values::CodeOfText(PropAv, "6.7", {"5.6", "6.7", "8", "9.5", "11"}), 0x34u);
  EXPECT_EQ(values::CodeOfText(PropAv, "9.5", {"5.6", "6.7", "8", "9.5", "11"}), 0x3Cu);
}

TEST(Gphoto2Values, IsoTextsGiveTheSdkCodes)
{
  uint32_t const expected[] = {0x00, 0x48, 0x4B, 0x4D, 0x50, 0x53, 0x55, 0x58,
                               0x5B, 0x5D, 0x60, 0x63, 0x65, 0x68, 0x70, 0x78};
  std::vector<uint32_t> const codes = values::CodesOfChoices(PropISOSpeed, IsoChoices);
  ASSERT_EQ(codes.size(), IsoChoices.size());
  for (size_t i = 0; i < codes.size(); ++i)
  {
    EXPECT_EQ(codes[i], expected[i]) << IsoChoices[i];
    EXPECT_EQ(values::TextOfCode(PropISOSpeed, expected[i], IsoChoices), IsoChoices[i]);
  }
  EXPECT_EQ(values::CodeOfText(PropISOSpeed, "ISO 400", {}), 0x58u);
}

TEST(Gphoto2Values, ExposureModeReadsThreeOnlyInManual)
{
  EXPECT_EQ(values::CodeOfText(PropAEMode, "Manual", {}), AEModeManual);
  EXPECT_EQ(values::CodeOfText(PropAEMode, "M", {}), AEModeManual);
  EXPECT_EQ(values::CodeOfText(PropAEMode, "AV", {}), 2u);
  EXPECT_EQ(values::CodeOfText(PropAEMode, "TV", {}), 1u);
  EXPECT_EQ(values::CodeOfText(PropAEMode, "P", {}), 0u);
  EXPECT_EQ(values::CodeOfText(PropAEMode, "Bulb", {}), 4u);
  EXPECT_EQ(values::CodeOfText(PropAEMode, "Green", {}), 9u);
  EXPECT_EQ(values::CodeOfText(PropAEMode, "Something new", {}), values::NoCode);
  EXPECT_EQ(values::TextOfCode(PropAEMode, 3, {"P", "TV", "AV", "Manual"}), "Manual");
}

TEST(Gphoto2Values, ImageQualityCodesTheCameraCodeSends)
{
  std::vector<std::string> const choices = {
      "Large Fine JPEG", "Large Normal JPEG", "Medium Fine JPEG",      "Medium Normal JPEG",
      "Small Fine JPEG", "Small Normal JPEG", "RAW + Large Fine JPEG", "RAW"};
  EXPECT_EQ(values::TextOfCode(PropImageQuality, values::QualityLargeFineJpeg, choices),
            "Large Fine JPEG");
  EXPECT_EQ(values::TextOfCode(PropImageQuality, values::QualitySmallFineJpeg, choices),
            "Small Fine JPEG");
  EXPECT_EQ(values::TextOfCode(PropImageQuality, values::QualityRaw, choices), "RAW");
  EXPECT_EQ(values::CodeOfText(PropImageQuality, "RAW + Large Fine JPEG", choices), 0x00640013u);
  EXPECT_EQ(values::CodeOfText(PropImageQuality, "Small Normal JPEG", choices), 0x02120F0Fu);
  // Newer cameras call their first small size "Small Fine JPEG" as well, or
  // name it S1.
  EXPECT_EQ(values::TextOfCode(PropImageQuality, values::QualitySmallFineJpeg,
                               {"Large Fine JPEG", "Small 1 Fine JPEG", "RAW"}),
            "Small 1 Fine JPEG");
  EXPECT_EQ(values::TextOfCode(PropImageQuality, values::QualitySmallFineJpeg, {"RAW"}), "");
}

TEST(Gphoto2Values, SaveToTargets)
{
  std::vector<std::string> const choices = {"Internal RAM", "Memory card"};
  EXPECT_EQ(values::TextOfCode(PropSaveTo, SaveToHost, choices), "Internal RAM");
  EXPECT_EQ(values::TextOfCode(PropSaveTo, 1, choices), "Memory card");
  EXPECT_EQ(values::TextOfCode(PropSaveTo, 3, choices), "Memory card");
  EXPECT_EQ(values::CodeOfText(PropSaveTo, "Internal RAM", choices), SaveToHost);
}

TEST(Gphoto2Values, ExposureCompensationIsASignedStepCount)
{
  std::vector<std::string> const choices = {"-2",  "-1.7", "-1.3", "-1",  "-0.7", "-0.3", "0",
                                            "0.3", "0.7",  "1",    "1.3", "1.7",  "2"};
  EXPECT_EQ(values::CodeOfText(PropExposureCompensation, "0", choices), 0x00u);
  EXPECT_EQ(values::CodeOfText(PropExposureCompensation, "1", choices), 0x08u);
  EXPECT_EQ(values::CodeOfText(PropExposureCompensation, "-1", choices), 0xF8u);
  EXPECT_EQ(values::CodeOfText(PropExposureCompensation, "0.3", choices), 0x03u);
  EXPECT_EQ(values::TextOfCode(PropExposureCompensation, 0xF8, choices), "-1");
}

TEST(Gphoto2Values, LensDriveSteps)
{
  std::vector<std::string> const choices = {"Near 1", "Near 2", "Near 3", "None",
                                            "Far 1",  "Far 2",  "Far 3"};
  EXPECT_EQ(values::LensDriveText(2, choices), "Near 2");
  EXPECT_EQ(values::LensDriveText(0x8003, choices), "Far 3");
  EXPECT_EQ(values::LensDriveText(4, choices), "");
}

TEST(Gphoto2Values, WidgetNamesOfTheCanonProperties)
{
  for (uint32_t p : {PropTv, PropAv, PropISOSpeed, PropAEMode, PropImageQuality, PropSaveTo})
  {
    EXPECT_TRUE(values::IsWidgetProperty(p));
    EXPECT_FALSE(values::WidgetNames(p).empty());
  }
  EXPECT_EQ(values::WidgetNames(PropTv).front(), "shutterspeed");
  EXPECT_EQ(values::WidgetNames(PropSaveTo).front(), "capturetarget");
  EXPECT_FALSE(values::IsWidgetProperty(PropFocalLength));
}

TEST(Gphoto2Values, ChoicesOfHundredsOfDigitsHaveNoCode)
{
  std::string const huge(400, '9');
  std::string const many = "1" + std::string(300, '0');
  std::vector<std::string> choices = ThirdShutter;
  choices.push_back(huge);
  choices.push_back("1/" + huge);
  for (uint32_t property : {PropTv, PropAv, PropISOSpeed, PropExposureCompensation})
  {
    for (std::string const &text : {huge, many, "-" + huge, "1/" + huge, huge + "/3"})
    {
      EXPECT_EQ(values::CodeOfText(property, text, choices), values::NoCode)
          << property << " " << text.substr(0, 8);
    }
  }
  // The sound choices of such a list still give their codes.
  EXPECT_EQ(values::CodeOfText(PropTv, "1/60", choices), 0x68u);
  EXPECT_EQ(values::TextOfCode(PropTv, 0x68, choices), "1/60");
  EXPECT_EQ(values::RoundToSeries(std::numeric_limits<double>::infinity(), values::Series::Thirds),
            values::NoCode);
  EXPECT_EQ(values::RoundToSeries(-1e300, values::Series::Halves), values::NoCode);
  EXPECT_EQ(values::RoundToSeries(std::nan(""), values::Series::Halves), values::NoCode);
}
