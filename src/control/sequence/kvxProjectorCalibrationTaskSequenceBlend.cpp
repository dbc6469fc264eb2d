// The photographic steps of kvx::ProjectorCalibrationTaskSequence that even
// out the brightness: measuring how each projector's light falls off, for
// the edge blend the map former builds, and correcting the blend alphas of
// the main writer from camera pictures. Both objects are made on first use
// and kept for the run, since their steps run again and again (19) while
// the display and cameras settle.
#include "kvxProjectorCalibrationTaskSequence.h"

#include "kvxCameraToScreenTransform.h"
#include "kvxCorrectEdgeBlendIntensities.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxMeasureIntensityVariations.h"
#include "kvxScreenRegion.h"

namespace kvx
{
int ProjectorCalibrationTaskSequence::MeasureSpatialIntensityVariations()
{
  if (!m_IntensityMeasurer)
  {
    m_IntensityMeasurer = MeasureIntensityVariations::New();
    m_IntensityMeasurer->SetAllProjectorCalibration(
        m_NumDisplay, m_GeometryManager->GetAllGeometryCalibration());
    m_IntensityMeasurer->ClassInitialize();
    m_IntensityMeasurer->SetCameraGroup(GetCameraGroup());
    // Filled by the spatial processing before the map former asks for the
    // corrections.
    m_IntensityMeasurer->SetCameraToScreenWarp(m_CameraToScreen->GetCameraToScreenWarp());
  }
  return m_IntensityMeasurer->MeasureIntensities();
}

int ProjectorCalibrationTaskSequence::CorrectTheIntensities(CreateWarpingRepresentation *writer)
{
  if (!m_EdgeBlendCorrector)
  {
    m_EdgeBlendCorrector = CorrectEdgeBlendIntensities::New();
    m_EdgeBlendCorrector->SetAllProjectorCalibration(
        m_NumDisplay, m_GeometryManager->GetAllGeometryCalibration());
    m_EdgeBlendCorrector->ClassInitialize();
    m_EdgeBlendCorrector->SetDisplay(GetDisplay());
    m_EdgeBlendCorrector->SetCameraGroup(GetCameraGroup());
    m_EdgeBlendCorrector->SetRepresentationCreator(writer);
    m_EdgeBlendCorrector->SetScreenSpaceRec(m_ScreenRegion->GetScreenSpaceRec());
    m_EdgeBlendCorrector->SetCameraToScreenWarp(m_CameraToScreen->GetCameraToScreenWarp());
  }
  return m_EdgeBlendCorrector->CorrectIntensities();
}
} // namespace kvx
