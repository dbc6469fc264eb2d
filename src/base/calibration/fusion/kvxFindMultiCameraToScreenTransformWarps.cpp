// kvx::FindMultiCameraToScreenTransform, the warp step: one camera-to-screen
// warp per camera for the screen type, from the finder of that shape fed
// with the control points, the camera picture sizes and focal lengths and
// every projector's spot measurements in every camera.
#include "kvxFindMultiCameraToScreenTransform.h"

#include "kvxCameraToCaveScreenWarp.h"
#include "kvxCameraToControlPointWarp.h"
#include "kvxCameraToEllipsoidWarp.h"
#include "kvxCameraToGenericScreenWarp.h"
#include "kvxClassInitializer.h"
#include "kvxCustomSweptArcParameters.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindCameraExtrinsicsFromCorrespondences.h"
#include "kvxFindCameraToArticulatedWarp.h"
#include "kvxFindCameraToCaveScreenWarp.h"
#include "kvxFindCameraToControlPointWarp.h"
#include "kvxFindCameraToDomeWarp.h"
#include "kvxFindCameraToFlatScreenWarp.h"
#include "kvxFindCameraToQuaywardAWTWarp.h"
#include "kvxFindCylinderScene.h"
#include "kvxFindEllipsoidScene.h"
#include "kvxMatrix3x3.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxOutputNumbers.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRadialLensWarp.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxTemporaryFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
// The measured spot positions of projector p in camera c; null when the
// camera has no record of it.
DataArray<Vector2> *GridMeasurements(ProjectorCalibrationBase const *data, int const &camera)
{
  DataArray<CameraCollectedInfo> const *info = data ? data->GetCameraDeterminedInfo() : nullptr;
  if (!info || camera < 0 || unsigned(camera) >= info->GetNumElements())
  {
    return nullptr;
  }
  return info->GetDataPointer()[camera].GetGridMeasurements();
}

// False only when every projector's camera-use flags leave the camera out:
// it then measures no spot, and its pose holds nothing of the result.
bool MeasuresAnyProjector(ProjectorCalibrationBase *const *projectors, int const &count,
                          int const &camera)
{
  for (int k = 0; projectors && k < count; ++k)
  {
    DataArray<bool> const *use = projectors[k] ? projectors[k]->GetCameraUseArray() : nullptr;
    if (!use || camera < 0 || unsigned(camera) >= use->GetNumElements() ||
        use->GetDataPointer()[camera])
    {
      return true;
    }
  }
  return false;
}

std::string ConfigFile(char const *name)
{
  return std::string(DirectoryInitializer::GetConfigDirectoryName()) + name;
}

// The fixed world-space panels of the articulated flat screen (screen
// units): five panels of a bent wall, each given by its bottom-left,
// bottom-right and top-left corner.
double const ArticulatedWorld[5][3][3] = {
    {{-282.9606050480178, -9.578007828045173, 0},
     {-203.34802107965345, 153.65197892034655, 0},
     {-282.9606050480178, -9.578007828045173, 82}},
    {{-203.34802107965345, 153.65197892034655, 0},
     {-157, 200, 0},
     {-203.34802107965345, 153.65197892034655, 82}},
    {{-157, 200, 0}, {157, 200, 0}, {-157, 200, 82}},
    {{157, 200, 0}, {203.34802107965345, 153.65197892034655, 0}, {157, 200, 82}},
    {{203.34802107965345, 153.65197892034655, 0},
     {282.9606050480178, -9.578007828045173, 0},
     {203.34802107965345, 153.65197892034655, 82}}};

// Cave walls in the order of the use flags, with the order in which their
// bounding boxes are found.
int const CaveVisitOrder[6] = {0, 1, 4, 5, 2, 3};

bool IsCaveWallUsed(CaveParameters const &cave, int const &wall)
{
  bool used[6];
  cave.GetOrderedActiveWalls(used);
  return used[wall];
}

