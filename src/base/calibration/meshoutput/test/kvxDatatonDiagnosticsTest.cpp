#include "kvxCreateDatatonMesh.h"
#include "kvxCreateDatatonMeshMxN.h"

#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxRectilinearGrid.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"
#include "kvxWindowsReadImageFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
class DiagnosticsProbe : public CreateDatatonMesh
{
public:
  kvxNewMacro(DiagnosticsProbe);
  using CreateDatatonMesh::CreateRectilinearGrid;
  using CreateDatatonMesh::FindTextureSpaceBoundingBoxUsingOverlapMonitorArray;
  using CreateDatatonMesh::VisualizeBorders;
  using CreateDatatonMesh::VisualizeWarping;
  using CreateDatatonMesh::WriteIdentityWarp;
};

class MxNProbe : public CreateDatatonMeshMxN
{
public:
  kvxNewMacro(MxNProbe);
  using CreateDatatonMeshMxN::VisualizeBorders;
};

std::vector<std::string> Lines(std::string const &file)
{
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
  {
    lines.push_back(line);
  }
  return lines;
}

SmartPointer<WindowsReadImageFile> Read(std::string const &file)
{
  auto reader = MakeNew<WindowsReadImageFile>();
  reader->SetFileName(file);
  EXPECT_EQ(reader->Update(), 0) << file;
  return reader;
}

int At(WindowsReadImageFile const &reader, int x, int y)
{
  return reader.GetOutput()->GetPixel(x, y)[0];
}
} // namespace

TEST(CreateDatatonMesh, IdentityWarpIsTheMeshFileOnTwentyOneByElevenNodes)
{
  testing::ScratchInstallation install;
  std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + "identity";
  ASSERT_EQ(DiagnosticsProbe::WriteIdentityWarp(file.c_str()), 0);
  std::vector<std::string> const lines = Lines(file);
  // 4 + rows x (4 + columns x 12 + 3) lines and the two closing ones.
  ASSERT_EQ(lines.size(), 4u + 11u * (4u + 21u * 12u + 3u) + 2u);
  EXPECT_EQ(lines[2], "11");
  EXPECT_EQ(lines[6], "21");
  // Node (1, 0): u 0.05 and the point (0.05, 0).
  EXPECT_EQ(lines[8 + 12], "{ ");
  EXPECT_EQ(lines[8 + 12 + 1], "0.05,");
  EXPECT_EQ(lines[8 + 12 + 3], "0.05,");
  EXPECT_EQ(lines[8 + 12 + 4], "0,");

  testing::LogCapture log;
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(
                DiagnosticsProbe::WriteIdentityWarp("/nonexistent-folder/identity")),
            KVX_DATATON_FAILED_TO_CREATE_AND_OPEN_MESH_FILE);
  EXPECT_TRUE(log.Contains("Failed to create and open mesh file: /nonexistent-folder/identity"));
}

TEST(CreateDatatonMesh, ShareAndGridFromTheSignalsMonitorOverlap)
{
  testing::ScratchInstallation install;
  auto display = MakeNew<testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(3);
  int across = 0, down = 0;
  for (int m = 0; m < 3; ++m)
  {
    display->AddClusterMonitor(1920 * m, 0, 1920 * (m + 1), 1080, across, down);
  }
  auto writer = MakeNew<DiagnosticsProbe>();
  writer->SetNumInputTriangleMesh(3);
  writer->Allocate();
  writer->SetDisplay(display.Get());
  writer->SetDisplaySignalResolutionAndOverlap(1920, 1080, 300, 0);
  // T = 3 x 1920 - 2 x 300 = 5160; display 1 starts at 1620.
  Rectangle const share = writer->FindTextureSpaceBoundingBoxUsingOverlapMonitorArray(1);
  EXPECT_NEAR(share.GetMinX(), 1620.0f / 5160.0f, 1e-6f);
  EXPECT_NEAR(share.GetMaxX(), 3540.0f / 5160.0f, 1e-6f);
  EXPECT_EQ(share.GetMaxY(), 1.0f);
  auto grid = SmartPointer<RectilinearGrid>::Take(writer->CreateRectilinearGrid(1, 5, 3));
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->GetNumx(), 5);
  EXPECT_NEAR(grid->GetPointx(0), share.GetMinX(), 1e-6f);
  EXPECT_NEAR(grid->GetLastPointx(), share.GetMaxX(), 1e-5f);
  EXPECT_NEAR(grid->GetPointy(1), 0.5f, 1e-6f);
  EXPECT_EQ(writer->CreateRectilinearGrid(1, 1, 3), nullptr);
}

TEST(CreateDatatonMesh, PicturesOfTheSharesAndOfAMesh)
{
  testing::ScratchInstallation install;
  std::string const temp = DirectoryInitializer::GetTempDirectoryName();
  ASSERT_EQ(DiagnosticsProbe::VisualizeBorders((temp + "borders.tif").c_str(),
                                               {Vector2(0, 0.4f), Vector2(0.3f, 1)}),
            0);
  auto borders = Read(temp + "borders.tif");
  EXPECT_EQ(At(*borders, 400, 500), 255); // the first share's right edge
  EXPECT_EQ(At(*borders, 300, 500), 255); // the second share's left edge
  EXPECT_EQ(At(*borders, 350, 500), 0);

  ASSERT_EQ(MxNProbe::VisualizeBorders((temp + "wall.tif").c_str(),
                                       {Rectangle(0, 0, 0.5f, 0.5f), Rectangle(0.5f, 0.5f, 1, 1)}),
            0);
  auto wall = Read(temp + "wall.tif");
  EXPECT_EQ(At(*wall, 250, 500), 255);
  EXPECT_EQ(At(*wall, 750, 250), 0);

  auto grid = MakeNew<RectilinearGrid>();
  grid->SetNumx(2);
  grid->SetNumy(2);
  auto points = testing::Filled<Vector2>(4, Vector2());
  (*points)[0] = Vector2(0.1f, 0.1f);
  (*points)[1] = Vector2(0.9f, 0.1f);
  (*points)[2] = Vector2(0.1f, 0.9f);
  (*points)[3] = Vector2(0.9f, 0.9f);
  ASSERT_EQ(DiagnosticsProbe::VisualizeWarping((temp + "mesh.tif").c_str(), *grid, *points), 0);
  auto mesh = Read(temp + "mesh.tif");
  EXPECT_EQ(At(*mesh, 500, 100), 255);
  EXPECT_EQ(At(*mesh, 100, 500), 255);
  EXPECT_EQ(At(*mesh, 500, 500), 0);
  testing::LogCapture log;
  auto few = testing::Filled<Vector2>(3, Vector2());
  EXPECT_EQ(DiagnosticsProbe::VisualizeWarping((temp + "mesh.tif").c_str(), *grid, *few),
            KVX_INVALID_PARAMETERS);
}
} // namespace kvx
