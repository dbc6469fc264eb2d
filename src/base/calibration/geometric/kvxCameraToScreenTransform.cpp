#include "kvxCameraToScreenTransform.h"

#include "kvxCameraGroup.h"
#include "kvxCameraToScreenWarp.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindDisplayRegion.h"
#include "kvxFitQuadrilateral.h"
#include "kvxMultiCameraToScreenTransform.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxOutputNumbers.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationMultiColor.h"
#include "kvxRadialLensWarp.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxScreenRegion.h"
#include "kvxScreenToInputSpace.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
std::string ConfigFile(char const *name)
{
  return std::string(DirectoryInitializer::GetConfigDirectoryName()) + name;
}

// The control points of an articulated flat screen: nx x ny values filled
// row by row from the x, y pairs of a setting; null when the count differs.
CameraToScreenTransform::ControlPointGrid *GridFromPairs(std::vector<float> const &values,
                                                         int const &nx, int const &ny)
{
  if (nx <= 0 || ny <= 0 || int(values.size() / 2) != nx * ny)
  {
    return nullptr;
  }
  auto *grid = CameraToScreenTransform::ControlPointGrid::New();
  grid->SetWidth(nx);
  grid->SetHeight(ny);
  if (grid->Allocate() != KVX_SUCCESS)
  {
    grid->Release();
    return nullptr;
  }
  for (int k = 0; k < nx * ny; ++k)
  {
    grid->GetDataPointer()[k] = Vector2(values[size_t(2 * k)], values[size_t(2 * k + 1)]);
  }
  return grid;
}

DataArray<float> *Coordinates(std::vector<float> const &values)
{
  auto *c = DataArray<float>::New();
  c->SetNumElements(unsigned(values.size()));
  if (c->Allocate() != KVX_SUCCESS)
  {
    c->Release();
    return nullptr;
  }
  std::copy(values.begin(), values.end(), c->GetDataPointer());
  return c;
}

// The lit area's corners are taken this far (input pixels) inside the frame:
// a content rectangle on the frame's very edge crosses it here and there by
// rounding, and the mesh then cuts that outer side as if another projector
// took over beyond it.
float const FrameCornerInset = 0.01f;

// Where the point (x, y) of a projector's frame lies in the camera: the
// points of the mesh cell that holds it, bilinear between its nodes. The
// mesh may reach beyond the frame, where the projector lights nothing; at a
// node the node's own point. Unset when a node it needs is unmeasured.
Vector2 FramePointInCamera(RectilinearConnectivityTriangleMesh const &mesh,
                           DataArray<Vector2> const &working, float const &x, float const &y)
{
  int const nx = mesh.GetNumx();
  int const ny = mesh.GetNumy();
  if (nx < 1 || ny < 1 || working.GetNumElements() < unsigned(nx * ny))
  {
    return Vector2();
  }
  // The node line k at or before v and the share t of the way to line k + 1.
  auto bracket = [](int const &n, auto const &line, float const &v, int &k, float &t)
  {
    k = 0;
    t = 0.0f;
    if (n < 2)
    {
      return;
    }
    while (k + 2 < n && line(k + 1) < v)
    {
      ++k;
    }
    float const step = line(k + 1) - line(k);
    t = step > 0.0f ? std::clamp((v - line(k)) / step, 0.0f, 1.0f) : 0.0f;
  };
  int i = 0;
  int j = 0;
  float tx = 0.0f;
  float ty = 0.0f;
  bracket(
      nx, [&mesh](int const &k) { return mesh.GetPoint(k).Getx(); }, x, i, tx);
  bracket(
      ny, [&mesh, nx](int const &k) { return mesh.GetPoint(k * nx).Gety(); }, y, j, ty);
  float sx = 0.0f;
  float sy = 0.0f;
  for (int b = 0; b < 2; ++b)
  {
    for (int a = 0; a < 2; ++a)
    {
      float const w = (a ? tx : 1.0f - tx) * (b ? ty : 1.0f - ty);
      if (w == 0.0f)
      {
        continue;
      }
      Vector2 const q = working[unsigned(mesh.GetPointNum(i + a, j + b))];
      if (!q.IsInitialized())
      {
        return Vector2();
      }
      sx += w * q.Getx();
      sy += w * q.Gety();
    }
  }
  return Vector2(sx, sy);
}

