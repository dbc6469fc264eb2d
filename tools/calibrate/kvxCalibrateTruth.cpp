#include "kvxCalibrateTruth.h"

#include "kvxClassInitializer.h"
#include "kvxControlPoints.h"
#include "kvxDirectoryInitializer.h"
#include "kvxMatrix3x3.h"
#include "kvxModeledQuaywardAWTScene.h"
#include "kvxModeledQuaywardAWTScreen.h"
#include "kvxOutputNumbers.h"
#include "kvxPinHoleProjection.h"
#include "kvxQuaywardAWTParameters.h"
#include "kvxSimulator3D.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSmartPointer.h"
#include "kvxVector3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <memory>
#include <random>

namespace kvx
{
namespace calibrate
{
namespace
{
// The rotation vector r (axis times angle) of rotation matrix R, in the form
// the Quayward fit rebuilds R from: R = cos a I + (1 - cos a) k k' + sin a [k]x.
Vector3 RotationVector(Matrix3x3 const &R)
{
  double const trace = R.GetElement(0, 0) + R.GetElement(1, 1) + R.GetElement(2, 2);
  double const angle = std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0));
  Vector3 axis(R.GetElement(2, 1) - R.GetElement(1, 2), R.GetElement(0, 2) - R.GetElement(2, 0),
               R.GetElement(1, 0) - R.GetElement(0, 1));
  double const s =
      std::sqrt(axis.Getx() * axis.Getx() + axis.Gety() * axis.Gety() + axis.Getz() * axis.Getz());
  if (s < 1e-12)
  {
    return Vector3(0, 0, 0);
  }
  return Vector3(axis.Getx() / s * angle, axis.Gety() / s * angle, axis.Getz() / s * angle);
}

// The largest difference between R and the rotation that vector r rebuilds.
double RebuildError(Matrix3x3 const &R, Vector3 const &r)
{
  double const angle = std::sqrt(r.Getx() * r.Getx() + r.Gety() * r.Gety() + r.Getz() * r.Getz());
  if (angle < 1e-12)
  {
    return 0.0;
  }
  auto rebuilt = MakeNew<Matrix3x3>();
  rebuilt->FillRotationAboutAxis(Vector3(r.Getx() / angle, r.Gety() / angle, r.Getz() / angle),
                                 angle);
  double worst = 0.0;
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      worst = std::max(worst, std::abs(rebuilt->GetElement(i, j) - R.GetElement(i, j)));
    }
  }
  return worst;
}

using Rotation = std::array<double, 9>;

double const Pi = 3.14159265358979323846;

Rotation Rows(Matrix3x3 const &R)
{
  Rotation out{};
  for (int i = 0; i < 9; ++i)
  {
    out[static_cast<size_t>(i)] = R.GetElement(i / 3, i % 3);
  }
  return out;
}

Rotation Product(Rotation const &a, Rotation const &b)
{
  Rotation out{};
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k)
      {
        sum += a[static_cast<size_t>(3 * r + k)] * b[static_cast<size_t>(3 * k + c)];
      }
      out[static_cast<size_t>(3 * r + c)] = sum;
    }
  }
  return out;
}

Rotation Transposed(Rotation const &a)
{
  Rotation out{};
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      out[static_cast<size_t>(3 * r + c)] = a[static_cast<size_t>(3 * c + r)];
    }
  }
  return out;
}

// The rotation that vector r (axis times angle) stands for, as the Quayward
// fit rebuilds it.
Rotation FromVector(Vector3 const &r)
{
  double const angle = std::sqrt(r.Getx() * r.Getx() + r.Gety() * r.Gety() + r.Getz() * r.Getz());
  auto m = MakeNew<Matrix3x3>();
  if (angle < 1e-15)
  {
    m->Identity();
  }
  else
  {
    m->FillRotationAboutAxis(Vector3(r.Getx() / angle, r.Gety() / angle, r.Getz() / angle), angle);
  }
  return Rows(*m);
}

// The angle of rotation a b^T, in degrees.
double AngleBetween(Rotation const &a, Rotation const &b)
{
  Rotation const d = Product(a, Transposed(b));
  return std::acos(std::clamp((d[0] + d[4] + d[8] - 1.0) / 2.0, -1.0, 1.0)) * 180.0 / Pi;
}

