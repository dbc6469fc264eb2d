// kvx::TroubleShootingManager keeps what a service technician needs after a
// calibration, in folders of the temporary directory T:
//   T/QuorvaneServiceInformation/        the last run's pictures,
//   T/QuorvaneServiceInformation/Config/ and a copy of its configuration,
//   T/QuorvaneServiceInformationOld/     the run before (with Config/),
//   T/CalibrationDataBackup<d>/          numbered backups (with Config/).
// ServicePreparations runs at the end of every run; CollectCalibrationRun
// empties the service folder into the next free backup.
//
//   auto service = kvx::MakeNew<kvx::TroubleShootingManager>();
//   service->ServicePreparations();
#ifndef kvxTroubleShootingManager_h
#define kvxTroubleShootingManager_h

#include "kvxObject.h"

#include <string>

namespace kvx
{
class TroubleShootingManager : public Object
{
public:
  kvxTypeMacro(TroubleShootingManager, Object);
  kvxNewMacro(TroubleShootingManager);

  // Moves the earlier run on, copies the configuration and moves the
  // pictures of the temporary directory in; always 0.
  int ServicePreparations();
  // 0 on success, 1 on failure.
  int CollectCalibrationRun();

  static std::string GetServiceInformationDirectory();
  static std::string GetPreviousRunDirectory();
  static std::string GetBackupDirectory(int const &number);

  // Moves (or copies) the files of `source` whose names match `pattern`
  // ("*.*" is every file) into `target`, replacing files of the same name.
  // 0, or 1 at the first file that could not be transferred or when no file
  // matched.
  static int TransferFiles(char const *pattern, std::string const &source,
                           std::string const &target, bool move);

protected:
  TroubleShootingManager() = default;
  ~TroubleShootingManager() override = default;

private:
  kvxNoCopyMacro(TroubleShootingManager);
};
} // namespace kvx

#endif
