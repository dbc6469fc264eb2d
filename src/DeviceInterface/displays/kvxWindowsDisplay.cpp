#include "kvxWindowsDisplay.h"

#include "kvxMonitors.h"

#include <algorithm>
#include <vector>

namespace kvx
{
namespace
{
// The key up to (not including) its last backslash: the graphics card.
std::string CardOf(std::string const &key)
{
  size_t const slash = key.rfind('\\');
  return slash == std::string::npos ? std::string() : key.substr(0, slash);
}
} // namespace

WindowsDisplay::WindowsDisplay()
{
  this->GetAllMonitorInfo();
}

WindowsDisplay::~WindowsDisplay()
{
  delete m_TemporaryClusterMonitors;
}

void WindowsDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "WindowHandle: " << static_cast<void const *>(m_WindowHandle) << "\n";
}

void WindowsDisplay::TemporaryAddClusterMonitor(int const &left, int const &top, int const &right,
                                                int const &bottom, std::string deviceKey)
{
  if (!m_TemporaryClusterMonitors)
  {
    m_TemporaryClusterMonitors = new TemporaryClusterMonitorStack(4);
  }
  TemporaryClusterMonitor record;
  record.deviceKey = std::move(deviceKey);
  record.left = left;
  record.top = top;
  record.right = right;
  record.bottom = bottom;
  m_TemporaryClusterMonitors->Push(record);
}

bool WindowsDisplay::EnumerateEachMonitor(platform::MonitorInfo const &monitor,
                                          platform::Rect const &r, WindowsDisplay *display)
{
  kvxMessageMacro(<< "Left Right Top Bottom: " << r.left << " " << r.right << " " << r.top << " "
                  << r.bottom);
  if (monitor.infoFails)
  {
    kvxErrorMacro(<< "Could not Get Monitor Info using GetMonitorInfo");
    return false;
  }
  kvxMessageMacro(<< "Monitor named: " << monitor.name);
  // The monitor's adapter is its own entry here: the stand-in names the
  // card of every monitor.
  kvxMessageMacro(<< "  Device Name " << monitor.name);
  kvxMessageMacro(<< "  Device String " << monitor.name);
  kvxMessageMacro(<< "  DeviceID " << monitor.name);
  kvxMessageMacro(<< "  DeviceKey " << monitor.deviceKey);
  kvxMessageMacro(<< "rcMonitor: Left Right Top Bottom: " << monitor.rect.left << " "
                  << monitor.rect.right << " " << monitor.rect.top << " " << monitor.rect.bottom);
  kvxMessageMacro(<< "Working: Left Right Top Bottom: " << monitor.rect.left << " "
                  << monitor.rect.right << " " << monitor.rect.top << " " << monitor.rect.bottom);
  display->TemporaryAddClusterMonitor(r.left, r.top, r.right, r.bottom, monitor.deviceKey);
  return true;
}

void WindowsDisplay::ProcessEnumeratedMonitors()
{
  if (!m_TemporaryClusterMonitors)
  {
    return;
  }
  TemporaryClusterMonitorStack &records = *m_TemporaryClusterMonitors;
  int const n = records.GetNumElements();
  std::vector<bool> used(static_cast<size_t>(n), false);
  for (int i = 0; i < n; ++i)
  {
    if (used[i])
    {
      continue;
    }
    int left = records[i].left;
    int top = records[i].top;
    int right = records[i].right;
    int bottom = records[i].bottom;
    if (m_JoinMonitorsIntoClusters)
    {
      std::string const card = CardOf(records[i].deviceKey);
      for (int j = i + 1; j < n; ++j)
      {
        std::string const other = CardOf(records[j].deviceKey);
        kvxMessageMacro(<< card << ":::" << other);
        if (used[j] || card != other)
        {
          continue;
        }
        kvxMessageMacro(<< "Multiple Monitor on a Card!");
        // A bounding box, also for monitors that do not touch.
        left = std::min(left, records[j].left);
        top = std::min(top, records[j].top);
        right = std::max(right, records[j].right);
        bottom = std::max(bottom, records[j].bottom);
        used[j] = true;
      }
    }
    int across = 0;
    int down = 0;
    this->AddClusterMonitor(left, top, right, bottom, across, down);
  }
  delete m_TemporaryClusterMonitors;
  m_TemporaryClusterMonitors = nullptr;
}

