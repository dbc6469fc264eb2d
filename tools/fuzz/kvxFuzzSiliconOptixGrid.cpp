// Fuzz target: the Silicon Optix grid text file, then, when it reads, its
// write-out and a second read of what was written.
// Links: kvxCalibration
#include "kvxCreateSiliconOptixWhiteHorseWarping.h"
#include "kvxDataArray.h"
#include "kvxFuzzSupport.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  using Files = kvx::CreateSiliconOptixWhiteHorseWarping;
  std::string const path = kvx::fuzz::WriteInput(data, size, "grid.txt");
  auto grid = kvx::MakeNew<kvx::RectilinearGrid>();
  auto points = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  int direction = 0, iw = 0, ih = 0, ow = 0, oh = 0;
  if (Files::ReadWarpingFile(path.c_str(), direction, grid, points, iw, ih, ow, oh) != 0)
  {
    return 0;
  }
  std::string const copy = kvx::fuzz::File("copy.txt");
  if (Files::WriteWarpingFile(copy.c_str(), direction, *grid, *points, iw, ih, ow, oh) != 0)
  {
    return 0;
  }
  Files::ReadWarpingFile(copy.c_str(), direction, grid, points, iw, ih, ow, oh);
  return 0;
}
