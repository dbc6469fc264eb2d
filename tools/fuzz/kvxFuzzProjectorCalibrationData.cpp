// Fuzz target: the projector calibration text block (text or binary), then,
// when it reads, its write-out and a second read of what was written, which
// must succeed; once the lens warps' float models have been rounded through
// a write, every further round writes the same bytes.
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
  std::ostringstream second;
  if (copy->Read(&again) != 0 || copy->Write(&second) != 0)
  {
    kvx::fuzz::Fail("calibration data that was read does not write back and read again");
  }
  std::istringstream secondIn(second.str());
  auto third = kvx::MakeNew<kvx::ProjectorCalibrationData>();
  std::ostringstream thirdOut;
  if (third->Read(&secondIn) != 0 || third->Write(&thirdOut) != 0 || thirdOut.str() != second.str())
  {
    kvx::fuzz::Fail("calibration data read back writes other bytes");
  }
  return 0;
}