// Reads 6 x cameras numbers of an initial guess; false (reported) when the
// file cannot be opened or holds too few.
bool ReadInitialGuess(std::string const &path, int const &cameras, DataArray<double> &guess)
{
  std::ifstream in(path);
  if (!in)
  {
    kvxMessageMacro(<< path << " can't be opened.");
    return false;
  }
  kvxMessageMacro(<< path << " open for reading.");
  guess.SetNumElements(unsigned(6 * cameras));
  if (guess.Allocate() != KVX_SUCCESS)
  {
    return false;
  }
  for (int k = 0; k < 6 * cameras; ++k)
  {
    if (!(in >> guess.GetDataPointer()[k]))
    {
      kvxMessageMacro(<< path << " corrupted format.");
      return false;
    }
  }
  kvxMessageMacro(<< path << " successfully read.");
  return true;
}

// The rotation of a rotation vector (angle |r| about r / |r|), by rows.
void RotationOf(double const *r, double *R)
{
  auto m = MakeNew<Matrix3x3>();
  double const angle = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (angle > 0.0)
  {
    m->FillRotationAboutAxis(Vector3(r[0] / angle, r[1] / angle, r[2] / angle), angle);
  }
  else
  {
    m->Identity();
  }
  std::copy_n(m->GetElements(), 9, R);
}

// The rotation vector of a rotation given by rows.
void RotationVectorOf(double const *R, double *r)
{
  double const angle = std::acos(std::clamp((R[0] + R[4] + R[8] - 1.0) * 0.5, -1.0, 1.0));
  double const s = std::sin(angle);
  if (angle < 1e-12)
  {
    r[0] = r[1] = r[2] = 0.0;
    return;
  }
  double k[3] = {R[7] - R[5], R[2] - R[6], R[3] - R[1]};
  if (s > 1e-6)
  {
    for (double &v : k)
    {
      v /= 2.0 * s;
    }
  }
  else
  {
    // Half a turn: the axis from the diagonal, its signs from the largest.
    int const i = R[0] >= R[4] && R[0] >= R[8] ? 0 : (R[4] >= R[8] ? 1 : 2);
    double const ki = std::sqrt(std::max(0.0, (R[4 * i] + 1.0) * 0.5));
    for (int j = 0; j < 3; ++j)
    {
      k[j] = j == i ? ki : (R[3 * i + j] + R[3 * j + i]) / (4.0 * ki);
    }
  }
  for (int j = 0; j < 3; ++j)
  {
    r[j] = k[j] * angle;
  }
}

// The largest distance, in pixels, from a control point to where the pose
// (a rotation vector and a translation) carries its screen point, as the
// fit projects it; infinite for a point in the camera's focal plane. A pose
// the fit left in a wrong basin misses by hundreds of pixels.
double ControlPointMiss(double const *pose, FixedArray<int, 3> const &intrinsics,
                        Vector2 const *pixels, Vector3 const *world)
{
  double r[9];
  RotationOf(pose, r);
  double worst = 0.0;
  for (int i = 0; i < 4; ++i)
  {
    double const X[3] = {world[i].Getx(), world[i].Gety(), world[i].Getz()};
    double x[3];
    for (int k = 0; k < 3; ++k)
    {
      x[k] = r[3 * k] * X[0] + r[3 * k + 1] * X[1] + r[3 * k + 2] * X[2] + pose[3 + k];
    }
    if (x[2] == 0.0)
    {
      return std::numeric_limits<double>::infinity();
    }
    double const u = intrinsics[2] * x[0] / x[2] + intrinsics[0] - pixels[i].Getx();
    double const v = intrinsics[2] * x[1] / x[2] + intrinsics[1] - pixels[i].Gety();
    worst = std::max(worst, std::sqrt(u * u + v * v));
  }
  return std::isfinite(worst) ? worst : std::numeric_limits<double>::infinity();
}

// The pose turned in place (about its own centre) by `angle` radians about
// its camera axis `axis` (0 x, 1 y, 2 z).
void TurnInPlace(double const *pose, int const &axis, double const &angle, double *out)
{
  double R[9];
  RotationOf(pose, R);
  double const c = std::cos(angle);
  double const s = std::sin(angle);
  double T[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int const a = (axis + 1) % 3;
  int const b = (axis + 2) % 3;
  T[4 * a] = c;
  T[4 * b] = c;
  T[3 * a + b] = -s;
  T[3 * b + a] = s;
  double turned[9];
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      turned[3 * i + j] = T[3 * i] * R[j] + T[3 * i + 1] * R[3 + j] + T[3 * i + 2] * R[6 + j];
    }
    out[3 + i] = T[3 * i] * pose[3] + T[3 * i + 1] * pose[4] + T[3 * i + 2] * pose[5];
  }
  RotationVectorOf(turned, out);
}
} // namespace

