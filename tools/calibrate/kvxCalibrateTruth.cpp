#include "kvxCalibrateTruth.h"

namespace kvx
{
namespace calibrate
{
bool Truth::CameraPixel(int const &, int const &, Vector2 const &, Vector2 &) const
{
  return false;
}

bool Truth::WriteCameraFiles(int const &, std::string &problem)
{
  problem = "not yet";
  return false;
}
} // namespace calibrate
} // namespace kvx
