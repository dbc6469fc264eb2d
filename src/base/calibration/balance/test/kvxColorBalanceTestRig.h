// Test support of the colour balance: a fake projector whose light follows
// its gains, a display that keeps each monitor's picture, a camera that
// photographs the monitors through a known shift per monitor (scaled per
// channel by the monitor's fake projector, in 8 or 16 bits), and a rig that
// wires projectors, calibration data, connectivity and cameras together.
//
//   kvx::testing::ColorBalanceRig rig(3, 1);   // three projectors in a row
//   auto b = rig.MakeBalancer();
//   EXPECT_EQ(b->BalanceColors(), 19);
#ifndef kvxColorBalanceTestRig_h
#define kvxColorBalanceTestRig_h

#include "kvxCamera.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxImageContainer.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorColorBalance3.h"
#include "kvxProjectorConnection.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
// A projector in memory. Gains are contrast: overall and per colour, each in
// its range; the light of channel ch is Drift[ch] x overall / 100 x
// min(gain, SaturateAbove) / 100. Steps past a range end are refused by the
// connection base. Every gain command is recorded.
class FakeGainProjector : public ProjectorConnection
{
public:
  kvxTypeMacro(FakeGainProjector, ProjectorConnection);
  kvxNewMacro(FakeGainProjector);

  int Gain[4] = {50, 50, 50, 50}; // overall, channels 0, 1, 2
  int Minimum[4] = {0, 0, 0, 0};
  int Maximum[4] = {100, 100, 100, 100};
  float Drift[3] = {1.0f, 1.0f, 1.0f};
  int SaturateAbove = 1000;
  int InitializeColorsResult = KVX_NOT_IMPLEMENTED;
  // The next this many gain reads fail with 1.
  int FailGetGain = 0;
  // The next this many colour initialisations fail with 1.
  int FailInitializeTimes = 0;
  // Values above these are refused although inside the range.
  int RefuseAbove[4] = {1 << 30, 1 << 30, 1 << 30, 1 << 30};

  void SetMaxGainStep(int s) { m_MaxGainStep = s; }
  float Light(int ch) const
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return Drift[ch] * float(Gain[0]) / 100.0f * float(std::min(Gain[ch + 1], SaturateAbove)) /
           100.0f;
  }
  std::vector<std::string> Calls() const
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Calls;
  }
  int CountCalls(std::string const &prefix) const
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return int(std::count_if(m_Calls.begin(), m_Calls.end(),
                             [&](std::string const &c)
                             { return c.compare(0, prefix.size(), prefix) == 0; }));
  }
  void ClearCalls()
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.clear();
  }

  void GetName(wchar_t *const name) override { name[0] = L'\0'; }
  int SetDefaults() override { return 0; }
  int InitializeProjectorColors() override
  {
    Record("InitializeProjectorColors");
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (FailInitializeTimes > 0)
    {
      --FailInitializeTimes;
      return 1;
    }
    return InitializeColorsResult;
  }
  int ShutterProjector() override { return 0; }
  int UnShutterProjector() override { return 0; }
  int LightBulbOn() override { return 0; }
  int LightBulbOff() override { return 0; }
  int IsLightBulbOn(int &on) override
  {
    Record("IsLightBulbOn");
    on = 1;
    return 0;
  }
  int SelectVideoInput(int) override { return 0; }
  int GetColorTemp(int const &, int &v) override
  {
    v = 0;
    return 0;
  }
  int SetColorTemp(int const &, int const &) override { return 0; }
  int GetColorTempRange(int const &, int &a, int &b) override
  {
    a = 0;
    b = 0;
    return 0;
  }
  int GetOverallContrast(int &v) override { return Read(-1, v); }
  int SetOverallContrast(int const &v) override { return Write(-1, v); }
  int GetOverallContrastRange(int &a, int &b) override { return Range(-1, a, b); }
  int GetPerColorContrast(int const &c, int &v) override { return Read(c, v); }
  int SetPerColorContrast(int const &c, int const &v) override { return Write(c, v); }
  int GetPerColorContrastRange(int const &c, int &a, int &b) override { return Range(c, a, b); }
  int GetOverallBrightness(int &v) override
  {
    v = 0;
    return 0;
  }
  int SetOverallBrightness(int const &) override { return 0; }
  int GetOverallBrightnessRange(int &a, int &b) override
  {
    a = 0;
    b = 0;
    return 0;
  }
  int GetPerColorBrightness(int const &, int &v) override
  {
    v = 0;
    return 0;
  }
  int SetPerColorBrightness(int const &, int const &) override { return 0; }
  int GetPerColorBrightnessRange(int const &, int &a, int &b) override
  {
    a = 0;
    b = 0;
    return 0;
  }

