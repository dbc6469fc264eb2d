#include "kvxFindCameraExtrinsicsFromCorrespondences.h"

#include "kvxErrorHelper.h"
#include "kvxFindCameraToFlatScreenWarp.h"
#include "kvxLevenbergMarquardtMinimizer.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
namespace
{
// R^T v for a row-major rotation.
void TransposeTimes(double const *r, double const *v, double *out)
{
  out[0] = r[0] * v[0] + r[3] * v[1] + r[6] * v[2];
  out[1] = r[1] * v[0] + r[4] * v[1] + r[7] * v[2];
  out[2] = r[2] * v[0] + r[5] * v[1] + r[8] * v[2];
}

double Dot(double const *a, double const *b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The weight of one residual kind: w / sqrt(n) once n is known.
double ResidualWeight(double weight, int n)
{
  return n > 0 ? weight / std::sqrt(static_cast<double>(n)) : weight;
}
} // namespace

FindCameraExtrinsicsFromCorrespondences::~FindCameraExtrinsicsFromCorrespondences()
{
  ReleaseInputs();
  ReleaseCountedObject(m_InputInitialGuess);
  ReleaseCountedObject(m_Solution);
  ReleaseCountedObject(m_Rotation);
  ReleaseCountedObject(m_GradientSteps);
}

void FindCameraExtrinsicsFromCorrespondences::ReleaseInputs()
{
  for (DataArray<Vector2> *&a : m_Correspondences)
  {
    ReleaseCountedObject(a);
  }
  for (DataArray<Vector2> *&a : m_FiducialImagePoints)
  {
    ReleaseCountedObject(a);
  }
  for (DataArray<Vector3> *&a : m_FiducialWorldPoints)
  {
    ReleaseCountedObject(a);
  }
}

void FindCameraExtrinsicsFromCorrespondences::Initialize(int numCameras, int numProjectors)
{
  ReleaseInputs();
  if (numCameras < 0 || numProjectors < 0)
  {
    kvxErrorMacro(<< "Cannot fit " << numCameras << " cameras with " << numProjectors
                  << " projectors");
    m_NumCameras = -1;
    m_NumProjectors = -1;
    m_Correspondences.clear();
    m_FiducialImagePoints.clear();
    m_FiducialWorldPoints.clear();
    m_Intrinsics.clear();
    return;
  }
  m_NumCameras = numCameras;
  m_NumProjectors = numProjectors;
  size_t const nc = static_cast<size_t>(numCameras);
  m_Correspondences.assign(nc * static_cast<size_t>(numProjectors), nullptr);
  m_FiducialImagePoints.assign(nc, nullptr);
  m_FiducialWorldPoints.assign(nc, nullptr);
  FixedArray<int, 3> zero;
  zero[0] = zero[1] = zero[2] = 0;
  m_Intrinsics.assign(nc, zero);
}

void FindCameraExtrinsicsFromCorrespondences::SetIntrinsics(int camera, int cx, int cy, int f)
{
  if (camera < 0 || camera >= m_NumCameras)
  {
    kvxErrorMacro(<< "Camera " << camera << " is not one of the " << m_NumCameras << " cameras");
    return;
  }
  FixedArray<int, 3> &k = m_Intrinsics[static_cast<size_t>(camera)];
  k[0] = cx;
  k[1] = cy;
  k[2] = f;
}

void FindCameraExtrinsicsFromCorrespondences::SetCorrespondences(int camera, int projector,
                                                                 DataArray<Vector2> *points)
{
  if (camera < 0 || camera >= m_NumCameras || projector < 0 || projector >= m_NumProjectors)
  {
    kvxErrorMacro(<< "No correspondences of projector " << projector << " for camera " << camera
                  << " among " << m_NumCameras << " cameras and " << m_NumProjectors
                  << " projectors");
    return;
  }
  SetCountedObject(m_Correspondences[static_cast<size_t>(camera) * m_NumProjectors + projector],
                   points);
}

void FindCameraExtrinsicsFromCorrespondences::SetFiducials(int camera,
                                                           DataArray<Vector2> *imagePoints,
                                                           DataArray<Vector3> *worldPoints)
{
  if (camera < 0 || camera >= m_NumCameras)
  {
    kvxErrorMacro(<< "Camera " << camera << " is not one of the " << m_NumCameras << " cameras");
    return;
  }
  SetCountedObject(m_FiducialImagePoints[static_cast<size_t>(camera)], imagePoints);
  SetCountedObject(m_FiducialWorldPoints[static_cast<size_t>(camera)], worldPoints);
}

int FindCameraExtrinsicsFromCorrespondences::CheckInputs() const
{
  if (m_NumCameras <= 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "FindCameraExtrinsicsFromCorrespondences not initialized.");
  }
  if (m_SubsetStride < 1)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Subset stride must be at least 1.");
  }
  if (!m_InputInitialGuess || !m_InputInitialGuess->GetDataPointer() ||
      m_InputInitialGuess->GetNumElements() != 6u * static_cast<unsigned>(m_NumCameras))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Initial guess must hold 6 values per camera.");
  }
  for (int c = 0; c < m_NumCameras; ++c)
  {
    DataArray<Vector2> const *image = m_FiducialImagePoints[static_cast<size_t>(c)];
    DataArray<Vector3> const *world = m_FiducialWorldPoints[static_cast<size_t>(c)];
    if (!image || !world || world->GetNumElements() < image->GetNumElements())
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "Every camera needs a world point for each fiducial.");
    }
    if (m_Intrinsics[static_cast<size_t>(c)][2] == 0)
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Camera focal length not set.");
    }
  }
  return KVX_SUCCESS;
}

