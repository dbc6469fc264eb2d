// The screen finders: correspondence files, control points, the projector
// grids in the projectors' own pixels, the pole rule, and a cylinder found
// from a synthetic installation.
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxFindCylinderScene.h"
#include "kvxFindEllipsoidScene.h"
#include "kvxMemoryDisplay.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticCylinderScene.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

namespace
{
double const Degree = std::numbers::pi / 180.0;

// Exposes the protected steps.
struct CylinderProbe : kvx::FindCylinderScene
{
  kvxNewMacro(CylinderProbe);
  using kvx::FindCylinderScene::CreateSceneWithScreen;
  using kvx::FindCylinderScene::SetupProjectorData;
  using kvx::FindCylinderScene::SetupSceneProjectorsCameras;
  kvx::DataArray<kvx::Vector3> *ScreenPoints(int i) const { return m_ScreenPoints[i]; }
  kvx::DataArray<kvx::Vector2> *CameraPoints(int i) const { return m_CameraPoints[i]; }
};

struct EllipsoidProbe : kvx::FindEllipsoidScene
{
  kvxNewMacro(EllipsoidProbe);
  kvx::DataArray<kvx::Vector3> *ScreenPoints(int i) const { return m_ScreenPoints[i]; }
};

kvx::SmartPointer<kvx::ScreenRegion> Cylinder(double degrees, double height, double radius)
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::Cylinder);
  kvx::CylinderParameters c;
  c.SetMaxAngleInDegrees(degrees);
  c.SetHeight(height);
  c.SetRadius(radius);
  c.SetConcave(true);
  region->SetCylinderInfo(c);
  return region;
}

kvx::SmartPointer<kvx::Data2D<kvx::Vector2, 1>> ControlGrid(int w, int h)
{
  auto g = kvx::MakeNew<kvx::Data2D<kvx::Vector2, 1>>();
  g->SetWidth(w);
  g->SetHeight(h);
  g->Allocate();
  for (int i = 0; i < w * h; ++i)
  {
    (*g)[i] = kvx::Vector2(static_cast<float>(10 * i), 5.0f);
  }
  return g;
}

// Monitors of w x 768 side by side.
kvx::SmartPointer<kvx::testing::MemoryDisplay> Monitors(int n, int w = 1024)
{
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(n);
  for (int m = 0; m < n; ++m)
  {
    int across = 0;
    int down = 0;
    display->AddClusterMonitor(m * w, 0, (m + 1) * w, 768, across, down);
  }
  display->SetDrawingArea(unsigned(n * w), 768u);
  return display;
}

void Write(std::string const &file, std::string const &text)
{
  std::ofstream(file) << text;
}
} // namespace

TEST(FindSceneBase, CorrespondenceFiles)
{
  kvx::testing::ScratchDir dir;
  kvx::testing::LogCapture log;
  auto finder = kvx::MakeNew<kvx::FindCylinderScene>();
  finder->SetScreenRegion(Cylinder(180, 4, 6));
  kvx::DataArray<kvx::Vector3> *points = nullptr;
  kvx::DataArray<kvx::Vector2> *pixels = nullptr;
  Write(dir.File("ten"), "10 1 2 3 4 5 6 7 8 9 10");
  ASSERT_EQ(
      kvx::FindSceneBase::Read3DCameraCorrespondences(dir.File("ten").c_str(), points, pixels), 0);
  ASSERT_EQ(points->GetNumElements(), 2u);
  EXPECT_EQ((*points)[1], kvx::Vector3(6, 7, 8));
  EXPECT_EQ((*pixels)[1], kvx::Vector2(9, 10));
  points->UnRegister();
  pixels->UnRegister();
  struct Case
  {
    char const *text;
    int code;
  } const bad[] = {{"12 1 2 3 4 5 6 7 8 9 10 11 12", 24}, {"0", 24}, {"x", 1}, {"10 1 2 3", 100}};
  for (Case const &c : bad)
  {
    points = nullptr;
    pixels = nullptr;
    Write(dir.File("bad"), c.text);
    EXPECT_EQ(
        kvx::FindSceneBase::Read3DCameraCorrespondences(dir.File("bad").c_str(), points, pixels),
        c.code)
        << c.text;
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(pixels, nullptr);
  }
  EXPECT_EQ(
      kvx::FindSceneBase::Read3DCameraCorrespondences(dir.File("none").c_str(), points, pixels) &
          0x7FFF,
      25);
  // Screen-space points in degrees from the start edge and height from the
  // bottom.
  Write(dir.File("screen"), "8 0 0 10 10 90 2 20 20");
  ASSERT_EQ(
      finder->ReadScreenSpaceCameraCorrespondences(dir.File("screen").c_str(), points, pixels), 0);
  ASSERT_EQ(points->GetNumElements(), 2u);
  EXPECT_NEAR((*points)[0].Getx(), -6, 1e-9);
  EXPECT_NEAR((*points)[0].Gety(), -2, 1e-9);
  EXPECT_NEAR((*points)[1].Getx(), 0, 1e-9);
  EXPECT_NEAR((*points)[1].Gety(), 0, 1e-9);
  EXPECT_NEAR((*points)[1].Getz(), 6, 1e-9);
  EXPECT_EQ((*pixels)[1], kvx::Vector2(20, 20));
  EXPECT_TRUE(log.Contains("Message:.\\kvxFindSceneBase, 332: 0: 0 0 "));
  EXPECT_TRUE(log.Contains("Message:.\\kvxFindSceneBase, 332: 1: 90 2 "));
  points->UnRegister();
  pixels->UnRegister();
}

