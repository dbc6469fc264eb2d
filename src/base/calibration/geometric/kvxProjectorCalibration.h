// kvx::ProjectorCalibration is the plain per-projector calibration object: the
// base's measuring with nothing added.
//
//   auto p = kvx::MakeNew<kvx::ProjectorCalibration>();
//   p->SetProjectorNum(0);
//   p->ClassInitialize();
#ifndef kvxProjectorCalibration_h
#define kvxProjectorCalibration_h

#include "kvxProjectorCalibrationBase.h"

namespace kvx
{
class ProjectorCalibration : public ProjectorCalibrationBase
{
public:
  kvxTypeMacro(ProjectorCalibration, ProjectorCalibrationBase);
  kvxNewMacro(ProjectorCalibration);

protected:
  ProjectorCalibration() = default;
  ~ProjectorCalibration() override = default;

  kvxNoCopyMacro(ProjectorCalibration);
};
} // namespace kvx

#endif
