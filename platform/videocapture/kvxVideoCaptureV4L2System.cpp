#include "kvxVideoCaptureV4L2System.h"

#include "kvxVideoCaptureV4L2.h"

namespace kvx
{
namespace v4l2
{
namespace
{
namespace vc = videocapture;

// One opened V4L2 device as a capture device.
class V4L2CaptureDevice : public vc::Device
{
public:
  explicit V4L2CaptureDevice(std::unique_ptr<v4l2::Device> device) : m_Device(std::move(device))
  {
    m_FriendlyName = m_Device->GetName();
  }
  ~V4L2CaptureDevice() override { m_Device->Stop(); }

  bool HasVideoProperties() override { return m_Device->HasVideoProperties(); }
  vc::Result GetVideoProperty(int property, long &value, long &flags) override
  {
    return GetProperty(m_Device->GetControls(), property, value, flags) ? vc::Ok : vc::NotSupported;
  }
  vc::Result GetVideoPropertyRange(int property, long &minimum, long &maximum, long &step,
                                   long &defaultValue, long &flags) override
  {
    return GetPropertyRange(m_Device->GetControls(), property, minimum, maximum, step, defaultValue,
                            flags)
               ? vc::Ok
               : vc::NotSupported;
  }
  vc::Result SetVideoProperty(int property, long value, long flags) override
  {
    return SetProperty(m_Device->GetControls(), property, value, flags) ? vc::Ok : vc::NotSupported;
  }
  // Frames are converted on the way: there is nothing to connect.
  vc::Result Render() override { return vc::Ok; }
  vc::Result GetCapabilities(std::vector<vc::Capability> &capabilities) override
  {
    capabilities.clear();
    for (FrameSize const &s : m_Device->GetFrameSizes())
    {
      vc::Capability c;
      c.Format = vc::FormatType::VideoInfo;
      c.Type = vc::Subtype::RGB24;
      c.MaxWidth = s.Width;
      c.MaxHeight = s.Height;
      capabilities.push_back(c);
    }
    return vc::Ok;
  }
  vc::Result SetFormat(vc::Capability const &, int width, int height, long) override
  {
    return m_Device->SetFormat(width, height) == Ok ? vc::Ok : vc::Fail;
  }
  vc::Result GetConnectedFormat(int &width, int &height) override
  {
    return m_Device->GetFormat(width, height) == Ok ? vc::Ok : vc::Fail;
  }
  vc::Result Run(vc::FrameCallback *callback) override
  {
    if (!callback)
    {
      return vc::BadPointer;
    }
    return m_Device->Start([callback](double time, uint8_t *frame, long length)
                           { callback->BufferCB(time, frame, length); }) == Ok
               ? vc::Ok
               : vc::Fail;
  }
  vc::Result Stop() override { return m_Device->Stop() == Ok ? vc::Ok : vc::Fail; }

private:
  std::unique_ptr<v4l2::Device> m_Device;
};
} // namespace

std::vector<videocapture::DeviceDescription> V4L2CaptureSystem::ListDevices()
{
  std::vector<videocapture::DeviceDescription> out;
  for (DeviceEntry const &e : v4l2::ListDevices(m_Folder))
  {
    out.push_back({e.Name});
  }
  return out;
}

std::unique_ptr<videocapture::Device> V4L2CaptureSystem::OpenDevice(int index)
{
  std::vector<DeviceEntry> const devices = v4l2::ListDevices(m_Folder);
  if (index < 0 || index >= static_cast<int>(devices.size()))
  {
    return nullptr;
  }
  std::unique_ptr<v4l2::Device> d = v4l2::Device::Open(devices[static_cast<size_t>(index)].Path);
  if (!d)
  {
    return nullptr;
  }
  return std::make_unique<V4L2CaptureDevice>(std::move(d));
}
} // namespace v4l2
} // namespace kvx
