#include "kvxModeledSceneSolverPointSolver.h"

#include "kvxErrorCode.h"
#include "kvxGaussNewtonNonlinearMinimizer.h"
#include "kvxSmartPointer.h"

#include <algorithm>

namespace kvx
{
void ModeledSceneSolverPointSolver::SetTheScreenRegion(ScreenRegion *region)
{
  SetScreenRegion(region);
  SetScreenSpecificErrorAndGradientFunctions();
}

int ModeledSceneSolverPointSolver::SetScreenSpecificErrorAndGradientFunctions()
{
  int const type = m_ScreenRegion ? m_ScreenRegion->GetScreenType() : -1;
  if (type != ScreenRegion::Cylinder && type != ScreenRegion::EllipsoidBoundingBox)
  {
    kvxErrorAtLineMacro(295, << "Should not get here");
    return KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
  }
  // One pair serves both shapes: the surface is chosen by ScreenPointTo3D.
  m_PointErrorFunction = &PointErrorCallback;
  m_PointGradientFunction = &PointGradientCallback;
  return KVX_SUCCESS;
}

void ModeledSceneSolverPointSolver::PointSolverInitializePointStates(int const &seen)
{
  ReleaseCountedObject(m_PointSolverParam);
  m_PointSolverParam = DataArray<double>::New();
  m_PointSolverParam->SetNumElements(static_cast<unsigned>(2 * std::max(seen, 0)));
  if (m_PointSolverParam->Allocate())
  {
    kvxErrorMacro(<< "Unable to allocate the point coordinates");
    m_PointSolverParam->SetNumElements(0);
    return;
  }
  m_PointSolverParam->Zero();
}

void ModeledSceneSolverPointSolver::InitializePointStates(DataArray<double> &state,
                                                          int const &offset)
{
  for (unsigned i = static_cast<unsigned>(std::max(offset, 0)); i < state.GetNumElements(); ++i)
  {
    state[i] = 0.0;
  }
}

int ModeledSceneSolverPointSolver::GetNumCameraViewings(int const &projector) const
{
  int n = 0;
  for (int c = 0; c < m_NumCamera; ++c)
  {
    n += DoesCameraSeeProjector(c, projector) ? 1 : 0;
  }
  return n;
}

int ModeledSceneSolverPointSolver::GetNumCameraViewings(int const &projector,
                                                        int const &point) const
{
  int n = 0;
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (DoesCameraSeeProjector(c, projector))
    {
      Vector2 const m = GetCameraCorrespondence(c, projector, point);
      n += (m.Getx() == -5.0f && m.Gety() == -5.0f) ? 0 : 1;
    }
  }
  return n;
}

int ModeledSceneSolverPointSolver::PointErrorCallback(void *self,
                                                      DataArray<double> const &parameters,
                                                      DataArray<double> &errors)
{
  auto *s = static_cast<ModeledSceneSolverPointSolver *>(self);
  int position = 0;
  s->CalculatePointError(s->m_CurrentProjector, s->m_CurrentPoint, s->m_CurrentGridIndex,
                         parameters[0], parameters[1], s->m_CamerasOnly, errors, position);
  return KVX_SUCCESS;
}

int ModeledSceneSolverPointSolver::PointGradientCallback(void *self,
                                                         DataArray<double> const &parameters,
                                                         Data2D<double, 1> &gradient)
{
  auto *s = static_cast<ModeledSceneSolverPointSolver *>(self);
  gradient.Zero();
  s->CalculatePointGradient(s->m_CurrentProjector, s->m_CurrentPoint, s->m_CurrentGridIndex,
                            parameters[0], parameters[1], s->m_CamerasOnly, s->GetPointDelta(),
                            gradient, 0, 0);
  return KVX_SUCCESS;
}