TEST(FindCylinderScene, ControlPointsAndHumanCoordinates)
{
  kvx::testing::LogCapture log;
  auto finder = kvx::MakeNew<CylinderProbe>();
  double const a = 140 * Degree;
  finder->SetScreenRegion(Cylinder(140, 4, 6));
  finder->SetNumCamera(1);
  EXPECT_EQ(finder->GetWarp(0), nullptr);
  finder->Set3DCameraCorrespondencesFromControlPoints(0, nullptr);
  EXPECT_EQ(finder->ScreenPoints(0), nullptr);
  auto grid = ControlGrid(2, 2);
  finder->Set3DCameraCorrespondencesFromControlPoints(0, grid);
  ASSERT_NE(finder->ScreenPoints(0), nullptr);
  kvx::DataArray<kvx::Vector3> const &p = *finder->ScreenPoints(0);
  double const xs[4] = {-1, 1, -1, 1};
  double const ys[4] = {-2, -2, 2, 2};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(p[i].Getx(), 6 * std::sin(a / 2) * xs[i], 1e-9) << i;
    EXPECT_NEAR(p[i].Gety(), ys[i], 1e-9) << i;
  }
  EXPECT_EQ(finder->CameraPoints(0), grid.Get());
  EXPECT_EQ(log.CountContaining("Message:.\\kvxFindCylinderScene, 90: coord "), 4);
  EXPECT_EQ(log.CountContaining("Message:.\\kvxFindCylinderScene, 92: cam point"), 4);

  auto half = kvx::MakeNew<kvx::FindCylinderScene>();
  half->SetScreenRegion(Cylinder(180, 4, 6));
  kvx::Vector3 const middle = half->HumanScreenCoordinatesTo3D(90, 0);
  EXPECT_NEAR(middle.Getx(), 0, 1e-9);
  EXPECT_NEAR(middle.Gety(), -2, 1e-9);
  EXPECT_NEAR(std::fabs(middle.Getz()), 6, 1e-9);
}

