#include "kvxProjectorCalibrationManyGridsRPTV.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxErrorCode.h"
#include "kvxPredictShiftedSubGrid.h"

namespace kvx
{
ProjectorCalibrationManyGridsRPTV::ProjectorCalibrationManyGridsRPTV()
{
  m_FractionOfSpotsToFind = 0.66f;
  m_FractionForTooManySpotsFound = 2.0f;
}

int ProjectorCalibrationManyGridsRPTV::ManyGridsPartialGridOfSpotsProjection(void *object)
{
  return static_cast<ProjectorCalibrationManyGridsRPTV *>(object)
      ->ManyGridsPartialGridOfSpotsProjection();
}

int ProjectorCalibrationManyGridsRPTV::ManyGridsPartialGridOfSpotsCaptureProjection(void *object)
{
  return static_cast<ProjectorCalibrationManyGridsRPTV *>(object)
      ->ManyGridsPartialGridOfSpotsCaptureProjection();
}

int ProjectorCalibrationManyGridsRPTV::ManyGridsGridOfSpotsCaptureProjectionExtension(void *object)
{
  return static_cast<ProjectorCalibrationManyGridsRPTV *>(object)
      ->ManyGridsGridOfSpotsCaptureProjectionExtension();
}

int ProjectorCalibrationManyGridsRPTV::ManyGridsPartialGridOfSpotsProjection()
{
  InitializePatterns();
  m_PatternCounter = 0;
  return ShowCentralGridRegion(m_X0, m_Y0, 3, 3);
}

int ProjectorCalibrationManyGridsRPTV::ManyGridsPartialGridOfSpotsCaptureProjection()
{
  return CaptureCentralGridRegion(3, 3);
}

int ProjectorCalibrationManyGridsRPTV::ManyGridsGridOfSpotsCaptureProjectionExtension()
{
  if (int const err = CaptureCentralGridExtension(m_X0, m_Y0, 3, 3, m_FractionOfSpotsToFind,
                                                  m_FractionForTooManySpotsFound))
  {
    return err;
  }
  SpotPattern const *pattern = GetGridOfSpots();
  DataArray<CameraCollectedInfo> *infos = GetCameraDeterminedInfo();
  if (!pattern || !infos)
  {
    return KVX_INVALID_PARAMETERS;
  }
  int gx = 0, gy = 0;
  SubGridSize(pattern->GetNumx(), pattern->GetNumy(), 0, 0, pattern->GetStepX(),
              pattern->GetStepY(), gx, gy);
  for (unsigned c = 0; c < infos->GetNumElements(); ++c)
  {
    CameraCollectedInfo &info = (*infos)[c];
    DataArray<Vector2> *spots = info.GetExtendedCentralSpots();
    if (!info.GetCompressedBrightImage() || !spots)
    {
      continue;
    }
    if (spots->GetNumElements() >= unsigned(gx * gy))
    {
      InsertStoredData(0, 0, m_SampleX, m_SampleY, pattern->GetNumx(), pattern->GetNumy(),
                       info.GetGridMeasurements(), spots->GetDataPointer(),
                       info.GetMeasurementConfidences());
    }
    auto predictor = MakeNew<PredictShiftedSubGrid>();
    predictor->SetInputNumx(gx);
    predictor->SetInputNumy(gy);
    predictor->SetInputGridData(spots);
    if (c < m_Predictors.size())
    {
      m_Predictors[c] = predictor;
    }
    info.CleanUpFromCentralExtension();
  }
  ++m_PatternCounter;
  if (m_PatternCounter < m_NumPatterns)
  {
    return ShowPattern();
  }
  return KVX_SUCCESS;
}
} // namespace kvx