// The working mesh over the frame alone: a node beyond the frame, where the
// projector lights nothing, takes the point at the frame's edge (a hair
// inside); the others keep theirs. Null without a mesh or correspondences
// of its size.
TriangleMesh *FormLitMesh(ProjectorCalibrationBase const *data)
{
  RectilinearConnectivityTriangleMesh const *input = data ? data->GetInputSpaceMesh() : nullptr;
  DataArray<Vector2> const *working =
      data ? data->GetDeprecatedCameraSpaceCorrespondences() : nullptr;
  if (!input || !working || working->GetNumElements() != unsigned(input->GetNumPoints()))
  {
    return nullptr;
  }
  std::vector<Vector2> points(working->GetDataPointer(),
                              working->GetDataPointer() + working->GetNumElements());
  Rectangle const frame = data->GetInputSpaceRange();
  if (frame.IsInitialized())
  {
    float const x0 = frame.GetMinX() + FrameCornerInset;
    float const x1 = frame.GetMaxX() - FrameCornerInset;
    float const y0 = frame.GetMinY() + FrameCornerInset;
    float const y1 = frame.GetMaxY() - FrameCornerInset;
    for (int k = 0; k < input->GetNumPoints(); ++k)
    {
      Vector2 const q = input->GetPoint(k);
      if (q.Getx() >= frame.GetMinX() && q.Getx() <= frame.GetMaxX() &&
          q.Gety() >= frame.GetMinY() && q.Gety() <= frame.GetMaxY())
      {
        continue;
      }
      Vector2 const edge = FramePointInCamera(*input, *working, std::clamp(q.Getx(), x0, x1),
                                              std::clamp(q.Gety(), y0, y1));
      if (edge.IsInitialized())
      {
        points[size_t(k)] = edge;
      }
    }
  }
  TriangleMesh *mesh = TriangleMesh::New();
  mesh->Copy(input);
  mesh->OverWritePoints(points.data());
  return mesh;
}
} // namespace

void CameraToScreenTransform::GetCameraSpaceCornersFromCornersOfImage(
    RunLengthEncodedImage<unsigned char> const *bright, OrderedQuadrilateral &corners,
    RadialLensWarp *lens)
{
  if (!bright)
  {
    kvxErrorMacro(<< "No bright picture to find the corners of");
    return;
  }
  UncompressedImage mask(bright);
  if (mask.GetError())
  {
    return;
  }
  FitQuadrilateral::Fit(mask.GetImage(), corners);
  if (!lens)
  {
    return;
  }
  for (int i = 0; i < 4; ++i)
  {
    Vector2 const distorted = corners.GetPoint(i);
    lens->Invert(distorted, corners.SetPoint(i));
  }
}

void CameraToScreenTransform::GetCameraSpaceCornersFromCornersOfImage(
    RunLengthEncodedImage<unsigned char> const *bright)
{
  ProjectorCalibrationBase const *first = GetProjectorCalibration(0);
  RadialLensWarp *lens = nullptr;
  if (first && first->GetCorrespondenceState() == ProjectorCalibrationData::NothingYet)
  {
    CameraGroup const *group = first->GetCameraGroup();
    lens = group ? group->GetCameraCalibration(0) : nullptr;
  }
  else if (first)
  {
    lens = first->GetRadialLensWarp(0);
  }
  GetCameraSpaceCornersFromCornersOfImage(bright, m_CameraSpaceCorners, lens);
}

CameraToScreenTransform::CameraToScreenTransform() : m_Warp(CameraToScreenWarp::New()) {}

CameraToScreenTransform::~CameraToScreenTransform()
{
  FinishPictures();
  Reset();
  ReleaseCountedObject(m_Warp);
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_ScreenToTextureSpace);
  ReleaseCountedObject(m_ArticulatedFlatScreenGrid);
  ReleaseCountedObject(m_CameraSpaceControlPoints);
  ReleaseCountedObject(m_InputSpaceControlPoints);
}

