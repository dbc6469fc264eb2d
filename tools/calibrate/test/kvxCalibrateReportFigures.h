// The figures of one output kind that the truth report prints, read back
// from kvx-calibrate's output for its tests (-1 where a line is missing).
//
//   Figures const f = kvx::calibrate::testing::ReadFigures(out, "result file");
#ifndef kvxCalibrateReportFigures_h
#define kvxCalibrateReportFigures_h

#include "kvxCalibrateProgram.h"

#include <regex>
#include <string>

namespace kvx
{
namespace calibrate
{
namespace testing
{
struct Figures
{
  double Median = -1, P95 = -1, Max = -1;
  bool NoOverlap = false;
  double InnerP95 = -1;
  int Folded = -1;
  double LightWithin = -1;
  double ContentMax = -1;
  double EyeAspect = -1;
};

inline Figures ReadFigures(std::string const &out, std::string const &kind)
{
  Figures f;
  std::regex const overlaps("^Truth, " + kind +
                            ", all overlaps: misregistration median ([0-9.]+) p95 ([0-9.]+) max "
                            "([0-9.]+) px .*$");
  std::regex const none("^Truth, " + kind + ", all overlaps: misregistration no points.*$");
  std::regex const summary("^Truth, " + kind +
                           ": fidelity inside the inner 90 %: median [0-9.]+ p95 ([0-9.]+) max "
                           "[0-9.]+ px; folded faces ([0-9]+);.*$");
  std::regex const light("^Truth, " + kind + ": light sum .* within 0.97-1.03 on ([0-9.]+) %.*$");
  std::regex const shape("^Truth, " + kind +
                         ": content shape against the best [a-z ]+: residual median [0-9.]+ p95 "
                         "[0-9.]+ max ([0-9.]+) px .*$");
  std::regex const aspect("^Truth, " + kind +
                          ": content aspect [0-9.]+ : 1 on the screen, ([0-9.]+) : 1 as the eye "
                          "sees it$");
  for (std::string const &line : SplitLines(out))
  {
    std::smatch m;
    if (std::regex_match(line, m, overlaps))
    {
      f.Median = std::stod(m[1]);
      f.P95 = std::stod(m[2]);
      f.Max = std::stod(m[3]);
    }
    else if (std::regex_match(line, none))
    {
      f.NoOverlap = true;
    }
    else if (std::regex_match(line, m, summary))
    {
      f.InnerP95 = std::stod(m[1]);
      f.Folded = std::stoi(m[2]);
    }
    else if (std::regex_match(line, m, light))
    {
      f.LightWithin = std::stod(m[1]);
    }
    else if (std::regex_match(line, m, shape))
    {
      f.ContentMax = std::stod(m[1]);
    }
    else if (std::regex_match(line, m, aspect))
    {
      f.EyeAspect = std::stod(m[1]);
    }
  }
  return f;
}
} // namespace testing
} // namespace calibrate
} // namespace kvx

#endif