protected:
  FakeGainProjector() = default;

  void Record(std::string const &call)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.push_back(call);
  }
  int Read(int ch, int &v)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (FailGetGain > 0)
    {
      --FailGetGain;
      return 1;
    }
    v = Gain[ch + 1];
    return 0;
  }
  int Write(int ch, int v)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.push_back("SetGain " + std::to_string(ch) + " " + std::to_string(v));
    if (v < Minimum[ch + 1] || v > Maximum[ch + 1] || v > RefuseAbove[ch + 1])
    {
      return 1;
    }
    Gain[ch + 1] = v;
    return 0;
  }
  int Range(int ch, int &a, int &b)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    a = Minimum[ch + 1];
    b = Maximum[ch + 1];
    return 0;
  }

  mutable std::mutex m_Mutex;
  std::vector<std::string> m_Calls;
};

// A memory display that keeps every monitor's last picture.
class MonitorDisplay : public MemoryDisplay
{
  kvxTypeMacro(MonitorDisplay, MemoryDisplay);
  kvxNewMacro(MonitorDisplay);

public:
  int Order = 1;
  std::map<int, std::vector<unsigned char>> Monitors;

  int GetColorOrder() override { return Order; }
  int Clear() override
  {
    Monitors.clear();
    return MemoryDisplay::Clear();
  }
  using MemoryDisplay::PushBytes;
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels) override
  {
    MemoryDisplay::PushBytes(x0, y0, x1, y1, pixels);
    Monitors[monitor] = Pixels;
    return 0;
  }
};

// Photographs the monitors of a MonitorDisplay: monitor m's pixel (x, y)
// lands on camera pixel (x + Shift[m].x, y + Shift[m].y), times the light
// of its projector's channel and Sensitivity; overlapping light adds.
class ShiftCamera : public Camera
{
public:
  kvxTypeMacro(ShiftCamera, Camera);
  kvxNewMacro(ShiftCamera);

  MonitorDisplay *Display = nullptr;
  std::vector<FakeGainProjector *> Projectors;
  std::vector<int> Monitors;             // the monitors this camera sees
  std::vector<std::array<int, 2>> Shift; // per monitor of the display
  int MonitorWidth = 0;
  int MonitorHeight = 0;
  int Width = 0;
  int Height = 0;
  bool Sixteen = false;
  float Sensitivity = 2.0f;
  int Order = 1;
  int Updates = 0;

