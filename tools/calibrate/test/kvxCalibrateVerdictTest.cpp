// The verdict line read from a truth report's lines.
#include "kvxCalibrateVerdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using kvx::calibrate::Verdict;

// A report of a run on the crown that meets every target.
std::vector<std::string> Report()
{
  std::vector<std::string> lines;
  lines.push_back("Truth, result file: input size declared 1024 x 768, the first projector's "
                  "panel 1024 x 768");
  for (std::string const kind : {"result file", "texture-space meshes", "perspective meshes"})
  {
    lines.push_back("Truth, " + kind +
                    ", overlap 0-1: misregistration median 0.500 p95 3.000 max "
                    "9.000 px (10 points)");
    lines.push_back("Truth, " + kind +
                    ", all overlaps: misregistration median 0.200 p95 0.600 max 1.980 px "
                    "(204758 points)");
    lines.push_back("Truth, " + kind +
                    ": fidelity inside the inner 90 %: median 0.1 p95 9.0 max 9.0 px; folded "
                    "faces 0; coverage 62.03 % of the screen");
    if (kind != "result file")
    {
      lines.push_back("Truth, " + kind +
                      ": light sum mean 1.0001 (0.736 to 1.007); outside 0.95-1.05 on 0.004 %, "
                      "within 0.97-1.03 on 99.993 % of the drawn area");
    }
  }
  lines.push_back("Truth, hand-over: image boundary 2, ratio 16:9; the screen region's ratio -1");
  lines.push_back("Truth, camera 0 pose: 0.0123 deg and 0.0078 % of its distance off (from a "
                  "guess 5.0 deg and 5.0 % off)");
  return lines;
}

std::string Replaced(std::string line, std::string const &from, std::string const &to)
{
  line.replace(line.find(from), from.size(), to);
  return line;
}
} // namespace

TEST(CalibrateVerdict, ATruthReportMeetingEveryTargetSaysSo)
{
  // 1 size, 3 x 3 misregistration, 3 folds, 2 light sums, 2 pose figures;
  // a single overlap's figures are not judged.
  EXPECT_EQ(Verdict::Line(Report(), Verdict::Targets()),
            "Truth, verdict: meets the targets (17 figures checked)");
  EXPECT_EQ(Verdict::Line({}, Verdict::Targets()), "Truth, verdict: nothing measured to judge");
}

TEST(CalibrateVerdict, EachMissedFigureIsNamedWithItsBound)
{
  struct Case
  {
    int Line;
    char const *From;
    char const *To;
    char const *Miss;
  } const cases[] = {
      {2, "max 1.980", "max 2.506", "result file misregistration max 2.506 px above 2"},
      {2, "median 0.200", "median 0.324", "result file misregistration median 0.324 px above 0.3"},
      {5, "p95 0.600", "p95 1.2", "texture-space meshes misregistration p95 1.2 px above 1"},
      {10, "faces 0;", "faces 3;", "perspective meshes folded faces 3 above 0"},
      {7, "on 99.993 %", "on 99.5 %",
       "texture-space meshes light sum within 0.97-1.03 99.5 % below 99.9"},
      {13, "0.0123 deg", "0.0600 deg", "camera 0 pose angle 0.06 deg above 0.05"},
  };
  for (Case const &c : cases)
  {
    std::vector<std::string> lines = Report();
    lines[static_cast<size_t>(c.Line)] = Replaced(lines[static_cast<size_t>(c.Line)], c.From, c.To);
    EXPECT_EQ(Verdict::Line(lines, Verdict::Targets()),
              std::string("Truth, verdict: misses the targets: ") + c.Miss)
        << c.To;
  }
  // The declared size off the panel.
  std::vector<std::string> lines = Report();
  lines[0] = "Truth, result file: input size declared 1024 x 768, the first projector's panel "
             "1280 x 800";
  EXPECT_EQ(Verdict::Line(lines, Verdict::Targets()),
            "Truth, verdict: misses the targets: result file input size off the panel 288 px "
            "above 0");
  // Two misses in the order of the checks.
  lines = Report();
  lines[2] = Replaced(lines[2], "max 1.980", "max 2.5");
  lines[5] = Replaced(lines[5], "median 0.200", "median 0.4");
  EXPECT_EQ(Verdict::Line(lines, Verdict::Targets()),
            "Truth, verdict: misses the targets: texture-space meshes misregistration median "
            "0.4 px above 0.3; result file misregistration max 2.5 px above 2");
}

TEST(CalibrateVerdict, AnOutputNotMeasuredMissesAndTheAspectIsHeldToTheAskedRatio)
{
  std::vector<std::string> lines = Report();
  lines.push_back("Truth, meshes: not measured: 1 files for 3 projectors");
  EXPECT_EQ(Verdict::Line(lines, Verdict::Targets()),
            "Truth, verdict: misses the targets: meshes not measured 1 above 0");
  // A scene without a pose fit has no poses to measure.
  lines = Report();
  lines.push_back("Truth, camera poses: not measured: the fit left no solution");
  EXPECT_EQ(Verdict::Line(lines, Verdict::Targets()),
            "Truth, verdict: meets the targets (17 figures checked)");
  // With the ratio's boundary the eye must see 16:9 within 1 %.
  lines = Report();
  lines.push_back("Truth, result file: content aspect 1.7 : 1 on the screen, 1.783 : 1 as the eye "
                  "sees it");
  EXPECT_EQ(Verdict::Line(lines, Verdict::Targets()),
            "Truth, verdict: meets the targets (17 figures checked)");
  lines[12] = "Truth, hand-over: image boundary 3, ratio 16:9; the screen region's ratio 1.778";
  EXPECT_EQ(Verdict::Line(lines, Verdict::Targets()),
            "Truth, verdict: meets the targets (18 figures checked)");
  lines.back() = Replaced(lines.back(), "1.783", "1.700");
  std::string const verdict = Verdict::Line(lines, Verdict::Targets());
  EXPECT_EQ(verdict.rfind("Truth, verdict: misses the targets: result file eye's aspect off the "
                          "ratio 4.375",
                          0),
            0u)
      << verdict;
}
