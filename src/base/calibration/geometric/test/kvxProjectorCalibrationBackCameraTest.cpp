#include "kvxProjectorCalibrationBackCamera.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxCreateRawData.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

using kvx::MakeNew;
using kvx::ProjectorCalibrationBackCamera;
using kvx::SmartPointer;
using kvx::Vector2;

namespace
{
SmartPointer<kvx::DataArray<Vector2>> Points(std::vector<Vector2> const &v)
{
  auto a = MakeNew<kvx::DataArray<Vector2>>();
  a->SetNumElements(unsigned(v.size()));
  a->Allocate();
  for (size_t i = 0; i < v.size(); ++i)
  {
    (*a)[i] = v[i];
  }
  return a;
}

SmartPointer<ProjectorCalibrationBackCamera> BackCamera(int n)
{
  auto p = MakeNew<ProjectorCalibrationBackCamera>();
  p->SetProjectorNum(n);
  p->ClassInitialize();
  return p;
}

// The first camera's grid measurements of p become the points.
void Measure(ProjectorCalibrationBackCamera *p, std::vector<Vector2> const &points)
{
  auto info = MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
  info->SetNumElements(1);
  info->Allocate();
  (*info)[0].SetGridMeasurements(Points(points).Get());
  p->SetCameraDeterminedInfo(info.Get());
}

TEST(ProjectorCalibrationBackCamera, SettingsAndTheirDefaults)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto p = BackCamera(0);
  EXPECT_EQ(p->GetBezelRegionSizeThreshold(), 500);
  EXPECT_EQ(p->GetBackCameraBrightnessThreshold(), 120);
  EXPECT_EQ(p->GetSampleX(), 1);
  EXPECT_EQ(
      log.CountContaining(", 547: Got rid of two command for UnwarpBrightImage and Smoothing Type"),
      1);
  p->ClassInitialize();
  EXPECT_EQ(log.CountContaining("Got rid of two command"), 2);
}

TEST(ProjectorCalibrationBackCamera, SpotFileReadsBackAndEachProjectorKeepsItsOwn)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto p0 = BackCamera(0);
  auto p1 = BackCamera(1);
  Measure(p0.Get(), {{1, 2}, {-5, -5}, {3.5f, 4}});
  Measure(p1.Get(), {{7, 8}});
  ASSERT_EQ(ProjectorCalibrationBackCamera::BackCameraWrite(p0.Get()), 0);
  ASSERT_EQ(ProjectorCalibrationBackCamera::BackCameraWrite(p1.Get()), 0);
  std::string const dir = kvx::DirectoryInitializer::GetCalibrationDirectoryName();
  EXPECT_EQ(p0->GetBackCameraDataFileName(), dir + "BackCameraData");
  EXPECT_EQ(p1->GetBackCameraDataFileName(), dir + "BackCameraData1");
  std::string const text = kvx::testing::ReadFile(dir + "BackCameraData");
  EXPECT_NE(text.find("# ProjectorCalibrationBackCameraData \n"), std::string::npos);
  EXPECT_NE(text.find("Correspondences : 3\n3\n1 2\n-5 -5\n3.5 4\n\n"), std::string::npos);

  auto back0 = MakeNew<kvx::DataArray<Vector2>>();
  auto back1 = MakeNew<kvx::DataArray<Vector2>>();
  ASSERT_EQ(p0->BackCameraRead(*back0), 0);
  ASSERT_EQ(p1->BackCameraRead(*back1), 0);
  ASSERT_EQ(back0->GetNumElements(), 3u);
  EXPECT_EQ((*back0)[2], Vector2(3.5f, 4));
  ASSERT_EQ(back1->GetNumElements(), 1u);
  EXPECT_EQ((*back1)[0], Vector2(7, 8));
}

TEST(ProjectorCalibrationBackCamera, SpotFileFormatProblems)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto p = BackCamera(0);
  std::string const file = p->GetBackCameraDataFileName();
  struct
  {
    char const *text;
    int code;
  } const cases[] = {
      {"# a comment\n\n# another\n2\n\n3\n4\n0.5\n\n\nCorrespondences : 2\n2\n1 1\n2 2\n\n", 0},
      {"2\n3\n4\n5\n0.5\nSpots : 2\n2\n1 1\n2 2\n", kvx::KVX_FAILURE},
      {"2\n3\n4\n5\n0.5\nCorrespondences : 0\n0\n", kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {"2\n3\n4\n5\n0.5\nCorrespondences : 3\n3\n1 1\n2 2\n",
       kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE},
  };
  for (auto const &c : cases)
  {
    kvx::testing::WriteFile(file, c.text);
    auto points = MakeNew<kvx::DataArray<Vector2>>();
    EXPECT_EQ(p->BackCameraRead(*points), c.code) << c.text;
  }
  std::filesystem::remove(file);
  auto points = MakeNew<kvx::DataArray<Vector2>>();
  EXPECT_EQ(p->BackCameraRead(*points), kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING);

  // A file that cannot be made.
  std::filesystem::create_directories(file);
  Measure(p.Get(), {{1, 1}});
  EXPECT_EQ(p->BackCameraWrite(), kvx::KVX_FAILURE);
}

