// kvx::ProjectorCalibrationRPTV measures a grid of which not every spot is
// sure to be seen: a 3 x 3 block of spots in the middle is shown and found
// first, then the whole grid is shown and the known block is extended over it.
// Steps in order: PartialGridOfSpotsProjection, PartialGridOfSpotsCaptureProjection,
// GridOfSpotsProjection, GridOfSpotsCaptureProjectionExtension.
//
//   auto p = kvx::MakeNew<kvx::ProjectorCalibrationRPTV>();
//   tasks.Add(&kvx::ProjectorCalibrationRPTV::PartialGridOfSpotsProjection, p.Get());
#ifndef kvxProjectorCalibrationRPTV_h
#define kvxProjectorCalibrationRPTV_h

#include "kvxProjectorCalibrationBase.h"

namespace kvx
{
class ProjectorCalibrationRPTV : public ProjectorCalibrationBase
{
public:
  kvxTypeMacro(ProjectorCalibrationRPTV, ProjectorCalibrationBase);
  kvxNewMacro(ProjectorCalibrationRPTV);

  // Task steps: 0 when done, else an error code.
  static int PartialGridOfSpotsProjection(void *object);
  static int PartialGridOfSpotsCaptureProjection(void *object);
  static int GridOfSpotsCaptureProjectionExtension(void *object);

  int PartialGridOfSpotsProjection();
  int PartialGridOfSpotsCaptureProjection();
  int GridOfSpotsCaptureProjectionExtension();

  int GetBlockX0() const { return m_X0; }
  int GetBlockY0() const { return m_Y0; }

protected:
  ProjectorCalibrationRPTV() = default;
  ~ProjectorCalibrationRPTV() override = default;

  // The extended central spots of every camera with known central spots
  // become its grid measurements, with confidences.
  void TakeOverExtendedSpots();

  int m_X0 = -1;
  int m_Y0 = -1;
  float m_MinimumFractionOfSpots = 0.3f;
  static constexpr float MaximumFractionOfSpots = 3.0f;

  kvxNoCopyMacro(ProjectorCalibrationRPTV);
};
} // namespace kvx

#endif