void FindCameraExtrinsicsFromCorrespondences::ComputePoses(double const *parameters) const
{
  for (size_t c = 0; c < m_Poses.size(); ++c)
  {
    double const *p = parameters + 6 * c;
    Pose &pose = m_Poses[c];
    double const angle = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (angle > 0.0)
    {
      m_Rotation->FillRotationAboutAxis(Vector3(p[0] / angle, p[1] / angle, p[2] / angle), angle);
    }
    else
    {
      // No turn: the axis is undefined, the rotation is not.
      m_Rotation->Identity();
    }
    std::copy_n(m_Rotation->GetElements(), 9, pose.R);
    std::copy_n(p + 3, 3, pose.t);
    TransposeTimes(pose.R, pose.t, pose.C);
    for (double &v : pose.C)
    {
      v = -v;
    }
  }
}

unsigned FindCameraExtrinsicsFromCorrespondences::VectorFiducialObjective(
    double const *parameters, double *residuals, double *sumOfSquares) const
{
  ComputePoses(parameters);
  float const w = static_cast<float>(ResidualWeight(m_FiducialWeight, m_NumFiducialResiduals));
  unsigned n = 0;
  double sum = 0.0;
  for (size_t c = 0; c < m_WorkingFiducialImagePoints.size(); ++c)
  {
    Pose const &pose = m_Poses[c];
    std::vector<Vector2> const &image = m_WorkingFiducialImagePoints[c];
    std::vector<Vector3> const &world = m_WorkingFiducialWorldPoints[c];
    for (size_t i = 0; i < image.size(); ++i)
    {
      if (!image[i].IsInitialized() || !world[i].IsInitialized())
      {
        continue;
      }
      double const X[3] = {world[i].Getx(), world[i].Gety(), world[i].Getz()};
      double x[3];
      for (int r = 0; r < 3; ++r)
      {
        x[r] =
            pose.R[3 * r] * X[0] + pose.R[3 * r + 1] * X[1] + pose.R[3 * r + 2] * X[2] + pose.t[r];
      }
      float const ex = (static_cast<float>(x[0] / x[2]) - image[i].Getx()) * w;
      float const ey = (static_cast<float>(x[1] / x[2]) - image[i].Gety()) * w;
      if (residuals)
      {
        residuals[n] = ex;
        residuals[n + 1] = ey;
      }
      sum += static_cast<double>(ex) * ex + static_cast<double>(ey) * ey;
      n += 2;
    }
  }
  if (sumOfSquares)
  {
    *sumOfSquares = sum;
  }
  return n;
}