void CameraToScreenTransform::ClassInitialize()
{
  ClassInitializer::Get("UseApproximateKeystone", m_UseApproximateKeystone, 0, 0, 1);
  ClassInitializer::Get("SetDisplayBoundingBoxFromKeystone", m_SetDisplayBoundingBoxFromKeystone, 1,
                        0, 1);
  if (m_ScreenRegion && m_ScreenRegion->GetRatio() > 0)
  {
    m_TransformType = TransUseRatio;
  }
  struct
  {
    char const *key;
    TransformType type;
  } const cornerSettings[] = {{"KeystoneMeshCorners", TransKeystoneMeshCorners},
                              {"KeystoneRPTVCorners", TransKeystoneRPTVCorners},
                              {"ReadInputSpaceCorners", TransReadInputSpaceCorners},
                              {"ReadCameraSpaceCorners", TransReadCameraSpaceCorners}};
  for (auto const &s : cornerSettings)
  {
    int on = 0;
    ClassInitializer::Get(s.key, on, 0, 0, 1);
    if (on)
    {
      m_TransformType = s.type;
    }
  }
  ClassInitializer::Get("WriteCameraSpaceCorners", m_WriteCameraSpaceCorners, 0, 0, 1);
  ClassInitializer::Get("WriteInputSpaceCorners", m_WriteInputSpaceCorners, 0, 0, 1);
  ClassInitializer::Get("ContinueCorrespondencesOnScreen", m_ContinueOnScreen, 0, 0, 2);

  std::vector<float> xs;
  std::vector<float> ys;
  ClassInitializer::Get("ArticulatedScreenWarpX", xs);
  ClassInitializer::Get("ArticulatedScreenWarpY", ys);
  for (int axis = 0; axis < 2; ++axis)
  {
    std::vector<float> const &values = axis == 0 ? xs : ys;
    if (values.empty())
    {
      continue;
    }
    if (!m_ArticulatedFlatScreenGrid)
    {
      m_ArticulatedFlatScreenGrid = NonUniformRectilinearGrid::New();
    }
    auto coords = SmartPointer<DataArray<float>>::Take(Coordinates(values));
    if (axis == 0)
    {
      m_ArticulatedFlatScreenGrid->SetXCoord(coords);
    }
    else
    {
      m_ArticulatedFlatScreenGrid->SetYCoord(coords);
    }
  }
  int const nx = int(xs.size());
  int const ny = int(ys.size());
  std::vector<float> pairs;
  ClassInitializer::Get("ArticulatedScreenWarpCameraCoordinates", pairs);
  if (auto grid = SmartPointer<ControlPointGrid>::Take(GridFromPairs(pairs, nx, ny)))
  {
    SetCameraSpaceControlPoints(grid);
  }
  ClassInitializer::Get("ArticulatedFlatUseExtremeCameraCoordinates", m_UseExtremeCameraCoordinates,
                        0, 0, 1);
  ClassInitializer::Get("ArticulatedFlatUseInteriorManualPoints", m_UseInteriorManualPoints, 0, 0,
                        1);
  pairs.clear();
  ClassInitializer::Get("ArticulatedScreenWarpInputCoordinates", pairs);
  if (auto grid = SmartPointer<ControlPointGrid>::Take(GridFromPairs(pairs, nx, ny)))
  {
    SetInputSpaceControlPoints(grid);
  }
}

void CameraToScreenTransform::SetScreenRegion(ScreenRegion *region)
{
  SetCountedObject(m_ScreenRegion, region);
}

void CameraToScreenTransform::SetScreenToTextureSpace(ScreenToTextureSpace *s)
{
  SetCountedObject(m_ScreenToTextureSpace, s);
}

void CameraToScreenTransform::SetSpatialConnectivity(SpatialConnectivity *c)
{
  SetCountedObject(m_SpatialConnectivity, c);
}

void CameraToScreenTransform::SetInputSpaceControlPoints(ControlPointGrid *points)
{
  SetCountedObject(m_InputSpaceControlPoints, points);
}

void CameraToScreenTransform::SetCameraSpaceControlPoints(ControlPointGrid *points)
{
  SetCountedObject(m_CameraSpaceControlPoints, points);
}

void CameraToScreenTransform::SetArticulatedFlatScreenGrid(NonUniformRectilinearGrid *grid)
{
  SetCountedObject(m_ArticulatedFlatScreenGrid, grid);
}

void CameraToScreenTransform::ReleaseCalibrations()
{
  ReleaseCountedArray(m_ProjectorCalibration, m_NumProjector);
  m_NumProjector = -1;
}