  // Exposure steps of 1.25 times, ten each way.
  int Level = 0;
  int IncreaseGain() override
  {
    if (Level >= 10)
    {
      return KVX_MAX_REACHED;
    }
    ++Level;
    return 0;
  }
  int DecreaseGain() override
  {
    if (Level <= -10)
    {
      return KVX_MIN_REACHED;
    }
    --Level;
    return 0;
  }
  int GetISOSpeed() override { return 100; }
  int SetISOSpeed(int) override { return 0; }
  int IncreaseISOSpeed() override { return 0; }
  int DecreaseISOSpeed() override { return 0; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Shift"; }
  int GetColorOrder() override { return Order; }
  int Update() override
  {
    ++Updates;
    std::vector<float> sum(size_t(Width) * Height * 3, 0.0f);
    for (int m : Monitors)
    {
      auto found = Display->Monitors.find(m);
      if (found == Display->Monitors.end())
      {
        continue;
      }
      std::vector<unsigned char> const &picture = found->second;
      float light[3];
      for (int c = 0; c < 3; ++c)
      {
        // The display's byte c is projector channel c (order 1).
        light[c] = Projectors[size_t(m)]->Light(c) * Sensitivity * std::pow(1.25f, float(Level));
      }
      for (int y = 0; y < MonitorHeight; ++y)
      {
        for (int x = 0; x < MonitorWidth; ++x)
        {
          int const cx = x + Shift[size_t(m)][0];
          int const cy = y + Shift[size_t(m)][1];
          if (cx < 0 || cy < 0 || cx >= Width || cy >= Height)
          {
            continue;
          }
          for (int c = 0; c < 3; ++c)
          {
            int const sample = Order == 2 ? 2 - c : c;
            sum[(size_t(cy) * Width + cx) * 3 + size_t(sample)] +=
                float(picture[(size_t(y) * MonitorWidth + x) * 3 + size_t(c)]) * light[c];
          }
        }
      }
    }
    ImageContainer *out = GetOutputImageContainer();
    out->Allocate(Sixteen ? ImageContainer::TriColor16bit : ImageContainer::TriColor8bit, Width,
                  Height);
    if (Sixteen)
    {
      unsigned short *p = out->GetTriColor16bitImageData()->GetDataPointer();
      for (size_t i = 0; i < sum.size(); ++i)
      {
        p[i] = (unsigned short)std::min(65535.0f, std::floor(sum[i] * 257.0f + 0.5f));
      }
    }
    else
    {
      unsigned char *p = out->GetTriColor8bitImageData()->GetDataPointer();
      for (size_t i = 0; i < sum.size(); ++i)
      {
        p[i] = (unsigned char)std::min(255.0f, std::floor(sum[i] + 0.5f));
      }
    }
    return 0;
  }

  // The camera pixels monitor m covers.
  SmartPointer<RunLengthEncodedImage<unsigned char>> Footprint(int m) const
  {
    auto picture = MakeNew<Data2D<unsigned char, 1>>();
    picture->SetWidth(Width);
    picture->SetHeight(Height);
    picture->Allocate();
    picture->Zero();
    for (int y = 0; y < MonitorHeight; ++y)
    {
      for (int x = 0; x < MonitorWidth; ++x)
      {
        int const cx = x + Shift[size_t(m)][0];
        int const cy = y + Shift[size_t(m)][1];
        if (cx >= 0 && cy >= 0 && cx < Width && cy < Height)
        {
          *picture->GetPixel(cx, cy) = 255;
        }
      }
    }
    auto rle = MakeNew<RunLengthEncodedImage<unsigned char>>();
    rle->Compress(*picture);
    return rle;
  }

protected:
  ShiftCamera() = default;
};

// A wall of columns x rows monitors of 160 x 120 pixels, each lit by one fake
// projector, photographed by cameras that each see a given set of monitors
// shifted so that neighbours overlap by `Overlap` camera pixels.
struct ColorBalanceRig
{
  static constexpr int MonitorWidth = 160;
  static constexpr int MonitorHeight = 120;
  static constexpr int Overlap = 20;

  int Columns;
  int Rows;
  int Count;
  SmartPointer<MonitorDisplay> Display = MakeNew<MonitorDisplay>();
  SmartPointer<CameraGroup> Group = MakeNew<CameraGroup>();
  SmartPointer<ConnectivityGraphMxN> Graph = MakeNew<ConnectivityGraphMxN>();
  std::vector<SmartPointer<FakeGainProjector>> Projectors;
  std::vector<SmartPointer<ProjectorCalibrationBase>> Calibrations;
  std::vector<SmartPointer<ShiftCamera>> Cameras;

  // seen[c]: the monitors camera c sees (all of them for one camera when
  // empty). Settings give the graph its rows and columns before this.
  ColorBalanceRig(int columns, int rows, std::vector<std::vector<int>> seen = {},
                  bool sixteen = false)
      : Columns(columns), Rows(rows), Count(columns * rows)
  {
    Display->InitializeForAddingMonitors(Count);
    for (int m = 0; m < Count; ++m)
    {
      int across = 0;
      int down = 0;
      int const x = (m % columns) * MonitorWidth;
      int const y = (m / columns) * MonitorHeight;
      Display->AddClusterMonitor(x, y, x + MonitorWidth, y + MonitorHeight, across, down);
      Projectors.push_back(MakeNew<FakeGainProjector>());
    }
    if (seen.empty())
    {
      std::vector<int> all;
      for (int m = 0; m < Count; ++m)
      {
        all.push_back(m);
      }
      seen.push_back(all);
    }
    auto list = MakeNew<DataArrayOfObjects<Camera>>();
    list->SetNumElements(unsigned(seen.size()));
    list->Allocate();
    for (size_t c = 0; c < seen.size(); ++c)
    {
      auto camera = MakeNew<ShiftCamera>();
      camera->Display = Display.Get();
      camera->Monitors = seen[c];
      camera->MonitorWidth = MonitorWidth;
      camera->MonitorHeight = MonitorHeight;
      camera->Sixteen = sixteen;
      camera->Width = 10 + columns * (MonitorWidth - Overlap) + Overlap + 10;
      camera->Height = 10 + rows * (MonitorHeight - Overlap) + Overlap + 10;
      for (int m = 0; m < Count; ++m)
      {
        camera->Projectors.push_back(Projectors[size_t(m)].Get());
        camera->Shift.push_back({10 + (m % columns) * (MonitorWidth - Overlap),
                                 10 + (m / columns) * (MonitorHeight - Overlap)});
      }
      list->SetElement(unsigned(c), camera.Get());
      Cameras.push_back(camera);
    }
    Group->SetCameras(list.Get());
    for (int m = 0; m < Count; ++m)
    {
      Calibrations.push_back(MakeCalibration(m));
    }
    auto region = MakeNew<ScreenRegion>();
    region->SetScreenType(ScreenRegion::Flat);
    Graph->SetScreenRegion(region.Get());
  }

