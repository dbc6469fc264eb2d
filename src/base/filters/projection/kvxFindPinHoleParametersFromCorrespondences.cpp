#include "kvxFindPinHoleParametersFromCorrespondences.h"

#include "kvxDirectoryInitializer.h"
#include "kvxDrawCorrespondenceAgreement.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindKeystoneParameters.h"
#include "kvxFindProjectionParameters.h"
#include "kvxGaussNewtonNonlinearMinimizer.h"
#include "kvxImageWriter.h"
#include "kvxQuaternion.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace kvx
{
namespace
{
bool IsUsable(Vector2 const &c, Vector3 const &w)
{
  return c.IsInitialized() && w.IsInitialized();
}
} // namespace

FindPinHoleParametersFromCorrespondences::FindPinHoleParametersFromCorrespondences()
    : m_PinHoleProjection(PinHoleProjection::New())
{
}

FindPinHoleParametersFromCorrespondences::~FindPinHoleParametersFromCorrespondences()
{
  ReleaseCountedObject(m_CameraPoints);
  ReleaseCountedObject(m_WorldPoints);
  ReleaseCountedObject(m_PinHoleProjection);
  ReleaseCountedObject(m_Steps);
}

unsigned FindPinHoleParametersFromCorrespondences::NumPairs() const
{
  if (!m_CameraPoints || !m_WorldPoints || !m_CameraPoints->GetDataPointer() ||
      !m_WorldPoints->GetDataPointer())
  {
    return 0;
  }
  return std::min(m_CameraPoints->GetNumElements(), m_WorldPoints->GetNumElements());
}

int FindPinHoleParametersFromCorrespondences::GetNumCorrespondences() const
{
  unsigned const n = this->NumPairs();
  int count = 0;
  for (unsigned i = 0; i < n; ++i)
  {
    if (IsUsable((*m_CameraPoints)[i], (*m_WorldPoints)[i]))
    {
      ++count;
    }
  }
  return count;
}

int FindPinHoleParametersFromCorrespondences::GetNumPossibleCorrespondences() const
{
  return m_CameraPoints ? static_cast<int>(m_CameraPoints->GetNumElements()) : 0;
}

void FindPinHoleParametersFromCorrespondences::GetOutputParameters(double *out,
                                                                   int const &size) const
{
  int const n = m_AllowCenterToChange ? 9 : 7;
  if (size < n)
  {
    kvxErrorAtLineMacro(146, << "Need more space for parameters");
  }
  int const count = std::min(size, n);
  for (int i = 0; i < count; ++i)
  {
    out[i] = m_Parameters[i];
  }
}

void FindPinHoleParametersFromCorrespondences::DrawPoint(Data2D<unsigned char, 3> *image,
                                                         Vector2 const &p,
                                                         unsigned char const *colour)
{
  double const fx = std::floor(static_cast<double>(p.Getx()) + 0.5);
  double const fy = std::floor(static_cast<double>(p.Gety()) + 0.5);
  // Written so that not-a-number positions fail too.
  if (!(fx >= 0.0 && fx < image->GetWidth() && fy >= 0.0 && fy < image->GetHeight()))
  {
    return;
  }
  int const x = static_cast<int>(fx);
  int const y = static_cast<int>(fy);
  image->DrawLine(colour, x - 3, y, x + 3, y);
  image->DrawLine(colour, x, y - 3, x, y + 3);
}

void FindPinHoleParametersFromCorrespondences::FindAcceptableFocalLengthRange()
{
  double const f = m_PinHoleProjection->GetFocalLengthInPixels();
  kvxMessageAtLineMacro(162, << "input focal length " << f);
  if (m_FocalSearchRange[0] < 0.0 || m_FocalSearchRange[1] < 0.0)
  {
    double const cx = m_PinHoleProjection->GetCenterX();
    if (f < 0.0)
    {
      m_FocalSearchRange[0] = 0.5 * cx;
      m_FocalSearchRange[1] = 6.0 * cx;
    }
    else
    {
      m_FocalSearchRange[0] = 0.7 * f;
      m_FocalSearchRange[1] = 1.3 * f;
    }
  }
}

bool FindPinHoleParametersFromCorrespondences::ArePointsInAPlane(Vector3 const *points,
                                                                 int const &n)
{
  if (n < 4)
  {
    return true;
  }
  Vector3 const &p0 = points[0];
  Vector3 d0 = points[1] - p0;
  d0.Normalize();
  int i = 2;
  Vector3 d1;
  bool haveSecond = false;
  for (; i < n; ++i)
  {
    Vector3 const v = points[i] - p0;
    double const along = v.Dot(d0);
    if (v.MagnitudeSquared() - along * along > 0.001)
    {
      d1 = v - d0 * along;
      d1.Normalize();
      haveSecond = true;
      ++i;
      break;
    }
  }
  if (!haveSecond)
  {
    return true;
  }
  for (; i < n; ++i)
  {
    Vector3 const v = points[i] - p0;
    double const a = v.Dot(d0);
    double const b = v.Dot(d1);
    if (v.MagnitudeSquared() - a * a - b * b > 0.001)
    {
      kvxMessageAtLineMacro(352, << "offending point num " << i << " " << points[i]);
      return false;
    }
  }
  return true;
}

bool FindPinHoleParametersFromCorrespondences::AreCornerPointsInAPlane(int const &k,
                                                                       int const &r) const
{
  int const index[4] = {0, k - 1, k * (r - 1), k * r - 1};
  Vector3 corners[4];
  for (int i = 0; i < 4; ++i)
  {
    corners[i] = (*m_WorldPoints)[static_cast<size_t>(index[i])];
  }
  return ArePointsInAPlane(corners, 4);
}

int FindPinHoleParametersFromCorrespondences::GetCornerPoints(int const &k, int const &r,
                                                              OrderedQuadrilateral &quad,
                                                              Vector3 *corners) const
{
  int const a = k * (r - 1);
  int c = -1;
  int e = -1;
  if (a + k <= static_cast<int>(this->NumPairs()))
  {
    for (int i = 0; i < k; ++i)
    {
      if (IsUsable((*m_CameraPoints)[i], (*m_WorldPoints)[i]) &&
          IsUsable((*m_CameraPoints)[a + i], (*m_WorldPoints)[a + i]))
      {
        if (c < 0)
        {
          c = i;
        }
        e = i;
      }
    }
  }
  if (c < 0 || c >= e)
  {
    return kvxCustomErrorMacro(
        KVX_INVALID_PARAMETERS,
        "Each camera must see the entirety of two column of control points. Please move the "
        "cameras or add more control points to make that happen.");
  }
  int const index[4] = {c, e, a + c, a + e};
  for (int i = 0; i < 4; ++i)
  {
    quad.SetPoint(i, (*m_CameraPoints)[index[i]]);
    corners[i] = (*m_WorldPoints)[index[i]];
  }
  return KVX_SUCCESS;
}

void FindPinHoleParametersFromCorrespondences::FindRotationToZPlane(Vector3 const *points,
                                                                    Matrix3x3 *rotation,
                                                                    Vector3 &offset)
{
  offset = points[0] * -1.0;
  Vector3 n = (points[1] - points[0]).Cross(points[2] - points[0]);
  n.Normalize();
  rotation->Identity();
  if (std::fabs(n.Getz() - 1.0) < 0.001)
  {
    return;
  }
  if (std::fabs(n.Getz() + 1.0) < 0.001)
  {
    // A plane facing away: a half turn about x takes its normal onto z.
    double const e[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    rotation->Fill(e);
    return;
  }
  Vector3 axis = Vector3(0.0, 0.0, 1.0).Cross(n);
  axis.Normalize();
  double const theta = std::acos(n.Getz());
  double a[3];
  axis.Get3VecInArray(a);
  auto q = MakeNew<Quaternion>();
  double r[3][3];
  auto fill = [&](double angle)
  {
    q->SetFromAngleAndVector(angle, a);
    q->FormRotationMatrix(r);
  };
  fill(-theta);
  double const nc[3] = {n.Getx(), n.Gety(), n.Getz()};
  for (int j = 0; j < 3; ++j)
  {
    if (std::fabs(r[2][j] - nc[j]) > 0.01)
    {
      fill(theta);
      break;
    }
  }
  rotation->Fill(&r[0][0]);
}

int FindPinHoleParametersFromCorrespondences::DoInPlaneRectangleHeuristicSolver(
    OrderedQuadrilateral const &quad, Vector3 const *corners)
{
  auto planeRotation = MakeNew<Matrix3x3>();
  auto finder = MakeNew<FindKeystoneParameters>();
  if (!planeRotation || !finder)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  Vector3 offset;
  FindRotationToZPlane(corners, planeRotation, offset);
  PinHoleProjection *camera = m_PinHoleProjection;
  finder->SetRatio(1.0f);
  finder->SetKnownFocalLength(static_cast<float>(camera->GetFocalLengthInPixels()));
  finder->SetProjectedCameraCorner(quad);
  finder->SetResetPoints(false);
  FourPointKeystoneWarp *warp = finder->GetWarp();
  warp->SetCenterX(camera->GetCenterX());
  warp->SetCenterY(camera->GetCenterY());
  for (int i = 0; i < 4; ++i)
  {
    Vector3 plane;
    planeRotation->MultiplyVector3(corners[i] + offset, plane);
    warp->DangerousSetRectPoints().SetPoint(
        i, Vector2(static_cast<float>(plane.Getx()), static_cast<float>(plane.Gety())));
  }
  finder->Update();
  warp->GetParameters(m_Parameters);
  camera->SetParameters(m_Parameters, false);
  m_Parameters[7] = camera->GetCenterX();
  m_Parameters[8] = camera->GetCenterY();
  // The pose relative to the plane's coordinates, carried to the world's:
  // R = Rc Rp, t = tc + R offset.
  auto r = MakeNew<Matrix3x3>();
  Matrix3x3::Multiply3x3Slow(camera->GetRotationMatrix(), planeRotation.Get(), r.Get());
  Vector3 ro;
  r->MultiplyVector3(offset, ro);
  m_Parameters[3] += ro.Getx();
  m_Parameters[4] += ro.Gety();
  m_Parameters[5] += ro.Getz();
  r->MatrixToQuaternion(m_Parameters);
  camera->SetParameters(m_Parameters, false);
  bool euler = false;
  camera->GetParameters(m_Parameters, euler);
  return this->ChangeParametersFromQuaternionToDesired();
}

int FindPinHoleParametersFromCorrespondences::DoGenericHeuristicSolver()
{
  auto estimator = MakeNew<FindProjectionParameters>();
  if (!estimator)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  estimator->SetCameraPoints(m_CameraPoints);
  estimator->SetWorldPoints(m_WorldPoints);
  if (int const err = estimator->Update())
  {
    return err;
  }
  PinHoleProjection *camera = m_PinHoleProjection;
  Matrix3x3 const *k = estimator->GetIntrinsicMatrix();
  estimator->GetRotationMatrix()->MatrixToQuaternion(m_Parameters);
  Vector3 const t = estimator->GetCameraTranslation();
  m_Parameters[3] = t.Getx();
  m_Parameters[4] = t.Gety();
  m_Parameters[5] = t.Getz();
  m_Parameters[6] = std::sqrt(k->GetElement(1, 1) * k->GetElement(0, 0));
  if (m_AllowCenterToChange)
  {
    m_Parameters[7] = k->GetElement(0, 2);
    m_Parameters[8] = k->GetElement(1, 2);
  }
  else
  {
    m_Parameters[7] = camera->GetCenterX();
    m_Parameters[8] = camera->GetCenterY();
  }
  estimator->CalculateSquaredError();
  estimator->Visualize(static_cast<int>(std::floor(2.0 * camera->GetCenterX() + 1.0 + 0.5)),
                       static_cast<int>(std::floor(2.0 * camera->GetCenterY() + 1.0 + 0.5)));
  estimator.Reset();
  camera->SetParameters(m_Parameters, false);
  camera->SetCenterX(m_Parameters[7]);
  camera->SetCenterY(m_Parameters[8]);
  this->CalculateSquaredError();
  return this->ChangeParametersFromQuaternionToDesired();
}

int FindPinHoleParametersFromCorrespondences::ChangeParametersFromQuaternionToDesired()
{
  PinHoleProjection *camera = m_PinHoleProjection;
  camera->SetParameters(m_Parameters, false);
  if (m_DescriptionType != FindRotationDescription::EulerAngles)
  {
    return KVX_SUCCESS;
  }
  auto description = MakeNew<FindRotationDescription>();
  if (!description)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  description->SetDescriptionType(FindRotationDescription::EulerAngles);
  description->SetInputRotationMatrix(camera->GetRotationMatrix());
  int const result = description->Update();
  if (result == KVX_SUCCESS)
  {
    description->GetOutputParameters(m_Parameters);
    camera->SetParameters(m_Parameters, true);
  }
  return result;
}

void FindPinHoleParametersFromCorrespondences::SetPinHoleState(double const *p)
{
  m_PinHoleProjection->SetParameters(p, m_DescriptionType == FindRotationDescription::EulerAngles);
  if (m_AllowCenterToChange)
  {
    m_PinHoleProjection->SetCenterX(p[7]);
    m_PinHoleProjection->SetCenterY(p[8]);
  }
}

int FindPinHoleParametersFromCorrespondences::NumRefinedParameters() const
{
  if (m_AllowCenterToChange)
  {
    return 9;
  }
  return m_DoIterativeRefinementOfFocalLength ? 7 : 6;
}

int FindPinHoleParametersFromCorrespondences::IterativeRefineEstimate()
{
  int const p = this->NumRefinedParameters();
  int const n = this->GetNumCorrespondences();
  if (2 * n < p)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Not Enough correspondences to run iterative solver");
  }
  if (!m_Steps)
  {
    m_Steps = DataArray<double>::New();
    if (!m_Steps)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
  }
  m_Steps->SetNumElements(static_cast<unsigned>(p));
  if (int const err = m_Steps->Allocate())
  {
    return err;
  }
  m_Steps->Fill(0.00001);
  auto solver =
      SmartPointer<GaussNewtonNonlinearMinimizer>::Take(GaussNewtonNonlinearMinimizer::New());
  if (!solver)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  solver->SetNumEquations(2 * n);
  solver->SetNumParameters(p);
  solver->SetMaxIterations(100);
  solver->SetInitializeGuessCommandAndData(&FindPinHoleParametersFromCorrespondences::InitParam,
                                           this);
  solver->SetCalculateErrorCommandAndData(&FindPinHoleParametersFromCorrespondences::CalculateError,
                                          this);
  solver->SetCalculateGradientCommandAndData(
      &FindPinHoleParametersFromCorrespondences::CalculateGradient, this);
  int const result = solver->Update();
  if (result == KVX_SUCCESS)
  {
    for (int i = 0; i < p; ++i)
    {
      m_Parameters[i] = (*solver->GetParameters())[i];
    }
  }
  this->SetPinHoleState(m_Parameters);
  return result;
}

int FindPinHoleParametersFromCorrespondences::InitParam(void *self, DataArray<double> &parameters)
{
  return static_cast<FindPinHoleParametersFromCorrespondences *>(self)->InitParam(parameters);
}

int FindPinHoleParametersFromCorrespondences::CalculateError(void *self,
                                                             DataArray<double> const &parameters,
                                                             DataArray<double> &errors)
{
  return static_cast<FindPinHoleParametersFromCorrespondences *>(self)->CalculateError(parameters,
                                                                                       errors);
}

int FindPinHoleParametersFromCorrespondences::CalculateGradient(void *self,
                                                                DataArray<double> const &parameters,
                                                                Data2D<double, 1> &gradient)
{
  return static_cast<FindPinHoleParametersFromCorrespondences *>(self)->CalculateGradient(
      parameters, gradient);
}

int FindPinHoleParametersFromCorrespondences::InitParam(DataArray<double> &parameters)
{
  int const p = this->NumRefinedParameters();
  for (int i = 0; i < p; ++i)
  {
    parameters[i] = m_Parameters[i];
  }
  return KVX_SUCCESS;
}

int FindPinHoleParametersFromCorrespondences::CalculateError(DataArray<double> const &parameters,
                                                             DataArray<double> &errors)
{
  int const p = this->NumRefinedParameters();
  double values[9];
  std::copy_n(m_Parameters, 9, values);
  std::copy_n(parameters.GetDataPointer(), p, values);
  if (!m_DoIterativeRefinementOfFocalLength)
  {
    values[6] = m_Parameters[6];
  }
  PinHoleProjection *camera = m_PinHoleProjection;
  camera->SetParameters(values, m_DescriptionType == FindRotationDescription::EulerAngles);
  if (m_AllowCenterToChange)
  {
    camera->SetCenterX(values[7]);
    camera->SetCenterY(values[8]);
  }
  unsigned const n = this->NumPairs();
  int e = 0;
  for (unsigned i = 0; i < n; ++i)
  {
    Vector2 const &c = (*m_CameraPoints)[i];
    Vector3 const &w = (*m_WorldPoints)[i];
    if (!IsUsable(c, w))
    {
      continue;
    }
    double u = 0.0;
    double v = 0.0;
    camera->GetPixelHelper(w, u, v, camera->GetFocalLengthInPixels(), camera->GetCenterX(),
                           camera->GetCenterY());
    errors[e++] = c.Getx() - u;
    errors[e++] = c.Gety() - v;
  }
  return KVX_SUCCESS;
}

int FindPinHoleParametersFromCorrespondences::CalculateGradient(DataArray<double> const &parameters,
                                                                Data2D<double, 1> &gradient)
{
  return Solver::EstimateSymmetricGradient(
      parameters, gradient, *m_Steps, &FindPinHoleParametersFromCorrespondences::CalculateError,
      this);
}

double FindPinHoleParametersFromCorrespondences::CalculateSquaredError() const
{
  unsigned const n = this->NumPairs();
  double sum = 0.0;
  int count = 0;
  for (unsigned i = 0; i < n; ++i)
  {
    Vector2 const &c = (*m_CameraPoints)[i];
    Vector3 const &w = (*m_WorldPoints)[i];
    if (!IsUsable(c, w))
    {
      continue;
    }
    double u = 0.0;
    double v = 0.0;
    m_PinHoleProjection->GetPixel(w, u, v);
    double const du = u - c.Getx();
    double const dv = v - c.Gety();
    sum += du * du + dv * dv;
    ++count;
  }
  kvxMessageAtLineMacro(961, << "Total squared error " << sum);
  kvxMessageAtLineMacro(962, << "Total squared error per point " << (count ? sum / count : 0.0));
  return sum;
}

void FindPinHoleParametersFromCorrespondences::Visualize(int const &width, int const &height,
                                                         int const &pass) const
{
  if (width <= 0 || height <= 0)
  {
    kvxWarningMacro(<< "No agreement picture for a camera of " << width << " x " << height);
    return;
  }
  auto picture = DrawCorrespondenceAgreement(width, height, m_CameraPoints, m_WorldPoints,
                                             [this](Vector3 const &w, double &u, double &v)
                                             { m_PinHoleProjection->GetPixel(w, u, v); });
  if (!picture)
  {
    return;
  }
  unsigned const numWorld = m_WorldPoints ? m_WorldPoints->GetNumElements() : 0;
  char name[96];
  std::snprintf(name, sizeof(name), "CorrespondencesAgreement%d-%d-pass%d.tif",
                m_PinHoleIdentifierForDebugging, static_cast<int>(numWorld), pass);
  std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
  ImageWriter::Write(file.c_str(), picture.Get());
}

int FindPinHoleParametersFromCorrespondences::Update()
{
  PinHoleProjection *camera = m_PinHoleProjection;
  if (!camera || !m_CameraPoints || !m_WorldPoints)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Camera, camera points and world points must be set");
  }
  int const width = static_cast<int>(2.0 * camera->GetCenterX() + 1.0);
  int const height = static_cast<int>(2.0 * camera->GetCenterY() + 1.0);
  this->FindAcceptableFocalLengthRange();
  int const n = this->GetNumCorrespondences();
  int const m = this->GetNumPossibleCorrespondences();
  int const setup = static_cast<int>(m_SetupType);
  if (setup == FourPointsInAPlane || setup == TwoRowsOfPoints || setup == TwoRowsOfPointsUnchecked)
  {
    if (setup == FourPointsInAPlane)
    {
      // The plane test reads the first four world points.
      if (this->NumPairs() >= 4 && !this->AreCornerPointsInAPlane(2, 2))
      {
        return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Expected points in a plane");
      }
      if (n != 4)
      {
        return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Expected 4 Correspondences");
      }
    }
    if (setup != TwoRowsOfPointsUnchecked)
    {
      if (m % 2 != 0)
      {
        return kvxCustomErrorMacro(
            KVX_INVALID_PARAMETERS,
            "Expected even number of correspondences -- 2 rows worth of them");
      }
      if (n < 4)
      {
        return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                   "Not enough correspondences. Need at least 4");
      }
    }
    OrderedQuadrilateral quad;
    Vector3 corners[4];
    if (int const err = this->GetCornerPoints(m / 2, 2, quad, corners))
    {
      return err;
    }
    if (!ArePointsInAPlane(corners, 4))
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Expected points in a plane");
    }
    if (int const err = this->DoInPlaneRectangleHeuristicSolver(quad, corners))
    {
      return err;
    }
  }
  else
  {
    if (n < 6)
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Unknown Correspondence Configuration");
    }
    if (int const err = this->DoGenericHeuristicSolver())
    {
      return err;
    }
  }
  int pass = 0;
  int result = KVX_SUCCESS;
  if (m_DoIterativeRefinement)
  {
    this->SetPinHoleState(m_Parameters);
    this->Visualize(width, height, 0);
    pass = 1;
    result = this->IterativeRefineEstimate();
  }
  kvxMessageAtLineMacro(151, << "Done");
  this->SetPinHoleState(m_Parameters);
  this->Visualize(width, height, pass);
  return result;
}