template <class TFinder>
void FindMultiCameraToScreenTransform::CollectWarps(TFinder *finder, Object **warps) const
{
  for (int c = 0; c < m_NumCamera; ++c)
  {
    SetCountedObject(warps[c], finder->GetWarp(c));
  }
}

int FindMultiCameraToScreenTransform::FindCameraToScreenWarps(Object **&warps)
{
  switch (m_ScreenRegion->GetScreenType())
  {
  case ScreenRegion::Flat:
    return FindFlatScreenWarps(warps);
  case ScreenRegion::Cylinder:
  {
    auto finder = SmartPointer<FindCylinderScene>::Take(FindCylinderScene::New());
    int const e = FindScene(finder);
    if (e == KVX_SUCCESS)
    {
      CollectWarps(finder.Get(), warps);
    }
    return e;
  }
  case ScreenRegion::ArticulatedFlat:
    return FindArticulatedWarps(warps);
  case ScreenRegion::Cave:
    return FindCaveWarps(warps);
  case ScreenRegion::Dome:
  {
    // The warps made before a failure stay in the array.
    std::vector<CameraToEllipsoidWarp *> domes(static_cast<size_t>(m_NumCamera), nullptr);
    int const e = FindDomeScreenWarps(domes.data());
    for (int c = 0; c < m_NumCamera; ++c)
    {
      SetCountedObject(warps[c], static_cast<Object *>(domes[c]));
      ReleaseCountedObject(domes[c]);
    }
    return e;
  }
  case ScreenRegion::EllipsoidBoundingBox:
  {
    auto finder = SmartPointer<FindEllipsoidScene>::Take(FindEllipsoidScene::New());
    int const e = FindScene(finder);
    if (e == KVX_SUCCESS)
    {
      CollectWarps(finder.Get(), warps);
    }
    return e;
  }
  case ScreenRegion::ControlPointDefined:
    return FindControlPointWarps(warps);
  case ScreenRegion::CustomSweptArc:
    return FindCustomSweptArcWarps(warps);
  case ScreenRegion::QuaywardAWT:
    return FindQuaywardWarps(warps);
  default:
    kvxErrorMacro(<< "Unknown Screen Type. Should not get here");
    return KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
  }
}

int FindMultiCameraToScreenTransform::FindFlatScreenWarps(Object **warps)
{
  if (m_NumCamera != 1)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Flat Screens must have a single camera");
  }
  auto finder = MakeNew<FindCameraToFlatScreenWarp>();
  FlatScreenParameters flat;
  flat.SetMinX(-10);
  flat.SetMaxX(10);
  flat.SetMinY(-10);
  flat.SetMaxY(10);
  flat.SetZ(1);
  flat.SetWidth(1);
  flat.SetHeight(1);
  finder->SetParam(flat);
  finder->SetNumCamerasAndNumSetsOfCorrespondences(m_NumCamera, m_NumProjector);
  if (int const e =
          finder->SetCameraSpaceControlPoints(m_NumCamera, m_CameraSpaceControlPoints.data()))
  {
    return e;
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    for (int p = 0; p < m_NumProjector; ++p)
    {
      finder->SetCameraSpaceCorrespondences(c, p, GridMeasurements(m_ProjectorCalibration[p], c));
    }
  }
  int const e = finder->Update();
  if (e == KVX_SUCCESS)
  {
    for (int c = 0; c < m_NumCamera; ++c)
    {
      SetCountedObject(warps[c], finder->GetFlatScreenWarp(c));
    }
  }
  return e;
}

