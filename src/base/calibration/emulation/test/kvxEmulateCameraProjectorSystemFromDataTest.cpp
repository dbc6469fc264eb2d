#include "kvxEmulateCameraProjectorSystemFromData.h"

#include "kvxCameraGroup.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxEmulateCameraProjectorPairFromData.h"
#include "kvxEmulatedRigDisplay.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxImageTestSupport.h"
#include "kvxImageWriter.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSpotMeasurementsToCalibrationData.h"
#include "kvxTestRig.h"
#include "kvxTestSupport.h"
#include "kvxWindowsReadImageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

using kvx::EmulateCameraProjectorSystemFromData;
using kvx::MakeNew;
using kvx::ProjectorCalibrationBase;
using kvx::SmartPointer;
using kvx::Vector2;
using Picture = kvx::Data2D<unsigned char, 3>;
using Emulator = EmulateCameraProjectorSystemFromData;

namespace
{
// n monitors of 16 x 12 side by side: monitor k at x 16k .. 16k + 15.
SmartPointer<kvx::testing::MemoryDisplay> Monitors(int n)
{
  auto display = MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(n);
  int across = 0;
  int down = 0;
  for (int k = 0; k < n; ++k)
  {
    display->AddClusterMonitor(16 * k, 0, 16 * (k + 1), 12, across, down);
  }
  return display;
}

SmartPointer<Picture> Solid(int w, int h, unsigned char value)
{
  auto p = kvx::testing::MakePicture<Picture>(w, h);
  std::fill_n(p->GetDataPointer(), p->GetNumElements(), value);
  return p;
}

// Projector `number` on its 16 x 12 monitor, seen by camera c (a 40 x 20
// picture) at x + shift[c], y + 4; a negative shift: camera c did not see it.
void Calibrate(ProjectorCalibrationBase *p, kvx::Display *display, int number,
               std::vector<int> const &shift)
{
  p->SetProjectorNum(number);
  p->SetDisplay(display);
  auto info = MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
  info->SetNumElements(unsigned(shift.size()));
  ASSERT_EQ(info->Allocate(), 0);
  auto mesh = SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
  mesh->SetNumx(2);
  mesh->SetNumy(2);
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  ASSERT_EQ(mesh->Allocate(), 0);
  float const left = 16.0f * number;
  mesh->AddPoint(0, left, 0);
  mesh->AddPoint(1, left + 15, 0);
  mesh->AddPoint(2, left, 11);
  mesh->AddPoint(3, left + 15, 11);
  mesh->FillInTriangles();
  p->SetInputSpaceMesh(mesh);
  p->AllocateCameraSpaceCorrespondences(int(shift.size()));
  for (size_t c = 0; c < shift.size(); ++c)
  {
    if (shift[c] < 0)
    {
      continue;
    }
    auto gray = kvx::testing::MakePicture<kvx::Data2D<unsigned char, 1>>(40, 20);
    gray->FillRectangle(std::vector<unsigned char>{1}.data(), shift[c], 4, shift[c] + 16, 16);
    auto bright = MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
    ASSERT_EQ(bright->Compress(*gray), 0);
    info->GetDataPointer()[c].SetCompressedBrightImage(bright);
    auto points = MakeNew<kvx::DataArray<Vector2>>();
    points->SetNumElements(4);
    ASSERT_EQ(points->Allocate(), 0);
    for (int i = 0; i < 4; ++i)
    {
      Vector2 const m = mesh->GetPoint(i);
      (*points)[i] = Vector2(m.Getx() - left + float(shift[c]), m.Gety() + 4);
    }
    p->SetCameraSpaceCorrespondences(int(c), points);
  }
  p->SetCameraDeterminedInfo(info);
}

SmartPointer<ProjectorCalibrationBase> Calibrated(kvx::Display *display, int number,
                                                  std::vector<int> const &shift)
{
  auto p = MakeNew<ProjectorCalibrationBase>();
  Calibrate(p.Get(), display, number, shift);
  return p;
}

int At(Picture const *p, int x, int y)
{
  return p->GetPixel(x, y)[0];
}

using Shifts = std::vector<std::vector<int>>;

// A manager of n base calibrations on the display, each calibrated as given.
struct Installation
{
  kvx::testing::ScratchInstallation Install;
  SmartPointer<kvx::testing::MemoryDisplay> Display;
  SmartPointer<kvx::GeometryCalibrationManager> Manager =
      MakeNew<kvx::GeometryCalibrationManager>();