int FindPinHoleParametersFromCorrespondences::GetCameraPoint(Vector3 const &x, double &u,
                                                             double &v) const
{
  PinHoleProjection const *camera = m_PinHoleProjection;
  return camera->GetPixelHelper(x, u, v, camera->GetFocalLengthInPixels(), camera->GetCenterX(),
                                camera->GetCenterY());
}

int FindPinHoleParametersFromCorrespondences::DoInPlaneHeuristicSolver()
{
  int const n = this->GetNumCorrespondences();
  if (n < 4 || static_cast<unsigned>(n) != m_CameraPoints->GetNumElements() ||
      static_cast<unsigned>(n) != m_WorldPoints->GetNumElements())
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Undefined correspondences; Unable to handle them.");
  }
  Vector2 plane[4];
  for (int i = 0; i < 4; ++i)
  {
    Vector3 const &w = (*m_WorldPoints)[i];
    plane[i] = Vector2(static_cast<float>(w.Getx()), static_cast<float>(w.Gety()));
  }
  double z[8];
  FindKeystoneParameters::ArbitraryMatrixGuess(m_CameraPoints->GetDataPointer(), plane,
                                               m_PinHoleProjection->GetCenterX(),
                                               m_PinHoleProjection->GetCenterY(), z);
  kvxErrorAtLineMacro(472, << "Not implemented yet...");
  return KVX_NOT_IMPLEMENTED;
}

