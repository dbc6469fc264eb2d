// kvx::ModeledSceneSolverPointSolver solves every used screen point on its
// own: with the cameras and projectors as they are, a small Gauss-Newton
// minimisation moves the point's two screen coordinates until it reprojects
// onto its grid position and its measured camera pixels. Each pass starts
// from the coordinates of the previous one.
//
//   solver->SetTheScreenRegion(region);   // selects the surface
//   solver->SetModeledScene(scene); ...   // grids and correspondences
//   solver->PointSolverInitializePointStates(
//       solver->InitializePointUseArrayAndGetTotalProjectorPointsSeen());
//   int err = solver->PointSolverAllPoints(errors, false, false);
#ifndef kvxModeledSceneSolverPointSolver_h
#define kvxModeledSceneSolverPointSolver_h

#include "kvxModeledSceneSolverPointHelper.h"
#include "kvxSolver.h"

namespace kvx
{
class ModeledSceneSolverPointSolver : public ModeledSceneSolverPointHelper
{
public:
  kvxTypeMacro(ModeledSceneSolverPointSolver, ModeledSceneSolverPointHelper);
  kvxNewMacro(ModeledSceneSolverPointSolver);

  // Registers the region and selects its point callbacks.
  void SetTheScreenRegion(ScreenRegion *region);
  // 0, or 73 for a screen type other than cylinder and ellipsoid box.
  int SetScreenSpecificErrorAndGradientFunctions();

  // 2 * seen zero coordinates.
  void PointSolverInitializePointStates(int const &seen);
  // State elements from offset on become 0.
  void InitializePointStates(DataArray<double> &state, int const &offset);

  // Solves the used points of every projector, appending their residuals
  // from position 0.
  int PointSolverAllPoints(DataArray<double> &errors, bool const &camerasOnly,
                           bool const &multipleCamerasOnly);
  int PointSolverOneProjector(int const &projector, DataArray<double> &errors, int &position,
                              int &offset);
  int PointSolverOneProjectorMultipleCamerasOnly(int const &projector, DataArray<double> &errors,
                                                 int &position, int &offset);

  bool GetCamerasOnly() const { return m_CamerasOnly; }
  void SetCamerasOnly(bool const &b) { m_CamerasOnly = b; }

protected:
  ModeledSceneSolverPointSolver() = default;
  ~ModeledSceneSolverPointSolver() override = default;

  int GetNumCameraViewings(int const &projector) const;
  int GetNumCameraViewings(int const &projector, int const &point) const;
  int PointSolver(int const &projector, int const &point, int const &viewings,
                  DataArray<double> &errors, int &position);

  static int PointErrorCallback(void *self, DataArray<double> const &parameters,
                                DataArray<double> &errors);
  static int PointGradientCallback(void *self, DataArray<double> const &parameters,
                                   Data2D<double, 1> &gradient);

  int m_CurrentProjector = -1;
  int m_CurrentPoint = -1;
  PointAccess m_CurrentGridIndex;
  int m_CurrentParamOffset = -1;
  bool m_CamerasOnly = false;
  Solver::CalculateErrorCommand m_PointErrorFunction = nullptr;
  Solver::CalculateGradientCommand m_PointGradientFunction = nullptr;

private:
  int SolveProjector(int const &projector, DataArray<double> &errors, int &position, int &offset,
                     int const &minimumViewings);

  kvxNoCopyMacro(ModeledSceneSolverPointSolver);
};
} // namespace kvx

#endif
