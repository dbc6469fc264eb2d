// A display whose pictures are never shown: PushBytes keeps the desktop in
// memory, and reading the display back (what the screen-capture camera
// photographs) gives camera 0's picture as the system emulator predicts it
// from stored calibrations. It stands in for a rig that was calibrated once.
//
//   auto d = kvx::MakeNew<kvx::testing::EmulatedRigDisplay>();
//   d->CopyMonitors(*rig.Display);
//   d->SetDrawingArea(800, 600);             // the camera picture
//   d->SetCalibration(0, stored, 1);         // projector 0 shows monitor 1
//   kvx::ScreenCaptureCamera::SetDisplay(d.Get());
#ifndef kvxEmulatedRigDisplay_h
#define kvxEmulatedRigDisplay_h

#include "kvxEmulateCameraProjectorSystemFromData.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvx
{
namespace testing
{
class EmulatedRigDisplay : public MemoryDisplay
{
  kvxTypeMacro(EmulatedRigDisplay, MemoryDisplay);
  kvxNewMacro(EmulatedRigDisplay);

public:
  using Picture = Data2D<unsigned char, 3>;

  // The used monitors of the other display, at the same desktop places.
  void CopyMonitors(DisplayCoordinates const &other)
  {
    int const n = other.GetNumMonitorUsed();
    InitializeForAddingMonitors(n);
    int right = 0, bottom = 0;
    for (int m = 0; m < n; ++m)
    {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0, across = 0, down = 0;
      other.GetGlobalMonitorCoordinates(m, x0, y0, x1, y1);
      AddClusterMonitor(x0, y0, x1, y1, across, down);
      right = std::max(right, x1);
      bottom = std::max(bottom, y1);
    }
    m_Desktop = MakeNew<Picture>();
    m_Desktop->SetWidth(right);
    m_Desktop->SetHeight(bottom);
    m_Desktop->Allocate();
    m_Desktop->Zero();
  }

  // Stored calibrations, one per emulated projector, and the monitor each
  // one's picture comes from.
  void SetCalibrations(std::vector<ProjectorCalibrationBase *> const &calibrations,
                       std::vector<int> const &monitors)
  {
    m_Calibrations = calibrations;
    m_Monitors = monitors;
  }

  int Clear() override
  {
    MemoryDisplay::Clear();
    m_Desktop->Zero();
    return 0;
  }
  using MemoryDisplay::PushBytes;
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override
  {
    MemoryDisplay::PushBytes(x0, y0, x1, y1, pixels);
    auto part = MakeNew<Picture>();
    part->SetWidth(int(x1 - x0));
    part->SetHeight(int(y1 - y0));
    part->Allocate();
    std::memcpy(part->GetDataPointer(), pixels, size_t(x1 - x0) * (y1 - y0) * ColorDepth);
    m_Desktop->Paste(*part, int(x0), int(y0));
    return 0;
  }
  int PullBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override
  {
    auto emulator = MakeNew<EmulateCameraProjectorSystemFromData>();
    emulator->SetAllProjectorCalibration(int(m_Calibrations.size()), m_Calibrations.data());
    for (size_t p = 0; p < m_Monitors.size(); ++p)
    {
      auto input =
          SmartPointer<Picture>::Take(EmulateCameraProjectorSystemFromData::GetDisplaySubImage(
              this, m_Monitors[p], 0, 0, unsigned(m_Desktop->GetWidth()),
              unsigned(m_Desktop->GetHeight()), m_Desktop.Get()));
      emulator->SetProjectorInputImage(int(p), input.Get());
    }
    emulator->Update();
    Picture const *camera = emulator->GetOutputCameraImage(0);
    unsigned char *out = static_cast<unsigned char *>(pixels);
    unsigned const w = x1 - x0;
    for (unsigned y = y0; y < y1; ++y)
    {
      for (unsigned x = x0; x < x1; ++x)
      {
        bool const inside = camera && camera->GetDataPointer() && int(x) < camera->GetWidth() &&
                            int(y) < camera->GetHeight();
        for (int k = 0; k < ColorDepth; ++k)
        {
          out[ColorDepth * (size_t(y - y0) * w + (x - x0)) + k] =
              inside ? camera->GetPixel(int(x), int(y))[k] : 0;
        }
      }
    }
    return 0;
  }

protected:
  EmulatedRigDisplay() = default;
  ~EmulatedRigDisplay() override = default;

private:
  SmartPointer<Picture> m_Desktop = MakeNew<Picture>();
  std::vector<ProjectorCalibrationBase *> m_Calibrations;
  std::vector<int> m_Monitors;
};
} // namespace testing
} // namespace kvx

#endif
