// The video capture system over V4L2 (kvxVideoCaptureV4L2.h) behind the
// capture interface the video camera uses (kvxVideoCapture.h): devices by
// their names, every frame size offered as an RGB24 capability, the ten video
// properties, and frames converted to blue-green-red, bottom row first.
//
//   kvx::v4l2::V4L2CaptureSystem system;            // devices under /dev
//   kvx::videocapture::SetCaptureSystem(&system);
#ifndef kvxVideoCaptureV4L2System_h
#define kvxVideoCaptureV4L2System_h

#include "kvxVideoCapture.h"

#include <string>

namespace kvx
{
namespace v4l2
{
class V4L2CaptureSystem : public videocapture::CaptureSystem
{
public:
  // `folder` holds the device nodes (tests give an empty folder).
  explicit V4L2CaptureSystem(std::string folder = "/dev") : m_Folder(std::move(folder)) {}

  std::vector<videocapture::DeviceDescription> ListDevices() override;
  std::unique_ptr<videocapture::Device> OpenDevice(int index) override;

private:
  std::string m_Folder;
};
} // namespace v4l2
} // namespace kvx

#endif