TEST(FindSceneBase, ProjectorGridsInTheirOwnPixels)
{
  auto finder = kvx::MakeNew<CylinderProbe>();
  finder->SetScreenRegion(Cylinder(140, 4, 6));
  finder->SetNumCamera(1);
  finder->SetCameraSize(0, 1600, 1200);
  finder->SetFocalLengthInPixels(0, 800);
  finder->SetDisplay(Monitors(3, 1920));
  EXPECT_EQ(finder->GetNumProjector(), 3);
  auto grid = kvx::MakeNew<kvx::RectilinearGrid>();
  grid->SetOffsetx(1930);
  grid->SetOffsety(10);
  grid->SetSpacex(20);
  grid->SetSpacey(20);
  grid->SetNumx(4);
  grid->SetNumy(3);
  finder->SetProjectorInputSpaceGrid(1, grid);
  auto solver = kvx::MakeNew<kvx::ModeledSceneSolver>();
  solver->SetScreenRegion(finder->GetScreenRegion());
  kvx::SmartPointer<kvx::ModeledScene> scene =
      kvx::SmartPointer<kvx::ModeledScene>::Take(finder->CreateSceneWithScreen(solver));
  finder->SetupSceneProjectorsCameras(scene);
  ASSERT_EQ(scene->GetNumProjectors(), 3);
  EXPECT_EQ(scene->m_Projectors[2]->m_Width, 1920);
  EXPECT_EQ(scene->m_Projectors[2]->m_Height, 768);
  EXPECT_DOUBLE_EQ(scene->m_Projectors[2]->m_Projection->GetCenterX(), 959.5);
  EXPECT_DOUBLE_EQ(scene->m_Cameras[0]->m_Projection->GetFocalLengthInPixels(), 800.0);
  EXPECT_DOUBLE_EQ(scene->m_Cameras[0]->m_Projection->GetCenterY(), 599.5);
  solver->SetModeledScene(scene);
  finder->SetupProjectorData(solver);
  EXPECT_EQ(solver->GetProjectorPoints(0), nullptr);
  ASSERT_NE(solver->GetProjectorPoints(1), nullptr);
  EXPECT_FLOAT_EQ(solver->GetProjectorPoints(1)->GetOffsetx(), 10);
  EXPECT_FLOAT_EQ(solver->GetProjectorPoints(1)->GetOffsety(), 10);
  EXPECT_EQ(solver->GetProjectorPoints(1)->GetNumx(), 4);
  EXPECT_FLOAT_EQ(grid->GetOffsetx(), 1930);
}

TEST(FindEllipsoidScene, PoleRule)
{
  double const m = 30 * Degree;
  double const v[5] = {30, 60, 90, 60, 30};
  for (int c = 0; c < 5; ++c)
  {
    EXPECT_NEAR(kvx::FindEllipsoidScene::PolarPathAngle(c, 5, m), v[c] * Degree, 1e-12);
  }
  struct Case
  {
    double y0, y1;
    bool replaced;
  } const cases[] = {{-90, 30, true}, {-30, 30, false}, {-90, 90, false}};
  for (Case const &c : cases)
  {
    auto region = kvx::MakeNew<kvx::ScreenRegion>();
    region->SetScreenType(kvx::ScreenRegion::EllipsoidBoundingBox);
    kvx::EllipsoidAngleBoundingBoxParameters e;
    e.SetXAxisRadius(4);
    e.SetYAxisRadius(3);
    e.SetZAxisRadius(5);
    e.SetMinXAngleInRadians(-60 * Degree);
    e.SetMaxXAngleInRadians(60 * Degree);
    e.SetMinYAngleInRadians(c.y0 * Degree);
    e.SetMaxYAngleInRadians(c.y1 * Degree);
    region->SetEllipsoidBoundingBox(e);
    auto finder = kvx::MakeNew<EllipsoidProbe>();
    finder->SetScreenRegion(region);
    finder->SetNumCamera(1);
    finder->Set3DCameraCorrespondencesFromControlPoints(0, ControlGrid(5, 2));
    kvx::DataArray<kvx::Vector3> const &p = *finder->ScreenPoints(0);
    for (int col = 0; col < 5; ++col)
    {
      double const x = col < 2 ? -60 * Degree : 60 * Degree;
      double const y = c.replaced ? -v[col] * Degree : c.y0 * Degree;
      double const gridX = (-60 + 30 * col) * Degree;
      kvx::Vector3 const expected = finder->RealScreenCoordinatesTo3D(c.replaced ? x : gridX, y);
      EXPECT_NEAR(p[col].Getx(), expected.Getx(), 1e-9) << c.y0 << " " << col;
      EXPECT_NEAR(p[col].Gety(), expected.Gety(), 1e-9) << c.y0 << " " << col;
      EXPECT_NEAR(p[col].Getz(), expected.Getz(), 1e-9) << c.y0 << " " << col;
    }
  }
}

