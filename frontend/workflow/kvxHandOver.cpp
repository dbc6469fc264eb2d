#include "kvxHandOver.h"

#include "kvxMessageBoxes.h"
#include "kvxProfile.h"
#include "kvxResultCodes.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxStringLibrary.h"
#include "kvxVMKmsg.h"
#include "kvxclsRegEdit.h"
#include "kvxinifile.h"

#include <QCoreApplication>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char **environ;

namespace kvx
{
namespace frontend
{
namespace
{
using Boxes = forms::MessageBoxes;

std::function<void(bool)> &WindowAccess()
{
  static std::function<void(bool)> access;
  return access;
}

void Access(bool given)
{
  if (WindowAccess())
  {
    WindowAccess()(given);
  }
}

clsRegEdit Key(char const *path)
{
  clsRegEdit reg;
  reg.SetRegKey(clsRegEdit::HKeyCurrentUser);
  reg.SetSubKey(path);
  return reg;
}

// waitpid for the launcher while the windows go on drawing and answering
// the window manager (user input waits), so that the busy window shows the
// wait pointer and is not taken for a hung one during a long run.
pid_t WaitDrawing(pid_t pid, int *status)
{
  QCoreApplication *application = QCoreApplication::instance();
  if (application == nullptr || QThread::currentThread() != application->thread())
  {
    return ::waitpid(pid, status, 0);
  }
  for (;;)
  {
    pid_t const done = ::waitpid(pid, status, WNOHANG);
    if (done != 0)
    {
      return done;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string ProgramFolder()
{
  std::string folder = ProgramFolderPath("");
  while (folder.size() > 1 && folder.back() == '/')
  {
    folder.pop_back();
  }
  return folder;
}
} // namespace

void SetMainWindowAccess(std::function<void(bool)> access)
{
  WindowAccess() = std::move(access);
}

std::string ResultFilePath()
{
  return GetSpecialFolderPath(CsidlCommonAppData) +
         "/Vyr Projector Toolchest/Tandemtrim/StackingData.vrx";
}

std::string LauncherName()
{
  return "LaunchDualforge.exe";
}

int32_t ReadLastError()
{
  return Key(TandemtrimKey).GetDWORD("LastError", 0);
}

std::string ReadLastErrorMessage()
{
  return Key(TandemtrimKey).GetString("LastErrorMessage", "");
}

int32_t WriteHandOver()
{
  SettingsRecord const &s = Settings();
  bool const masterPosition = s.MasterPosition != 0;
  bool ok = true;
  clsRegEdit lan = Key(LanSettingsKey);
  int32_t count = s.ParticipantCount;
  if (masterPosition && count < 4)
  {
    ++count;
  }
  ok = ok && lan.SetDWORD("NumberOfProjector", count);
  for (int n = 1; ok && n <= 4; ++n)
  {
    // A value that is not there is no failure.
    lan.DeleteValueName("LanName" + std::to_string(n));
    lan.DeleteValueName("LanPort" + std::to_string(n));
  }
  int written = 0;
  for (int r = 0; ok && r < RowCount; ++r)
  {
    ProjectorRow const &row = s.Rows[size_t(r)];
    std::string const k = std::to_string(row.OrderNumber + 1);
    if (masterPosition && written == 3)
    {
      ok = lan.SetString("LanName" + k, "127.0.0.1") && lan.SetString("LanPort" + k, row.LANPort);
    }
    else if (row.TakesPart)
    {
      ok = lan.SetString("LanName" + k, row.IPAddress) && lan.SetString("LanPort" + k, row.LANPort);
      ++written;
      if (ok && masterPosition && written == s.ParticipantCount)
      {
        std::string const next = std::to_string(row.OrderNumber + 2);
        ok = lan.SetString("LanName" + next, "127.0.0.1") &&
             lan.SetString("LanPort" + next, row.LANPort);
        break;
      }
    }
  }
  ok = ok && lan.SetDWORD("DrawWait", DrawWaitFor(s.Rows[0].PanelWidth, s.Rows[0].PanelHeight));

  clsRegEdit front = Key(TandemtrimKey);
  ProjectorRow const *first = nullptr;
  for (ProjectorRow const &row : s.Rows)
  {
    if (first == nullptr && row.TakesPart)
    {
      first = &row;
    }
  }
  bool const cameraKnown =
      s.CameraType >= 1 && size_t(s.CameraType) <= Profile().CameraRegString.size();
  ok = ok && cameraKnown;
  ok = ok && front.SetString("DllDirectory", ProgramFolder());
  ok = ok && front.SetDWORD("ResolutionX", first ? first->PanelWidth : 0);
  ok = ok && front.SetDWORD("ResolutionY", first ? first->PanelHeight : 0);
  ok = ok && front.SetString("OutputDirectory", ResultFilePath());
  ok = ok && front.SetDWORD("ImageBoundary", s.ImageBoundaryType);
  ok = ok &&
       front.SetDWORD("MasterProjector", masterPosition ? s.MasterPosition : s.MasterProjector);
  ok = ok && front.SetDWORD("RatioHeight", s.RatioHeight);
  ok = ok && front.SetDWORD("RatioWidth", s.RatioWidth);
  ok = ok && front.SetString("Camera", Profile().CameraRegString[size_t(s.CameraType - 1)]);
  ok = ok && front.SetString("CameraThreshold", s.CameraThreshold);
  ok = ok && front.SetString("DesiredSpotSpacing", s.DesiredSpotSpacing);
  ok = ok && front.SetDWORD("DesiredPixelX", s.DesiredPixelX);
  ok = ok && front.SetDWORD("DesiredPixelY", s.DesiredPixelY);
  ok = ok && front.SetDWORD("NormalizeByBrightRegion", s.NormalizeByBrightRegion);
  if (!ok)
  {
    std::cerr << "Tandemtrim: the hand-over to the calibration engine could not be written to "
                 "the registry\n";
    ShowMessageId(236, Boxes::IconCritical);
    return code::HandOverFailed;
  }
  return 0;
}

int32_t RunCalibrationEngine()
{
  SettingsRecord &s = Settings();
  Access(false);
  std::string const path = ProgramFolderPath(LauncherFile);
  std::vector<std::string> arguments{path, s.Language == 1 ? "/J" : "/E"};
  if (s.MasterPosition == 0)
  {
    arguments.push_back("-NoMainWindowVisible");
    arguments.push_back("-HideUIOnStartup");
  }
  std::vector<char *> argv;
  for (std::string &argument : arguments)
  {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  int const spawned = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  int32_t result = 0;
  std::string message;
  int status = 0;
  pid_t waited = -1;
  if (spawned == 0)
  {
    // No time limit: a calibration may take long, and the operator ends a
    // hung Java front end in its own window.
    do
    {
      waited = WaitDrawing(pid, &status);
    } while (waited < 0 && errno == EINTR);
  }
  if (spawned != 0 || waited != pid)
  {
    std::cerr << "Tandemtrim: " << path << " did not start\n";
    message = LauncherName() + LoadResString(243);
    result = code::EngineNotStarted;
  }
  else
  {
    s.LastError = ReadLastError();
    s.LastErrorMessage = ReadLastErrorMessage();
    bool const clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result = clean ? 0 : code::EngineFailed;
  }
  Access(true);
  if (!message.empty())
  {
    ShowMessage(message, Boxes::IconCritical);
  }
  return result;
}
} // namespace frontend
} // namespace kvx
