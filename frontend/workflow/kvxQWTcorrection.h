// The stacking-correction workflow for the main window's four rows: the
// main window's choices are read into the settings record, checked, the
// projectors prepared with the operator's consent, the run handed to the
// calibration engine, each projector sent its correction data from the
// result file, and the projectors put back as they were. Each step returns
// 0 or a negative code; the first non-zero code ends a chain. Every
// projector exchange opens one connection for one row and step.
//
//   int32_t code = kvx::frontend::RunStackingCorrection();
#ifndef kvxQWTcorrection_h
#define kvxQWTcorrection_h

#include <cstdint>
#include <string>

namespace kvx
{
namespace frontend
{
// Chains.
int32_t RunStackingCorrection();
int32_t ApplyStackFile(std::string const &path);
int32_t ApplyCorrectionMode(int16_t mode);
int32_t CheckRows();

// Steps, in the order of RunStackingCorrection, then those of the others.
void CollectRunSettings(bool fromFile);
int32_t CheckProjectorCount();
int32_t CheckAddresses();
int32_t CheckMaster();
int32_t CheckResolutions();
int32_t CheckComputerDisplay();
int32_t ReadProjectorNames();
int32_t CheckModels();
int32_t CheckPower();
int32_t PrepareProjectors(bool readMode);
int32_t SwitchOffSourceDisplay();
int32_t SaveInputTerminals();
int32_t ApplyResult();
int32_t RestoreSourceDisplay();
int32_t RestoreInputTerminals();
bool ConfirmStackMatchesRows(std::string const &path);
int32_t SendStackFile(std::string const &path);
int32_t WriteModeToProjectors(int16_t mode);

// Queries of the main window.
bool IsProjectorsChanged();
void SetProjectorsChanged(bool value);
bool IsCorrectionApplied();
void ClearCorrectionApplied();
bool IsBoundaryByMaster();
bool HasMasterPosition();
} // namespace frontend
} // namespace kvx

#endif
