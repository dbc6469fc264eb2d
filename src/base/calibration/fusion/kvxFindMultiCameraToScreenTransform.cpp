#include "kvxFindMultiCameraToScreenTransform.h"

#include "kvxCameraImageWeightCalculator.h"
#include "kvxCameraWeightCalculator.h"
#include "kvxClassInitializer.h"
#include "kvxControlPoints.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFindDisplayRegion.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace kvx
{
namespace
{
bool IsDefined(Vector2 const &p)
{
  return !(p.Getx() == -5.0f && p.Gety() == -5.0f);
}

std::string ControlPointFileName(int const &camera)
{
  return std::string(DirectoryInitializer::GetConfigDirectoryName()) + "CameraSpaceControlPoints" +
         std::to_string(camera);
}

// The fixed weights of a two-camera rig: 4272 x 2848 pictures whose rows
// ramp down for camera 0 and up for camera 1 across the width.
int const GradientWidth = 4272;
int const GradientHeight = 2848;
} // namespace

FindMultiCameraToScreenTransform::~FindMultiCameraToScreenTransform()
{
  ReleaseWarps();
  ReleaseCameraWeights();
  ReleaseCameraSpaceControlPoints();
  ReleaseCalibrations();
  ReleaseCountedObject(m_InputSpaceControlPoints);
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_SpatialConnectivity);
  ReleaseCountedObject(m_ArticulatedFlatScreenGrid);
}

int FindMultiCameraToScreenTransform::TransformCameraSpaceToScreenSpace(Object **&)
{
  return KVX_SUCCESS;
}

void FindMultiCameraToScreenTransform::SetInputSpaceControlPoints(ControlPointGrid *points)
{
  SetCountedObject(m_InputSpaceControlPoints, points);
}

void FindMultiCameraToScreenTransform::SetScreenRegion(ScreenRegion *region)
{
  SetCountedObject(m_ScreenRegion, region);
}

void FindMultiCameraToScreenTransform::SetSpatialConnectivity(SpatialConnectivity *connectivity)
{
  SetCountedObject(m_SpatialConnectivity, connectivity);
}

void FindMultiCameraToScreenTransform::SetArticulatedFlatScreenGrid(NonUniformRectilinearGrid *grid)
{
  SetCountedObject(m_ArticulatedFlatScreenGrid, grid);
}

void FindMultiCameraToScreenTransform::ReleaseCalibrations()
{
  ReleaseCountedArray(m_ProjectorCalibration, m_NumProjector);
  m_NumProjector = -1;
}

