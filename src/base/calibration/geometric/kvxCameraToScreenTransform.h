// kvx::CameraToScreenTransform carries every projector's correspondences from
// camera space into screen space. It decides how the screen is referenced in
// the camera picture (the transform type: four corners, a control-point
// grid, a ratio or one projector to match), finds the camera-to-screen warp
// and rewrites the correspondences in place. One camera on a flat screen is
// handled here with a keystone warp; every other set-up (several cameras,
// another screen type, control points) goes to the multi-camera transforms.
// The found warp stays in the holder for later users.
//
//   auto t = kvx::MakeNew<kvx::CameraToScreenTransform>();
//   t->SetScreenRegion(region);
//   t->SetScreenToTextureSpace(screenToTexture);
//   t->ClassInitialize();
//   t->ResetCameraToScreenWarp();
//   t->SetAllProjectorCalibration(n, all);
//   t->SetSpatialConnectivity(connectivity);
//   if (int e = t->Update()) return e;
//   t->ResetMemoryExceptWarp();
#ifndef kvxCameraToScreenTransform_h
#define kvxCameraToScreenTransform_h

#include "kvxData2D.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxVector2.h"

namespace kvx
{
class CameraToScreenWarp;
class NonUniformRectilinearGrid;
class ProjectorCalibrationBase;
class RadialLensWarp;
class ScreenRegion;
class ScreenToInputSpace;
class ScreenToTextureSpace;
class SpatialConnectivity;
class TriangleMesh;
template <class T> class DataArray;

class CameraToScreenTransform : public Object
{
public:
  kvxTypeMacro(CameraToScreenTransform, Object);
  kvxNewMacro(CameraToScreenTransform);

  using ControlPointGrid = Data2D<Vector2, 1>;

  // Where the camera-space reference of the screen comes from. Stored and
  // passed as plain integers (the Java side sets them by value).
  enum TransformType : int
  {
    TransUnknown = 0,                     // nothing: Update fails
    TransSetCameraSpaceCorners = 1,       // corners given by the caller
    TransSetInputSpaceCorners = 2,        // input-space corners, mapped into the camera
    TransReadCameraSpaceCorners = 3,      // the camera-space corners file
    TransReadInputSpaceCorners = 4,       // the input-space corners file, mapped
    TransKeystoneRPTVCorners = 5,         // the union of all bright regions
    TransKeystoneMeshCorners = 6,         // the extreme corners of all spot grids
    TransUseRatio = 7,                    // a rectangle of the screen's ratio in the lit area
    TransSetInputSpaceControlPoints = 8,  // a control-point grid in input space
    TransSetCameraSpaceControlPoints = 9, // a control-point grid in camera space
    TransUseProjectorToMatch = 10         // the input-space rectangle of one projector
  };

  // The four corners (top-left, top-right, bottom-left, bottom-right) of the
  // set pixels of a bright picture; with a lens warp, each corner is taken
  // through its Invert (distorted camera pixel to undistorted). Corners stay
  // undefined without a picture.
  static void
  GetCameraSpaceCornersFromCornersOfImage(RunLengthEncodedImage<unsigned char> const *bright,
                                          OrderedQuadrilateral &corners, RadialLensWarp *lens);
  // The same into this transform's camera-space corners, with the lens warp
  // of camera 0 (the camera group's while the correspondences are raw).
  void GetCameraSpaceCornersFromCornersOfImage(RunLengthEncodedImage<unsigned char> const *bright);

  // The settings: keystone kind, transform type, corner files and the
  // articulated flat screen's grid and control points.
  void ClassInitialize();

