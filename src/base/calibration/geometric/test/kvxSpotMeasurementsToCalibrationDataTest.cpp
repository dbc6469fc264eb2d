#include "kvxSpotMeasurementsToCalibrationData.h"

#include "kvxCamera.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxDirectoryInitializer.h"
#include "kvxImageContainer.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRadialLensWarp.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxTestSupport.h"
#include "kvxWindowsReadImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using kvx::MakeNew;
using kvx::ProjectorCalibrationBase;
using kvx::SmartPointer;
using kvx::SpotMeasurementsToCalibrationData;
using kvx::Vector2;

namespace
{
class LensCamera : public kvx::Camera
{
public:
  kvxTypeMacro(LensCamera, kvx::Camera);
  kvxNewMacro(LensCamera);
  int IncreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int DecreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int GetISOSpeed() override { return 100; }
  int SetISOSpeed(int) override { return 0; }
  int IncreaseISOSpeed() override { return 0; }
  int DecreaseISOSpeed() override { return 0; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Lens"; }
  int GetColorOrder() override { return 2; }
  int Update() override { return 0; }
  void SetFocalLength(float f) { m_FocalLengthInPixels = f; }

protected:
  LensCamera() = default;
};

// One 1024 x 768 monitor, two cameras (the first with a lens model when
// asked), a projector measured on a 4 x 3 grid by camera 0 only.
struct MeasuredProjector
{
  SmartPointer<kvx::testing::MemoryDisplay> Display = MakeNew<kvx::testing::MemoryDisplay>();
  SmartPointer<kvx::CameraGroup> Cameras = MakeNew<kvx::CameraGroup>();
  SmartPointer<ProjectorCalibrationBase> Calibration = MakeNew<ProjectorCalibrationBase>();
  SmartPointer<kvx::RectilinearGrid> Grid = MakeNew<kvx::RectilinearGrid>();

  explicit MeasuredProjector(bool lens)
  {
    Display->InitializeForAddingMonitors(1);
    int across = 0, down = 0;
    Display->AddClusterMonitor(0, 0, 1024, 768, across, down);
    Display->SetDrawingArea(1024u, 768u);
    auto list = MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(2);
    list->Allocate();
    for (unsigned i = 0; i < 2; ++i)
    {
      auto camera = MakeNew<LensCamera>();
      camera->SetFocalLength(1000.0f + float(i));
      if (lens && i == 0)
      {
        auto warp = MakeNew<kvx::RadialLensWarp>();
        double const parameters[6] = {320, 240, 0, 0, 0, 0};
        warp->SetParameters(parameters);
        camera->SetCameraCalibration(warp.Get());
      }
      list->SetElement(i, camera.Get());
    }
    Cameras->SetCameras(list.Get());

    Grid->SetOffsetx(100);
    Grid->SetOffsety(100);
    Grid->SetSpacex(400);
    Grid->SetSpacey(250);
    Grid->SetNumx(4);
    Grid->SetNumy(3);
    Calibration->SetProjectorInputSpaceGrid(Grid.Get());
    Calibration->SetProjectorNum(0);

    auto info = MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
    info->SetNumElements(2);
    info->Allocate();
    (*info)[0].SetCompressedBrightImage(MakeNew<kvx::RunLengthEncodedImage<unsigned char>>().Get());
    auto points = MakeNew<kvx::DataArray<Vector2>>();
    points->SetNumElements(12);
    points->Allocate();
    auto weights = MakeNew<kvx::DataArray<float>>();
    weights->SetNumElements(12);
    weights->Allocate();
    weights->Fill(400.0f);
    for (int j = 0; j < 3; ++j)
    {
      for (int i = 0; i < 4; ++i)
      {
        (*points)[j * 4 + i] = Vector2(0.25f * (100 + 400 * i) + 20, 0.25f * (100 + 250 * j) + 30);
      }
    }
    (*info)[0].SetGridMeasurements(points.Get());
    (*info)[0].SetMeasurementConfidences(weights.Get());
    Calibration->SetCameraDeterminedInfo(info.Get());
  }