  SmartPointer<ProjectorCalibrationBase> MakeCalibration(int m) const
  {
    auto calibration = MakeNew<ProjectorCalibrationBase>();
    calibration->SetProjectorNum(m);
    calibration->SetDisplay(Display.Get());
    auto info = MakeNew<DataArray<CameraCollectedInfo>>();
    info->SetNumElements(unsigned(Cameras.size()));
    info->Allocate();
    int left = 0, top = 0, right = 0, bottom = 0;
    Display->GetGlobalMonitorCoordinates(m, left, top, right, bottom);
    auto mesh = MakeNew<RectilinearConnectivityTriangleMesh>();
    mesh->SetNumx(2);
    mesh->SetNumy(2);
    mesh->SetNumPoints(4);
    mesh->SetNumTriangles(2);
    mesh->Allocate();
    for (int j = 0; j < 2; ++j)
    {
      for (int i = 0; i < 2; ++i)
      {
        mesh->AddPoint(j * 2 + i, float(left + i * MonitorWidth), float(top + j * MonitorHeight));
      }
    }
    mesh->FillInTriangles();
    calibration->SetInputSpaceMesh(mesh.Get());
    calibration->AllocateCameraSpaceCorrespondences(int(Cameras.size()));
    for (size_t c = 0; c < Cameras.size(); ++c)
    {
      ShiftCamera const &camera = *Cameras[c];
      if (std::find(camera.Monitors.begin(), camera.Monitors.end(), m) == camera.Monitors.end())
      {
        continue;
      }
      (*info)[unsigned(c)].SetCompressedBrightImage(camera.Footprint(m).Get());
      auto points = MakeNew<DataArray<Vector2>>();
      points->SetNumElements(4);
      points->Allocate();
      for (int k = 0; k < 4; ++k)
      {
        Vector2 const p = mesh->GetPoint(k);
        (*points)[unsigned(k)] = Vector2(p.Getx() - float(left) + float(camera.Shift[size_t(m)][0]),
                                         p.Gety() - float(top) + float(camera.Shift[size_t(m)][1]));
      }
      calibration->SetCameraSpaceCorrespondences(int(c), points.Get());
    }
    calibration->SetCameraDeterminedInfo(info.Get());
    return calibration;
  }

  // A balancer set up as calibration control sets one up.
  template <class TBalancer = ProjectorColorBalance3>
  SmartPointer<TBalancer> MakeBalancer(int layer = 0)
  {
    Graph->FormAdjacencyArray();
    auto balancer = MakeNew<TBalancer>();
    std::vector<ProjectorConnection *> connections;
    std::vector<ProjectorCalibrationBase *> calibrations;
    for (int m = 0; m < Count; ++m)
    {
      connections.push_back(Projectors[size_t(m)].Get());
      calibrations.push_back(Calibrations[size_t(m)].Get());
    }
    balancer->SetConnectivityGraph(Graph.Get());
    balancer->SetLayerToCalibrate(layer);
    balancer->SetAllProjectors(Count, connections.data(), calibrations.data());
    balancer->ClassInitialize();
    balancer->SetDisplay(Display.Get());
    balancer->SetCameraGroup(Group.Get());
    balancer->SetOverlapFractionX(0.2f);
    balancer->SetOverlapFractionY(0.0f);
    return balancer;
  }
};
} // namespace testing
} // namespace kvx

#endif
