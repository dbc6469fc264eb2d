// kvx::ProjectorCalibrationManyGridsRPTV measures many sub-grids of which the
// first is found by the partial start: a 3 x 3 block of sub-grid 0 first,
// then all of sub-grid 0, whose measurement predicts the later sub-grids.
// Steps: ManyGridsPartialGridOfSpotsProjection, ...CaptureProjection,
// GridOfSpotsProjection, ManyGridsGridOfSpotsCaptureProjectionExtension, then
// CollectAllSpots.
//
//   auto p = kvx::MakeNew<kvx::ProjectorCalibrationManyGridsRPTV>();
//   p->ClassInitialize();
#ifndef kvxProjectorCalibrationManyGridsRPTV_h
#define kvxProjectorCalibrationManyGridsRPTV_h

#include "kvxProjectorCalibrationManyGrids.h"

namespace kvx
{
class ProjectorCalibrationManyGridsRPTV : public ProjectorCalibrationManyGrids
{
public:
  kvxTypeMacro(ProjectorCalibrationManyGridsRPTV, ProjectorCalibrationManyGrids);
  kvxNewMacro(ProjectorCalibrationManyGridsRPTV);

  static int ManyGridsPartialGridOfSpotsProjection(void *object);
  static int ManyGridsPartialGridOfSpotsCaptureProjection(void *object);
  static int ManyGridsGridOfSpotsCaptureProjectionExtension(void *object);

  int ManyGridsPartialGridOfSpotsProjection();
  int ManyGridsPartialGridOfSpotsCaptureProjection();
  int ManyGridsGridOfSpotsCaptureProjectionExtension();

protected:
  ProjectorCalibrationManyGridsRPTV();
  ~ProjectorCalibrationManyGridsRPTV() override = default;

  int m_X0 = -1;
  int m_Y0 = -1;

  kvxNoCopyMacro(ProjectorCalibrationManyGridsRPTV);
};
} // namespace kvx

#endif
