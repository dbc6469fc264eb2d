#include "kvxCalibratePhotometry.h"

#include "kvxCalibrateTriangleLocator.h"
#include "kvxCalibrateWarpReading.h"
#include "kvxClassInitializer.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxMeasureIntensityVariations.h"
#include "kvxModeledScene.h"
#include "kvxModeledScreen.h"
#include "kvxMultiValuedLookupTable.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSimulator3D.h"
#include "kvxSimulatorDisplay.h"
#include "kvxSimulatorEngine.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

namespace kvx
{
namespace calibrate
{
namespace
{
// Points of the screen's box sampled for the overlaps.
int const OverlapNumx = 600;
int const OverlapNumy = 160;
// Texture points at which the intensity factors are compared.
int const FactorNum = 41;

double Median(std::vector<double> values)
{
  if (values.empty())
  {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

// What the simulator knows of each projector: its frame, the pixel that
// lights each screen-mesh point, its own light and gains per picture sample
// (blue, green, red).
struct Projectors : SimulatedScene
{
  std::vector<std::array<double, 3>> Own;
  std::vector<std::array<double, 3>> Gain;
  double Gamma = 1.0;
  double FallOff = 0.0;

  // The engine's radial fall-off at pixel q.
  double FallOffAt(size_t const &p, Point2 const &q) const
  {
    ProjectorFrame const &f = Frames[p];
    if (FallOff == 0.0 || f.Width < 2 || f.Height < 2)
    {
      return 1.0;
    }
    double const cx = 0.5 * (f.Width - 1);
    double const cy = 0.5 * (f.Height - 1);
    double const dx = (q.X - cx) / cx;
    double const dy = (q.Y - cy) / cy;
    return std::max(0.0, 1.0 - FallOff * (dx * dx + dy * dy) / 2.0);
  }
  // The light of a signal of `level` (0 to 1) in every channel, as the
  // engine makes it: through the response, the gain (no brighter than full
  // light), the own light and the fall-off; summed over the channels.
  double Light(size_t const &p, Point2 const &q, double const &level) const
  {
    double const response = std::pow(std::clamp(level, 0.0, 1.0), Gamma);
    double sum = 0.0;
    for (size_t c = 0; c < 3; ++c)
    {
      sum += std::min(response * std::max(Gain[p][c], 0.0), 1.0) * std::max(Own[p][c], 0.0);
    }
    return sum * FallOffAt(p, q);
  }
};

bool Gather(Simulator3D const &simulator, std::vector<ProjectorFrame> const &frames,
            Projectors &out, std::string &problem)
{
  SimulatorDisplay const *display = simulator.GetSimulatorDisplay();
  if (!display)
  {
    problem = "the simulator has no scene";
    return false;
  }
  if (!SimulatedScene::Read(simulator, frames, out, problem))
  {
    return false;
  }
  out.LocateScreen();
  SimulatorEngine const *engine = simulator.GetEngine();
  out.Gamma = engine->GetProjectorGamma();
  out.FallOff = engine->GetProjectorFallOff();
  for (size_t p = 0; p < frames.size(); ++p)
  {
    SimulatorComponentDisplay const *component =
        static_cast<int>(p) < display->GetNumComponentDisplays()
            ? display->GetComponentDisplay(static_cast<int>(p))
            : nullptr;
    SimulatorOpticalObject const *object = component ? component->GetOpticalObject() : nullptr;
    if (!object)
    {
      problem = "the simulator has no projector " + std::to_string(p);
      return false;
    }
    out.Own.push_back({{object->m_Light[0], object->m_Light[1], object->m_Light[2]}});
    out.Gain.push_back({{object->m_Gain[0], object->m_Gain[1], object->m_Gain[2]}});
  }
  return true;
}

bool ReadMeshes(std::vector<std::string> const &files, std::vector<WarpReading> &warps,
                std::string &problem)
{
  if (!WarpReading::ReadOpenMeshes(files, warps, problem))
  {
    return false;
  }
  if (warps.empty())
  {
    problem = "no texture-space mesh was written";
    return false;
  }
  return true;
}
} // namespace

bool Photometry::MeasureOverlaps(Simulator3D const &simulator,
                                 std::vector<ProjectorFrame> const &frames,
                                 std::vector<std::string> const &textureMeshes, Overlaps &overlaps,
                                 std::string &problem)
{
  Projectors all;
  std::vector<WarpReading> warps;
  if (!Gather(simulator, frames, all, problem) || !ReadMeshes(textureMeshes, warps, problem))
  {
    return false;
  }
  size_t const projectors = std::min(warps.size(), all.Frames.size());
  auto const box = std::minmax_element(all.Screen.begin(), all.Screen.end(),
                                       [](Point2 const &a, Point2 const &b) { return a.X < b.X; });
  auto const tall = std::minmax_element(all.Screen.begin(), all.Screen.end(),
                                        [](Point2 const &a, Point2 const &b) { return a.Y < b.Y; });
  double const x0 = box.first->X, x1 = box.second->X;
  double const y0 = tall.first->Y, y1 = tall.second->Y;
  std::vector<double> ratios;
  for (int j = 0; j < OverlapNumy; ++j)
  {
    for (int i = 0; i < OverlapNumx; ++i)
    {
      double const sx = x0 + (i + 0.5) / OverlapNumx * (x1 - x0);
      double const sy = y0 + (j + 0.5) / OverlapNumy * (y1 - y0);
      TriangleLocator::Hit hit;
      if (!all.ScreenLocator.Find(sx, sy, hit))
      {
        continue;
      }
      // The two projectors that light the point, where both show content.
      std::vector<size_t> lit;
      std::vector<Point2> at;
      std::vector<double> alphas;
      bool drawn = true;
      for (size_t p = 0; p < projectors && drawn; ++p)
      {
        Point2 const q = TriangleLocator::Blend(hit, all.Pixels[p]);
        if (!all.InFrame(p, q))
        {
          continue;
        }
        Point2 content;
        double alpha = 0.0;
        drawn = warps[p].Forward(q.X, q.Y, content, alpha);
        lit.push_back(p);
        at.push_back(q);
        alphas.push_back(alpha);
      }
      if (!drawn || lit.size() != 2)
      {
        continue;
      }
      // The left one sees the point near its right edge: the cross-fade
      // runs from its right edge to the other's left edge.
      size_t const a =
          at[0].X / all.Frames[lit[0]].Width > at[1].X / all.Frames[lit[1]].Width ? 0 : 1;
      size_t const b = 1 - a;
      double const toRight = all.Frames[lit[a]].Width - 0.5 - at[a].X;
      double const fromLeft = at[b].X + 0.5;
      if (toRight + fromLeft <= 0.0)
      {
        continue;
      }
      double const t = fromLeft / (toRight + fromLeft);
      double const ideal =
          (1.0 - t) * all.Light(lit[a], at[a], 1.0) + t * all.Light(lit[b], at[b], 1.0);
      double const shown =
          all.Light(lit[a], at[a], alphas[a]) + all.Light(lit[b], at[b], alphas[b]);
      if (ideal > 0.0)
      {
        ratios.push_back(shown / ideal);
      }
    }
  }
  overlaps = Overlaps();
  overlaps.Count = ratios.size();
  if (ratios.empty())
  {
    problem = "no point of the screen is lit by two projectors that both draw there";
    return false;
  }
  overlaps.Median = Median(ratios);
  auto const range = std::minmax_element(ratios.begin(), ratios.end());
  overlaps.Low = *range.first;
  overlaps.High = *range.second;
  size_t within = 0;
  for (double r : ratios)
  {
    within += std::fabs(r - 1.0) <= Band ? 1 : 0;
  }
  overlaps.Within = static_cast<double>(within) / static_cast<double>(ratios.size());
  return true;
}

double Photometry::WhitePointSpread(Simulator3D const &simulator, bool const &own)
{
  SimulatorDisplay const *display = simulator.GetSimulatorDisplay();
  std::vector<std::array<double, 3>> whites;
  for (int p = 0; display && p < display->GetNumComponentDisplays(); ++p)
  {
    SimulatorComponentDisplay const *component = display->GetComponentDisplay(p);
    SimulatorOpticalObject const *object = component ? component->GetOpticalObject() : nullptr;
    if (!object)
    {
      continue;
    }
    std::array<double, 3> w{};
    for (size_t c = 0; c < 3; ++c)
    {
      double const gain = own ? 1.0 : std::clamp(double(object->m_Gain[c]), 0.0, 1.0);
      w[c] = gain * std::max(double(object->m_Light[c]), 0.0);
    }
    whites.push_back(w);
  }
  double spread = 0.0;
  for (size_t p = 0; p < whites.size(); ++p)
  {
    for (size_t q = p + 1; q < whites.size(); ++q)
    {
      double brightest = 0.0;
      double largest = 0.0;
      for (size_t c = 0; c < 3; ++c)
      {
        brightest = std::max({brightest, whites[p][c], whites[q][c]});
        largest = std::max(largest, std::fabs(whites[p][c] - whites[q][c]));
      }
      if (brightest > 0.0)
      {
        spread = std::max(spread, largest / brightest);
      }
    }
  }
  return spread;
}

std::vector<std::string> Photometry::Measure(Simulator3D const &simulator,
                                             std::vector<ProjectorFrame> const &frames,
                                             Inputs const &inputs)
{
  std::vector<std::string> lines;
  Projectors all;
  std::string problem;
  if (!Gather(simulator, frames, all, problem))
  {
    lines.push_back("Photometry: not measured: " + problem);
    return lines;
  }
  std::vector<WarpReading> warps;
  std::string meshProblem;
  bool const meshes = ReadMeshes(inputs.TextureMeshes, warps, meshProblem);

  // The intensity factors where each projector shows content, against the
  // fall-off the simulator gives it there (the measurement divides by the
  // brightest pixel, the frame's centre).
  if (inputs.Measurer && meshes)
  {
    auto grid = MakeNew<TriangleMesh>();
    grid->SetNumPoints(FactorNum * FactorNum);
    grid->SetNumTriangles(0);
    if (grid && grid->Allocate() == 0)
    {
      for (int j = 0; j < FactorNum; ++j)
      {
        for (int i = 0; i < FactorNum; ++i)
        {
          grid->AddPoint(j * FactorNum + i, float(i) / (FactorNum - 1), float(j) / (FactorNum - 1));
        }
      }
      for (size_t p = 0; p < warps.size() && p < all.Frames.size(); ++p)
      {
        auto const factors = SmartPointer<DataArray<float>>::Take(
            inputs.Measurer->FindCorrection(static_cast<int>(p), *grid, inputs.ScreenSpace));
        std::vector<double> measured;
        std::vector<double> truth;
        std::vector<double> differences;
        for (int k = 0; factors && k < grid->GetNumPoints(); ++k)
        {
          Vector2 const uw = grid->GetPoint(k);
          Point2 q;
          if (!warps[p].Inverse(Point2{uw.Getx(), uw.Gety(), true}, q) || !all.InFrame(p, q))
          {
            continue;
          }
          double const m = (*factors)[static_cast<unsigned>(k)];
          double const f = all.FallOffAt(p, q);
          measured.push_back(m);
          truth.push_back(f);
          differences.push_back(std::fabs(m - f));
        }
        if (measured.empty())
        {
          lines.push_back(Format("Photometry, intensity factors, projector %zu: no point", p));
          continue;
        }
        auto const m = std::minmax_element(measured.begin(), measured.end());
        auto const t = std::minmax_element(truth.begin(), truth.end());
        lines.push_back(Format(
            "Photometry, intensity factors, projector %zu: %.3f to %.3f "
            "(median %.3f); the fall-off gives %.3f to %.3f; difference "
            "median %.3f max %.3f (%zu points)",
            p, *m.first, *m.second, Median(measured), *t.first, *t.second, Median(differences),
            *std::max_element(differences.begin(), differences.end()), measured.size()));
      }
    }
  }

  if (meshes)
  {
    Overlaps o;
    if (MeasureOverlaps(simulator, frames, inputs.TextureMeshes, o, problem))
    {
      lines.push_back(Format("Photometry, overlaps: light over the cross-fade of the projectors' "
                             "own full light there: median %.4f (%.3f to %.3f); within %.0f %% "
                             "on %.2f %% of %zu points",
                             o.Median, o.Low, o.High, 100.0 * Band, 100.0 * o.Within, o.Count));
    }
    else
    {
      lines.push_back("Photometry, overlaps: not measured: " + problem);
    }
  }
  else
  {
    lines.push_back("Photometry, overlaps: not measured: " + meshProblem);
  }

  if (inputs.Balanced)
  {
    float tolerance = 0.01f;
    ClassInitializer::Get("ColorBalanceTolerance", tolerance, 0.01f, 0.0f, 1.0f);
    lines.push_back(Format("Photometry, white points: the projectors differ by %.2f %% of the "
                           "brightest channel (their own light: %.2f %%; ColorBalanceTolerance "
                           "%.2f %%)",
                           100.0 * WhitePointSpread(simulator, false),
                           100.0 * WhitePointSpread(simulator, true), 100.0 * tolerance));
  }
  return lines;
}

int Photometry::WriteColourTables(GeometryCalibrationManager const &calibrations,
                                  std::string const &path)
{
  int tables = 0;
  for (int p = 0; p < calibrations.GetNumCalibration(); ++p)
  {
    ProjectorCalibrationBase const *c = calibrations.GetGeometryCalibration(p);
    for (int channel = -1; c && channel <= 2; ++channel)
    {
      MultiValuedLookupTable const *table = c->GetColorTable(channel);
      tables += table && table->GetOutputValues() ? 1 : 0;
    }
  }
  if (tables == 0)
  {
    return 0;
  }
  std::ofstream out(path, std::ios::trunc);
  for (int p = 0; out && p < calibrations.GetNumCalibration(); ++p)
  {
    ProjectorCalibrationBase const *c = calibrations.GetGeometryCalibration(p);
    out << "Projector " << p << "\n";
    for (int channel = -1; c && channel <= 2; ++channel)
    {
      MultiValuedLookupTable const *table = c->GetColorTable(channel);
      DataArray<float> const *values = table ? table->GetOutputValues() : nullptr;
      if (!values)
      {
        continue;
      }
      out << "Channel " << channel << "\n"
          << "Level\t\tBlue\t\tGreen\t\tRed\n";
      for (unsigned k = 0; k + 2 < values->GetNumElements(); k += 3)
      {
        out << table->GetMinInput() + float(k / 3) * table->GetInputStep() << "\t\t" << (*values)[k]
            << "\t\t" << (*values)[k + 1] << "\t\t" << (*values)[k + 2] << "\n";
      }
    }
  }
  out.close();
  return out ? tables : -1;
}
} // namespace calibrate
} // namespace kvx
