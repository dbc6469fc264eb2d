#include "kvxQWTcorrection.h"

#include "kvxCorrectionData.h"
#include "kvxHandOver.h"
#include "kvxMainWindowState.h"
#include "kvxMessageBoxes.h"
#include "kvxProfile.h"
#include "kvxResultCodes.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxStringLibrary.h"
#include "kvxVMKcheck.h"
#include "kvxVMKcom.h"
#include "kvxVMKmsg.h"
#include "kvxVMKsub.h"
#include "kvxvrtfile.h"

namespace kvx
{
namespace frontend
{
namespace
{
using Boxes = forms::MessageBoxes;

SettingsRecord &S()
{
  return Settings();
}

bool Demo()
{
  return S().DemoMode == 1;
}

ProjectorRow &Row(int n)
{
  return S().Rows[size_t(n - 1)];
}

// A row that takes part and does not stand for the computer's display.
bool Handled(int n)
{
  return Row(n).TakesPart && n != S().MasterPosition;
}

// The row's projector becomes the current connection's.
void PointAtRow(int n)
{
  S().CurrentAddress = Row(n).IPAddress;
  S().CurrentPort = Row(n).LANPort;
}

// Opens the connection to the row's projector.
bool ConnectRow(int n)
{
  PointAtRow(n);
  return Connect();
}

// Opens the connection to the row's projector when it is on; a projector
// that is not on is told and closed again.
bool ConnectPoweredRow(int n)
{
  if (!ConnectRow(n))
  {
    return false;
  }
  if (!CheckPowerOn())
  {
    Disconnect();
    return false;
  }
  return true;
}

// Each handled row's projector in turn: connected (`failed` when it cannot
// be), the step, closed. A step that fails returns its code with the
// connection closed, and the walk ends there.
template <typename Step> int32_t ForHandledRows(int32_t failed, Step step)
{
  for (int n = 1; n <= RowCount; ++n)
  {
    if (!Handled(n))
    {
      continue;
    }
    if (!ConnectRow(n))
    {
      return failed;
    }
    int32_t const code = step(n);
    if (code != 0)
    {
      return code;
    }
    Disconnect();
  }
  return 0;
}

int32_t Fail(int32_t id, int32_t code)
{
  ShowMessageId(id, Boxes::IconCritical);
  return code;
}

int32_t FailClosed(int32_t id, int32_t code)
{
  Disconnect();
  return Fail(id, code);
}

bool KeptCode(int32_t code)
{
  return code == code::SourceDisplay || code == code::EngineFailed ||
         code == code::ProjectorNoConnection || code == code::ProjectorFailure;
}

// The rows that PrepareProjectors and WriteModeToProjectors change: every
// row taking part is counted; the master projector's row is not changed
// when it sets the boundary.
template <typename Visit> int32_t ForRowsToChange(Visit visit)
{
  int counted = 0;
  for (int n = 1; n <= RowCount && counted < S().ParticipantCount; ++n)
  {
    if (!Row(n).TakesPart)
    {
      continue;
    }
    ++counted;
    if (!Handled(n) || (S().ImageBoundaryType == 1 && n == S().MasterProjector))
    {
      continue;
    }
    int32_t const code = visit(n);
    if (code != 0)
    {
      return code;
    }
  }
  return 0;
}
} // namespace

bool IsProjectorsChanged()
{
  return S().ProjectorsChanged;
}

void SetProjectorsChanged(bool value)
{
  S().ProjectorsChanged = value;
}

bool IsCorrectionApplied()
{
  return S().CorrectionApplied;
}

void ClearCorrectionApplied()
{
  S().CorrectionApplied = false;
}

bool IsBoundaryByMaster()
{
  return S().ImageBoundaryType == 1;
}

bool HasMasterPosition()
{
  return S().MasterPosition >= 1;
}

void CollectRunSettings(bool fromFile)
{
  SettingsRecord &s = S();
  MainWindowState const &w = MainWindow();
  s.ParticipantCount = 0;
  for (int n = 1; n <= RowCount; ++n)
  {
    ProjectorRow &row = Row(n);
    row.TakesPart = !row.IPAddress.empty();
    if (row.TakesPart)
    {
      row.OrderNumber = s.ParticipantCount;
      ++s.ParticipantCount;
    }
    row.SaveDestination = w.SaveDestinationChoice;
  }
  s.ImageBoundaryType = w.BoundaryChoice == 1 ? 1 : w.BoundaryChoice == 2 ? 2 : 3;
  int16_t value = 0;
  if (ToInteger16(w.RatioHeightText, value))
  {
    s.RatioHeight = value;
  }
  if (ToInteger16(w.RatioWidthText, value))
  {
    s.RatioWidth = value;
  }
  if (fromFile)
  {
    int16_t m = GetStackMaster();
    if (m <= 0)
    {
      s.ImageBoundaryType = 2;
      s.MasterPosition = 0;
    }
    else
    {
      s.ImageBoundaryType = 1;
      m = m > 4 ? 1 : m;
      s.MasterProjector = m;
      s.MasterPosition = GetStackAddress(m) == "127.0.0.1" ? m : 0;
    }
    return;
  }
  s.MasterProjector = w.MasterChoice;
  s.MasterPosition = 0;
  if (s.ImageBoundaryType == 1 && s.MasterProjector == 5)
  {
    s.MasterPosition = s.ParticipantCount == 4 ? 4 : int16_t(s.ParticipantCount + 1);
  }
}

int32_t CheckProjectorCount()
{
  return S().ParticipantCount == 0 ? Fail(257, code::NoProjector) : 0;
}

int32_t CheckAddresses()
{
  for (int n = 1; n <= RowCount; ++n)
  {
    if (n != S().MasterPosition && Row(n).TakesPart && !IsValidIPv4(Row(n).IPAddress))
    {
      return Fail(105, code::AddressCheck);
    }
  }
  return 0;
}

int32_t CheckMaster()
{
  SettingsRecord const &s = S();
  if (s.ImageBoundaryType != 1)
  {
    return 0;
  }
  if (s.MasterPosition == 0)
  {
    bool const registered =
        s.MasterProjector >= 1 && s.MasterProjector <= RowCount && Row(s.MasterProjector).TakesPart;
    return registered ? 0 : Fail(280, code::MasterNotRegistered);
  }
  if (s.ParticipantCount == 4 &&
      ShowMessageId(293, Boxes::OkCancel | Boxes::IconQuestion) != Boxes::AnswerOk)
  {
    return code::Cancelled;
  }
  return 0;
}

int32_t CheckResolutions()
{
  if (Demo())
  {
    return 0;
  }
  bool first = true;
  int32_t width0 = 0, height0 = 0;
  return ForHandledRows(code::ResolutionCheck,
                        [&](int n) -> int32_t
                        {
                          int32_t width = 0, height = 0;
                          if (GetPanelResolution(width, height) != 0)
                          {
                            return FailClosed(239, code::ResolutionCheck);
                          }
                          Row(n).PanelWidth = width;
                          Row(n).PanelHeight = height;
                          UpdateDataQWTmain();
                          if (first)
                          {
                            width0 = width;
                            height0 = height;
                            first = false;
                          }
                          else if (width != width0 || height != height0)
                          {
                            return FailClosed(240, code::ResolutionCheck);
                          }
                          return 0;
                        });
}

int32_t CheckComputerDisplay()
{
  if (S().MasterPosition == 0)
  {
    return 0;
  }
  int32_t const monitors = GetMonitorCount();
  bool const same =
      GetScreenWidthPixels() == Row(1).PanelWidth && GetScreenHeightPixels() == Row(1).PanelHeight;
  int32_t id = 0;
  int32_t code = 0;
  if (monitors > 1)
  {
    id = same ? 295 : 294;
    code = same ? code::MonitorsSameSize : code::MonitorsSizeDiffers;
  }
  else if (!same)
  {
    id = 296;
    code = code::DisplaySizeDiffers;
  }
  else
  {
    return 0;
  }
  std::string text = LoadResString(id);
  ReplacePlaceholder(text,
                     std::to_string(Row(1).PanelWidth) + "x" + std::to_string(Row(1).PanelHeight));
  ShowMessage(text, Boxes::IconCritical);
  return code;
}

int32_t ReadProjectorNames()
{
  if (Demo())
  {
    return 0;
  }
  return ForHandledRows(code::ProjectorNames,
                        [](int n) -> int32_t
                        {
                          std::string name;
                          int32_t const code = GetProjectorName(name);
                          if (code == 0)
                          {
                            Row(n).ProjectorName = name;
                          }
                          else if (code <= code::ProjectorNoConnection &&
                                   code >= code::ProjectorCancelled)
                          {
                            Disconnect();
                            return code::ProjectorNames;
                          }
                          UpdateDataQWTmain();
                          return 0;
                        });
}

int32_t CheckModels()
{
  if (Demo())
  {
    return 0;
  }
  return ForHandledRows(code::ModelCheck,
                        [](int n) -> int32_t
                        {
                          int32_t a = 0, b = 0, c = 0, d = 0;
                          if (GetModelInformation(a, b, c, d) != 0)
                          {
                            return FailClosed(237, code::ModelCheck);
                          }
                          Row(n).ModelCode = a * 65536 + b * 256 + c;
                          if (FindModelIndex(Row(n).ModelCode) == -1)
                          {
                            return FailClosed(238, code::ModelCheck);
                          }
                          return 0;
                        });
}

int32_t CheckPower()
{
  if (Demo())
  {
    return 0;
  }
  int handled = 0;
  for (int n = 1; n <= RowCount && handled < S().ParticipantCount; ++n)
  {
    if (!Handled(n))
    {
      continue;
    }
    ++handled;
    if (!ConnectPoweredRow(n))
    {
      return code::PowerCheck;
    }
    Disconnect();
  }
  return 0;
}

int32_t PrepareProjectors(bool readMode)
{
  if (Demo())
  {
    return 0;
  }
  bool reset[RowCount + 1] = {};
  bool screen[RowCount + 1] = {};
  int32_t const look = ForRowsToChange(
      [&](int n) -> int32_t
      {
        if (!ConnectPoweredRow(n))
        {
          return code::Preparation;
        }
        if (readMode)
        {
          ReadCorrectionModeIfConnected(false);
          reset[n] = S().CorrectionModeValue != 0;
        }
        bool found = false;
        int32_t code = HasGeometricCorrection(S().AckTimeOut, found);
        reset[n] = reset[n] || found;
        if (code == 0)
        {
          code = HasKeystoneCorrection(S().AckTimeOut, found);
          reset[n] = reset[n] || found;
        }
        if (code == 0)
        {
          bool differs = false;
          code = ScreenTypeDiffers(S().AckTimeOut, differs, GetSetScreenType(Row(n).ModelCode));
          screen[n] = differs;
        }
        if (code < 0)
        {
          ShowProjectorError(ErrorKindCommand, code);
          Disconnect();
          return code::Preparation;
        }
        Disconnect();
        return 0;
      });
  if (look != 0)
  {
    return look;
  }
  bool anyReset = false, anyScreen = false;
  for (int n = 1; n <= RowCount; ++n)
  {
    anyReset = anyReset || reset[n];
    anyScreen = anyScreen || screen[n];
  }
  if (!anyReset && !anyScreen)
  {
    return 0;
  }
  std::string text = LoadResString(S().ImageBoundaryType == 1 ? 269 : 241);
  if (anyScreen)
  {
    text += "\r\n" + LoadResString(270);
  }
  if (anyReset)
  {
    text += "\r\n" + LoadResString(272);
  }
  if (ShowMessage(text, Boxes::OkCancel | Boxes::IconQuestion) != Boxes::AnswerOk)
  {
    return code::Cancelled;
  }
  S().ProjectorsChanged = true;
  for (int n = 1; n <= RowCount; ++n)
  {
    if (!reset[n] && !screen[n])
    {
      continue;
    }
    if (!ConnectPoweredRow(n))
    {
      return code::Preparation;
    }
    if (reset[n] && !ResetGeometricCorrectionIfConnected())
    {
      return FailClosed(242, code::Preparation);
    }
    if (screen[n] && WriteScreenType(S().AckTimeOut, GetSetScreenType(Row(n).ModelCode)) < 0)
    {
      return FailClosed(273, code::Preparation);
    }
    Disconnect();
  }
  return 0;
}

int32_t SwitchOffSourceDisplay()
{
  for (int n = 1; n <= RowCount; ++n)
  {
    Row(n).SourceDisplayWasOn = false;
    if (!Handled(n))
    {
      continue;
    }
    // Demo mode has no test of its own here: its first connection fails.
    if (!ConnectRow(n))
    {
      return code::SourceDisplay;
    }
    if (GetSetSourceDisplay(Row(n).ModelCode))
    {
      bool on = false;
      if (ReadSourceDisplay(on) != 0)
      {
        return FailClosed(142, code::SourceDisplay);
      }
      if (on)
      {
        Row(n).SourceDisplayWasOn = true;
        if (SourceDisplayOff() != 0)
        {
          return FailClosed(142, code::SourceDisplay);
        }
      }
    }
    Disconnect();
  }
  return 0;
}

int32_t SaveInputTerminals()
{
  if (Demo())
  {
    return 0;
  }
  return ForHandledRows(code::InputTerminals,
                        [](int n) -> int32_t
                        {
                          ProjectorRow &row = Row(n);
                          bool const kept = row.SavedFromAddress == row.IPAddress &&
                                            row.HasSavedInputTerminal && S().KeepSavedTerminals;
                          if (!kept)
                          {
                            int32_t terminal = 0;
                            if (GetInputTerminal(terminal) != 0)
                            {
                              return FailClosed(265, code::InputTerminals);
                            }
                            row.SavedInputTerminal = terminal;
                            row.HasSavedInputTerminal = true;
                            row.SavedFromAddress = row.IPAddress;
                          }
                          return 0;
                        });
}

int32_t ApplyResult()
{
  if (Demo())
  {
    return 0;
  }
  std::string const path = ResultFilePath();
  for (int n = 1; n <= RowCount; ++n)
  {
    if (!Handled(n))
    {
      continue;
    }
    bool generated = true;
    PointAtRow(n);
    int16_t const code = LoadFileQWT(int16_t(n), UpperExtension(path), path, generated);
    if (code != 0 && code != code::StackProjectorIsMaster)
    {
      return code;
    }
  }
  S().CorrectionApplied = true;
  return 0;
}

int32_t RestoreSourceDisplay()
{
  return ForHandledRows(code::SourceDisplay,
                        [](int n) -> int32_t
                        {
                          if (Row(n).SourceDisplayWasOn && SourceDisplayOn() != 0)
                          {
                            return FailClosed(142, code::SourceDisplay);
                          }
                          return 0;
                        });
}

int32_t RestoreInputTerminals()
{
  return ForHandledRows(code::SourceDisplay,
                        [](int n) -> int32_t
                        {
                          if (Row(n).HasSavedInputTerminal &&
                              SelectInputTerminal(Row(n).SavedInputTerminal) != 0)
                          {
                            return FailClosed(266, code::SourceDisplay);
                          }
                          return 0;
                        });
}

int32_t RunStackingCorrection()
{
  SettingsRecord &s = S();
  s.CorrectionApplied = false;
  s.ProjectorsChanged = false;
  CollectRunSettings(false);
  int32_t (*const checks[])() = {
      CheckProjectorCount,
      CheckAddresses,
      CheckMaster,
      CheckResolutions,
      CheckComputerDisplay,
      ReadProjectorNames,
      CheckModels,
      CheckPower,
      [] { return PrepareProjectors(true); },
      SwitchOffSourceDisplay,
  };
  for (auto step : checks)
  {
    int32_t const code = step();
    if (code != 0)
    {
      s.KeepSavedTerminals = KeptCode(code);
      return code;
    }
  }
  int32_t (*const run[])() = {SaveInputTerminals, WriteHandOver,        RunCalibrationEngine,
                              ApplyResult,        RestoreSourceDisplay, RestoreInputTerminals};
  for (auto step : run)
  {
    int32_t code = step();
    if (code != 0)
    {
      // The code that decides whether the saved terminals are kept is the
      // restore's when it ran.
      int32_t looked = code;
      if (step != RestoreSourceDisplay)
      {
        looked = RestoreSourceDisplay();
        code = looked != 0 ? looked : code;
      }
      s.KeepSavedTerminals = KeptCode(looked);
      return code;
    }
  }
  ShowMessageId(267, Boxes::IconInformation);
  s.KeepSavedTerminals = false;
  return 0;
}

bool ConfirmStackMatchesRows(std::string const &path)
{
  SettingsRecord &s = S();
  ReadStackFile(path);
  ReadStackConnections(path);
  int16_t const n = GetStackProjectorCount();
  bool const agree = s.MasterPosition != 0 ? s.ParticipantCount == n - 1 : s.ParticipantCount == n;
  bool matches = agree;
  for (int r = 1; matches && r <= s.ParticipantCount; ++r)
  {
    matches = StackMatchesRow(Row(r).IPAddress, Row(r).ProjectorName, int16_t(r));
  }
  if (matches)
  {
    return true;
  }
  if (ShowMessageId(275, Boxes::OkCancel | Boxes::IconExclamation) != Boxes::AnswerOk)
  {
    return false;
  }
  if (s.ParticipantCount > n)
  {
    s.ParticipantCount = n;
  }
  return true;
}

int32_t SendStackFile(std::string const &path)
{
  for (int n = 1; n <= RowCount; ++n)
  {
    if (!Handled(n))
    {
      continue;
    }
    bool generated = false;
    PointAtRow(n);
    int16_t const code = LoadFileQWT(int16_t(n), UpperExtension(path), path, generated);
    if (code == code::StackProjectorOutOfRange)
    {
      // The operator agreed to leave out the rows the file lacks.
      return 0;
    }
    if (code != 0 && code != code::StackProjectorIsMaster)
    {
      return code;
    }
  }
  return 0;
}

int32_t ApplyStackFile(std::string const &path)
{
  SettingsRecord &s = S();
  s.CorrectionApplied = false;
  bool generated = false;
  int32_t code = PreLoadFileQWT(path, generated);
  if (code != 0)
  {
    return code;
  }
  s.ProjectorsChanged = false;
  CollectRunSettings(true);
  code = CheckProjectorCount();
  code = code != 0 ? code : CheckAddresses();
  code = code != 0 ? code : ConfirmStackMatchesRows(path) ? 0 : code::StackDoesNotMatch;
  code = code != 0 ? code : CheckResolutions();
  code = code != 0 ? code : ReadProjectorNames();
  code = code != 0 ? code : CheckModels();
  code = code != 0 ? code : CheckPower();
  code = code != 0 ? code : PrepareProjectors(true);
  code = code != 0 ? code : SendStackFile(path);
  if (code != 0)
  {
    return code;
  }
  ShowMessageId(267, Boxes::IconInformation);
  return 0;
}

int32_t WriteModeToProjectors(int16_t mode)
{
  if (Demo())
  {
    return 0;
  }
  S().CorrectionModeValue = mode;
  return ForRowsToChange(
      [](int n) -> int32_t
      {
        if (!ConnectPoweredRow(n))
        {
          return code::CorrectionMode;
        }
        if (!WriteCorrectionModeIfConnected())
        {
          ShowProjectorError(ErrorKindCommand, 0);
          Disconnect();
          return code::CorrectionMode;
        }
        Disconnect();
        return 0;
      });
}

int32_t ApplyCorrectionMode(int16_t mode)
{
  S().CorrectionApplied = false;
  CollectRunSettings(false);
  int32_t code = CheckProjectorCount();
  code = code != 0 ? code : CheckAddresses();
  code = code != 0 ? code : CheckMaster();
  code = code != 0 ? code : CheckModels();
  code = code != 0 ? code : CheckPower();
  code = code != 0 ? code : PrepareProjectors(false);
  return code != 0 ? code : WriteModeToProjectors(mode);
}

int32_t CheckRows()
{
  SettingsRecord &s = S();
  s.CorrectionApplied = false;
  for (ProjectorRow &row : s.Rows)
  {
    row.PanelWidth = 0;
    row.PanelHeight = 0;
  }
  CollectRunSettings(false);
  int32_t code = CheckProjectorCount();
  code = code != 0 ? code : CheckAddresses();
  code = code != 0 ? code : CheckMaster();
  code = code != 0 ? code : CheckResolutions();
  s.KeepSavedTerminals = KeptCode(code);
  return code;
}
} // namespace frontend
} // namespace kvx
