#include "kvxCreateDirectXMesh.h"

#include "kvxDirectoryInitializer.h"
#include "kvxDirectXDisplay.h"
#include "kvxDirectXWriterTestSupport.h"
#include "kvxDisplayTestSupport.h"
#include "kvxErrorCode.h"
#include "kvxMemoryWindow.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
using testing::Filled;
using testing::ReadWrittenMesh;
using testing::WrittenMesh;

std::string MeshFile(std::string const &tail = "")
{
  return std::string(DirectoryInitializer::GetMeshFileName()) + tail;
}

// `clusters` x `perCluster` projectors over 2 x 2 texture points (two
// triangles), each filling its 1024 x 768 monitor.
SmartPointer<CreateDirectXMesh> Writer(int clusters, int perCluster, int orientation = 0)
{
  auto writer = MakeNew<CreateDirectXMesh>();
  int const projectors = clusters * perCluster;
  testing::FillInputs(*writer, testing::UnitSquareMesh(2), projectors, 1024.0f, 768.0f, 1024.0f);
  for (int p = 0; p < projectors; ++p)
  {
    auto data = MakeNew<ProjectorCalibrationData>();
    data->SetDisplayOrientation(orientation);
    writer->SetProjectorCalibrationData(p, data);
  }
  writer->SetDisplay(testing::ClusterDisplay(clusters, perCluster));
  return writer;
}

std::uint32_t Alpha(CUSTOMVERTEX const &v)
{
  return v.color >> 24;
}

struct CreateDirectXMeshTest : ::testing::Test
{
  testing::DirectXScratch install;
  testing::LogCapture log;
};

TEST_F(CreateDirectXMeshTest, OneClusterWritesTheDefaultMeshFile)
{
  auto writer = Writer(1, 1);
  ASSERT_EQ(writer->Update(), 0);
  WrittenMesh const mesh = ReadWrittenMesh(MeshFile());
  ASSERT_TRUE(mesh.Read);
  ASSERT_EQ(mesh.Vertices.size(), 4u);
  // Numbered by first use: texture points 0, 1, 3, 2.
  CUSTOMVERTEX const &v = mesh.Vertices[2];
  EXPECT_FLOAT_EQ(v.x, 1023.5f);
  EXPECT_FLOAT_EQ(v.y, 767.5f);
  EXPECT_FLOAT_EQ(v.z, 0.0f);
  EXPECT_FLOAT_EQ(v.u, 1.0f);
  EXPECT_FLOAT_EQ(v.v, 1.0f);
  EXPECT_FLOAT_EQ(mesh.Vertices[0].x, -0.5f);
  // Alpha 0.5 gives 128; colour white.
  EXPECT_EQ(Alpha(v), 128u);
  EXPECT_EQ(v.color & 0x00FFFFFFu, 0x00FFFFFFu);
  // Orientation 0 swaps the last two corners.
  EXPECT_EQ(mesh.Indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
  EXPECT_TRUE(log.Contains("16-bit index buffer: NumVertex = 4NumTriangle = 2"));
  EXPECT_FALSE(std::filesystem::exists(MeshFile("0")));
}

TEST_F(CreateDirectXMeshTest, WindingFollowsTheDisplayOrientation)
{
  struct Case
  {
    int orientation;
    std::vector<std::uint32_t> indices;
  };
  for (Case const &c : {Case{3, {0, 2, 1, 0, 3, 2}}, Case{4, {0, 1, 2, 0, 2, 3}},
                        Case{7, {0, 1, 2, 0, 2, 3}}})
  {
    auto writer = Writer(1, 1, c.orientation);
    ASSERT_EQ(writer->Update(), 0);
    EXPECT_EQ(ReadWrittenMesh(MeshFile()).Indices, c.indices) << c.orientation;
  }
}

TEST_F(CreateDirectXMeshTest, TwoClustersWriteNumberedFilesRelativeToTheirFirstMonitor)
{
  auto writer = Writer(2, 1);
  writer->SetTriangleMeshAlphas(1, Filled<float>(4, 1.0f));
  ASSERT_EQ(writer->Update(), 0);
  EXPECT_FALSE(std::filesystem::exists(MeshFile()));
  WrittenMesh const first = ReadWrittenMesh(MeshFile("0"));
  WrittenMesh const second = ReadWrittenMesh(MeshFile("1"));
  ASSERT_TRUE(first.Read);
  ASSERT_TRUE(second.Read);
  ASSERT_EQ(second.Vertices.size(), 4u);
  // Projector 1 lies at x 1024..2048, its cluster starts at 1024.
  EXPECT_FLOAT_EQ(second.Vertices[0].x, -0.5f);
  EXPECT_FLOAT_EQ(second.Vertices[1].x, 1023.5f);
  EXPECT_EQ(Alpha(second.Vertices[1]), 255u);
  EXPECT_EQ(Alpha(first.Vertices[1]), 128u);
  // Each cluster's indices start at 0.
  EXPECT_EQ(second.Indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}));
}

