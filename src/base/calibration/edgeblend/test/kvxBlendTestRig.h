// Test support of the photographic corrections: a row of monitors kept in
// memory whose LoadTexture draws a white texture through the test displays'
// mesh, texture coordinates and alphas (what the test-display writer left),
// with an optional brightness fall-off per projector; a camera that adds the
// monitors' pictures through a known shift per monitor, without wrap-round,
// in 8 or 16 bits (the colour balance's camera); and a rig that wires the
// two to calibration objects, a texture mesh and the main writer.
//
//   kvx::testing::BlendRig rig(2);
//   auto writer = rig.MakeWriter([](int p, float u) { return ...; });
#ifndef kvxBlendTestRig_h
#define kvxBlendTestRig_h

#include "kvxCamera.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxCameraToScreenWarp.h"
#include "kvxColorBalanceTestRig.h"
#include "kvxCreateTestDisplayWarping.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxImageContainer.h"
#include "kvxInterpolateTriLinear.h"
#include "kvxMeshInterpolateImage.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectangle.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"
#include "kvxTestDisplayData.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
// Monitors side by side that keep their last picture; textures are drawn
// white through the class-wide mesh of kvx::TestDisplayData.
class BlendDisplay : public MonitorDisplay
{
  kvxTypeMacro(BlendDisplay, MonitorDisplay);
  kvxNewMacro(BlendDisplay);

public:
  typedef Data2D<unsigned char, 3> Rgb;
  std::vector<std::string> Textures;
  int Resets = 0;
  // The brightness fall-off of projector m at its pixel (x, y): what it
  // shows is dimmed so, as a lamp and lens would.
  std::function<float(int, int, int)> Falloff;

  using MonitorDisplay::PushBytes;
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels) override
  {
    MonitorDisplay::PushBytes(monitor, x0, y0, x1, y1, pixels);
    Dim(monitor, int(x1 - x0));
    return 0;
  }
  void ResetWarping() override { ++Resets; }
  int LoadTexture(char const *const file) override
  {
    Textures.push_back(file);
    TriangleMesh *mesh = TestDisplayData::m_CalibrationMesh;
    DataArray<Vector2> *tuv = TestDisplayData::m_Tuv;
    if (!mesh || !tuv)
    {
      return 0;
    }
    // The texture's content stands for the file: plain white.
    int const side = 16;
    auto white = MakeNew<Rgb>();
    white->SetWidth(side);
    white->SetHeight(side);
    white->Allocate();
    std::fill_n(white->GetDataPointer(), side * side * 3, (unsigned char)255);
    auto positions = MakeNew<DataArray<Vector2>>();
    positions->SetNumElements(tuv->GetNumElements());
    positions->Allocate();
    for (unsigned k = 0; k < tuv->GetNumElements(); ++k)
    {
      (*positions)[k] =
          Vector2((*tuv)[k].Getx() * float(side - 1), (*tuv)[k].Gety() * float(side - 1));
    }
    for (int m = 0; m < GetNumMonitorUsed(); ++m)
    {
      int left = 0, top = 0, right = 0, bottom = 0;
      GetGlobalMonitorCoordinates(m, left, top, right, bottom);
      auto draw = MakeNew<MeshInterpolateImage<Rgb, Rgb, InterpolateTriLinear<Rgb>>>();
      draw->SetInput(white.Get());
      draw->SetTriMesh(mesh);
      draw->SetCorrespondences(positions.Get());
      if (TestDisplayData::m_Alpha)
      {
        draw->SetAlpha(TestDisplayData::m_Alpha);
      }
      draw->SetOutputImageSize(right - left, bottom - top);
      draw->SetOutputOriginX(left);
      draw->SetOutputOriginY(top);
      draw->SetClearOutput(1);
      draw->Update();
      Rgb const *out = draw->GetOutput();
      Monitors[m].assign(out->GetDataPointer(),
                         out->GetDataPointer() + size_t(right - left) * (bottom - top) * 3);
      Dim(m, right - left);
    }
    return 0;
  }

private:
  void Dim(int m, int width)
  {
    std::vector<unsigned char> &p = Monitors[m];
    for (size_t i = 0; Falloff && width > 0 && i < p.size(); ++i)
    {
      int const pixel = int(i / 3);
      float const f = Falloff(m, pixel % width, pixel / width);
      p[i] = (unsigned char)std::clamp(std::floor(float(p[i]) * f + 0.5f), 0.0f, 255.0f);
    }
  }
};

// Photographs a BlendDisplay as the colour balance's camera does (its shifts,
// exposure steps and footprints, overlapping light adding up to the top of
// the sample range) with every projector at full gain, in 16 bits when the
// cameras are asked for them.
class BlendCamera : public ShiftCamera
{
public:
  kvxTypeMacro(BlendCamera, ShiftCamera);
  kvxNewMacro(BlendCamera);

  // Pictures of one 8-bit channel instead.
  bool Monochrome = false;
  // The next this many pictures fail with 1.
  int FailUpdates = 0;

