#include "kvxCreateDrawMesh.h"
#include "kvxCreateIridasMesh.h"

#include "kvxDirectoryInitializer.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kvx::CreateIridasMesh;

namespace
{
// `count` 1024 x 768 monitors side by side on one output.
kvx::SmartPointer<kvx::testing::MemoryDisplay> Display(int count)
{
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 1024 * count, 768, across, down);
  return display;
}

// Projectors over a 2 x 2 point mesh (4 points, 2 triangles), each at
// orientation `orientation`.
kvx::SmartPointer<CreateIridasMesh> Writer(int projectors, int orientation = 0)
{
  auto writer = kvx::MakeNew<CreateIridasMesh>();
  auto mesh = kvx::testing::UnitSquareMesh(2);
  kvx::testing::FillInputs(*writer, mesh, projectors, 1024.0f, 768.0f, 1024.0f);
  for (int p = 0; p < projectors; ++p)
  {
    auto data = kvx::MakeNew<kvx::ProjectorCalibrationData>();
    data->SetDisplayOrientation(orientation);
    writer->SetProjectorCalibrationData(p, data);
  }
  writer->SetDisplay(Display(projectors));
  return writer;
}

std::vector<std::string> Lines(int i)
{
  std::ifstream in(std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + "IridasMesh" +
                   std::to_string(i));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
  {
    lines.push_back(line);
  }
  return lines;
}

TEST(CreateIridasMesh, WritesOneMeshPerProjectorWithItsOwnTriangles)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(2);
  (*writer->GetTriangleNegator(1))[0] = 1;
  ASSERT_EQ(writer->Update(), 0);

  auto const first = Lines(0);
  ASSERT_EQ(first.size(), 4u + 4u + 2u);
  EXPECT_EQ(first[0], "VERTICES 4");
  EXPECT_EQ(first[1], "FACES 2");
  EXPECT_EQ(first[2], "MAPPING NORMALIZED");
  EXPECT_EQ(first[3], "SAMPLING LINEAR");
  // Half a pixel in, alpha and texture coordinate, a blank before the end.
  EXPECT_EQ(first[4], "0.5 0.5 0.5 0 0 ");
  EXPECT_EQ(first[7], "1024.5 768.5 0.5 1 1 ");
  EXPECT_EQ(first[8], "[ 0 1 3 ] ");
  EXPECT_EQ(first[9], "[ 0 3 2 ] ");

  auto const second = Lines(1);
  ASSERT_EQ(second.size(), 4u + 4u + 1u);
  EXPECT_EQ(second[0], "VERTICES 4");
  EXPECT_EQ(second[1], "FACES 1");
  // Relative to its own monitor, which starts at x = 1024.
  EXPECT_EQ(second[4], "0.5 0.5 0.6 0 0 ");
  EXPECT_EQ(second[8], "[ 0 3 2 ] ");

  EXPECT_TRUE(std::filesystem::exists(kvx::CreateDrawMesh::GetPictureFileName()));
  char remote[CreateIridasMesh::OutputFileNameSize];
  EXPECT_EQ(writer->GetRemoteFileName(remote, 3), 0);
  EXPECT_STREQ(remote, "C:\\Program Files\\IRIDAS FrameCycler DDS\\Settings\\ChannelA.mesh");
  EXPECT_STREQ(writer->GetClassName(), "CreateIridasMesh");
}

TEST(CreateIridasMesh, MirroredProjectorsSwapTheFirstTwoCorners)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(1, 5);
  ASSERT_EQ(writer->Update(), 0);
  auto const lines = Lines(0);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[8], "[ 1 0 3 ] ");
  EXPECT_EQ(lines[9], "[ 3 0 2 ] ");
}

TEST(CreateIridasMesh, UnsetPointsAndAlphasOutsideTheRange)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(1);
  (*writer->GetInputSpaceCorrespondences(0))[1] = kvx::Vector2();
  auto &alphas = *writer->GetTriangleMeshAlphas(0);
  alphas[1] = 0.7f; // ignored: the point is unset
  alphas[2] = 1.7f;
  alphas[3] = -0.2f;
  ASSERT_EQ(writer->Update(), 0);
  auto const lines = Lines(0);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[5], "-5 -5 0 1 0 ");
  EXPECT_EQ(lines[6], "0.5 768.5 1 0 1 ");
  EXPECT_EQ(lines[7], "1024.5 768.5 0 1 1 ");
}

TEST(CreateIridasMesh, OverlappingMonitorsMapTextureIntoEachShare)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(2);
  auto *array = writer->GetDisplay()->GetMonitorArray();
  array->SetNumMonitorPerRow(2);
  array->SetNumMonitorPerColumn(1);
  array->SetDisplaySignalXOverlap(100);
  auto *mesh = writer->GetTextureMapTriMesh();
  mesh->AddPoint(1, 0.5f, 0.0f);
  ASSERT_EQ(writer->Update(), 0);
  // Total width 1948: projector 1's u of 0.5 is 1948 / 1024 x 0.5 - (1 - 100 / 1024).
  auto const lines = Lines(1);
  ASSERT_GE(lines.size(), 6u);
  std::istringstream point(lines[5]);
  double x = 0, y = 0, a = 0, u = 0, v = 0;
  point >> x >> y >> a >> u >> v;
  EXPECT_NEAR(u, 0.0488, 5e-5);
  EXPECT_NEAR(v, 0.0, 1e-9);
  // Projector 0's share starts at the left edge.
  EXPECT_EQ(Lines(0)[4], "0.5 0.5 0.5 0 0 ");
}

TEST(CreateIridasMesh, AFileThatCannotBeWrittenFailsAndKeepsEarlierFiles)
{
  kvx::testing::ScratchInstallation install;
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  std::filesystem::create_directories(temp + "IridasMesh1/inside");
  auto writer = Writer(2);
  EXPECT_EQ(writer->Update(), 1);
  EXPECT_EQ(Lines(0).size(), 10u);
  EXPECT_TRUE(std::filesystem::is_directory(temp + "IridasMesh1/inside"));
  EXPECT_FALSE(std::filesystem::exists(kvx::CreateDrawMesh::GetPictureFileName()));
}

TEST(CreateIridasMesh, NoDisplayOrMeshIsAnErrorNotACrash)
{
  kvx::testing::ScratchInstallation install;
  auto writer = kvx::MakeNew<CreateIridasMesh>();
  EXPECT_EQ(writer->Update(), 1);
}
} // namespace