// The optical centre of x_camera = R x + t.
std::array<double, 3> Centre(Rotation const &R, Vector3 const &t)
{
  double const v[3] = {t.Getx(), t.Gety(), t.Getz()};
  std::array<double, 3> c{};
  for (int i = 0; i < 3; ++i)
  {
    c[static_cast<size_t>(i)] =
        -(R[static_cast<size_t>(i)] * v[0] + R[static_cast<size_t>(3 + i)] * v[1] +
          R[static_cast<size_t>(6 + i)] * v[2]);
  }
  return c;
}

double Length(std::array<double, 3> const &v)
{
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A fixed pseudo-random unit vector per camera, purpose and set: the
// standard engine's numbers are the same on every platform.
std::array<double, 3> Direction(int const &camera, int const &purpose, int const &set)
{
  std::mt19937 engine(static_cast<uint32_t>(1000 * purpose + camera + 1 + 10007 * set));
  double const z = 2.0 * (engine() / 4294967296.0) - 1.0;
  double const phi = 2.0 * Pi * (engine() / 4294967296.0);
  double const r = std::sqrt(std::max(0.0, 1.0 - z * z));
  return {{r * std::cos(phi), r * std::sin(phi), z}};
}

// How many of the screen-mesh points lit by the projector the camera sees,
// of how many the projector lights.
struct Coverage
{
  int Seen = 0;
  int Lit = 0;
};

// The share of a projector's picture on the screen that a camera must see to
// measure its spots: the grid extension tolerates a few lost at an edge.
double const MostOfIt = 0.9;

Coverage Cover(TriangleMesh const &mesh, ModeledScreen const &screen, PinHoleProjection const &from,
               int const &width, int const &height, PinHoleProjection const &to)
{
  Coverage coverage;
  for (int k = 0; k < mesh.GetNumPoints(); ++k)
  {
    Vector3 const x = screen.ScreenCoordinatesTo3D(mesh.GetPoint(k));
    if (x.Getx() == Vector3::Undefined)
    {
      continue;
    }
    double u = -1.0;
    double v = -1.0;
    if (!from.GetPixel(x, u, v) || u < 0 || v < 0 || u > width - 1 || v > height - 1)
    {
      continue;
    }
    ++coverage.Lit;
    if (to.GetPixel(x, u, v) && u >= 0 && v >= 0 && u <= ModeledQuaywardAWTScene::CameraWidth - 1 &&
        v <= ModeledQuaywardAWTScene::CameraHeight - 1)
    {
      ++coverage.Seen;
    }
  }
  return coverage;
}

Simulator3D const *TheSimulator()
{
  return dynamic_cast<Simulator3D const *>(SimulatorCameraGroup::GetSimulator());
}
} // namespace

bool Truth::CameraPixel(int const &projector, int const &camera, Vector2 const &p,
                        Vector2 &pixel) const
{
  Simulator3D const *simulator = TheSimulator();
  return simulator && simulator->MapProjectorPixelToCamera(projector, camera, p, pixel);
}

Truth::Guess Truth::GuessSettings()
{
  Guess guess;
  ClassInitializer::Get("SimulatedGuessAngle", guess.Angle, GuessAngle, 0.0, 90.0);
  ClassInitializer::Get("SimulatedGuessDistanceShare", guess.DistanceShare, GuessDistanceShare, 0.0,
                        1.0);
  ClassInitializer::Get("SimulatedGuessDirection", guess.Direction, 0, 0, 1000);
  return guess;
}