void CameraToScreenTransform::SetAllProjectorCalibration(int const &n,
                                                         ProjectorCalibrationBase **all)
{
  ReleaseCalibrations();
  if (n <= 0)
  {
    return;
  }
  m_NumProjector = n;
  m_ProjectorCalibration = NewCountedArray(n, all);
}

ProjectorCalibrationBase *CameraToScreenTransform::GetProjectorCalibration(int const &i) const
{
  if (!m_ProjectorCalibration || i < 0 || i >= m_NumProjector)
  {
    return nullptr;
  }
  return m_ProjectorCalibration[i];
}

int CameraToScreenTransform::GetNumCamera() const
{
  ProjectorCalibrationBase const *first = GetProjectorCalibration(0);
  return first ? int(first->GetNumCameraSpaceCorrespondences()) : 0;
}

void CameraToScreenTransform::ResetCameraToScreenWarp()
{
  m_Warp->Reset();
}

void CameraToScreenTransform::ResetMemoryExceptWarp()
{
  ReleaseCountedObject(m_SpatialConnectivity);
  ReleaseCalibrations();
}

void CameraToScreenTransform::Reset()
{
  ResetCameraToScreenWarp();
  ResetMemoryExceptWarp();
  m_CameraSpaceCorners.Reset();
  m_InputSpaceCorners.Reset();
}

int CameraToScreenTransform::Update()
{
  if (m_TransformType == TransUnknown)
  {
    return KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
  }
  if (!m_ScreenRegion)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "No screen region was given");
  }
  if (m_NumProjector <= 0 ||
      std::find(m_ProjectorCalibration, m_ProjectorCalibration + m_NumProjector, nullptr) !=
          m_ProjectorCalibration + m_NumProjector)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Every projector calibration must be given");
  }
  bool const multi = CheckForAndDoTheTransitionToMultiCameraFlatCode();
  int const type = m_ScreenRegion->GetScreenType();
  if (!m_PerColorGeometry && (GetNumCamera() >= 2 || type != ScreenRegion::Flat || multi))
  {
    return DoMultiCameraSolve();
  }
  if (type == ScreenRegion::Flat && !IsTransformMoreThanAScaleFactor())
  {
    return FindRatioFillRegion();
  }
  if (int const e = SetupCameraSpacePoints())
  {
    kvxErrorMacro(<< "Camera Space Corners not initialized");
    return e;
  }
  if (m_WriteCameraSpaceCorners && IsCameraSpaceCornersInitialized())
  {
    WriteCameraSpaceCorners();
  }
  if (m_WriteInputSpaceCorners && IsInputSpaceCornersInitialized())
  {
    WriteInputSpaceCorners();
  }
  if (int const e = FindTheCameraToScreenWarp())
  {
    return e;
  }
  FindTheScreenRectangle();
  return DoTheInPlaceTransform();
}

bool CameraToScreenTransform::CheckForAndDoTheTransitionToMultiCameraFlatCode()
{
  if (m_ScreenRegion->GetScreenType() != ScreenRegion::Flat || m_PerColorGeometry)
  {
    return false;
  }
  switch (m_TransformType)
  {
  case TransReadInputSpaceCorners:
    ReadInputSpaceCorners();
    [[fallthrough]];
  case TransSetInputSpaceCorners:
  {
    // The four corners become a 2 x 2 control-point grid in input space.
    auto grid = MakeNew<ControlPointGrid>();
    grid->SetWidth(2);
    grid->SetHeight(2);
    if (grid->Allocate() != KVX_SUCCESS)
    {
      return false;
    }
    for (int k = 0; k < 4; ++k)
    {
      grid->GetDataPointer()[k] = m_InputSpaceCorners.GetPoint(k);
    }
    SetInputSpaceControlPoints(grid);
    return true;
  }
  case TransSetInputSpaceControlPoints:
    return IsInputSpaceControlPointsInitialized();
  case TransSetCameraSpaceControlPoints:
    return IsCameraSpaceControlPointsInitialized();
  case TransUseProjectorToMatch:
  {
    int m = m_ScreenRegion->GetProjectorToWhichWeShouldMatch();
    if (m < 0 || m >= m_NumProjector)
    {
      m = 0;
    }
    Rectangle const r = m_ProjectorCalibration[m]->GetInputSpaceRange();
    float const l = r.GetMinX();
    float const t = r.GetMinY();
    float const right = r.GetMaxX() - 0.001f;
    float const b = r.GetMaxY() - 0.001f;
    m_InputSpaceCorners =
        OrderedQuadrilateral(Vector2(l, t), Vector2(right, t), Vector2(l, b), Vector2(right, b));
    return false;
  }
  default:
    return false;
  }
}

