#include "kvxCreateVornakMesh.h"

#include "kvxDirectoryInitializer.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxScreenRegion.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kvx::CreateVornakMesh;

namespace
{
// `clusters` outputs of `perCluster` 1024 x 768 monitors each.
kvx::SmartPointer<kvx::testing::MemoryDisplay> Display(int clusters, int perCluster)
{
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(clusters);
  int across = 0, down = 0;
  for (int c = 0; c < clusters; ++c)
  {
    display->AddClusterMonitor(1024 * perCluster * c, 0, 1024 * perCluster * (c + 1), 768,
                               across, down);
  }
  return display;
}

// Projectors over a 2 x 2 point mesh (4 points, 2 triangles), one per
// monitor, on a flat screen.
kvx::SmartPointer<CreateVornakMesh> Writer(int clusters, int perCluster, int orientation = 0)
{
  auto writer = kvx::MakeNew<CreateVornakMesh>();
  int const projectors = clusters * perCluster;
  kvx::testing::FillInputs(*writer, kvx::testing::UnitSquareMesh(2), projectors, 1024.0f, 768.0f,
                           1024.0f);
  for (int p = 0; p < projectors; ++p)
  {
    auto data = kvx::MakeNew<kvx::ProjectorCalibrationData>();
    data->SetDisplayOrientation(orientation);
    writer->SetProjectorCalibrationData(p, data);
  }
  writer->SetDisplay(Display(clusters, perCluster));
  writer->SetScreenRegion(kvx::testing::FlatRegion());
  return writer;
}

std::string File(char const *name, int cluster)
{
  return std::string(kvx::DirectoryInitializer::GetCalibrationDirectoryName()) + name +
         std::to_string(cluster);
}

std::vector<std::string> Lines(int cluster)
{
  std::ifstream in(File("QuorvaneVornakMesh", cluster));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
  {
    lines.push_back(line);
  }
  return lines;
}

std::vector<double> Numbers(std::string const &line)
{
  std::istringstream in(line);
  std::vector<double> out;
  for (double v = 0; in >> v;)
  {
    out.push_back(v);
  }
  return out;
}

TEST(CreateVornakMesh, TwoClustersWriteNumberedMeshesAndFrustums)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto writer = Writer(2, 2);
  ASSERT_EQ(writer->Update(), 0);
  for (int c = 0; c < 2; ++c)
  {
    auto const lines = Lines(c);
    ASSERT_EQ(lines.size(), 4u + 8u + 4u) << c;
    EXPECT_EQ(lines[0], "VERTICES 8");
    EXPECT_EQ(lines[1], "FACES 4");
    EXPECT_EQ(lines[2], "MAPPING NORMALIZED");
    EXPECT_EQ(lines[3], "SAMPLING LINEAR");
    // The second projector's indices follow the first's 4 points; every
    // cluster starts again at 0.
    EXPECT_EQ(lines[12], "[ 0 1 3 ] ");
    EXPECT_EQ(lines[14], "[ 4 5 7 ] ");
    EXPECT_EQ(lines[15], "[ 4 7 6 ] ");
  }
  // Relative to the cluster's monitors: cluster 1 starts at x 2048.
  std::vector<double> const p = Numbers(Lines(1)[4 + 4 + 1]);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_DOUBLE_EQ(p[0], 2048.5);
  EXPECT_DOUBLE_EQ(p[1], 0.5);
  EXPECT_NEAR(p[2], 0.8, 1e-6);

  // Whatever the screen, the vertical half angle is 45.5 degrees.
  std::vector<double> const f = Numbers(kvx::testing::ReadFile(File("Frustum", 1)));
  ASSERT_EQ(f.size(), 5u);
  EXPECT_NEAR(f[0], 0.0, 1e-4);
  EXPECT_NEAR(f[1], -f[2], 1e-4);
  EXPECT_NEAR(f[3], 45.5, 1e-3);
  EXPECT_NEAR(f[4], -45.5, 1e-3);
  EXPECT_EQ(kvx::testing::ReadFile(File("Frustum", 1)).find('\n'), std::string::npos);
  EXPECT_TRUE(log.Contains("Using FLAT frustum code"));
  EXPECT_TRUE(log.Contains("Meshes within this cluster: (2,4]"));
}