void FindMultiCameraToScreenTransform::SetAllProjectorCalibration(int const &n,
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

ProjectorCalibrationBase *
FindMultiCameraToScreenTransform::GetProjectorCalibration(int const &i) const
{
  if (!m_ProjectorCalibration || i < 0 || i >= m_NumProjector)
  {
    return nullptr;
  }
  return m_ProjectorCalibration[i];
}

FindMultiCameraToScreenTransform::ControlPointGrid *
FindMultiCameraToScreenTransform::GetCameraSpaceControlPoints(int const &camera) const
{
  if (camera < 0 || static_cast<size_t>(camera) >= m_CameraSpaceControlPoints.size())
  {
    return nullptr;
  }
  return m_CameraSpaceControlPoints[camera];
}

Object *FindMultiCameraToScreenTransform::GetCameraToScreenWarp(int const &camera) const
{
  if (!m_Warps || camera < 0 || camera >= m_NumCamera)
  {
    return nullptr;
  }
  return m_Warps[camera];
}

FindMultiCameraToScreenTransform::WeightImage *
FindMultiCameraToScreenTransform::GetCameraWeightImage(int const &camera) const
{
  if (camera < 0 || static_cast<size_t>(camera) >= m_CameraWeightImages.size())
  {
    return nullptr;
  }
  return m_CameraWeightImages[camera];
}

void FindMultiCameraToScreenTransform::ReleaseCameraSpaceControlPoints()
{
  for (ControlPointGrid *&g : m_CameraSpaceControlPoints)
  {
    ReleaseCountedObject(g);
  }
  m_CameraSpaceControlPoints.clear();
}

void FindMultiCameraToScreenTransform::ReleaseCameraWeights()
{
  for (WeightImage *&w : m_CameraWeightImages)
  {
    ReleaseCountedObject(w);
  }
  m_CameraWeightImages.clear();
  ReleaseCountedObject(m_CameraWeightCalculator);
}

void FindMultiCameraToScreenTransform::ReleaseWarps()
{
  if (!m_Warps)
  {
    return;
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    ReleaseCountedObject(m_Warps[c]);
  }
  delete[] m_Warps;
  m_Warps = nullptr;
}

int FindMultiCameraToScreenTransform::Update()
{
  if (!m_ScreenRegion)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "No screen region was given");
  }
  if (m_NumProjector <= 0 || !m_ProjectorCalibration ||
      std::find(m_ProjectorCalibration, m_ProjectorCalibration + m_NumProjector, nullptr) !=
          m_ProjectorCalibration + m_NumProjector)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Every projector calibration must be given");
  }
  if (m_ScreenRegion->GetCustomSweptArc().GetScreenTypeOverride())
  {
    m_ScreenRegion->DealWithCustomOverrideHack();
  }
  if (m_ScreenRegion->GetQuaywardAWT().GetScreenTypeOverride())
  {
    std::cout << "FMCTST::Update() : QY-AWT Screen Override" << std::endl;
    m_ScreenRegion->SetScreenType(ScreenRegion::QuaywardAWT);
  }
  if (int const e = SetupCameras())
  {
    return e;
  }
  if (int const e = GetCameraSpaceControlPoints())
  {
    return e;
  }
  if (int const e = CheckForCameraSpaceControlPointsIfTheyAreNeeded())
  {
    return e;
  }
  if (int const e = AllocateTransformArray())
  {
    return e;
  }
  if (int const e = FindCameraToScreenWarps(m_Warps))
  {
    return e;
  }
  if (int const e = TransformCameraSpaceToScreenSpace(m_Warps))
  {
    return e;
  }
  return SetScreenSpaceRectangle();
}

int FindMultiCameraToScreenTransform::SetupCameras()
{
  // The arrays of an earlier run are sized by its camera count.
  ReleaseWarps();
  ReleaseCameraWeights();
  ReleaseCameraSpaceControlPoints();
  m_NumCamera = -1;
  if (m_NumProjector <= 0 || !m_ProjectorCalibration[0])
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Every projector calibration must be given");
  }
  m_NumCamera = static_cast<int>(m_ProjectorCalibration[0]->GetNumCameraSpaceCorrespondences());
  if (m_NumCamera <= 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "The first projector calibration has no camera records");
  }
  m_CameraSpaceControlPoints.assign(static_cast<size_t>(m_NumCamera), nullptr);
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::GetCameraSpaceControlPoints()
{
  if (!PossiblyReadCameraSpaceControlPoints() &&
      m_ScreenRegion->GetScreenType() != ScreenRegion::Dome)
  {
    if (int const e = CheckInputSpaceControlPoints())
    {
      return e;
    }
    InputSpaceToManyCameraSpaceControlPoints();
  }
  PossiblyWriteCameraSpaceControlPoints();
  return KVX_SUCCESS;
}

bool FindMultiCameraToScreenTransform::PossiblyReadCameraSpaceControlPoints()
{
  int read = 0;
  ClassInitializer::Get("ReadCameraSpaceControlPoints", read, 0, 0, 1);
  if (!read)
  {
    return false;
  }
  bool all = true;
  for (int c = 0; c < m_NumCamera; ++c)
  {
    auto file = MakeNew<ControlPoints>();
    if (file->ReadFromFile(ControlPointFileName(c).c_str()) != KVX_SUCCESS || !file->GetPoints())
    {
      all = false;
      continue;
    }
    SetCountedObject(m_CameraSpaceControlPoints[c], file->GetPoints());
  }
  return all;
}

void FindMultiCameraToScreenTransform::PossiblyWriteCameraSpaceControlPoints() const
{
  int write = 0;
  ClassInitializer::Get("WriteCameraSpaceControlPoints", write, 0, 0, 1);
  if (!write)
  {
    return;
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (!m_CameraSpaceControlPoints[c])
    {
      continue;
    }
    auto file = MakeNew<ControlPoints>();
    file->SetPoints(m_CameraSpaceControlPoints[c]);
    file->WriteToFile(ControlPointFileName(c).c_str());
  }
}

