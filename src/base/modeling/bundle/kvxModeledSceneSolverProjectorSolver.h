// kvx::ModeledSceneSolverProjectorSolver starts each projector of a
// modelled-scene solve: once the screen points are solved from the cameras,
// the projector's grid pixels and the 3-D points of its used points form
// pin-hole correspondences, and a general pin-hole fit gives its nine values.
// It also refines one projector at a time against its points' residuals.
//
//   projectorSolver->SetPointSolver(pointSolver);
//   projectorSolver->HeuristicInitProjectorFromCamera(p, offset, state);
#ifndef kvxModeledSceneSolverProjectorSolver_h
#define kvxModeledSceneSolverProjectorSolver_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxModeledSceneSolverPointSolver.h"
#include "kvxObject.h"

namespace kvx
{
class ModeledSceneSolverProjectorSolver : public Object
{
public:
  kvxTypeMacro(ModeledSceneSolverProjectorSolver, Object);
  kvxNewMacro(ModeledSceneSolverProjectorSolver);

  void SetPointSolver(ModeledSceneSolverPointSolver *solver)
  {
    SetCountedObject(m_PointSolver, solver);
  }
  ModeledSceneSolverPointSolver *GetPointSolver() const { return m_PointSolver; }
  DataArray<double> *GetCachedProjectorParam() const { return m_CachedProjectorParam; }

  void InitializeCachedProjectorParam();
  // The projector's nine starting values at state[offset]; the fit's code.
  int HeuristicInitProjectorFromCamera(int const &projector, int const &offset,
                                       DataArray<double> &state);
  // Refines every projector on its own; failures are logged and passed over.
  int OptimizeAllProjectorsFromCameras(int &position, DataArray<double> &errors);
  int OptimizeProjectorFromCameras(int const &projector, int &cacheOffset, DataArray<double> &cache,
                                   int &position, DataArray<double> &errors);

protected:
  ModeledSceneSolverProjectorSolver() = default;
  ~ModeledSceneSolverProjectorSolver() override;

  ModeledSceneSolverPointHelper *GetPointHelper() const { return m_PointSolver; }
  void FillInWorldAndProjectorPoints(int const &projector, DataArray<Vector3> *world,
                                     DataArray<Vector2> *pixels);
  int ProjectorInitCalculatePointError(DataArray<double> const &values, DataArray<double> &errors);
  int ProjectorInitCalculatePointGradient(DataArray<double> const &values,
                                          Data2D<double, 1> &jacobian);
  static int ProjectorInitCalculatePointError(void *self, DataArray<double> const &values,
                                              DataArray<double> &errors);
  static int ProjectorInitCalculatePointGradient(void *self, DataArray<double> const &values,
                                                 Data2D<double, 1> &jacobian);

  ModeledSceneSolverPointSolver *m_PointSolver = nullptr;
  DataArray<double> *m_CachedProjectorParam = nullptr;
  int m_CurrentProjector = -1;
  int m_CurrentParamOffset = -1;

private:
  kvxNoCopyMacro(ModeledSceneSolverProjectorSolver);
};
} // namespace kvx

#endif
