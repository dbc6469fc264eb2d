#include "kvxCreateSpatialConnectivityFromGeometry.h"

#include "kvxCameraGroup.h"
#include "kvxConnectivityUtility.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectangle.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kvx
{
namespace
{
constexpr double CloseAngle = 0.0872664626;

bool IsUndefined(Vector2 const &p)
{
  return p.Getx() == -5.0f && p.Gety() == -5.0f;
}

OrderedQuadrilateral UndefinedQuadrilateral()
{
  Vector2 const u(-5.0f, -5.0f);
  return OrderedQuadrilateral(u, u, u, u);
}

// acos of the normalised dot product in single precision, as an absolute
// value in [0, pi].
double AngleBetween(Vector2 const &v, Vector2 const &d)
{
  float const dot = v.Getx() * d.Getx() + v.Gety() * d.Gety();
  float const lengths = std::sqrt(d.Getx() * d.Getx() + d.Gety() * d.Gety()) *
                        std::sqrt(v.Getx() * v.Getx() + v.Gety() * v.Gety());
  float const c = std::max(-1.0f, std::min(1.0f, dot / lengths));
  return std::fabs(double(std::acos(c)));
}

Vector2 DirectionVector(SpatialDirection const &d)
{
  switch (d)
  {
  case DIRECTION_PLUS_X:
    return Vector2(1, 0);
  case DIRECTION_MINUS_X:
    return Vector2(-1, 0);
  case DIRECTION_PLUS_Y:
    return Vector2(0, 1);
  case DIRECTION_PLUS_Y_PLUS_X:
    return Vector2(1, 1);
  case DIRECTION_MINUS_X_PLUS_Y:
    return Vector2(-1, 1);
  case DIRECTION_MINUS_Y:
    return Vector2(0, -1);
  case DIRECTION_PLUS_X_MINUS_Y:
    return Vector2(1, -1);
  case DIRECTION_MINUS_Y_MINUS_X:
    return Vector2(-1, -1);
  default:
    return Vector2(0, 0);
  }
}

Vector2 Mean(OrderedQuadrilateral const &q)
{
  float x = 0.0f, y = 0.0f;
  for (int i = 0; i < 4; ++i)
  {
    x += q.GetPoint(i).Getx();
    y += q.GetPoint(i).Gety();
  }
  return Vector2(x / 4.0f, y / 4.0f);
}

int FailWith(int code, std::string const &text)
{
  return kvxCustomErrorMacro(code, text);
}
} // namespace

CreateSpatialConnectivityFromGeometry::~CreateSpatialConnectivityFromGeometry()
{
  ReleaseCountedObject(m_Geometry);
  ReleaseCountedObject(m_OutputConnectivity);
}

void CreateSpatialConnectivityFromGeometry::SetGeometry(GeometryCalibrationManager *manager)
{
  SetCountedObject(m_Geometry, manager);
}

void CreateSpatialConnectivityFromGeometry::SetOutputConnectivity(SpatialConnectivity *c)
{
  SetCountedObject(m_OutputConnectivity, c);
}

ProjectorCalibrationBase *CreateSpatialConnectivityFromGeometry::Calibration(int const &p) const
{
  return m_Geometry ? m_Geometry->GetGeometryCalibration(p) : nullptr;
}

bool CreateSpatialConnectivityFromGeometry::IsInitialized() const
{
  return m_Geometry && m_NumLayer > 0 && m_NumProjector > 0;
}

std::string CreateSpatialConnectivityFromGeometry::DirectionString(SpatialDirection const &d)
{
  switch (d)
  {
  case DIRECTION_NONE:
    return "No Direction";
  case DIRECTION_PLUS_X:
    return "Plus X";
  case DIRECTION_MINUS_X:
    return "Minus X";
  case DIRECTION_PLUS_Y:
    return "Plus Y";
  case DIRECTION_PLUS_Y_PLUS_X:
    return "Plus Y Plus X";
  case DIRECTION_MINUS_X_PLUS_Y:
    return "Minus X Plus Y";
  case DIRECTION_MINUS_Y:
    return "Minus Y";
  case DIRECTION_PLUS_X_MINUS_Y:
    return "Plus X Minus Y";
  case DIRECTION_MINUS_Y_MINUS_X:
    return "Minus Y Minus X";
  default:
    return "Unkown Direction " + std::to_string(int(d));
  }
}

int CreateSpatialConnectivityFromGeometry::Update()
{
  kvxErrorMacro(<< "This uses and APPROXIMATION for whether projectors are overlapping or not.  "
                   "First, it uses the corners of the porjectors rather than hte bright images, "
                   "second, it computes the overlap in an incorrect but fast-to-write and "
                   "almost-always-works way.");
  if (!IsInitialized())
  {
    return FailWith(KVX_UNABLE_TO_CREATE_CONNECTIVITY,
                    "Faield to create connectivity, not initialized.");
  }
  ProjectorCalibrationBase const *first = Calibration(0);
  int const numCamera =
      (first && first->GetCameraGroup()) ? int(first->GetCameraGroup()->GetNumCameras()) : 0;
  if (int const err = CreateProjectorDescriptors(numCamera, m_NumProjector))
  {
    return err;
  }
  int err = KVX_SUCCESS;
  if (m_NumLayer > 0 && m_SectorPerLayer > 0)
  {
    err = FillLayerUsingNumberOfLayers(m_NumLayer, m_SectorPerLayer,
                                       m_NumProjector / (m_NumLayer * m_SectorPerLayer));
  }
  else
  {
    int layers = 0;
    err = FillLayerUsingGeometry(layers);
  }
  if (err)
  {
    return err;
  }

  auto connectivity = SmartPointer<SpatialConnectivity>::Take(SpatialConnectivity::New());
  if (!connectivity)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (int const e = connectivity->Reset(numCamera, m_NumProjector, m_NumLayer))
  {
    return e;
  }
  for (int i = 0; i < m_NumProjector && !err; ++i)
  {
    for (int j = 0; j < m_NumProjector && !err; ++j)
    {
      if (i != j)
      {
        err = AddOneSidedNeighborRelations(m_Descriptors[i].Layer, i, j, connectivity.Get());
      }
    }
  }
  kvxMessageMacro(<< "Initial Connectivity");
  DebugLogConnectivity(connectivity.Get());
  if (!err)
  {
    if (m_GlobalMxN)
    {
      err = FixGlobalMxNConnectivity(connectivity.Get());
    }
    if (!err && m_LocalRectilinearConnectivity)
    {
      err = FixLocalRectilinearConnectivity(connectivity.Get());
    }
  }
  // The relations mark only the cameras that see a pair of projectors; a
  // camera that measured a projector whose neighbours it does not see still
  // sees it, and the cameras' weights must count it (two projectors on the
  // crown: one camera sees only the second of them).
  for (int p = 0; p < m_NumProjector && !err; ++p)
  {
    ProjectorCalibrationBase const *calibration = Calibration(p);
    int const cameras = calibration ? int(calibration->GetNumCameraSpaceCorrespondences()) : 0;
    for (int c = 0; c < std::min(cameras, numCamera) && !err; ++c)
    {
      if (calibration->DidCameraSeeThisProjector(c))
      {
        err = connectivity->MarkCameraSeesProjector(c, p);
      }
    }
  }
  SetOutputConnectivity(connectivity.Get());
  kvxMessageMacro(<< "FINAL Connectivity.");
  DebugLogConnectivity(connectivity.Get());
  return err;
}

int CreateSpatialConnectivityFromGeometry::CreateProjectorDescriptors(int const &numCamera,
                                                                      int const &numProjector)
{
  if (!IsInitialized())
  {
    return FailWith(KVX_UNABLE_TO_CREATE_CONNECTIVITY,
                    "Failed to create projector descriptors, Not initialized");
  }
  m_Descriptors.assign(size_t(std::max(numProjector, 0)), ProjectorDescriptor());
  for (int p = 0; p < numProjector; ++p)
  {
    ProjectorDescriptor &d = m_Descriptors[p];
    d.Corners = UndefinedQuadrilateral();
    d.CameraCorners.assign(size_t(std::max(numCamera, 0)), UndefinedQuadrilateral());
    d.CameraCenters.assign(size_t(std::max(numCamera, 0)), Vector2(-5.0f, -5.0f));
    if (FindCornersInProjectorInputSpace(p, d.Corners) == KVX_SUCCESS)
    {
      FindCenterOfProjector(d.Corners, d.Center);
    }
    for (int c = 0; c < numCamera; ++c)
    {
      FindCornersInCameraSpace(c, p, d.CameraCorners[c]);
      FindCenterOfProjector(d.CameraCorners[c], d.CameraCenters[c]);
    }
  }
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::FindCornersInProjectorInputSpace(
    int const &projector, OrderedQuadrilateral &q) const
{
  ProjectorCalibrationBase const *p = Calibration(projector);
  RectilinearConnectivityTriangleMesh const *mesh = p ? p->GetInputSpaceMesh() : nullptr;
  if (!mesh || mesh->GetNumx() < 1 || mesh->GetNumy() < 1)
  {
    q = UndefinedQuadrilateral();
    return KVX_INVALID_PARAMETERS;
  }
  int const nx = mesh->GetNumx();
  int const ny = mesh->GetNumy();
  q = OrderedQuadrilateral(mesh->GetPoint(0), mesh->GetPoint(nx - 1), mesh->GetPoint((ny - 1) * nx),
                           mesh->GetPoint(nx * ny - 1));
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::FindCornersInCameraSpace(int const &camera,
                                                                    int const &projector,
                                                                    OrderedQuadrilateral &q) const
{
  ProjectorCalibrationBase const *p = Calibration(projector);
  RectilinearConnectivityTriangleMesh const *mesh = p ? p->GetInputSpaceMesh() : nullptr;
  DataArray<Vector2> const *points = (p && camera < int(p->GetNumCameraSpaceCorrespondences()))
                                         ? p->GetCameraSpaceCorrespondences(camera)
                                         : nullptr;
  int const nx = mesh ? mesh->GetNumx() : 0;
  int const ny = mesh ? mesh->GetNumy() : 0;
  if (!points || nx < 1 || ny < 1 || points->GetNumElements() < unsigned(nx * ny))
  {
    q = UndefinedQuadrilateral();
    return KVX_SUCCESS;
  }
  q = OrderedQuadrilateral((*points)[0], (*points)[nx - 1], (*points)[(ny - 1) * nx],
                           (*points)[nx * ny - 1]);
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::FindCenterOfProjector(OrderedQuadrilateral const &q,
                                                                 Vector2 &center)
{
  for (int i = 0; i < 4; ++i)
  {
    if (IsUndefined(q.GetPoint(i)))
    {
      center = Vector2(-5.0f, -5.0f);
      return KVX_SUCCESS;
    }
  }
  center = Mean(q);
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::FillLayerUsingNumberOfLayers(int const &numLayer,
                                                                        int const &sectorPerLayer,
                                                                        int const &projPerSector)
{
  int const n = int(m_Descriptors.size());
  if (numLayer * sectorPerLayer * projPerSector != n)
  {
    std::ostringstream text;
    text << "Failed to fill in projector layers, incosistent value for '" << numLayer
         << "' layers with '" << sectorPerLayer << "' sectors having '" << projPerSector
         << "' projectors each, given '" << n << "' projectors.";
    return FailWith(KVX_UNABLE_TO_CREATE_CONNECTIVITY, text.str());
  }
  kvxMessageMacro(<< "Assigning Layer based on NumLayers...");
  kvxMessageMacro(<< "Numlayer = " << numLayer << ", SectorPerLayer = " << sectorPerLayer
                  << ", ProjPerSector = " << projPerSector);
  for (int j = 0; j < n; ++j)
  {
    m_Descriptors[j].Layer = (j % (numLayer * projPerSector)) / projPerSector;
    m_Descriptors[j].Sector = j / (numLayer * projPerSector);
  }
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::FillLayerUsingGeometry(int &)
{
  return FailWith(KVX_NOT_IMPLEMENTED,
                  "Failed to fill projector layer based on geometry, this is not yet implemented!");
}

int CreateSpatialConnectivityFromGeometry::FindCameraWhichSeesBothProjectors(int const &a,
                                                                             int const &b) const
{
  ProjectorCalibrationBase const *pa = Calibration(a);
  ProjectorCalibrationBase const *pb = Calibration(b);
  if (!pa || !pb)
  {
    return -1;
  }
  int const cameras =
      int(std::min(pa->GetNumCameraSpaceCorrespondences(), pb->GetNumCameraSpaceCorrespondences()));
  for (int c = 0; c < cameras; ++c)
  {
    if (pa->DidCameraSeeThisProjector(c) && pb->DidCameraSeeThisProjector(c))
    {
      return c;
    }
  }
  return -1;
}

int CreateSpatialConnectivityFromGeometry::FindDistanceBetweenCentersInCameraSpace(
    int const &camera, int const &a, int const &b, Vector2 &v) const
{
  int const cameras = m_Descriptors.empty() ? 0 : int(m_Descriptors[0].CameraCenters.size());
  if (camera < 0 || camera >= cameras)
  {
    std::ostringstream text;
    text << "Failed to find distance between projectors '" << a << "' and '" << b
         << "', unkown camera '" << camera << "'";
    return FailWith(KVX_UNABLE_TO_CREATE_CONNECTIVITY, text.str());
  }
  for (int p : {a, b})
  {
    if (IsUndefined(m_Descriptors[p].CameraCenters[camera]))
    {
      std::ostringstream text;
      text << "Failed to find center of prijector '" << p << "', camera '" << camera
           << "' does not seem to see it";
      return FailWith(KVX_UNABLE_TO_CREATE_CONNECTIVITY, text.str());
    }
  }
  v = m_Descriptors[b].CameraCenters[camera] - m_Descriptors[a].CameraCenters[camera];
  return KVX_SUCCESS;
}

bool CreateSpatialConnectivityFromGeometry::AreProjectorsOverlapping(
    OrderedQuadrilateral const &a, OrderedQuadrilateral const &b) const
{
  // Corners only: two projectors crossing without a corner inside the other
  // count as apart.
  Rectangle outerA, innerA, outerB, innerB;
  Vector2 normalsA[4], normalsB[4];
  a.GetValuesForTestingInsidedness(outerA, innerA, normalsA);
  b.GetValuesForTestingInsidedness(outerB, innerB, normalsB);
  for (int i = 0; i < 4; ++i)
  {
    if (b.IsInside(outerB, innerB, normalsB, a.GetPoint(i), 0.01f))
    {
      return true;
    }
  }
  for (int i = 0; i < 4; ++i)
  {
    if (a.IsInside(outerA, innerA, normalsA, b.GetPoint(i), 0.01f))
    {
      return true;
    }
  }
  return false;
}

int CreateSpatialConnectivityFromGeometry::AddOneSidedNeighborRelations(int const &layer,
                                                                        int const &projector,
                                                                        int const &other,
                                                                        SpatialConnectivity *c)
{
  if (m_Descriptors[projector].Layer != m_Descriptors[other].Layer)
  {
    return KVX_SUCCESS;
  }
  int const camera = FindCameraWhichSeesBothProjectors(projector, other);
  if (camera < 0)
  {
    return KVX_SUCCESS;
  }
  bool const overlap = AreProjectorsOverlapping(m_Descriptors[projector].CameraCorners[camera],
                                                m_Descriptors[other].CameraCorners[camera]);
  Vector2 v;
  if (int const err = FindDistanceBetweenCentersInCameraSpace(camera, projector, other, v))
  {
    return err;
  }
  double const d2 = double(v.Getx()) * v.Getx() + double(v.Gety()) * v.Gety();
  if (overlap || d2 <= m_MaximumNeighborDistanceSquaredThreshold)
  {
    std::vector<CardinalDirectionStruct> candidates;
    FindProjectorInputSpaceCardinalDirectionsInCameraSpace(camera, projector, candidates);
    std::vector<SpatialDirection> chosen;
    FindCardinalDirectionsForVector(v, candidates, chosen);
    for (SpatialDirection const d : chosen)
    {
      int index = 0;
      if (int const err =
              c->AddProjectorInputSpaceNeighbor(layer, projector, other, overlap, d, index))
      {
        return err;
      }
    }
  }
  for (int k = 0; k < c->GetNumCamera(); ++k)
  {
    if (int const err = AddOneSidedCameraSpaceNeighborRelations(k, layer, projector, other, c))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::AddOneSidedCameraSpaceNeighborRelations(
    int const &camera, int const &layer, int const &projector, int const &other,
    SpatialConnectivity *c)
{
  ProjectorDescriptor const &q = m_Descriptors[projector];
  ProjectorDescriptor const &r = m_Descriptors[other];
  if (camera >= int(q.CameraCenters.size()) || IsUndefined(q.CameraCenters[camera]) ||
      IsUndefined(r.CameraCenters[camera]) || q.Layer != r.Layer)
  {
    return KVX_SUCCESS;
  }
  bool const overlap = AreProjectorsOverlapping(q.CameraCorners[camera], r.CameraCorners[camera]);
  Vector2 const v = r.CameraCenters[camera] - q.CameraCenters[camera];
  double const d2 = double(v.Getx()) * v.Getx() + double(v.Gety()) * v.Gety();
  if (!overlap && d2 > m_MaximumNeighborDistanceSquaredThreshold)
  {
    return KVX_SUCCESS;
  }
  std::vector<SpatialDirection> chosen;
  FindCardinalDirectionsForVector(v, chosen);
  for (SpatialDirection const d : chosen)
  {
    int index = 0;
    if (int const err =
            c->AddCameraSpaceNeighbor(camera, layer, projector, other, overlap, d, index))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::FindProjectorInputSpaceCardinalDirectionsInCameraSpace(
    int const &camera, int const &projector, std::vector<CardinalDirectionStruct> &out) const
{
  out.clear();
  ProjectorCalibrationBase const *p = Calibration(projector);
  RectilinearConnectivityTriangleMesh const *mesh = p ? p->GetInputSpaceMesh() : nullptr;
  DataArray<Vector2> const *targets = p ? p->GetCameraSpaceCorrespondences(camera) : nullptr;
  if (!mesh || !targets)
  {
    return KVX_INVALID_PARAMETERS;
  }
  Vector2 low, high;
  m_Descriptors[projector].Corners.GetBoundingBox(low, high);
  float const s = std::min(high.Getx() - low.Getx(), high.Gety() - low.Gety());
  Vector2 mapped[9];
  for (int j = 0; j < 3; ++j)
  {
    for (int i = 0; i < 3; ++i)
    {
      Vector2 const point(low.Getx() + float(i) * s / 2.0f, low.Gety() + float(j) * s / 2.0f);
      mapped[j * 3 + i] = Vector2(-5.0f, -5.0f);
      RectilinearGridIntersectTriangleMesh::TransformPoint(*mesh, point, targets->GetDataPointer(),
                                                           mapped[j * 3 + i], 0.05f);
    }
  }
  auto P = [&mapped](int i, int j) { return mapped[j * 3 + i]; };
  auto add = [&out, &P](SpatialDirection d, int i, int j)
  {
    CardinalDirectionStruct c;
    c.Direction = d;
    c.DirectionVector = P(i, j) - P(1, 1);
    out.push_back(c);
  };
  add(DIRECTION_PLUS_Y, 1, 0);
  add(DIRECTION_PLUS_X, 2, 1);
  add(DIRECTION_MINUS_Y, 1, 2);
  add(DIRECTION_MINUS_X, 0, 1);
  if (m_DiagonalDirections)
  {
    add(DIRECTION_PLUS_Y_PLUS_X, 2, 0);
    add(DIRECTION_PLUS_X_MINUS_Y, 2, 2);
    add(DIRECTION_MINUS_Y_MINUS_X, 0, 2);
    add(DIRECTION_MINUS_X_PLUS_Y, 0, 0);
  }
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::FindCardinalDirectionsForVector(
    Vector2 const &v, std::vector<SpatialDirection> &out) const
{
  std::vector<CardinalDirectionStruct> candidates;
  auto add = [&candidates](SpatialDirection d)
  {
    CardinalDirectionStruct c;
    c.Direction = d;
    c.DirectionVector = DirectionVector(d);
    candidates.push_back(c);
  };
  add(DIRECTION_PLUS_Y);
  add(DIRECTION_PLUS_X);
  add(DIRECTION_MINUS_Y);
  add(DIRECTION_MINUS_X);
  if (m_DiagonalDirections)
  {
    add(DIRECTION_PLUS_Y_PLUS_X);
    add(DIRECTION_PLUS_X_MINUS_Y);
    add(DIRECTION_MINUS_Y_MINUS_X);
    add(DIRECTION_MINUS_X_PLUS_Y);
  }
  return FindCardinalDirectionsForVector(v, candidates, out);
}

int CreateSpatialConnectivityFromGeometry::FindCardinalDirectionsForVector(
    Vector2 const &v, std::vector<CardinalDirectionStruct> candidates,
    std::vector<SpatialDirection> &out) const
{
  out.clear();
  if (candidates.empty())
  {
    return KVX_SUCCESS;
  }
  for (CardinalDirectionStruct &c : candidates)
  {
    c.Angle = AngleBetween(v, c.DirectionVector);
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](CardinalDirectionStruct const &a, CardinalDirectionStruct const &b)
                   { return a.Angle < b.Angle; });
  out.push_back(candidates[0].Direction);
  for (size_t i = 1; i < candidates.size(); ++i)
  {
    if (!(candidates[i].Angle <= m_AngleIsInDirectionThreshold))
    {
      break;
    }
    out.push_back(candidates[i].Direction);
  }
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::FixLocalRectilinearConnectivity(SpatialConnectivity *c)
{
  return FixGlobalMxNConnectivity(c);
}

int CreateSpatialConnectivityFromGeometry::FixGlobalMxNConnectivity(SpatialConnectivity *p)
{
  kvxMessageMacro(<< "Fixing 'GlobalMxN' Connectivity...");
  auto copy = SmartPointer<SpatialConnectivity>::Take(SpatialConnectivity::New());
  if (!copy)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (int const err = copy->CopyFrom(p))
  {
    return err;
  }
  p->SetMxNGridOrdering(m_MxNGridOrdering);
  if (p->ForceGlobalMxN() == KVX_SUCCESS)
  {
    kvxMessageMacro(<< "...Could Force GlobalMxN, done.");
    return ComputeAndSetMxN(p);
  }
  kvxMessageMacro(<< "HANDLING ERRROR caused by re-adding neighbors ...");
  if (int const err = p->Reset(copy->GetNumCamera(), copy->GetNumProjector(), copy->GetNumLayer()))
  {
    return err;
  }
  p->ForceGlobalMxN();
  SpatialDirection const order[8] = {
      DIRECTION_PLUS_Y,  DIRECTION_PLUS_Y_PLUS_X,   DIRECTION_PLUS_X,  DIRECTION_PLUS_X_MINUS_Y,
      DIRECTION_MINUS_Y, DIRECTION_MINUS_Y_MINUS_X, DIRECTION_MINUS_X, DIRECTION_MINUS_X_PLUS_Y};
  for (int j = 0; j < copy->GetNumProjector(); ++j)
  {
    int const layer = copy->GetLayerForProjector(j, 0);
    for (SpatialDirection const d : order)
    {
      SpatialNeighbor const n = ReduceProjectorInputSpaceNeighborsToOne(copy.Get(), j, d);
      int index = 0;
      if (n.Neighbor != -1)
      {
        if (int const err = p->AddProjectorInputSpaceNeighbor(layer, j, n.Neighbor, n.Overlapping,
                                                              n.Direction, index))
        {
          return err;
        }
      }
      for (int k = 0; k < copy->GetNumCamera(); ++k)
      {
        SpatialNeighbor const m = ReduceCameraSpaceNeighborsToOne(copy.Get(), k, j, d);
        if (m.Neighbor != -1)
        {
          if (int const err = p->AddCameraSpaceNeighbor(k, layer, j, m.Neighbor, m.Overlapping,
                                                        m.Direction, index))
          {
            return err;
          }
        }
      }
    }
  }
  return ComputeAndSetMxN(p);
}

SpatialNeighbor CreateSpatialConnectivityFromGeometry::ReduceProjectorInputSpaceNeighborsToOne(
    SpatialConnectivity const *c, int const &projector, SpatialDirection const &d) const
{
  auto list = MakeNew<DataArray<SpatialNeighbor>>();
  if (ConnectivityUtility::FindProjectorInputSpaceNeighborsInDirection(c, projector, d,
                                                                       list.Get()) ||
      list->GetNumElements() == 0)
  {
    return SpatialNeighbor(-1, projector, false, DIRECTION_NONE);
  }
  return list->GetNumElements() == 1 ? (*list)[0] : PickBestNeighbor(list.Get());
}

SpatialNeighbor CreateSpatialConnectivityFromGeometry::ReduceCameraSpaceNeighborsToOne(
    SpatialConnectivity const *c, int const &camera, int const &projector,
    SpatialDirection const &d) const
{
  auto list = MakeNew<DataArray<SpatialNeighbor>>();
  if (ConnectivityUtility::FindCameraSpaceNeighborsInDirection(c, camera, projector, d,
                                                               list.Get()) ||
      list->GetNumElements() == 0)
  {
    return SpatialNeighbor(-1, projector, false, DIRECTION_NONE);
  }
  return list->GetNumElements() == 1 ? (*list)[0] : PickBestCameraNeighbor(camera, list.Get());
}

int CreateSpatialConnectivityFromGeometry::Prefer(SpatialNeighbor const &a, Vector2 const &aFrom,
                                                  Vector2 const &aTo, SpatialNeighbor const &b,
                                                  Vector2 const &bFrom, Vector2 const &bTo) const
{
  if (a.Overlapping != b.Overlapping)
  {
    return a.Overlapping ? 1 : -1;
  }
  Vector2 const va = aTo - aFrom;
  Vector2 const vb = bTo - bFrom;
  double const angleA = AngleBetween(va, DirectionVector(a.Direction));
  double const angleB = AngleBetween(vb, DirectionVector(b.Direction));
  if (angleA < CloseAngle && angleB < CloseAngle)
  {
    double const da = std::hypot(double(va.Getx()), double(va.Gety()));
    double const db = std::hypot(double(vb.Getx()), double(vb.Gety()));
    return da < db ? 1 : (db < da ? -1 : 0);
  }
  return angleA < angleB ? 1 : (angleB < angleA ? -1 : 0);
}

SpatialNeighbor CreateSpatialConnectivityFromGeometry::PickBestNeighbor(
    DataArray<SpatialNeighbor> const *list) const
{
  std::vector<Vector2> from, to;
  for (unsigned i = 0; i < list->GetNumElements(); ++i)
  {
    SpatialNeighbor const &n = (*list)[i];
    Vector2 f(-1.0f, -1.0f), t(-1.0f, -1.0f);
    if (ProjectorInputSpacesToSourceProjectorInputSpaceAxisCameraSpace(
            n.Neighbor, n.Projector, m_Descriptors[n.Neighbor].Center,
            m_Descriptors[n.Projector].Center, t, f))
    {
      kvxErrorMacro(<< "Failed to compute source aligned camera space!");
      f = Vector2(-1.0f, -1.0f);
      t = Vector2(-1.0f, -1.0f);
    }
    from.push_back(f);
    to.push_back(t);
  }
  unsigned best = 0;
  for (unsigned i = 1; i < list->GetNumElements(); ++i)
  {
    if (Prefer((*list)[i], from[i], to[i], (*list)[best], from[best], to[best]) > 0)
    {
      best = i;
    }
  }
  return (*list)[best];
}

SpatialNeighbor CreateSpatialConnectivityFromGeometry::PickBestCameraNeighbor(
    int const &camera, DataArray<SpatialNeighbor> const *list) const
{
  auto centre = [this, &camera](int p)
  {
    return (p >= 0 && p < int(m_Descriptors.size()) &&
            camera < int(m_Descriptors[p].CameraCenters.size()))
               ? m_Descriptors[p].CameraCenters[camera]
               : Vector2(-5.0f, -5.0f);
  };
  unsigned best = 0;
  for (unsigned i = 1; i < list->GetNumElements(); ++i)
  {
    SpatialNeighbor const &a = (*list)[i];
    SpatialNeighbor const &b = (*list)[best];
    if (Prefer(a, centre(a.Projector), centre(a.Neighbor), b, centre(b.Projector),
               centre(b.Neighbor)) > 0)
    {
      best = i;
    }
  }
  return (*list)[best];
}

int CreateSpatialConnectivityFromGeometry::
    ProjectorInputSpacesToSourceProjectorInputSpaceAxisCameraSpace(
        int const &neighbor, int const &source, Vector2 const &neighborCenter,
        Vector2 const &sourceCenter, Vector2 &neighborOut, Vector2 &sourceOut) const
{
  int const c = FindCameraWhichSeesBothProjectors(source, neighbor);
  if (c < 0)
  {
    std::ostringstream text;
    text << "Could not find aligned camera space representation for neighbors " << source << "->"
         << neighbor << ", no single camera sees both projectors.";
    return FailWith(KVX_PROJECTORS_NOT_SEEN_BY_SINGLE_CAMERA, text.str());
  }
  ProjectorCalibrationBase const *src = Calibration(source);
  RectilinearConnectivityTriangleMesh const *mesh = src->GetInputSpaceMesh();
  DataArray<Vector2> const *cam = src->GetCameraSpaceCorrespondences(c);
  if (!mesh || !cam)
  {
    return KVX_INVALID_PARAMETERS;
  }
  int const nx = mesh->GetNumx();
  int const ny = mesh->GetNumy();
  Vector2 const u = mesh->GetPoint(nx - 1) - mesh->GetPoint(0);
  Vector2 const w = (*cam)[nx - 1] - (*cam)[0];
  float const dot = u.Getx() * w.Getx() + u.Gety() * w.Gety();
  float const lengths = std::sqrt(u.Getx() * u.Getx() + u.Gety() * u.Gety()) *
                        std::sqrt(w.Getx() * w.Getx() + w.Gety() * w.Gety());
  double const theta = -double(std::acos(std::max(-1.0f, std::min(1.0f, dot / lengths))));
  bool const inputX = mesh->GetPoint(nx - 1).Getx() >= mesh->GetPoint(0).Getx();
  bool const cameraX = (*cam)[nx - 1].Getx() > (*cam)[0].Getx();
  float const sx = inputX != cameraX ? -1.0f : 1.0f;
  int const lastRow = (ny - 1) * nx;
  bool const inputY = mesh->GetPoint(lastRow).Gety() >= mesh->GetPoint(0).Gety();
  bool const cameraY = (*cam)[lastRow].Gety() > (*cam)[0].Gety();
  float const sy = inputY != cameraY ? -1.0f : 1.0f;

  auto place = [&](int projector, Vector2 const &centre, Vector2 &out)
  {
    ProjectorCalibrationBase const *p = Calibration(projector);
    Vector2 mapped(-5.0f, -5.0f);
    if (p && p->GetInputSpaceMesh() && p->GetCameraSpaceCorrespondences(c))
    {
      RectilinearGridIntersectTriangleMesh::TransformPoint(
          *p->GetInputSpaceMesh(), centre, p->GetCameraSpaceCorrespondences(c)->GetDataPointer(),
          mapped, 0.05f);
    }
    double const x = mapped.Getx();
    double const y = mapped.Gety();
    out = Vector2(float((x * std::cos(theta) - y * std::sin(theta)) * sx),
                  float((x * std::sin(theta) + y * std::cos(theta)) * sy));
  };
  place(neighbor, neighborCenter, neighborOut);
  place(source, sourceCenter, sourceOut);
  return KVX_SUCCESS;
}

int CreateSpatialConnectivityFromGeometry::ComputeAndSetMxN(SpatialConnectivity *p) const
{
  if (!p->IsGlobalMxN())
  {
    return FailWith(KVX_UNABLE_TO_CREATE_CONNECTIVITY,
                    "Cannot compute the MxN grid of a sptail connectivity which is not global "
                    "MxN. ");
  }
  auto longest = [p](SpatialDirection startWithout, SpatialDirection walk, int &length)
  {
    auto edges = MakeNew<DataArray<int>>();
    if (int const err = ConnectivityUtility::FindEdgeProjectorsInProjectorInputSpace(
            p, startWithout, edges.Get(), false))
    {
      return err;
    }
    length = 0;
    for (unsigned i = 0; i < edges->GetNumElements(); ++i)
    {
      auto chain = MakeNew<DataArray<int>>();
      bool looped = false;
      if (int const err =
              ConnectivityUtility::LocalRectilinear::FindProjectorChainInProjectorInputSpace(
                  p, (*edges)[i], walk, false, chain.Get(), looped))
      {
        return err;
      }
      length = std::max(length, int(chain->GetNumElements()));
    }
    return int(KVX_SUCCESS);
  };
  int m = 0, n = 0;
  if (int const err = longest(DIRECTION_MINUS_X, DIRECTION_PLUS_X, m))
  {
    return err;
  }
  if (int const err = longest(DIRECTION_PLUS_Y, DIRECTION_MINUS_Y, n))
  {
    return err;
  }
  if (m == 0 || n == 0)
  {
    return FailWith(KVX_UNABLE_TO_CREATE_CONNECTIVITY, "Could not find sane MxN parameters.");
  }
  kvxMessageMacro(<< "Computed GlobalMxN: " << m << " x " << n);
  p->SetNumMonitorPerRow(m);
  p->SetNumMonitorPerColumn(n);
  return KVX_SUCCESS;
}

void CreateSpatialConnectivityFromGeometry::DebugLogConnectivity(SpatialConnectivity *p) const
{
  std::ostringstream head;
  head << "Connectivity: " << (p->IsLocalConnectivityRectilinear() ? "recti " : "")
       << (p->IsGlobalMxN() ? "MxN" : "");
  kvxMessageMacro(<< head.str());
  if (p->IsGlobalMxN())
  {
    kvxMessageMacro(<< "MxN: " << p->GetNumMonitorPerRow() << " x " << p->GetNumMonitorPerColumn());
    kvxMessageMacro(<< "Order: " << (p->GetMxNGridOrdering() == 1 ? "COLUMN_MAJOR" : "ROW_MAJOR"));
  }
  auto line =
      [p](std::string const &indent, DataArray<SpatialNeighbor> const *list, int i, int layer)
  {
    std::ostringstream os;
    os << indent << i << " < ";
    for (unsigned k = 0; list && k < list->GetNumElements(); ++k)
    {
      SpatialNeighbor const &n = (*list)[k];
      if (p->IsLocalConnectivityRectilinear())
      {
        os << n.Neighbor << "  ";
      }
      else
      {
        os << "(" << n.Neighbor << "," << int(n.Direction) << ") ";
      }
    }
    os << " >"
       << " Layer " << layer;
    return os.str();
  };
  for (int i = 0; i < p->GetNumProjector(); ++i)
  {
    kvxMessageMacro(<< line("   ", p->GetProjectorInputSpaceNeighbors(i), i,
                            p->GetLayerForProjector(i, 0)));
  }
  for (int k = 0; k < p->GetNumCamera(); ++k)
  {
    kvxMessageMacro(<< "   Camera " << k);
    for (int j = 0; j < p->GetNumProjector(); ++j)
    {
      kvxMessageMacro(<< line("      ", p->GetCameraSpaceNeighbors(j, k), j,
                              p->GetLayerForProjector(j, 0)));
    }
  }
}

void CreateSpatialConnectivityFromGeometry::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumProjector: " << m_NumProjector << "\n";
  os << indent << "NumLayer: " << m_NumLayer << "\n";
}
} // namespace kvx