int ModeledSceneSolverPointSolver::PointSolver(int const &, int const &, int const &viewings,
                                               DataArray<double> &errors, int &position)
{
  int const equations = 2 * viewings + (m_CamerasOnly ? 0 : 2);
  if (!m_PointSolverParam ||
      m_CurrentParamOffset + 1 >= static_cast<int>(m_PointSolverParam->GetNumElements()) ||
      position + equations > static_cast<int>(errors.GetNumElements()))
  {
    kvxErrorMacro(<< "The point bookkeeping does not match the error vector");
    return KVX_INVALID_PARAMETERS;
  }
  auto minimizer = MakeNew<GaussNewtonNonlinearMinimizer>();
  minimizer->SetNumParameters(2);
  minimizer->SetNumEquations(equations);
  minimizer->SetMaxIterations(10);
  DataArray<double> &parameters = *minimizer->GetParameters();
  parameters[0] = (*m_PointSolverParam)[m_CurrentParamOffset];
  parameters[1] = (*m_PointSolverParam)[m_CurrentParamOffset + 1];
  minimizer->SetInitializeGuessCommandAndData(&Solver::DoNothing, this);
  minimizer->SetCalculateErrorCommandAndData(m_PointErrorFunction, this);
  minimizer->SetCalculateGradientCommandAndData(m_PointGradientFunction, this);
  int const err = minimizer->Update();
  if (err)
  {
    return err;
  }
  (*m_PointSolverParam)[m_CurrentParamOffset] = parameters[0];
  (*m_PointSolverParam)[m_CurrentParamOffset + 1] = parameters[1];
  CalculatePointError(m_CurrentProjector, m_CurrentPoint, m_CurrentGridIndex, parameters[0],
                      parameters[1], m_CamerasOnly, errors, position);
  return KVX_SUCCESS;
}

int ModeledSceneSolverPointSolver::SolveProjector(int const &projector, DataArray<double> &errors,
                                                  int &position, int &offset,
                                                  int const &minimumViewings)
{
  RectilinearGrid const *grid = GetProjectorPoints(projector);
  if (!grid)
  {
    kvxErrorMacro(<< "Projector " << projector << " has no point grid");
    return KVX_INVALID_PARAMETERS;
  }
  m_CurrentProjector = projector;
  m_CurrentParamOffset = offset;
  m_CurrentGridIndex = PointAccess{0, 0};
  int const n = GetNumProjectorPoints(projector);
  for (int k = 0; k < n; ++k)
  {
    if (IsPointUsed(projector, k))
    {
      int const viewings = GetNumCameraViewings(projector, k);
      if (viewings >= minimumViewings)
      {
        m_CurrentPoint = k;
        m_CurrentParamOffset = offset;
        if (int const err = PointSolver(projector, k, viewings, errors, position))
        {
          return err;
        }
      }
      offset += 2;
    }
    if (++m_CurrentGridIndex.m_Column == grid->GetNumx())
    {
      m_CurrentGridIndex.m_Column = 0;
      ++m_CurrentGridIndex.m_Row;
    }
  }
  return KVX_SUCCESS;
}

int ModeledSceneSolverPointSolver::PointSolverOneProjector(int const &projector,
                                                           DataArray<double> &errors, int &position,
                                                           int &offset)
{
  return SolveProjector(projector, errors, position, offset, 0);
}

int ModeledSceneSolverPointSolver::PointSolverOneProjectorMultipleCamerasOnly(
    int const &projector, DataArray<double> &errors, int &position, int &offset)
{
  return SolveProjector(projector, errors, position, offset, 2);
}

int ModeledSceneSolverPointSolver::PointSolverAllPoints(DataArray<double> &errors,
                                                        bool const &camerasOnly,
                                                        bool const &multipleCamerasOnly)
{
  kvxErrorAtLineMacro(69, << "Currently re-calculating error vector -- very inefficient.");
  m_CamerasOnly = camerasOnly;
  int position = 0;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    int offset = CalculatePointParamOffsetForProjector(p);
    int err = KVX_SUCCESS;
    if (multipleCamerasOnly)
    {
      if (GetNumCameraViewings(p) < 2)
      {
        continue;
      }
      err = PointSolverOneProjectorMultipleCamerasOnly(p, errors, position, offset);
    }
    else
    {
      err = PointSolverOneProjector(p, errors, position, offset);
    }
    if (err)
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