TEST_F(CreateDirectXMeshTest, TwoProjectorsOfOneClusterShareOneMesh)
{
  auto writer = Writer(1, 2);
  writer->SetTriangleNegator(0, Filled<unsigned char>(2, 0).Get());
  auto negator = Filled<unsigned char>(2, 0);
  (*negator)[0] = 1; // projector 1 draws only triangle (0, 3, 2)
  writer->SetTriangleNegator(1, negator);
  ASSERT_EQ(writer->Update(), 0);
  WrittenMesh const mesh = ReadWrittenMesh(MeshFile());
  ASSERT_EQ(mesh.Vertices.size(), 7u);
  EXPECT_EQ(mesh.Indices, (std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2, 4, 6, 5}));
  // Projector 1's points 0, 3, 2 at x 1024, 2048, 1024 of the same cluster.
  EXPECT_FLOAT_EQ(mesh.Vertices[4].x, 1023.5f);
  EXPECT_FLOAT_EQ(mesh.Vertices[5].x, 2047.5f);
  EXPECT_FLOAT_EQ(mesh.Vertices[6].v, 1.0f);
}

TEST_F(CreateDirectXMeshTest, AClusterWithoutTrianglesGetsThePlaceholderTriangle)
{
  auto writer = Writer(1, 2);
  writer->SetTriangleNegator(0, Filled<unsigned char>(2, 1).Get());
  writer->SetTriangleNegator(1, Filled<unsigned char>(2, 1).Get());
  ASSERT_EQ(writer->Update(), 0);
  WrittenMesh const mesh = ReadWrittenMesh(MeshFile());
  ASSERT_EQ(mesh.Vertices.size(), 3u);
  float const expected[3][4] = {{-0.5f, -0.5f, 0, 0}, {-0.5f, 511.5f, 0, 1}, {511.5f, -0.5f, 1, 0}};
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_FLOAT_EQ(mesh.Vertices[k].x, expected[k][0]) << k;
    EXPECT_FLOAT_EQ(mesh.Vertices[k].y, expected[k][1]) << k;
    EXPECT_FLOAT_EQ(mesh.Vertices[k].u, expected[k][2]) << k;
    EXPECT_FLOAT_EQ(mesh.Vertices[k].v, expected[k][3]) << k;
    EXPECT_EQ(mesh.Vertices[k].color, 0x00FFFFFFu) << k;
  }
  EXPECT_EQ(mesh.Indices, (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST_F(CreateDirectXMeshTest, TextFormWhenAskedAndMissingInputsAreRefused)
{
  auto writer = Writer(1, 1);
  writer->SetWriteBinary(0);
  ASSERT_EQ(writer->Update(), 0);
  EXPECT_EQ(testing::ReadFile(MeshFile()).compare(0, 16, "xof 0303txt 0032"), 0);
  EXPECT_EQ(ReadWrittenMesh(MeshFile()).Vertices.size(), 4u);

  // Missing or short input arrays place their points transparent at the
  // "not set" position instead of reading past them.
  auto shortInputs = Writer(1, 1);
  shortInputs->SetInputSpaceCorrespondences(0, Filled<Vector2>(2, Vector2(1, 1)));
  shortInputs->SetTriangleMeshAlphas(0, nullptr);
  ASSERT_EQ(shortInputs->Update(), 0);
  WrittenMesh const mesh = ReadWrittenMesh(MeshFile());
  ASSERT_EQ(mesh.Vertices.size(), 4u);
  EXPECT_FLOAT_EQ(mesh.Vertices[2].x, -5.5f);
  EXPECT_EQ(Alpha(mesh.Vertices[0]), 0u);

  auto noDisplay = MakeNew<CreateDirectXMesh>();
  EXPECT_EQ(noDisplay->Update(), KVX_FAILURE);
  auto noClusters = Writer(1, 1);
  noClusters->SetDisplay(MakeNew<testing::MemoryDisplay>());
  EXPECT_EQ(noClusters->Update(), 0);
}

TEST_F(CreateDirectXMeshTest, ADirectXDisplayLendsItsMeshObject)
{
  testing::ScopedMonitors monitors{{testing::Monitor(0, 0, 64, 32, "PCI\\A\\0")}};
  platform::MemoryWindow window{platform::Rect{0, 0, 64, 32}};
  testing::HeadlessDevice device{64, 32, &window};
  auto display = MakeNew<DirectXDisplay>();
  display->SetShowInitialLineImage(0);
  ASSERT_EQ(display->Initialize(device.Get(), &window, d3d::D3DTEXF_POINT), 0);
  auto writer = Writer(1, 1);
  writer->SetDisplay(display);
  ASSERT_EQ(writer->Update(), 0);
  // The display now draws the mesh written.
  d3d::Mesh *drawn = display->GetMesh()->GetMesh();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->GetNumVertices(), 4u);
  EXPECT_EQ(drawn->GetNumFaces(), 2u);
  EXPECT_EQ(ReadWrittenMesh(MeshFile()).Vertices.size(), 4u);
}
} // namespace
} // namespace kvx
