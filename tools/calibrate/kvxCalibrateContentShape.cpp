#include "kvxCalibrateContentShape.h"
#include "kvxCalibrateSummary.h"

#include "kvxClassInitializer.h"
#include "kvxSolveLinear.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kvx
{
namespace calibrate
{
namespace
{
// Moves the points' centroid to 0 and their mean distance to sqrt(2):
// p' = s (p - c); (s, cx, cy).
std::array<double, 3> Normaliser(std::vector<Point2> const &points)
{
  double cx = 0.0;
  double cy = 0.0;
  for (Point2 const &p : points)
  {
    cx += p.X;
    cy += p.Y;
  }
  double const n = double(points.size());
  cx /= n;
  cy /= n;
  double d = 0.0;
  for (Point2 const &p : points)
  {
    d += std::hypot(p.X - cx, p.Y - cy);
  }
  d /= n;
  return {{d > 0.0 ? std::sqrt(2.0) / d : 1.0, cx, cy}};
}

} // namespace

Point2 ContentShape::Fit::Apply(Point2 const &c) const
{
  if (Upright)
  {
    return Point2{H[0] + H[1] * c.X, H[2] + H[3] * c.Y, true};
  }
  double const w = H[6] * c.X + H[7] * c.Y + H[8];
  if (!(std::fabs(w) > 1e-300))
  {
    return Point2();
  }
  return Point2{(H[0] * c.X + H[1] * c.Y + H[2]) / w, (H[3] * c.X + H[4] * c.Y + H[5]) / w, true};
}

bool ContentShape::FitUpright(std::vector<Point2> const &contents,
                              std::vector<Point2> const &screens, Fit &fit)
{
  fit = Fit();
  fit.Upright = true;
  if (contents.size() < 4 || contents.size() != screens.size())
  {
    return false;
  }
  // x on u and y on v, each a straight line by least squares.
  for (int axis = 0; axis < 2; ++axis)
  {
    double s1 = 0.0, st = 0.0, stt = 0.0, sx = 0.0, stx = 0.0;
    for (size_t k = 0; k < contents.size(); ++k)
    {
      double const t = axis == 0 ? contents[k].X : contents[k].Y;
      double const x = axis == 0 ? screens[k].X : screens[k].Y;
      s1 += 1.0;
      st += t;
      stt += t * t;
      sx += x;
      stx += t * x;
    }
    double const det = s1 * stt - st * st;
    if (!(std::fabs(det) > 1e-300))
    {
      return false;
    }
    fit.H[size_t(2 * axis + 1)] = (s1 * stx - st * sx) / det;
    fit.H[size_t(2 * axis)] = (sx - fit.H[size_t(2 * axis + 1)] * st) / s1;
  }
  return true;
}

bool ContentShape::FitHomography(std::vector<Point2> const &contents,
                                 std::vector<Point2> const &screens, Fit &fit)
{
  fit = Fit();
  if (contents.size() < 4 || contents.size() != screens.size())
  {
    return false;
  }
  std::array<double, 3> const nc = Normaliser(contents);
  std::array<double, 3> const ns = Normaliser(screens);
  // Normal equations of the linear form with h8 = 1, on normalised points.
  std::vector<double> a(64, 0.0);
  std::vector<double> b(8, 0.0);
  for (size_t k = 0; k < contents.size(); ++k)
  {
    double const u = nc[0] * (contents[k].X - nc[1]);
    double const v = nc[0] * (contents[k].Y - nc[2]);
    double const x = ns[0] * (screens[k].X - ns[1]);
    double const y = ns[0] * (screens[k].Y - ns[2]);
    double const rows[2][9] = {{u, v, 1.0, 0.0, 0.0, 0.0, -u * x, -v * x, x},
                               {0.0, 0.0, 0.0, u, v, 1.0, -u * y, -v * y, y}};
    for (auto const &r : rows)
    {
      for (int i = 0; i < 8; ++i)
      {
        for (int j = 0; j < 8; ++j)
        {
          a[size_t(i * 8 + j)] += r[i] * r[j];
        }
        b[size_t(i)] += r[i] * r[8];
      }
    }
  }
  if (!SolveLinear(a, b, 8))
  {
    return false;
  }
  // H = Ts^-1 Hn Tc, with T = [[s, 0, -s cx], [0, s, -s cy], [0, 0, 1]].
  double const hn[9] = {b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], 1.0};
  double const tc[9] = {nc[0], 0.0, -nc[0] * nc[1], 0.0, nc[0], -nc[0] * nc[2], 0.0, 0.0, 1.0};
  double const ts[9] = {1.0 / ns[0], 0.0, ns[1], 0.0, 1.0 / ns[0], ns[2], 0.0, 0.0, 1.0};
  double m[9] = {};
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      for (int k = 0; k < 3; ++k)
      {
        m[i * 3 + j] += hn[i * 3 + k] * tc[k * 3 + j];
      }
    }
  }
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      double s = 0.0;
      for (int k = 0; k < 3; ++k)
      {
        s += ts[i * 3 + k] * m[k * 3 + j];
      }
      fit.H[size_t(i * 3 + j)] = s;
    }
  }
  if (!(std::fabs(fit.H[8]) > 1e-300))
  {
    return false;
  }
  for (double &h : fit.H)
  {
    h /= fit.H[8] == 0.0 ? 1.0 : fit.H[8];
  }
  fit.H[8] = 1.0;
  return true;
}

