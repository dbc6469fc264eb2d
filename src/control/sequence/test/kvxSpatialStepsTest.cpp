// The image display steps of the projector calibration task sequence: a
// picture cut unwarped into the outputs of the warping hardware, and the
// default image shown through the show-image object.
#include "kvxCalibrationSequence.h"

#include "kvxCameraToScreenTransform.h"
#include "kvxCreateOpenMesh.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxData2D.h"
#include "kvxDisplayManager.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxImageWriter.h"
#include "kvxMemoryDisplay.h"
#include "kvxOpenMesh.h"
#include "kvxSequenceTestSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
// Records each push to a monitor: the monitor, the rectangle and the
// first pixel.
class MonitorDisplay : public testing::MemoryDisplay
{
public:
  static MonitorDisplay *New() { return new MonitorDisplay; }
  struct Push
  {
    int Monitor;
    unsigned X0, Y0, X1, Y1;
    std::array<unsigned char, 3> First;
  };
  using MemoryDisplay::PushBytes;
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels) override
  {
    auto const *p = static_cast<unsigned char const *>(pixels);
    Pushes.push_back({monitor, x0, y0, x1, y1, {p[0], p[1], p[2]}});
    return 0;
  }
  std::vector<Push> Pushes;
};

class DisplaySequence : public CalibrationSequence
{
public:
  static DisplaySequence *New() { return new DisplaySequence; }
  using CalibrationSequence::AreWeReadyToBegin;
  using CalibrationSequence::SetupTasks;
  using ProjectorCalibrationTaskSequence::DisplayDefaultImage;
  using ProjectorCalibrationTaskSequence::LoadTextureInWarpEngine;
  using ProjectorCalibrationTaskSequence::ProcessMultiColorSpatialCalibration;
  void ForgetTheWallLayout() { GetMainRepresentationCreator()->SetConnectivityGraph(nullptr); }
};

struct ImageSteps : ::testing::Test
{
  explicit ImageSteps(std::string const &settings = "")
      : install("CameraName = ScreenCapture\nNumCamera = 1\n" + settings)
  {
    display = MakeNew<MonitorDisplay>();
    testing::LayOutMonitors(display.Get(), 3);
    sequence = SmartPointer<DisplaySequence>::Take(DisplaySequence::New());
    sequence->GetDisplayManager()->SetDisplay(display.Get());
  }

  // A w x h picture whose pixel (x, y) is (x mod 256, y mod 256, 7).
  std::string WritePicture(int w, int h)
  {
    auto picture = MakeNew<Data2D<unsigned char, 3>>();
    picture->SetWidth(w);
    picture->SetHeight(h);
    EXPECT_EQ(picture->Allocate(), 0);
    for (int y = 0; y < h; ++y)
    {
      for (int x = 0; x < w; ++x)
      {
        unsigned char *p = picture->GetPixel(x, y);
        p[0] = static_cast<unsigned char>(x % 256);
        p[1] = static_cast<unsigned char>(y % 256);
        p[2] = 7;
      }
    }
    std::string const file = scratch.File("picture.tif");
    EXPECT_EQ(ImageWriter::Write(file.c_str(), picture.Get()), 0);
    return file;
  }

  testing::SequenceInstall install;
  testing::ScratchDir scratch;
  SmartPointer<MonitorDisplay> display;
  SmartPointer<DisplaySequence> sequence;
};

TEST_F(ImageSteps, APictureSmallerThanTheOutputsIsPushedOnlyWhereItHasPixels)
{
  std::string const file = WritePicture(500, 300);
  ASSERT_EQ(sequence->LoadTextureInWarpEngine(file.c_str()), 0);
  // Without warp engines every output starts at the picture's corner; the
  // last monitor comes first.
  ASSERT_EQ(display->Pushes.size(), 3u);
  for (int k = 0; k < 3; ++k)
  {
    MonitorDisplay::Push const &p = display->Pushes[static_cast<size_t>(k)];
    SCOPED_TRACE(k);
    EXPECT_EQ(p.Monitor, 2 - k);
    EXPECT_EQ(p.X0, 640u * static_cast<unsigned>(2 - k));
    EXPECT_EQ(p.X1 - p.X0, 500u);
    EXPECT_EQ(p.Y1 - p.Y0, 300u);
    EXPECT_EQ(p.First, (std::array<unsigned char, 3>{0, 0, 7}));
  }
  EXPECT_GE(display->Clears, 1);
}

TEST_F(ImageSteps, AMissingPictureFileIsTheReadersError)
{
  EXPECT_NE(sequence->LoadTextureInWarpEngine(scratch.File("none.tif").c_str()), 0);
  EXPECT_TRUE(display->Pushes.empty());
}

struct ImageStepsWithoutFile : ImageSteps
{
  ImageStepsWithoutFile() : ImageSteps("ReadTheFile = 0\n") {}
};

