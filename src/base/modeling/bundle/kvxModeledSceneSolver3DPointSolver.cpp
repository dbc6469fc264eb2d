#include "kvxModeledSceneSolver3DPointSolver.h"

#include "kvxErrorCode.h"
#include "kvxFindPinHoleParametersFromCorrespondences.h"
#include "kvxFindRotationDescription.h"
#include "kvxGaussNewtonNonlinearMinimizer.h"
#include "kvxSmartPointer.h"
#include "kvxSolver.h"

#include <cmath>

namespace kvx
{
namespace
{
bool IsUnseen(Vector2 const &p)
{
  return p.Getx() == -5.0f && p.Gety() == -5.0f;
}
} // namespace

ModeledSceneSolver3DPointSolver::~ModeledSceneSolver3DPointSolver()
{
  ReleaseTables();
  for (Matrix3x3 *&r : m_SavedRotations)
  {
    ReleaseCountedObject(r);
  }
  ReleaseCountedObject(m_PointHelper);
}

void ModeledSceneSolver3DPointSolver::ReleaseTables()
{
  for (DataArray<Vector3> *&a : m_WorldPoints)
  {
    ReleaseCountedObject(a);
  }
  for (DataArray<Vector2> *&a : m_CameraPoints)
  {
    ReleaseCountedObject(a);
  }
  m_WorldPoints.clear();
  m_CameraPoints.clear();
}

void ModeledSceneSolver3DPointSolver::SetNumCamera(int const &n)
{
  ReleaseTables();
  m_NumCamera = n > 0 ? n : 0;
  m_WorldPoints.assign(m_NumCamera, nullptr);
  m_CameraPoints.assign(m_NumCamera, nullptr);
}

void ModeledSceneSolver3DPointSolver::Set3DCorrespondences(int const &camera,
                                                           DataArray<Vector3> *points,
                                                           DataArray<Vector2> *pixels)
{
  if (camera < 0 || camera >= m_NumCamera)
  {
    kvxErrorMacro(<< "No camera " << camera);
    return;
  }
  SetCountedObject(m_WorldPoints[camera], points);
  SetCountedObject(m_CameraPoints[camera], pixels);
}

int ModeledSceneSolver3DPointSolver::GetNum3DCameraPoints(int const &camera) const
{
  return camera >= 0 && camera < m_NumCamera && m_WorldPoints[camera]
             ? static_cast<int>(m_WorldPoints[camera]->GetNumElements())
             : 0;
}

int ModeledSceneSolver3DPointSolver::GetTotalNum3DCameraPoints() const
{
  int total = 0;
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (!m_WorldPoints[c] || !m_CameraPoints[c])
    {
      continue;
    }
    unsigned const n =
        std::min(m_WorldPoints[c]->GetNumElements(), m_CameraPoints[c]->GetNumElements());
    for (unsigned i = 0; i < n; ++i)
    {
      total += IsUnseen((*m_CameraPoints[c])[i]) ? 0 : 1;
    }
  }
  return total;
}

int ModeledSceneSolver3DPointSolver::Calculate3DCameraPointError(int const &camera,
                                                                 Vector3 const &point,
                                                                 Vector2 const &pixel,
                                                                 DataArray<double> &errors,
                                                                 int &position) const
{
  PinHoleProjection const *c = m_PointHelper->GetCamera(camera);
  double u = 0;
  double v = 0;
  c->GetPixelHelper(point, u, v, c->GetFocalLengthInPixels(), c->GetCenterX(), c->GetCenterY());
  errors[position] = u - pixel.Getx();
  errors[position + 1] = v - pixel.Gety();
  position += 2;
  return KVX_SUCCESS;
}

