// kvx::FindMultiCameraToScreenTransform is the common base of the transforms
// that carry measurements between camera pictures and the screen when
// several cameras, a curved or sectioned screen or a control-point grid are
// involved. Update prepares a control-point grid in every camera picture,
// finds one camera-to-screen warp per camera for the screen type, lets the
// derived class move the data (TransformCameraSpaceToScreenSpace) and sets
// the screen region's screen-space rectangle. The derived classes also get
// the camera weights that blend several cameras' answers.
//
//   auto *t = kvx::MultiCameraToScreenTransform::New();   // a derived class
//   t->SetScreenRegion(region);
//   t->SetSpatialConnectivity(connectivity);
//   t->SetAllProjectorCalibration(n, all);
//   if (int e = t->Update()) return e;
//   t->Release();
#ifndef kvxFindMultiCameraToScreenTransform_h
#define kvxFindMultiCameraToScreenTransform_h

#include "kvxCameraToScreenTransform.h"
#include "kvxData2D.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class CameraToEllipsoidWarp;
class CameraWeightCalculator;
class CaveParameters;
class FindCameraToCaveScreenWarp;
class FindSceneBase;
class NonUniformRectilinearGrid;
class ProjectorCalibrationBase;
class ScreenRegion;
class SpatialConnectivity;

class FindMultiCameraToScreenTransform : public Object
{
public:
  kvxTypeMacro(FindMultiCameraToScreenTransform, Object);
  kvxNewMacro(FindMultiCameraToScreenTransform);

  using ControlPointGrid = Data2D<Vector2, 1>;
  using WeightImage = Data2D<unsigned short, 1>;

  // The camera's warps; the base does nothing and returns 0.
  virtual int TransformCameraSpaceToScreenSpace(Object **&warps);

  void SetInputSpaceControlPoints(ControlPointGrid *points);
  ControlPointGrid *GetInputSpaceControlPoints() const { return m_InputSpaceControlPoints; }
  void SetScreenRegion(ScreenRegion *region);
  ScreenRegion *GetScreenRegion() const { return m_ScreenRegion; }
  void SetSpatialConnectivity(SpatialConnectivity *connectivity);
  SpatialConnectivity *GetSpatialConnectivity() const { return m_SpatialConnectivity; }
  void SetArticulatedFlatScreenGrid(NonUniformRectilinearGrid *grid);
  NonUniformRectilinearGrid *GetArticulatedFlatScreenGrid() const
  {
    return m_ArticulatedFlatScreenGrid;
  }
  void SetFiducialChoice(CameraToScreenTransform::TransformType const &t) { m_FiducialChoice = t; }
  CameraToScreenTransform::TransformType GetFiducialChoice() const { return m_FiducialChoice; }
  // The number of calibrations (-1 before they are set).
  int GetNumDisplay() const { return m_NumProjector; }
  int GetNumCamera() const { return m_NumCamera; }

