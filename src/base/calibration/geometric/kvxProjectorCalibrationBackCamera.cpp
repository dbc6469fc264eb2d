#include "kvxProjectorCalibrationBackCamera.h"

#include "kvxBackCameraTransform.h"
#include "kvxCamera.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxClassInitializer.h"
#include "kvxCreateRawData.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxFindGridFromImage.h"
#include "kvxFindImagePointsUsed.h"
#include "kvxFindRadialDistortion.h"
#include "kvxIOBase.h"
#include "kvxImageContainer.h"
#include "kvxRadialLensWarp.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsBitmapWriter.h"

#include <fstream>
#include <memory>
#include <string>

namespace kvx
{
namespace
{
bool IsUnset(Vector2 const &p)
{
  return p.Getx() == -5.0f && p.Gety() == -5.0f;
}

// The points a change moves: the processed correspondences, else the first
// camera's.
DataArray<Vector2> *PointsToMove(ProjectorCalibrationData *data)
{
  if (DataArray<Vector2> *processed = data->GetProcessedCorrespondences())
  {
    return processed;
  }
  return data->GetNumCameraSpaceCorrespondences() > 0 ? data->GetCameraSpaceCorrespondences(0)
                                                      : nullptr;
}
} // namespace

ProjectorCalibrationBackCamera::~ProjectorCalibrationBackCamera()
{
  ReleaseCountedObject(m_RadialLensWarp);
  ReleaseCountedObject(m_BezelImage);
  ReleaseCountedObject(m_StoredCalibration);
}

int ProjectorCalibrationBackCamera::IlluminateBezel(void *object)
{
  return static_cast<ProjectorCalibrationBackCamera *>(object)->IlluminateBezel();
}

int ProjectorCalibrationBackCamera::BackCameraWrite(void *object)
{
  return static_cast<ProjectorCalibrationBackCamera *>(object)->BackCameraWrite();
}

int ProjectorCalibrationBackCamera::CompareToOriginalSpotsAndUpdate(void *object)
{
  return static_cast<ProjectorCalibrationBackCamera *>(object)->CompareToOriginalSpotsAndUpdate();
}

int ProjectorCalibrationBackCamera::CalculateRadialDistortion(void *object)
{
  return static_cast<ProjectorCalibrationBackCamera *>(object)->CalculateRadialDistortion();
}

int ProjectorCalibrationBackCamera::CalculateRadialDistortion()
{
  CameraGroup *group = GetCameraGroup();
  Camera *camera = group ? group->GetCamera(0) : nullptr;
  ImageContainer *container = camera ? camera->GetOutputImageContainer() : nullptr;
  Data2D<unsigned char, 3> *picture =
      (container && container->GetImageType() == ImageContainer::TriColor8bit)
          ? container->GetTriColor8bitImageData()
          : nullptr;
  DataArray<CameraCollectedInfo> *infos = GetCameraDeterminedInfo();
  DataArray<Vector2> *measured =
      (infos && infos->GetNumElements() > 0) ? (*infos)[0].GetGridMeasurements() : nullptr;
  if (!picture || !measured || !GetProjectorInputSpaceGrid())
  {
    kvxErrorMacro(<< "The first camera's picture and grid measurements are needed for projector "
                  << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  auto finder = MakeNew<FindRadialDistortion>();
  finder->SetCameraImage(picture);
  finder->SetInputSpaceGrid(GetProjectorInputSpaceGrid());
  finder->SetCameraSpacePoints(measured);
  finder->Update();
  SetCountedObject(m_RadialLensWarp, finder->GetCameraCalibration());
  m_RadialScaleFactor = finder->GetScaleFactor();
  if (!m_RadialLensWarp)
  {
    return KVX_SUCCESS;
  }
  auto unwarp = SmartPointer<BackCameraTransform>::Take(BackCameraTransform::New());
  unwarp->SetInput(picture);
  if (unwarp->SetOutputImageSize(1280, 720) != KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  unwarp->SetRadialWarp(m_RadialLensWarp);
  unwarp->SetScaleFactor(m_RadialScaleFactor);
  unwarp->SetInputCenter(finder->GetInputCenter());
  if (unwarp->Update() == KVX_SUCCESS)
  {
    std::string const name =
        std::string(DirectoryInitializer::GetTempDirectoryName()) + "back-camera-unwarp.bmp";
    WindowsBitmapWriter::Write(name.c_str(), unwarp->GetOutput());
  }
  return KVX_SUCCESS;
}

void ProjectorCalibrationBackCamera::SetBezelImage(RunLengthEncodedImage<unsigned char> *image)
{
  SetCountedObject(m_BezelImage, image);
}

void ProjectorCalibrationBackCamera::ClassInitialize()
{
  ProjectorCalibrationManyGrids::ClassInitialize();
  int orientation = 0;
  ClassInitializer::Get("BackCameraSampleX", m_BackCameraSampleX, 1, 1, 100000);
  ClassInitializer::Get("BackCameraSampleY", m_BackCameraSampleY, 1, 1, 100000);
  ClassInitializer::Get("BackCameraDesiredPixelX", m_BackCameraDesiredPixelX, 1, 1, 100000);
  ClassInitializer::Get("BackCameraDesiredPixelY", m_BackCameraDesiredPixelY, 1, 1, 100000);
  ClassInitializer::Get("BackCameraDesiredSpotSpacing", m_BackCameraDesiredSpotSpacing, 1.0f,
                        1e-10f, 1e10f);
  ClassInitializer::Get("BezelRegionSizeThreshold", m_BezelRegionSizeThreshold, 500, 500, 100000);
  ClassInitializer::Get("BackCameraBrightnessThreshold", m_BackCameraBrightnessThreshold, 120, 0,
                        4000);
  ClassInitializer::Get("BackCameraOrientation", orientation, 0, 0, 8);
  m_DesiredSpotSpacing = m_BackCameraDesiredSpotSpacing;
  SetDisplayOrientation(orientation);
  m_SampleX = m_BackCameraSampleX;
  m_SampleY = m_BackCameraSampleY;
  m_DesiredPixelX = m_BackCameraDesiredPixelX;
  m_DesiredPixelY = m_BackCameraDesiredPixelY;
  m_IgnoreEdgeSpots = 0;
  m_DoBrightLowThresholdByColor = 0;
  m_NormalizeByBrightRegion = 0;
  kvxErrorAtLineMacro(547, << "Got rid of two command for UnwarpBrightImage and Smoothing Type");
}

std::string ProjectorCalibrationBackCamera::GetBackCameraDataFileName() const
{
  // One file per projector: projector 0 keeps the single-projector name.
  std::string name =
      std::string(DirectoryInitializer::GetCalibrationDirectoryName()) + "BackCameraData";
  if (GetProjectorNum() >= 1)
  {
    name += std::to_string(GetProjectorNum());
  }
  return name;
}

int ProjectorCalibrationBackCamera::BackCameraInitialize()
{
  InitializePatterns();
  if (FindGridFromImage *finder = GetGridFinder())
  {
    finder->SetLowIntensityThreshold(m_BackCameraBrightnessThreshold);
    finder->SetLowSizeFractionalThreshold(m_ProjectedLowSizeFractionalThreshold);
  }
  m_ProjectedHighSizeFractionalThreshold = 0.05f;

  ReleaseCountedObject(m_StoredCalibration);
  // Each projector's own keystone-correction calibration.
  char name[CreateRawData::NameSize];
  CreateRawData::GetFileName(std::max(GetProjectorNum(), 0),
                             static_cast<ProjectorCalibrationData::CameraCorrespondencesState>(4),
                             name);
  ProjectorCalibrationData *stored = ProjectorCalibrationData::New();
  if (!stored)
  {
    return KVX_FAILURE;
  }
  if (CreateRawData::Read(name, m_StoredCameraRec, *stored) != KVX_SUCCESS)
  {
    stored->UnRegister();
    return KVX_FAILURE;
  }
  m_StoredCalibration = stored;
  return KVX_SUCCESS;
}

int ProjectorCalibrationBackCamera::IlluminateBezel()
{
  if (int const err = BackCameraInitialize())
  {
    return err;
  }
  Display *display = GetDisplay();
  if (!display)
  {
    kvxErrorMacro(<< "No display for projector " << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  display->GetGlobalMonitorCoordinates(GetProjectorNum(), left, top, right, bottom);
  auto painter = SmartPointer<FindImagePointsUsed>::Take(FindImagePointsUsed::New());
  Data2D<unsigned char, 3> *picture = painter->GetOutput();
  picture->SetWidth(right - left);
  picture->SetHeight(bottom - top);
  if (int const err = picture->Allocate())
  {
    return err;
  }
  painter->SetTriangleMesh(m_StoredCalibration->GetInputSpaceMesh());
  painter->SetCorrespondences(PointsToMove(m_StoredCalibration));
  painter->SetCorrespondenceRectangle(m_StoredCameraRec);
  painter->SetFillColor(255, 255, 255);
  painter->SetMarkingColor(0, 0, 0);
  painter->SetEpsilon(0.05f);
  painter->SetResetImage(1);
  painter->Update();
  display->Clear();
  display->PushBytes(GetProjectorNum(), unsigned(left), unsigned(top), unsigned(right),
                     unsigned(bottom), picture->GetDataPointer());
  return KVX_SUCCESS;
}

int ProjectorCalibrationBackCamera::BackCameraWrite()
{
  std::ofstream *raw = nullptr;
  std::string const name = GetBackCameraDataFileName();
  if (IOBase::OpenFileForWriting(raw, name) != KVX_SUCCESS)
  {
    return KVX_FAILURE;
  }
  std::unique_ptr<std::ofstream> out(raw);
  DataArray<CameraCollectedInfo> *infos = GetCameraDeterminedInfo();
  DataArray<Vector2> const *points =
      (infos && infos->GetNumElements() > 0) ? (*infos)[0].GetGridMeasurements() : nullptr;
  unsigned const n = points ? points->GetNumElements() : 0;
  *out << "# Header includes all lines with # at beginning\n"
       << "# ProjectorCalibrationBackCameraData \n"
       << "# Follows is SampleX, SampleY. NumPixPerSpotX. NumPixPerSpotY SpotSpacing.\n"
       << m_BackCameraSampleX << "\n"
       << m_BackCameraSampleY << "\n"
       << m_BackCameraDesiredPixelX << "\n"
       << m_BackCameraDesiredPixelY << "\n"
       << m_BackCameraDesiredSpotSpacing << "\n"
       << "Correspondences"
       << " : " << n << "\n"
       << n << "\n";
  for (unsigned i = 0; i < n; ++i)
  {
    *out << (*points)[i].Getx() << " " << (*points)[i].Gety() << "\n";
  }
  *out << "\n";
  // The file is only in place once the stream is finished.
  if (!IOBase::FinishReplacingStream(out.release()))
  {
    kvxErrorMacro(<< "Unable to write " << name);
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}

int ProjectorCalibrationBackCamera::BackCameraRead(DataArray<Vector2> &points) const
{
  std::ifstream in(GetBackCameraDataFileName());
  if (!in)
  {
    kvxErrorMacro(<< "Unable to open " << GetBackCameraDataFileName());
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  std::string line;
  if (IOBase::ReadLineIgnoreIrrelevantLines(&in, line) != KVX_SUCCESS)
  {
    return KVX_FAILURE;
  }
  int sampleY = 0, pixelX = 0, pixelY = 0;
  float spacing = 0.0f;
  in >> sampleY >> pixelX >> pixelY >> spacing;
  if (!in || IOBase::ReadLineIgnoreIrrelevantLines(&in, line) != KVX_SUCCESS ||
      line.find("Correspondences") == std::string::npos)
  {
    return KVX_FAILURE;
  }
  int count = 0;
  in >> count;
  if (!in)
  {
    return KVX_FAILURE;
  }
  if (count <= 0)
  {
    return KVX_FILE_NOT_FORMATTED_PROPERLY;
  }
  points.SetNumElements(unsigned(count));
  if (int const err = points.Allocate())
  {
    return err;
  }
  for (int i = 0; i < count; ++i)
  {
    float x = 0.0f, y = 0.0f;
    if (!(in >> x >> y))
    {
      return KVX_UNABLE_TO_READ_NUM_FROM_FILE;
    }
    points[i] = Vector2(x, y);
  }
  std::getline(in, line);
  return KVX_SUCCESS;
}

int ProjectorCalibrationBackCamera::FindChangeMatrix(DataArray<Vector2> *stored,
                                                     DataArray<Vector2> *measured,
                                                     Matrix3x3 *change)
{
  if (!stored || !measured || !change)
  {
    return KVX_BACK_CAMERA_TOO_FEW_POINTS;
  }
  unsigned const both = std::min(stored->GetNumElements(), measured->GetNumElements());
  double n = 0, sx = 0, sy = 0, su = 0, sv = 0;
  for (unsigned i = 0; i < both; ++i)
  {
    Vector2 const &a = (*stored)[i];
    Vector2 const &b = (*measured)[i];
    if (IsUnset(a) || IsUnset(b))
    {
      continue;
    }
    n += 1;
    sx += a.Getx();
    sy += a.Gety();
    su += b.Getx();
    sv += b.Gety();
  }
  if (n <= 2)
  {
    return KVX_BACK_CAMERA_TOO_FEW_POINTS;
  }
  double const mx = sx / n, my = sy / n, mu = su / n, mv = sv / n;
  double Sxx = 0, Syy = 0, Sxy = 0, Sxu = 0, Syu = 0, Sxv = 0, Syv = 0;
  for (unsigned i = 0; i < both; ++i)
  {
    Vector2 const &a = (*stored)[i];
    Vector2 const &b = (*measured)[i];
    if (IsUnset(a) || IsUnset(b))
    {
      continue;
    }
    double const x = a.Getx() - mx, y = a.Gety() - my;
    double const u = b.Getx() - mu, v = b.Gety() - mv;
    Sxx += x * x;
    Syy += y * y;
    Sxy += x * y;
    Sxu += x * u;
    Syu += y * u;
    Sxv += x * v;
    Syv += y * v;
  }
  double const det = Sxx * Syy - Sxy * Sxy;
  if (det == 0.0)
  {
    return KVX_FAILED_TO_UPDATE_BACK_CAMERA;
  }
  double const m00 = (Syy * Sxu - Sxy * Syu) / det;
  double const m01 = (Sxx * Syu - Sxy * Sxu) / det;
  double const m10 = (Syy * Sxv - Sxy * Syv) / det;
  double const m11 = (Sxx * Syv - Sxy * Sxv) / det;
  change->SetElement(0, 0, m00);
  change->SetElement(0, 1, m01);
  change->SetElement(0, 2, mu - (m00 * mx + m01 * my));
  change->SetElement(1, 0, m10);
  change->SetElement(1, 1, m11);
  change->SetElement(1, 2, mv - (m10 * mx + m11 * my));
  return KVX_SUCCESS;
}

void ProjectorCalibrationBackCamera::TransformCorrespondences(Matrix3x3 const &change,
                                                              ProjectorCalibrationData *data)
{
  DataArray<Vector2> *points = data ? PointsToMove(data) : nullptr;
  for (unsigned i = 0; points && i < points->GetNumElements(); ++i)
  {
    double const x = (*points)[i].Getx();
    double const y = (*points)[i].Gety();
    (*points)[i] = Vector2(
        float(change.GetElement(0, 0) * x + change.GetElement(0, 1) * y + change.GetElement(0, 2)),
        float(change.GetElement(1, 0) * x + change.GetElement(1, 1) * y + change.GetElement(1, 2)));
  }
}

int ProjectorCalibrationBackCamera::CompareToOriginalSpotsAndUpdate()
{
  auto stored = MakeNew<DataArray<Vector2>>();
  if (int const err = BackCameraRead(*stored))
  {
    return err;
  }
  DataArray<CameraCollectedInfo> *infos = GetCameraDeterminedInfo();
  DataArray<Vector2> *measured =
      (infos && infos->GetNumElements() > 0) ? (*infos)[0].GetGridMeasurements() : nullptr;
  auto change = MakeNew<Matrix3x3>();
  if (int const err = FindChangeMatrix(stored.Get(), measured, change.Get()))
  {
    return err;
  }
  if (!m_StoredCalibration)
  {
    kvxErrorMacro(<< "No stored calibration to move for projector " << GetProjectorNum());
    return KVX_FAILURE;
  }
  TransformCorrespondences(*change, m_StoredCalibration);
  ShallowCopyProjectorCalibrationData(m_StoredCalibration);
  m_CorrectedCameraSpaceRec = m_StoredCameraRec;
  ReleaseCountedObject(m_StoredCalibration);
  return KVX_SUCCESS;
}
} // namespace kvx