double FindPinHoleParametersFromCorrespondences::GetMetric(PinHoleProjection const *camera,
                                                           DataArray<Vector3> const *worldPoints,
                                                           DataArray<Vector2> const *cameraPoints)
{
  unsigned const n = std::min(worldPoints->GetNumElements(), cameraPoints->GetNumElements());
  double sum = 0.0;
  for (unsigned i = 0; i < n; ++i)
  {
    double u = 0.0;
    double v = 0.0;
    camera->GetPixel((*worldPoints)[i], u, v);
    double const du = u - (*cameraPoints)[i].Getx();
    double const dv = v - (*cameraPoints)[i].Gety();
    double const d2 = du * du + dv * dv;
    kvxMessageAtLineMacro(865, << "Dist:" << std::sqrt(d2));
    sum += d2;
  }
  kvxMessageAtLineMacro(868, << "Metric: " << sum);
  return sum;
}

void FindPinHoleParametersFromCorrespondences::FindTranslation(Vector2 const *cameraPoints,
                                                               Vector2 const *planePoints,
                                                               double const &cx, double const &cy,
                                                               double const (*rotation)[3],
                                                               double const &f, double *out)
{
  FindKeystoneParameters::InitializeTranslationKnownRatio(
      cameraPoints, planePoints, cx, cy, rotation[0][0], rotation[1][0], rotation[2][0],
      rotation[0][1], rotation[1][1], rotation[2][1], f, out[3], out[4], out[5]);
  out[6] = f;
}

