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
class CameraToArticulatedScreenWarp;
class CameraToEllipsoidWarp;
class CameraWeightCalculator;
class CaveParameters;
class ConnectivityGraph;
class GeneralizedMatrixKeystoneWarp;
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

  // The column-by-column solver of an articulated flat screen watched by
  // several cameras. Every camera's control-point grid holds per column its
  // top (row 0) and bottom (row 1) point; flap f lies between columns f and
  // f + 1. A projector's end column that no camera seeing the projector saw
  // is made in such a camera from another camera's column through a
  // camera-to-camera homography fitted inside the flap (a fake column,
  // written into the grid in place). The tables are flat row-major bools:
  // flap-slot (flaps x slots), column-seen (columns x cameras), centre-camera
  // (flaps x cameras).
  int EndOfProjectorProblems(ConnectivityGraph const *graph, bool const *columnSeen,
                             bool const *flapSlot);
  void FirstPassFindSlotsThatCoverFlap(int const &numFlaps, ConnectivityGraph const *graph,
                                       bool *flapSlot) const;
  void FindLeftCenterRightCamerasOnFlaps(int const &numFlaps, bool *columnSeen, bool *centreCamera,
                                         ConnectivityGraph const *graph, bool const *flapSlot);
  void GetColumnRangeProjectorFills(int const &projector, bool const *columnSeen, int &first,
                                    int &last);
  // 0, or 75 naming the first flap that no camera sees whole.
  int CheckWarpCoverage();
  void DealWithEndOfProjectorProblem(int const &column, bool &problem, int const &slot,
                                     int const &flap, bool const *columnSeen,
                                     ConnectivityGraph const *graph, bool const *flapSlot);
  void DealWithProblemColumn(int const &column, int const &flap, bool const *sources,
                             bool const *targetA, bool const *targetB,
                             ConnectivityGraph const *graph, bool const *flapSlot, bool &problem);
  void IsProblemColumnSolved(bool const *a, bool const *b, bool const *c, bool &problem);
  // The candidate sharing the most masked slots with the camera (the lower
  // number on a tie); -1 when none shares one.
  int FindIntermediateCamera(bool const *candidates, int &camera, ConnectivityGraph const *graph,
                             bool const *slotMask);
  // A new homography (the caller releases it) from source-camera to
  // target-camera pixels, fitted on the spots both see inside the flap;
  // null with fewer than four.
  GeneralizedMatrixKeystoneWarp *FindCameraToCameraTransform(int const &target, int const &source,
                                                             int const &flap,
                                                             ConnectivityGraph const *graph) const;
  void WarpCameraSpaceControlPointColumn(GeneralizedMatrixKeystoneWarp *warp, int const &target,
                                         int const &source, int const &column);
  void WarpCameraToCameraPoints(GeneralizedMatrixKeystoneWarp const *warp, Vector2 const *in,
                                Vector2 *out);
  // A sectioned warp from the columns the camera sees; 0 or 75.
  int FindArticulatedWarp(int const &camera, CameraToArticulatedScreenWarp *warp);
  void WriteDebugScreenSpacePoints(int projector, Vector2 const *const points);
  // A new union of all the camera's bright pictures; 181 (custom text) when
  // it saw no projector.
  int FindUnionBrightImage(int const &camera, RunLengthEncodedImage<unsigned char> *&out);
  bool DoesProjectorSeePoint(int const &projector, Vector2 const &input) const;
  bool DoesCameraSeeProjector(int const &camera, int const &projector) const;
  // Replaces camera c's control-point grid (counted), for a caller that
  // brings its own.
  void SetCameraSpaceControlPoints(int const &camera, ControlPointGrid *grid);
  // Per camera the city-block distance inside the union of its bright
  // pictures; 0, or the union's code.
  int FormCameraWeightImagesOld();

private:
  // The column of the target camera made from the source camera's through
  // their homography in the flap; false when none could be fitted.
  bool MakeFakeColumn(int const &target, int const &source, int const &flap, int const &column,
                      ConnectivityGraph const *graph);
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