int FindMultiCameraToScreenTransform::CheckInputSpaceControlPoints() const
{
  if (!m_InputSpaceControlPoints)
  {
    return KVX_SUCCESS;
  }
  int const n = m_InputSpaceControlPoints->GetWidth() * m_InputSpaceControlPoints->GetHeight();
  Vector2 const *points = m_InputSpaceControlPoints->GetDataPointer();
  for (int k = 0; k < n; ++k)
  {
    if (FindProjectorThatSeesPoint(points[k]) < 0)
    {
      char text[96];
      std::snprintf(text, sizeof(text), "Control Point %d was not in range of any projector",
                    k + 1);
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, text);
    }
  }
  return KVX_SUCCESS;
}

void FindMultiCameraToScreenTransform::InputSpaceToManyCameraSpaceControlPoints()
{
  if (!m_InputSpaceControlPoints)
  {
    return;
  }
  int const nx = m_InputSpaceControlPoints->GetWidth();
  int const ny = m_InputSpaceControlPoints->GetHeight();
  Vector2 const *input = m_InputSpaceControlPoints->GetDataPointer();
  if (std::all_of(input, input + nx * ny, IsDefined))
  {
    for (int c = 0; c < m_NumCamera; ++c)
    {
      auto grid = MakeNew<ControlPointGrid>();
      grid->SetWidth(nx);
      grid->SetHeight(ny);
      if (grid->Allocate() != KVX_SUCCESS)
      {
        continue;
      }
      for (int k = 0; k < nx * ny; ++k)
      {
        Vector2 &pixel = grid->GetDataPointer()[k];
        pixel = Vector2(-5, -5);
        OnePointInputSpaceToCameraSpace(input[k], pixel, c);
      }
      SetCountedObject(m_CameraSpaceControlPoints[c], grid.Get());
    }
  }
  // Points a camera missed are filled through a neighbour projector that
  // the camera sees together with another camera.
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      int const p = FindProjectorThatSeesPoint(input[j * nx + i]);
      for (int c = 0; c < m_NumCamera; ++c)
      {
        PropagateControlPoint(i, j, p, c);
      }
    }
  }
}

void FindMultiCameraToScreenTransform::PropagateControlPoint(int const &i, int const &j,
                                                             int const &projector,
                                                             int const &camera)
{
  ControlPointGrid *own = m_CameraSpaceControlPoints[camera];
  int const nx = m_InputSpaceControlPoints->GetWidth();
  int const ny = m_InputSpaceControlPoints->GetHeight();
  if (!own || own->GetWidth() != nx || own->GetHeight() != ny)
  {
    return;
  }
  Vector2 const pixel = *own->GetPixel(i, j);
  if (!IsDefined(pixel))
  {
    return;
  }
  std::vector<int> candidates;
  if (m_SpatialConnectivity && m_SpatialConnectivity->IsInitialized())
  {
    if (projector >= 0)
    {
      DataArray<SpatialNeighbor> *list =
          m_SpatialConnectivity->GetCameraSpaceNeighbors(projector, camera);
      for (unsigned n = 0; list && n < list->GetNumElements(); ++n)
      {
        candidates.push_back(list->GetDataPointer()[n].Neighbor);
      }
    }
  }
  else
  {
    for (int k = 0; k < m_NumProjector; ++k)
    {
      candidates.push_back(k);
    }
  }
  for (int const k : candidates)
  {
    if (k < 0 || k >= m_NumProjector || !DoesAnotherCameraSeeProjector(camera, k))
    {
      continue;
    }
    Vector2 const input = CameraPointToInputPoint(camera, pixel, k);
    if (!IsDefined(input))
    {
      continue;
    }
    for (int e = 0; e < m_NumCamera; ++e)
    {
      ControlPointGrid *other = m_CameraSpaceControlPoints[e];
      if (!other || other->GetWidth() != nx || other->GetHeight() != ny)
      {
        continue;
      }
      Vector2 &target = *other->GetPixel(i, j);
      if (!IsDefined(target))
      {
        OnePointInputSpaceToCameraSpace(input, target, e);
      }
    }
  }
}

