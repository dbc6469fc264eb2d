// The hand-over to the calibration engine: everything the engine needs is
// written into two registry keys under the current user ("...\LanSettings"
// and "...\Tandemtrim"), the Java calibration front end is started through
// its launcher in the program folder and waited for without a time limit,
// and the engine's last error comes back through the registry.
//
//   int32_t code = kvx::frontend::WriteHandOver();
//   if (code == 0) code = kvx::frontend::RunCalibrationEngine();
#ifndef kvxHandOver_h
#define kvxHandOver_h

#include <cstdint>
#include <functional>
#include <string>

namespace kvx
{
namespace frontend
{
constexpr char const *LanSettingsKey = "SOFTWARE\\Vyr Projector Toolchest\\LanSettings";
constexpr char const *TandemtrimKey = "SOFTWARE\\Vyr Projector Toolchest\\Tandemtrim";
// The launcher's file in the program folder, and the name its messages use.
constexpr char const *LauncherFile = "LaunchDualforge";

// 0, or -2002 after message 236.
int32_t WriteHandOver();
// 0; -2007 the launcher did not start (its message named it); -9999 it
// ended with an error (no message).
int32_t RunCalibrationEngine();
std::string ResultFilePath();
int32_t ReadLastError();
std::string ReadLastErrorMessage();
std::string LauncherName();
// The main window is put out of the operator's reach (false) during the
// run and given back (true) after it.
void SetMainWindowAccess(std::function<void(bool)> access);
} // namespace frontend
} // namespace kvx

#endif