  void SetTransformType(TransformType const &t) { m_TransformType = t; }
  TransformType GetTransformType() const { return m_TransformType; }
  void SetPerColorGeometry(int const &v) { m_PerColorGeometry = v; }
  int GetPerColorGeometry() const { return m_PerColorGeometry; }
  void SetUseApproximateKeystone(int const &v) { m_UseApproximateKeystone = v; }
  int GetUseApproximateKeystone() const { return m_UseApproximateKeystone; }
  // "ContinueCorrespondencesOnScreen": 0 continues each camera's
  // correspondences beyond the spots in its picture, 1 or 2 on the modelled
  // screen (kvx::ScreenToInputSpace::ContinueOnScreen).
  int GetContinueOnScreen() const { return m_ContinueOnScreen; }
  void SetSetDisplayBoundingBoxFromKeystone(int const &v)
  {
    m_SetDisplayBoundingBoxFromKeystone = v;
  }
  int GetSetDisplayBoundingBoxFromKeystone() const { return m_SetDisplayBoundingBoxFromKeystone; }
  void SetScreenRegion(ScreenRegion *region);
  ScreenRegion *GetScreenRegion() const { return m_ScreenRegion; }
  void SetScreenToTextureSpace(ScreenToTextureSpace *s);
  ScreenToTextureSpace *GetScreenToTextureSpace() const { return m_ScreenToTextureSpace; }
  void SetSpatialConnectivity(SpatialConnectivity *c);
  SpatialConnectivity *GetSpatialConnectivity() const { return m_SpatialConnectivity; }
  void SetInputSpaceControlPoints(ControlPointGrid *points);
  ControlPointGrid *GetInputSpaceControlPoints() const { return m_InputSpaceControlPoints; }
  void SetCameraSpaceControlPoints(ControlPointGrid *points);
  ControlPointGrid *GetCameraSpaceControlPoints() const { return m_CameraSpaceControlPoints; }
  void SetArticulatedFlatScreenGrid(NonUniformRectilinearGrid *grid);
  NonUniformRectilinearGrid *GetArticulatedFlatScreenGrid() const
  {
    return m_ArticulatedFlatScreenGrid;
  }
  void SetUseExtremeCameraCoordinates(int const &v) { m_UseExtremeCameraCoordinates = v; }
  void SetUseInteriorManualPoints(int const &v) { m_UseInteriorManualPoints = v; }
  CameraToScreenWarp *GetCameraToScreenWarp() const { return m_Warp; }
  // The number of calibrations (-1 before they are set).
  int GetNumDisplay() const { return m_NumProjector; }

  void SetInputSpaceCorners(OrderedQuadrilateral const &q) { m_InputSpaceCorners = q; }
  void SetInputSpaceCorners(Vector2 const corners[4])
  {
    m_InputSpaceCorners = OrderedQuadrilateral(corners);
  }
  OrderedQuadrilateral const &GetInputSpaceCorners() const { return m_InputSpaceCorners; }
  void SetCameraSpaceCorners(OrderedQuadrilateral const &q) { m_CameraSpaceCorners = q; }
  void SetCameraSpaceCorners(Vector2 const corners[4])
  {
    m_CameraSpaceCorners = OrderedQuadrilateral(corners);
  }
  OrderedQuadrilateral const &GetCameraSpaceCorners() const { return m_CameraSpaceCorners; }

  // Counted references to the n calibrations; the ones held before go.
  void SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase **all);

  // 0 or an error code; the correspondences are in screen space after 0.
  int Update();

  // Empties the warp holder so that the next run finds a new warp.
  void ResetCameraToScreenWarp();
  // Lets go of the connectivity and the calibrations; the warp stays.
  void ResetMemoryExceptWarp();
  // Both of the above, and both corner sets undefined.
  void Reset();

  // With 1, the diagnostic pictures of the screen sampling over the cameras
  // may still be being written when Update returns, while the caller goes
  // on; FinishPictures (or the next Update, or the destructor) waits for
  // them. 0 (the default) has them written before Update returns.
  void SetPicturesAfterUpdate(int const &after) { m_PicturesAfterUpdate = after; }
  void FinishPictures();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraToScreenTransform();
  ~CameraToScreenTransform() override;

