// The monochrome spatial step of the calibration sequence from measured
// correspondences to the result files: two projectors side by side seen by
// one camera, the screen taken as the largest 4:3 rectangle they cover, and
// the OPENMESH writer as the output representation. A mapping that fails
// (one sample across the screen is no mesh) writes no result file, though
// the writers still hold the last mapping, however often the step is run.
#include "kvxCalibrationSequence.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxCreateMeshWarpingRepresentation.h"
#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplayManager.h"
#include "kvxErrorCode.h"
#include "kvxFormMapping.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxSequenceTestSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace kvx
{
namespace
{
constexpr int MonitorWidth = 640;
constexpr int MonitorHeight = 480;
constexpr int CameraWidth = 760;
constexpr int CameraHeight = 340;

class MappingSequence : public CalibrationSequence
{
public:
  static MappingSequence *New() { return new MappingSequence; }
  using CalibrationSequence::AreWeReadyToBegin;
  using CalibrationSequence::SetupTasks;
  using ProjectorCalibrationTaskSequence::ProcessMonochromeSpatialCalibration;
  // The state of a step to be run again: no mapping formed, the writers
  // still loaded with the last one.
  void FormAgainWithOneSample()
  {
    ReleaseCountedObject(m_MapFormer);
    m_ScreenToTexture->SetNumxMeshPoint(1);
    m_ScreenToTexture->SetNumyMeshPoint(1);
  }
};

// What measuring projector m would have left: its monitor's corners, seen
// by the camera at (20 + 300 m, 20) to (420 + 300 m, 320), so that
// neighbours overlap by a quarter of their width.
void Measured(ProjectorCalibrationBase *calibration, int m)
{
  float const x0 = float(m * MonitorWidth);
  calibration->SetInputSpaceRange(
      Rectangle(x0, 0, x0 + float(MonitorWidth - 1), float(MonitorHeight - 1)));
  auto mesh = MakeNew<RectilinearConnectivityTriangleMesh>();
  mesh->SetNumx(2);
  mesh->SetNumy(2);
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  ASSERT_EQ(mesh->Allocate(), 0);
  auto camera = MakeNew<DataArray<Vector2>>();
  camera->SetNumElements(4);
  ASSERT_EQ(camera->Allocate(), 0);
  for (int k = 0; k < 4; ++k)
  {
    int const i = k % 2;
    int const j = k / 2;
    mesh->AddPoint(k, x0 + float(i * (MonitorWidth - 1)), float(j * (MonitorHeight - 1)));
    (*camera)[unsigned(k)] = Vector2(float(20 + 300 * m + 400 * i), float(20 + 300 * j));
  }
  mesh->FillInTriangles();
  calibration->SetInputSpaceMesh(mesh.Get());
  // Its bright region in the camera's picture.
  auto bright = MakeNew<Data2D<unsigned char, 1>>();
  bright->SetWidth(CameraWidth);
  bright->SetHeight(CameraHeight);
  ASSERT_EQ(bright->Allocate(), 0);
  bright->Zero();
  for (int y = 20; y <= 320; ++y)
  {
    for (int x = 20 + 300 * m; x <= 420 + 300 * m; ++x)
    {
      *bright->GetPixel(x, y) = 255;
    }
  }
  auto region = MakeNew<RunLengthEncodedImage<unsigned char>>();
  region->Compress(*bright);
  auto info = MakeNew<DataArray<CameraCollectedInfo>>();
  info->SetNumElements(1);
  ASSERT_EQ(info->Allocate(), 0);
  (*info)[0].SetCompressedBrightImage(region.Get());
  calibration->SetCameraDeterminedInfo(info.Get());
  calibration->AllocateCameraSpaceCorrespondences(1);
  calibration->SetCameraSpaceCorrespondences(0, camera.Get());
}

// The OPENMESH result files below `folder`.
std::set<std::string> ResultFiles(std::string const &folder)
{
  std::set<std::string> found;
  std::error_code error;
  for (auto const &entry : std::filesystem::recursive_directory_iterator(folder, error))
  {
    std::string const name = entry.path().filename().string();
    if (entry.is_regular_file() && name.find(".ol") != std::string::npos)
    {
      found.insert(entry.path().string());
    }
  }
  return found;
}

struct MonochromeMapping
{
  MonochromeMapping()
      : install("CameraName = ScreenCapture\nNumCamera = 1\nRatio = 1.333333\n"
                "OutputRepresentation = OL\n")
  {
    testing::LayOutMonitors(display.Get(), 2, MonitorWidth, MonitorHeight);
    sequence->GetDisplayManager()->SetDisplay(display.Get());
    EXPECT_EQ(sequence->AreWeReadyToBegin(), 0);
    sequence->SetupTasks();
    for (int m = 0; m < 2; ++m)
    {
      Measured(sequence->GetGeometryCalibrationManager()->GetGeometryCalibration(m), m);
    }
  }
  // The main writer publishes its mesh process-wide: later tests start without.
  ~MonochromeMapping() { CreateMeshWarpingRepresentation::ReleasePublished(); }

  int Process() { return MappingSequence::ProcessMonochromeSpatialCalibration(sequence.Get()); }
  std::set<std::string> Results() const
  {
    std::set<std::string> all = ResultFiles(install.Root());
    std::set<std::string> const temp = ResultFiles(DirectoryInitializer::GetTempDirectoryName());
    all.insert(temp.begin(), temp.end());
    return all;
  }

  testing::SequenceInstall install;
  testing::LogCapture log;
  SmartPointer<testing::MemoryDisplay> display = MakeNew<testing::MemoryDisplay>();
  SmartPointer<MappingSequence> sequence =
      SmartPointer<MappingSequence>::Take(MappingSequence::New());
};

TEST(MonochromeMapping, AFailedMappingWritesNoResultFileFromTheLastOne)
{
  MonochromeMapping run;
  ASSERT_EQ(run.Process(), KVX_SUCCESS) << run.log.Text();
  std::set<std::string> const written = run.Results();
  ASSERT_FALSE(written.empty()) << run.log.Text();
  EXPECT_FALSE(run.log.Contains("The mapping could not be formed"));
  for (std::string const &file : written)
  {
    std::filesystem::remove(file);
  }

  // Formed again while the writers still hold the last mapping, now from
  // one sample across the screen: nothing to mesh.
  run.sequence->FormAgainWithOneSample();
  for (int attempt = 1; attempt <= 2; ++attempt)
  {
    SCOPED_TRACE(attempt);
    int const code = run.Process();
    EXPECT_NE(code, KVX_SUCCESS);
    EXPECT_NE(code, KVX_TASK_SEQUENCE_MAINTAIN_CONTROL);
    // Formed again on the rerun, not taken over from the failed one.
    EXPECT_EQ(run.log.CountContaining("The mapping could not be formed; no warp data is written"),
              attempt)
        << run.log.Text();
    EXPECT_TRUE(run.Results().empty());
  }
  EXPECT_FALSE(run.log.Contains("Problems in the Main Mesh Creator"));
}
} // namespace
} // namespace kvx
