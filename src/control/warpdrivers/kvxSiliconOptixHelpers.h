// The outside Silicon Optix helper programs that turn a reverse warp grid
// into the coefficient maps of a warping unit, shared by the Image Anywhere
// and the Sanyo EF60 warp engines. The programs live in
// <bin>/SiliconOptix/ and are started directly with an argument vector,
// never through a command interpreter. All temporary files are named after
// the warp file's base name in the temporary directory.
//
//   std::string base = kvx::siliconoptix::BaseName(fileName);
//   int err = kvx::siliconoptix::SeparateAndFit(grid, base, true);
//   if (!err) err = kvx::siliconoptix::ParseCoefficients(base, false, true);
#ifndef kvxSiliconOptixHelpers_h
#define kvxSiliconOptixHelpers_h

#include <string>
#include <vector>

namespace kvx
{
namespace siliconoptix
{
// The file name without its folder (after the later of the last '\' and '/')
// and without its last extension.
std::string BaseName(char const *fileName);
// Temporary directory + base + suffix.
std::string TempFile(std::string const &base, std::string const &suffix);
// <bin>/SiliconOptix/<name>.
std::string ProgramPath(std::string const &name);

// Runs one helper. With `throughRunner` (the setting "RunExecutableInThread"
// where a caller reads it) through kvx::RunExecutable with a time-out of
// 120000 ms; otherwise started and waited for here. 0; 134 with "Failed to
// run executable: <name>" for a program that failed or is missing; the
// runner's codes (3, 79) through the runner.
int RunHelper(std::string const &name, std::vector<std::string> const &arguments,
              bool throughRunner);

// invseparate, Xfit and Yfit on `grid`: the two coefficient pairs
// "_offsetCoeffX/Y.txt" and "_anchorCoeffX/Y.txt". The first failure,
// logged with its step.
int SeparateAndFit(std::string const &grid, std::string const &base, bool throughRunner);
// CmdW1MapScaler with the coefficients and the 10 numbers between them, in
// order: the "_new..." coefficients.
int ScaleMap(std::string const &base, std::vector<int> const &numbers, bool throughRunner);
// W1CoefficientParser for x and y: "_Warp.x" and "_Warp.y" from the
// coefficients "_offsetCoeffX.txt" ..., or "_newOffsetCoeffX.txt" ... when scaled.
int ParseCoefficients(std::string const &base, bool scaled, bool throughRunner);
} // namespace siliconoptix
} // namespace kvx

#endif