  // Run steps of every set-up.
  bool CheckForAndDoTheTransitionToMultiCameraFlatCode();
  int DoMultiCameraSolve();
  bool IsTransformMoreThanAScaleFactor() const { return m_TransformType != TransUseRatio; }
  int FindRatioFillRegion();
  int SetupCameraSpacePoints();
  void InputSpaceToCameraSpace();
  void OnePointInputSpaceToCameraSpace(Vector2 const &input, Vector2 &camera,
                                       int const &cameraNum) const;
  void GetCornersFromCornersOfInputSpace();
  void FindExtremeCameraSpaceCornersFromBrightImage();
  int ReadCameraSpaceCorners();
  int ReadInputSpaceCorners();
  int WriteCameraSpaceCorners() const;
  int WriteInputSpaceCorners() const;
  void MakeFakeArticulatedFlatScreenGridIfNecessary();
  // The camera picture size; -1, -1 when no bright picture exists.
  void GetCameraImageSize(int &width, int &height) const;
  bool IsCameraSpaceCornersInitialized() const { return m_CameraSpaceCorners.IsInitialized(); }
  bool IsInputSpaceCornersInitialized() const { return m_InputSpaceCorners.IsInitialized(); }
  bool IsCameraSpaceControlPointsInitialized() const { return m_CameraSpaceControlPoints; }
  bool IsInputSpaceControlPointsInitialized() const { return m_InputSpaceControlPoints; }

  // The single-camera warp fitting and the in-place rewrite.
  int FindTheCameraToScreenWarp();
  int FindKeystoneWarp();
  int FindGeneralizedMatrixKeystoneWarp();
  int FindArticulatedFlatWarp();
  void FindTheScreenRectangle();
  int DoTheInPlaceTransform();
  int AdjustCorrespondencesForMatchedProjector();

  int GetNumCamera() const;
  ProjectorCalibrationBase *GetProjectorCalibration(int const &i) const;
  // A new copy of the calibration's input-space mesh with its working
  // correspondences as points; null when either is missing or they differ
  // in size. The caller releases it.
  static TriangleMesh *FormWorkingMesh(ProjectorCalibrationBase const *data);

private:
  void ReleaseCalibrations();

  CameraToScreenWarp *m_Warp = nullptr;
  int m_UseApproximateKeystone = 0;
  int m_SetDisplayBoundingBoxFromKeystone = 1;
  ScreenRegion *m_ScreenRegion = nullptr;
  NonUniformRectilinearGrid *m_ArticulatedFlatScreenGrid = nullptr;
  int m_UseExtremeCameraCoordinates = 0;
  int m_UseInteriorManualPoints = 0;
  ControlPointGrid *m_CameraSpaceControlPoints = nullptr;
  ControlPointGrid *m_InputSpaceControlPoints = nullptr;
  ProjectorCalibrationBase **m_ProjectorCalibration = nullptr;
  int m_NumProjector = -1;
  TransformType m_TransformType = TransUnknown;
  OrderedQuadrilateral m_InputSpaceCorners;
  OrderedQuadrilateral m_CameraSpaceCorners;
  ScreenToTextureSpace *m_ScreenToTextureSpace = nullptr;
  int m_PicturesAfterUpdate = 0;
  // The solver whose pictures are still being written.
  ScreenToInputSpace *m_PictureSolver = nullptr;
  SpatialConnectivity *m_SpatialConnectivity = nullptr;
  // A positive value replaces the focal length the keystone fit finds.
  // Nothing sets it: the fit finds its own.
  float m_KnownFocalLength = -1.0f;
  int m_PerColorGeometry = 0;
  int m_WriteCameraSpaceCorners = 0;
  int m_WriteInputSpaceCorners = 0;
  // "ContinueCorrespondencesOnScreen" (0, 1 or 2): how the correspondences
  // are continued beyond the spots (kvx::ScreenToInputSpace::ContinueOnScreen).
  int m_ContinueOnScreen = 0;

  kvxNoCopyMacro(CameraToScreenTransform);
};
} // namespace kvx

#endif