  void Run(int smoothType, bool keep = true, int margin = 0, int marginOnScreen = -1,
           bool onScreen = false)
  {
    auto convert = MakeNew<SpotMeasurementsToCalibrationData>();
    convert->SetFrameMargin(margin);
    convert->SetFrameMarginOnScreen(marginOnScreen);
    convert->SetContinuedOnScreen(onScreen);
    convert->SetDisplay(Display.Get());
    convert->SetCameraGroup(Cameras.Get());
    ProjectorCalibrationBase *all[1] = {Calibration.Get()};
    convert->SetAllProjectorCalibration(1, all);
    convert->SetSmoothType(smoothType);
    convert->SetKeepRawData(keep);
    EXPECT_EQ(convert->Update(), 0);
  }
};

TEST(SpotMeasurementsToCalibrationData, SmoothTypeOneStartsUntilTheSettingsAreRead)
{
  kvx::testing::ScratchInstallation install;
  auto convert = MakeNew<SpotMeasurementsToCalibrationData>();
  EXPECT_EQ(convert->GetSmoothType(), 1);
  convert->ClassInitialize();
  EXPECT_EQ(convert->GetSmoothType(), 0);
}

TEST(SpotMeasurementsToCalibrationData, UnsmoothedSpotsReachTheMonitorEdgesForTheSeeingCamera)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  MeasuredProjector s(false);
  testing::internal::CaptureStdout();
  s.Run(2, false);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("m_SmoothType = 2"), std::string::npos);

  ProjectorCalibrationBase *c = s.Calibration.Get();
  ASSERT_NE(c->GetCameraSpaceCorrespondences(0), nullptr);
  EXPECT_EQ(c->GetCameraSpaceCorrespondences(0)->GetNumElements(), 6u * 5u);
  EXPECT_EQ(c->GetCameraSpaceCorrespondences(1), nullptr);
  EXPECT_EQ(c->GetFocalLengthInPixels(1), 1001.0f);
  EXPECT_EQ(c->GetRadialLensWarp(0), nullptr);
  EXPECT_EQ(c->GetCorrespondenceState(), kvx::ProjectorCalibrationData::Raw);
  kvx::Rectangle const range = c->GetInputSpaceRange();
  EXPECT_EQ(range.GetMinX(), -0.5f);
  EXPECT_EQ(range.GetMinY(), -0.5f);
  EXPECT_EQ(range.GetMaxX(), 1023.5f);
  EXPECT_EQ(range.GetMaxY(), 767.5f);
  ASSERT_NE(c->GetInputSpaceMesh(), nullptr);
  // The spots lie on a plane: the corner extrapolates onto it.
  Vector2 const corner = (*c->GetCameraSpaceCorrespondences(0))[0];
  EXPECT_NEAR(corner.Getx(), 0.25f * -0.5f + 20, 1e-3);
  EXPECT_NEAR(corner.Gety(), 0.25f * -0.5f + 30, 1e-3);
  // Without KeepRawData the measurements are given up.
  EXPECT_EQ((*c->GetCameraDeterminedInfo())[0].GetGridMeasurements(), nullptr);
}

