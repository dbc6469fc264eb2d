#include "kvxCalibrateVerdict.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

namespace kvx
{
namespace calibrate
{
namespace
{
std::string const Number = "([0-9.]+)";

std::string Shown(double const &value)
{
  char text[64];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}
std::string const Kind = "(result file|texture-space meshes|perspective meshes)";

// The content's aspect as the eye sees it, off the ratio the hand-over
// asked for (image boundary 3 alone asks for one), in per cent.
std::vector<Verdict::Figure> AspectOff(std::vector<std::string> const &lines)
{
  std::regex const asked("^Truth, hand-over: image boundary 3, ratio ([0-9]+):([0-9]+);.*$");
  double ratio = 0.0;
  for (std::string const &line : lines)
  {
    std::smatch m;
    if (std::regex_match(line, m, asked) && std::stod(m[2]) > 0.0)
    {
      ratio = std::stod(m[1]) / std::stod(m[2]);
    }
  }
  std::vector<Verdict::Figure> figures;
  if (ratio <= 0.0)
  {
    return figures;
  }
  for (Verdict::Figure f :
       Verdict::Matching("^Truth, " + Kind + ": content aspect [0-9.]+ : 1 on the screen, " +
                             Number + " : 1 as the eye sees it$",
                         2)(lines))
  {
    f.Value = 100.0 * std::fabs(f.Value - ratio) / ratio;
    figures.push_back(f);
  }
  return figures;
}

// The declared input size of the result file off the first projector's
// panel, in pixels (width and height summed).
std::vector<Verdict::Figure> DeclaredSizeOff(std::vector<std::string> const &lines)
{
  std::regex const size("^Truth, (result file): input size declared ([0-9]+) x ([0-9]+), the "
                        "first projector's panel ([0-9]+) x ([0-9]+)$");
  std::vector<Verdict::Figure> figures;
  for (std::string const &line : lines)
  {
    std::smatch m;
    if (std::regex_match(line, m, size))
    {
      figures.push_back(Verdict::Figure{m[1], std::fabs(std::stod(m[2]) - std::stod(m[4])) +
                                                  std::fabs(std::stod(m[3]) - std::stod(m[5]))});
    }
  }
  return figures;
}

// Every output the report could not measure, as a figure of 1. (A scene
// without a pose fit, the flat wall's, has no poses to measure.)
std::vector<Verdict::Figure> NotMeasured(std::vector<std::string> const &lines)
{
  std::regex const missing("^Truth(, result file|, meshes)?: not measured: .*$");
  std::vector<Verdict::Figure> figures;
  for (std::string const &line : lines)
  {
    std::smatch m;
    if (std::regex_match(line, m, missing))
    {
      std::string const subject = m[1].matched ? m[1].str().substr(2) : "the scene";
      figures.push_back(Verdict::Figure{subject, 1.0});
    }
  }
  return figures;
}
} // namespace

Verdict::Reader Verdict::Matching(std::string const &pattern, int const &group)
{
  return [pattern, group](std::vector<std::string> const &lines)
  {
    std::regex const re(pattern);
    std::vector<Figure> figures;
    for (std::string const &line : lines)
    {
      std::smatch m;
      if (std::regex_match(line, m, re))
      {
        figures.push_back(Figure{m[1], std::stod(m[static_cast<size_t>(group)])});
      }
    }
    return figures;
  };
}

// The fidelity is not judged: its content box is the screen mesh's, which
// only the crown's screen region spans (the flat wall's automatic boundary
// is smaller).
std::vector<Verdict::Check> const &Verdict::Targets()
{
  static std::vector<Check> const checks = []
  {
    std::string const overlaps = "^Truth, " + Kind + ", all overlaps: misregistration median " +
                                 Number + " p95 " + Number + " max " + Number + " px .*$";
    std::string const folds =
        "^Truth, " + Kind + ": fidelity inside the inner 90 %: .*; folded faces ([0-9]+);.*$";
    std::string const pose = "^Truth, (camera [0-9]+) pose: " + Number + " deg and " + Number +
                             " % of its distance off.*$";
    return std::vector<Check>{
        {"not measured", NotMeasured, true, 0.0, ""},
        {"misregistration median", Matching(overlaps, 2), true, 0.3, "px"},
        {"misregistration p95", Matching(overlaps, 3), true, 1.0, "px"},
        {"misregistration max", Matching(overlaps, 4), true, 2.0, "px"},
        {"folded faces", Matching(folds, 2), true, 0.0, ""},
        {"light sum within 0.97-1.03",
         Matching("^Truth, " + Kind + ": light sum .* within 0.97-1.03 on " + Number +
                      " % of the drawn area$",
                  2),
         false, 99.9, "%"},
        {"eye's aspect off the ratio", AspectOff, true, 1.0, "%"},
        {"input size off the panel", DeclaredSizeOff, true, 0.0, "px"},
        {"pose angle", Matching(pose, 2), true, 0.05, "deg"},
        {"pose distance", Matching(pose, 3), true, 0.1, "%"},
    };
  }();
  return checks;
}

std::string Verdict::Line(std::vector<std::string> const &lines, std::vector<Check> const &checks)
{
  int judged = 0;
  std::string misses;
  for (Check const &check : checks)
  {
    for (Figure const &f : check.Figures(lines))
    {
      ++judged;
      bool const holds = check.AtMost ? f.Value <= check.Bound : f.Value >= check.Bound;
      if (holds)
      {
        continue;
      }
      std::string const unit = check.Unit.empty() ? "" : " " + check.Unit;
      misses += (misses.empty() ? "" : "; ") + f.Subject + " " + check.Name + " " + Shown(f.Value) +
                unit + (check.AtMost ? " above " : " below ") + Shown(check.Bound);
    }
  }
  if (judged == 0)
  {
    return "Truth, verdict: nothing measured to judge";
  }
  if (!misses.empty())
  {
    return "Truth, verdict: misses the targets: " + misses;
  }
  return "Truth, verdict: meets the targets (" + std::to_string(judged) + " figures checked)";
}
} // namespace calibrate
} // namespace kvx