  // Counted references to the n calibrations; the ones held before are let go.
  void SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase **all);
  ProjectorCalibrationBase *GetProjectorCalibration(int const &i) const;
  // Camera c's control-point grid after Update (null when it has none).
  ControlPointGrid *GetCameraSpaceControlPoints(int const &camera) const;
  // Camera c's warp after Update (null when none was found).
  Object *GetCameraToScreenWarp(int const &camera) const;

  // 0, or the code of the first step that failed.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindMultiCameraToScreenTransform() = default;
  ~FindMultiCameraToScreenTransform() override;

  // The camera weights: FormCameraWeights once per run, then per projector
  // InitializeCameraWeightsForProjector and per point CalculateWeight.
  int FormCameraWeights();
  void InitializeCameraWeightsForProjector(int const &projector);
  double CalculateWeight(int const &camera, Vector2 const &cameraPixel,
                         Vector2 const &inputPoint) const;

  // The size of the first bright picture camera c took; -1, -1 when it took
  // none.
  void GetCameraImageSize(int &width, int &height, int const &camera) const;
  // The first calibration whose input-space range holds the point; -1.
  int FindProjectorThatSeesPoint(Vector2 const &input) const;
  bool DoesAnotherCameraSeeProjector(int const &camera, int const &projector) const;
  // Camera c's pixel in the joint input space through projector k's
  // correspondences; (-5, -5) when k's mesh does not hold it.
  Vector2 CameraPointToInputPoint(int const &camera, Vector2 const &pixel, int const &projector);
  // The input point in camera c through every calibration that holds it (a
  // later one wins); out unchanged when none does.
  void OnePointInputSpaceToCameraSpace(Vector2 const &input, Vector2 &pixel,
                                       int const &camera) const;
  // A new union of camera c's bright pictures of projectors f .. f + n - 1
  // for the caller; 12 (custom text) when one is missing.
  int FindUnionBrightImage(int const &first, int const &count, int const &camera,
                           RunLengthEncodedImage<unsigned char> *&out);

  // The steps of Update. SetupCameras takes the camera count from the first
  // calibration and empties the per-camera arrays.
  int SetupCameras();
  int GetCameraSpaceControlPoints();
  bool PossiblyReadCameraSpaceControlPoints();
  void PossiblyWriteCameraSpaceControlPoints() const;
  int CheckInputSpaceControlPoints() const;
  void InputSpaceToManyCameraSpaceControlPoints();
  int CheckForCameraSpaceControlPointsIfTheyAreNeeded() const;
  int AllocateTransformArray();
  int SetScreenSpaceRectangle();

  // The camera-to-screen warp of every camera for the screen type.
  int FindCameraToScreenWarps(Object **&warps);
  int FindScene(FindSceneBase *finder);
  int FindDomeScreenWarps(CameraToEllipsoidWarp **warps);
  int SetCaveWarpBoundingBoxes(FindCameraToCaveScreenWarp *&finder, CaveParameters &cave);
  int FindBoundingBox(int const &first, int const &count, int const &camera,
                      OrderedQuadrilateral &corners);

  ProjectorCalibrationBase **GetAllProjectorCalibration() const { return m_ProjectorCalibration; }
  WeightImage *GetCameraWeightImage(int const &camera) const;
  CameraWeightCalculator *GetCameraWeightCalculator() const { return m_CameraWeightCalculator; }

private:
  int FormCameraWeightImages();
  int FormCameraWeightCalculator();
  void FormGradientCameraWeights();
  void PropagateControlPoint(int const &i, int const &j, int const &projector, int const &camera);
  void ReleaseCalibrations();
  void ReleaseCameraSpaceControlPoints();
  void ReleaseCameraWeights();
  void ReleaseWarps();
  int FindFlatScreenWarps(Object **warps);
  int FindArticulatedWarps(Object **warps);
  int FindCaveWarps(Object **warps);
  int FindControlPointWarps(Object **warps);
  int FindCustomSweptArcWarps(Object **warps);
  int FindQuaywardWarps(Object **warps);
  // Hands over the finder's warps: each array entry holds one reference.
  template <class TFinder> void CollectWarps(TFinder *finder, Object **warps) const;

  ControlPointGrid *m_InputSpaceControlPoints = nullptr;
  std::vector<ControlPointGrid *> m_CameraSpaceControlPoints;
  ScreenRegion *m_ScreenRegion = nullptr;
  SpatialConnectivity *m_SpatialConnectivity = nullptr;
  CameraWeightCalculator *m_CameraWeightCalculator = nullptr;
  std::vector<WeightImage *> m_CameraWeightImages;
  bool m_UseCameraWeightImages = false;
  CameraToScreenTransform::TransformType m_FiducialChoice = CameraToScreenTransform::TransUnknown;
  NonUniformRectilinearGrid *m_ArticulatedFlatScreenGrid = nullptr;
  ProjectorCalibrationBase **m_ProjectorCalibration = nullptr;
  int m_NumProjector = -1;
  int m_NumCamera = -1;
  Object **m_Warps = nullptr;

  kvxNoCopyMacro(FindMultiCameraToScreenTransform);
};
} // namespace kvx

#endif
