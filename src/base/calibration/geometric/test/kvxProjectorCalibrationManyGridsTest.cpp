#include "kvxProjectorCalibrationManyGrids.h"
#include "kvxProjectorCalibrationManyGridsRPTV.h"
#include "kvxProjectorCalibrationMultiColor.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxGridOfRectangles.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using kvx::MakeNew;
using kvx::ProjectorCalibrationManyGrids;
using kvx::ProjectorCalibrationMultiColor;
using kvx::SmartPointer;
using kvx::Vector2;

namespace
{
class ManyGrids : public ProjectorCalibrationManyGrids
{
public:
  static ManyGrids *New() { return new ManyGrids; }
  using ProjectorCalibrationManyGrids::InsertStoredData;
};

SmartPointer<kvx::testing::MemoryDisplay> OneMonitor()
{
  auto display = MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 1024, 768, across, down);
  display->SetDrawingArea(1024u, 768u);
  return display;
}

TEST(ProjectorCalibrationManyGrids, SubGridsInterleaveTheColumnsAndRows)
{
  // Sub-grid 4 of SampleX 3, SampleY 2 starts at column 1, row 1.
  int nx = 0, ny = 0;
  ProjectorCalibrationManyGrids::SubGridSize(10, 4, 4 % 3, 4 / 3, 3, 2, nx, ny);
  EXPECT_EQ(nx, 3);
  EXPECT_EQ(ny, 2);
  ProjectorCalibrationManyGrids::SubGridSize(10, 4, 0, 0, 3, 2, nx, ny);
  EXPECT_EQ(nx, 4);
  EXPECT_EQ(ny, 2);

  kvx::testing::ScratchInstallation install;
  auto p = SmartPointer<ManyGrids>::Take(ManyGrids::New());
  auto full = MakeNew<kvx::DataArray<Vector2>>();
  full->SetNumElements(40);
  full->Allocate();
  full->Fill(Vector2(-5, -5));
  auto confidences = MakeNew<kvx::DataArray<float>>();
  confidences->SetNumElements(40);
  confidences->Allocate();
  confidences->Fill(0.0f);
  Vector2 const points[6] = {{1, 1}, {4, 1}, {-5, -5}, {1, 3}, {4, 3}, {7, 3}};
  p->InsertStoredData(1, 1, 3, 2, 10, 4, full.Get(), points, confidences.Get());
  std::vector<int> filled;
  for (int i = 0; i < 40; ++i)
  {
    if ((*full)[i] != Vector2(-5, -5))
    {
      filled.push_back(i);
      EXPECT_EQ((*full)[i], Vector2(float(i % 10), float(i / 10)));
      EXPECT_GT((*confidences)[i], 0.0f);
    }
  }
  EXPECT_EQ(filled, (std::vector<int>{11, 14, 31, 34, 37}));
  EXPECT_EQ((*confidences)[17], 0.0f);
}

TEST(ProjectorCalibrationManyGrids, FractionsBoundTheSpotsASearchAccepts)
{
  EXPECT_EQ(ProjectorCalibrationManyGrids::MinimumSpots(20, 0.66f), 13u);
  EXPECT_EQ(ProjectorCalibrationManyGrids::MaximumSpots(20, 2.0f), 40u);
  EXPECT_EQ(ProjectorCalibrationManyGrids::MinimumSpots(20, 1.0f), 20u);
}

TEST(ProjectorCalibrationManyGrids, SamplesAreLimitedToThePatternAndAFailedCaptureKeepsTheCounter)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::ScopedSettings settings("SampleX = 100000\nSampleY = 2\nDesiredPixelX = 100\n"
                                        "DesiredPixelY = 100\n");
  kvx::testing::LogCapture log;
  auto display = OneMonitor();
  auto p = MakeNew<ProjectorCalibrationManyGrids>();
  p->SetProjectorNum(0);
  p->SetDisplay(display.Get());
  p->ClassInitialize();
  EXPECT_EQ(p->GetPatternCounter(), -2);
  EXPECT_EQ(p->CollectAllSpots(), kvx::KVX_TASK_SEQUENCE_MAINTAIN_CONTROL);
  ASSERT_NE(p->GetGridOfSpots(), nullptr);
  int const numx = p->GetGridOfSpots()->GetNumx();
  EXPECT_GT(numx, 1);
  EXPECT_EQ(p->GetSampleX(), numx);
  EXPECT_EQ(p->GetNumPatterns(), numx * 2);
  EXPECT_EQ(p->GetPatternCounter(), 0);
  // No cameras: the capture fails and the same sub-grid is captured again
  // on the next call.
  EXPECT_NE(p->CollectAllSpots(), 0);
  EXPECT_EQ(p->GetPatternCounter(), 0);
}