bool ContentShape::Applies()
{
  std::string type;
  ClassInitializer::Get("ScreenType", type, std::string());
  return type == "Flat";
}

std::vector<std::string> ContentShape::Measure(std::string const &kind,
                                               std::vector<Projector> const &projectors,
                                               bool const &upright)
{
  struct Sample
  {
    int Projector;
    Point2 Pixel;
  };
  std::vector<Sample> samples;
  std::vector<Point2> contents;
  std::vector<Point2> screens;
  for (size_t p = 0; p < projectors.size(); ++p)
  {
    Projector const &shown = projectors[p];
    for (int y = 0; y < shown.Height; y += Step)
    {
      for (int x = 0; x < shown.Width; x += Step)
      {
        Point2 const q{double(x), double(y), true};
        Point2 const c = shown.Content(q);
        // The content itself: a grid read beyond it (a result file's
        // cells over the whole frame) carries no content there.
        bool const inside = c.Defined && c.X >= 0.0 && c.X <= 1.0 && c.Y >= 0.0 && c.Y <= 1.0;
        Point2 const s = inside ? shown.Lit(q) : Point2();
        if (!s.Defined)
        {
          continue;
        }
        samples.push_back({int(p), q});
        contents.push_back(c);
        screens.push_back(s);
      }
    }
  }
  char const *const against = upright ? "the best upright rectangle" : "the best homography";
  Fit fit;
  if (!(upright ? FitUpright(contents, screens, fit) : FitHomography(contents, screens, fit)))
  {
    return {"Truth, " + kind + ": content shape: not measured: too few points to fit " + against};
  }
  std::vector<double> residuals;
  for (size_t k = 0; k < samples.size(); ++k)
  {
    Point2 const s = fit.Apply(contents[k]);
    Point2 const q = s.Defined ? projectors[size_t(samples[k].Projector)].Lighting(s) : Point2();
    if (q.Defined)
    {
      residuals.push_back(std::hypot(q.X - samples[k].Pixel.X, q.Y - samples[k].Pixel.Y));
    }
  }
  Summary const r = Summarise(residuals);
  char line[512];
  std::snprintf(line, sizeof(line),
                "Truth, %s: content shape against %s: residual median %.3f p95 %.3f max %.3f px "
                "(%zu points)",
                kind.c_str(), against, r.Median, r.P95, r.Max, r.Count);
  std::vector<std::string> lines{line};
  if (upright && std::fabs(fit.H[3]) > 0.0)
  {
    std::snprintf(line, sizeof(line), "Truth, %s: content shape: the upright rectangle %.4f : 1",
                  kind.c_str(), std::fabs(fit.H[1] / fit.H[3]));
    lines.push_back(line);
  }
  return lines;
}
} // namespace calibrate
} // namespace kvx
