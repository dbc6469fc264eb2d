// kvx::ModeledSceneSolver3DPointSolver holds per camera known 3-D screen
// points and the camera pixels where they were measured. It starts each
// camera of a modelled-scene solve by a pin-hole fit to them, adds their
// reprojection residuals to the solve, and removes the ambiguity a cylinder
// leaves in the camera poses (a turn about its axis and a shift along it) by
// putting four corner points per camera back where the camera saw them.
//
//   solver3d->SetPointHelper(pointSolver);  // shares the cameras' pin-holes
//   solver3d->SetNumCamera(2);
//   solver3d->Set3DCorrespondences(0, corners, pixels);
//   solver3d->InitializeCameraFrom3DCameraPoints(0, 0, state);
#ifndef kvxModeledSceneSolver3DPointSolver_h
#define kvxModeledSceneSolver3DPointSolver_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxMatrix3x3.h"
#include "kvxModeledSceneSolverPointHelper.h"
#include "kvxObject.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <vector>

namespace kvx
{
class ModeledSceneSolver3DPointSolver : public Object
{
public:
  kvxTypeMacro(ModeledSceneSolver3DPointSolver, Object);
  kvxNewMacro(ModeledSceneSolver3DPointSolver);

  void SetPointHelper(ModeledSceneSolverPointHelper *helper)
  {
    SetCountedObject(m_PointHelper, helper);
  }
  ModeledSceneSolverPointHelper *GetPointHelper() const { return m_PointHelper; }
  int GetNumCamera() const { return m_NumCamera; }
  void SetNumCamera(int const &n);

  void Set3DCorrespondences(int const &camera, DataArray<Vector3> *points,
                            DataArray<Vector2> *pixels);
  int GetNum3DCameraPoints(int const &camera) const;
  // Over the cameras with 3-D points, the measured ones.
  int GetTotalNum3DCameraPoints() const;

  int Calculate3DCameraPointError(int const &camera, Vector3 const &point, Vector2 const &pixel,
                                  DataArray<double> &errors, int &position) const;
  // The residuals of every measured 3-D point of the camera.
  int Calculate3DCameraPointError(int const &camera, DataArray<double> &errors,
                                  int &position) const;
  // The camera's seven starting values by a pin-hole fit.
  int InitializeCameraFrom3DCameraPoints(int const &camera, int const &offset,
                                         DataArray<double> &state);
  // Turns and shifts every camera about and along the cylinder axis.
  int FixCylinder();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ModeledSceneSolver3DPointSolver() = default;
  ~ModeledSceneSolver3DPointSolver() override;

  int HeuristicSolve(int const &offset, DataArray<double> &state);
  void SetCameraStateFixCylinder(DataArray<double> const &state);
  void Calculate3DCameraPointErrorCorners(int const &camera, DataArray<double> &errors,
                                          int &position) const;
  int CalculatePointCornersError(DataArray<double> const &state, DataArray<double> &errors);
  int CalculatePointCornersGradient(DataArray<double> const &state, Data2D<double, 1> &jacobian);
  static int CalculatePointCornersError(void *self, DataArray<double> const &state,
                                        DataArray<double> &errors);
  static int CalculatePointCornersGradient(void *self, DataArray<double> const &state,
                                           Data2D<double, 1> &jacobian);

  int m_NumParameterPerCamera = 7;
  int m_NumCamera = 0;
  ModeledSceneSolverPointHelper *m_PointHelper = nullptr;
  std::vector<DataArray<Vector3> *> m_WorldPoints;
  std::vector<DataArray<Vector2> *> m_CameraPoints;
  int m_CurrentCamera = -1;
  std::vector<Matrix3x3 *> m_SavedRotations;
  std::vector<Vector3> m_SavedTranslations;

private:
  void ReleaseTables();

  kvxNoCopyMacro(ModeledSceneSolver3DPointSolver);
};
} // namespace kvx

#endif
