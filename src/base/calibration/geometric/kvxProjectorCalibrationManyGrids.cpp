#include "kvxProjectorCalibrationManyGrids.h"

#include "kvxCamera.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxClassInitializer.h"
#include "kvxDetectGridRPTV.h"
#include "kvxErrorCode.h"
#include "kvxFindGridFromImage.h"
#include "kvxImageContainer.h"
#include "kvxPredictShiftedSubGrid.h"
#include "kvxRectilinearGrid.h"
#include "kvxRunLengthEncodedImage.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
ProjectorCalibrationManyGrids::~ProjectorCalibrationManyGrids() = default;

int ProjectorCalibrationManyGrids::CollectAllSpots(void *object)
{
  return static_cast<ProjectorCalibrationManyGrids *>(object)->CollectAllSpots();
}

int ProjectorCalibrationManyGrids::ControllingTaskB(void *object)
{
  return static_cast<ProjectorCalibrationManyGrids *>(object)->ControllingTaskB();
}

int ProjectorCalibrationManyGrids::ResetTheWorld(void *object)
{
  return static_cast<ProjectorCalibrationManyGrids *>(object)->ResetTheWorld();
}

void ProjectorCalibrationManyGrids::ClassInitialize()
{
  ProjectorCalibrationBase::ClassInitialize();
  ClassInitializer::Get("SampleX", m_SampleX, 1, 1, 100000);
  ClassInitializer::Get("SampleY", m_SampleY, 1, 1, 100000);
  ClassInitializer::Get("PredictPatternsFromFirstPattern", m_PredictPatternsFromFirstPattern, 0, 0,
                        1);
  ClassInitializer::Get("FractionOfSpotsToFind", m_FractionOfSpotsToFind, 1.0f, 0.0f, 1.0f);
  ClassInitializer::Get("FractionForTooManySpotsFound", m_FractionForTooManySpotsFound, 1.0f, 1.0f,
                        10.0f);
}

void ProjectorCalibrationManyGrids::SubGridSize(int const &numx, int const &numy, int const &column,
                                                int const &row, int const &stepX, int const &stepY,
                                                int &nx, int &ny)
{
  int const sx = std::max(stepX, 1);
  int const sy = std::max(stepY, 1);
  nx = numx > column ? (numx - column - 1) / sx + 1 : 0;
  ny = numy > row ? (numy - row - 1) / sy + 1 : 0;
}

unsigned ProjectorCalibrationManyGrids::MinimumSpots(unsigned const &n, float const &fraction)
{
  return static_cast<unsigned>(static_cast<float>(n) * fraction);
}

unsigned ProjectorCalibrationManyGrids::MaximumSpots(unsigned const &n, float const &fraction)
{
  return static_cast<unsigned>(fraction * static_cast<float>(n));
}

void ProjectorCalibrationManyGrids::InitializePatterns()
{
  if (!GetGridOfSpots())
  {
    float fx = 1.0f, fy = 1.0f;
    CreateGridOfSpots(m_DesiredPixelX, m_DesiredPixelY, fx, fy);
  }
  SpotPattern *pattern = GetGridOfSpots();
  if (pattern)
  {
    m_SampleX = std::min(m_SampleX, pattern->GetNumx());
    m_SampleY = std::min(m_SampleY, pattern->GetNumy());
    pattern->SetStepX(m_SampleX);
    pattern->SetStepY(m_SampleY);
  }
  m_NumPatterns = m_SampleX * m_SampleY;
  RectilinearGrid const *grid = GetProjectorInputSpaceGrid();
  DataArray<CameraCollectedInfo> *infos = GetCameraDeterminedInfo();
  if (grid && infos)
  {
    for (unsigned c = 0; c < infos->GetNumElements(); ++c)
    {
      (*infos)[c].IfNecessaryAllocateMeasurementAndConfidences(grid->GetNumx() * grid->GetNumy());
    }
  }
  ReleasePredictors();
  unsigned const cameras = GetCameraGroup() ? GetCameraGroup()->GetNumCameras() : 0;
  m_Predictors.resize(cameras);
}

int ProjectorCalibrationManyGrids::ShowPattern()
{
  int const sx = std::max(m_SampleX, 1);
  return GridOfSpotsProjectionWithOffsets(m_PatternCounter % sx, m_PatternCounter / sx);
}

void ProjectorCalibrationManyGrids::PredictGridToBeDetected(PredictShiftedSubGrid *predictor,
                                                            int const &numx, int const &numy,
                                                            int const &column, int const &row) const
{
  predictor->SetOutputNumx(numx);
  predictor->SetOutputNumy(numy);
  predictor->SetFractionalShiftx(float(column) / float(std::max(m_SampleX, 1)));
  predictor->SetFractionalShifty(float(row) / float(std::max(m_SampleY, 1)));
  predictor->SetOutputGridData(nullptr);
  predictor->SetOutputGridPrecisionSquared(nullptr);
  predictor->Update();
}

