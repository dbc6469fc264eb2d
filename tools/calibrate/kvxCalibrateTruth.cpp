#include "kvxCalibrateTruth.h"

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
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <memory>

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
    Matrix3x3 const &R = *pose->GetRotationMatrix();
    Vector3 r = RotationVector(R);
    Vector3 const minus(-r.Getx(), -r.Gety(), -r.Getz());
    if (RebuildError(R, minus) < RebuildError(R, r))
    {
      r = minus;
    }
    Vector3 const t = pose->GetTranslation();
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