TEST(SpotMeasurementsToCalibrationData, DoubledGridGivesTheCorrespondencesAndTheGridComesBack)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  MeasuredProjector s(true);
  testing::internal::CaptureStdout();
  s.Run(1);
  testing::internal::GetCapturedStdout();
  ProjectorCalibrationBase *c = s.Calibration.Get();
  ASSERT_NE(c->GetCameraSpaceCorrespondences(0), nullptr);
  // Doubled three times: 4 x 3 nodes become 25 x 17 (50 x 31.25 px apart),
  // and the border bands get lines about as far apart: 2 in the 100.5 px on
  // the left, 1 on the right (the frame ends inside the grid), 3 in the
  // 100.5 px above, 5 in the 167.5 px below.
  EXPECT_EQ(c->GetCameraSpaceCorrespondences(0)->GetNumElements(), 28u * 25u);
  EXPECT_EQ(c->GetProjectorInputSpaceGrid()->GetNumx(), 4);
  EXPECT_EQ(c->GetProjectorInputSpaceGrid()->GetNumy(), 3);
  EXPECT_EQ(c->GetProjectorInputSpaceGrid()->GetSpacex(), 400.0f);
  EXPECT_EQ(c->GetCorrespondenceState(), kvx::ProjectorCalibrationData::CameraCorrected);
  EXPECT_NE(c->GetRadialLensWarp(0), nullptr);
  EXPECT_NE((*c->GetCameraDeterminedInfo())[0].GetGridMeasurements(), nullptr);
}
} // namespace

namespace
{
TEST(SpotMeasurementsToCalibrationData, AFrameMarginContinuesTheCorrespondencesBeyondTheFrame)
{
  // With and without smoothing the mesh reaches 8 pixels beyond the frame,
  // on the spots' plane, and the input-space range stays the frame.
  for (int smoothType : {1, 2})
  {
    SCOPED_TRACE(smoothType);
    kvx::testing::ScratchInstallation install;
    kvx::testing::LogCapture log;
    MeasuredProjector s(false);
    testing::internal::CaptureStdout();
    s.Run(smoothType, true, 8);
    testing::internal::GetCapturedStdout();
    ProjectorCalibrationBase *c = s.Calibration.Get();
    kvx::RectilinearConnectivityTriangleMesh const *mesh = c->GetInputSpaceMesh();
    kvx::DataArray<Vector2> const *points = c->GetCameraSpaceCorrespondences(0);
    ASSERT_TRUE(mesh && points);
    int const w = mesh->GetNumx(), h = mesh->GetNumy();
    ASSERT_EQ(points->GetNumElements(), unsigned(w * h));
    EXPECT_EQ(mesh->GetPoint(0), Vector2(-8.5f, -8.5f));
    EXPECT_EQ(mesh->GetPoint(w * h - 1), Vector2(1031.5f, 775.5f));
    for (int k : {0, w - 1, (h - 1) * w, w * h - 1})
    {
      Vector2 const at = mesh->GetPoint(k);
      EXPECT_NEAR((*points)[k].Getx(), 0.25f * at.Getx() + 20, 0.05) << k;
      EXPECT_NEAR((*points)[k].Gety(), 0.25f * at.Gety() + 30, 0.05) << k;
    }
    kvx::Rectangle const range = c->GetInputSpaceRange();
    EXPECT_EQ(range.GetMinX(), -0.5f);
    EXPECT_EQ(range.GetMinY(), -0.5f);
    EXPECT_EQ(range.GetMaxX(), 1023.5f);
    EXPECT_EQ(range.GetMaxY(), 767.5f);
  }
}

TEST(SpotMeasurementsToCalibrationData, TheOnScreenMarginHoldsOnlyWhereTheScreenModelContinues)
{
  // The mesh's first corner lies the margin used beyond the frame's.
  struct Case
  {
    int MarginOnScreen;
    bool OnScreen;
    float Corner;
  } const cases[] = {{32, true, -32.5f}, {32, false, -8.5f}, {-1, true, -8.5f}, {0, true, -0.5f}};
  for (Case const &t : cases)
  {
    SCOPED_TRACE(testing::Message() << t.MarginOnScreen << " " << t.OnScreen);
    kvx::testing::ScratchInstallation install;
    kvx::testing::LogCapture log;
    MeasuredProjector s(false);
    testing::internal::CaptureStdout();
    s.Run(2, true, 8, t.MarginOnScreen, t.OnScreen);
    testing::internal::GetCapturedStdout();
    kvx::RectilinearConnectivityTriangleMesh const *mesh = s.Calibration->GetInputSpaceMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetPoint(0), Vector2(t.Corner, t.Corner));
    kvx::Rectangle const range = s.Calibration->GetInputSpaceRange();
    EXPECT_EQ(range.GetMinX(), -0.5f);
    EXPECT_EQ(range.GetMaxX(), 1023.5f);
  }
}