void CameraToScreenTransform::MakeFakeArticulatedFlatScreenGridIfNecessary()
{
  ControlPointGrid const *points =
      m_CameraSpaceControlPoints ? m_CameraSpaceControlPoints : m_InputSpaceControlPoints;
  if (m_ArticulatedFlatScreenGrid || !points || points->GetWidth() <= 0 || points->GetHeight() <= 0)
  {
    return;
  }
  m_ArticulatedFlatScreenGrid = NonUniformRectilinearGrid::New();
  m_ArticulatedFlatScreenGrid->CreateXCoord(points->GetWidth(), 0.0f, 100.0f);
  m_ArticulatedFlatScreenGrid->CreateYCoord(points->GetHeight(), 0.0f, 100.0f);
}

void CameraToScreenTransform::FinishPictures()
{
  if (m_PictureSolver)
  {
    m_PictureSolver->FinishPictures();
    ReleaseCountedObject(m_PictureSolver);
  }
}

int CameraToScreenTransform::DoMultiCameraSolve()
{
  FinishPictures();
  if (m_ScreenRegion->GetScreenType() == ScreenRegion::ArticulatedFlat)
  {
    MakeFakeArticulatedFlatScreenGridIfNecessary();
  }
  // Screen sampling pushed into input space, or the cameras' points carried
  // to the screen.
  SmartPointer<FindMultiCameraToScreenTransform> solver;
  if (m_ScreenRegion->PushScreenSpaceToInputSpace() || m_TransformType == TransUseProjectorToMatch)
  {
    auto push = SmartPointer<ScreenToInputSpace>::Take(ScreenToInputSpace::New());
    push->SetScreenToTextureSpace(m_ScreenToTextureSpace);
    push->SetContinueOnScreen(m_ContinueOnScreen);
    if (!m_ScreenToTextureSpace)
    {
      // Nobody will read the sampling back; the run still needs one.
      kvxWarningMacro(<< "No screen-to-texture space was given: the screen is sampled for this "
                         "run only");
      auto sampling = SmartPointer<ScreenToTextureSpace>::Take(ScreenToTextureSpace::New());
      sampling->SetScreenRegion(m_ScreenRegion);
      push->SetScreenToTextureSpace(sampling);
    }
    solver = SmartPointer<FindMultiCameraToScreenTransform>(push.Get());
    if (m_PicturesAfterUpdate)
    {
      push->SetWaitForPictures(false);
      SetCountedObject(m_PictureSolver, push.Get());
    }
  }
  else
  {
    solver =
        SmartPointer<FindMultiCameraToScreenTransform>::Take(MultiCameraToScreenTransform::New());
  }
  solver->SetAllProjectorCalibration(m_NumProjector, m_ProjectorCalibration);
  solver->SetInputSpaceControlPoints(m_InputSpaceControlPoints);
  solver->SetSpatialConnectivity(m_SpatialConnectivity);
  solver->SetFiducialChoice(m_TransformType);
  solver->SetArticulatedFlatScreenGrid(m_ArticulatedFlatScreenGrid);
  solver->SetScreenRegion(m_ScreenRegion);
  int const result = solver->Update();
  m_ScreenRegion->TrimScreenSpaceRec();
  return result;
}

TriangleMesh *CameraToScreenTransform::FormWorkingMesh(ProjectorCalibrationBase const *data)
{
  RectilinearConnectivityTriangleMesh const *input = data ? data->GetInputSpaceMesh() : nullptr;
  DataArray<Vector2> const *working =
      data ? data->GetDeprecatedCameraSpaceCorrespondences() : nullptr;
  if (!input || !working || working->GetNumElements() != unsigned(input->GetNumPoints()))
  {
    return nullptr;
  }
  TriangleMesh *mesh = TriangleMesh::New();
  mesh->Copy(input);
  mesh->OverWritePoints(working->GetDataPointer());
  return mesh;
}

