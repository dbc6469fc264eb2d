#include "kvxCreateDirectXMesh2.h"
#include "kvxCreateMultiColorDirectXMesh.h"

#include "kvxDirectXDisplay.h"
#include "kvxDirectXWriterTestSupport.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplayTestSupport.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxMemoryWindow.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"
#include "kvxWindowsRandom.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
using testing::ReadWrittenMesh;
using testing::WrittenMesh;

std::string MeshFile(std::string const &tail = "")
{
  return std::string(DirectoryInitializer::GetMeshFileName()) + tail;
}

// A projector whose 2 x 2 input mesh covers (x0, 0) to (x0 + 32, 32) and
// which the camera sees twice as large, shifted by (100, 50).
SmartPointer<ProjectorCalibrationData> Projector(float x0, int orientation)
{
  auto mesh = MakeNew<RectilinearConnectivityTriangleMesh>();
  mesh->SetNumx(2);
  mesh->SetNumy(2);
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  EXPECT_EQ(mesh->Allocate(), 0);
  auto camera = testing::Filled<Vector2>(4, Vector2());
  for (int j = 0; j < 2; ++j)
  {
    for (int i = 0; i < 2; ++i)
    {
      float const x = x0 + 32.0f * float(i);
      float const y = 32.0f * float(j);
      mesh->AddPoint(j * 2 + i, x, y);
      (*camera)[j * 2 + i] = Vector2(2.0f * (x - x0) + 100.0f, 2.0f * y + 50.0f);
    }
  }
  mesh->FillInTriangles();
  auto data = MakeNew<ProjectorCalibrationData>();
  data->SetDisplayOrientation(orientation);
  data->SetInputSpaceMesh(mesh);
  data->AllocateCameraSpaceCorrespondences(1);
  data->SetCameraSpaceCorrespondences(0, camera);
  return data;
}

std::vector<std::uint32_t> Cell(WrittenMesh const &mesh)
{
  return std::vector<std::uint32_t>(mesh.Indices.begin(), mesh.Indices.begin() + 6);
}

struct CreateDirectXMesh2Test : ::testing::Test
{
  CreateDirectXMesh2Test()
  {
    display->SetShowInitialLineImage(0);
    EXPECT_EQ(display->Initialize(device.Get(), &window, d3d::D3DTEXF_POINT), 0);
  }

  template <class W> SmartPointer<W> Writer(int projectors, int orientation = 4)
  {
    auto writer = MakeNew<W>();
    writer->SetNumInputTriangleMesh(projectors);
    writer->Allocate();
    for (int p = 0; p < projectors; ++p)
    {
      writer->SetProjectorCalibrationData(p, Projector(32.0f * float(p), orientation));
    }
    writer->SetDisplay(display);
    writer->SetCameraRec(Rectangle(100, 50, 164, 114));
    writer->ClassInitialize();
    return writer;
  }

  testing::DirectXScratch install;
  testing::LogCapture log;
  testing::ScopedMonitors monitors{{testing::Monitor(0, 0, 32, 32, "PCI\\A\\0"),
                                    testing::Monitor(32, 0, 64, 32, "PCI\\B\\0")}};
  platform::MemoryWindow window{platform::Rect{0, 0, 64, 32}};
  testing::HeadlessDevice device{64, 32, &window};
  SmartPointer<DirectXDisplay> display = MakeNew<DirectXDisplay>();
};