namespace
{
// A cylinder finder fed with the synthetic installation; `garbage` gives it
// control-point pixels that fit no camera.
kvx::SmartPointer<kvx::FindCylinderScene>
FeedSynthetic(kvx::testing::SyntheticCylinderScene const &truth,
              kvx::SmartPointer<kvx::Data2D<kvx::Vector2, 1>> &control, bool garbage)
{
  auto finder = kvx::MakeNew<kvx::FindCylinderScene>();
  finder->SetScreenRegion(truth.m_Region);
  finder->SetNumCamera(1);
  // A 4 x 2 control grid over the whole screen as the camera sees it.
  control = kvx::MakeNew<kvx::Data2D<kvx::Vector2, 1>>();
  control->SetWidth(4);
  control->SetHeight(2);
  control->Allocate();
  double const a = 140 * Degree;
  for (int r = 0; r < 2; ++r)
  {
    for (int c = 0; c < 4; ++c)
    {
      kvx::Vector3 const x = finder->RealScreenCoordinatesTo3D(c / 3.0 * a, r * 4.0);
      double u = 0;
      double v = 0;
      truth.m_Camera->m_Projection->GetPixel(x, u, v);
      (*control)[r * 4 + c] = garbage ? kvx::Vector2(1.0f + c, 1.0f)
                                      : kvx::Vector2(static_cast<float>(u), static_cast<float>(v));
    }
  }
  finder->Set3DCameraCorrespondencesFromControlPoints(0, control);
  finder->SetCameraSize(0, kvx::testing::SyntheticCylinderScene::CameraWidth,
                        kvx::testing::SyntheticCylinderScene::CameraHeight);
  finder->SetFocalLengthInPixels(0, kvx::testing::SyntheticCylinderScene::CameraFocal);
  finder->SetDisplay(Monitors(3));
  for (int p = 0; p < 3; ++p)
  {
    // The grids in global desktop pixels.
    auto global = kvx::MakeNew<kvx::RectilinearGrid>();
    global->Copy(*truth.m_Grids[p]);
    global->SetOffsetx(truth.m_Grids[p]->GetOffsetx() + 1024.0f * p);
    finder->SetProjectorInputSpaceGrid(p, global);
    finder->SetCameraMeasurements(p, 0, truth.m_Seen[p]);
  }
  return finder;
}

double EyeError(kvx::FindCylinderScene const &finder,
                kvx::testing::SyntheticCylinderScene const &truth)
{
  kvx::CameraToCylinderWarp const *warp = finder.GetWarp(0);
  if (!warp || !warp->GetPinHoleProjection())
  {
    return 1e9;
  }
  kvx::Vector3 const d =
      warp->GetPinHoleProjection()->GetPinHole() - truth.m_Camera->m_Projection->GetPinHole();
  return std::sqrt(d.MagnitudeSquared());
}
} // namespace

TEST(FindCylinderScene, FindsASyntheticInstallation)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::LogCapture log;
  kvx::testing::SyntheticCylinderScene truth;
  kvx::SmartPointer<kvx::Data2D<kvx::Vector2, 1>> control;
  auto finder = FeedSynthetic(truth, control, false);
  ASSERT_EQ(finder->Update(), 0);
  EXPECT_TRUE(log.Contains("Message:.\\kvxFindSceneBase, 142: "));
  kvx::CameraToCylinderWarp *warp = finder->GetWarp(0);
  ASSERT_NE(warp, nullptr);
  EXPECT_EQ(finder->GetWarp(1), nullptr);
  kvx::PinHoleProjection const *pin = warp->GetPinHoleProjection();
  ASSERT_NE(pin, nullptr);
  EXPECT_LT(EyeError(*finder, truth), 6e-3);
  EXPECT_DOUBLE_EQ(warp->GetRadius(), 6.0);
  // Each control point maps back onto its camera pixel.
  double const a = 140 * Degree;
  for (int i = 0; i < 8; ++i)
  {
    kvx::Vector3 const x = finder->RealScreenCoordinatesTo3D((i % 4) / 3.0 * a, (i / 4) * 4.0);
    double u = 0;
    double v = 0;
    pin->GetPixel(x, u, v);
    EXPECT_NEAR(u, (*control)[i].Getx(), 0.05) << i;
    EXPECT_NEAR(v, (*control)[i].Gety(), 0.05) << i;
  }
}