TEST(CreateVornakMesh, TextureCoordinatesSpanTheFrustum)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(1, 1);
  ASSERT_EQ(writer->Update(), 0);
  auto const lines = Lines(0);
  ASSERT_EQ(lines.size(), 4u + 4u + 2u);
  // The flat screen's extreme points lie on the frustum's sides across;
  // down, the fixed vertical angle leaves a margin.
  double const th = std::tan(0.7941248);
  double const b = 768.0 * 0.5 / (1500.0 * th);
  std::vector<double> const corner = Numbers(lines[4 + 3]);
  ASSERT_EQ(corner.size(), 5u);
  EXPECT_NEAR(corner[3], 1.0, 1e-5);
  EXPECT_NEAR(corner[4], 0.5 - b / 2.0, 1e-5);
  std::vector<double> const origin = Numbers(lines[4]);
  EXPECT_NEAR(origin[3], 0.0, 1e-5);
  EXPECT_NEAR(origin[4], 0.5 + b / 2.0, 1e-5);
}

TEST(CreateVornakMesh, UnsetPointsAlphasAndMirroredProjectors)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(1, 1, 5);
  (*writer->GetInputSpaceCorrespondences(0))[1] = kvx::Vector2();
  auto &alphas = *writer->GetTriangleMeshAlphas(0);
  alphas[1] = 0.7f; // ignored: the point is unset
  alphas[2] = 1.2f;
  alphas[3] = -0.3f;
  ASSERT_EQ(writer->Update(), 0);
  auto const lines = Lines(0);
  ASSERT_EQ(lines.size(), 10u);
  std::vector<double> const unset = Numbers(lines[5]);
  EXPECT_EQ(std::vector<double>(unset.begin(), unset.begin() + 3),
            (std::vector<double>{-5, -5, 0}));
  EXPECT_NEAR(unset[3], 1.0, 1e-5); // its texture coordinate stays
  EXPECT_EQ(Numbers(lines[6])[2], 1.0);
  EXPECT_EQ(Numbers(lines[7])[2], 0.0);
  EXPECT_EQ(lines[8], "[ 1 0 3 ] ");
  EXPECT_EQ(lines[9], "[ 3 0 2 ] ");
}

TEST(CreateVornakMesh, FileNamesAndFailures)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer(1, 1);
  char name[CreateVornakMesh::OutputFileNameSize] = "";
  EXPECT_EQ(writer->GetNumberOfOutputFiles(), 2);
  EXPECT_EQ(writer->GetRemoteFileName(name, 0), 0);
  EXPECT_STREQ(name, "C:\\Corvex\\TestWarp.cfg");
  EXPECT_EQ(writer->GetRemoteFileName(name, 1), 0);
  EXPECT_STREQ(name, "C:\\Corvex\\TestWarpFrustum.cfg");
  EXPECT_EQ(writer->GetRemoteFileName(name, 2), 1);
  EXPECT_EQ(writer->GetLocalOutputFileNameBase(name, 1), 0);
  EXPECT_EQ(std::string(name), std::string(kvx::DirectoryInitializer::GetCalibrationDirectoryName()) +
                                   "Frustum");
  EXPECT_EQ(writer->GetLocalOutputFileNameBase(name, -1), 1);
  EXPECT_STREQ(writer->GetClassName(), "CreateVornakMesh");

  // A frustum file that cannot be made ends the run with 1.
  kvx::testing::LogCapture log;
  std::filesystem::create_directories(File("Frustum", 0));
  EXPECT_EQ(writer->Update(), 1);
  EXPECT_TRUE(Lines(0).empty());
  // No display, nothing written.
  auto bare = kvx::MakeNew<CreateVornakMesh>();
  EXPECT_EQ(bare->Update(), 1);
}
} // namespace