TEST(ProjectorCalibrationBackCamera, ChangeMatrixNeedsThreeUsableNonCollinearPairs)
{
  // Measured = stored moved by x' = 2x + y + 3, y' = -x + 0.5y + 1.
  auto move = [](Vector2 p)
  { return Vector2(2 * p.Getx() + p.Gety() + 3, -p.Getx() + 0.5f * p.Gety() + 1); };
  std::vector<Vector2> const stored = {{0, 0}, {10, 0}, {-5, -5}, {0, 10}};
  std::vector<Vector2> measured;
  for (Vector2 const &p : stored)
  {
    measured.push_back(p == Vector2(-5, -5) ? p : move(p));
  }
  auto matrix = MakeNew<kvx::Matrix3x3>();
  kvx::Matrix3x3 &change = *matrix;
  ASSERT_EQ(ProjectorCalibrationBackCamera::FindChangeMatrix(Points(stored).Get(),
                                                             Points(measured).Get(), &change),
            0);
  EXPECT_NEAR(change.GetElement(0, 0), 2.0, 1e-9);
  EXPECT_NEAR(change.GetElement(0, 1), 1.0, 1e-9);
  EXPECT_NEAR(change.GetElement(0, 2), 3.0, 1e-9);
  EXPECT_NEAR(change.GetElement(1, 0), -1.0, 1e-9);
  EXPECT_NEAR(change.GetElement(1, 1), 0.5, 1e-9);
  EXPECT_NEAR(change.GetElement(1, 2), 1.0, 1e-9);
  EXPECT_EQ(change.GetElement(2, 2), 1.0);

  std::vector<Vector2> two = {{0, 0}, {10, 0}, {-5, -5}};
  EXPECT_EQ(ProjectorCalibrationBackCamera::FindChangeMatrix(Points(two).Get(), Points(two).Get(),
                                                             &change),
            kvx::KVX_BACK_CAMERA_TOO_FEW_POINTS);
  std::vector<Vector2> line = {{0, 0}, {1, 1}, {2, 2}};
  EXPECT_EQ(ProjectorCalibrationBackCamera::FindChangeMatrix(Points(line).Get(), Points(line).Get(),
                                                             &change),
            kvx::KVX_FAILED_TO_UPDATE_BACK_CAMERA);
}

TEST(ProjectorCalibrationBackCamera, BezelNeedsTheProjectorsOwnKeystoneFile)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto display = MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(2);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 64, 48, across, down);
  display->AddClusterMonitor(64, 0, 128, 48, across, down);
  display->SetDrawingArea(128u, 48u);

  // Only projector 1 has a stored calibration: camera = input, and the
  // calibrated camera rectangle is the left half.
  auto mesh = MakeNew<kvx::RectilinearConnectivityTriangleMesh>();
  mesh->SetNumx(2);
  mesh->SetNumy(2);
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  mesh->Allocate();
  for (int j = 0; j < 2; ++j)
  {
    for (int i = 0; i < 2; ++i)
    {
      mesh->AddPoint(j * 2 + i, 63.0f * i, 47.0f * j);
    }
  }
  mesh->FillInTriangles();
  auto stored = MakeNew<kvx::ProjectorCalibrationData>();
  stored->SetDisplayOrientation(0);
  stored->SetProjectorNum(1);
  stored->SetInputSpaceRange(kvx::Rectangle(0, 0, 63, 47));
  stored->SetInputSpaceMesh(mesh.Get());
  stored->SetCorrespondenceState(kvx::ProjectorCalibrationData::Raw);
  stored->AllocateCameraSpaceCorrespondences(1);
  stored->SetCameraSpaceCorrespondences(0, Points({{0, 0}, {63, 0}, {0, 47}, {63, 47}}).Get());
  char name[kvx::CreateRawData::NameSize];
  kvx::CreateRawData::GetFileName(
      1, static_cast<kvx::ProjectorCalibrationData::CameraCorrespondencesState>(4), name);
  ASSERT_EQ(kvx::CreateRawData::Write(name, kvx::Rectangle(0, 0, 31, 47), *stored), 0);

  auto p0 = BackCamera(0);
  p0->SetDisplay(display.Get());
  EXPECT_EQ(ProjectorCalibrationBackCamera::IlluminateBezel(p0.Get()), kvx::KVX_FAILURE);
  EXPECT_EQ(p0->GetStoredCalibration(), nullptr);
  EXPECT_EQ(display->Pushes, 0);

  auto p1 = BackCamera(1);
  p1->SetDisplay(display.Get());
  ASSERT_EQ(ProjectorCalibrationBackCamera::IlluminateBezel(p1.Get()), 0) << log.Text();
  ASSERT_NE(p1->GetStoredCalibration(), nullptr);
  EXPECT_EQ(display->Pushes, 1);
  EXPECT_EQ(display->PushX, 64u);
  EXPECT_EQ(display->Pixel(10, 10), (std::array<unsigned char, 3>{0, 0, 0}));
  EXPECT_EQ(display->Pixel(50, 10), (std::array<unsigned char, 3>{255, 255, 255}));
}

TEST(ProjectorCalibrationBackCamera, RadialDistortionNeedsTheFirstCamerasPictureAndSpots)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto p = BackCamera(0);
  EXPECT_EQ(ProjectorCalibrationBackCamera::CalculateRadialDistortion(p.Get()),
            kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(p->GetRadialLensWarp(), nullptr);
}

TEST(ProjectorCalibrationBackCamera, ManagerMakesBackCameraObjects)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto display = MakeNew<kvx::testing::MemoryDisplay>();
  auto manager = MakeNew<kvx::GeometryCalibrationManager>();
  manager->SetNumDisplay(2);
  manager->SetUseBackCamera(true);
  manager->Initialize(nullptr, display.Get());
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_STREQ(manager->GetGeometryCalibration(i)->GetClassName(),
                 "ProjectorCalibrationBackCamera");
  }
  EXPECT_FALSE(log.Contains("Unknown Projector Calibration Type"));
}
} // namespace