TEST(FindCylinderScene, CorrespondenceFilesReplaceTheControlPoints)
{
  kvx::testing::ScopedTempDirectory temp;
  std::string const binary = kvx::DirectoryInitializer::GetBinaryDirectoryName();
  kvx::testing::ScratchDir install;
  std::filesystem::create_directories(install.File("bin"));
  kvx::ClassInitializer::InitializeFromDirectory(install.File("bin/").c_str());
  std::string const config = kvx::DirectoryInitializer::GetConfigDirectoryName();
  std::filesystem::create_directories(config);
  kvx::testing::SyntheticCylinderScene truth;
  // The known points as 3-D and as screen-space (degrees from the starting
  // edge, height from the bottom) correspondences.
  std::ostringstream good3d;
  std::ostringstream goodScreen;
  std::ostringstream bad3d;
  good3d.precision(17);
  goodScreen.precision(17);
  good3d << 40 << "\n";
  goodScreen << 32 << "\n";
  bad3d << 40 << "\n";
  for (int i = 0; i < 8; ++i)
  {
    kvx::Vector3 const x = (*truth.m_Points)[i];
    kvx::Vector2 const m = (*truth.m_Pixels)[i];
    good3d << x.Getx() << " " << x.Gety() << " " << x.Getz() << " " << m.Getx() << " " << m.Gety()
           << "\n";
    double const degrees = std::atan2(x.Getx(), x.Getz()) / Degree + 70.0;
    goodScreen << degrees << " " << x.Gety() + 2.0 << " " << m.Getx() << " " << m.Gety() << "\n";
    bad3d << x.Getx() << " " << x.Gety() << " " << x.Getz() << " " << 3 + i << " 3\n";
  }
  struct Case
  {
    std::string threeD;
    std::string screen;
  } const cases[] = {{good3d.str(), ""}, {bad3d.str(), goodScreen.str()}};
  for (Case const &c : cases)
  {
    Write(config + "Camera3DCorrespondences0", c.threeD);
    std::filesystem::remove(config + "CameraScreenSpaceCorrespondences0");
    if (!c.screen.empty())
    {
      Write(config + "CameraScreenSpaceCorrespondences0", c.screen);
    }
    kvx::SmartPointer<kvx::Data2D<kvx::Vector2, 1>> control;
    auto finder = FeedSynthetic(truth, control, true);
    ASSERT_EQ(finder->Update(), 0) << c.screen.empty();
    EXPECT_LT(EyeError(*finder, truth), 6e-3) << c.screen.empty();
  }
  // Without reading the files the garbage control points are all there is.
  kvx::SmartPointer<kvx::Data2D<kvx::Vector2, 1>> control;
  auto finder = FeedSynthetic(truth, control, true);
  finder->SetAutomaticallyReadStandardFiles(false);
  finder->Update();
  EXPECT_GT(EyeError(*finder, truth), 0.1);
  kvx::ClassInitializer::InitializeFromDirectory(binary.c_str());
}

TEST(FindSceneBase, CallsOutOfOrderAreRefused)
{
  kvx::testing::LogCapture log;
  auto finder = kvx::MakeNew<kvx::FindCylinderScene>();
  finder->SetScreenRegion(Cylinder(140, 4, 6));
  // The display before the cameras: its table has no room for camera 0.
  finder->SetDisplay(Monitors(2));
  finder->SetNumCamera(1);
  auto seen = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  finder->SetCameraMeasurements(0, 0, seen);
  finder->SetCameraMeasurements(5, 0, seen);
  finder->SetProjectorInputSpaceGrid(-1, nullptr);
  finder->SetCameraSize(3, 10, 10);
  EXPECT_EQ(log.CountContaining("ERROR:"), 4);
  EXPECT_EQ(seen->GetReferenceCount(), 1);
  // Update then fails in the solver's checks, and no warp appears.
  EXPECT_NE(finder->Update(), 0);
  EXPECT_EQ(finder->GetWarp(0), nullptr);
}
