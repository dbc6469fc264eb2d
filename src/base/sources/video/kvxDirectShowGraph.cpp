#include "kvxDirectShowGraph.h"

#include "kvxSetGet.h"
#include "kvxWindowsStillGrabberCallback.h"

namespace kvx
{
namespace directshow
{
using namespace videocapture;

VideoPropertyBlock::VideoPropertyBlock()
{
  for (int p = 0; p < NumberOfVideoProperties; ++p)
  {
    Entries[p].Property = p;
  }
}

void VideoPropertyBlock::Read(Device &device)
{
  if (RangesRead)
  {
    return;
  }
  RangesRead = true;
  for (int p = 0; p < NumberOfVideoProperties; ++p)
  {
    VideoPropertyEntry &e = Entries[p];
    long value = 0, flags = 0, minimum = 0, maximum = 0, step = 0, defaultValue = 0, rangeFlags = 0;
    e.Supported =
        device.GetVideoProperty(p, value, flags) == Ok &&
        device.GetVideoPropertyRange(p, minimum, maximum, step, defaultValue, rangeFlags) == Ok;
    if (e.Supported)
    {
      e.Value = value;
      e.Minimum = minimum;
      e.Maximum = maximum;
      e.Step = step;
    }
  }
}

std::unique_ptr<Device> FindDevice(char const *desiredName)
{
  CaptureSystem &system = GetCaptureSystem();
  std::string const wanted = desiredName ? desiredName : "";
  std::vector<DeviceDescription> const devices = system.ListDevices();
  for (size_t i = 0; i < devices.size(); ++i)
  {
    if (devices[i].FriendlyName.find(wanted) == std::string::npos)
    {
      continue;
    }
    if (std::unique_ptr<Device> device = system.OpenDevice(static_cast<int>(i)))
    {
      return device;
    }
  }
  return nullptr;
}

int ChooseCapability(std::vector<Capability> const &capabilities, int desiredWidth,
                     int desiredHeight)
{
  bool const largest = desiredWidth < 1 || desiredHeight < 1;
  int chosen = -1;
  int chosenWidth = 0, chosenHeight = 0;
  for (size_t i = 0; i < capabilities.size(); ++i)
  {
    Capability const &c = capabilities[i];
    if (c.Format != FormatType::VideoInfo || c.Type != Subtype::RGB24)
    {
      continue;
    }
    if (largest ? (c.MaxWidth > chosenWidth && c.MaxHeight > chosenHeight)
                : (c.MaxWidth == desiredWidth && c.MaxHeight == desiredHeight))
    {
      chosen = static_cast<int>(i);
      chosenWidth = c.MaxWidth;
      chosenHeight = c.MaxHeight;
    }
  }
  return chosen;
}

long FormatImageSize(int width, int height)
{
  return static_cast<long>((width + 3) & ~3) * height * 3;
}

void CaptureGraphBase::Teardown()
{
  if (m_Device)
  {
    m_Device->Stop();
    m_Device.reset();
  }
}

WindowsGrabImageGraph::WindowsGrabImageGraph(char const *desiredName, int desiredWidth,
                                             int desiredHeight,
                                             WindowsStillGrabberCallback *callback)
    : m_DesiredName(desiredName), m_DesiredWidth(desiredWidth), m_DesiredHeight(desiredHeight),
      m_Callback(callback)
{
}

void WindowsGrabImageGraph::Teardown()
{
  CaptureGraphBase::Teardown();
  m_Running = false;
}

void WindowsGrabImageGraph::SetupProperties()
{
  if (!m_Device->HasVideoProperties())
  {
    return;
  }
  m_Properties.Read(*m_Device);
  for (int p = 0; p < NumberOfVideoProperties; ++p)
  {
    long value = 0, flags = 0;
    if (m_Device->GetVideoProperty(p, value, flags) == Ok && flags == FlagAuto)
    {
      m_Device->SetVideoProperty(p, value, FlagManual);
    }
  }
  for (VideoPropertyEntry &e : m_Properties.Entries)
  {
    if (!e.Supported)
    {
      continue;
    }
    m_Device->SetVideoProperty(e.Property, e.Value, FlagManual);
    long flags = 0;
    m_Device->GetVideoProperty(e.Property, e.Value, flags);
  }
}

Result WindowsGrabImageGraph::SetFormat()
{
  std::vector<Capability> capabilities;
  if (m_Device->GetCapabilities(capabilities) != Ok)
  {
    return Fail;
  }
  int const chosen = ChooseCapability(capabilities, m_DesiredWidth, m_DesiredHeight);
  if (chosen < 0)
  {
    return Fail;
  }
  Capability const &c = capabilities[static_cast<size_t>(chosen)];
  Result const r =
      m_Device->SetFormat(c, c.MaxWidth, c.MaxHeight, FormatImageSize(c.MaxWidth, c.MaxHeight));
  if (r != Ok)
  {
    kvxErrorMacro(<< "SetFormat Failed");
  }
  return r;
}

Result WindowsGrabImageGraph::Build()
{
  Teardown();
  m_Device = FindDevice(m_DesiredName);
  if (!m_Device || !m_Callback)
  {
    return Fail;
  }
  SetupProperties();
  if (Result r = m_Device->Render())
  {
    return r;
  }
  // Without a capability of the wanted size the device keeps its format.
  SetFormat();
  int width = 0, height = 0;
  if (Result r = m_Device->GetConnectedFormat(width, height))
  {
    return r;
  }
  m_Callback->SetFrameWidth(width);
  m_Callback->SetFrameHeight(height);
  if (Result r = m_Device->Run(m_Callback))
  {
    return r;
  }
  m_Running = true;
  return Ok;
}
} // namespace directshow
} // namespace kvx
