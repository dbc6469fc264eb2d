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
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxOutputNumbers.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRadialLensWarp.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxTemporaryFile.h"

#include <cstdio>
#include <fstream>
#include <iostream>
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
  auto finder = MakeNew<FindCameraToQuaywardAWTWarp>();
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
    ControlPointGrid const *points = m_CameraSpaceControlPoints[c];
    if (!points || points->GetWidth() * points->GetHeight() != 4)
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "Incorrect number of control points specified.");
    }
    auto four = MakeNew<ControlPointGrid>();
    four->SetWidth(4);
    four->SetHeight(1);
    if (int const e = four->Allocate())
    {
      return e;
    }
    std::copy(points->GetDataPointer(), points->GetDataPointer() + 4, four->GetDataPointer());
    finder->SetCameraControlPoints(c, four);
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
  CollectWarps(finder.Get(), warps);
  DataArray<double> const *solution = finder->GetAlgorithm()->GetSolution();
  std::string const path = ConfigFile("QYAWTPreviousSolve");
  if (solution && solution->GetNumElements() >= unsigned(6 * m_NumCamera))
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