int CameraToScreenTransform::FindRatioFillRegion()
{
  if (!(m_ScreenRegion->GetRatio() > 0))
  {
    return KVX_RATIO_OF_SCREEN_NOT_SET;
  }
  std::vector<SmartPointer<TriangleMesh>> held;
  std::vector<TriangleMesh *> meshes;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    held.push_back(SmartPointer<TriangleMesh>::Take(FormLitMesh(m_ProjectorCalibration[p])));
    if (!held.back())
    {
      return kvxCustomErrorMacro(
          KVX_INVALID_PARAMETERS,
          "A projector has no correspondences to fill the ratio region with");
    }
    meshes.push_back(held.back());
  }
  auto finder = MakeNew<FindDisplayRegion>();
  finder->SetAllProjectorCalibration(m_NumProjector, m_ProjectorCalibration);
  finder->SetRegionSelection(m_ScreenRegion->GetRegionSelection());
  finder->SetRegionFindingStyle(m_ScreenRegion->GetRegionFindingStyle());
  finder->SetRatio(m_ScreenRegion->GetRatio());
  RunLengthEncodedImage<unsigned char> const *bright = m_ProjectorCalibration[0]->GetBrightImage(0);
  if (bright)
  {
    finder->SetCameraWidth(bright->GetWidth());
    finder->SetCameraHeight(bright->GetHeight());
  }
  finder->FindBigRec(meshes.data());
  m_ScreenRegion->SetScreenSpaceRec(finder->GetCameraRec());
  m_ScreenRegion->TrimScreenSpaceRec();
  for (int p = 0; p < m_NumProjector; ++p)
  {
    m_ProjectorCalibration[p]->SetCorrespondenceState(
        static_cast<ProjectorCalibrationData::CameraCorrespondencesState>(3));
  }
  return KVX_SUCCESS;
}

int CameraToScreenTransform::SetupCameraSpacePoints()
{
  if (m_TransformType != TransSetCameraSpaceCorners)
  {
    m_CameraSpaceCorners.Reset();
  }
  if (m_TransformType != TransSetInputSpaceCorners && m_TransformType != TransUseProjectorToMatch)
  {
    m_InputSpaceCorners.Reset();
  }
  if (m_TransformType != TransSetCameraSpaceControlPoints)
  {
    ReleaseCountedObject(m_CameraSpaceControlPoints);
  }
  if (m_TransformType != TransSetInputSpaceControlPoints)
  {
    ReleaseCountedObject(m_InputSpaceControlPoints);
  }
  switch (m_TransformType)
  {
  case TransReadCameraSpaceCorners:
    ReadCameraSpaceCorners();
    break;
  case TransReadInputSpaceCorners:
    ReadInputSpaceCorners();
    InputSpaceToCameraSpace();
    break;
  case TransSetInputSpaceCorners:
  case TransSetInputSpaceControlPoints:
  case TransUseProjectorToMatch:
    InputSpaceToCameraSpace();
    break;
  case TransKeystoneRPTVCorners:
    FindExtremeCameraSpaceCornersFromBrightImage();
    break;
  case TransKeystoneMeshCorners:
    GetCornersFromCornersOfInputSpace();
    break;
  default:
    break;
  }
  bool const articulated = m_ScreenRegion->GetScreenType() == ScreenRegion::ArticulatedFlat;
  if (IsCameraSpaceCornersInitialized() && !articulated)
  {
    return KVX_SUCCESS;
  }
  if (articulated)
  {
    kvxErrorMacro(<< "This is a hack to make articulated screens work");
    m_CameraSpaceCorners =
        OrderedQuadrilateral(Vector2(-10, -10), Vector2(0, -10), Vector2(-10, 0), Vector2(0, 0));
    if (IsCameraSpaceControlPointsInitialized())
    {
      return KVX_SUCCESS;
    }
  }
  switch (m_TransformType)
  {
  case TransSetCameraSpaceCorners:
    return KVX_DID_NOT_SET_CAMERA_SPACE_CORNERS;
  case TransSetInputSpaceCorners:
    return KVX_UNABLE_TO_SET_CAMERA_SPACE_CORNERS_FROM_INPUT_SPACE_CORNERS;
  case TransReadCameraSpaceCorners:
    return KVX_UNABLE_TO_READ_CAMERA_SPACE_CORNERS;
  case TransReadInputSpaceCorners:
    return KVX_UNABLE_TO_READ_INPUT_SPACE_CORNERS;
  case TransKeystoneRPTVCorners:
    return KVX_UNABLE_TO_FIND_CORNERS_OF_BRIGHT_REGION;
  case TransKeystoneMeshCorners:
    return KVX_UNABLE_TO_FIND_CORNERS_OF_MESH;
  case TransSetInputSpaceControlPoints:
    return KVX_UNABLE_TO_SET_INPUT_SPACE_CONTROL_POINTS;
  case TransSetCameraSpaceControlPoints:
    return KVX_DID_NOT_SET_CAMERA_SPACE_CONTROL_POINTS;
  default:
    return KVX_NOT_SUPPOSED_TO_REACH_CODE;
  }
}