int ModeledSceneSolver3DPointSolver::Calculate3DCameraPointError(int const &camera,
                                                                 DataArray<double> &errors,
                                                                 int &position) const
{
  if (camera < 0 || camera >= m_NumCamera || !m_WorldPoints[camera] || !m_CameraPoints[camera])
  {
    return KVX_SUCCESS;
  }
  DataArray<Vector3> const &points = *m_WorldPoints[camera];
  DataArray<Vector2> const &pixels = *m_CameraPoints[camera];
  unsigned const n = std::min(points.GetNumElements(), pixels.GetNumElements());
  for (unsigned i = 0; i < n; ++i)
  {
    if (!IsUnseen(pixels[i]))
    {
      Calculate3DCameraPointError(camera, points[i], pixels[i], errors, position);
    }
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolver3DPointSolver::InitializeCameraFrom3DCameraPoints(int const &camera,
                                                                        int const &offset,
                                                                        DataArray<double> &state)
{
  m_CurrentCamera = camera;
  m_PointHelper->InitializeCamera(camera, offset, state);
  return HeuristicSolve(offset, state);
}

int ModeledSceneSolver3DPointSolver::HeuristicSolve(int const &offset, DataArray<double> &state)
{
  int const camera = m_CurrentCamera;
  if (camera < 0 || camera >= m_NumCamera || !m_WorldPoints[camera] || !m_CameraPoints[camera])
  {
    // Nothing to fit against: the camera keeps its starting values.
    kvxErrorMacro(<< "Camera " << camera << " has no 3-D correspondences");
    return KVX_INVALID_PARAMETERS;
  }
  PinHoleProjection *projection = m_PointHelper->GetCameraToModify(camera);
  DataArray<Vector3> const &points = *m_WorldPoints[camera];
  DataArray<Vector2> const &pixels = *m_CameraPoints[camera];
  int valid = 0;
  unsigned const n = std::min(points.GetNumElements(), pixels.GetNumElements());
  for (unsigned i = 0; i < n; ++i)
  {
    valid += (points[i].IsInitialized() && !IsUnseen(pixels[i])) ? 1 : 0;
  }
  auto fit = MakeNew<FindPinHoleParametersFromCorrespondences>();
  fit->SetPinHoleProjection(projection);
  fit->SetDescriptionType(FindRotationDescription::EulerAngles);
  fit->SetCameraPoints(m_CameraPoints[camera]);
  fit->SetWorldPoints(m_WorldPoints[camera]);
  fit->SetSetupType(FindPinHoleParametersFromCorrespondences::FourPointsInAPlane);
  fit->SetAllowCenterToChange(false);
  fit->SetDoIterativeRefinement(true);
  fit->SetDoIterativeRefinementOfFocalLength(true);
  fit->SetPinHoleIdentifierForDebugging(camera);
  if (valid > 5)
  {
    fit->SetSetupType(FindPinHoleParametersFromCorrespondences::GeneralPoints);
  }
  if (projection->GetFocalLengthInPixels() > 0)
  {
    if (valid == 4)
    {
      fit->SetSetupType(FindPinHoleParametersFromCorrespondences::TwoRowsOfPoints);
    }
    if (valid < 12)
    {
      fit->SetDoIterativeRefinementOfFocalLength(false);
    }
  }
  if (valid >= 12)
  {
    fit->SetAllowCenterToChange(true);
  }
  if (int const err = fit->Update())
  {
    return err;
  }
  kvxErrorAtLineMacro(196, << "A 7 and 9 is here. Should it be here for the long run?");
  double out[9] = {};
  fit->GetOutputParameters(out, 9);
  for (int i = 0; i < 7; ++i)
  {
    state[offset + i] = out[i];
  }
  return KVX_SUCCESS;
}

void ModeledSceneSolver3DPointSolver::SetCameraStateFixCylinder(DataArray<double> const &state)
{
  for (int c = 0; c < m_NumCamera; ++c)
  {
    double const d = state[2 * c];
    double const theta = state[2 * c + 1];
    Matrix3x3 const *r = m_SavedRotations[c];
    auto ry = MakeNew<Matrix3x3>();
    double const rows[9] = {std::cos(theta), 0, -std::sin(theta), 0, 1, 0,
                            std::sin(theta), 0, std::cos(theta)};
    ry->Fill(rows);
    auto rotation = MakeNew<Matrix3x3>();
    Matrix3x3::Multiply3x3Slow(r, ry, rotation);
    PinHoleProjection *projection = m_PointHelper->GetCameraToModify(c);
    projection->SetRotation(rotation);
    Vector3 axis;
    r->GetColumn(1, axis);
    projection->SetTranslation(m_SavedTranslations[c] + axis * d);
  }
}

void ModeledSceneSolver3DPointSolver::Calculate3DCameraPointErrorCorners(int const &camera,
                                                                         DataArray<double> &errors,
                                                                         int &position) const
{
  if (!m_CameraPoints[camera] || !m_WorldPoints[camera])
  {
    return;
  }
  DataArray<Vector3> const &points = *m_WorldPoints[camera];
  DataArray<Vector2> const &pixels = *m_CameraPoints[camera];
  int const h = static_cast<int>(std::min(points.GetNumElements(), pixels.GetNumElements())) / 2;
  for (int half = 0; half < 2; ++half)
  {
    int const first = half * h;
    int const last = first + h - 1;
    if (h < 1)
    {
      continue;
    }
    Calculate3DCameraPointError(camera, points[first], pixels[first], errors, position);
    if (h > 1)
    {
      Calculate3DCameraPointError(camera, points[last], pixels[last], errors, position);
    }
  }
}

int ModeledSceneSolver3DPointSolver::CalculatePointCornersError(DataArray<double> const &state,
                                                                DataArray<double> &errors)
{
  SetCameraStateFixCylinder(state);
  // Residuals a camera with fewer than four corners leaves unwritten are 0.
  errors.Zero();
  int position = 0;
  for (int c = 0; c < m_NumCamera; ++c)
  {
    Calculate3DCameraPointErrorCorners(c, errors, position);
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolver3DPointSolver::CalculatePointCornersGradient(DataArray<double> const &state,
                                                                   Data2D<double, 1> &jacobian)
{
  auto steps = MakeNew<DataArray<double>>();
  steps->SetNumElements(state.GetNumElements());
  if (int const err = steps->Allocate())
  {
    return err;
  }
  steps->Fill(0.00001);
  return Solver::EstimateSymmetricGradient(state, jacobian, *steps, &CalculatePointCornersError,
                                           this);
}

int ModeledSceneSolver3DPointSolver::CalculatePointCornersError(void *self,
                                                                DataArray<double> const &state,
                                                                DataArray<double> &errors)
{
  return static_cast<ModeledSceneSolver3DPointSolver *>(self)->CalculatePointCornersError(state,
                                                                                          errors);
}

int ModeledSceneSolver3DPointSolver::CalculatePointCornersGradient(void *self,
                                                                   DataArray<double> const &state,
                                                                   Data2D<double, 1> &jacobian)
{
  return static_cast<ModeledSceneSolver3DPointSolver *>(self)->CalculatePointCornersGradient(
      state, jacobian);
}

int ModeledSceneSolver3DPointSolver::FixCylinder()
{
  kvxLogLineAtMacro("ERROR:", ::kvx::OutputWindowError, "kvxModeledSceneSolverCylinderAmbiguity",
                    30, << "Assuming 4 corner points per camera");
  if (!m_PointHelper || m_NumCamera <= 0)
  {
    return KVX_INVALID_PARAMETERS;
  }
  m_SavedRotations.assign(m_NumCamera, nullptr);
  m_SavedTranslations.assign(m_NumCamera, Vector3());
  for (int c = 0; c < m_NumCamera; ++c)
  {
    PinHoleProjection const *projection = m_PointHelper->GetCamera(c);
    SetCountedObject(m_SavedRotations[c], projection->GetRotationMatrix());
    m_SavedTranslations[c] = projection->GetTranslation();
    if (!m_SavedRotations[c])
    {
      kvxErrorMacro(<< "Camera " << c << " has no pose to correct");
      for (Matrix3x3 *&r : m_SavedRotations)
      {
        ReleaseCountedObject(r);
      }
      m_SavedRotations.clear();
      return KVX_INVALID_PARAMETERS;
    }
  }
  auto minimizer = MakeNew<GaussNewtonNonlinearMinimizer>();
  minimizer->SetNumParameters(2 * m_NumCamera);
  minimizer->SetNumEquations(8 * m_NumCamera);
  minimizer->SetMaxIterations(100);
  minimizer->GetParameters()->Zero();
  minimizer->SetInitializeGuessCommandAndData(&Solver::DoNothing, this);
  minimizer->SetCalculateErrorCommandAndData(&CalculatePointCornersError, this);
  minimizer->SetCalculateGradientCommandAndData(&CalculatePointCornersGradient, this);
  int const err = minimizer->Update();
  for (Matrix3x3 *&r : m_SavedRotations)
  {
    ReleaseCountedObject(r);
  }
  m_SavedRotations.clear();
  m_SavedTranslations.clear();
  return err;
}

void ModeledSceneSolver3DPointSolver::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumParameterPerCamera: " << m_NumParameterPerCamera << "\n";
  os << indent << "NumCamera: " << m_NumCamera << "\n";
  auto const list = [&](auto const &entries)
  {
    os << indent << "3DCameraCorrespondences" << (entries.empty() ? " NULL" : " Not Null") << "\n";
    for (size_t i = 0; i < entries.size(); ++i)
    {
      os << indent << i << indent << "ArrayName[" << i
         << "]: " << (entries[i] ? " Not Null" : " NULL") << "\n";
      if (entries[i])
      {
        entries[i]->PrintSelf(os, indent.GetNextIndent());
      }
    }
  };
  list(m_WorldPoints);
  list(m_CameraPoints);
}
} // namespace kvx
