#include "kvxSpotMeasurementsToCalibrationData.h"

#include "kvxCamera.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxDoublePoints.h"
#include "kvxErrorCode.h"
#include "kvxExtrapolateVectorsToEdges.h"
#include "kvxFillCorrespondenceHoles.h"
#include "kvxImageWriter.h"
#include "kvxPolynomialExtrapolateVectorsToEdges.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRadialLensWarp.h"
#include "kvxRadialWarpTransform.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"
#include "kvxSmoothBase.h"
#include "kvxSmoothCorrespondencesPolynomial.h"
#include "kvxSmoothCorrespondencesSecondDeriv.h"
#include "kvxUndoCameraWarping.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <vector>

namespace kvx
{
SpotMeasurementsToCalibrationData::~SpotMeasurementsToCalibrationData()
{
  ReleaseCalibrations();
  ReleaseCountedObject(m_CameraGroup);
  ReleaseCountedObject(m_Display);
}

void SpotMeasurementsToCalibrationData::SetCameraGroup(CameraGroup *cameras)
{
  SetCountedObject(m_CameraGroup, cameras);
}

void SpotMeasurementsToCalibrationData::SetDisplay(Display *display)
{
  SetCountedObject(m_Display, display);
}

void SpotMeasurementsToCalibrationData::ReleaseCalibrations()
{
  for (int i = 0; m_AllProjectorCalibration && i < m_NumProjectors; ++i)
  {
    ReleaseCountedObject(m_AllProjectorCalibration[i]);
  }
  delete[] m_AllProjectorCalibration;
  m_AllProjectorCalibration = nullptr;
  m_NumProjectors = 0;
}

void SpotMeasurementsToCalibrationData::SetAllProjectorCalibration(
    int const &n, ProjectorCalibrationBase *const *all)
{
  // An earlier set is given up rather than leaked.
  ReleaseCalibrations();
  int const count = n > 0 ? n : 0;
  m_AllProjectorCalibration = new (std::nothrow) ProjectorCalibrationBase *[count];
  if (!m_AllProjectorCalibration)
  {
    kvxErrorMacro(<< "Unable to hold " << count << " projector calibrations");
    return;
  }
  m_NumProjectors = count;
  for (int i = 0; i < count; ++i)
  {
    m_AllProjectorCalibration[i] = all ? all[i] : nullptr;
    if (m_AllProjectorCalibration[i])
    {
      m_AllProjectorCalibration[i]->Register();
    }
  }
}

void SpotMeasurementsToCalibrationData::ClassInitialize()
{
  ClassInitializer::Get("SmoothType", m_SmoothType, 0, 0, 10);
  ClassInitializer::Get("UnwarpBrightImage", m_UnwarpBrightImage, 0, 0, 1);
  ClassInitializer::Get("CorrespondenceFrameMargin", m_FrameMargin, 0, 0, 100);
  ClassInitializer::Get("CorrespondenceFrameMarginOnScreen", m_FrameMarginOnScreen, -1, -1, 100);
  ClassInitializer::Get("CorrespondenceBorderCubic", m_BorderCubic, 0, 0, 1);
}

int SpotMeasurementsToCalibrationData::Update()
{
  for (int p = 0; p < m_NumProjectors; ++p)
  {
    ProjectorCalibrationBase *calibration = m_AllProjectorCalibration[p];
    if (!calibration)
    {
      continue;
    }
    CorrectAndProcessResults(calibration);
    DataArray<CameraCollectedInfo> *infos = calibration->GetCameraDeterminedInfo();
    if (!m_KeepRawData && infos)
    {
      for (unsigned c = 0; c < infos->GetNumElements(); ++c)
      {
        (*infos)[c].SetGridMeasurements(nullptr);
        (*infos)[c].SetMeasurementConfidences(nullptr);
      }
    }
  }
  return KVX_SUCCESS;
}

int SpotMeasurementsToCalibrationData::CorrectAndProcessResults(
    ProjectorCalibrationBase *calibration)
{
  if (!calibration || !m_CameraGroup)
  {
    kvxErrorMacro(<< "A calibration and the cameras are needed");
    return KVX_SUCCESS;
  }
  int const numCamera = static_cast<int>(m_CameraGroup->GetNumCameras());
  calibration->AllocateCameraSpaceCorrespondences(numCamera);
  for (int i = 0; i < numCamera; ++i)
  {
    Camera *camera = m_CameraGroup->GetCamera(i);
    if (!camera)
    {
      continue;
    }
    calibration->SetFocalLengthInPixels(i, camera->GetFocalLengthInPixels());
    calibration->SetRadialLensWarp(i, camera->GetCameraCalibration());
  }

  DataArray<CameraCollectedInfo> *infos = calibration->GetCameraDeterminedInfo();
  int const withInfo = infos ? std::min(numCamera, static_cast<int>(infos->GetNumElements())) : 0;
  auto brightOf = [infos](int i) { return (*infos)[i].GetCompressedBrightImage(); };

  if (m_UnwarpBrightImage)
  {
    for (int i = 0; i < withInfo; ++i)
    {
      Camera *camera = m_CameraGroup->GetCamera(i);
      RadialLensWarp *lens = camera ? camera->GetCameraCalibration() : nullptr;
      RunLengthEncodedImage<unsigned char> *bright = brightOf(i);
      if (!lens || !bright)
      {
        continue;
      }
      auto transform = SmartPointer<RadialWarpTransform<Data2D<unsigned char, 1>>>::Take(
          RadialWarpTransform<Data2D<unsigned char, 1>>::New());
      if (bright->Uncompress(*transform->GetInput()) != KVX_SUCCESS ||
          transform->SetOutputImageSizeToInputImageSize() != KVX_SUCCESS)
      {
        continue;
      }
      transform->SetRadialWarp(lens);
      if (transform->Update() != KVX_SUCCESS)
      {
        continue;
      }
      auto unwarped = MakeNew<RunLengthEncodedImage<unsigned char>>();
      unwarped->Compress(*transform->GetOutput());
      (*infos)[i].SetCompressedBrightImage(unwarped.Get());
    }
  }

  for (int i = 0; i < withInfo; ++i)
  {
    if (!brightOf(i))
    {
      continue;
    }
    Camera *camera = m_CameraGroup->GetCamera(i);
    auto undo = MakeNew<UndoCameraWarping>();
    undo->SetPoints((*infos)[i].GetGridMeasurements());
    undo->SetRadialWarp(camera ? camera->GetCameraCalibration() : nullptr);
    undo->Update();
  }

  RectilinearGrid *grid = calibration->GetProjectorInputSpaceGrid();
  if (!grid)
  {
    return KVX_SUCCESS;
  }
  auto measurementGrid = MakeNew<RectilinearGrid>();
  measurementGrid->Copy(*grid);
  for (int i = 0; i < withInfo; ++i)
  {
    if (!brightOf(i))
    {
      continue;
    }
    ExtrapolateAndSmoothCorrespondences(i, (*infos)[i], calibration);
    // Every camera starts from the measurement grid, and it is what the
    // calibration holds at the end.
    calibration->GetProjectorInputSpaceGrid()->Copy(*measurementGrid);
  }
  return KVX_SUCCESS;
}

void SpotMeasurementsToCalibrationData::ExtrapolateAndSmoothCorrespondences(
    int const &camera, CameraCollectedInfo &info, ProjectorCalibrationBase *calibration)
{
  DataArray<Vector2> const *measured = info.GetGridMeasurements();
  RectilinearGrid *grid = calibration->GetProjectorInputSpaceGrid();
  if (!measured || !grid || !m_Display)
  {
    kvxErrorMacro(<< "Camera " << camera << " has no measurements, grid or display for projector "
                  << calibration->GetProjectorNum());
    return;
  }
  auto points = MakeNew<DataArray<Vector2>>();
  if (points->DeepCopy(*measured) != KVX_SUCCESS)
  {
    return;
  }
  DataArray<float> *weights = info.GetMeasurementConfidences();
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  m_Display->GetGlobalMonitorCoordinates(calibration->GetProjectorNum(), x0, y0, x1, y1);
  std::cout << "m_SmoothType = " << m_SmoothType << std::endl;

  // The frame from its first pixel's corner, and the correspondences
  // continued a margin beyond it: the screen's samples just outside the
  // frame then get their own input points, so that the mesher cuts the
  // triangles across the frame's edge on the measured curve rather than on
  // a neighbour triangle's straight continuation.
  Rectangle const frame(float(x0) - 0.5f, float(y0) - 0.5f, float(x1) - 0.5f, float(y1) - 0.5f);
  float const margin = static_cast<float>(GetUsedFrameMargin());
  auto edges = [&](ExtrapolateVectorsToEdges *e)
  {
    e->SetFirstColumnx(frame.GetMinX() - margin);
    e->SetLastColumnx(frame.GetMaxX() + margin);
    e->SetFirstRowy(frame.GetMinY() - margin);
    e->SetLastRowy(frame.GetMaxY() + margin);
  };

  SmartPointer<ExtrapolateVectorsToEdges> extrapolator;
  if (m_SmoothType == 0)
  {
    auto smooth = MakeNew<SmoothCorrespondencesPolynomial>();
    smooth->SetMeasurementGrid(grid);
    smooth->SetCorrespondences(points.Get());
    smooth->Update();
    auto e = MakeNew<PolynomialExtrapolateVectorsToEdges>();
    e->SetMeasurementGrid(grid);
    e->SetCorrespondences(points.Get());
    edges(e.Get());
    e->SetSmooth(smooth.Get());
    e->Update();
    extrapolator = SmartPointer<ExtrapolateVectorsToEdges>(e.Get());
  }
  else
  {
    RectilinearGrid *used = grid;
    DataArray<Vector2> *usedPoints = points.Get();
    // Holds the doubled grid's outputs until the extrapolator has them.
    SmartPointer<DoublePoints> doubled;
    int const n = grid->GetNumx() * grid->GetNumy();
    Vector2 *p = points->GetDataPointer();
    if (m_SmoothType == 1)
    {
      // The smoother carries the measured nodes straight on into the holes;
      // they are continued along the measured bend instead.
      std::vector<bool> hole(static_cast<size_t>(std::max(n, 0)));
      for (int k = 0; k < n && k < int(points->GetNumElements()); ++k)
      {
        hole[k] = !p[k].IsInitialized() ||
                  (weights && k < int(weights->GetNumElements()) && (*weights)[k] <= 0.0f);
      }
      auto smooth = MakeNew<SmoothCorrespondencesSecondDeriv>();
      smooth->SetMeasurementGrid(grid);
      smooth->SetCorrespondences(points.Get());
      smooth->SetWeights(weights);
      smooth->Update();
      for (int k = 0; k < n && k < int(points->GetNumElements()); ++k)
      {
        if (hole[k])
        {
          p[k] = Vector2();
        }
      }
      if (int(points->GetNumElements()) >= n)
      {
        FillCorrespondenceHoles::Fill(grid->GetNumx(), grid->GetNumy(), p);
      }
      // The mesh over the grid is straight between its nodes: at the spots'
      // spacing a cell on the curved screen misses the curve between its
      // corners by about half a projector pixel, at an eighth of it by
      // nothing that counts.
      doubled = MakeNew<DoublePoints>();
      // The projector's picture bends across the curved screen in the last
      // cell of a line too.
      doubled->SetEndMidpointsOnTheBend(true);
      doubled->SetMeasurementGrid(grid);
      doubled->SetInputCorrespondences(points.Get());
      doubled->UpdateNTimes(3);
      if (doubled->GetOutputGrid() && doubled->GetOutputCorrespondences())
      {
        calibration->SetProjectorInputSpaceGrid(doubled->GetOutputGrid());
        used = doubled->GetOutputGrid();
        usedPoints = doubled->GetOutputCorrespondences();
      }
    }
    else if (int(points->GetNumElements()) >= n)
    {
      // Without smoothing the holes are still filled: the projector's frame
      // and centre need every node, also where the camera saw no spot.
      FillCorrespondenceHoles::Fill(grid->GetNumx(), grid->GetNumy(), p);
    }
    auto e = MakeNew<ExtrapolateVectorsToEdges>();
    e->SetMeasurementGrid(used);
    e->SetCorrespondences(usedPoints);
    edges(e.Get());
    // The border bands get lines as close as the grid's, so that the mesh
    // follows the curve out to the frame as it does inside.
    e->SetSubdivideBorders(true);
    e->SetCubicBorders(m_BorderCubic != 0);
    e->Update();
    extrapolator = e;
  }
  SetProjectorCalibrationData(camera, calibration, extrapolator.Get(), frame);
}

void SpotMeasurementsToCalibrationData::SetProjectorCalibrationData(
    int const &camera, ProjectorCalibrationBase *calibration, ExtrapolateVectorsToEdges *e,
    Rectangle const &frame) const
{
  calibration->SetInputSpaceMesh(e->GetTriMesh());
  calibration->SetDisplayOrientation(0);
  calibration->SetCameraSpaceCorrespondences(camera, e->GetExtrapolatedCorrespondences());
  calibration->SetInputSpaceRange(frame);
  Camera *c = m_CameraGroup ? m_CameraGroup->GetCamera(camera) : nullptr;
  calibration->SetCorrespondenceState(c && c->GetCameraCalibration()
                                          ? ProjectorCalibrationData::CameraCorrected
                                          : ProjectorCalibrationData::Raw);
}

void SpotMeasurementsToCalibrationData::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Display: ", m_Display);
  PrintObjectField(os, indent, "CameraGroup: ", m_CameraGroup);
  os << indent << "UnwarpBrightImage: " << m_UnwarpBrightImage << "\n";
  os << indent << "SmoothType: " << m_SmoothType << "\n";
  os << indent << "CorrespondenceFrameMargin: " << m_FrameMargin << "\n";
  os << indent << "CorrespondenceFrameMarginOnScreen: " << m_FrameMarginOnScreen << "\n";
  os << indent << "ContinuedOnScreen: " << m_ContinuedOnScreen << "\n";
  os << indent << "CorrespondenceBorderCubic: " << m_BorderCubic << "\n";
}