TEST_F(CreateDirectXMesh2Test, ThreeByThreeSamplesGiveNineVerticesAndEightTriangles)
{
  testing::ScopedSettings settings("XMeshSample = 3\nYMeshSample = 3\n");
  auto writer = Writer<CreateDirectXMesh2>(1);
  EXPECT_EQ(writer->GetXMeshSample(), 3);
  ASSERT_EQ(writer->Update(), 0);
  EXPECT_FALSE(std::filesystem::exists(MeshFile()));
  WrittenMesh const forward = ReadWrittenMesh(MeshFile("3"));
  ASSERT_EQ(forward.Vertices.size(), 9u);
  EXPECT_EQ(forward.Indices.size(), 24u);
  // Camera grid point (132, 82) is shown by projector position (16, 16).
  EXPECT_FLOAT_EQ(forward.Vertices[4].x, 15.5f);
  EXPECT_FLOAT_EQ(forward.Vertices[4].y, 15.5f);
  EXPECT_FLOAT_EQ(forward.Vertices[4].u, 0.5f);
  EXPECT_FLOAT_EQ(forward.Vertices[8].v, 1.0f);
  EXPECT_EQ(forward.Vertices[4].color, 0xFFFFFFFFu);

  // The reverse mesh lies on the monitor; its texture is the camera
  // position as a fraction of the camera rectangle.
  WrittenMesh const reverse = ReadWrittenMesh(MeshFile("4"));
  ASSERT_EQ(reverse.Vertices.size(), 9u);
  EXPECT_FLOAT_EQ(reverse.Vertices[4].x, 15.0f);
  EXPECT_FLOAT_EQ(reverse.Vertices[8].x, 31.0f);
  EXPECT_FLOAT_EQ(reverse.Vertices[4].u, 31.0f / 64.0f);
  EXPECT_FLOAT_EQ(reverse.Vertices[4].v, 31.0f / 64.0f);
  // The display draws the last mesh written.
  EXPECT_EQ(display->GetMesh()->GetMesh()->GetNumVertices(), 9u);
}

TEST_F(CreateDirectXMesh2Test, OnlyTheLastProjectorsMeshesStayOnDisk)
{
  testing::ScopedSettings settings("XMeshSample = 3\nYMeshSample = 3\n");
  auto writer = Writer<CreateDirectXMesh2>(2);
  writer->SetDoForward(0);
  ASSERT_EQ(writer->Update(), 0);
  EXPECT_FALSE(std::filesystem::exists(MeshFile("3")));
  // Projector 1's monitor starts at x 32.
  EXPECT_FLOAT_EQ(ReadWrittenMesh(MeshFile("4")).Vertices[0].x, 31.0f);

  writer->SetWriteMainMesh(1);
  writer->SetDoForward(1);
  writer->SetDoReverse(0);
  ASSERT_EQ(writer->Update(), 0);
  EXPECT_EQ(ReadWrittenMesh(MeshFile()).Vertices.size(), 9u);
}

TEST_F(CreateDirectXMesh2Test, AnUncoveredForwardPointLandsAtTheNotSetPosition)
{
  testing::ScopedSettings settings("XMeshSample = 3\nYMeshSample = 3\n");
  auto writer = Writer<CreateDirectXMesh2>(1);
  writer->SetCameraRec(Rectangle(100, 50, 228, 114)); // right column past the projector
  writer->SetDoReverse(0);
  ASSERT_EQ(writer->Update(), 0);
  WrittenMesh const forward = ReadWrittenMesh(MeshFile("3"));
  ASSERT_EQ(forward.Vertices.size(), 9u);
  EXPECT_FLOAT_EQ(forward.Vertices[2].x, -5.5f);
  EXPECT_FLOAT_EQ(forward.Vertices[2].y, -5.5f);
  EXPECT_FLOAT_EQ(forward.Vertices[1].x, 31.5f);
}