TEST(SpotMeasurementsToCalibrationData, TheOnScreenMarginIsReadAndDefaultsToTheFrameMargin)
{
  {
    kvx::testing::ScratchInstallation install;
    auto convert = MakeNew<SpotMeasurementsToCalibrationData>();
    convert->ClassInitialize();
    convert->SetContinuedOnScreen(true);
    EXPECT_EQ(convert->GetFrameMarginOnScreen(), -1);
    EXPECT_EQ(convert->GetUsedFrameMargin(), convert->GetFrameMargin());
  }
  kvx::testing::ScratchInstallation install(
      "CorrespondenceFrameMargin = 8\nCorrespondenceFrameMarginOnScreen = 32\n");
  auto convert = MakeNew<SpotMeasurementsToCalibrationData>();
  convert->ClassInitialize();
  EXPECT_EQ(convert->GetUsedFrameMargin(), 8);
  convert->SetContinuedOnScreen(true);
  EXPECT_EQ(convert->GetUsedFrameMargin(), 32);
}

TEST(SpotMeasurementsToCalibrationData, SpotsTheCameraMissedAreContinuedWithAndWithoutSmoothing)
{
  // The camera saw no spot at the grid's first corner and first row: with
  // no smoothing as with the second-derivative smoother, the frame's corners
  // (and so the projector's centre) come out set, on the spots' plane.
  for (int smoothType : {1, 2})
  {
    kvx::testing::ScratchInstallation install;
    kvx::testing::LogCapture log;
    MeasuredProjector s(false);
    kvx::CameraCollectedInfo &info = (*s.Calibration->GetCameraDeterminedInfo())[0];
    for (int i = 0; i < 4; ++i)
    {
      (*info.GetGridMeasurements())[i] = Vector2();
      (*info.GetMeasurementConfidences())[i] = 0.0f;
    }
    testing::internal::CaptureStdout();
    s.Run(smoothType);
    testing::internal::GetCapturedStdout();
    kvx::DataArray<Vector2> const *c = s.Calibration->GetCameraSpaceCorrespondences(0);
    ASSERT_NE(c, nullptr) << smoothType;
    int const w = smoothType == 1 ? 28 : 6;
    int const h = smoothType == 1 ? 25 : 5;
    ASSERT_EQ(c->GetNumElements(), unsigned(w * h)) << smoothType;
    for (int k : {0, w - 1, (h - 1) * w, w * h - 1})
    {
      Vector2 const p = (*c)[k];
      ASSERT_TRUE(p.IsInitialized()) << smoothType << ": " << k;
      float const x = k % w == 0 ? -0.5f : 1023.5f;
      float const y = k / w == 0 ? -0.5f : 767.5f;
      EXPECT_NEAR(p.Getx(), 0.25f * x + 20, 0.05) << smoothType << ": " << k;
      EXPECT_NEAR(p.Gety(), 0.25f * y + 30, 0.05) << smoothType << ": " << k;
    }
  }
}
} // namespace

