#include "kvxFakeVideoCapture.h"

#include "kvxClock.h"

#include <thread>

namespace kvx
{
namespace videocapture
{
namespace
{
std::string Ramp(int width, int height)
{
  std::string bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, '\0');
  for (size_t i = 0; i < bytes.size(); ++i)
  {
    bytes[i] = static_cast<char>(i % 251);
  }
  return bytes;
}

class FakeDevice : public Device
{
public:
  FakeDevice(FakeCaptureSystem &system, FakeDeviceSetup setup) : m_System(system), m_Setup(setup)
  {
    m_FriendlyName = setup.FriendlyName;
    m_Width = setup.Width;
    m_Height = setup.Height;
  }
  ~FakeDevice() override { Stop(); }

  bool HasVideoProperties() override { return m_Setup.HasVideoProperties; }

  Result GetVideoProperty(int property, long &value, long &flags) override
  {
    FakeProperty const *p = Find(property);
    if (!p)
    {
      return NotSupported;
    }
    value = p->Value;
    flags = p->Flags;
    return Ok;
  }

  Result GetVideoPropertyRange(int property, long &minimum, long &maximum, long &step,
                               long &defaultValue, long &flags) override
  {
    FakeProperty const *p = Find(property);
    if (!p)
    {
      return NotSupported;
    }
    minimum = p->Minimum;
    maximum = p->Maximum;
    step = p->Step;
    defaultValue = p->Default;
    flags = FlagAuto | FlagManual;
    return Ok;
  }

  Result SetVideoProperty(int property, long value, long flags) override
  {
    FakeProperty *p = Find(property);
    if (!p || value < p->Minimum || value > p->Maximum)
    {
      return NotSupported;
    }
    p->Value = value;
    p->Flags = flags;
    m_System.Record(
        [&](FakeCaptureSystem::Log &log) {
          log.PropertiesSet.push_back({property, value, flags});
        });
    return Ok;
  }

  Result Render() override
  {
    m_Rendered = m_Setup.RenderResult == Ok;
    return m_Setup.RenderResult;
  }

  Result GetCapabilities(std::vector<Capability> &capabilities) override
  {
    capabilities = m_Setup.Capabilities;
    return Ok;
  }

  Result SetFormat(Capability const &, int width, int height, long imageSize) override
  {
    m_System.Record(
        [&](FakeCaptureSystem::Log &log)
        {
          log.FormatsSet.push_back({width, height});
          log.ImageSizes.push_back(imageSize);
        });
    if (m_Setup.SetFormatResult != Ok)
    {
      return m_Setup.SetFormatResult;
    }
    m_Width = width;
    m_Height = height;
    return Ok;
  }

  Result GetConnectedFormat(int &width, int &height) override
  {
    if (!m_Rendered)
    {
      return Fail;
    }
    width = m_Width;
    height = m_Height;
    return Ok;
  }

  Result Run(FrameCallback *callback) override
  {
    if (!callback || !m_Rendered)
    {
      return BadPointer;
    }
    if (m_Setup.RunResult != Ok)
    {
      return m_Setup.RunResult;
    }
    m_System.Record([](FakeCaptureSystem::Log &log) { ++log.Runs; });
    m_Stop = false;
    m_Thread = std::thread([this, callback] { Stream(callback); });
    return Ok;
  }

  Result Stop() override
  {
    if (m_Thread.joinable())
    {
      m_Stop = true;
      m_Thread.join();
      m_System.Record([](FakeCaptureSystem::Log &log) { ++log.Stops; });
    }
    return Ok;
  }

private:
  FakeProperty *Find(int property)
  {
    if (property < 0 || property >= NumberOfVideoProperties ||
        !m_Setup.Properties[property].Supported)
    {
      return nullptr;
    }
    return &m_Setup.Properties[property];
  }

  // The streaming thread.
  void Stream(FrameCallback *callback)
  {
    double time = 0;
    while (!m_Stop)
    {
      Clock::SleepFor(m_Setup.FrameInterval);
      if (m_Stop || !m_Setup.DeliverFrames)
      {
        continue;
      }
      std::string frame;
      if (m_Setup.RawFrame)
      {
        frame = m_Setup.RawFrame(m_Width, m_Height);
      }
      else
      {
        std::string const picture =
            m_Setup.Picture ? m_Setup.Picture(m_Width, m_Height) : Ramp(m_Width, m_Height);
        frame = FakeCaptureSystem::ToBottomUpPadded(picture, m_Width, m_Height);
      }
      callback->BufferCB(time, reinterpret_cast<uint8_t *>(frame.data()),
                         static_cast<long>(frame.size()));
      m_System.Record([](FakeCaptureSystem::Log &log) { ++log.FramesDelivered; });
      time += static_cast<double>(m_Setup.FrameInterval) / 1000.0;
    }
  }

  FakeCaptureSystem &m_System;
  FakeDeviceSetup m_Setup;
  int m_Width = 0;
  int m_Height = 0;
  bool m_Rendered = false;
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
};
} // namespace

FakeDeviceSetup &FakeCaptureSystem::AddDevice(std::string const &friendlyName)
{
  auto setup = std::make_unique<FakeDeviceSetup>();
  setup->FriendlyName = friendlyName;
  setup->Capabilities = {{FormatType::VideoInfo, Subtype::RGB24, 640, 480}};
  for (int p = 0; p < NumberOfVideoProperties; ++p)
  {
    setup->Properties[p].Supported = true;
    setup->Properties[p].Value = 100 + p;
  }
  m_Devices.push_back(std::move(setup));
  return *m_Devices.back();
}

FakeCaptureSystem::Log FakeCaptureSystem::GetLog() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Log;
}

void FakeCaptureSystem::Record(std::function<void(Log &)> change)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  change(m_Log);
}

std::string FakeCaptureSystem::ToBottomUpPadded(std::string const &topDown, int width, int height)
{
  size_t const row = static_cast<size_t>(width) * 3;
  size_t const stride = (row + 3) & ~static_cast<size_t>(3);
  std::string frame(stride * static_cast<size_t>(height), '\0');
  for (int y = 0; y < height; ++y)
  {
    size_t const from = static_cast<size_t>(y) * row;
    size_t const to = static_cast<size_t>(height - 1 - y) * stride;
    if (from + row <= topDown.size())
    {
      frame.replace(to, row, topDown, from, row);
    }
  }
  return frame;
}

std::vector<DeviceDescription> FakeCaptureSystem::ListDevices()
{
  std::vector<DeviceDescription> list;
  for (auto const &d : m_Devices)
  {
    list.push_back({d->FriendlyName});
  }
  return list;
}

std::unique_ptr<Device> FakeCaptureSystem::OpenDevice(int index)
{
  if (index < 0 || index >= static_cast<int>(m_Devices.size()) ||
      !m_Devices[static_cast<size_t>(index)]->Opens)
  {
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Log = Log();
  }
  return std::make_unique<FakeDevice>(*this, *m_Devices[static_cast<size_t>(index)]);
}
} // namespace videocapture
} // namespace kvx