unsigned FindCameraExtrinsicsFromCorrespondences::VectorCorrespondenceObjective(
    double const *parameters, double *residuals, double *sumOfSquares) const
{
  ComputePoses(parameters);
  double const w = ResidualWeight(m_CorrespondenceWeight, m_NumCorrespondenceResiduals);
  size_t const nc = m_WorkingCorrespondences.size();
  unsigned n = 0;
  double sum = 0.0;
  for (size_t i = 0; i < nc; ++i)
  {
    for (size_t k = i + 1; k < nc; ++k)
    {
      Pose const &pi = m_Poses[i];
      Pose const &pk = m_Poses[k];
      std::vector<Vector2> const &li = m_WorkingCorrespondences[i];
      std::vector<Vector2> const &lk = m_WorkingCorrespondences[k];
      // Flattened lists share one length; the shorter bounds a stray one.
      size_t const length = std::min(li.size(), lk.size());
      for (size_t j = 0; j < length; ++j)
      {
        if (!li[j].IsInitialized() || !lk[j].IsInitialized())
        {
          continue;
        }
        double const qi[3] = {li[j].Getx(), li[j].Gety(), 1.0};
        double const qk[3] = {lk[j].Getx(), lk[j].Gety(), 1.0};
        double di[3];
        double dk[3];
        TransposeTimes(pi.R, qi, di);
        TransposeTimes(pk.R, qk, dk);
        // The nearest points of the two rays C + s d.
        double const w0[3] = {pi.C[0] - pk.C[0], pi.C[1] - pk.C[1], pi.C[2] - pk.C[2]};
        double const a = Dot(di, di);
        double const b = Dot(di, dk);
        double const c = Dot(dk, dk);
        double const d = Dot(di, w0);
        double const e = Dot(dk, w0);
        double const D = a * c - b * b;
        double const s = (b * e - c * d) / D;
        double const u = (a * e - b * d) / D;
        for (int r = 0; r < 3; ++r)
        {
          double const gap = ((pi.C[r] + s * di[r]) - (pk.C[r] + u * dk[r])) * w;
          if (residuals)
          {
            residuals[n + r] = gap;
          }
          sum += gap * gap;
        }
        n += 3;
      }
    }
  }
  if (sumOfSquares)
  {
    *sumOfSquares = sum;
  }
  return n;
}

unsigned FindCameraExtrinsicsFromCorrespondences::VectorFullObjective(double const *parameters,
                                                                      double *residuals,
                                                                      double *sumOfSquares) const
{
  double fiducialSum = 0.0;
  double correspondenceSum = 0.0;
  unsigned const nF = VectorFiducialObjective(parameters, residuals, &fiducialSum);
  unsigned const nC = VectorCorrespondenceObjective(
      parameters, residuals ? residuals + nF : nullptr, &correspondenceSum);
  if (sumOfSquares)
  {
    *sumOfSquares = fiducialSum + correspondenceSum;
  }
  return nF + nC;
}

int FindCameraExtrinsicsFromCorrespondences::InitialGuess(DataArray<double> &parameters)
{
  std::copy_n(m_InputInitialGuess->GetDataPointer(), parameters.GetNumElements(),
              parameters.GetDataPointer());
  return KVX_SUCCESS;
}

int FindCameraExtrinsicsFromCorrespondences::CalculateError(DataArray<double> const &parameters,
                                                            DataArray<double> &errors)
{
  VectorFullObjective(parameters.GetDataPointer(), errors.GetDataPointer(), nullptr);
  return KVX_SUCCESS;
}

int FindCameraExtrinsicsFromCorrespondences::CalculateGradient(DataArray<double> const &parameters,
                                                               Data2D<double, 1> &gradient)
{
  return Solver::EstimateSymmetricGradient(parameters, gradient, *m_GradientSteps,
                                           &FindCameraExtrinsicsFromCorrespondences::CalculateError,
                                           this);
}

int FindCameraExtrinsicsFromCorrespondences::InitialGuess(void *self, DataArray<double> &parameters)
{
  return static_cast<FindCameraExtrinsicsFromCorrespondences *>(self)->InitialGuess(parameters);
}

int FindCameraExtrinsicsFromCorrespondences::CalculateError(void *self,
                                                            DataArray<double> const &parameters,
                                                            DataArray<double> &errors)
{
  return static_cast<FindCameraExtrinsicsFromCorrespondences *>(self)->CalculateError(parameters,
                                                                                      errors);
}

int FindCameraExtrinsicsFromCorrespondences::CalculateGradient(void *self,
                                                               DataArray<double> const &parameters,
                                                               Data2D<double, 1> &gradient)
{
  return static_cast<FindCameraExtrinsicsFromCorrespondences *>(self)->CalculateGradient(parameters,
                                                                                         gradient);
}