Data2D<unsigned char, 3> *
SpotMeasurementsToCalibrationData::WriteDebugImages1(int const &camera, DataArray<Vector2> *points)
{
  Camera *c = m_CameraGroup ? m_CameraGroup->GetCamera(camera) : nullptr;
  Data2D<unsigned char, 3> *last = c ? c->GetOutput() : nullptr;
  auto *copy = last ? Data2D<unsigned char, 3>::New() : nullptr;
  if (!copy || copy->DeepCopy(*last))
  {
    kvxErrorMacro(<< "No picture of camera " << camera << " to draw the correspondences on");
    if (copy)
    {
      copy->Release();
    }
    return nullptr;
  }
  unsigned char const red[3] = {0, 0, 255}; // blue, green, red
  SmoothBase::DepictCorrespondences(points, copy, red);
  return copy;
}

int SpotMeasurementsToCalibrationData::WriteDebugImages2(Data2D<unsigned char, 3> *picture,
                                                         int const &camera,
                                                         ProjectorCalibrationBase *calibration,
                                                         DataArray<Vector2> *points)
{
  if (!picture)
  {
    kvxErrorMacro(<< "No picture to draw the correspondences of camera " << camera << " on");
    return KVX_INVALID_PARAMETERS;
  }
  std::string const temp = DirectoryInitializer::GetTempDirectoryName();
  unsigned char const blue[3] = {255, 0, 0};
  SmoothBase::DepictCorrespondences(points, picture, blue);
  if (int const r = ImageWriter::Write((temp + "imagechecker7.tif").c_str(), picture))
  {
    return r;
  }
  unsigned char const green[3] = {0, 255, 0};
  SmoothBase::DepictCorrespondences(
      calibration ? calibration->GetCameraSpaceCorrespondences(camera) : nullptr, picture, green);
  return ImageWriter::Write((temp + "imagechecker8.tif").c_str(), picture);
}
} // namespace kvx