namespace
{
// A projector at the origin looking down +z onto a cylindrical screen
// (vertical axis through (0, 0, 0.5), radius 3), watched by a camera off
// to the side: the spot positions a camera of 2400 x 1800 pixels sees, a
// mapping that no low polynomial follows.
struct CurvedScreen
{
  static bool Camera(double px, double py, Vector2 &c)
  {
    double const dx = (px - 512.0) / 1100.0;
    double const dy = (py - 384.0) / 1100.0;
    // Ray (dx, dy, 1) t from the origin meets x^2 + (z - 0.5)^2 = 9.
    double const a = dx * dx + 1.0;
    double const b = -1.0;
    double const cc = 0.25 - 9.0;
    double const t = (-b + std::sqrt(b * b - 4.0 * a * cc)) / (2.0 * a);
    double const X = dx * t - 0.7;
    double const Y = dy * t - 0.25;
    double const Z = t + 0.3;
    // The camera looks along +z turned 12 degrees about y towards the
    // screen's middle.
    double const s = std::sin(0.21), k = std::cos(0.21);
    double const x = k * X - s * Z;
    double const z = s * X + k * Z;
    c = Vector2(float(1200.0 + 1900.0 * x / z), float(900.0 + 1900.0 * Y / z));
    return z > 0;
  }
};

// The spots of the shipped 15 x 11 pattern seen through CurvedScreen with
// a tenth of a pixel of noise, the top row lost at the screen's edge;
// returns the largest error of the correspondences at the measured nodes
// and at the border lines, in camera pixels.
void MeasureCurvedScreen(int smoothType, double &inner, double &border)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  MeasuredProjector s(false);
  int const nx = 15, ny = 11;
  s.Grid->SetOffsetx(6);
  s.Grid->SetOffsety(6);
  s.Grid->SetSpacex(68);
  s.Grid->SetSpacey(70);
  s.Grid->SetNumx(nx);
  s.Grid->SetNumy(ny);
  auto points = MakeNew<kvx::DataArray<Vector2>>();
  points->SetNumElements(nx * ny);
  points->Allocate();
  auto weights = MakeNew<kvx::DataArray<float>>();
  weights->SetNumElements(nx * ny);
  weights->Allocate();
  unsigned noise = 12345;
  auto next = [&noise]()
  {
    noise = noise * 1103515245u + 12345u;
    return (double((noise >> 8) & 0xffff) / 65535.0 - 0.5) * 0.2;
  };
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      Vector2 c;
      ASSERT_TRUE(CurvedScreen::Camera(6 + 68 * i, 6 + 70 * j, c));
      double const ex = next(), ey = next();
      (*points)[j * nx + i] = j == 0 ? Vector2() : Vector2(c.Getx() + ex, c.Gety() + ey);
      (*weights)[j * nx + i] = j == 0 ? 0.0f : 400.0f;
    }
  }
  kvx::CameraCollectedInfo &info = (*s.Calibration->GetCameraDeterminedInfo())[0];
  info.SetGridMeasurements(points.Get());
  info.SetMeasurementConfidences(weights.Get());
  testing::internal::CaptureStdout();
  s.Run(smoothType);
  testing::internal::GetCapturedStdout();
  kvx::DataArray<Vector2> const *c = s.Calibration->GetCameraSpaceCorrespondences(0);
  kvx::RectilinearConnectivityTriangleMesh const *mesh = s.Calibration->GetInputSpaceMesh();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(mesh, nullptr);
  int const w = mesh->GetNumx(), h = mesh->GetNumy();
  inner = border = 0.0;
  for (int J = 0; J < h; ++J)
  {
    for (int I = 0; I < w; ++I)
    {
      Vector2 const at = mesh->GetPoint(J * w + I);
      Vector2 truth;
      ASSERT_TRUE(CurvedScreen::Camera(at.Getx(), at.Gety(), truth));
      Vector2 const got = (*c)[J * w + I];
      ASSERT_TRUE(got.IsInitialized()) << I << "," << J;
      double const d = std::hypot(got.Getx() - truth.Getx(), got.Gety() - truth.Gety());
      // Beyond the outermost spots, in the border bands.
      bool const edge = at.Getx() < 6 || at.Gety() < 6 || at.Getx() > 6 + 68 * (nx - 1) ||
                        at.Gety() > 6 + 70 * (ny - 1);
      // The row the camera missed counts with the border.
      bool const lost = at.Gety() < 6 + 70;
      (edge || lost ? border : inner) = std::max(edge || lost ? border : inner, d);
    }
  }
}