int FindCameraExtrinsicsFromCorrespondences::Update()
{
  if (int const err = CheckInputs())
  {
    return err;
  }
  size_t const nc = static_cast<size_t>(m_NumCameras);

  // The projectors' sets become one list per camera.
  DataArray<Vector2> **flat = FindCameraToFlatScreenWarp::FlattenCorrespondences(
      static_cast<unsigned>(m_NumCameras), static_cast<unsigned>(m_NumProjectors),
      m_Correspondences.data());
  if (!flat)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Correspondence sets differ in length between cameras.");
  }
  for (DataArray<Vector2> *&a : m_Correspondences)
  {
    ReleaseCountedObject(a);
  }
  m_Correspondences.assign(flat, flat + nc);
  delete[] flat;
  m_NumProjectors = 1;

  // Normalised image points, in single precision as measured; the unset
  // mark passes unchanged. Every run starts from empty lists.
  m_WorkingCorrespondences.assign(nc, {});
  m_WorkingFiducialImagePoints.assign(nc, {});
  m_WorkingFiducialWorldPoints.assign(nc, {});
  for (size_t c = 0; c < nc; ++c)
  {
    float const cx = static_cast<float>(m_Intrinsics[c][0]);
    float const cy = static_cast<float>(m_Intrinsics[c][1]);
    float const inverseF = 1.0f / static_cast<float>(m_Intrinsics[c][2]);
    auto normalise = [&](Vector2 const &p) {
      return p.IsInitialized() ? Vector2((p.Getx() - cx) * inverseF, (p.Gety() - cy) * inverseF)
                               : p;
    };
    DataArray<Vector2> const &points = *m_Correspondences[c];
    std::vector<Vector2> &list = m_WorkingCorrespondences[c];
    // Only every stride-th correspondence takes part.
    for (unsigned k = 0; k < points.GetNumElements(); k += static_cast<unsigned>(m_SubsetStride))
    {
      list.push_back(normalise(points[k]));
    }
    DataArray<Vector2> const &image = *m_FiducialImagePoints[c];
    DataArray<Vector3> const &world = *m_FiducialWorldPoints[c];
    for (unsigned i = 0; i < image.GetNumElements(); ++i)
    {
      m_WorkingFiducialImagePoints[c].push_back(normalise(image[i]));
      m_WorkingFiducialWorldPoints[c].push_back(world[i]);
    }
  }

  // Scratch of the objectives.
  m_Poses.assign(nc, Pose());
  if (!m_Rotation)
  {
    m_Rotation = Matrix3x3::New();
  }
  ReleaseCountedObject(m_GradientSteps);
  m_GradientSteps = DataArray<double>::New();
  if (!m_Rotation || !m_GradientSteps)
  {
    kvxErrorMacro(<< "Unable to allocate the scratch of the extrinsics fit");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  m_GradientSteps->SetNumElements(static_cast<unsigned>(6 * nc));
  if (int const err = m_GradientSteps->Allocate())
  {
    return err;
  }
  m_GradientSteps->Fill(1e-5);

  double const *guess = m_InputInitialGuess->GetDataPointer();
  m_NumFiducialResiduals = -1;
  m_NumCorrespondenceResiduals = -1;
  double discarded = 0.0;
  m_NumFiducialResiduals = static_cast<int>(VectorFiducialObjective(guess, nullptr, &discarded));
  m_NumCorrespondenceResiduals =
      static_cast<int>(VectorCorrespondenceObjective(guess, nullptr, &discarded));

  auto minimizer = MakeNew<LevenbergMarquardtMinimizer>();
  if (!minimizer)
  {
    kvxErrorMacro(<< "Unable to allocate the minimizer");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  minimizer->SetNumParameters(static_cast<int>(6 * nc));
  minimizer->SetNumEquations(m_NumFiducialResiduals + m_NumCorrespondenceResiduals);
  minimizer->SetInitializeGuessCommandAndData(
      static_cast<Solver::InitializeGuessCommand>(
          &FindCameraExtrinsicsFromCorrespondences::InitialGuess),
      this);
  minimizer->SetCalculateErrorCommandAndData(
      static_cast<Solver::CalculateErrorCommand>(
          &FindCameraExtrinsicsFromCorrespondences::CalculateError),
      this);
  minimizer->SetCalculateGradientCommandAndData(
      static_cast<Solver::CalculateGradientCommand>(
          &FindCameraExtrinsicsFromCorrespondences::CalculateGradient),
      this);
  minimizer->SetMaxIterations(100);
  int const result = minimizer->Update();

  DataArray<double> *solution = DataArray<double>::New();
  if (!solution || solution->DeepCopy(*minimizer->GetParameters()) != KVX_SUCCESS)
  {
    ReleaseCountedObject(solution);
    kvxErrorMacro(<< "Unable to keep the solution");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  ReleaseCountedObject(m_Solution);
  m_Solution = solution;

  double startF = 0.0;
  double startC = 0.0;
  double finalF = 0.0;
  double finalC = 0.0;
  VectorFiducialObjective(guess, nullptr, &startF);
  VectorCorrespondenceObjective(guess, nullptr, &startC);
  VectorFiducialObjective(m_Solution->GetDataPointer(), nullptr, &finalF);
  VectorCorrespondenceObjective(m_Solution->GetDataPointer(), nullptr, &finalC);
  kvxMessageMacro(<< "Start SSEF/SSEC: " << startF << " " << startC);
  kvxMessageMacro(<< "Final SSEF/SSEC: " << finalF << " " << finalC);
  if (result != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Minimization of the camera extrinsics failed with code " << result);
  }
  return result;
}
} // namespace kvx
