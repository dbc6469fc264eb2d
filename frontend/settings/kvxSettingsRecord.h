// The front end's process-wide settings record: what the settings file keeps
// (the demo switch, the LAN time-out, the four projector rows, the boundary
// and master choices, the camera and calibration parameters, the dialog
// position, the file folder, the last error, the Draw Wait table), the
// current projector connection and the run state of the stacking-correction
// workflow. Every front-end module reads and changes the one record.
//
//   kvx::frontend::SettingsRecord &settings = kvx::frontend::Settings();
//   settings.Rows[0].IPAddress = "192.168.0.10";
#ifndef kvxSettingsRecord_h
#define kvxSettingsRecord_h

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
// One projector row of the main window, numbered 1 to 4 (index 0 to 3).
struct ProjectorRow
{
  // Kept in the settings file.
  std::string IPAddress;
  std::string LANPort = "7142";
  std::string ProjectorName;
  int32_t PanelWidth = 0;
  int32_t PanelHeight = 0;
  int16_t SaveDestination = 1;

  // Run-time values of the built-in reset.
  int16_t PositionIndex = 0;
  std::string InUseAddress;
  int32_t Counter1 = 0;
  int32_t Counter2 = 0;

  // The workflow's fields.
  bool TakesPart = false;
  int16_t OrderNumber = 0;
  int32_t ModelCode = 0;
  int32_t SavedInputTerminal = 0;
  bool HasSavedInputTerminal = false;
  std::string SavedFromAddress;
  bool SourceDisplayWasOn = false;
};

struct DrawWaitEntry
{
  int16_t Width = 0;
  int16_t Height = 0;
  int32_t Wait = 0;
};

constexpr int RowCount = 4;

struct SettingsRecord
{
  int16_t DemoMode = 0;
  int32_t LANTimeOut = 3000;
  std::array<ProjectorRow, RowCount> Rows;
  int16_t ImageBoundaryType = 1;
  int16_t MasterProjector = 1;
  int16_t RatioWidth = 4;
  int16_t RatioHeight = 3;
  int16_t CameraType = 1;
  std::string CameraThreshold = "0.6";
  std::string DesiredSpotSpacing = "1.3";
  int16_t DesiredPixelX = 14;
  int16_t DesiredPixelY = 14;
  int16_t NormalizeByBrightRegion = 0;
  int32_t DialogPosX = 0;
  int32_t DialogPosY = 0;
  std::string FilePath;
  int32_t LastError = 0;
  std::string LastErrorMessage;
  int32_t DrawWaitDefault = 0;
  std::vector<DrawWaitEntry> DrawWait = {{1280, 800, 1000}};

  // The current connection: kind 1 LAN, 2 USB, anything else a serial port.
  int16_t ConnectionKind = 1;
  int32_t SerialAckTimeOut = 3000;
  int32_t UsbAckTimeOut = 3000;
  int16_t SerialPortNumber = 0;
  int16_t SerialSpeedChoice = 3;
  int16_t UsbPortNumber = 0;
  std::string CurrentAddress;
  std::string CurrentPort = "7142";
  int32_t AckTimeOut = 3000;
  int32_t Handle = 0;
  bool IsConnected = false;

  // Results of the projector communication and the correction-data block.
  int16_t CorrectionModeValue = 0;
  // The geometric-correction mode chosen in its dialog (0 OFF, 1..3).
  int16_t GeometricCorrectionMode = 0;
  bool ReinitRequested = false;
  int16_t CurrentMemory = 1;
  int32_t TransferMemory = 0;

  // The workflow's run state.
  int16_t ParticipantCount = 0;
  int16_t MasterPosition = 0;
  bool KeepSavedTerminals = false;
  bool CorrectionApplied = false;
  bool ProjectorsChanged = false;
  // The program's language: 0 English, 1 Japanese, 2 Chinese.
  int Language = 0;
};

// The process's one record.
SettingsRecord &Settings();
} // namespace frontend
} // namespace kvx

#endif
