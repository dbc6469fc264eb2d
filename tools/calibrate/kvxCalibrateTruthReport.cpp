#include "kvxCalibrateTruthReport.h"

#include "kvxCalibrateContentShape.h"
#include "kvxCalibrateSimulatedScene.h"
#include "kvxCalibrateSummary.h"
#include "kvxCalibrateTriangleLocator.h"
#include "kvxCalibrateWarpReading.h"
#include "kvxModeledQuaywardAWTScreen.h"
#include "kvxModeledScene.h"
#include "kvxModeledScreen.h"
#include "kvxParallelFor.h"
#include "kvxSimulator3D.h"
#include "kvxSimulatorEngine.h"
#include "kvxVYRKXConfiguration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace kvx
{
namespace calibrate
{
namespace
{
// Projector pixels sampled every this many, in both directions.
int const PixelStep = 2;
// Points of the screen's texture box sampled for the light sum.
int const LightNumx = 480;
int const LightNumy = 280;

// "median m p95 p max x px", or "no points" for none.
std::string Figures(Summary const &s)
{
  if (s.Count == 0)
  {
    return "no points";
  }
  return Format("median %.3f p95 %.3f max %.3f px", s.Median, s.P95, s.Max);
}

// The sums' mean, range and the shares outside and inside the bands.
std::string LightFigures(std::vector<double> const &sums)
{
  if (sums.empty())
  {
    return "of no points";
  }
  double mean = 0.0;
  size_t outside = 0;
  size_t within = 0;
  for (double l : sums)
  {
    mean += l;
    outside += l < 0.95 || l > 1.05 ? 1 : 0;
    within += l >= 0.97 && l <= 1.03 ? 1 : 0;
  }
  double const n = static_cast<double>(sums.size());
  auto const range = std::minmax_element(sums.begin(), sums.end());
  return Format("mean %.4f (%.3f to %.3f); outside 0.95-1.05 on %.3f %%, within 0.97-1.03 on "
                "%.3f %%",
                mean / n, *range.first, *range.second, 100.0 * outside / n, 100.0 * within / n);
}

double Distance(Point2 const &a, Point2 const &b)
{
  return std::hypot(a.X - b.X, a.Y - b.Y);
}

// The simulated scene as the simulator lights it, with each screen-mesh
// point's 3-D point and texture point, and the locators over the texture
// and every projector's pixels.
struct Scene : SimulatedScene
{
  std::vector<std::array<double, 3>> World;
  std::vector<Point2> Texture;
  TriangleLocator TextureLocator;
  std::vector<TriangleLocator> PixelLocators;

  // The screen point that pixel q of projector p lights.
  Point2 Lit(int const &p, Point2 const &q) const
  {
    TriangleLocator::Hit hit;
    if (!PixelLocators[static_cast<size_t>(p)].Find(q.X, q.Y, hit))
    {
      return Point2();
    }
    return TriangleLocator::Blend(hit, Screen);
  }
  // Screen point s found once in the screen mesh, for the several answers
  // taken at it.
  struct Spot
  {
    bool Defined = false;
    bool Found = false;
    TriangleLocator::Hit Hit;
  };
  Spot At(Point2 const &s) const
  {
    Spot at;
    at.Defined = s.Defined;
    at.Found = ScreenLocator.Find(s.X, s.Y, at.Hit);
    return at;
  }
  // The pixel of projector p that lights screen point s.
  Point2 Lighting(int const &p, Spot const &at) const
  {
    return at.Found ? TriangleLocator::Blend(at.Hit, Pixels[static_cast<size_t>(p)]) : Point2();
  }
  Point2 Lighting(int const &p, Point2 const &s) const { return Lighting(p, At(s)); }
  // The 3-D point of screen point s, taken barycentrically as the simulator
  // takes it; false off the mesh.
  bool WorldAt(Spot const &at, std::array<double, 3> &x) const
  {
    if (!at.Defined || !at.Found)
    {
      return false;
    }
    x = {{0.0, 0.0, 0.0}};
    for (size_t v = 0; v < 3; ++v)
    {
      for (size_t d = 0; d < 3; ++d)
      {
        x[d] += at.Hit.Weight[v] * World[static_cast<size_t>(at.Hit.Vertex[v])][d];
      }
    }
    return true;
  }
  bool WorldAt(Point2 const &s, std::array<double, 3> &x) const
  {
    return s.Defined && WorldAt(At(s), x);
  }

  // Whether projector p's sampled pixel (PixelStep i, PixelStep j) lights
  // the screen: Lit(p, pixel).Defined, found once for every output kind
  // (by SampleLit(p), once its locator is made).
  std::vector<std::vector<unsigned char>> LitSamples;
  bool LitSample(int const &p, int const &i, int const &j) const
  {
    int const columns = (Frames[static_cast<size_t>(p)].Width + PixelStep - 1) / PixelStep;
    return LitSamples[static_cast<size_t>(p)]
                     [static_cast<size_t>(j) * static_cast<size_t>(columns) +
                      static_cast<size_t>(i)] != 0;
  }
  void SampleLit(size_t const &p)
  {
    int const columns = std::max((Frames[p].Width + PixelStep - 1) / PixelStep, 0);
    int const rows = std::max((Frames[p].Height + PixelStep - 1) / PixelStep, 0);
    std::vector<unsigned char> &lit = LitSamples[p];
    lit.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    ParallelFor(
        static_cast<size_t>(rows),
        [&](size_t const j)
        {
          for (int i = 0; i < columns; ++i)
          {
            Point2 const q{double(i * PixelStep), double(static_cast<int>(j) * PixelStep), true};
            lit[j * static_cast<size_t>(columns) + static_cast<size_t>(i)] =
                Lit(static_cast<int>(p), q).Defined ? 1 : 0;
          }
        });
  }
};

bool BuildScene(Simulator3D const &simulator, std::vector<TruthReport::Frame> const &frames,
                Scene &scene, std::string &problem)
{
  if (!SimulatedScene::Read(simulator, frames, scene, problem))
  {
    return false;
  }
  ModeledScreen const *screen = simulator.GetScene()->GetScreen();
  double xmin = scene.Screen.front().X, xmax = xmin;
  double ymin = scene.Screen.front().Y, ymax = ymin;
  for (Point2 const &p : scene.Screen)
  {
    Vector3 const x = screen->ScreenCoordinatesTo3D(Vector2(float(p.X), float(p.Y)));
    scene.World.push_back({{x.Getx(), x.Gety(), x.Getz()}});
    xmin = std::min(xmin, p.X);
    xmax = std::max(xmax, p.X);
    ymin = std::min(ymin, p.Y);
    ymax = std::max(ymax, p.Y);
  }
  // The texture space of the screen: its mesh's box, y turned over; with the
  // ratio's image boundary the part of the box of the handed-over ratio, as
  // the front end asks (screen coordinates are the eye's viewing plane).
  auto const *shaped = dynamic_cast<ModeledQuaywardAWTScreen const *>(screen);
  if (shaped && VYRKXConfiguration::GetImageBoundaryType() == 3 &&
      VYRKXConfiguration::GetRatioWidth() > 0 && VYRKXConfiguration::GetRatioHeight() > 0)
  {
    Rectangle const fitted = QuaywardAWTParameters::FitRatio(
        Rectangle(float(xmin), float(ymin), float(xmax), float(ymax)),
        double(VYRKXConfiguration::GetRatioWidth()) / VYRKXConfiguration::GetRatioHeight());
    xmin = fitted.GetMinX();
    ymin = fitted.GetMinY();
    xmax = fitted.GetMaxX();
    ymax = fitted.GetMaxY();
  }
  for (Point2 const &s : scene.Screen)
  {
    scene.Texture.push_back(
        Point2{(s.X - xmin) / (xmax - xmin), 1.0 - (s.Y - ymin) / (ymax - ymin), true});
  }
  return true;
}

// The scene's locators, as jobs that may run side by side.
void LocateScene(Scene &scene, std::vector<std::function<void()>> &jobs)
{
  scene.PixelLocators.resize(scene.Pixels.size());
  scene.LitSamples.resize(scene.Pixels.size());
  jobs.emplace_back([&scene]() { scene.LocateScreen(); });
  jobs.emplace_back([&scene]()
                    { scene.TextureLocator = TriangleLocator(scene.Texture, scene.Triangles); });
  for (size_t p = 0; p < scene.Pixels.size(); ++p)
  {
    // Its sampled pixels are found as soon as it is located, while the
    // files are still read.
    jobs.emplace_back(
        [&scene, p]()
        {
          scene.PixelLocators[p] = TriangleLocator(scene.Pixels[p], scene.Triangles);
          scene.SampleLit(p);
        });
  }
}

// Where each projector's content belongs: per screen-mesh point the content
// point the output kind gives it (the texture point, or for a perspective
// mesh the frame point its frustum sees there), with a locator over them.
// Content in texture space is the scene's texture and its locator.
struct Belonging
{
  std::vector<std::vector<Point2> const *> Contents;
  std::vector<TriangleLocator const *> Locators;
  // A perspective mesh's own frame points and locator.
  std::vector<std::vector<Point2>> Frames;
  std::vector<TriangleLocator> FrameLocators;
};

void Belong(Scene const &scene, std::vector<WarpReading> const &warps, Belonging &b)
{
  b.Contents.assign(warps.size(), &scene.Texture);
  b.Locators.assign(warps.size(), &scene.TextureLocator);
  b.Frames.assign(warps.size(), std::vector<Point2>());
  b.FrameLocators.assign(warps.size(), TriangleLocator());
  std::vector<size_t> perspective;
  for (size_t p = 0; p < warps.size(); ++p)
  {
    if (warps[p].GetKind() == WarpReading::PerspectiveMesh)
    {
      perspective.push_back(p);
    }
  }
  ParallelFor(perspective.size(),
              [&](size_t const k)
              {
                size_t const p = perspective[k];
                WarpReading const &w = warps[p];
                std::vector<Point2> &frame = b.Frames[p];
                frame.resize(scene.World.size());
                for (size_t v = 0; v < scene.World.size(); ++v)
                {
                  std::array<double, 3> const &x = scene.World[v];
                  w.FrustumPoint(x[0], x[1], x[2], frame[v]);
                }
                b.FrameLocators[p] = TriangleLocator(frame, scene.Triangles);
              });
  for (size_t p : perspective)
  {
    b.Contents[p] = &b.Frames[p];
    b.Locators[p] = &b.FrameLocators[p];
  }
}

// The frame point at which perspective mesh w's frustum sees screen point s,
// from s's own 3-D point: a frustum is no affine map, so its frame points
// are not taken barycentrically over the simulator's triangles (over the
// flat wall's half-unit cells that misplaces them by about a pixel).
Point2 FrameAt(Scene const &scene, WarpReading const &w, Scene::Spot const &at)
{
  std::array<double, 3> x{};
  Point2 frame;
  if (!scene.WorldAt(at, x) || !w.FrustumPoint(x[0], x[1], x[2], frame))
  {
    return Point2();
  }
  return frame;
}

// The screen point where projector p's content point belongs. For a
// perspective mesh the barycentric answer is corrected until its own frame
// point is the content point, each step taking the frame's difference back
// through the affine map of the triangle first found (close to the exact
// inverse's derivative, so two or three steps do).
// `spot`, if given, gets the answer found in the screen mesh where the
// corrections have found it there already.
Point2 BelongsAt(Scene const &scene, Belonging const &b, std::vector<WarpReading> const &warps,
                 int const &p, Point2 const &content, std::optional<Scene::Spot> *spot = nullptr)
{
  std::vector<Point2> const &frames = *b.Contents[static_cast<size_t>(p)];
  TriangleLocator::Hit hit;
  if (!b.Locators[static_cast<size_t>(p)]->Find(content.X, content.Y, hit))
  {
    return Point2();
  }
  Point2 s = TriangleLocator::Blend(hit, scene.Screen);
  WarpReading const &w = warps[static_cast<size_t>(p)];
  if (w.GetKind() != WarpReading::PerspectiveMesh || !s.Defined)
  {
    return s;
  }
  // Screen over frame along the triangle's two edges.
  auto const at = [&](std::vector<Point2> const &v, int const &k)
  { return v[static_cast<size_t>(hit.Vertex[static_cast<size_t>(k)])]; };
  double const fux = at(frames, 1).X - at(frames, 0).X, fuy = at(frames, 1).Y - at(frames, 0).Y;
  double const fvx = at(frames, 2).X - at(frames, 0).X, fvy = at(frames, 2).Y - at(frames, 0).Y;
  double const sux = at(scene.Screen, 1).X - at(scene.Screen, 0).X;
  double const suy = at(scene.Screen, 1).Y - at(scene.Screen, 0).Y;
  double const svx = at(scene.Screen, 2).X - at(scene.Screen, 0).X;
  double const svy = at(scene.Screen, 2).Y - at(scene.Screen, 0).Y;
  double const det = fux * fvy - fvx * fuy;
  if (det == 0.0)
  {
    return s;
  }
  for (int step = 0; step < 8; ++step)
  {
    Scene::Spot const found = scene.At(s);
    Point2 const f = FrameAt(scene, w, found);
    if (!f.Defined)
    {
      return Point2();
    }
    double const dx = content.X - f.X;
    double const dy = content.Y - f.Y;
    if (std::fabs(dx) + std::fabs(dy) < 1e-10)
    {
      if (spot)
      {
        *spot = found;
      }
      break;
    }
    // The difference in the triangle's edge weights, then on the screen.
    double const a = (dx * fvy - dy * fvx) / det;
    double const c = (fux * dy - fuy * dx) / det;
    s.X += a * sux + c * svx;
    s.Y += a * suy + c * svy;
  }
  return s;
}

// The shown content's width over its height: along the content's two
// centre lines, the length of what the projectors show per unit of content,
// across over down; on the screen surface (3-D) and as the eye sees it (the
// screen coordinates, which are the eye's viewing plane).
struct Aspect
{
  double Surface = 0.0;
  double Eye = 0.0;
};

Aspect ContentAspect(Scene const &scene, std::vector<WarpReading> const &warps)
{
  int const steps = 400;
  double perUnit[2] = {0.0, 0.0};
  double perUnitSeen[2] = {0.0, 0.0};
  for (int line = 0; line < 2; ++line)
  {
    double length = 0.0;
    double seen = 0.0;
    double span = 0.0;
    std::array<double, 3> last{};
    Point2 lastLit;
    bool had = false;
    for (int k = 0; k <= steps; ++k)
    {
      double const f = static_cast<double>(k) / steps;
      Point2 const c = line == 0 ? Point2{f, 0.5, true} : Point2{0.5, f, true};
      Point2 lit;
      for (size_t p = 0; p < warps.size() && p < scene.Frames.size() && !lit.Defined; ++p)
      {
        Point2 q;
        if (warps[p].Inverse(c, q) && scene.InFrame(static_cast<int>(p), q))
        {
          lit = scene.Lit(static_cast<int>(p), q);
        }
      }
      std::array<double, 3> x{};
      if (!scene.WorldAt(lit, x))
      {
        had = false;
        continue;
      }
      if (had)
      {
        length +=
            std::sqrt((x[0] - last[0]) * (x[0] - last[0]) + (x[1] - last[1]) * (x[1] - last[1]) +
                      (x[2] - last[2]) * (x[2] - last[2]));
        seen += Distance(lit, lastLit);
        span += 1.0 / steps;
      }
      last = x;
      lastLit = lit;
      had = true;
    }
    perUnit[line] = span > 0.0 ? length / span : 0.0;
    perUnitSeen[line] = span > 0.0 ? seen / span : 0.0;
  }
  Aspect a;
  a.Surface = perUnit[1] > 0.0 ? perUnit[0] / perUnit[1] : 0.0;
  a.Eye = perUnitSeen[1] > 0.0 ? perUnitSeen[0] / perUnitSeen[1] : 0.0;
  return a;
}

// Rows are measured in bands of this many, spread over the process's
// threads; the bands are joined in row order, so every list comes out as one
// pass in order gives it, whatever the number of threads.
int const BandRows = 8;

int BandsOf(int const &rows)
{
  return rows > 0 ? (rows + BandRows - 1) / BandRows : 0;
}

// What a band of one projector's pixels gives.
struct PixelBand
{
  std::vector<double> Fidelity;
  std::vector<double> FidelityInner;
  std::map<std::pair<int, int>, std::vector<double>> Overlaps;
  std::vector<double> OverlapAll;

  // The next band's lists after this one's.
  void Append(PixelBand const &next)
  {
    Fidelity.insert(Fidelity.end(), next.Fidelity.begin(), next.Fidelity.end());
    FidelityInner.insert(FidelityInner.end(), next.FidelityInner.begin(), next.FidelityInner.end());
    for (auto const &o : next.Overlaps)
    {
      std::vector<double> &to = Overlaps[o.first];
      to.insert(to.end(), o.second.begin(), o.second.end());
    }
    OverlapAll.insert(OverlapAll.end(), next.OverlapAll.begin(), next.OverlapAll.end());
  }
};

// What a band of the screen's samples gives.
struct LightBand
{
  int OnScreen = 0;
  int Drawn = 0;
  std::vector<double> Light;
  std::vector<double> Blend;

  void Append(LightBand const &next)
  {
    OnScreen += next.OnScreen;
    Drawn += next.Drawn;
    Light.insert(Light.end(), next.Light.begin(), next.Light.end());
    Blend.insert(Blend.end(), next.Blend.begin(), next.Blend.end());
  }
};

// One output kind's warps over the scene, and where their content belongs.
struct KindInputs
{
  Scene const &Simulated;
  std::vector<WarpReading> const &Warps;
  Belonging const &Belongs;
  int Projectors;
};

// Projector a's pixel rows [first, last) (of every PixelStep-th row): the
// distance of each pixel from the one that should show its content, and
// from where every other projector showing that content lands.
void MeasureRows(KindInputs const &in, int const &a, int const &first, int const &last,
                 PixelBand &band)
{
  Scene const &scene = in.Simulated;
  std::vector<WarpReading> const &warps = in.Warps;
  WarpReading const &warp = warps[static_cast<size_t>(a)];
  TruthReport::Frame const &frame = scene.Frames[static_cast<size_t>(a)];
  for (int y = first * PixelStep; y < last * PixelStep; y += PixelStep)
  {
    for (int x = 0; x < frame.Width; x += PixelStep)
    {
      Point2 const q{double(x), double(y), true};
      Point2 content;
      double alpha = 0.0;
      if (!warp.Forward(q.X, q.Y, content, alpha) ||
          !scene.LitSample(a, x / PixelStep, y / PixelStep))
      {
        continue;
      }
      // Where the content belongs: the pixel that would light its place.
      std::optional<Scene::Spot> found;
      Point2 const place = BelongsAt(scene, in.Belongs, warps, a, content, &found);
      if (!place.Defined)
      {
        continue;
      }
      // Found once for the pixel lighting it and every frustum's frame point.
      Scene::Spot const at = found ? *found : scene.At(place);
      Point2 const truePixel = scene.Lighting(a, at);
      if (truePixel.Defined)
      {
        double const d = Distance(q, truePixel);
        band.Fidelity.push_back(d);
        if (x >= 0.05 * frame.Width && x <= 0.95 * frame.Width && y >= 0.05 * frame.Height &&
            y <= 0.95 * frame.Height)
        {
          band.FidelityInner.push_back(d);
        }
      }
      // Every other projector that shows the same content: the place its
      // light lands, in this projector's pixels.
      for (int b = 0; b < in.Projectors; ++b)
      {
        if (b == a)
        {
          continue;
        }
        Point2 other = content;
        if (warps[static_cast<size_t>(b)].GetKind() == WarpReading::PerspectiveMesh)
        {
          other = FrameAt(scene, warps[static_cast<size_t>(b)], at);
        }
        Point2 qb;
        if (!other.Defined || !warps[static_cast<size_t>(b)].Inverse(other, qb) ||
            !scene.InFrame(b, qb))
        {
          continue;
        }
        Point2 const lands = scene.Lit(b, qb);
        Point2 const seen = lands.Defined ? scene.Lighting(a, lands) : Point2();
        if (seen.Defined)
        {
          double const d = Distance(q, seen);
          band.Overlaps[{std::min(a, b), std::max(a, b)}].push_back(d);
          band.OverlapAll.push_back(d);
        }
      }
    }
  }
}

// The screen's texture rows [first, last) of the light grid: coverage, and
// the light sum of the projectors that draw there, each at the pixel that
// lights it.
void MeasureLight(KindInputs const &in, int const &first, int const &last, LightBand &band)
{
  Scene const &scene = in.Simulated;
  std::vector<WarpReading> const &warps = in.Warps;
  for (int j = first; j < last; ++j)
  {
    for (int i = 0; i < LightNumx; ++i)
    {
      double const u = (i + 0.5) / LightNumx;
      double const v = (j + 0.5) / LightNumy;
      TriangleLocator::Hit hit;
      if (!scene.TextureLocator.Find(u, v, hit))
      {
        continue;
      }
      ++band.OnScreen;
      Point2 const s0 = TriangleLocator::Blend(hit, scene.Screen);
      // Found once for every projector's pixel and frame point there.
      Scene::Spot const at = scene.At(s0);
      bool any = false;
      double sum = 0.0;
      for (int p = 0; p < in.Projectors; ++p)
      {
        Point2 const q = scene.Lighting(p, at);
        Point2 content;
        double alpha = 0.0;
        if (!scene.InFrame(p, q) ||
            !warps[static_cast<size_t>(p)].Forward(q.X, q.Y, content, alpha))
        {
          continue;
        }
        any = true;
        sum += std::pow(std::clamp(alpha, 0.0, 1.0), TruthReport::Gamma);
      }
      if (any)
      {
        ++band.Drawn;
        band.Light.push_back(sum);
      }
      // The blend itself: each projector's weight where it shows the
      // content that belongs here, whatever its warp's error.
      bool shown = false;
      double intended = 0.0;
      for (int p = 0; p < in.Projectors && any; ++p)
      {
        Point2 const c =
            warps[static_cast<size_t>(p)].GetKind() == WarpReading::PerspectiveMesh
                ? FrameAt(scene, warps[static_cast<size_t>(p)], at)
                : TriangleLocator::Blend(hit, *in.Belongs.Contents[static_cast<size_t>(p)]);
        Point2 q;
        Point2 content;
        double alpha = 0.0;
        if (!c.Defined || !warps[static_cast<size_t>(p)].Inverse(c, q) || !scene.InFrame(p, q) ||
            !warps[static_cast<size_t>(p)].Forward(q.X, q.Y, content, alpha))
        {
          continue;
        }
        shown = true;
        intended += std::pow(std::clamp(alpha, 0.0, 1.0), TruthReport::Gamma);
      }
      if (shown)
      {
        band.Blend.push_back(intended);
      }
    }
  }
}

// Every projector's pixel bands over the threads at once, joined per
// projector in row order: one list per projector.
std::vector<PixelBand> MeasurePixels(KindInputs const &in)
{
  std::vector<int> firstBand(static_cast<size_t>(in.Projectors) + 1, 0);
  for (int a = 0; a < in.Projectors; ++a)
  {
    int const height = in.Simulated.Frames[static_cast<size_t>(a)].Height;
    int const rows = height > 0 ? (height + PixelStep - 1) / PixelStep : 0;
    firstBand[static_cast<size_t>(a) + 1] = firstBand[static_cast<size_t>(a)] + BandsOf(rows);
  }
  std::vector<PixelBand> bands(static_cast<size_t>(firstBand.back()));
  ParallelFor(bands.size(),
              [&in, &firstBand, &bands](size_t const k)
              {
                int const a = static_cast<int>(
                    std::upper_bound(firstBand.begin(), firstBand.end(), static_cast<int>(k)) -
                    firstBand.begin() - 1);
                int const height = in.Simulated.Frames[static_cast<size_t>(a)].Height;
                int const rows = (height + PixelStep - 1) / PixelStep;
                int const first =
                    (static_cast<int>(k) - firstBand[static_cast<size_t>(a)]) * BandRows;
                MeasureRows(in, a, first, std::min(rows, first + BandRows), bands[k]);
              });
  std::vector<PixelBand> perProjector(static_cast<size_t>(in.Projectors));
  for (int a = 0; a < in.Projectors; ++a)
  {
    for (int k = firstBand[static_cast<size_t>(a)]; k < firstBand[static_cast<size_t>(a) + 1]; ++k)
    {
      perProjector[static_cast<size_t>(a)].Append(bands[static_cast<size_t>(k)]);
      bands[static_cast<size_t>(k)] = PixelBand(); // held once
    }
  }
  return perProjector;
}

// The light bands over the threads, joined in row order.
LightBand MeasureLights(KindInputs const &in)
{
  std::vector<LightBand> bands(static_cast<size_t>(BandsOf(LightNumy)));
  ParallelFor(bands.size(),
              [&in, &bands](size_t const k)
              {
                int const first = static_cast<int>(k) * BandRows;
                MeasureLight(in, first, std::min(LightNumy, first + BandRows), bands[k]);
              });
  LightBand all;
  for (LightBand const &band : bands)
  {
    all.Append(band);
  }
  return all;
}

// `pixelsMeasured`, if given, is called once the pixels are measured: the lists
// are summarised next, and what comes after is the light grid's.
void MeasureKind(std::string const &kind, Scene const &scene, std::vector<WarpReading> const &warps,
                 std::vector<std::string> &lines, std::function<void()> const &pixelsMeasured = {})
{
  int const projectors = static_cast<int>(std::min(warps.size(), scene.Frames.size()));
  Belonging belonging;
  Belong(scene, warps, belonging);
  KindInputs const in{scene, warps, belonging, projectors};
  std::vector<PixelBand> pixels = MeasurePixels(in);
  if (pixelsMeasured)
  {
    pixelsMeasured();
  }
  // Every projector's lists after the one before's, for the summaries over
  // all of them; a list summarised is taken apart (its order statistics do
  // not depend on its order), so each list is held once.
  std::vector<double> innerAll;
  std::map<std::pair<int, int>, std::vector<double>> overlapsAll;
  std::vector<double> overlapAllList;
  int folded = 0;
  for (int a = 0; a < projectors; ++a)
  {
    PixelBand &mine = pixels[static_cast<size_t>(a)];
    innerAll.insert(innerAll.end(), mine.FidelityInner.begin(), mine.FidelityInner.end());
    for (auto &o : mine.Overlaps)
    {
      std::vector<double> &to = overlapsAll[o.first];
      to.insert(to.end(), o.second.begin(), o.second.end());
      std::vector<double>().swap(o.second);
    }
    overlapAllList.insert(overlapAllList.end(), mine.OverlapAll.begin(), mine.OverlapAll.end());
    std::vector<double>().swap(mine.OverlapAll);
    folded += warps[static_cast<size_t>(a)].FoldedFaces();
  }
  // The light grid and every list's order statistics side by side: each
  // job writes its own answer, the lines are made after in their order.
  std::vector<Summary> fidelity(static_cast<size_t>(projectors));
  std::vector<Summary> inner(static_cast<size_t>(projectors));
  std::vector<Summary> overlaps(overlapsAll.size());
  Summary overlapAll;
  Summary in90;
  LightBand light;
  std::vector<std::function<void()>> jobs;
  jobs.emplace_back([&]() { light = MeasureLights(in); });
  jobs.emplace_back([&]() { in90 = Summarise(std::move(innerAll)); });
  jobs.emplace_back([&]() { overlapAll = Summarise(std::move(overlapAllList)); });
  for (size_t a = 0; a < static_cast<size_t>(projectors); ++a)
  {
    jobs.emplace_back([&, a]() { fidelity[a] = Summarise(std::move(pixels[a].Fidelity)); });
    jobs.emplace_back([&, a]() { inner[a] = Summarise(std::move(pixels[a].FidelityInner)); });
  }
  size_t pair = 0;
  for (auto &o : overlapsAll)
  {
    jobs.emplace_back([&overlaps, &o, pair]() { overlaps[pair] = Summarise(std::move(o.second)); });
    ++pair;
  }
  ParallelFor(jobs.size(), [&jobs](size_t const k) { jobs[k](); });
  for (int a = 0; a < projectors; ++a)
  {
    WarpReading const &warp = warps[static_cast<size_t>(a)];
    Summary const &f = fidelity[static_cast<size_t>(a)];
    lines.push_back(Format("Truth, %s, projector %d: fidelity %s; inner 90 %%: %s (%zu pixels); "
                           "folded faces %d of %d",
                           kind.c_str(), a, Figures(f).c_str(),
                           Figures(inner[static_cast<size_t>(a)]).c_str(), f.Count,
                           warp.FoldedFaces(), warp.Faces()));
  }
  pair = 0;
  for (auto const &o : overlapsAll)
  {
    Summary const &s = overlaps[pair++];
    lines.push_back(Format("Truth, %s, overlap %d-%d: misregistration %s (%zu points)",
                           kind.c_str(), o.first.first, o.first.second, Figures(s).c_str(),
                           s.Count));
  }
  lines.push_back(Format("Truth, %s, all overlaps: misregistration %s (%zu points)", kind.c_str(),
                         Figures(overlapAll).c_str(), overlapAll.Count));

  if (!warps.empty() && warps.front().GetKind() != WarpReading::PerspectiveMesh)
  {
    Aspect const aspect = ContentAspect(scene, warps);
    if (aspect.Surface > 0.0)
    {
      lines.push_back(Format("Truth, %s: content aspect %.3f : 1 on the screen, %.3f : 1 as the "
                             "eye sees it",
                             kind.c_str(), aspect.Surface, aspect.Eye));
    }
  }
  if (!warps.empty() && warps.front().GetKind() != WarpReading::PerspectiveMesh &&
      ContentShape::Applies())
  {
    std::vector<ContentShape::Projector> shown;
    for (int p = 0; p < projectors; ++p)
    {
      WarpReading const &w = warps[static_cast<size_t>(p)];
      shown.push_back(
          {scene.Frames[static_cast<size_t>(p)].Width, scene.Frames[static_cast<size_t>(p)].Height,
           [&w, &scene, p](Point2 const &q)
           {
             Point2 c;
             double alpha = 0.0;
             return w.Forward(q.X, q.Y, c, alpha) && scene.Lit(p, q).Defined ? c : Point2();
           },
           [&scene, p](Point2 const &q) { return scene.Lit(p, q); },
           [&scene, p](Point2 const &s) { return scene.Lighting(p, s); }});
    }
    for (std::string const &line :
         ContentShape::Measure(kind, shown, VYRKXConfiguration::GetImageBoundaryType() == 3))
    {
      lines.push_back(line);
    }
  }
  lines.push_back(Format("Truth, %s: fidelity inside the inner 90 %%: %s; folded faces %d; "
                         "coverage %.2f %% of the screen",
                         kind.c_str(), Figures(in90).c_str(), folded,
                         light.OnScreen ? 100.0 * light.Drawn / light.OnScreen : 0.0));
  if (!warps.empty() && warps.front().HasBlend())
  {
    lines.push_back(Format("Truth, %s: light sum %s of the drawn area", kind.c_str(),
                           LightFigures(light.Light).c_str()));
    lines.push_back(Format("Truth, %s: blend sum at the content's own place %s", kind.c_str(),
                           LightFigures(light.Blend).c_str()));
  }
}

// The result file's lines: why it is not measured, or its declared input
// size and its measures.
void MeasureResultFile(bool const &read, std::string const &problem,
                       std::vector<WarpReading> const &sections,
                       std::vector<TruthReport::Frame> const &frames, Scene const &scene,
                       std::vector<std::string> &lines)
{
  if (!read)
  {
    lines.push_back("Truth, result file: not measured: " + problem);
  }
  else if (sections.size() != frames.size())
  {
    lines.push_back("Truth, result file: not measured: " + std::to_string(sections.size()) +
                    " sections for " + std::to_string(frames.size()) + " projectors");
  }
  else
  {
    // Read at the size it declares, which the first projector's panel
    // should be.
    if (!sections.empty())
    {
      lines.push_back(Format(
          "Truth, result file: input size declared %d x %d, the first projector's panel %d x %d",
          sections.front().InputWidth(), sections.front().InputHeight(), frames.front().Width,
          frames.front().Height));
    }
    MeasureKind("result file", scene, sections, lines);
  }
}
} // namespace

std::vector<std::string> TruthReport::Measure(Simulator3D const &simulator,
                                              std::vector<Frame> const &frames,
                                              Outputs const &outputs)
{
  std::vector<std::string> lines;
  Scene scene;
  std::string problem;
  if (!BuildScene(simulator, frames, scene, problem))
  {
    lines.push_back("Truth: not measured: " + problem);
    return lines;
  }
  // The scene's locators and every file measured are made side by side,
  // the large meshes first; each file keeps its own answer and reason.
  std::vector<std::function<void()>> jobs;
  std::vector<WarpReading> sections;
  bool sectionsRead = false;
  std::string sectionsProblem;
  if (!outputs.ResultFile.empty())
  {
    jobs.emplace_back(
        [&]() {
          sectionsRead = WarpReading::ReadResultFile(outputs.ResultFile, sections, sectionsProblem);
        });
  }
  struct MeshFile
  {
    WarpReading Mesh;
    bool Read = false;
    std::string Problem;
  };
  // One set of meshes is held at a time (their locators take tens of
  // megabytes a file), but for the next one read while the set before is
  // summarised: the first is read with the scene, while the result file is
  // measured, each later one once the pixels of the one before are measured.
  std::vector<std::vector<MeshFile>> sets(outputs.MeshSets.size());
  auto readSet = [&](size_t const k, std::vector<std::function<void()>> &into)
  {
    std::vector<std::string> const &set = outputs.MeshSets[k];
    sets[k].resize(set.size());
    for (size_t f = 0; f < set.size(); ++f)
    {
      into.emplace_back(
          [&set, f, &file = sets[k][f]]()
          { file.Read = WarpReading::ReadOpenMesh(set[f], file.Mesh, file.Problem); });
    }
  };
  size_t const measured =
      static_cast<size_t>(std::find_if(outputs.MeshSets.begin(), outputs.MeshSets.end(),
                                       [&](std::vector<std::string> const &set)
                                       { return set.size() == frames.size(); }) -
                          outputs.MeshSets.begin());
  // A set read ahead, while the result file (or the set before) is
  // measured.
  std::vector<std::function<void()>> reads;
  std::future<void> reading;
  size_t ahead = sets.size();
  auto const readAhead = [&](size_t const n)
  {
    try
    {
      readSet(n, reads);
      reading = std::async(std::launch::async,
                           [&reads]()
                           {
                             ParallelFor(reads.size(), [&reads](size_t const r) { reads[r](); });
                             reads.clear();
                           });
      ahead = n;
      return true;
    }
    catch (std::system_error const &)
    {
      reads.clear(); // no thread: read in its turn
      sets[n].clear();
      return false;
    }
  };
  if (measured < sets.size() && (outputs.ResultFile.empty() || !readAhead(measured)))
  {
    readSet(measured, jobs);
  }
  LocateScene(scene, jobs);
  ParallelFor(jobs.size(), [&jobs](size_t const k) { jobs[k](); });

  if (!outputs.ResultFile.empty())
  {
    MeasureResultFile(sectionsRead, sectionsProblem, sections, frames, scene, lines);
  }
  for (size_t k = 0; k < outputs.MeshSets.size(); ++k)
  {
    std::vector<std::string> const &set = outputs.MeshSets[k];
    if (set.empty())
    {
      continue;
    }
    if (set.size() != frames.size())
    {
      // A cluster of several projectors shares one file.
      lines.push_back("Truth, meshes: not measured: " + std::to_string(set.size()) + " files for " +
                      std::to_string(frames.size()) +
                      " projectors (one file per projector is measured)");
      continue;
    }
    if (k == ahead && reading.valid())
    {
      reading.get();
    }
    else if (k > measured)
    {
      readSet(k, reads);
      ParallelFor(reads.size(), [&reads](size_t const r) { reads[r](); });
      reads.clear();
    }
    // As one reading of the set in order: the first file that fails says why.
    std::vector<WarpReading> meshes;
    for (MeshFile &file : sets[k])
    {
      if (!file.Read)
      {
        problem = file.Problem;
        break;
      }
      meshes.push_back(std::move(file.Mesh));
    }
    if (meshes.size() != set.size())
    {
      lines.push_back("Truth, meshes: not measured: " + problem);
      continue;
    }
    sets[k].clear();
    // The next set is read while this one's lists are summarised and its
    // light measured, once its pixel lists are there.
    auto const readNext = [&]()
    {
      for (size_t n = k + 1; n < sets.size(); ++n)
      {
        if (outputs.MeshSets[n].size() == frames.size())
        {
          readAhead(n);
          return;
        }
      }
    };
    bool const perspective = meshes.front().GetKind() == WarpReading::PerspectiveMesh;
    MeasureKind(perspective ? "perspective meshes" : "texture-space meshes", scene, meshes, lines,
                readNext);
  }
  return lines;
}
} // namespace calibrate
} // namespace kvx
