// Fuzz target: the projector calibration text block (text or binary), then,
// when it reads, its write-out and a second read of what was written.
// Links: kvxCalibration
#include "kvxFuzzSupport.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxSmartPointer.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<char const *>(data), size));
  auto calibration = kvx::MakeNew<kvx::ProjectorCalibrationData>();
  if (calibration->Read(&in) != 0)
  {
    return 0;
  }
  std::ostringstream out;
  if (calibration->Write(&out) != 0)
  {
    return 0;
  }
  std::istringstream again(out.str());
  auto copy = kvx::MakeNew<kvx::ProjectorCalibrationData>();
  copy->Read(&again);
  return 0;
}
