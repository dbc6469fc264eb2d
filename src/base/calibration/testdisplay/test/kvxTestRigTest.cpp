// The measuring steps of one projector run end to end on the test rig: the
// fake monitors of the test display, photographed by the screen-capture
// camera, with the rig's known distortion to check the result against.
#include "kvxTestRig.h"
#include "kvxCameraGroup.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxFindGridFromImage.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearGrid.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using kvx::ProjectorCalibrationBase;

using Rig = kvx::testing::TestRig;

namespace
{
// Projector n's calibration on the rig, set up as the sequence sets it up.
kvx::SmartPointer<ProjectorCalibrationBase> Calibration(Rig &rig, int n)
{
  auto p = kvx::MakeNew<ProjectorCalibrationBase>();
  p->SetProjectorNum(n);
  p->SetDisplay(rig.Display.Get());
  p->SetCameraGroup(rig.Group.Get());
  p->ClassInitialize();
  return p;
}
} // namespace

TEST(TestRig, OneProjectorIsMeasuredAsTheRigDistortsIt)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  auto display = kvx::SmartPointer<kvx::testing::MemoryTestDisplay>::Take(
      kvx::testing::MemoryTestDisplay::New());
  display->Initialize(800, 600);
  display->SetShowInitialLineImage(0);
  auto camera = kvx::MakeNew<kvx::ScreenCaptureCamera>();
  auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
  list->SetNumElements(1);
  list->Allocate();
  list->SetElement(0, camera.Get());
  auto group = kvx::MakeNew<kvx::CameraGroup>();
  group->SetCameras(list.Get());

  auto p = kvx::MakeNew<ProjectorCalibrationBase>();
  p->SetProjectorNum(1);
  p->SetDisplay(display.Get());
  p->SetCameraGroup(group.Get());
  p->ClassInitialize();

  kvx::testing::LogCapture log;
  ASSERT_EQ(ProjectorCalibrationBase::SolidColorProjection(p.Get()), 0);
  ASSERT_EQ(ProjectorCalibrationBase::SolidColorCaptureProjection(p.Get()), 0) << log.Text();
  ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsProjection(p.Get()), 0);
  ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsCaptureProjection(p.Get()), 0) << log.Text();
  // The capture's grid picture is on disk when the step returns.
  EXPECT_FALSE(p->GetGridFinder()->GetDiagnosticPicturesInBackground());
  EXPECT_FALSE(kvx::testing::ReadFile(temp.File("imagechecker6_p01_c00.tif")).empty());

  kvx::CameraCollectedInfo const &info = p->GetCameraDeterminedInfo()->GetDataPointer()[0];
  kvx::RectilinearGrid const &grid = *p->GetProjectorInputSpaceGrid();
  ASSERT_GT(grid.GetNumPoints(), 4);
  ASSERT_NE(info.GetGridMeasurements(), nullptr);
  log.Clear();
  kvx::TestDisplayData::TestProjCalCorrespondences(1, 0, 110, *info.GetGridMeasurements(), grid,
                                                   *info.GetMeasurementConfidences());
  EXPECT_FALSE(log.Contains("Did not get expected correspondence")) << log.Text();
  // Every spot was measured.
  for (unsigned k = 0; k < info.GetGridMeasurements()->GetNumElements(); ++k)
  {
    EXPECT_NE(info.GetGridMeasurements()->GetDataPointer()[k].Getx(), -5.0f) << k;
  }
}

TEST(TestRig, ACameraFailingEveryAttemptGivesItsCodeAndTheOthersKeepTheirSpots)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  Rig rig(2);
  auto p = Calibration(rig, 2);
  ASSERT_EQ(ProjectorCalibrationBase::SolidColorProjection(p.Get()), 0);
  ASSERT_EQ(ProjectorCalibrationBase::SolidColorCaptureProjection(p.Get()), 0);
  ASSERT_TRUE(p->HasCameraCollectedInfo(1));
  ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsProjection(p.Get()), 0);
  rig.Cameras[1]->Blind = true;
  kvx::testing::LogCapture log;
  int const err = ProjectorCalibrationBase::GridOfSpotsCaptureProjection(p.Get());
  EXPECT_NE(err, 0);
  // Three attempts, each searching the blind camera once.
  EXPECT_EQ(log.CountContaining("Max Colors: 0 0 0"), 3);
  kvx::CameraCollectedInfo const &seen = p->GetCameraDeterminedInfo()->GetDataPointer()[0];
  ASSERT_NE(seen.GetGridMeasurements(), nullptr);
  for (unsigned k = 0; k < seen.GetGridMeasurements()->GetNumElements(); ++k)
  {
    EXPECT_NE(seen.GetGridMeasurements()->GetDataPointer()[k].Getx(), -5.0f) << k;
    EXPECT_FLOAT_EQ(seen.GetMeasurementConfidences()->GetDataPointer()[k], 400.0f);
  }
  // The capture's grid picture is on disk when the step returns.
  EXPECT_FALSE(kvx::testing::ReadFile(temp.File("imagechecker6_p02_c00.tif")).empty());
}

TEST(TestRig, ACallerAskingForBackgroundPicturesFindsThemOnceItHasWaited)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  Rig rig(1);
  auto p = Calibration(rig, 1);
  p->GetGridFinder()->SetDiagnosticPicturesInBackground(true);
  ASSERT_EQ(ProjectorCalibrationBase::SolidColorProjection(p.Get()), 0);
  ASSERT_EQ(ProjectorCalibrationBase::SolidColorCaptureProjection(p.Get()), 0);
  ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsProjection(p.Get()), 0);
  ASSERT_EQ(ProjectorCalibrationBase::GridOfSpotsCaptureProjection(p.Get()), 0);
  kvx::FindGridFromImage::WaitForDiagnosticPictures();
  EXPECT_FALSE(kvx::testing::ReadFile(temp.File("imagechecker6_p01_c00.tif")).empty());
}