TEST_F(ImageStepsWithoutFile, TheDefaultImageIsTheLineGridAcrossTheProjectors)
{
  ASSERT_EQ(sequence->AreWeReadyToBegin(), 0);
  testing::LogCapture log;
  // No warp engine drives the displays: the show-image object shows it.
  int const code = DisplaySequence::DisplayDefaultImage(sequence.Get());
  EXPECT_TRUE(log.Contains("loading texture from file")) << log.Text();
  // Without a calibration mesh the software warp has nothing to warp with.
  EXPECT_NE(code, KVX_SUCCESS);
}

// The fill-in meshes the frustum view draws from, one per monitor.
class FillInMeshes : public CreateOpenMesh
{
public:
  static void Make(int const &n)
  {
    ReleaseMeshesToFillIn();
    m_MeshesToFillIn = DataArray<OpenMesh *>::New();
    m_MeshesToFillIn->SetNumElements(unsigned(n));
    EXPECT_EQ(m_MeshesToFillIn->Allocate(), 0);
    for (int i = 0; i < n; ++i)
    {
      OpenMesh *mesh = nullptr;
      EXPECT_EQ(GetOpenMesh(mesh, 1, 3), 0);
      mesh->m_PerspectiveYaw = 30.0 * (i - 1);
      mesh->m_PerspectiveLeft = -20;
      mesh->m_PerspectiveRight = 20;
      mesh->m_PerspectiveTop = 15;
      mesh->m_PerspectiveBottom = -15;
      (*m_MeshesToFillIn)[size_t(i)] = mesh;
    }
  }
};

struct FrustumViewSteps : ImageSteps
{
  FrustumViewSteps() : ImageSteps("UseFrustumView = 1\nFrustumSphereNumLong = 12\n") {}
  ~FrustumViewSteps() override { CreateOpenMesh::ReleaseMeshesToFillIn(); }
};

TEST_F(FrustumViewSteps, LoadTextureIgnoresTheFileAndShowsEachMonitorsFrustumPicture)
{
  ASSERT_EQ(sequence->AreWeReadyToBegin(), 0);
  FillInMeshes::Make(3);
  testing::LogCapture log;
  ASSERT_EQ(sequence->LoadTexture(scratch.File("no-such-picture.tif").c_str()), 0) << log.Text();
  // One generated picture per monitor, the last monitor first, each the
  // monitor's size at its top-left corner.
  ASSERT_EQ(display->Pushes.size(), 3u);
  for (int k = 0; k < 3; ++k)
  {
    MonitorDisplay::Push const &p = display->Pushes[static_cast<size_t>(k)];
    SCOPED_TRACE(k);
    EXPECT_EQ(p.Monitor, 2 - k);
    EXPECT_EQ(p.X0, 640u * static_cast<unsigned>(2 - k));
    EXPECT_EQ(p.X1 - p.X0, 640u);
    EXPECT_EQ(p.Y1 - p.Y0, 480u);
  }
  EXPECT_FALSE(log.Contains("no-such-picture"));
}
} // namespace
} // namespace kvx

namespace kvx
{
namespace
{
// Three projectors, one calibration a colour, a camera-to-screen warp from
// given camera corners, and the writers of the result file and of the
// meshes chosen. The blend's dead zone needs the main writer's wall layout.
struct ColourMapping : ImageSteps
{
  ColourMapping() : ImageSteps("OutputRepresentation = VYRKXSOX OL OO\nEdgeBlendDeadZone = 5\n")
  {
    EXPECT_EQ(sequence->AreWeReadyToBegin(), 0);
    sequence->GetGeometryCalibrationManager()->SetPerColorGeometry(1);
    sequence->SetupTasks();
    CameraToScreenTransform *toScreen = sequence->GetCameraToScreenTransform();
    toScreen->SetTransformType(CameraToScreenTransform::TransSetCameraSpaceCorners);
    Vector2 const corners[4] = {Vector2(10, 10), Vector2(500, 10), Vector2(10, 300),
                                Vector2(500, 300)};
    toScreen->SetCameraSpaceCorners(corners);
  }

  // The files in the installation, removed.
  std::vector<std::string> TakeWrittenFiles() const
  {
    std::vector<std::string> written;
    for (auto const &e : std::filesystem::recursive_directory_iterator(install.Root()))
    {
      if (e.is_regular_file())
      {
        written.push_back(e.path().filename().string());
      }
    }
    for (auto const &e : std::filesystem::recursive_directory_iterator(install.Root()))
    {
      if (e.is_regular_file())
      {
        std::filesystem::remove(e.path());
      }
    }
    return written;
  }
};

TEST_F(ColourMapping, AFailedMappingWritesNoResult)
{
  // A mapping that forms leaves its inputs in the writers.
  ASSERT_EQ(DisplaySequence::ProcessMultiColorSpatialCalibration(sequence.Get()), 0);
  EXPECT_FALSE(TakeWrittenFiles().empty());

  // The next one fails: nothing is written from the inputs left over.
  sequence->ForgetTheWallLayout();
  int const code = DisplaySequence::ProcessMultiColorSpatialCalibration(sequence.Get());
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(code), KVX_INVALID_PARAMETERS);
  EXPECT_EQ(TakeWrittenFiles(), std::vector<std::string>{});
}
} // namespace
} // namespace kvx