TEST_F(CreateDirectXMesh2Test, DiagonalChoiceAndOrientationSplitEachCell)
{
  // Cell 0 of a 3 x 3 grid: TL 0, TR 1, BL 3, BR 4.
  struct Case
  {
    int choice;
    int orientation;
    std::vector<std::uint32_t> cell;
  };
  for (Case const &c : {Case{1, 4, {0, 4, 1, 4, 0, 3}}, Case{1, 3, {4, 0, 1, 0, 4, 3}},
                        Case{2, 4, {1, 3, 4, 3, 1, 0}}, Case{2, 0, {1, 3, 0, 3, 1, 4}},
                        // Equal diagonals of a square: TR-BL.
                        Case{3, 4, {1, 3, 4, 3, 1, 0}}, Case{4, 4, {1, 3, 4, 3, 1, 0}}})
  {
    testing::ScopedSettings settings("XMeshSample = 3\nYMeshSample = 3\nDiagonalChoice = " +
                                     std::to_string(c.choice) + "\n");
    auto writer = Writer<CreateDirectXMesh2>(1, c.orientation);
    writer->SetDoReverse(0);
    ASSERT_EQ(writer->Update(), 0);
    EXPECT_EQ(Cell(ReadWrittenMesh(MeshFile("3"))), c.cell)
        << c.choice << " " << c.orientation;
  }
}

TEST_F(CreateDirectXMesh2Test, RandomDiagonalsFollowTheSeededSequence)
{
  testing::ScopedSettings settings("XMeshSample = 3\nYMeshSample = 3\nDiagonalChoice = 5\n");
  auto writer = Writer<CreateDirectXMesh2>(1);
  writer->SetDoReverse(0);
  ASSERT_EQ(writer->Update(), 0);
  WrittenMesh const mesh = ReadWrittenMesh(MeshFile("3"));
  // rand() after srand(1): 41, 18467, 6334, 26500 for the four cells.
  WindowsRandom expected(1);
  int const p[4] = {0, 1, 3, 4};
  for (int cell = 0; cell < 4; ++cell)
  {
    bool const main = expected.Next() < 0x3FFF;
    std::uint32_t const tl = std::uint32_t(p[cell]);
    std::uint32_t const first = main ? tl : tl + 1; // TL-BR starts at TL, TR-BL at TR
    EXPECT_EQ(mesh.Indices[6 * std::size_t(cell)], first) << cell;
  }
}

TEST_F(CreateDirectXMesh2Test, WithoutADirectXDisplayOrCalibrationNothingIsWritten)
{
  auto writer = Writer<CreateDirectXMesh2>(1);
  writer->SetDisplay(testing::ClusterDisplay(1, 1));
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(writer->Update()),
            KVX_UNABLE_TO_CREATE_MESH);
  EXPECT_TRUE(log.Contains("Unable to create mesh For the Quorvane Player."));

  auto bare = Writer<CreateDirectXMesh2>(1);
  bare->SetProjectorCalibrationData(0, MakeNew<ProjectorCalibrationData>());
  EXPECT_EQ(bare->Update(), KVX_FAILURE);
  EXPECT_FALSE(std::filesystem::exists(MeshFile("3")));
}

TEST_F(CreateDirectXMesh2Test, TheMultiColourMeshHasOneLayerPerChannel)
{
  testing::ScopedSettings settings("XMeshSample = 3\nYMeshSample = 3\n");
  auto writer = Writer<CreateMultiColorDirectXMesh>(3);
  EXPECT_EQ(writer->GetWriteMainMesh(), 1);
  ASSERT_EQ(writer->Update(), 0);
  WrittenMesh const mesh = ReadWrittenMesh(MeshFile());
  ASSERT_EQ(mesh.Vertices.size(), 27u);
  ASSERT_EQ(mesh.Indices.size(), 3u * 24u);
  EXPECT_EQ(mesh.Vertices[0].color, 0xFFFF0000u);
  EXPECT_EQ(mesh.Vertices[9].color, 0xFF00FF00u);
  EXPECT_EQ(mesh.Vertices[26].color, 0xFF0000FFu);
  // Channel 2's projector lies 64 pixels to the right.
  EXPECT_FLOAT_EQ(mesh.Vertices[18].x, 63.5f);
  // Each layer's triangles count from its first vertex.
  EXPECT_EQ(mesh.Indices[48], 18u);
}
} // namespace
} // namespace kvx
