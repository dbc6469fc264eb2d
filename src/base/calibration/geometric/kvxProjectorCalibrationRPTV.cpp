#include "kvxProjectorCalibrationRPTV.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxErrorCode.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"

namespace kvx
{
int ProjectorCalibrationRPTV::PartialGridOfSpotsProjection(void *object)
{
  return static_cast<ProjectorCalibrationRPTV *>(object)->PartialGridOfSpotsProjection();
}

int ProjectorCalibrationRPTV::PartialGridOfSpotsCaptureProjection(void *object)
{
  return static_cast<ProjectorCalibrationRPTV *>(object)->PartialGridOfSpotsCaptureProjection();
}

int ProjectorCalibrationRPTV::GridOfSpotsCaptureProjectionExtension(void *object)
{
  return static_cast<ProjectorCalibrationRPTV *>(object)->GridOfSpotsCaptureProjectionExtension();
}

int ProjectorCalibrationRPTV::PartialGridOfSpotsProjection()
{
  return ShowCentralGridRegion(m_X0, m_Y0, 3, 3);
}

int ProjectorCalibrationRPTV::PartialGridOfSpotsCaptureProjection()
{
  return CaptureCentralGridRegion(3, 3);
}

int ProjectorCalibrationRPTV::GridOfSpotsCaptureProjectionExtension()
{
  if (int const err = CaptureCentralGridExtension(m_X0, m_Y0, 3, 3, m_MinimumFractionOfSpots,
                                                  MaximumFractionOfSpots))
  {
    return err;
  }
  TakeOverExtendedSpots();
  ReleaseNormalizationImages();
  return KVX_SUCCESS;
}

void ProjectorCalibrationRPTV::TakeOverExtendedSpots()
{
  DataArray<CameraCollectedInfo> *infos = GetCameraDeterminedInfo();
  RectilinearGrid const *grid = GetProjectorInputSpaceGrid();
  if (!infos || !grid)
  {
    return;
  }
  float const confidence = m_ImageStrength / (ConfidenceDivisor * ConfidenceDivisor);
  int const n = grid->GetNumx() * grid->GetNumy();
  for (unsigned c = 0; c < infos->GetNumElements(); ++c)
  {
    CameraCollectedInfo &info = (*infos)[c];
    DataArray<Vector2> *spots = info.GetExtendedCentralSpots();
    if (!info.AreKnownCentralSpotsCollected() || !spots)
    {
      continue;
    }
    info.SetGridMeasurements(spots);
    auto confidences = MakeNew<DataArray<float>>();
    confidences->SetNumElements(spots->GetNumElements());
    if (confidences->Allocate() != KVX_SUCCESS)
    {
      continue;
    }
    confidences->Fill(0.0f);
    for (int i = 0; i < n && unsigned(i) < spots->GetNumElements(); ++i)
    {
      Vector2 const &p = (*spots)[i];
      (*confidences)[i] = (p.Getx() == -5.0f && p.Gety() == -5.0f) ? 0.0f : confidence;
    }
    info.SetMeasurementConfidences(confidences.Get());
    info.CleanUpFromCentralExtension();
  }
}
} // namespace kvx