int FindMultiCameraToScreenTransform::FindScene(FindSceneBase *finder)
{
  finder->SetScreenRegion(m_ScreenRegion);
  finder->SetNumCamera(m_NumCamera);
  for (int c = 0; c < m_NumCamera; ++c)
  {
    finder->Set3DCameraCorrespondencesFromControlPoints(c, m_CameraSpaceControlPoints[c]);
    int width = -1;
    int height = -1;
    GetCameraImageSize(width, height, c);
    finder->SetCameraSize(c, width, height);
    finder->SetFocalLengthInPixels(c, m_ProjectorCalibration[0]->GetFocalLengthInPixels(c));
  }
  finder->SetDisplay(m_ProjectorCalibration[0]->GetDisplay());
  for (int p = 0; p < m_NumProjector; ++p)
  {
    finder->SetProjectorInputSpaceGrid(p, m_ProjectorCalibration[p]->GetProjectorInputSpaceGrid());
    for (int c = 0; c < m_NumCamera; ++c)
    {
      finder->SetCameraMeasurements(p, c, GridMeasurements(m_ProjectorCalibration[p], c));
    }
  }
  return finder->Update();
}

int FindMultiCameraToScreenTransform::FindDomeScreenWarps(CameraToEllipsoidWarp **warps)
{
  for (int c = 0; c < m_NumCamera; ++c)
  {
    ReleaseCountedObject(warps[c]);
    warps[c] = CameraToEllipsoidWarp::New();
    RunLengthEncodedImage<unsigned char> *bright = nullptr;
    if (int const e = FindUnionBrightImage(0, m_NumProjector, c, bright))
    {
      return e;
    }
    auto held = SmartPointer<RunLengthEncodedImage<unsigned char>>::Take(bright);
    UncompressedImage mask(bright);
    if (int const e = FindCameraToDomeWarp::FillInCameraToEllipsoidWarp(
            warps[c], m_ScreenRegion->GetDomeInfo(), mask.GetImage()))
    {
      return e;
    }
  }
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::FindControlPointWarps(Object **warps)
{
  auto finder = MakeNew<FindCameraToControlPointWarp>();
  finder->SetCameraSpaceControlPoints(m_NumCamera, m_CameraSpaceControlPoints.data());
  for (int c = 0; c < m_NumCamera; ++c)
  {
    int width = -1;
    int height = -1;
    GetCameraImageSize(width, height, c);
    finder->SetCameraSize(c, width, height);
  }
  int const e = finder->Update();
  CollectWarps(finder.Get(), warps);
  return e;
}

int FindMultiCameraToScreenTransform::FindCaveWarps(Object **warps)
{
  CaveParameters cave = m_ScreenRegion->GetCaveInfo();
  if (!(cave.Height > 0 && cave.Width > 0 && cave.Depth > 0) ||
      !(cave.WallAngleInDegreesOne >= 0 && cave.WallAngleInDegreesOne <= 90) ||
      !(cave.WallAngleInDegreesTwo >= 0 && cave.WallAngleInDegreesTwo <= 90))
  {
    kvxErrorMacro(<< "The cave's sizes or wall angles are not set");
    return KVX_CAVESCREEN_PARAMETERS_NOT_SET;
  }
  auto held = MakeNew<FindCameraToCaveScreenWarp>();
  FindCameraToCaveScreenWarp *finder = held.Get();
  finder->SetHeight(cave.Height);
  finder->SetWidth(cave.Width);
  finder->SetDepth(cave.Depth);
  finder->SetWallAngleLeftFront(cave.WallAngleInDegreesOne);
  finder->SetWallAngleFrontRight(cave.WallAngleInDegreesTwo);
  finder->SetNumCamera(m_NumCamera);
  finder->Initialize();
  for (int c = 0; c < m_NumCamera; ++c)
  {
    int width = -1;
    int height = -1;
    GetCameraImageSize(width, height, c);
    finder->SetCameraSize(c, width, height);
  }
  if (int const e = SetCaveWarpBoundingBoxes(finder, cave))
  {
    return e;
  }
  if (int const e = finder->Update())
  {
    return e;
  }
  Rectangle rec;
  finder->GetScreenSpaceRect(rec);
  m_ScreenRegion->SetScreenSpaceRec(rec);
  m_ScreenRegion->SetScreenBoundaryGrid(finder->GetScreenGrid());
  CollectWarps(finder, warps);
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::SetCaveWarpBoundingBoxes(FindCameraToCaveScreenWarp *&finder,
                                                               CaveParameters &cave)
{
  int read = 0;
  int write = 0;
  ClassInitializer::Get("ReadCaveScreenBoundingBoxes", read, 0, 0, 1);
  ClassInitializer::Get("WriteCaveScreenBoundingBoxes", write, 0, 0, 1);
  int walls = 0;
  for (int w = 0; w < 6; ++w)
  {
    walls += IsCaveWallUsed(cave, w);
  }
  int const expected = walls * cave.NumProjectorPerWall;
  if (expected != m_NumProjector)
  {
    char text[96];
    std::snprintf(text, sizeof(text), "Expected %d projectors for the cave, got %d projectors",
                  expected, m_NumProjector);
    return kvxCustomErrorMacro(KVX_CAVESCREEN_WALL_NOT_USED, text);
  }
  for (int const w : CaveVisitOrder)
  {
    if (!IsCaveWallUsed(cave, w))
    {
      continue;
    }
    if (m_NumCamera <= 0)
    {
      kvxErrorMacro(<< "No camera for cave wall " << w);
      return KVX_CAVESCREEN_WALL_NOT_USED;
    }
    CaveParameters::CaveWallType const type = FindCameraToCaveScreenWarp::GetCaveWall(w);
    bool seen = false;
    for (int c = 0; c < m_NumCamera; ++c)
    {
      char name[4200];
      std::snprintf(name, sizeof(name), "%s%s_Wall%d_Cam%d",
                    DirectoryInitializer::GetConfigDirectoryName(), "CameraSpaceCorners", w, c);
      OrderedQuadrilateral corners;
      int e = KVX_SUCCESS;
      if (read)
      {
        Vector2 points[4];
        e = OutputNumbers::ReadVectorArrayOfKnownLength(name, points, 4);
        if (e == KVX_SUCCESS)
        {
          corners = OrderedQuadrilateral(points);
        }
      }
      else
      {
        int const first = FindCameraToCaveScreenWarp::GetProjectorNumOfSpecialOrderedWall(w, cave);
        e = FindBoundingBox(first, cave.NumProjectorPerWall, c, corners);
      }
      if (e != KVX_SUCCESS)
      {
        continue;
      }
      finder->SetCameraCoordinates(c, type, corners);
      seen = true;
      if (write)
      {
        OutputNumbers::OutputVector2File(name, corners.GetPoints(), 4);
      }
    }
    if (!seen)
    {
      kvxErrorMacro(<< "No camera found the corners of cave wall " << w);
      return KVX_CAVESCREEN_WALL_NOT_USED;
    }
  }
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::FindBoundingBox(int const &first, int const &count,
                                                      int const &camera,
                                                      OrderedQuadrilateral &corners)
{
  RunLengthEncodedImage<unsigned char> *bright = nullptr;
  if (int const e = FindUnionBrightImage(first, count, camera, bright))
  {
    return e;
  }
  auto held = SmartPointer<RunLengthEncodedImage<unsigned char>>::Take(bright);
  CameraToScreenTransform::GetCameraSpaceCornersFromCornersOfImage(
      bright, corners, m_ProjectorCalibration[first]->GetRadialLensWarp(camera));
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::FindArticulatedWarps(Object **warps)
{
  NonUniformRectilinearGrid *grid = m_ArticulatedFlatScreenGrid;
  if (!grid || !grid->GetXCoord() || !grid->GetYCoord() || grid->GetNumx() < 2 ||
      grid->GetNumy() < 2)
  {
    kvxErrorMacro(<< "The articulated flat screen needs a grid of at least 2 x 2 positions");
    return KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP;
  }
  int const nx = grid->GetNumx();
  int const ny = grid->GetNumy();
  int const cells = (nx - 1) * (ny - 1);
  for (int c = 0; c < m_NumCamera; ++c)
  {
    ControlPointGrid const *points = m_CameraSpaceControlPoints[c];
    if (points->GetWidth() != nx || points->GetHeight() != ny)
    {
      kvxErrorMacro(<< "Camera " << c << " has " << points->GetWidth() << " x "
                    << points->GetHeight() << " control points for a " << nx << " x " << ny
                    << " articulated grid");
      return KVX_INFORMATION_CONFLICTS_FOR_ARTICULATED_WARP;
    }
  }
  ArticulatedParameters layout = m_ScreenRegion->GetArticulatedInfo();
  layout.Resize(unsigned(cells));
  for (int j = 0; j < ny - 1; ++j)
  {
    for (int i = 0; i < nx - 1; ++i)
    {
      int const k = j * (nx - 1) + i;
      OrderedQuadrilateral const q = grid->GetRegion(i, j);
      FixedArray<Vector2, 3> corners;
      corners[0] = q.GetPoint(0);
      corners[1] = q.GetPoint(1);
      corners[2] = q.GetPoint(2);
      layout.SetScreenSpaceControlPoints(unsigned(k), corners);
      std::cout << "Screen space control points " << k << std::endl;
      for (int n = 0; n < 3; ++n)
      {
        std::cout << corners[n] << std::endl;
      }
    }
  }
  std::cout << "Brantholm FindWarp" << std::endl;
  // Only the panels the grid has take the fixed world positions.
  for (int k = 0; k < 5 && k < cells; ++k)
  {
    FixedArray<Vector3, 3> world;
    for (int n = 0; n < 3; ++n)
    {
      world[n] =
          Vector3(ArticulatedWorld[k][n][0], ArticulatedWorld[k][n][1], ArticulatedWorld[k][n][2]);
    }
    layout.SetWorldSpaceControlPoints(unsigned(k), world);
  }
  m_ScreenRegion->SetArticulatedInfo(layout);

  auto finder = MakeNew<FindCameraToArticulatedWarp>();
  finder->SetNumbers(m_NumCamera, cells, m_NumProjector);
  finder->SetArticulatedParameters(layout);
  for (int c = 0; c < m_NumCamera; ++c)
  {
    ControlPointGrid *points = m_CameraSpaceControlPoints[c];
    for (int j = 0; j < ny - 1; ++j)
    {
      for (int i = 0; i < nx - 1; ++i)
      {
        OrderedQuadrilateral const q(*points->GetPixel(i, j), *points->GetPixel(i + 1, j),
                                     *points->GetPixel(i, j + 1), *points->GetPixel(i + 1, j + 1));
        finder->SetCameraSpaceControlPoints(c, j * (nx - 1) + i, q);
      }
    }
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    for (int p = 0; p < m_NumProjector; ++p)
    {
      finder->SetCameraSpaceCorrespondences(c, p, GridMeasurements(m_ProjectorCalibration[p], c));
    }
  }
  int const e = finder->Update();
  if (e == KVX_SUCCESS)
  {
    CollectWarps(finder.Get(), warps);
  }
  m_ScreenRegion->SetScreenBoundaryGrid(grid);
  return e;
}

int FindMultiCameraToScreenTransform::FindCustomSweptArcWarps(Object **warps)
{
  kvxErrorMacro(<< "The custom swept arc is fitted as an ellipsoid bounding box for now");
  m_ScreenRegion->SetScreenType(ScreenRegion::EllipsoidBoundingBox);
  auto finder = SmartPointer<FindEllipsoidScene>::Take(FindEllipsoidScene::New());
  int const e = FindScene(finder);
  m_ScreenRegion->SetScreenType(ScreenRegion::CustomSweptArc);
  if (e != KVX_SUCCESS)
  {
    return e;
  }
  using ArcWarp = CameraToGenericScreenWarp<CustomSweptArcParameters>;
  for (int c = 0; c < m_NumCamera; ++c)
  {
    auto warp = SmartPointer<ArcWarp>::Take(ArcWarp::New());
    warp->SetScreenParameters(m_ScreenRegion->GetCustomSweptArc());
    CameraToEllipsoidWarp const *ellipsoid = finder->GetWarp(c);
    warp->SetPinHoleProjection(ellipsoid ? ellipsoid->GetPinHoleProjection() : nullptr);
    SetCountedObject(warps[c], static_cast<Object *>(warp.Get()));
  }
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::FindQuaywardWarps(Object **warps)
{
  if (m_CameraSpaceControlPoints.empty())
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "CameraSpaceControlPoints not initialized.");
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    ControlPointGrid const *points = m_CameraSpaceControlPoints[c];
    if (!points || points->GetWidth() * points->GetHeight() != 4)
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "Incorrect number of control points specified.");
    }
  }
  // A fit runs once per finder: each start gets a finder of its own.
  auto makeFinder = [this](SmartPointer<FindCameraToQuaywardAWTWarp> &finder) -> int
  {
    finder = MakeNew<FindCameraToQuaywardAWTWarp>();
    finder->Initialize(m_NumCamera, m_NumProjector);
    finder->SetScreenRegion(m_ScreenRegion);
    finder->GetAlgorithm()->SetSubsetStride(100);
    for (int c = 0; c < m_NumCamera; ++c)
    {
      int width = -1;
      int height = -1;
      GetCameraImageSize(width, height, c);
      finder->SetCameraIntrinsics(c, width / 2, height / 2,
                                  int(m_ProjectorCalibration[0]->GetFocalLengthInPixels(c)));
      for (int p = 0; p < m_NumProjector; ++p)
      {
        finder->SetCameraCorrespondences(c, p, GridMeasurements(m_ProjectorCalibration[p], c));
      }
      auto four = MakeNew<ControlPointGrid>();
      four->SetWidth(4);
      four->SetHeight(1);
      if (int const e = four->Allocate())
      {
        return e;
      }
      ControlPointGrid const *points = m_CameraSpaceControlPoints[c];
      std::copy(points->GetDataPointer(), points->GetDataPointer() + 4, four->GetDataPointer());
      finder->SetCameraControlPoints(c, four);
    }
    return KVX_SUCCESS;
  };
  SmartPointer<FindCameraToQuaywardAWTWarp> finder;
  if (int const e = makeFinder(finder))
  {
    return e;
  }
  auto guess = MakeNew<DataArray<double>>();
  if (!ReadInitialGuess(ConfigFile("QYAWTPreviousSolve"), m_NumCamera, *guess) &&
      !ReadInitialGuess(ConfigFile("QYAWTInitialGuess"), m_NumCamera, *guess))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Unable to load any initial guess.");
  }
  finder->GetAlgorithm()->SetInputInitialGuess(guess);
  // A failed fit hands on neither its warps nor its solution: the previous
  // solve stays the starting point of the next run.
  if (int const e = finder->Update())
  {
    return e;
  }
  Vector3 world[4];
  FindCameraToQuaywardAWTWarp::GetFiducialPoints(m_ScreenRegion->GetQuaywardAWT(), world);
  // The cameras whose fitted pose misses their control points by more than
  // 2 % of the picture, with the miss in pixels.
  auto astray = [&](FindCameraToQuaywardAWTWarp const &f)
  {
    std::vector<std::pair<int, double>> out;
    DataArray<double> const *solution = f.GetAlgorithm()->GetSolution();
    std::vector<FixedArray<int, 3>> const intrinsics = f.GetAlgorithm()->GetIntrinsics();
    for (int c = 0; c < m_NumCamera; ++c)
    {
      int width = -1;
      int height = -1;
      GetCameraImageSize(width, height, c);
      double const miss =
          !solution || solution->GetNumElements() < unsigned(6 * m_NumCamera)
              ? std::numeric_limits<double>::infinity()
              : ControlPointMiss(solution->GetDataPointer() + 6 * c, intrinsics[size_t(c)],
                                 m_CameraSpaceControlPoints[c]->GetDataPointer(), world);
      // A camera the camera-use flags give no projector is not judged.
      if (!(miss <= 0.02 * std::max(width, height)) &&
          MeasuresAnyProjector(m_ProjectorCalibration, m_NumProjector, c))
      {
        out.emplace_back(c, miss);
      }
    }
    return out;
  };
  std::vector<std::pair<int, double>> missed = astray(*finder);
  if (!missed.empty())
  {
    // A guess far off can lead the joint fit into a wrong basin. Each such
    // camera is first posed on its own four control points from its guess,
    // then the joint fit starts again from there.
    auto restart = MakeNew<DataArray<double>>();
    if (restart->DeepCopy(*guess) != KVX_SUCCESS)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    std::vector<FixedArray<int, 3>> const intrinsics = finder->GetAlgorithm()->GetIntrinsics();
    for (auto const &m : missed)
    {
      int const c = m.first;
      FixedArray<int, 3> const &k = intrinsics[size_t(c)];
      auto pixels = MakeNew<DataArray<Vector2>>();
      auto points = MakeNew<DataArray<Vector3>>();
      pixels->SetNumElements(4);
      points->SetNumElements(4);
      if (pixels->Allocate() || points->Allocate())
      {
        return KVX_FAILED_TO_ALLOCATE_MEMORY;
      }
      std::copy_n(m_CameraSpaceControlPoints[c]->GetDataPointer(), 4, pixels->GetDataPointer());
      std::copy_n(world, 4, points->GetDataPointer());
      // The guess, then the guess turned in place about each of its axes by
      // 15 and 30 degrees either way; the first start whose pose meets the
      // control points within a pixel, else the closest.
      double best = std::numeric_limits<double>::infinity();
      for (int t = 0; t < 13 && !(best <= 1.0); ++t)
      {
        auto start = MakeNew<DataArray<double>>();
        start->SetNumElements(6);
        if (start->Allocate())
        {
          return KVX_FAILED_TO_ALLOCATE_MEMORY;
        }
        double const *from = guess->GetDataPointer() + 6 * c;
        if (t == 0)
        {
          std::copy_n(from, 6, start->GetDataPointer());
        }
        else
        {
          double const degrees = (t % 4 < 2 ? 15.0 : 30.0) * (t % 2 ? 1.0 : -1.0);
          double const angle = degrees * 3.14159265358979323846 / 180.0;
          TurnInPlace(from, (t - 1) / 4, angle, start->GetDataPointer());
        }
        auto own = MakeNew<FindCameraExtrinsicsFromCorrespondences>();
        own->Initialize(1, 0);
        own->SetIntrinsics(0, k[0], k[1], k[2]);
        own->SetFiducials(0, pixels, points);
        own->SetInputInitialGuess(start);
        if (own->Update() != KVX_SUCCESS || !own->GetSolution())
        {
          continue;
        }
        double const *pose = own->GetSolution()->GetDataPointer();
        double const miss = ControlPointMiss(pose, k, pixels->GetDataPointer(), world);
        if (miss < best)
        {
          best = miss;
          std::copy_n(pose, 6, restart->GetDataPointer() + 6 * c);
        }
      }
    }
    SmartPointer<FindCameraToQuaywardAWTWarp> again;
    if (int const e = makeFinder(again))
    {
      return e;
    }
    again->GetAlgorithm()->SetInputInitialGuess(restart);
    if (again->Update() == KVX_SUCCESS)
    {
      std::vector<std::pair<int, double>> const left = astray(*again);
      if (left.size() < missed.size())
      {
        kvxMessageMacro(<< "The fit from the initial guess missed the control points of "
                        << missed.size()
                        << " camera(s); started again from each one's own control points");
        finder = again;
        missed = left;
      }
    }
  }
  for (auto const &m : missed)
  {
    kvxErrorMacro(<< "Camera " << m.first << "'s pose from the Quayward fit misses its control "
                  << "points"
                  << (std::isfinite(m.second)
                          ? " by " + std::to_string(std::lround(std::min(m.second, 1e9))) +
                                " pixels"
                          : std::string(" (a point in its focal plane)"))
                  << ": check camera " << m.first << "'s control points, or give a guess "
                  << "closer to its pose in QYAWTInitialGuess (and remove QYAWTPreviousSolve)");
  }
  CollectWarps(finder.Get(), warps);
  DataArray<double> const *solution = finder->GetAlgorithm()->GetSolution();
  std::string const path = ConfigFile("QYAWTPreviousSolve");
  // A pose that misses its control points would start the next run.
  if (missed.empty() && solution && solution->GetNumElements() >= unsigned(6 * m_NumCamera))
  {
    std::string temporary;
    bool written = MakeTemporaryFileBeside(path, temporary);
    if (written)
    {
      std::ofstream out(temporary);
      for (int k = 0; k < 6 * m_NumCamera; ++k)
      {
        out << solution->GetDataPointer()[k] << "\n";
      }
      out.close();
      written = out && std::rename(temporary.c_str(), path.c_str()) == 0;
      if (!written)
      {
        std::remove(temporary.c_str());
      }
    }
    if (written)
    {
      kvxMessageMacro(<< path << " written.");
    }
    else
    {
      kvxErrorMacro(<< "Could not write " << path);
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