void ProjectorCalibrationManyGrids::InsertStoredData(int const &column, int const &row,
                                                     int const &stepX, int const &stepY,
                                                     int const &numx, int const &numy,
                                                     DataArray<Vector2> *full,
                                                     Vector2 const *points,
                                                     DataArray<float> *confidences) const
{
  if (!full || !points)
  {
    return;
  }
  float const confidence = m_ImageStrength / (ConfidenceDivisor * ConfidenceDivisor);
  unsigned next = 0;
  for (int a = row; a < numy; a += std::max(stepY, 1))
  {
    for (int b = column; b < numx; b += std::max(stepX, 1))
    {
      unsigned const index = unsigned(b + a * numx);
      Vector2 const &p = points[next++];
      if (index >= full->GetNumElements())
      {
        continue;
      }
      (*full)[index] = p;
      if (confidences && index < confidences->GetNumElements())
      {
        (*confidences)[index] = (p.Getx() == -5.0f && p.Gety() == -5.0f) ? 0.0f : confidence;
      }
    }
  }
}

void ProjectorCalibrationManyGrids::CreateFakeBrightImage(CameraCollectedInfo &info,
                                                          Data2D<unsigned char, 3> *picture)
{
  if (!picture)
  {
    return;
  }
  auto mask = MakeNew<Data2D<unsigned char, 1>>();
  mask->SetWidth(picture->GetWidth());
  mask->SetHeight(picture->GetHeight());
  if (mask->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  mask->Fill(1);
  auto bright = MakeNew<RunLengthEncodedImage<unsigned char>>();
  bright->Compress(*mask);
  info.SetCompressedBrightImage(bright.Get());
  int largest = 0;
  unsigned char const *p = picture->GetDataPointer();
  size_t const pixels =
      size_t(std::max(picture->GetWidth(), 0)) * size_t(std::max(picture->GetHeight(), 0));
  for (size_t i = 0; p && i < pixels; ++i)
  {
    largest = std::max(largest, int(p[3 * i]) + int(p[3 * i + 1]) + int(p[3 * i + 2]));
  }
  info.SetBrightAverageIntensity(int(0.8 * largest));
}

void ProjectorCalibrationManyGrids::IfNecessaryCreateFakeBrightImages()
{
  DataArray<CameraCollectedInfo> *infos = GetCameraDeterminedInfo();
  CameraGroup *group = GetCameraGroup();
  if (!infos || !group)
  {
    return;
  }
  for (unsigned c = 0; c < infos->GetNumElements(); ++c)
  {
    if ((*infos)[c].GetCompressedBrightImage())
    {
      return;
    }
  }
  for (unsigned c = 0; c < infos->GetNumElements() && c < group->GetNumCameras(); ++c)
  {
    Camera *camera = group->GetCamera(int(c));
    ImageContainer *picture = camera ? camera->GetOutputImageContainer() : nullptr;
    if (picture && picture->GetImageType() == ImageContainer::TriColor8bit)
    {
      CreateFakeBrightImage((*infos)[c], picture->GetTriColor8bitImageData());
    }
  }
}

int ProjectorCalibrationManyGrids::CapturePattern()
{
  SpotPattern *pattern = GetGridOfSpots();
  CameraGroup *group = GetCameraGroup();
  DataArray<CameraCollectedInfo> *infos = GetCameraDeterminedInfo();
  if (!pattern || !group || !infos)
  {
    kvxErrorMacro(<< "No spot pattern, cameras or camera records for projector "
                  << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  int const k = m_PatternCounter;
  int const c = k % std::max(m_SampleX, 1);
  int const r = k / std::max(m_SampleX, 1);
  int nx = 0, ny = 0;
  SubGridSize(pattern->GetNumx(), pattern->GetNumy(), c, r, pattern->GetStepX(),
              pattern->GetStepY(), nx, ny);
  unsigned const n = unsigned(nx) * unsigned(ny);

  IfNecessaryCreateFakeBrightImages();
  int const cameras = int(std::min<unsigned>(group->GetNumCameras(), infos->GetNumElements()));
  for (int j = 0; j < cameras && j < int(m_Predictors.size()); ++j)
  {
    if (m_Predictors[j])
    {
      PredictGridToBeDetected(m_Predictors[j].Get(), nx, ny, c, r);
    }
  }

  int failure = 0;
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    if (int const err = GetProcessedCameraImage())
    {
      return err;
    }
    failure = 0;
    for (int j = 0; j < cameras; ++j)
    {
      CameraCollectedInfo &info = (*infos)[j];
      auto points = MakeNew<DataArray<Vector2>>();
      points->SetNumElements(n);
      if (int const err = points->Allocate())
      {
        return err;
      }
      FindGridFromImage *finder = GetGridFinder();
      SetFindGridParameters(finder, j);
      PredictShiftedSubGrid *predictor =
          j < int(m_Predictors.size()) ? m_Predictors[j].Get() : nullptr;
      if (predictor && predictor->GetOutputGridData() && predictor->GetOutputGridPrecisionSquared())
      {
        auto detector = MakeNew<DetectGridRPTV>();
        detector->SetGridSize(nx, ny);
        detector->PredictedGrid(predictor->GetOutputGridData()->GetDataPointer(),
                                predictor->GetOutputGridPrecisionSquared()->GetDataPointer());
        finder->SetGridDetector(detector.Get());
        finder->SetDisplayOrientationToUse(0);
      }
      else
      {
        finder->SetDetectAllSpots(nx, ny, GetDisplayOrientation(), false);
      }
      kvxMessageMacro(<< " Need to modify this code");
      int const err = SearchCamera(j, MinimumSpots(n, m_FractionOfSpotsToFind), n,
                                   MaximumSpots(n, m_FractionForTooManySpotsFound),
                                   points->GetDataPointer(), -1, -1);
      if (err)
      {
        failure = err;
        break;
      }
      InsertStoredData(c, r, pattern->GetStepX(), pattern->GetStepY(), pattern->GetNumx(),
                       pattern->GetNumy(), info.GetGridMeasurements(), points->GetDataPointer(),
                       info.GetMeasurementConfidences());
      kvxMessageMacro(<< " Need to modify this code");
      if (m_PredictPatternsFromFirstPattern && k == 0 && j < int(m_Predictors.size()))
      {
        auto created = MakeNew<PredictShiftedSubGrid>();
        created->SetInputNumx(nx);
        created->SetInputNumy(ny);
        created->SetInputGridData(points.Get());
        m_Predictors[j] = created;
      }
    }
    if (failure == 0)
    {
      break;
    }
  }
  return failure;
}

int ProjectorCalibrationManyGrids::CollectAllSpots()
{
  if (m_PatternCounter < m_NumPatterns || m_PatternCounter < 0)
  {
    if (m_PatternCounter < 0)
    {
      InitializePatterns();
      m_PatternCounter = -1;
    }
    else if (int const err = CapturePattern())
    {
      return err;
    }
    ++m_PatternCounter;
    if (m_PatternCounter < m_NumPatterns)
    {
      if (int const err = ShowPattern())
      {
        return err;
      }
      return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
    }
  }
  ReleaseNormalizationImages();
  ReleasePredictors();
  return KVX_SUCCESS;
}

int ProjectorCalibrationManyGrids::ControllingTaskB()
{
  if (m_PatternCounter < 0)
  {
    InitializePatterns();
    m_PatternCounter = -1;
  }
  else if (CameraGroup *group = GetCameraGroup())
  {
    if (int const err = group->Update())
    {
      return err;
    }
  }
  ++m_PatternCounter;
  if (m_PatternCounter == m_NumPatterns)
  {
    return KVX_SUCCESS;
  }
  if (int const err = ShowPattern())
  {
    return err;
  }
  return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
}

int ProjectorCalibrationManyGrids::ResetTheWorld()
{
  Reset();
  if (CameraGroup *group = GetCameraGroup())
  {
    for (unsigned c = 0; c < group->GetNumCameras(); ++c)
    {
      Camera *camera = group->GetCamera(int(c));
      if (!camera)
      {
        continue;
      }
      camera->GetOutputImageContainer()->SetImageData(nullptr, -1);
      camera->SetBackground(nullptr);
      camera->SetDesiredCameraName("Pix");
    }
  }
  m_PatternCounter = -1;
  kvxErrorMacro(<< "This does not work anymore");
  ClassInitializer::Get("SampleXB", m_SampleX, 1, 1, 100000);
  ClassInitializer::Get("SampleYB", m_SampleY, 1, 1, 100000);
  ClassInitializer::Get("DesiredPixelXB", m_DesiredPixelX, 1, 1, 100000);
  ClassInitializer::Get("DesiredPixelYB", m_DesiredPixelY, 1, 1, 100000);
  return KVX_SUCCESS;
}

void ProjectorCalibrationManyGrids::ReleasePredictors()
{
  m_Predictors.clear();
}

void ProjectorCalibrationManyGrids::Reset()
{
  ProjectorCalibrationBase::Reset();
  ReleasePredictors();
}

DataArray<Vector2> *ProjectorCalibrationManyGrids::GetRawPointData(int &numx, int &numy) const
{
  SpotPattern const *pattern = GetGridOfSpots();
  numx = pattern ? pattern->GetNumx() : 0;
  numy = pattern ? pattern->GetNumy() : 0;
  DataArray<CameraCollectedInfo> *infos = GetCameraDeterminedInfo();
  if (!infos || infos->GetNumElements() == 0)
  {
    return nullptr;
  }
  DataArray<Vector2> *points = (*infos)[0].GetGridMeasurements();
  if (points)
  {
    points->Register();
  }
  return points;
}
} // namespace kvx