  explicit Installation(std::vector<std::vector<int>> const &shifts,
                        std::string const &settings = "")
      : Install(settings), Display(Monitors(int(shifts.size())))
  {
    Manager->SetNumDisplay(int(shifts.size()));
    Manager->Initialize(kvx::KVX_PROJECTOR_CALIBRATION_BASE, nullptr, Display.Get());
    for (size_t i = 0; i < shifts.size(); ++i)
    {
      Calibrate(Manager->GetGeometryCalibration(int(i)), Display.Get(), int(i), shifts[i]);
    }
  }
  ~Installation() { Emulator::EmulateResultsBeginIfAppropriate(0); }
};
} // namespace

TEST(EmulateCameraProjectorPairFromData, AddsTheWarpedProjectorWithSaturation)
{
  kvx::testing::LogCapture log;
  auto display = Monitors(1);
  auto p = Calibrated(display.Get(), 0, {10});
  auto pair = MakeNew<kvx::EmulateCameraProjectorPairFromData>();
  EXPECT_EQ(pair->GetCameraNum(), -1);
  EXPECT_EQ(pair->GetZeroImageFirst(), -1);
  auto out = Solid(40, 20, 100);
  pair->SetInput(Solid(16, 12, 200));
  pair->SetOutput(out);
  pair->SetProjectorCalibrationData(p);
  pair->SetCameraNum(0);
  pair->SetZeroImageFirst(0);
  EXPECT_EQ(pair->Update(), 0);
  EXPECT_EQ(At(out, 18, 10), 255);
  EXPECT_EQ(At(out, 2, 10), 100);
  // Cleared first, the projector alone.
  pair->SetZeroImageFirst(1);
  EXPECT_EQ(pair->Update(), 0);
  EXPECT_EQ(At(out, 18, 10), 200);
  EXPECT_EQ(At(out, 2, 10), 0);

  std::ostringstream os;
  pair->Print(os);
  EXPECT_NE(os.str().find("CameraNum: 0"), std::string::npos);
  EXPECT_NE(os.str().find("ProjectorCalibrationData:  Not Null"), std::string::npos);
}

