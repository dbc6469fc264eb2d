// kvx::FindSceneBase is the filter behind the screen finders of curved
// screens of known shape: it takes what calibration measured (the cameras'
// sizes and focal lengths, known 3-D screen points per camera, the
// projectors' spot grids and where each camera saw them), builds a modelled
// scene, solves it with kvx::ModeledSceneSolver and lets the subclass turn
// the solved camera poses into camera-to-screen warps.
//
//   auto *finder = kvx::FindCylinderScene::New();
//   finder->SetScreenRegion(region);
//   finder->SetNumCamera(1);
//   finder->Set3DCameraCorrespondencesFromControlPoints(0, grid);
//   finder->SetCameraSize(0, 3000, 2250); finder->SetFocalLengthInPixels(0, 3000);
//   finder->SetDisplay(display);
//   finder->SetProjectorInputSpaceGrid(0, spots);
//   finder->SetCameraMeasurements(0, 0, seen);
//   if (finder->Update() == 0) warp = finder->GetWarp(0);
#ifndef kvxFindSceneBase_h
#define kvxFindSceneBase_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxDisplay.h"
#include "kvxModeledScene.h"
#include "kvxModeledSceneSolver.h"
#include "kvxObject.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenRegion.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <vector>

namespace kvx
{
class FindSceneBase : public Object
{
public:
  kvxTypeMacro(FindSceneBase, Object);

  // A camera's grid of control points (camera pixels of points spread
  // evenly over the screen) as its 3-D correspondences.
  virtual void Set3DCameraCorrespondencesFromControlPoints(int const &camera,
                                                           Data2D<Vector2, 1> *points) = 0;

  void SetScreenRegion(ScreenRegion *region) { SetCountedObject(m_ScreenRegion, region); }
  ScreenRegion *GetScreenRegion() const { return m_ScreenRegion; }
  // Once, before everything per camera and before SetDisplay.
  void SetNumCamera(int const &n);
  int GetNumCamera() const { return m_NumCamera; }
  void SetCameraSize(int const &camera, int const &width, int const &height);
  void SetFocalLengthInPixels(int const &camera, float const &f);
  // The display's used monitors are the projectors.
  void SetDisplay(Display *display);
  int GetNumProjector() const { return m_NumProjector; }
  void SetProjectorInputSpaceGrid(int const &projector, RectilinearGrid *grid);
  void SetCameraMeasurements(int const &projector, int const &camera,
                             DataArray<Vector2> *measurements);
  void Set3DCameraSpaceCorrespondences(int const &camera, DataArray<Vector3> *screenPoints,
                                       DataArray<Vector2> *cameraPoints);
  void SetAutomaticallyReadStandardFiles(bool const &b) { m_AutomaticallyReadStandardFiles = b; }
  bool GetAutomaticallyReadStandardFiles() const { return m_AutomaticallyReadStandardFiles; }

  // Builds and solves the scene, then the outputs: 0 or an error code.
  int Update();

  // The two correspondence files; on success both pointers hold new arrays
  // (one reference each for the caller).
  int ReadScreenSpaceCameraCorrespondences(char const *file, DataArray<Vector3> *&screenPoints,
                                           DataArray<Vector2> *&cameraPoints);
  static int Read3DCameraCorrespondences(char const *file, DataArray<Vector3> *&screenPoints,
                                         DataArray<Vector2> *&cameraPoints);

protected:
  FindSceneBase();
  ~FindSceneBase() override;

  // A preset scene whose screen is built from the screen region (one
  // reference for the caller).
  virtual ModeledScene *CreateSceneWithScreen(ModeledSceneSolver *solver) = 0;
  virtual int SetupOutputs(ModeledSceneSolver *solver) = 0;
  // Screen coordinates in radians and screen units, and in degrees.
  virtual Vector3 RealScreenCoordinatesTo3D(double const &a, double const &b) = 0;
  virtual Vector3 HumanScreenCoordinatesTo3D(double const &a, double const &b) = 0;

  void SetupSceneProjectorsCameras(ModeledScene *scene);
  void SetupProjectorData(ModeledSceneSolver *solver);
  void SetupProjectorCameraCorrespondences(ModeledSceneSolver *solver);
  void SetupScreenSpaceCameraCorrespondencesFromFiles(ModeledSceneSolver *solver);
  void Setup3DCameraCorrespondencesFromFiles(ModeledSceneSolver *solver);

  // One new warp per camera; and their release.
  template <class W> void CreateWarps(std::vector<W *> &warps)
  {
    DeleteWarps(warps);
    warps.assign(m_NumCamera > 0 ? m_NumCamera : 0, nullptr);
    for (W *&w : warps)
    {
      w = W::New();
    }
  }
  template <class W> void DeleteWarps(std::vector<W *> &warps)
  {
    for (W *&w : warps)
    {
      ReleaseCountedObject(w);
    }
    warps.clear();
  }

  int m_NumCamera = -1;
  std::vector<DataArray<Vector2> *> m_CameraPoints;
  std::vector<DataArray<Vector3> *> m_ScreenPoints;
  DataArray<float> *m_FocalLengthInPixels = nullptr;
  std::vector<int> m_CameraWidth;
  std::vector<int> m_CameraHeight;
  ScreenRegion *m_ScreenRegion = nullptr;
  int m_NumProjector = -1;
  std::vector<RectilinearGrid *> m_ProjectorInputSpaceGrids;
  std::vector<DataArray<Vector2> *> m_CameraMeasurements;
  Display *m_Display = nullptr;
  bool m_AutomaticallyReadStandardFiles = true;

private:
  // Reads the count and the values of a correspondence file whose count is
  // a multiple of `group`.
  static int ReadValueFile(char const *file, unsigned group, DataArray<double> &values);
  void SetupFromFiles(ModeledSceneSolver *solver, char const *base, bool screenSpace);

  kvxNoCopyMacro(FindSceneBase);
};
} // namespace kvx

#endif
