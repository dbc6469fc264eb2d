#include "kvxModeledSceneSolverProjectorSolver.h"

#include "kvxErrorCode.h"
#include "kvxFindPinHoleParametersFromCorrespondences.h"
#include "kvxFindRotationDescription.h"
#include "kvxLevenbergMarquardtMinimizer.h"
#include "kvxSmartPointer.h"

#include <algorithm>

namespace kvx
{
ModeledSceneSolverProjectorSolver::~ModeledSceneSolverProjectorSolver()
{
  ReleaseCountedObject(m_CachedProjectorParam);
  ReleaseCountedObject(m_PointSolver);
}

void ModeledSceneSolverProjectorSolver::InitializeCachedProjectorParam()
{
  ReleaseCountedObject(m_CachedProjectorParam);
  m_CachedProjectorParam = DataArray<double>::New();
  int const n = m_PointSolver ? std::max(m_PointSolver->GetNumProjector(), 0) : 0;
  m_CachedProjectorParam->SetNumElements(static_cast<unsigned>(9 * n));
  if (m_CachedProjectorParam->Allocate())
  {
    m_CachedProjectorParam->SetNumElements(0);
    return;
  }
  m_CachedProjectorParam->Zero();
}

void ModeledSceneSolverProjectorSolver::FillInWorldAndProjectorPoints(int const &projector,
                                                                      DataArray<Vector3> *world,
                                                                      DataArray<Vector2> *pixels)
{
  RectilinearGrid const *grid = m_PointSolver->GetProjectorPoints(projector);
  int const n = m_PointSolver->GetNumProjectorPoints(projector);
  world->SetNumElements(n);
  pixels->SetNumElements(n);
  if (world->Allocate() || pixels->Allocate())
  {
    world->SetNumElements(0);
    pixels->SetNumElements(0);
    return;
  }
  grid->FillInPoints(pixels->GetDataPointer());
  m_PointSolver->FillInWorldPoints(projector, *world);
}

int ModeledSceneSolverProjectorSolver::HeuristicInitProjectorFromCamera(int const &projector,
                                                                        int const &offset,
                                                                        DataArray<double> &state)
{
  m_PointSolver->InitializeProjector(projector, offset, state);
  if (!m_PointSolver->GetProjectorPoints(projector))
  {
    return KVX_INVALID_PARAMETERS;
  }
  auto world = MakeNew<DataArray<Vector3>>();
  auto pixels = MakeNew<DataArray<Vector2>>();
  FillInWorldAndProjectorPoints(projector, world, pixels);
  auto fit = MakeNew<FindPinHoleParametersFromCorrespondences>();
  fit->SetPinHoleProjection(m_PointSolver->GetProjectorToModify(projector));
  fit->SetDescriptionType(FindRotationDescription::EulerAngles);
  fit->SetSetupType(FindPinHoleParametersFromCorrespondences::GeneralPoints);
  fit->SetCameraPoints(pixels);
  fit->SetWorldPoints(world);
  fit->SetPinHoleIdentifierForDebugging(projector);
  fit->SetAllowCenterToChange(true);
  fit->SetDoIterativeRefinement(true);
  fit->SetDoIterativeRefinementOfFocalLength(true);
  if (int const err = fit->Update())
  {
    return err;
  }
  double out[9] = {};
  fit->GetOutputParameters(out, 9);
  std::copy_n(out, 9, state.GetDataPointer() + offset);
  return KVX_SUCCESS;
}

int ModeledSceneSolverProjectorSolver::ProjectorInitCalculatePointError(
    DataArray<double> const &values, DataArray<double> &errors)
{
  m_PointSolver->SetProjectorState(m_CurrentProjector, values.GetDataPointer(), 9);
  int position = 0;
  int offset = m_CurrentParamOffset;
  return m_PointSolver->PointSolverOneProjector(m_CurrentProjector, errors, position, offset);
}

int ModeledSceneSolverProjectorSolver::ProjectorInitCalculatePointGradient(
    DataArray<double> const &values, Data2D<double, 1> &jacobian)
{
  double const *deltas = m_PointSolver->GetGradientDeltas();
  auto steps = MakeNew<DataArray<double>>();
  steps->SetNumElements(values.GetNumElements());
  if (int const err = steps->Allocate())
  {
    return err;
  }
  for (unsigned i = 0; i < values.GetNumElements(); ++i)
  {
    (*steps)[i] = deltas[i % 9];
  }
  return Solver::EstimateSymmetricGradient(values, jacobian, *steps,
                                           &ProjectorInitCalculatePointError, this);
}

int ModeledSceneSolverProjectorSolver::ProjectorInitCalculatePointError(
    void *self, DataArray<double> const &values, DataArray<double> &errors)
{
  return static_cast<ModeledSceneSolverProjectorSolver *>(self)->ProjectorInitCalculatePointError(
      values, errors);
}

int ModeledSceneSolverProjectorSolver::ProjectorInitCalculatePointGradient(
    void *self, DataArray<double> const &values, Data2D<double, 1> &jacobian)
{
  return static_cast<ModeledSceneSolverProjectorSolver *>(self)
      ->ProjectorInitCalculatePointGradient(values, jacobian);
}

int ModeledSceneSolverProjectorSolver::OptimizeProjectorFromCameras(int const &projector,
                                                                    int &cacheOffset,
                                                                    DataArray<double> &cache,
                                                                    int &position,
                                                                    DataArray<double> &errors)
{
  m_CurrentProjector = projector;
  m_CurrentParamOffset = m_PointSolver->CalculatePointParamOffsetForProjector(projector);
  int const n = 9;
  int const m = 2 * m_PointSolver->NumProjectorPointProjections(projector);
  if (m < n || cacheOffset + n > static_cast<int>(cache.GetNumElements()))
  {
    return KVX_INVALID_PARAMETERS;
  }
  auto minimizer = MakeNew<LevenbergMarquardtMinimizer>();
  minimizer->SetNumParameters(n);
  minimizer->SetNumEquations(m);
  minimizer->SetMaxIterations(100);
  DataArray<double> &parameters = *minimizer->GetParameters();
  std::copy_n(cache.GetDataPointer() + cacheOffset, n, parameters.GetDataPointer());
  minimizer->SetInitializeGuessCommandAndData(&Solver::DoNothing, this);
  minimizer->SetCalculateErrorCommandAndData(&ProjectorInitCalculatePointError, this);
  minimizer->SetCalculateGradientCommandAndData(&ProjectorInitCalculatePointGradient, this);
  int const err = minimizer->Update();
  kvxMessageAtLineMacro(200, << "Projector Solve Done: " << projector);
  if (err == KVX_SUCCESS)
  {
    std::copy_n(parameters.GetDataPointer(), n, cache.GetDataPointer() + cacheOffset);
    m_PointSolver->SetProjectorState(projector, parameters.GetDataPointer(), n);
    DataArray<double> const &final = *minimizer->GetEquationErrorVector();
    for (int i = 0; i < m && position < static_cast<int>(errors.GetNumElements()); ++i)
    {
      errors[position++] = final[i];
    }
  }
  cacheOffset += 9;
  kvxMessageAtLineMacro(223, << "Done with iterative projector update");
  return err;
}

int ModeledSceneSolverProjectorSolver::OptimizeAllProjectorsFromCameras(int &position,
                                                                        DataArray<double> &errors)
{
  if (!m_CachedProjectorParam)
  {
    InitializeCachedProjectorParam();
  }
  int cacheOffset = 0;
  for (int p = 0; p < m_PointSolver->GetNumProjector(); ++p)
  {
    int const slot = 9 * p;
    cacheOffset = slot;
    if (int const err =
            OptimizeProjectorFromCameras(p, cacheOffset, *m_CachedProjectorParam, position, errors))
    {
      kvxErrorAtLineMacro(148, << "An error which was ignored" << err);
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
