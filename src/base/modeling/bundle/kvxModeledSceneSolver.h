// kvx::ModeledSceneSolver poses the cameras and projectors of a modelled
// scene by bundle adjustment: every grid point a projector showed and a
// camera saw is placed on the known screen surface (solved anew per point in
// every evaluation), and the pose and focal length of every camera and the
// pose, focal length and principal point of every projector are adjusted so
// that the points reproject onto their grid positions and measured pixels,
// and the known 3-D points onto their measured camera pixels. The scene's
// pin-holes are changed in place.
//
//   auto *solver = kvx::ModeledSceneSolver::New();
//   solver->ClassInitialize();
//   solver->SetScreenRegion(region);
//   solver->SetModeledScene(scene);
//   solver->SetProjectorPoints(0, grid);
//   solver->SetCorrespondences(0, 0, seen);
//   solver->Set3DCorrespondences(0, corners, pixels);
//   int err = solver->Update();
#ifndef kvxModeledSceneSolver_h
#define kvxModeledSceneSolver_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxModeledScene.h"
#include "kvxModeledSceneSolver3DPointSolver.h"
#include "kvxModeledSceneSolverPointSolver.h"
#include "kvxModeledSceneSolverProjectorSolver.h"
#include "kvxObject.h"

#include <atomic>

namespace kvx
{
class ModeledSceneSolver : public Object
{
public:
  kvxTypeMacro(ModeledSceneSolver, Object);
  kvxNewMacro(ModeledSceneSolver);

  // "ModeledSceneReadStateFromDisk", "ModeledSceneMaxIterations" and
  // "ModeledSceneVisualizeEveryGradient".
  void ClassInitialize();

  void SetModeledScene(ModeledScene *scene);
  ModeledScene *GetScene() const { return m_Scene; }
  void SetScreenRegion(ScreenRegion *region);
  ScreenRegion *GetScreenRegion() const { return m_PointHelper->GetScreenRegion(); }
  void SetProjectorPoints(int const &projector, RectilinearGrid *grid)
  {
    m_PointHelper->SetProjectorPoints(projector, grid);
  }
  RectilinearGrid *GetProjectorPoints(int const &projector) const
  {
    return m_PointHelper->GetProjectorPoints(projector);
  }
  int GetNumProjectorPoints(int const &projector) const
  {
    return m_PointHelper->GetNumProjectorPoints(projector);
  }
  void SetCorrespondences(int const &projector, int const &camera, DataArray<Vector2> *points)
  {
    m_PointHelper->SetCorrespondences(projector, camera, points);
  }
  void Set3DCorrespondences(int const &camera, DataArray<Vector3> *points,
                            DataArray<Vector2> *pixels)
  {
    m_3DPointSolver->Set3DCorrespondences(camera, points, pixels);
  }
  ModeledSceneSolverPointSolver *GetPointHelper() const { return m_PointHelper; }

  void SetMaxIterations(int const &n) { m_MaxIterations = n; }
  int GetMaxIterations() const { return m_MaxIterations; }
  void SetReadStateFromDisk(int const &b) { m_ReadStateFromDisk = b; }
  int GetNumEquations() const { return m_NumEquations; }

  // The solve: 0 or an error code.
  int Update();
  // Removes the cylinder's turn and shift ambiguity from the camera poses.
  int FixCylinder();

  // Renders so far (process-wide).
  static int GetPictureCounter() { return m_PictureCounter.load(); }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ModeledSceneSolver();
  ~ModeledSceneSolver() override;

  int CheckForValidParameters();
  int InitialGuessOfCameras(DataArray<double> &state, int &offset);
  int SetPinHoleObjectStates(DataArray<double> const &state);
  int SetStateAndCalculateErrorVector(DataArray<double> const &state, DataArray<double> &errors);
  int SetStateAndCalculateGradient(DataArray<double> const &state, Data2D<double, 1> &jacobian);
  int CalculatePointMovementGradientMatrix(DataArray<double> const &state,
                                           Data2D<double, 1> &jacobian);
  int ReadStateFromDisk(DataArray<double> &state);
  int InitialGuessOfState(DataArray<double> &state);
  void Visualize(DataArray<double> const &state);
  int DoTheSolve(int numParameters);

  static int InitialGuessOfState(void *self, DataArray<double> &state);
  static int SetStateAndCalculateErrorVector(void *self, DataArray<double> const &state,
                                             DataArray<double> &errors);
  static int SetStateAndCalculateGradient(void *self, DataArray<double> const &state,
                                          Data2D<double, 1> &jacobian);

  int m_NumParameterPerCamera = 7;
  int m_NumParameterPerProj = 9;
  int m_Use3DCameraPoints = 1;
  // Off by default: a picture per camera at every gradient adds up to
  // gigabytes over a solve.
  int m_VisualizeEveryGradient = 0;
  int m_PointsInState = 0;
  int m_ProjectorsInState = 1;
  int m_ReadStateFromDisk = 1;
  int m_MaxIterations = 300;
  ModeledSceneSolverPointSolver *m_PointHelper = nullptr;
  ModeledSceneSolver3DPointSolver *m_3DPointSolver = nullptr;
  ModeledSceneSolverProjectorSolver *m_ProjectorSolver = nullptr;
  ModeledScene *m_Scene = nullptr;
  int m_NumCamera = -1;
  int m_NumProjector = -1;
  int m_Num3DCameraPoints = 0;
  int m_NumEquations = 0;
  static std::atomic<int> m_PictureCounter;

private:
  kvxNoCopyMacro(ModeledSceneSolver);
};
} // namespace kvx

#endif
