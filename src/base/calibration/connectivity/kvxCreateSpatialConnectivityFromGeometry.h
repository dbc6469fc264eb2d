// kvx::CreateSpatialConnectivityFromGeometry decides from the measured spot
// grids which projectors neighbour which, and in which direction: in each
// projector's input space (through a camera that sees both) and in every
// camera's picture. Optionally the relations are forced into a global M x N
// wall layout, whose M and N it computes.
//
//   filter->SetGeometry(manager);
//   filter->SetNumProjector(n);
//   filter->SetGlobalMxN(true);
//   filter->SetMxNGridOrdering(kvx::SpatialConnectivity::ROW_MAJOR);
//   filter->SetNumLayer(1, 1);
//   if (int err = filter->Update()) return err;   // 0, 180, 181, 50, ...
//   connectivity = filter->GetOutputConnectivity();
#ifndef kvxCreateSpatialConnectivityFromGeometry_h
#define kvxCreateSpatialConnectivityFromGeometry_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxSpatialDirection.h"
#include "kvxSpatialNeighbor.h"
#include "kvxVector2.h"

#include <string>
#include <vector>

namespace kvx
{
class GeometryCalibrationManager;
class ProjectorCalibrationBase;
class SpatialConnectivity;

class CreateSpatialConnectivityFromGeometry : public Object
{
public:
  kvxTypeMacro(CreateSpatialConnectivityFromGeometry, Object);
  kvxNewMacro(CreateSpatialConnectivityFromGeometry);

  struct ProjectorDescriptor
  {
    OrderedQuadrilateral Corners;
    std::vector<OrderedQuadrilateral> CameraCorners;
    Vector2 Center{-5.0f, -5.0f};
    std::vector<Vector2> CameraCenters;
    int Layer = 0;
    int Sector = 0;
  };

  struct CardinalDirectionStruct
  {
    SpatialDirection Direction = DIRECTION_NONE;
    Vector2 DirectionVector;
    double Angle = 0.0;
  };

  // Where a coordinate lands in a diagnostic picture:
  // (int(x * ScaleX + OffsetX), int(y * ScaleY + OffsetY)).
  struct DebugImageContext
  {
    double OffsetX = 0.0;
    double OffsetY = 0.0;
    double ScaleX = 1.0;
    double ScaleY = 1.0;
  };
  using DebugImage = Data2D<unsigned char, 3>;

  // Entry index mod 8 of the diagnostic colours, each component 0 to 255.
  static void Colorize(int const &index, unsigned char &r, unsigned char &g, unsigned char &b);

  void SetGeometry(GeometryCalibrationManager *manager);
  GeometryCalibrationManager *GetGeometry() const { return m_Geometry; }
  void SetNumProjector(int const &n) { m_NumProjector = n; }
  int GetNumProjector() const { return m_NumProjector; }
  void SetNumLayer(int const &numLayer, int const &sectorPerLayer)
  {
    m_NumLayer = numLayer;
    m_SectorPerLayer = sectorPerLayer;
  }
  int GetNumLayer() const { return m_NumLayer; }
  void SetGlobalMxN(bool const &b) { m_GlobalMxN = b; }
  void SetLocalRectilinearConnectivity(bool const &b) { m_LocalRectilinearConnectivity = b; }
  // 0 row-major, 1 column-major.
  void SetMxNGridOrdering(int const &o) { m_MxNGridOrdering = o; }
  void SetMaximumNeighborDistanceSquaredThreshold(double const &t)
  {
    m_MaximumNeighborDistanceSquaredThreshold = t;
  }
  void SetAngleIsInDirectionThreshold(double const &t) { m_AngleIsInDirectionThreshold = t; }
  SpatialConnectivity *GetOutputConnectivity() const { return m_OutputConnectivity; }
  std::vector<ProjectorDescriptor> const &GetProjectorDescriptors() const { return m_Descriptors; }

  bool IsInitialized() const;
  int Update();

  static std::string DirectionString(SpatialDirection const &d);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateSpatialConnectivityFromGeometry() = default;
  ~CreateSpatialConnectivityFromGeometry() override;

  void SetOutputConnectivity(SpatialConnectivity *c);
  ProjectorCalibrationBase *Calibration(int const &p) const;

