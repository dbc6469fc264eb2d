#include "kvxinifile.h"

#include "kvxFormServices.h"
#include "kvxPrivateProfile.h"
#include "kvxProfile.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxVMKfile.h"
#include "kvxVMKsub.h"

#include <cmath>
#include <iostream>
#include <vector>

namespace kvx
{
namespace frontend
{
namespace
{
using platform::PrivateProfile;

// Main window size in twips; the correction dialog is centred by it.
constexpr double MainWidthTwips = 6315;
constexpr double MainHeightTwips = 4665;

template <typename Field> bool InRange(Field &target, int64_t value, int64_t max, int64_t min)
{
  if (value < min || value > max)
  {
    return false;
  }
  target = Field(value);
  return true;
}

int32_t Int(std::string const &key, int32_t dflt, std::string const &path)
{
  return PrivateProfile::GetInt(SettingsSection, key, dflt, path);
}

void DefaultDialogPosition(SettingsRecord &s)
{
  forms::MonitorList const &list = FormServices::MonitorList();
  forms::MonitorRect work;
  for (forms::Monitor const &monitor : list.Monitors())
  {
    if (monitor.Primary)
    {
      work = monitor.WorkArea;
    }
  }
  s.DialogPosX = int32_t(std::nearbyint((work.Right * list.TwipsPerPixelX() - MainWidthTwips) / 2));
  s.DialogPosY =
      int32_t(std::nearbyint((work.Bottom * list.TwipsPerPixelY() - MainHeightTwips) / 2));
}

// A Draw Wait key "<width>x<height>" with both numbers fitting 16 bits.
bool DrawWaitKey(std::string const &key, int16_t &width, int16_t &height)
{
  size_t const x = key.find('x', 1);
  if (x == std::string::npos)
  {
    return false;
  }
  std::string const w = key.substr(0, x);
  std::string const h = key.substr(x + 1);
  return !w.empty() && !h.empty() && ToInteger16(w, width) && ToInteger16(h, height);
}

void ReadDrawWait(SettingsRecord &s, std::string const &path)
{
  s.DrawWaitDefault = PrivateProfile::GetInt(DrawWaitSection, "Default", 0, path);
  std::vector<DrawWaitEntry> entries;
  bool builtIn = false;
  for (std::string const &line : PrivateProfile::GetSection(DrawWaitSection, 32767, path))
  {
    std::string key = line.substr(0, line.find('='));
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
    {
      key.pop_back();
    }
    DrawWaitEntry entry;
    if (!DrawWaitKey(key, entry.Width, entry.Height))
    {
      continue;
    }
    entry.Wait = PrivateProfile::GetInt(DrawWaitSection, key, 0, path);
    builtIn = builtIn || (entry.Width == 1280 && entry.Height == 800);
    entries.push_back(entry);
  }
  if (!builtIn)
  {
    entries.push_back({1280, 800, 1000});
  }
  s.DrawWait = entries;
}

// The 16-bit fields whose check accepts 0 to 65535: a value that does not
// fit the field takes the key's fallback.
void ReadWide16(int16_t &field, std::string const &key, int32_t fallback, std::string const &path)
{
  int32_t const value = Int(key, fallback, path);
  if (value >= 32768 && value <= 65535)
  {
    std::cerr << "Tandemtrim: " << key << "=" << value
              << " does not fit its 16-bit setting; taking " << fallback << "\n";
  }
  if (!InRange(field, value, 32767, 0))
  {
    field = int16_t(fallback);
  }
}
} // namespace

std::string SettingsFolder()
{
  return GetSpecialFolderPath(CsidlCommonAppData) + "/Vyr Projector Toolchest/Tandemtrim";
}

std::string SettingsPath()
{
  return SettingsFolder() + "/Tandemtrim.ini";
}

std::string ReadIniText(std::string const &section, std::string const &key,
                        std::string const &defaultText, std::string const &path)
{
  return PrivateProfile::GetString(section, key, defaultText, 256, path);
}

void ResetSettings()
{
  SettingsRecord &s = Settings();
  s.DemoMode = 0;
  s.LANTimeOut = 3000;
  for (int n = 0; n < RowCount; ++n)
  {
    ProjectorRow &row = s.Rows[size_t(n)];
    row.IPAddress.clear();
    row.LANPort = "7142";
    row.ProjectorName.clear();
    row.PanelWidth = 0;
    row.PanelHeight = 0;
    row.SaveDestination = 1;
    row.PositionIndex = int16_t(n);
    row.InUseAddress.clear();
    row.Counter1 = 0;
    row.Counter2 = 0;
  }
  s.ImageBoundaryType = 1;
  s.MasterProjector = 1;
  s.RatioWidth = 4;
  s.RatioHeight = 3;
  s.CameraType = 1;
  DefaultDialogPosition(s);
  s.FilePath.clear();
  s.DrawWaitDefault = 0;
  s.DrawWait = {{1280, 800, 1000}};
  s.ConnectionKind = 1;
  s.SerialAckTimeOut = 3000;
  s.UsbAckTimeOut = 3000;
  s.SerialPortNumber = 0;
  s.SerialSpeedChoice = 3;
  s.UsbPortNumber = 0;
  s.CurrentAddress.clear();
  s.CurrentPort = "7142";
}

int32_t ReadSettings(std::string const &path)
{
  SettingsRecord &s = Settings();
  if (!InRange(s.DemoMode, Int("DemoMode", 0, path), 1, 0))
  {
    s.DemoMode = 0;
  }
  if (!InRange(s.LANTimeOut, Int("LANTimeOut", 0, path), 7000, 500))
  {
    s.LANTimeOut = 3000;
  }
  for (int n = 1; n <= RowCount; ++n)
  {
    ProjectorRow &row = s.Rows[size_t(n - 1)];
    std::string const number = std::to_string(n);
    std::string const address = ReadIniText(SettingsSection, "IPAddress" + number, "", path);
    if (!address.empty() && IsValidIPv4(address))
    {
      row.IPAddress = address;
      if (n == 1)
      {
        s.CurrentAddress = address;
      }
    }
    std::string port = ReadIniText(SettingsSection, "LANPort" + number, "", path);
    if (port.empty() || !IsDigitText(port, false, false))
    {
      port = "7142";
    }
    row.LANPort = port;
    if (n == 1)
    {
      s.CurrentPort = port;
    }
    if (!InRange(row.SaveDestination, Int("SaveDestination" + number, 0, path), 3, 1))
    {
      row.SaveDestination = 1;
    }
    row.ProjectorName = ReadIniText(SettingsSection, "ProjectorName" + number, "", path);
    bool const size = InRange(row.PanelWidth, Int("PanelWidth" + number, 0, path), 65535, 1) &&
                      InRange(row.PanelHeight, Int("PanelHeight" + number, 0, path), 65535, 1);
    if (!size)
    {
      row.PanelWidth = 0;
      row.PanelHeight = 0;
    }
  }
  if (!ReadIniText(SettingsSection, "DialogPosX", "", path).empty())
  {
    s.DialogPosX = Int("DialogPosX", 65535, path);
  }
  if (!ReadIniText(SettingsSection, "DialogPosY", "", path).empty())
  {
    s.DialogPosY = Int("DialogPosY", 65535, path);
  }
  s.FilePath = ReadIniText(SettingsSection, "FilePath", "", path);
  if (!InRange(s.ImageBoundaryType, Int("ImageBoundaryType", 0, path), 3, 1))
  {
    s.ImageBoundaryType = 1;
  }
  if (!InRange(s.MasterProjector, Int("MasterProjector", 0, path), 5, 1))
  {
    s.MasterProjector = 1;
  }
  if (!InRange(s.RatioWidth, Int("RatioWidth", 0, path), 99, 1))
  {
    s.RatioWidth = 4;
  }
  if (!InRange(s.RatioHeight, Int("RatioHeight", 0, path), 99, 1))
  {
    s.RatioHeight = 3;
  }
  if (!InRange(s.CameraType, Int("CameraType", 0, path), Profile().CameraCount, 1))
  {
    s.CameraType = 1;
  }
  s.CameraThreshold = ReadIniText(SettingsSection, "CameraThreshold", "0.6", path);
  s.DesiredSpotSpacing = ReadIniText(SettingsSection, "DesiredSpotSpacing", "1.3", path);
  ReadWide16(s.DesiredPixelX, "DesiredPixelX", 14, path);
  ReadWide16(s.DesiredPixelY, "DesiredPixelY", 14, path);
  ReadWide16(s.NormalizeByBrightRegion, "NormalizeByBrightRegion", 0, path);
  s.LastError = Int("LastError", 0, path);
  s.LastErrorMessage = ReadIniText(SettingsSection, "LastErrorMessage", "", path);
  ReadDrawWait(s, path);
  return 0;
}

void LoadSettings()
{
  CreateDirectoryPath(SettingsPath());
  if (ReadSettings(SettingsPath()) != 0)
  {
    ResetSettings();
  }
}

bool WriteSettings(std::ostream &out)
{
  SettingsRecord const &s = Settings();
  auto line = [&out](std::string const &text) { out << text << "\r\n"; };
  auto value = [&line](std::string const &key, auto v) { line(key + "=" + std::to_string(v)); };
  auto text = [&line](std::string const &key, std::string const &v) { line(key + "=" + v); };
  // Every group of keys after the first stands after an empty line and its heading.
  auto group = [&line](std::string const &heading)
  {
    line("");
    line(heading);
  };
  line("[Tandemtrim]");
  line(";0:NormalMode");
  line(";1:DemoMode");
  value("DemoMode", s.DemoMode);
  value("LANTimeOut", s.LANTimeOut);
  for (int n = 1; n <= RowCount; ++n)
  {
    ProjectorRow const &row = s.Rows[size_t(n - 1)];
    std::string const number = std::to_string(n);
    group("; Projector " + number + " Parameter");
    text("IPAddress" + number, row.IPAddress);
    text("LANPort" + number, row.LANPort);
    text("ProjectorName" + number, row.ProjectorName);
    value("PanelWidth" + number, row.PanelWidth);
    value("PanelHeight" + number, row.PanelHeight);
    value("SaveDestination" + number, row.SaveDestination);
  }
  group(";Image Boundary");
  value("ImageBoundaryType", s.ImageBoundaryType);
  value("MasterProjector", s.MasterProjector);
  value("RatioWidth", s.RatioWidth);
  value("RatioHeight", s.RatioHeight);
  group(";Camera Type");
  value("CameraType", s.CameraType);
  group(";Camera Threshold");
  text("CameraThreshold", s.CameraThreshold);
  group(";DesiredSpotSpacing");
  text("DesiredSpotSpacing", s.DesiredSpotSpacing);
  group(";DesiredPixelX");
  value("DesiredPixelX", s.DesiredPixelX);
  group(";DesiredPixelY");
  value("DesiredPixelY", s.DesiredPixelY);
  group(";NormalizeByBrightRegion");
  value("NormalizeByBrightRegion", s.NormalizeByBrightRegion);
  group(";Correction Dialog Position");
  value("DialogPosX", s.DialogPosX);
  value("DialogPosY", s.DialogPosY);
  group(";Save/Load File Path");
  text("FilePath", s.FilePath);
  group(";Last Error");
  value("LastError", s.LastError);
  text("LastErrorMessage", s.LastErrorMessage);
  group(std::string("[") + DrawWaitSection + "]");
  value("Default", s.DrawWaitDefault);
  for (DrawWaitEntry const &entry : s.DrawWait)
  {
    value(std::to_string(entry.Width) + "x" + std::to_string(entry.Height), entry.Wait);
  }
  return bool(out);
}

bool SaveSettings()
{
  CreateDirectoryPath(SettingsPath());
  return SaveFileByType(SettingsPath(), "ini",
                        [](std::ostream &out) { return WriteSettings(out); });
}

void SetDemoSettings()
{
  for (int n = 0; n < RowCount; ++n)
  {
    ProjectorRow &row = Settings().Rows[size_t(n)];
    row.IPAddress = "192.168.0.1" + std::to_string(n);
    row.LANPort = "7142";
    row.ProjectorName = "KX310 Series";
    row.PanelWidth = 1024;
    row.PanelHeight = 768;
  }
}

int32_t DrawWaitFor(int32_t width, int32_t height)
{
  for (DrawWaitEntry const &entry : Settings().DrawWait)
  {
    if (entry.Width == width && entry.Height == height)
    {
      return entry.Wait;
    }
  }
  return Settings().DrawWaitDefault;
}
} // namespace frontend
} // namespace kvx