bool Truth::WriteCameraFiles(int const &cameras, std::string &problem)
{
  std::string const config = DirectoryInitializer::GetConfigDirectoryName();
  // The four fiducials of the Quayward screen, as the fit pairs them with
  // the control points: (-A, C, 0), (0, C, -A), (A, C, 0), (0, -B, 0).
  QuaywardAWTParameters const screen;
  double const A = screen.GetMajorRadius();
  double const B = screen.GetMinorRadius();
  double const C = screen.GetCrownHeight();
  Vector3 const fiducials[4] = {Vector3(-A, C, 0), Vector3(0, C, -A), Vector3(A, C, 0),
                                Vector3(0, -B, 0)};
  Guess const off = GuessSettings();
  std::ofstream guess(config + "QYAWTInitialGuess", std::ios::trunc);
  guess << std::setprecision(17);
  for (int c = 0; c < cameras; ++c)
  {
    auto pose = SmartPointer<PinHoleProjection>::Take(Simulator3D::CreateCameraPose(c));
    if (!pose || !pose->GetRotationMatrix())
    {
      problem = "the simulated scene has no camera " + std::to_string(c);
      return false;
    }
    auto points = MakeNew<ControlPoints>();
    points->SetNumx(4);
    points->SetNumy(1);
    points->Allocate();
    for (int k = 0; k < 4; ++k)
    {
      double u = -1.0;
      double v = -1.0;
      pose->GetPixel(fiducials[k], u, v);
      points->SetPoint(k) = Vector2(static_cast<float>(u), static_cast<float>(v));
    }
    std::string const file = config + "CameraSpaceControlPoints" + std::to_string(c);
    if (points->WriteToFile(file.c_str()) != 0)
    {
      problem = "cannot write " + file;
      return false;
    }
    // The guess an operator would give: the true pose turned and moved off
    // in a fixed direction.
    Rotation const exact = Rows(*pose->GetRotationMatrix());
    std::array<double, 3> const axis = Direction(c, 0, off.Direction);
    auto turn = MakeNew<Matrix3x3>();
    turn->FillRotationAboutAxis(Vector3(axis[0], axis[1], axis[2]), off.Angle * Pi / 180.0);
    Rotation const turned = Product(Rows(*turn), exact);
    std::array<double, 3> centre = Centre(exact, pose->GetTranslation());
    std::array<double, 3> const away = Direction(c, 1, off.Direction);
    double const moved = off.DistanceShare * Length(centre);
    for (int i = 0; i < 3; ++i)
    {
      centre[static_cast<size_t>(i)] += moved * away[static_cast<size_t>(i)];
    }
    Vector3 t;
    t.Setx(-(turned[0] * centre[0] + turned[1] * centre[1] + turned[2] * centre[2]));
    t.Sety(-(turned[3] * centre[0] + turned[4] * centre[1] + turned[5] * centre[2]));
    t.Setz(-(turned[6] * centre[0] + turned[7] * centre[1] + turned[8] * centre[2]));
    auto R = MakeNew<Matrix3x3>();
    R->Fill(turned.data());
    Vector3 r = RotationVector(*R);
    Vector3 const minus(-r.Getx(), -r.Gety(), -r.Getz());
    if (RebuildError(*R, minus) < RebuildError(*R, r))
    {
      r = minus;
    }
    guess << r.Getx() << "\n" << r.Gety() << "\n" << r.Getz() << "\n";
    guess << t.Getx() << "\n" << t.Gety() << "\n" << t.Getz() << "\n";
  }
  guess.close();
  if (!guess)
  {
    problem = "cannot write " + config + "QYAWTInitialGuess";
    return false;
  }
  return true;
}
bool Truth::PoseErrors(int const &cameras, std::vector<std::string> &lines)
{
  std::ifstream in(std::string(DirectoryInitializer::GetConfigDirectoryName()) +
                   "QYAWTPreviousSolve");
  std::vector<double> values;
  for (double v = 0.0; in >> v;)
  {
    values.push_back(v);
  }
  if (values.size() < 6 * static_cast<size_t>(cameras))
  {
    return false;
  }
  // The cameras some projector is measured by ("CameraUseArray": a count,
  // then one flag per projector and camera); without the file, all.
  std::vector<bool> measures(static_cast<size_t>(cameras), true);
  std::ifstream use(std::string(DirectoryInitializer::GetConfigDirectoryName()) + "CameraUseArray");
  if (int count = 0; use >> count && count > 0)
  {
    std::fill(measures.begin(), measures.end(), false);
    for (int k = 0, flag = 0; k < count && use >> flag; ++k)
    {
      if (flag != 0)
      {
        measures[static_cast<size_t>(k % cameras)] = true;
      }
    }
  }
  Guess const guess = GuessSettings();
  for (int c = 0; c < cameras; ++c)
  {
    auto pose = SmartPointer<PinHoleProjection>::Take(Simulator3D::CreateCameraPose(c));
    if (!pose || !pose->GetRotationMatrix())
    {
      return false;
    }
    double const *v = &values[6 * static_cast<size_t>(c)];
    Rotation const exact = Rows(*pose->GetRotationMatrix());
    Rotation const found = FromVector(Vector3(v[0], v[1], v[2]));
    std::array<double, 3> const a = Centre(exact, pose->GetTranslation());
    std::array<double, 3> const b = Centre(found, Vector3(v[3], v[4], v[5]));
    std::array<double, 3> const d = {{b[0] - a[0], b[1] - a[1], b[2] - a[2]}};
    char line[256];
    if (!measures[static_cast<size_t>(c)])
    {
      // No spot of a projector holds the pose of a camera that measures none.
      std::snprintf(line, sizeof(line),
                    "Truth, camera %d pose: not held by any spot (it measures no projector); "
                    "%.4f deg and %.4f %% of its distance off",
                    c, AngleBetween(found, exact), 100.0 * Length(d) / Length(a));
      lines.push_back(line);
      continue;
    }
    std::snprintf(line, sizeof(line),
                  "Truth, camera %d pose: %.4f deg and %.4f %% of its distance off (from a "
                  "guess %.1f deg and %.1f %% off)",
                  c, AngleBetween(found, exact), 100.0 * Length(d) / Length(a), guess.Angle,
                  100.0 * guess.DistanceShare);
    lines.push_back(line);
  }
  return true;
}

