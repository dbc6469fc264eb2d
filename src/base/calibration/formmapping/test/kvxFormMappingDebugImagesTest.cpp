#include "kvxFormMapping.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxDirectoryInitializer.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxMultiResMesh.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWindowsReadImageFile.h"
#include "kvxWriteTriangleMesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kvx
{
namespace
{
class DebugProbe : public FormMapping
{
public:
  kvxNewMacro(DebugProbe);
  using FormMapping::DebugImages1;
  using FormMapping::DebugImages3;
  using FormMapping::DebugImages4;
};

SmartPointer<WindowsReadImageFile> Read(std::string const &file)
{
  auto reader = MakeNew<WindowsReadImageFile>();
  reader->SetFileName(file);
  EXPECT_EQ(reader->Update(), 0) << file;
  return reader;
}

std::string Temp(std::string const &name)
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
}

// A 3 x 3 grid over texture space; projector 0 shows it on (0, 0) to
// (100, 80) of a 200 x 100 display.
SmartPointer<MultiResMesh> Mesher()
{
  auto grid = MakeNew<NonUniformRectilinearGrid>();
  grid->CreateXCoord(3, 0.0f, 0.5f);
  grid->CreateYCoord(3, 0.0f, 0.5f);
  auto points = MakeNew<DataArray<Vector2>>();
  points->SetNumElements(9);
  EXPECT_EQ(points->Allocate(), 0);
  for (int k = 0; k < 9; ++k)
  {
    (*points)[size_t(k)] = Vector2(50.0f * float(k % 3), 40.0f * float(k / 3));
  }
  auto mesher = MakeNew<MultiResMesh>();
  mesher->SetNumMesh(1);
  mesher->Allocate();
  mesher->SetCorrespondenceRange(0, Rectangle(-1, -1, 101, 81));
  mesher->SetCorrespondences(0, points.Get());
  mesher->SetInput(grid.Get());
  EXPECT_EQ(mesher->Update(), 0);
  return mesher;
}
} // namespace

TEST(FormMapping, DebugImagesOfTheMesherAndTheBrightPicture)
{
  testing::ScratchInstallation install;
  auto display = MakeNew<testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 200, 100, across, down);
  auto mapping = MakeNew<DebugProbe>();
  mapping->SetDisplay(display.Get());
  auto mesher = Mesher();

  mapping->DebugImages3(mesher.Get());
  auto square = Read(Temp("inspace-mesh.tif"));
  EXPECT_EQ(square->GetOutput()->GetWidth(), 900);
  EXPECT_EQ(square->GetOutput()->GetPixel(20, 100)[0], 255);  // the outline, written 1-bit
  EXPECT_EQ(square->GetOutput()->GetPixel(320, 100)[0], 255); // the mesh's middle line
  EXPECT_EQ(square->GetOutput()->GetPixel(700, 100)[0], 0);
  auto screen = Read(Temp("texturespace20.tif"));
  EXPECT_EQ(screen->GetOutput()->GetWidth(), 200);
  EXPECT_EQ(screen->GetOutput()->GetPixel(50, 20)[0], 255); // a mesh line at x = 50
  EXPECT_EQ(screen->GetOutput()->GetPixel(150, 50)[0], 0);
  EXPECT_TRUE(std::filesystem::exists(Temp("inspace30.tif")));

  mapping->DebugImages4(mesher.Get());
  std::ifstream in(Temp("inspace30.trimesh"));
  ASSERT_TRUE(in);
  auto reader = MakeNew<WriteTriangleMesh>();
  ASSERT_EQ(reader->Read(&in), 0);
  ASSERT_NE(reader->GetTriMesh(), nullptr);
  EXPECT_EQ(reader->GetTriMesh()->GetNumTriangles(),
            mesher->GetOutputTriangleMesh()->GetNumTriangles());
  ASSERT_NE(reader->GetCorrespondences(), nullptr);
  EXPECT_EQ(reader->GetCorrespondences()->GetNumElements(),
            mesher->GetOutputCorrespondences(0)->GetNumElements());

  // Without a bright picture nothing is written; with one, the first two
  // triangles of the grid's mesh are drawn into it.
  auto grid = MakeNew<NonUniformRectilinearGrid>();
  grid->CreateXCoord(3, 0.0f, 10.0f);
  grid->CreateYCoord(3, 0.0f, 10.0f);
  mapping->DebugImages1(grid.Get());
  EXPECT_FALSE(std::filesystem::exists(Temp("tempbright2.tif")));
  auto calibration = MakeNew<ProjectorCalibrationBase>();
  auto infos = MakeNew<DataArray<CameraCollectedInfo>>();
  infos->SetNumElements(1);
  ASSERT_EQ(infos->Allocate(), 0);
  auto mask = MakeNew<Data2D<unsigned char, 1>>();
  mask->SetWidth(50);
  mask->SetHeight(40);
  ASSERT_EQ(mask->Allocate(), 0);
  mask->Zero();
  auto bright = MakeNew<RunLengthEncodedImage<unsigned char>>();
  bright->Compress(*mask);
  (*infos)[0].SetCompressedBrightImage(bright.Get());
  calibration->SetCameraDeterminedInfo(infos.Get());
  ProjectorCalibrationBase *all[1] = {calibration.Get()};
  mapping->SetAllProjectorCalibration(1, all);
  mapping->DebugImages1(grid.Get());
  auto drawn = Read(Temp("tempbright2.tif"));
  EXPECT_EQ(drawn->GetOutput()->GetWidth(), 50);
  EXPECT_EQ(drawn->GetOutput()->GetPixel(5, 0)[0], 255); // the first triangle's edge
  EXPECT_EQ(drawn->GetOutput()->GetPixel(35, 30)[0], 0);
}
} // namespace kvx