void CameraToScreenTransform::InputSpaceToCameraSpace()
{
  if (IsInputSpaceCornersInitialized())
  {
    for (int k = 0; k < 4; ++k)
    {
      OnePointInputSpaceToCameraSpace(m_InputSpaceCorners.GetPoint(k),
                                      m_CameraSpaceCorners.SetPoint(k), 0);
    }
  }
  if (!IsInputSpaceControlPointsInitialized())
  {
    return;
  }
  int const nx = m_InputSpaceControlPoints->GetWidth();
  int const ny = m_InputSpaceControlPoints->GetHeight();
  auto grid = MakeNew<ControlPointGrid>();
  grid->SetWidth(nx);
  grid->SetHeight(ny);
  if (grid->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  for (int k = 0; k < nx * ny; ++k)
  {
    grid->GetDataPointer()[k] = Vector2(-5, -5);
    OnePointInputSpaceToCameraSpace(m_InputSpaceControlPoints->GetDataPointer()[k],
                                    grid->GetDataPointer()[k], 0);
  }
  SetCameraSpaceControlPoints(grid);
}

void CameraToScreenTransform::OnePointInputSpaceToCameraSpace(Vector2 const &input, Vector2 &camera,
                                                              int const &cameraNum) const
{
  for (int p = 0; p < m_NumProjector; ++p)
  {
    ProjectorCalibrationBase const *data = m_ProjectorCalibration[p];
    if (!data->GetInputSpaceRange().IsInRange(input) || !data->GetInputSpaceMesh() ||
        !data->AreCameraCorrespondencesSetForCamera(cameraNum))
    {
      continue;
    }
    DataArray<Vector2> const *targets = data->GetCameraSpaceCorrespondences(cameraNum);
    if (targets->GetNumElements() < unsigned(data->GetInputSpaceMesh()->GetNumPoints()))
    {
      continue;
    }
    RectilinearGridIntersectTriangleMesh::TransformPoint(*data->GetInputSpaceMesh(), input,
                                                         targets->GetDataPointer(), camera, 0.01f);
  }
}

void CameraToScreenTransform::GetCornersFromCornersOfInputSpace()
{
  float const lowest = std::numeric_limits<float>::lowest();
  float best[4] = {lowest, lowest, lowest, lowest};
  for (int p = 0; p < m_NumProjector; ++p)
  {
    ProjectorCalibrationBase const *data = m_ProjectorCalibration[p];
    RectilinearConnectivityTriangleMesh const *mesh = data->GetInputSpaceMesh();
    DataArray<Vector2> const *working = data->GetDeprecatedCameraSpaceCorrespondences();
    if (!mesh || !working)
    {
      continue;
    }
    int const nx = mesh->GetNumx();
    int const ny = mesh->GetNumy();
    // The corners of the lit area are the frame's; the mesh's own corners lie
    // beyond it when the correspondences are continued past the frame.
    Rectangle const frame = data->GetInputSpaceRange();
    int const nodes[4] = {0, nx - 1, nx * (ny - 1), nx * ny - 1};
    for (int corner = 0; corner < 4; ++corner)
    {
      Vector2 q;
      if (frame.IsInitialized())
      {
        q = FramePointInCamera(
            *mesh, *working,
            corner % 2 ? frame.GetMaxX() - FrameCornerInset : frame.GetMinX() + FrameCornerInset,
            corner / 2 ? frame.GetMaxY() - FrameCornerInset : frame.GetMinY() + FrameCornerInset);
      }
      else if (nodes[corner] >= 0 && unsigned(nodes[corner]) < working->GetNumElements())
      {
        q = working->GetDataPointer()[nodes[corner]];
      }
      // An unmeasured corner spot is no corner of the lit area.
      if (!q.IsInitialized())
      {
        continue;
      }
      float const x = q.Getx();
      float const y = q.Gety();
      float const score[4] = {-x - y, x - y, y - x, x + y};
      for (int c = 0; c < 4; ++c)
      {
        if (score[c] > best[c])
        {
          best[c] = score[c];
          m_CameraSpaceCorners.SetPoint(c, q);
        }
      }
    }
  }
}

void CameraToScreenTransform::FindExtremeCameraSpaceCornersFromBrightImage()
{
  std::vector<RunLengthEncodedImage<unsigned char> *> images;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    if (RunLengthEncodedImage<unsigned char> *b = m_ProjectorCalibration[p]->GetBrightImage(0))
    {
      images.push_back(b);
    }
  }
  if (images.empty())
  {
    kvxErrorMacro(<< "No bright picture of camera 0 to find the corners in");
    return;
  }
  auto *united = FindDisplayRegion::FormLargeBrightRegion(m_ScreenRegion->GetRegionSelection(),
                                                          int(images.size()), images.data());
  auto held = SmartPointer<RunLengthEncodedImage<unsigned char>>::Take(united);
  GetCameraSpaceCornersFromCornersOfImage(united);
}

