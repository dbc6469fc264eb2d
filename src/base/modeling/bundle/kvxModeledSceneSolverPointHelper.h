// kvx::ModeledSceneSolverPointHelper holds what a modelled-scene solve knows
// about its screen points: the scene's cameras and projectors (their shared
// pin-holes), each projector's grid of input-space points, where every camera
// measured them, which points are used (seen by a camera) and two screen
// coordinates per used point. It maps screen coordinates to the 3-D surface
// of the screen region (cylinder or ellipsoid box) and gives one point's
// reprojection residuals and their derivatives.
//
//   helper->SetScreenRegion(region);
//   helper->SetModeledScene(scene);          // sizes the tables
//   helper->SetProjectorPoints(0, grid);
//   helper->SetCorrespondences(0, 0, seen);  // projector 0 in camera 0
//   int used = helper->InitializePointUseArrayAndGetTotalProjectorPointsSeen();
#ifndef kvxModeledSceneSolverPointHelper_h
#define kvxModeledSceneSolverPointHelper_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxModeledScene.h"
#include "kvxObject.h"
#include "kvxPinHoleProjection.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenRegion.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <vector>

namespace kvx
{
// A grid point as (column, row).
struct PointAccess
{
  int m_Column = -1;
  int m_Row = -1;
};

class ModeledSceneSolverPointHelper : public Object
{
public:
  kvxTypeMacro(ModeledSceneSolverPointHelper, Object);
  kvxNewMacro(ModeledSceneSolverPointHelper);

  void SetModeledScene(ModeledScene *scene);
  ModeledScene *GetScene() const { return m_Scene; }
  void SetScreenRegion(ScreenRegion *region) { SetCountedObject(m_ScreenRegion, region); }
  ScreenRegion *GetScreenRegion() const { return m_ScreenRegion; }

  void SetProjectorPoints(int const &projector, RectilinearGrid *grid);
  RectilinearGrid *GetProjectorPoints(int const &projector) const;
  int GetNumProjectorPoints(int const &projector) const;
  void SetCorrespondences(int const &projector, int const &camera, DataArray<Vector2> *points);
  // The NumCamera arrays of one projector.
  DataArray<Vector2> *const *GetCameraCorrespondences(int const &projector) const;
  Vector2 GetCameraCorrespondence(int const &camera, int const &projector, int const &point) const;
  bool DoesCameraSeeProjector(int const &camera, int const &projector) const;

  PinHoleProjection const *GetCamera(int const &i) const { return m_Cameras[i]; }
  PinHoleProjection *GetCameraToModify(int const &i) { return m_Cameras[i]; }
  PinHoleProjection const *GetProjector(int const &i) const { return m_Projectors[i]; }
  PinHoleProjection *GetProjectorToModify(int const &i) { return m_Projectors[i]; }
  int GetNumCamera() const { return m_NumCamera; }
  int GetNumProjector() const { return m_NumProjector; }
  int GetNumParameterPerCamera() const { return m_NumParameterPerCamera; }
  int GetNumParameterPerProjector() const { return m_NumParameterPerProj; }

  // Seven pin-hole values (Euler angles) and the centre.
  void SetProjectorState(int const &projector, double const *values, int const &n);
  // n values; with 6 the camera keeps its focal length.
  void SetCameraState(int const &camera, double const *values, int const &n);

  // The finite-difference steps of the nine pin-hole values, scaled by the
  // screen's size.
  double const *GetGradientDeltas();
  int GetNumDeltas() const { return 9; }
  double GetPointDelta() const { return 0.0001; }

  // Starting values: zero pose, focal length twice the centre x (and the
  // centre for a projector).
  void InitializeProjector(int const &projector, int const &offset, DataArray<double> &state);
  void InitializeCamera(int const &camera, int const &offset, DataArray<double> &state);

  // Point bookkeeping: a point is used when a camera measured it.
  int InitializePointUseArrayAndGetTotalProjectorPointsSeen();
  int GetNumPointsUsed(int const &projector) const;
  bool IsPointUsed(int const &projector, int const &point) const;
  // Used points and the cameras that measured each, one each.
  int NumProjectorPointProjections(int const &projector) const;
  int CalculateTotalNumberPointProjections() const;
  // Where the projector's first coordinate lies in the point parameters;
  // computed for all projectors at the first call.
  int CalculatePointParamOffsetForProjector(int const &projector);

  // The 3-D point of screen coordinates (s, t) on the region's surface.
  Vector3 ScreenPointTo3D(double const &s, double const &t) const;
  // Element k becomes the point of used grid point k.
  void FillInWorldPoints(int const &projector, DataArray<Vector3> &points);
  // A new array of the used points' 3-D points; from the state at offset
  // (advancing) when it lies inside the state, else from the point
  // parameters. Null for an unknown screen type.
  DataArray<Vector3> *VisualizeHelperCreate3DPoints(int const &projector,
                                                    DataArray<double> const &state, int &offset);
  // Residuals and point columns with the coordinates held in a state.
  int CalculateErrorVector(int const &projector, DataArray<double> const &state, int &offset,
                           DataArray<double> &errors, int &position);
  int CalculateContributionToPointMovementGradientMatrix(int const &projector,
                                                         DataArray<double> const &state,
                                                         int &column, Data2D<double, 1> &jacobian,
                                                         int &row, double const &step);

  // One point's residuals appended at position: its projector's own (unless
  // cameras only), then those of every camera that measured it.
  void CalculatePointError(int const &projector, int const &point, PointAccess const &grid,
                           double const &s, double const &t, bool const &camerasOnly,
                           DataArray<double> &errors, int &position) const;
  // One point's two Jacobian columns (j0, j0 + 1) from row r, by forward
  // differences of step.
  void CalculatePointGradient(int const &projector, int const &point, PointAccess const &grid,
                              double const &s, double const &t, bool const &camerasOnly,
                              double const &step, Data2D<double, 1> &jacobian, int const &r,
                              int const &j0) const;

  DataArray<double> *GetPointSolverParam() const { return m_PointSolverParam; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ModeledSceneSolverPointHelper();
  ~ModeledSceneSolverPointHelper() override;

  void ReleaseTables();
  bool IsKnownScreen() const;

  int m_NumCamera = -1;
  int m_NumProjector = -1;
  std::vector<DataArray<bool> *> m_PointUse;
  DataArray<double> *m_PointSolverParam = nullptr;
  int m_NumParameterPerCamera = 7;
  int m_NumParameterPerProj = 9;
  double m_GradientDeltas[9] = {};
  ScreenRegion *m_ScreenRegion = nullptr;
  ModeledScene *m_Scene = nullptr;
  std::vector<PinHoleProjection *> m_Cameras;
  std::vector<PinHoleProjection *> m_Projectors;
  DataArray<int> *m_PointParamOffset = nullptr;
  std::vector<RectilinearGrid *> m_ProjectorPoints;
  std::vector<DataArray<Vector2> *> m_CameraCorrespondences;

private:
  void GetActualProjectorPoint(int const &projector, PointAccess const &grid, double &x,
                               double &y) const;
  void CalculatePointErrorCamerasContribution(int const &projector, int const &point,
                                              Vector3 const &x, DataArray<double> &errors,
                                              int &position) const;

  kvxNoCopyMacro(ModeledSceneSolverPointHelper);
};
} // namespace kvx

#endif
