// The simulator coupled to the calibration, for end-to-end tests on a
// modelled scene of known truth: projectors side by side on one display,
// each showing what the display is given for its monitor, and cameras whose
// pictures the simulator renders. The truth is the simulator's own mapping
// through the pixels it cached for the screen mesh.
//
//   kvx::testing::SimulatedInstallation rig(sim, projectors, 320, 240);
//   manager->Initialize(rig.Group, rig.Display);   // measure as usual
//   auto pixel = rig.Truth->CameraPixel(projector, camera, projectorPixel);
#ifndef kvxSimulatedInstallation_h
#define kvxSimulatedInstallation_h

#include "kvxCameraGroup.h"
#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxErrorCode.h"
#include "kvxImageContainer.h"
#include "kvxMemoryDisplay.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSimulatorEngine.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace kvx
{
namespace testing
{
// A simulator that answers where it carries a projector pixel into a camera.
class SimulatorTruth : public SimulatorEngine
{
public:
  static SimulatorTruth *New() { return new SimulatorTruth; }

  // The camera pixel of projector pixel p through the mesh triangle holding
  // p in the projector's picture (barycentric in the cached pixels); none
  // where no triangle seen whole by both holds it.
  std::optional<Vector2> CameraPixel(int projector, int camera, Vector2 const &p) const
  {
    TriangleMesh const *mesh = m_Screen->m_Mesh;
    Vector2 const *pc = m_ProjectorPixelCaches[projector]->GetDataPointer();
    Vector2 const *cc = m_CameraPixelCaches[camera]->GetDataPointer();
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
    {
      int v[3];
      mesh->GetTriangleVerticiesInArray(t, v);
      bool seen = true;
      for (int k : v)
      {
        seen = seen && pc[k].Getx() >= 0 && pc[k].Gety() >= 0 && cc[k].Getx() >= 0 &&
               cc[k].Gety() >= 0;
      }
      if (!seen)
      {
        continue;
      }
      double const x0 = pc[v[0]].Getx(), y0 = pc[v[0]].Gety();
      double const ax = pc[v[1]].Getx() - x0, ay = pc[v[1]].Gety() - y0;
      double const bx = pc[v[2]].Getx() - x0, by = pc[v[2]].Gety() - y0;
      double const det = ax * by - ay * bx;
      if (std::abs(det) < 1e-12)
      {
        continue;
      }
      double const px = p.Getx() - x0, py = p.Gety() - y0;
      double const w1 = (px * by - py * bx) / det;
      double const w2 = (ax * py - ay * px) / det;
      double const w0 = 1 - w1 - w2;
      double const e = 1e-6;
      if (w0 < -e || w1 < -e || w2 < -e)
      {
        continue;
      }
      return Vector2(float(w0 * cc[v[0]].Getx() + w1 * cc[v[1]].Getx() + w2 * cc[v[2]].Getx()),
                     float(w0 * cc[v[0]].Gety() + w1 * cc[v[1]].Gety() + w2 * cc[v[2]].Gety()));
    }
    return std::nullopt;
  }

protected:
  SimulatorTruth() = default;
};

// A projector or camera of the scene: a pin-hole at the position looking
// along the view (up is +y), with a black picture of its size.
inline SmartPointer<SimulatorOpticalObject>
MakeOpticalObject(Vector3 const &position, Vector3 const &view, int width, int height, double focal)
{
  auto o = MakeNew<SimulatorOpticalObject>();
  o->m_Width = width;
  o->m_Height = height;
  auto b = MakeNew<CreatePinHoleProjectionFromPosition>();
  b->GetProjection()->SetFocalLengthInPixels(focal);
  b->GetProjection()->SetCameraCenterFromCameraSize(width, height);
  b->SetPosition(position);
  b->SetViewDirection(view);
  b->SetUpDirection(Vector3(0, 1, 0));
  b->ComputeRotation();
  b->ComputeTranslation();
  o->SetProjection(b->GetProjection());
  auto picture = MakeNew<Data2D<unsigned char, 3>>();
  picture->SetWidth(width);
  picture->SetHeight(height);
  EXPECT_EQ(picture->Allocate(), 0);
  picture->Zero();
  o->SetPicture(picture);
  return o;
}

// Monitors of one size side by side; each monitor's picture is what its
// projector shows.
class SimulatedDisplay : public MemoryDisplay
{
public:
  static SimulatedDisplay *New() { return new SimulatedDisplay; }
  std::vector<SimulatorOpticalObject *> Projectors;
  int MonitorWidth = 0;
  int MonitorHeight = 0;

  int Clear() override
  {
    for (auto *p : Projectors)
    {
      p->m_Picture->Zero();
      p->m_PictureChanged = 1;
    }
    return MemoryDisplay::Clear();
  }
  using MemoryDisplay::PushBytes;
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override
  {
    MemoryDisplay::PushBytes(x0, y0, x1, y1, pixels);
    auto const *in = static_cast<unsigned char const *>(pixels);
    unsigned const w = x1 - x0;
    for (unsigned y = y0; y < y1; ++y)
    {
      for (unsigned x = x0; x < x1; ++x)
      {
        int const k = int(x) / MonitorWidth;
        if (k >= int(Projectors.size()) || int(y) >= MonitorHeight)
        {
          continue;
        }
        unsigned char *d =
            Projectors[size_t(k)]->m_Picture->GetPixel(int(x) % MonitorWidth, int(y));
        std::memcpy(d, in + 3 * (size_t(y - y0) * w + (x - x0)), 3);
        Projectors[size_t(k)]->m_PictureChanged = 1;
      }
    }
    return 0;
  }
};

// A camera whose picture the simulator renders when it is taken.
class SimulatedCamera : public ScreenCaptureCamera
{
public:
  static SimulatedCamera *New() { return new SimulatedCamera; }
  SimulatorEngine *Sim = nullptr;
  int Index = 0;
  int Update() override
  {
    Sim->TakePicture();
    Data2D<unsigned char, 3> const *rendered = Sim->GetCamera(Index)->m_Picture;
    auto copy = MakeNew<Data2D<unsigned char, 3>>();
    copy->SetWidth(rendered->GetWidth());
    copy->SetHeight(rendered->GetHeight());
    if (copy->Allocate())
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    std::memcpy(copy->GetDataPointer(), rendered->GetDataPointer(),
                size_t(rendered->GetWidth()) * size_t(rendered->GetHeight()) * 3);
    GetOutputImageContainer()->SetImageData(copy.Get());
    return 0;
  }
  std::wstring GetActualCameraName() override { return L"SimulatedCamera"; }
};

// The display and the camera group of a simulator whose projectors and
// cameras were added already: monitor k (k · width from the left) shows
// projector k; camera c of the group renders the simulator's camera c.
struct SimulatedInstallation
{
  SmartPointer<SimulatedDisplay> Display;
  SmartPointer<CameraGroup> Group = MakeNew<CameraGroup>();
  std::vector<SmartPointer<SimulatedCamera>> Cameras;

  SimulatedInstallation(SimulatorEngine *sim,
                        std::vector<SmartPointer<SimulatorOpticalObject>> const &projectors,
                        int width, int height)
      : Display(SmartPointer<SimulatedDisplay>::Take(SimulatedDisplay::New()))
  {
    int const n = int(projectors.size());
    for (auto const &p : projectors)
    {
      Display->Projectors.push_back(p.Get());
    }
    Display->MonitorWidth = width;
    Display->MonitorHeight = height;
    Display->SetInputTexture(width, height);
    Display->SetDrawingArea(unsigned(width * n), unsigned(height));
    Display->SetShowInitialLineImage(0);
    Display->InitializeForAddingMonitors(n);
    for (int i = 0; i < n; ++i)
    {
      int across = 0;
      int down = 0;
      Display->AddClusterMonitor(i * width, 0, (i + 1) * width, height, across, down);
    }
    auto list = MakeNew<DataArrayOfObjects<Camera>>();
    list->SetNumElements(unsigned(sim->GetNumCameras()));
    EXPECT_EQ(list->Allocate(), 0);
    for (int c = 0; c < sim->GetNumCameras(); ++c)
    {
      Cameras.push_back(SmartPointer<SimulatedCamera>::Take(SimulatedCamera::New()));
      Cameras.back()->Sim = sim;
      Cameras.back()->Index = c;
      list->SetElement(unsigned(c), Cameras.back().Get());
    }
    Group->SetCameras(list.Get());
  }
};
} // namespace testing
} // namespace kvx

#endif