bool Truth::WriteCameraUseFile(int const &projectors, int const &width, int const &height,
                               int const &cameras, std::vector<std::string> &uses,
                               std::string &problem)
{
  auto screen = MakeNew<ModeledQuaywardAWTScreen>();
  screen->CreateScreenMesh();
  TriangleMesh const *mesh = screen->m_Mesh;
  if (!mesh || mesh->GetNumPoints() == 0)
  {
    problem = "the simulated screen has no mesh";
    return false;
  }
  std::vector<bool> flags;
  for (int p = 0; p < projectors; ++p)
  {
    auto projector = SmartPointer<PinHoleProjection>::Take(
        ModeledQuaywardAWTScene::CreateProjectorProjection(p, width, height));
    if (!projector)
    {
      problem = "the simulated scene has no projector " + std::to_string(p);
      return false;
    }
    std::vector<Coverage> seen;
    int best = 0;
    for (int c = 0; c < cameras; ++c)
    {
      auto camera = SmartPointer<PinHoleProjection>::Take(Simulator3D::CreateCameraPose(c));
      if (!camera)
      {
        problem = "the simulated scene has no camera " + std::to_string(c);
        return false;
      }
      seen.push_back(Cover(*mesh, *screen, *projector, width, height, *camera));
      best = std::max(best, seen.back().Seen);
    }
    std::string line = "projector " + std::to_string(p) + ":";
    for (int c = 0; c < cameras; ++c)
    {
      Coverage const &k = seen[static_cast<size_t>(c)];
      // Nearly all of the projector's picture on the screen, or else the
      // camera that sees most of it.
      bool const use = k.Lit > 0 && k.Seen > 0 &&
                       (k.Seen >= MostOfIt * k.Lit || (best < MostOfIt * k.Lit && k.Seen == best));
      flags.push_back(use);
      if (use)
      {
        line += " camera " + std::to_string(c) + " (" +
                std::to_string(static_cast<int>(100.0 * k.Seen / k.Lit)) + "%)";
      }
    }
    uses.push_back(line);
  }
  std::string const file =
      std::string(DirectoryInitializer::GetConfigDirectoryName()) + "CameraUseArray";
  std::unique_ptr<bool[]> values(new bool[flags.size()]);
  std::copy(flags.begin(), flags.end(), values.get());
  if (OutputNumbers::OutputBoolFile(file.c_str(), values.get(), static_cast<int>(flags.size())) !=
      0)
  {
    problem = "cannot write " + file;
    return false;
  }
  return true;
}
} // namespace calibrate
} // namespace kvx
