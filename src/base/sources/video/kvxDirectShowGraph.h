// The capture graph of the DirectShow camera, built for one picture: the
// device found by a part of its name, an RGB24 sample grabber whose callback
// receives the frames, the format chosen among the device's RGB24
// capabilities (the largest, or an exact size), and the device's ten video
// properties switched from automatic to manual.
//
//   WindowsGrabImageGraph graph(name, width, height, &callback);
//   if (graph.Build() == videocapture::Ok) { callback.Arm(); ... }
//   graph.Teardown();
#ifndef kvxDirectShowGraph_h
#define kvxDirectShowGraph_h

#include "kvxVideoCapture.h"

#include <memory>
#include <string>

namespace kvx
{
namespace directshow
{
class WindowsStillGrabberCallback;

// One video property as the camera keeps it.
struct VideoPropertyEntry
{
  int Property = 0;
  bool Supported = false;
  long Value = 0;
  long Minimum = 0;
  long Maximum = 0;
  long Step = 0;
};

struct VideoPropertyBlock
{
  VideoPropertyBlock();
  VideoPropertyEntry Entries[videocapture::NumberOfVideoProperties];
  bool RangesRead = false;
  // Reads value and range of every property once.
  void Read(videocapture::Device &device);
};

// The first device whose friendly name contains `desiredName` (every name
// contains the empty one) and that opens; null when none.
std::unique_ptr<videocapture::Device> FindDevice(char const *desiredName);

// The capability to ask for: the exact size when both desired values are
// above 0 (the last such wins), else the largest (strictly wider and taller
// than the one chosen so far). Only RGB24 with a video-info format counts.
// -1 when none.
int ChooseCapability(std::vector<videocapture::Capability> const &capabilities, int desiredWidth,
                     int desiredHeight);
// The image size asked with a format: the width rounded as the capture
// system expects, times the height and 3.
long FormatImageSize(int width, int height);

class CaptureGraphBase
{
public:
  virtual ~CaptureGraphBase() = default;
  // Stops streaming and releases the device.
  virtual void Teardown();

protected:
  std::unique_ptr<videocapture::Device> m_Device;
};

class WindowsGrabImageGraph : public CaptureGraphBase
{
public:
  WindowsGrabImageGraph(char const *desiredName, int desiredWidth, int desiredHeight,
                        WindowsStillGrabberCallback *callback);
  ~WindowsGrabImageGraph() override { Teardown(); }
  WindowsGrabImageGraph(WindowsGrabImageGraph const &) = delete;
  WindowsGrabImageGraph &operator=(WindowsGrabImageGraph const &) = delete;

  virtual videocapture::Result Build();
  void Teardown() override;

  bool IsRunning() const { return m_Running; }
  VideoPropertyBlock const &GetProperties() const { return m_Properties; }

protected:
  void SetupProperties();
  videocapture::Result SetFormat();

  VideoPropertyBlock m_Properties;
  bool m_Running = false;
  char const *m_DesiredName;
  int m_DesiredWidth;
  int m_DesiredHeight;
  WindowsStillGrabberCallback *m_Callback;
};
} // namespace directshow
} // namespace kvx

#endif