int CameraToScreenTransform::ReadCameraSpaceCorners()
{
  Vector2 points[4];
  int const e = OutputNumbers::ReadVectorArrayOfKnownLength(
      ConfigFile("CameraSpaceCorners").c_str(), points, 4);
  if (e == KVX_SUCCESS)
  {
    m_CameraSpaceCorners = OrderedQuadrilateral(points);
  }
  return e;
}

int CameraToScreenTransform::ReadInputSpaceCorners()
{
  Vector2 points[4];
  int const e = OutputNumbers::ReadVectorArrayOfKnownLength(
      ConfigFile("KeystoneWarpCorners").c_str(), points, 4);
  if (e == KVX_SUCCESS)
  {
    m_InputSpaceCorners = OrderedQuadrilateral(points);
  }
  return e;
}

int CameraToScreenTransform::WriteCameraSpaceCorners() const
{
  return OutputNumbers::OutputVector2File(ConfigFile("CameraSpaceCorners").c_str(),
                                          m_CameraSpaceCorners.GetPoints(), 4);
}

int CameraToScreenTransform::WriteInputSpaceCorners() const
{
  return OutputNumbers::OutputVector2File(ConfigFile("KeystoneWarpCorners").c_str(),
                                          m_InputSpaceCorners.GetPoints(), 4);
}

void CameraToScreenTransform::GetCameraImageSize(int &width, int &height) const
{
  width = -1;
  height = -1;
  RunLengthEncodedImage<unsigned char> const *bright = nullptr;
  if (m_PerColorGeometry)
  {
    auto const *multi =
        dynamic_cast<ProjectorCalibrationMultiColor const *>(GetProjectorCalibration(0));
    bright = multi ? multi->GetBrightImageToKeep() : nullptr;
  }
  else
  {
    kvxErrorMacro(<< "This will fail someday soon.");
    ProjectorCalibrationBase const *first = GetProjectorCalibration(0);
    for (int c = 0; first && !bright && c < GetNumCamera(); ++c)
    {
      bright = first->GetBrightImage(c);
    }
  }
  if (bright)
  {
    width = bright->GetWidth();
    height = bright->GetHeight();
  }
}

void CameraToScreenTransform::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "TransformType: " << int(m_TransformType) << "\n";
  os << indent << "UseApproximateKeystone: " << m_UseApproximateKeystone << "\n";
  os << indent << "SetDisplayBoundingBoxFromKeystone: " << m_SetDisplayBoundingBoxFromKeystone
     << "\n";
  os << indent << "PerColorGeometry: " << m_PerColorGeometry << "\n";
  os << indent << "NumProjector:  " << m_NumProjector << "\n";
  os << indent << "ProjectorCalibration: " << (m_ProjectorCalibration ? " Not Null" : " NULL")
     << "\n";
  for (int i = 0; m_ProjectorCalibration && i < m_NumProjector; ++i)
  {
    os << indent << i << "\n";
    os << indent << "ArrayName[" << i
       << "]: " << (m_ProjectorCalibration[i] ? " Not Null" : " NULL") << "\n";
  }
}
} // namespace kvx