TEST(SpotMeasurementsToCalibrationData, CorrespondencesOnACurvedScreenFollowTheTruthToTheFrame)
{
  // Measured: inside 0.14 and at the frame 1.5 camera pixels at most, with
  // and without smoothing; straight end cells and a straight continuation
  // to the frame miss by 0.8 and 8.
  struct Case
  {
    int SmoothType;
    double Inner;
    double Border;
  } const cases[] = {{1, 0.3, 2.0}, {2, 0.3, 2.0}};
  for (Case const &k : cases)
  {
    double inner = 0.0, border = 0.0;
    MeasureCurvedScreen(k.SmoothType, inner, border);
    EXPECT_LT(inner, k.Inner) << k.SmoothType;
    EXPECT_LT(border, k.Border) << k.SmoothType;
  }
}
} // namespace
TEST(SpotMeasurementsToCalibrationData, DebugPicturesShowTheMeasuredAndTheStoredCorrespondences)
{
  kvx::testing::ScratchInstallation install;
  MeasuredProjector m(false);
  m.Run(0);
  auto convert = MakeNew<SpotMeasurementsToCalibrationData>();
  convert->SetCameraGroup(m.Cameras.Get());
  auto points = MakeNew<kvx::DataArray<Vector2>>();
  points->SetNumElements(1);
  points->Allocate();
  (*points)[0] = Vector2(5, 6);
  {
    kvx::testing::LogCapture log;
    EXPECT_EQ(convert->WriteDebugImages1(0, points.Get()), nullptr);
    EXPECT_TRUE(log.Contains("No picture of camera 0 to draw the correspondences on"));
  }

  auto last = kvx::testing::MakePicture<kvx::Data2D<unsigned char, 3>>(320, 240);
  std::fill_n(last->GetDataPointer(), 320 * 240 * 3, 10);
  auto container = MakeNew<kvx::ImageContainer>();
  container->SetImageData(last.Get());
  m.Cameras->GetCamera(0)->SetOutputImageContainer(container.Get());
  auto red = SmartPointer<kvx::Data2D<unsigned char, 3>>::Take(
      convert->WriteDebugImages1(0, points.Get()));
  ASSERT_TRUE(red);
  EXPECT_EQ(red->GetPixel(5, 6)[2], 255);
  EXPECT_EQ(red->GetPixel(5, 6)[0], 0);
  EXPECT_EQ(last->GetPixel(5, 6)[2], 10); // the camera's picture is not drawn on

  ASSERT_EQ(convert->WriteDebugImages2(red.Get(), 0, m.Calibration.Get(), points.Get()), 0);
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  auto read = [](std::string const &file)
  {
    auto reader = MakeNew<kvx::WindowsReadImageFile>();
    reader->SetFileName(file);
    EXPECT_EQ(reader->Update(), 0) << file;
    return reader;
  };
  auto sevenReader = read(temp + "imagechecker7.tif");
  auto eightReader = read(temp + "imagechecker8.tif");
  auto *seven = sevenReader->GetOutput();
  auto *eight = eightReader->GetOutput();
  ASSERT_TRUE(seven && eight);
  EXPECT_EQ(seven->GetPixel(5, 6)[0], 255); // blue over the red
  // The stored correspondences in green, in the second picture only.
  kvx::DataArray<Vector2> const &stored = *m.Calibration->GetCameraSpaceCorrespondences(0);
  int inside = 0;
  for (unsigned k = 0; k < stored.GetNumElements(); ++k)
  {
    int const x = int(stored[k].Getx()), y = int(stored[k].Gety());
    if (x < 0 || y < 0 || x >= 320 || y >= 240 || (x == 5 && y == 6))
    {
      continue;
    }
    ++inside;
    EXPECT_NE(seven->GetPixel(x, y)[1], 255) << x << " " << y;
    EXPECT_EQ(eight->GetPixel(x, y)[1], 255) << x << " " << y;
  }
  EXPECT_GT(inside, 4);
  EXPECT_EQ(convert->WriteDebugImages2(nullptr, 0, m.Calibration.Get(), points.Get()),
            kvx::KVX_INVALID_PARAMETERS);
}