  int Update() override
  {
    if (FailUpdates > 0)
    {
      --FailUpdates;
      ++Updates;
      return KVX_FAILURE;
    }
    Sixteen = GetDesired16bit() != 0;
    int const err = ShiftCamera::Update();
    if (Monochrome)
    {
      GetOutputImageContainer()->Allocate(ImageContainer::Monochrome8bit, Width, Height);
      GetOutputImageContainer()->GetMonochrome8bitImageData()->Zero();
    }
    return err;
  }

protected:
  BlendCamera() = default;
};

// A row of Count monitors of MonitorWidth x MonitorHeight pixels; in the
// camera neighbours overlap by Overlap pixels, with a margin of 10. Screen
// space is camera space (the warp is the identity matrix keystone), and the
// screen rectangle spans the lit camera pixels.
struct BlendRig
{
  static constexpr int MonitorWidth = 200;
  static constexpr int MonitorHeight = 60;
  static constexpr int Overlap = 100;
  static constexpr int Margin = 10;

  int Count;
  SmartPointer<BlendDisplay> Display = MakeNew<BlendDisplay>();
  SmartPointer<CameraGroup> Group = MakeNew<CameraGroup>();
  SmartPointer<BlendCamera> Camera = MakeNew<BlendCamera>();
  SmartPointer<CameraToScreenWarp> Warp = MakeNew<CameraToScreenWarp>();
  // At full gain: the camera sees what the monitors show.
  std::vector<SmartPointer<FakeGainProjector>> Projectors;
  std::vector<SmartPointer<ProjectorCalibrationBase>> Calibrations;
  Rectangle Screen;

  explicit BlendRig(int count) : Count(count)
  {
    Display->InitializeForAddingMonitors(count);
    for (int m = 0; m < count; ++m)
    {
      int across = 0;
      int down = 0;
      Display->AddClusterMonitor(m * MonitorWidth, 0, (m + 1) * MonitorWidth, MonitorHeight, across,
                                 down);
    }
    Camera->Display = Display.Get();
    Camera->Sensitivity = 1.0f;
    for (int m = 0; m < count; ++m)
    {
      auto projector = MakeNew<FakeGainProjector>();
      std::fill_n(projector->Gain, 4, 100);
      Projectors.push_back(projector);
      Camera->Projectors.push_back(projector.Get());
      Camera->Monitors.push_back(m);
    }
    Camera->MonitorWidth = MonitorWidth;
    Camera->MonitorHeight = MonitorHeight;
    Camera->Width = 2 * Margin + count * (MonitorWidth - Overlap) + Overlap;
    Camera->Height = 2 * Margin + MonitorHeight;
    for (int m = 0; m < count; ++m)
    {
      Camera->Shift.push_back({CameraX(m, 0), Margin});
    }
    auto list = MakeNew<DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(1);
    list->Allocate();
    list->SetElement(0, Camera.Get());
    Group->SetCameras(list.Get());
    auto identity = MakeNew<GeneralizedMatrixKeystoneWarp>();
    identity->SetCenterX(0);
    identity->SetCenterY(0);
    identity->SetParameters(1, 0, 0, 1, 0, 0, 0, 0, 1);
    Warp->SetWarp(CameraToScreenWarp::WarpGeneralizedMatrixKeystone, identity.Get());
    Screen = Rectangle(float(Margin), float(Margin), float(Camera->Width - Margin - 1),
                       float(Margin + MonitorHeight - 1));
    for (int m = 0; m < count; ++m)
    {
      auto calibration = MakeNew<ProjectorCalibrationBase>();
      Describe(calibration.Get(), m);
      Calibrations.push_back(calibration);
    }
  }

  // Gives a calibration object what measuring projector m would have left:
  // display, cameras, its bright region and its monitor's corners in the
  // camera.
  void Describe(ProjectorCalibrationBase *calibration, int m) const
  {
    calibration->SetProjectorNum(m);
    calibration->SetDisplay(Display.Get());
    calibration->SetCameraGroup(Group.Get());
    auto info = MakeNew<DataArray<CameraCollectedInfo>>();
    info->SetNumElements(1);
    info->Allocate();
    (*info)[0].SetCompressedBrightImage(Camera->Footprint(m).Get());
    calibration->SetCameraDeterminedInfo(info.Get());
    auto mesh = MakeNew<RectilinearConnectivityTriangleMesh>();
    mesh->SetNumx(2);
    mesh->SetNumy(2);
    mesh->SetNumPoints(4);
    mesh->SetNumTriangles(2);
    mesh->Allocate();
    auto points = MakeNew<DataArray<Vector2>>();
    points->SetNumElements(4);
    points->Allocate();
    for (int j = 0; j < 2; ++j)
    {
      for (int i = 0; i < 2; ++i)
      {
        float const x = float(i * MonitorWidth);
        float const y = float(j * MonitorHeight);
        mesh->AddPoint(j * 2 + i, float(m * MonitorWidth) + x, y);
        (*points)[unsigned(j * 2 + i)] =
            Vector2(x + float(Camera->Shift[size_t(m)][0]), y + float(Camera->Shift[size_t(m)][1]));
      }
    }
    mesh->FillInTriangles();
    calibration->SetInputSpaceMesh(mesh.Get());
    calibration->AllocateCameraSpaceCorrespondences(1);
    calibration->SetCameraSpaceCorrespondences(0, points.Get());
  }