TEST(EmulateCameraProjectorSystemFromData, TwoProjectorsOnOneCameraPixelSaturate)
{
  kvx::testing::LogCapture log;
  auto display = Monitors(2);
  // Both land on camera 0's columns 4..19; camera 1 sees only projector 1.
  auto a = Calibrated(display.Get(), 0, {4, -1});
  auto b = Calibrated(display.Get(), 1, {4, 20});
  ProjectorCalibrationBase *all[2] = {a.Get(), b.Get()};
  auto e = MakeNew<Emulator>();
  EXPECT_EQ(e->GetNumCameraImage(), 0u);
  e->SetAllProjectorCalibration(2, all);
  EXPECT_EQ(e->GetNumCameraImage(), 2u);
  EXPECT_EQ(e->GetOutputCameraImage(0), nullptr);
  e->SetProjectorInputImage(0, Solid(16, 12, 200));
  e->SetProjectorInputImage(1, Solid(16, 12, 200));
  EXPECT_EQ(e->Update(), 0);
  Picture const *c0 = e->GetOutputCameraImage(0);
  Picture const *c1 = e->GetOutputCameraImage(1);
  ASSERT_NE(c0, nullptr);
  ASSERT_NE(c1, nullptr);
  EXPECT_EQ(c0->GetWidth(), 40);
  EXPECT_EQ(c0->GetHeight(), 20);
  EXPECT_EQ(At(c0, 10, 10), 255);
  EXPECT_EQ(At(c0, 30, 10), 0);
  EXPECT_EQ(At(c1, 26, 10), 200);
  EXPECT_EQ(At(c1, 10, 10), 0);

  // An index outside the arrays is refused and logged.
  e->SetProjectorInputImage(2, Solid(16, 12, 1));
  e->SetOriginalCameraSpaceImage(-1, Solid(16, 12, 1));
  EXPECT_TRUE(log.Contains("No projector 2 among the 2"));
  EXPECT_TRUE(log.Contains("No camera -1 among the 2"));
  std::ostringstream os;
  e->Print(os);
  EXPECT_NE(os.str().find("ProjectorImages Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("CameraImages Not Null"), std::string::npos);
}

TEST(EmulateCameraProjectorSystemFromData, CamerasStartFromTheirBackgroundOrBlackOrNothing)
{
  auto display = Monitors(2);
  // Camera 2 saw neither projector.
  auto a = Calibrated(display.Get(), 0, {0, 8, -1});
  auto b = Calibrated(display.Get(), 1, {20, -1, -1});
  ProjectorCalibrationBase *all[2] = {a.Get(), b.Get()};
  auto e = MakeNew<Emulator>();
  e->SetAllProjectorCalibration(2, all);
  e->SetOriginalCameraSpaceImage(0, Solid(40, 20, 30));
  e->InitializeAllOutputCameraImages();
  EXPECT_EQ(At(e->GetOutputCameraImage(0), 39, 0), 30);
  EXPECT_EQ(At(e->GetOutputCameraImage(1), 0, 0), 0);
  EXPECT_EQ(e->GetOutputCameraImage(1)->GetWidth(), 40);
  ASSERT_NE(e->GetOutputCameraImage(2), nullptr);
  EXPECT_EQ(e->GetOutputCameraImage(2)->GetDataPointer(), nullptr);
  // A picture already there is kept.
  e->SetOriginalCameraSpaceImage(0, Solid(40, 20, 90));
  e->InitializeOutputCameraImage(0);
  EXPECT_EQ(At(e->GetOutputCameraImage(0), 39, 0), 30);
  // The blind camera stays empty through an update.
  e->SetProjectorInputImage(1, Solid(16, 12, 50));
  EXPECT_EQ(e->Update(), 0);
  EXPECT_EQ(At(e->GetOutputCameraImage(0), 26, 8), 80);
  EXPECT_EQ(e->GetOutputCameraImage(2)->GetDataPointer(), nullptr);
}

TEST(EmulateCameraProjectorSystemFromData, DisplaySubImageIsTheMonitorsPartOfTheRectangle)
{
  kvx::testing::LogCapture log;
  auto display = Monitors(2);
  auto desktop = kvx::testing::MakePicture<Picture>(30, 12);
  for (int x = 0; x < 30; ++x)
  {
    desktop->GetPixel(x, 3)[0] = static_cast<unsigned char>(x);
  }
  struct Case
  {
    int Monitor;
    unsigned X0, X1;
    int Width, FirstValue; // width 0: no picture
  } const cases[] = {
      {0, 0, 30, 16, 0},  // the whole monitor
      {1, 0, 30, 14, 16}, // the rectangle ends inside monitor 1
      {1, 10, 40, 16, 6}, // starts left of it
      {1, 0, 16, 0, 0},   // ends where it starts
      {0, 16, 46, 0, 0},  // starts where it ends
      {2, 0, 30, 0, 0},   // no such monitor
  };
  for (Case const &c : cases)
  {
    auto part = SmartPointer<Picture>::Take(
        Emulator::GetDisplaySubImage(display.Get(), c.Monitor, c.X0, 0, c.X1, 12, desktop.Get()));
    if (c.Width == 0)
    {
      EXPECT_EQ(part.Get(), nullptr) << c.Monitor << " " << c.X0;
      continue;
    }
    ASSERT_NE(part.Get(), nullptr) << c.Monitor << " " << c.X0;
    EXPECT_EQ(part->GetWidth(), c.Width);
    EXPECT_EQ(part->GetHeight(), 12);
    EXPECT_EQ(At(part, 0, 3), c.FirstValue);
  }
}

TEST(EmulateCameraProjectorSystemFromData, RecordingNeedsABeginAndEndsWithFinalize)
{
  Installation rig(Shifts{{0}, {20}});
  std::string const out =
      std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + "Emulator0.tif";
  // Before any Begin nothing records or is written.
  Emulator::EmulateResultsPushBytes(0, Solid(16, 12, 200));
  EXPECT_EQ(Emulator::GetActiveEmulator(), nullptr);
  Emulator::EmulateResultsFinalize();
  EXPECT_FALSE(std::filesystem::exists(out));

  Emulator::EmulateResultsBeginIfAppropriate(1);
  ASSERT_NE(Emulator::GetActiveEmulator(), nullptr);
  Emulator::EmulateResultsBeginIfAppropriate(0);
  EXPECT_EQ(Emulator::GetActiveEmulator(), nullptr);

  // Pushes accumulate: two desktop pictures and one projector picture.
  Emulator::EmulateResultsBeginIfAppropriate(1);
  auto desktop = kvx::testing::MakePicture<Picture>(32, 12);
  desktop->FillRectangle(std::vector<unsigned char>{40, 40, 40}.data(), 0, 0, 16, 12);
  desktop->FillRectangle(std::vector<unsigned char>{70, 70, 70}.data(), 16, 0, 32, 12);
  Emulator::EmulateResultsPushBytes(0u, 0u, 32u, 12u, desktop->GetDataPointer());
  Emulator::EmulateResultsPushBytes(0u, 0u, 32u, 12u, desktop->GetDataPointer());
  Emulator::EmulateResultsPushBytes(1, Solid(16, 12, 5));
  Picture const *camera = Emulator::GetActiveEmulator()->GetOutputCameraImage(0);
  EXPECT_EQ(At(camera, 8, 10), 80);
  EXPECT_EQ(At(camera, 28, 10), 145);
  Emulator::EmulateResultsFinalize();
  EXPECT_EQ(Emulator::GetActiveEmulator(), nullptr);
  auto reader = MakeNew<kvx::WindowsReadImageFile>();
  reader->SetFileName(out);
  ASSERT_EQ(reader->Update(), 0);
  EXPECT_EQ(reader->GetOutput()->GetWidth(), 40);
  EXPECT_EQ(At(reader->GetOutput(), 28, 10), 145);
}

TEST(EmulateCameraProjectorSystemFromData, ABackgroundForCameraZeroOnlyLeavesTheOthersBlack)
{
  kvx::testing::ScratchDir files;
  std::string const background = files.File("background0.png");
  ASSERT_EQ(kvx::ImageWriter::Write(background.c_str(), Solid(40, 20, 60).Get()), 0);
  Installation rig(Shifts{{0, 4}, {20, 24}}, "EmulatorCameraImage = " + background + "\n");
  Emulator::EmulateResultsBeginIfAppropriate(1);
  Emulator *e = Emulator::GetActiveEmulator();
  ASSERT_NE(e, nullptr);
  Emulator::EmulateResultsPushBytes(0, Solid(16, 12, 0));
  EXPECT_EQ(At(e->GetOutputCameraImage(0), 0, 0), 60);
  EXPECT_EQ(At(e->GetOutputCameraImage(1), 0, 0), 0);
  EXPECT_EQ(e->GetOutputCameraImage(1)->GetWidth(), 40);
}

TEST(EmulateCameraProjectorSystemFromData, BeginWithoutAManagerOrDisplayLeavesNone)
{
  kvx::testing::ScratchInstallation install;
  Emulator::EmulateResultsBeginIfAppropriate(1);
  EXPECT_EQ(Emulator::GetActiveEmulator(), nullptr);
  auto manager = MakeNew<kvx::GeometryCalibrationManager>();
  manager->SetNumDisplay(2);
  manager->Initialize(kvx::KVX_PROJECTOR_CALIBRATION_BASE, nullptr, nullptr);
  Emulator::EmulateResultsBeginIfAppropriate(1);
  EXPECT_EQ(Emulator::GetActiveEmulator(), nullptr);
  Emulator::EmulateResultsPushBytes(0u, 0u, 4u, 4u, nullptr);
}