TEST(ProjectorCalibrationManyGrids, ResetTheWorldReadsTheSecondSettings)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::ScopedSettings settings("SampleXB = 4\nSampleYB = 3\n");
  kvx::testing::LogCapture log;
  auto p = MakeNew<ProjectorCalibrationManyGrids>();
  EXPECT_EQ(ProjectorCalibrationManyGrids::ResetTheWorld(p.Get()), 0);
  EXPECT_TRUE(log.Contains("This does not work anymore"));
  EXPECT_EQ(p->GetSampleX(), 4);
  EXPECT_EQ(p->GetSampleY(), 3);
  EXPECT_EQ(p->GetPatternCounter(), -1);
}

TEST(ProjectorCalibrationMultiColor, ThirdChannelFillsObjectTwoAndEndsTheChannels)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto p = MakeNew<ProjectorCalibrationMultiColor>();
  p->SetProjectorNum(3);
  p->ClassInitialize();
  EXPECT_EQ(p->GetColorChannelToShow(), 0);
  auto info = MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
  info->SetNumElements(1);
  info->Allocate();
  auto bright = MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
  (*info)[0].SetCompressedBrightImage(bright.Get());
  for (int channel = 0; channel < 3; ++channel)
  {
    p->SetDisplayOrientation(channel + 1);
    p->SetCameraDeterminedInfo(info.Get());
    EXPECT_EQ(ProjectorCalibrationMultiColor::ResetForNextColor(p.Get()), 0);
    kvx::ProjectorCalibrationBase *target = p->GetColorChannelCalibrationData(channel);
    EXPECT_EQ(target->GetDisplayOrientation(), channel + 1);
    EXPECT_EQ(target->GetProjectorNum(), 3);
    EXPECT_EQ(target->GetCameraDeterminedInfo(), info.Get());
    EXPECT_EQ(p->GetCameraDeterminedInfo(), nullptr);
  }
  EXPECT_EQ(p->GetColorChannelToShow(), -1);
  EXPECT_EQ(p->GetBrightColorChannelToShow(), -1);
  EXPECT_EQ(p->GetBrightImageToKeep(), bright.Get());
}

TEST(ProjectorCalibrationManyGridsRPTV, ManagerReadsItsSettingsAsAManyGridObject)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto display = OneMonitor();
  auto manager = MakeNew<kvx::GeometryCalibrationManager>();
  manager->SetNumDisplay(1);
  manager->Initialize(2, nullptr, display.Get());
  auto *p =
      dynamic_cast<kvx::ProjectorCalibrationManyGridsRPTV *>(manager->GetGeometryCalibration(0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetFractionOfSpotsToFind(), 1.0f);
  EXPECT_EQ(p->GetFractionForTooManySpotsFound(), 1.0f);
  auto fresh = MakeNew<kvx::ProjectorCalibrationManyGridsRPTV>();
  EXPECT_EQ(fresh->GetFractionOfSpotsToFind(), 0.66f);
  EXPECT_EQ(fresh->GetFractionForTooManySpotsFound(), 2.0f);

  // Per-colour geometry hands out the channel objects.
  auto colours = MakeNew<kvx::GeometryCalibrationManager>();
  colours->SetNumDisplay(2);
  colours->SetPerColorGeometry(1);
  colours->Initialize(nullptr, display.Get());
  auto *multi = dynamic_cast<ProjectorCalibrationMultiColor *>(colours->GetGeometryCalibration(1));
  ASSERT_NE(multi, nullptr);
  EXPECT_EQ(colours->GetGeometryCalibration(1, 2), multi->GetColorChannelCalibrationData(2));
  EXPECT_EQ(colours->GetAllGeometryCalibration(0)[0],
            dynamic_cast<ProjectorCalibrationMultiColor *>(colours->GetGeometryCalibration(0))
                ->GetColorChannelCalibrationData(0));
}
} // namespace