  // The camera column of monitor m's column x.
  static int CameraX(int m, int x) { return Margin + m * (MonitorWidth - Overlap) + x; }

  std::vector<ProjectorCalibrationBase *> CalibrationPointers() const
  {
    std::vector<ProjectorCalibrationBase *> all;
    for (auto const &c : Calibrations)
    {
      all.push_back(c.Get());
    }
    return all;
  }

  // The camera (screen) point of texture point (u, v).
  Vector2 ScreenPoint(Vector2 const &uv) const
  {
    return Vector2(Screen.GetMinX() + uv.Getx() * (Screen.GetMaxX() - Screen.GetMinX()),
                   Screen.GetMinY() + uv.Gety() * (Screen.GetMaxY() - Screen.GetMinY()));
  }

  // A test-display writer over a texture mesh of nu x nv points; projector
  // p draws the triangles with a corner on its monitor (the rest of such a
  // triangle is cut off at the monitor's border), with alpha(p, camera x)
  // at each point.
  SmartPointer<CreateTestDisplayWarping> MakeWriter(std::function<float(int, float)> alpha,
                                                    int nu = 41, int nv = 5) const
  {
    auto mesh = MakeNew<TriangleMesh>();
    mesh->SetNumPoints(nu * nv);
    mesh->SetNumTriangles(2 * (nu - 1) * (nv - 1));
    mesh->Allocate();
    for (int j = 0; j < nv; ++j)
    {
      for (int i = 0; i < nu; ++i)
      {
        mesh->AddPoint(j * nu + i, float(i) / float(nu - 1), float(j) / float(nv - 1));
      }
    }
    int t = 0;
    for (int j = 0; j + 1 < nv; ++j)
    {
      for (int i = 0; i + 1 < nu; ++i)
      {
        int const a = j * nu + i;
        mesh->AddTriangle(t++, a, a + 1, a + nu);
        mesh->AddTriangle(t++, a + 1, a + nu + 1, a + nu);
      }
    }
    auto writer = MakeNew<CreateTestDisplayWarping>();
    writer->SetNumInputTriangleMesh(Count);
    writer->Allocate();
    writer->SetTextureMapTriMesh(mesh.Get());
    writer->SetDisplay(Display.Get());
    int const P = nu * nv;
    for (int p = 0; p < Count; ++p)
    {
      auto input = MakeNew<DataArray<Vector2>>();
      auto alphas = MakeNew<DataArray<float>>();
      auto negator = MakeNew<DataArray<unsigned char>>();
      input->SetNumElements(unsigned(P));
      alphas->SetNumElements(unsigned(P));
      negator->SetNumElements(unsigned(mesh->GetNumTriangles()));
      input->Allocate();
      alphas->Allocate();
      negator->Allocate();
      std::vector<bool> on(static_cast<size_t>(P));
      for (int k = 0; k < P; ++k)
      {
        Vector2 const s = ScreenPoint(mesh->GetPoint(k));
        float const x = s.Getx() - float(Camera->Shift[size_t(p)][0]);
        float const y = s.Gety() - float(Camera->Shift[size_t(p)][1]);
        on[size_t(k)] = x >= 0.0f && x <= float(MonitorWidth - 1);
        // Half a pixel on: the writer takes it off again for pixel centres.
        (*input)[unsigned(k)] = Vector2(float(p * MonitorWidth) + x + 0.5f, y + 0.5f);
        (*alphas)[unsigned(k)] = alpha(p, s.Getx());
      }
      for (int tri = 0; tri < mesh->GetNumTriangles(); ++tri)
      {
        int c[3];
        mesh->GetTriangleVerticiesInArray(tri, c);
        (*negator)[unsigned(tri)] =
            on[size_t(c[0])] || on[size_t(c[1])] || on[size_t(c[2])] ? 0 : 1;
      }
      writer->SetInputSpaceCorrespondences(p, input.Get());
      writer->SetTriangleMeshAlphas(p, alphas.Get());
      writer->SetTriangleNegator(p, negator.Get());
    }
    return writer;
  }

  // The ideal linear cross-fade of projector p at camera column x.
  float IdealAlpha(int p, float x) const
  {
    float a = 1.0f;
    if (p > 0)
    {
      float const start = float(CameraX(p, 0));
      a = std::min(a, (x - start) / float(Overlap - 1));
    }
    if (p + 1 < Count)
    {
      float const end = float(CameraX(p, MonitorWidth - 1));
      a = std::min(a, (end - x) / float(Overlap - 1));
    }
    return std::clamp(a, 0.0f, 1.0f);
  }
};
} // namespace testing
} // namespace kvx

#endif