  int CreateProjectorDescriptors(int const &numCamera, int const &numProjector);
  int FindCornersInProjectorInputSpace(int const &projector, OrderedQuadrilateral &q) const;
  int FindCornersInCameraSpace(int const &camera, int const &projector,
                               OrderedQuadrilateral &q) const;
  static int FindCenterOfProjector(OrderedQuadrilateral const &q, Vector2 &center);
  int FillLayerUsingNumberOfLayers(int const &numLayer, int const &sectorPerLayer,
                                   int const &projPerSector);
  int FillLayerUsingGeometry(int &layers);
  int FindCameraWhichSeesBothProjectors(int const &a, int const &b) const;
  int FindDistanceBetweenCentersInCameraSpace(int const &camera, int const &a, int const &b,
                                              Vector2 &v) const;
  bool AreProjectorsOverlapping(OrderedQuadrilateral const &a, OrderedQuadrilateral const &b) const;
  int AddOneSidedNeighborRelations(int const &layer, int const &projector, int const &other,
                                   SpatialConnectivity *c);
  int AddOneSidedCameraSpaceNeighborRelations(int const &camera, int const &layer,
                                              int const &projector, int const &other,
                                              SpatialConnectivity *c);
  int FindProjectorInputSpaceCardinalDirectionsInCameraSpace(
      int const &camera, int const &projector, std::vector<CardinalDirectionStruct> &out) const;
  int FindCardinalDirectionsForVector(Vector2 const &v, std::vector<SpatialDirection> &out) const;
  int FindCardinalDirectionsForVector(Vector2 const &v,
                                      std::vector<CardinalDirectionStruct> candidates,
                                      std::vector<SpatialDirection> &out) const;
  int FixGlobalMxNConnectivity(SpatialConnectivity *c);
  int FixLocalRectilinearConnectivity(SpatialConnectivity *c);
  SpatialNeighbor ReduceProjectorInputSpaceNeighborsToOne(SpatialConnectivity const *c,
                                                          int const &projector,
                                                          SpatialDirection const &d) const;
  SpatialNeighbor ReduceCameraSpaceNeighborsToOne(SpatialConnectivity const *c, int const &camera,
                                                  int const &projector,
                                                  SpatialDirection const &d) const;
  SpatialNeighbor PickBestNeighbor(DataArray<SpatialNeighbor> const *list) const;
  SpatialNeighbor PickBestCameraNeighbor(int const &camera,
                                         DataArray<SpatialNeighbor> const *list) const;
  int ProjectorInputSpacesToSourceProjectorInputSpaceAxisCameraSpace(
      int const &neighbor, int const &source, Vector2 const &neighborCenter,
      Vector2 const &sourceCenter, Vector2 &neighborOut, Vector2 &sourceOut) const;
  int ComputeAndSetMxN(SpatialConnectivity *c) const;
  void DebugLogConnectivity(SpatialConnectivity *c) const;

  // Diagnostics for a developer examining a layout; Update calls none of
  // them. Pictures are written into the temporary directory.
  void SetupImage(DebugImage *image, DebugImageContext &context) const;
  void SetupImage(DebugImage *image, DebugImageContext &context, int const &camera) const;
  void DrawProjector(DebugImage *image, DebugImageContext const &context,
                     ProjectorDescriptor const &descriptor, unsigned char r, unsigned char g,
                     unsigned char b) const;
  void DrawProjector(DebugImage *image, DebugImageContext const &context, int const &camera,
                     ProjectorDescriptor const &descriptor, unsigned char r, unsigned char g,
                     unsigned char b) const;
  void DrawLine(DebugImage *image, DebugImageContext const &context, Vector2 const &from,
                Vector2 const &to, unsigned char r, unsigned char g, unsigned char b) const;
  void DrawDirection(DebugImage *image, DebugImageContext const &context,
                     CardinalDirectionStruct const &direction, Vector2 const &origin,
                     double const &length, unsigned char r, unsigned char g, unsigned char b) const;
  void DrawDirection(DebugImage *image, DebugImageContext const &context,
                     CardinalDirectionStruct const &direction, Vector2 const &origin,
                     double const &length) const;
  void VisualizeProjectorDescriptors(DebugImage *image, DebugImageContext const &context) const;
  void VisualizeProjectorDescriptors(DebugImage *image, DebugImageContext const &context,
                                     int const &camera) const;
  void VisualizeNeighbors(DebugImage *image, DebugImageContext const &context,
                          SpatialConnectivity const *connectivity, int const &projector,
                          std::string const &suffix) const;
  void VisualizeNeighbors(DebugImage *image, DebugImageContext const &context,
                          SpatialConnectivity const *connectivity, int const &camera,
                          int const &projector, std::string const &suffix) const;
  void VisualizeNeighbors(SpatialConnectivity const *connectivity,
                          SpatialDirection const &direction, std::string const &suffix) const;
  void VisualizeCardinalDirections(DebugImage *image, DebugImageContext const &context,
                                   int const &camera, int const &projector,
                                   std::vector<CardinalDirectionStruct> const &directions,
                                   std::string const &suffix) const;
  void DebugLogConnectivityEdgeChains(SpatialConnectivity const *connectivity,
                                      SpatialDirection const &edgeDirection,
                                      SpatialDirection const &chainDirection) const;
  void DebugLogConnectivityEdgeChains(SpatialConnectivity const *connectivity, int const &camera,
                                      SpatialDirection const &edgeDirection,
                                      SpatialDirection const &chainDirection) const;
  // A point of the neighbour's input space in the lowest camera that sees
  // both, turned to the source's axes; unchanged (with a warning) when no
  // camera sees both.
  Vector2 NeighborProjectorInputSpaceToSourceAxisAlignedSpace(int const &neighbor,
                                                              int const &source,
                                                              Vector2 const &point) const;

  // Whether a is preferred to b: 1, -1 for b, 0 for neither.
  int Prefer(SpatialNeighbor const &a, Vector2 const &aFrom, Vector2 const &aTo,
             SpatialNeighbor const &b, Vector2 const &bFrom, Vector2 const &bTo) const;

  GeometryCalibrationManager *m_Geometry = nullptr;
  int m_NumProjector = -1;
  int m_NumLayer = 1;
  int m_SectorPerLayer = -1;
  bool m_GlobalMxN = false;
  bool m_LocalRectilinearConnectivity = false;
  int m_MxNGridOrdering = 0;
  SpatialConnectivity *m_OutputConnectivity = nullptr;
  std::vector<ProjectorDescriptor> m_Descriptors;
  double m_MaximumNeighborDistanceSquaredThreshold = 1000.0;
  double m_AngleIsInDirectionThreshold = 0.17453292519943295;
  bool m_DiagonalDirections = false;

  kvxNoCopyMacro(CreateSpatialConnectivityFromGeometry);
};
} // namespace kvx

#endif