void FindPinHoleParametersFromCorrespondences::ChooseFocalLength(
    double const &low, double const &high, int const &steps, PinHoleProjection *camera,
    double *parameters, DataArray<Vector2> const *cameraPoints, Vector2 const *planePoints,
    DataArray<Vector3> const *worldPoints)
{
  double best = GetMetric(camera, worldPoints, cameraPoints);
  double bestFocal = parameters[6];
  double rotation[3][3];
  Matrix3x3::FillRotationFromQuaternion(parameters, rotation);
  Vector2 const *corners = cameraPoints->GetDataPointer();
  double const cx = camera->GetCenterX();
  double const cy = camera->GetCenterY();
  for (int i = 0; i < steps; ++i)
  {
    double const f = low + (static_cast<double>(i) / steps) * (high - low);
    double trial[7];
    std::copy_n(parameters, 7, trial);
    FindTranslation(corners, planePoints, cx, cy, rotation, f, trial);
    camera->SetParameters(trial, false);
    double const metric = GetMetric(camera, worldPoints, cameraPoints);
    if (metric < best)
    {
      best = metric;
      bestFocal = f;
    }
  }
  FindTranslation(corners, planePoints, cx, cy, rotation, bestFocal, parameters);
  camera->SetParameters(parameters, false);
}
} // namespace kvx
