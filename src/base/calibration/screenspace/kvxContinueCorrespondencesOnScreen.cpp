#include "kvxContinueCorrespondencesOnScreen.h"

#include "kvxSolveLinear.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kvx
{
double const ContinueCorrespondencesOnScreen::MaxFitRms = 1.0;

namespace
{
// A 3x4 projection with its last entry 1, on world points and pixels
// moved to their means and scaled to a unit spread, so that the normal
// equations stay well conditioned.
struct PinHoleFit
{
  std::array<double, 11> P{};
  double Wx = 0, Wy = 0, Wz = 0, Ws = 1;
  double Pu = 0, Pv = 0, Ps = 1;

  bool Project(Vector3 const &x, double &u, double &v) const
  {
    double const a = (x.Getx() - Wx) / Ws, b = (x.Gety() - Wy) / Ws, c = (x.Getz() - Wz) / Ws;
    double const w = P[8] * a + P[9] * b + P[10] * c + 1.0;
    if (!(w > 1e-9))
    {
      return false;
    }
    u = Pu + Ps * (P[0] * a + P[1] * b + P[2] * c + P[3]) / w;
    v = Pv + Ps * (P[4] * a + P[5] * b + P[6] * c + P[7]) / w;
    return true;
  }
};

// The direct linear fit, then Gauss-Newton on the pixel residuals; the
// residual's RMS in pixels, or -1 when no fit was found.
double FitPinHole(std::vector<Vector3> const &world, std::vector<Vector2> const &pixels,
                  PinHoleFit &fit)
{
  size_t const n = world.size();
  if (n < 8)
  {
    return -1.0;
  }
  for (size_t k = 0; k < n; ++k)
  {
    fit.Wx += world[k].Getx() / double(n);
    fit.Wy += world[k].Gety() / double(n);
    fit.Wz += world[k].Getz() / double(n);
    fit.Pu += pixels[k].Getx() / double(n);
    fit.Pv += pixels[k].Gety() / double(n);
  }
  double ws = 0, ps = 0;
  for (size_t k = 0; k < n; ++k)
  {
    ws += std::pow(world[k].Getx() - fit.Wx, 2) + std::pow(world[k].Gety() - fit.Wy, 2) +
          std::pow(world[k].Getz() - fit.Wz, 2);
    ps += std::pow(pixels[k].Getx() - fit.Pu, 2) + std::pow(pixels[k].Gety() - fit.Pv, 2);
  }
  fit.Ws = std::sqrt(ws / double(n));
  fit.Ps = std::sqrt(ps / double(n));
  if (!(fit.Ws > 0) || !(fit.Ps > 0))
  {
    return -1.0;
  }
  int const m = 11;
  // The rows of one point: its two residuals' derivatives at P (linear: the
  // algebraic residual).
  auto normal = [&](bool linear, std::vector<double> &ata, std::vector<double> &atb)
  {
    ata.assign(size_t(m * m), 0.0);
    atb.assign(size_t(m), 0.0);
    double sum = 0;
    for (size_t k = 0; k < n; ++k)
    {
      double const a = (world[k].Getx() - fit.Wx) / fit.Ws;
      double const b = (world[k].Gety() - fit.Wy) / fit.Ws;
      double const c = (world[k].Getz() - fit.Wz) / fit.Ws;
      double const u = (pixels[k].Getx() - fit.Pu) / fit.Ps;
      double const v = (pixels[k].Gety() - fit.Pv) / fit.Ps;
      std::array<double, 11> ru{}, rv{};
      double eu = 0, ev = 0;
      if (linear)
      {
        ru = {a, b, c, 1, 0, 0, 0, 0, -u * a, -u * b, -u * c};
        rv = {0, 0, 0, 0, a, b, c, 1, -v * a, -v * b, -v * c};
        eu = u;
        ev = v;
      }
      else
      {
        std::array<double, 11> const &P = fit.P;
        double const w = P[8] * a + P[9] * b + P[10] * c + 1.0;
        double const pu = (P[0] * a + P[1] * b + P[2] * c + P[3]) / w;
        double const pv = (P[4] * a + P[5] * b + P[6] * c + P[7]) / w;
        ru = {a / w, b / w, c / w, 1 / w, 0, 0, 0, 0, -pu * a / w, -pu * b / w, -pu * c / w};
        rv = {0, 0, 0, 0, a / w, b / w, c / w, 1 / w, -pv * a / w, -pv * b / w, -pv * c / w};
        eu = u - pu;
        ev = v - pv;
        sum += eu * eu + ev * ev;
      }
      for (int i = 0; i < m; ++i)
      {
        for (int j = 0; j < m; ++j)
        {
          ata[size_t(i * m + j)] += ru[size_t(i)] * ru[size_t(j)] + rv[size_t(i)] * rv[size_t(j)];
        }
        atb[size_t(i)] += ru[size_t(i)] * eu + rv[size_t(i)] * ev;
      }
    }
    return sum;
  };
  std::vector<double> ata, atb;
  normal(true, ata, atb);
  if (!SolveLinear(ata, atb, m))
  {
    return -1.0;
  }
  std::copy(atb.begin(), atb.end(), fit.P.begin());
  double error = std::numeric_limits<double>::infinity();
  for (int iteration = 0; iteration < 20; ++iteration)
  {
    double const now = normal(false, ata, atb);
    if (!(now < error * (1.0 - 1e-12)) || !SolveLinear(ata, atb, m))
    {
      error = std::min(error, now);
      break;
    }
    error = now;
    for (int i = 0; i < m; ++i)
    {
      fit.P[size_t(i)] += atb[size_t(i)];
    }
  }
  double sum = 0;
  for (size_t k = 0; k < n; ++k)
  {
    double u = 0, v = 0;
    if (!fit.Project(world[k], u, v))
    {
      return -1.0;
    }
    sum += std::pow(u - pixels[k].Getx(), 2) + std::pow(v - pixels[k].Gety(), 2);
  }
  return std::sqrt(sum / double(n));
}

// The ray of projector pixel (u, v): its origin and direction in world
// units, forward where the fit's depth grows.
bool RayOf(PinHoleFit const &fit, double const u, double const v, Vector3 &origin,
           Vector3 &direction)
{
  std::array<double, 11> const &P = fit.P;
  double const un = (u - fit.Pu) / fit.Ps;
  double const vn = (v - fit.Pv) / fit.Ps;
  // M a = w (un, vn, 1) - p4 at w = 0 (the centre) and its derivative in w.
  double const m[3][3] = {{P[0], P[1], P[2]}, {P[4], P[5], P[6]}, {P[8], P[9], P[10]}};
  double const det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (!(std::fabs(det) > 1e-300))
  {
    return false;
  }
  auto solve = [&](double const b0, double const b1, double const b2)
  {
    double const x =
        (b0 * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (b1 * m[2][2] - m[1][2] * b2) +
         m[0][2] * (b1 * m[2][1] - m[1][1] * b2)) /
        det;
    double const y =
        (m[0][0] * (b1 * m[2][2] - m[1][2] * b2) - b0 * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * b2 - b1 * m[2][0])) /
        det;
    double const z =
        (m[0][0] * (m[1][1] * b2 - b1 * m[2][1]) - m[0][1] * (m[1][0] * b2 - b1 * m[2][0]) +
         b0 * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
        det;
    return Vector3(x, y, z);
  };
  Vector3 const centre = solve(-P[3], -P[7], -1.0);
  Vector3 const along = solve(un, vn, 1.0);
  origin = Vector3(fit.Wx + fit.Ws * centre.Getx(), fit.Wy + fit.Ws * centre.Gety(),
                   fit.Wz + fit.Ws * centre.Getz());
  direction = along * fit.Ws;
  return true;
}
} // namespace

ContinueCorrespondencesOnScreen::Outcome ContinueCorrespondencesOnScreen::Continue(
    RectilinearGrid const &grid, DataArray<Vector2> const &spots,
    DataArray<float> const *confidences, RectilinearConnectivityTriangleMesh const &mesh,
    DataArray<Vector2> &correspondences, Models const &models, bool const &everywhere)
{
  Outcome outcome;
  int const nx = grid.GetNumx();
  int const ny = grid.GetNumy();
  int const nodes = mesh.GetNumPoints();
  if (nx < 2 || ny < 2 || int(spots.GetNumElements()) < nx * ny ||
      int(correspondences.GetNumElements()) != nodes || !models.CameraRay || !models.Hit ||
      !models.WorldToPixel)
  {
    return outcome;
  }
  // The spots on the screen.
  std::vector<bool> measured(size_t(nx * ny), false);
  std::vector<Vector2> input, pixel;
  std::vector<Vector3> world;
  for (int k = 0; k < nx * ny; ++k)
  {
    Vector2 const m = spots.GetDataPointer()[k];
    if (!m.IsInitialized() || (confidences && k < int(confidences->GetNumElements()) &&
                               !(confidences->GetDataPointer()[k] > 0.0f)))
    {
      continue;
    }
    Vector3 origin, direction, w;
    if (!models.CameraRay(m.Getx(), m.Gety(), origin, direction) ||
        !models.Hit(origin, direction, w))
    {
      continue;
    }
    measured[size_t(k)] = true;
    world.push_back(w);
    input.emplace_back(grid.GetPointx(k % nx), grid.GetPointy(k / nx));
    pixel.push_back(m);
  }
  outcome.Spots = int(world.size());
  PinHoleFit fit;
  outcome.FitRms = FitPinHole(world, input, fit);
  if (!(outcome.FitRms >= 0.0) || outcome.FitRms > MaxFitRms)
  {
    return outcome;
  }
  // The camera pixel the model gives projector pixel (u, v).
  auto modelled = [&](double const u, double const v, double &cu, double &cv)
  {
    Vector3 origin, direction, w;
    return RayOf(fit, u, v, origin, direction) && models.Hit(origin, direction, w) &&
           models.WorldToPixel(w, cu, cv);
  };
  // Each spot's miss of the model in the camera picture: the continuation
  // starts where the measured correspondences end.
  std::vector<double> missU(world.size(), 0.0), missV(world.size(), 0.0);
  for (size_t k = 0; k < world.size(); ++k)
  {
    double u = 0, v = 0;
    if (modelled(input[k].Getx(), input[k].Gety(), u, v))
    {
      missU[k] = pixel[k].Getx() - u;
      missV[k] = pixel[k].Gety() - v;
    }
  }
  float const spacingx = grid.GetSpacex();
  float const spacingy = grid.GetSpacey();
  double const spread = std::max(std::fabs(spacingx), std::fabs(spacingy));
  Vector2 *out = correspondences.GetDataPointer();
  for (int n = 0; n < nodes; ++n)
  {
    Vector2 const q = mesh.GetPoint(n);
    double const fi = (q.Getx() - grid.GetOffsetx()) / spacingx;
    double const fj = (q.Gety() - grid.GetOffsety()) / spacingy;
    bool supported = false;
    if (fi >= -1e-4 && fi <= nx - 1 + 1e-4 && fj >= -1e-4 && fj <= ny - 1 + 1e-4)
    {
      int const i = std::min(std::max(int(std::floor(fi)), 0), nx - 2);
      int const j = std::min(std::max(int(std::floor(fj)), 0), ny - 2);
      supported = measured[size_t(j * nx + i)] && measured[size_t(j * nx + i + 1)] &&
                  measured[size_t((j + 1) * nx + i)] && measured[size_t((j + 1) * nx + i + 1)];
    }
    double u = 0, v = 0;
    if ((supported && !everywhere) || !modelled(q.Getx(), q.Gety(), u, v))
    {
      continue;
    }
    // The misses of the spots about the node, the nearest weighing most.
    double closest = std::numeric_limits<double>::infinity();
    for (Vector2 const &p : input)
    {
      closest = std::min(closest, std::pow(double(q.Getx()) - p.Getx(), 2) +
                                      std::pow(double(q.Gety()) - p.Gety(), 2));
    }
    double weight = 0, mu = 0, mv = 0;
    for (size_t k = 0; k < input.size(); ++k)
    {
      double const d2 = std::pow(double(q.Getx()) - input[k].Getx(), 2) +
                        std::pow(double(q.Gety()) - input[k].Gety(), 2);
      double const w = std::exp(-(d2 - closest) / (spread * spread));
      weight += w;
      mu += w * missU[k];
      mv += w * missV[k];
    }
    out[n] = Vector2(float(u + mu / weight), float(v + mv / weight));
    ++outcome.Replaced;
  }
  outcome.Applied = true;
  return outcome;
}
} // namespace kvx
