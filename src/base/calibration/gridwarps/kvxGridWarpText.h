// Text helpers of the grid warp writers: numbers formatted as the warping
// devices read them ("%f", "%.8f", "%.8g" with "." whatever the process
// locale) and whole files written under a temporary name and renamed into
// place, so that a device never reads half a file.
//
//   std::string text = kvx::gridwarps::Fixed(0.5) + "," + kvx::gridwarps::General(x, 8) + "\n";
//   if (!kvx::gridwarps::ReplaceFile(path, text)) return KVX_FILE_NOT_FOUND;
#ifndef kvxGridWarpText_h
#define kvxGridWarpText_h

#include <string>

namespace kvx
{
namespace gridwarps
{
// "%.<digits>f".
std::string Fixed(double const &value, int const &digits = 6);
// "%.<digits>g".
std::string General(double const &value, int const &digits);
// Writes the bytes to `path` through a temporary file beside it; false (and
// `path` as it was) when it cannot be written.
bool ReplaceFile(std::string const &path, std::string const &bytes);
// Logs the text as an error and returns the code with it as custom text.
int Fail(int const &code, std::string const &text);
// The path with every "LastCalibration/" cut out of it.
std::string WithoutLastCalibration(std::string path);
} // namespace gridwarps
} // namespace kvx

#endif