int FindMultiCameraToScreenTransform::CheckForCameraSpaceControlPointsIfTheyAreNeeded() const
{
  int const type = m_ScreenRegion->GetScreenType();
  if (type == ScreenRegion::Cave || type == ScreenRegion::Dome)
  {
    return KVX_SUCCESS;
  }
  for (int c = 0; c < m_NumCamera; ++c)
  {
    if (!m_CameraSpaceControlPoints[c])
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Need Control Points to be chosen.");
    }
  }
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::AllocateTransformArray()
{
  int const type = m_ScreenRegion->GetScreenType();
  if (type < ScreenRegion::Flat || type > ScreenRegion::QuaywardAWT)
  {
    kvxErrorMacro(<< "Unknown Screen Type. Should not get here");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  m_Warps = new Object *[m_NumCamera]();
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::SetScreenSpaceRectangle()
{
  Rectangle rec(-43, -43, -43, -43);
  int result = KVX_SUCCESS;
  auto ellipsoidRectangle = [](EllipsoidAngleBoundingBoxParameters const &e)
  {
    if (e.IsOneSideCapped())
    {
      return Rectangle(float(-e.GetXAxisRadius()), float(-e.GetYAxisRadius()),
                       float(e.GetXAxisRadius()), float(e.GetYAxisRadius()));
    }
    return Rectangle(float(e.GetMinXAngleInRadians()), float(e.GetMinYAngleInRadians()),
                     float(e.GetMaxXAngleInRadians()), float(e.GetMaxYAngleInRadians()));
  };
  switch (m_ScreenRegion->GetScreenType())
  {
  case ScreenRegion::Flat:
    rec = Rectangle(-10, -10, 10, 10);
    break;
  case ScreenRegion::Cylinder:
  {
    CylinderParameters const cylinder = m_ScreenRegion->GetCylinderInfo();
    rec = Rectangle(0, 0, float(cylinder.GetMaxAngleInRadians()), float(cylinder.GetHeight()));
    break;
  }
  case ScreenRegion::ArticulatedFlat:
  {
    NonUniformRectilinearGrid const *g = m_ArticulatedFlatScreenGrid;
    if (!g || !g->GetXCoord() || !g->GetYCoord() || g->GetNumx() < 1 || g->GetNumy() < 1)
    {
      kvxErrorMacro(<< "No articulated flat screen grid to take the rectangle from");
      return KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP;
    }
    rec = Rectangle(g->GetPointx(0), g->GetPointy(0), g->GetLastPointx(), g->GetLastPointy());
    break;
  }
  case ScreenRegion::Cave:
    // The cave warp step has set it.
    return KVX_SUCCESS;
  case ScreenRegion::Dome:
  {
    float const r = float(m_ScreenRegion->GetDomeInfo().GetRadius());
    rec = Rectangle(-r, -r, r, r);
    break;
  }
  case ScreenRegion::EllipsoidBoundingBox:
    rec = ellipsoidRectangle(m_ScreenRegion->GetEllipsoidBoundingBox());
    break;
  case ScreenRegion::ControlPointDefined:
    rec = Rectangle(0, 0, 1.5f, 1.0f);
    break;
  case ScreenRegion::CustomSweptArc:
    kvxErrorMacro(<< "This is a custom screen hack to use ellipsoid param");
    rec = ellipsoidRectangle(m_ScreenRegion->GetEllipsoidBoundingBox());
    break;
  case ScreenRegion::QuaywardAWT:
  {
    QuaywardAWTParameters const q = m_ScreenRegion->GetQuaywardAWT();
    rec = Rectangle(float(-1.5 * q.GetMajorRadius()),
                    float(-1.5 * q.GetMinorRadius() - 0.5 * q.GetCrownHeight()),
                    float(1.5 * q.GetMajorRadius()), float(q.GetCrownHeight()));
    break;
  }
  default:
    kvxErrorMacro(<< "Unknown Screen Type. Should not get here");
    result = KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
    break;
  }
  m_ScreenRegion->SetScreenSpaceRec(rec);
  return result;
}

int FindMultiCameraToScreenTransform::FormCameraWeights()
{
  ReleaseCameraWeights();
  if (m_NumCamera < 2)
  {
    return KVX_SUCCESS;
  }
  bool gradient = false;
  ClassInitializer::Get("TessmoorGradientCameraWeights", gradient, false, false, true);
  if (gradient && m_NumCamera == 2)
  {
    FormGradientCameraWeights();
    return KVX_SUCCESS;
  }
  if (gradient)
  {
    kvxWarningMacro(<< "TessmoorGradientCameraWeights serves two cameras only; " << m_NumCamera
                    << " cameras take the usual weights");
  }
  ClassInitializer::Get("UseCameraWeightImages", m_UseCameraWeightImages, false, false, true);
  if (!m_SpatialConnectivity || !m_SpatialConnectivity->IsLocalConnectivityRectilinear() ||
      m_UseCameraWeightImages)
  {
    return FormCameraWeightImages();
  }
  return FormCameraWeightCalculator();
}

void FindMultiCameraToScreenTransform::FormGradientCameraWeights()
{
  m_CameraWeightImages.assign(2, nullptr);
  for (int c = 0; c < 2; ++c)
  {
    auto *w = WeightImage::New();
    w->SetWidth(GradientWidth);
    w->SetHeight(GradientHeight);
    if (w->Allocate() != KVX_SUCCESS)
    {
      w->Release();
      continue;
    }
    std::vector<unsigned short> row(GradientWidth);
    for (int x = 0; x < GradientWidth; ++x)
    {
      double const t = double(x) / GradientWidth;
      double const v = c == 0 ? std::max(0.0, 32768.0 * (1.0 - t) - 4000.0) : 32768.0 * t + 16.0;
      row[x] = static_cast<unsigned short>(v);
    }
    for (int y = 0; y < GradientHeight; ++y)
    {
      std::copy(row.begin(), row.end(), w->GetPixel(0, y));
    }
    m_CameraWeightImages[c] = w;
  }
}

int FindMultiCameraToScreenTransform::FormCameraWeightImages()
{
  auto weights = MakeNew<CameraImageWeightCalculator>();
  weights->SetSpatialConnectivity(m_SpatialConnectivity);
  weights->SetAllProjectorCalibration(m_NumProjector, m_ProjectorCalibration);
  if (int const e = weights->Update())
  {
    return e;
  }
  m_CameraWeightImages.assign(static_cast<size_t>(m_NumCamera), nullptr);
  for (int c = 0; c < m_NumCamera; ++c)
  {
    SetCountedObject(m_CameraWeightImages[c], weights->GetOutput(c));
  }
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::FormCameraWeightCalculator()
{
  m_CameraWeightCalculator = CameraWeightCalculator::New();
  m_CameraWeightCalculator->SetNumCamera(m_NumCamera);
  m_CameraWeightCalculator->SetSpatialConnectivity(m_SpatialConnectivity);
  return KVX_SUCCESS;
}

void FindMultiCameraToScreenTransform::InitializeCameraWeightsForProjector(int const &projector)
{
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  if (m_CameraWeightCalculator && data)
  {
    m_CameraWeightCalculator->SetProjector(projector, data->GetInputSpaceRange());
  }
}

double FindMultiCameraToScreenTransform::CalculateWeight(int const &camera,
                                                         Vector2 const &cameraPixel,
                                                         Vector2 const &inputPoint) const
{
  if (m_NumCamera == 1)
  {
    return 1.0;
  }
  if (m_CameraWeightCalculator)
  {
    return m_CameraWeightCalculator->GetCameraWeight(camera, inputPoint.Getx(), inputPoint.Gety());
  }
  WeightImage const *w = GetCameraWeightImage(camera);
  double const fx = std::floor(double(cameraPixel.Getx()) + 0.5);
  double const fy = std::floor(double(cameraPixel.Gety()) + 0.5);
  if (!w || !w->GetDataPointer() || !(fx >= 0 && fx < w->GetWidth()) ||
      !(fy >= 0 && fy < w->GetHeight()))
  {
    return 1e-8;
  }
  return std::max(double(*w->GetPixel(int(fx), int(fy))), 0.0001);
}

void FindMultiCameraToScreenTransform::GetCameraImageSize(int &width, int &height,
                                                          int const &camera) const
{
  width = -1;
  height = -1;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    ProjectorCalibrationBase const *data = m_ProjectorCalibration[p];
    RunLengthEncodedImage<unsigned char> const *bright =
        data ? data->GetBrightImage(camera) : nullptr;
    if (bright)
    {
      width = bright->GetWidth();
      height = bright->GetHeight();
      return;
    }
  }
}

int FindMultiCameraToScreenTransform::FindProjectorThatSeesPoint(Vector2 const &input) const
{
  for (int p = 0; p < m_NumProjector; ++p)
  {
    if (m_ProjectorCalibration[p] &&
        m_ProjectorCalibration[p]->GetInputSpaceRange().IsInRange(input))
    {
      return p;
    }
  }
  return -1;
}

bool FindMultiCameraToScreenTransform::DoesAnotherCameraSeeProjector(int const &camera,
                                                                     int const &projector) const
{
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  for (int c = 0; data && c < m_NumCamera; ++c)
  {
    if (c != camera && data->GetBrightImage(c))
    {
      return true;
    }
  }
  return false;
}

Vector2 FindMultiCameraToScreenTransform::CameraPointToInputPoint(int const &camera,
                                                                  Vector2 const &pixel,
                                                                  int const &projector)
{
  Vector2 out(-5, -5);
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  if (!data || !data->AreCameraCorrespondencesSetForCamera(camera))
  {
    return out;
  }
  DataArray<Vector2> *points = nullptr;
  TriangleMesh *mesh = nullptr;
  data->SwitchTriangleAndCorrespondences(points, mesh, camera);
  auto heldPoints = SmartPointer<DataArray<Vector2>>::Take(points);
  auto heldMesh = SmartPointer<TriangleMesh>::Take(mesh);
  if (!points || !mesh)
  {
    return out;
  }
  RectilinearGridIntersectTriangleMesh::TransformPoint(*mesh, pixel, points->GetDataPointer(), out,
                                                       0.01f);
  if (!IsDefined(out))
  {
    return out;
  }
  Rectangle const range = data->GetInputSpaceRange();
  return Vector2(out.Getx() + range.GetMinX() + 0.5f, out.Gety() + range.GetMinY() + 0.5f);
}

void FindMultiCameraToScreenTransform::OnePointInputSpaceToCameraSpace(Vector2 const &input,
                                                                       Vector2 &pixel,
                                                                       int const &camera) const
{
  for (int p = 0; p < m_NumProjector; ++p)
  {
    ProjectorCalibrationBase const *data = m_ProjectorCalibration[p];
    if (!data || !data->GetInputSpaceRange().IsInRange(input) || !data->GetBrightImage(camera) ||
        !data->GetInputSpaceMesh() || !data->AreCameraCorrespondencesSetForCamera(camera))
    {
      continue;
    }
    DataArray<Vector2> const *targets = data->GetCameraSpaceCorrespondences(camera);
    if (targets->GetNumElements() < unsigned(data->GetInputSpaceMesh()->GetNumPoints()))
    {
      continue;
    }
    RectilinearGridIntersectTriangleMesh::TransformPoint(*data->GetInputSpaceMesh(), input,
                                                         targets->GetDataPointer(), pixel, 0.01f);
  }
}

int FindMultiCameraToScreenTransform::FindUnionBrightImage(
    int const &first, int const &count, int const &camera,
    RunLengthEncodedImage<unsigned char> *&out)
{
  out = nullptr;
  std::vector<RunLengthEncodedImage<unsigned char> *> images;
  for (int k = 0; k < count; ++k)
  {
    ProjectorCalibrationBase const *data = GetProjectorCalibration(first + k);
    RunLengthEncodedImage<unsigned char> *bright = data ? data->GetBrightImage(camera) : nullptr;
    if (!bright)
    {
      char text[128];
      std::snprintf(text, sizeof(text),
                    "Never detected a bright image for projector %d with camera %d", first + k,
                    camera);
      return kvxCustomErrorMacro(KVX_COULD_NOT_FIND_BRIGHT_REGION, text);
    }
    images.push_back(bright);
  }
  out = FindDisplayRegion::FormLargeBrightRegion(0, count, images.data());
  if (!out)
  {
    return kvxCustomErrorMacro(KVX_COULD_NOT_FIND_BRIGHT_REGION,
                               "The bright images could not be united");
  }
  return KVX_SUCCESS;
}

void FindMultiCameraToScreenTransform::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "NumCamera: " << m_NumCamera << "\n";
  os << indent << "FiducialChoice: " << int(m_FiducialChoice) << "\n";
  os << indent << "UseCameraWeightImages: " << m_UseCameraWeightImages << "\n";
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