void WindowsDisplay::SetMonitorCoordinates(platform::Rect *area)
{
  this->InitializeForAddingMonitors(1);
  std::vector<platform::MonitorInfo> const monitors = platform::Monitors::List();
  int const reported = static_cast<int>(monitors.size());
  kvxMessageMacro(<< "Enumerating Monitors, should be " << reported);
  for (platform::MonitorInfo const &m : monitors)
  {
    if (!EnumerateEachMonitor(m, m.rect, this))
    {
      break;
    }
  }
  this->ProcessEnumeratedMonitors();
  kvxMessageMacro(<< "Found " << this->GetNumMonitorUsed() << " out of " << reported);
  if (!area)
  {
    return;
  }
  kvxMessageMacro(<< "Vcoord Left Right Top Bottom: " << area->left << " " << area->right << " "
                  << area->top << " " << area->bottom);
  std::vector<platform::Rect> kept;
  for (int i = 0; i < this->GetNumMonitorUsed(); ++i)
  {
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    this->GetGlobalMonitorCoordinates(i, l, t, r, b);
    l = std::max(l, area->left);
    t = std::max(t, area->top);
    r = std::min(r, area->right);
    b = std::min(b, area->bottom);
    if (l < r && t < b)
    {
      kept.push_back(platform::Rect{l - area->left, t - area->top, r - area->left, b - area->top});
    }
  }
  this->InitializeForAddingMonitors(this->GetNumMonitorUsed());
  for (platform::Rect const &k : kept)
  {
    int across = 0;
    int down = 0;
    this->AddClusterMonitor(k.left, k.top, k.right, k.bottom, across, down);
  }
}

void WindowsDisplay::SetMonitorCoordinates()
{
  platform::Rect area;
  int const windowed = this->GetDrawAreaVirtualCoordinates(area);
  m_Width = static_cast<unsigned int>(std::max(area.Width(), 0));
  m_Height = static_cast<unsigned int>(std::max(area.Height(), 0));
  this->SetMonitorCoordinates(windowed ? &area : nullptr);
}

int WindowsDisplay::GetDrawAreaVirtualCoordinates(platform::Rect &area)
{
  if (!m_WindowHandle)
  {
    kvxErrorMacro(<< "No window to draw into.");
    area = platform::Rect{};
    return 1;
  }
  platform::Rect const client = m_WindowHandle->GetClientRect();
  platform::Rect const window = m_WindowHandle->GetWindowRect();
  platform::Rect const desktop = platform::Monitors::VirtualDesktop();
  if (client.Width() == desktop.Width() && client.Height() == desktop.Height())
  {
    area = platform::Rect{0, 0, client.Width(), client.Height()};
    return 0;
  }
  area = platform::Rect{0, 0, client.Width(), client.Height()};
  this->AdjustDrawAreaToVirtualCoordinates(area, window, 0, 1);
  return 1;
}

void WindowsDisplay::AdjustDrawAreaToVirtualCoordinates(platform::Rect &area,
                                                        platform::Rect const &w, int const &style,
                                                        int const &hasMenu)
{
  int const width = area.Width();
  int const height = area.Height();
  kvxMessageMacro(<< " width, height, style, iswindowed " << width << " " << height << " " << style
                  << " " << hasMenu);
  platform::Rect const f = m_WindowHandle ? m_WindowHandle->AdjustWindowRect(area) : area;
  kvxMessageMacro(<< " Calculated Win bounds: l r t b " << f.left << " " << f.right << " " << f.top
                  << " " << f.bottom);
  kvxMessageMacro(<< " winbound: l r t b " << w.left << " " << w.right << " " << w.top << " "
                  << w.bottom);
  area.left = w.left - f.left;
  area.top = w.top - f.top;
  area.right = w.right - f.right + width;
  area.bottom = w.bottom - f.bottom + height;
}

void WindowsDisplay::GetAllMonitorInfo()
{
  std::vector<platform::MonitorInfo> const monitors = platform::Monitors::List();
  kvxMessageMacro(<< "Num Monitors From GetSystemMetrics " << monitors.size());
  if (monitors.empty())
  {
    kvxErrorMacro(<< "Found 0 devices");
    return;
  }
  for (platform::MonitorInfo const &m : monitors)
  {
    kvxMessageMacro(<< "Does this device have the primary desktop?"
                    << (m.rect.left == 0 && m.rect.top == 0 ? 4 : 0));
    this->GetDisplaySettings(m);
  }
}

void WindowsDisplay::GetDisplaySettings(platform::MonitorInfo const &device)
{
  if (device.rect.Width() <= 0 || device.rect.Height() <= 0)
  {
    kvxErrorMacro(<< "No Settings: " << device.name);
    return;
  }
  kvxMessageMacro(<< "  Device Name " << device.name);
  kvxMessageMacro(<< "  Device String " << device.name);
  kvxMessageMacro(<< "  DeviceID " << device.name);
  kvxMessageMacro(<< "  DeviceKey " << device.deviceKey);
  kvxMessageMacro(<< "  Current Settings BitsPerPixel32 PelsWidth" << device.rect.Width()
                  << " PelsHeight" << device.rect.Height() << " DisplayFlags0 Frequency60 ");
}
} // namespace kvx
