// Fuzz target: the translation between the camera SDK's codes and the texts
// of a gphoto2 camera's configuration widgets. The first byte picks the
// property; every further line is one choice the camera offers.
// Links: kvxPlatformCameraSdk
#include "kvxCameraSdkGphoto2Values.h"
#include "kvxFuzzSupport.h"

#include <vector>

namespace values = kvx::camerasdk::gphoto2values;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  using namespace kvx::camerasdk;
  static uint32_t const properties[] = {
      PropTv,     PropAv,     PropISOSpeed,     PropExposureCompensation,
      PropAEMode, PropAFMode, PropMeteringMode, PropImageQuality,
      PropSaveTo};
  kvx::fuzz::Split const input = kvx::fuzz::SplitSelector(data, size);
  uint32_t const property = properties[input.Selector % (sizeof properties / sizeof properties[0])];
  std::vector<std::string> choices;
  std::string_view rest = input.Rest;
  while (!rest.empty() && choices.size() < 64)
  {
    size_t const end = std::min(rest.find('\n'), rest.size());
    choices.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  values::IsWidgetProperty(property);
  values::WidgetNames(property);
  values::PropertyLabel(property);
  values::GuessSeries(property, choices);
  std::vector<uint32_t> const codes = values::CodesOfChoices(property, choices);
  for (std::string const &c : choices)
  {
    double number = 0;
    values::ParseSeconds(c, number);
    values::ParseFNumber(c, number);
    values::ParseISO(c, number);
    values::RoundToSeries(values::RawCode(property, c), values::Series::Thirds);
    values::RoundToSeries(values::RawCode(property, c), values::Series::Halves);
  }
  for (uint32_t code : codes)
  {
    values::TextOfCode(property, code, choices);
  }
  for (uint32_t code : {0x00u, 0x0Cu, 0x38u, 0x68u, 0xF8u, values::QualityLargeFineJpeg, 3u,
                        input.Selector * 0x01010101u})
  {
    values::TextOfCode(property, code, choices);
  }
  values::LensDriveText(static_cast<int32_t>(input.Selector * 0x0101), choices);
  return 0;
}
