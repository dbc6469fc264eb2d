#include "kvxCreateMatroxMesh.h"

#include "kvxImageTestSupport.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
// Two projectors over the triangle (0, 1, 2) of three points.
SmartPointer<CreateMatroxMesh> Writer(int orientation1)
{
  auto mesh = MakeNew<TriangleMesh>();
  mesh->SetNumPoints(3);
  mesh->SetNumTriangles(1);
  EXPECT_EQ(mesh->Allocate(), 0);
  mesh->AddPoint(0, 0, 0);
  mesh->AddPoint(1, 1, 0);
  mesh->AddPoint(2, 0, 1);
  mesh->AddTriangle(0, 0, 1, 2);
  auto writer = MakeNew<CreateMatroxMesh>();
  testing::FillInputs(*writer, mesh, 2);
  for (int p = 0; p < 2; ++p)
  {
    auto data = MakeNew<ProjectorCalibrationData>();
    data->SetDisplayOrientation(p == 1 ? orientation1 : 0);
    writer->SetProjectorCalibrationData(p, data);
  }
  return writer;
}

struct Received
{
  std::int32_t Header[4] = {};
  std::vector<MatroxVertex> Vertices;
  std::vector<MatroxTriangle> Triangles;
};

Received Read(std::string const &file)
{
  std::string const bytes = testing::ReadFile(file);
  Received r;
  if (bytes.size() < 16)
  {
    return r;
  }
  std::memcpy(r.Header, bytes.data(), 16);
  r.Vertices.resize(std::size_t(r.Header[0]));
  r.Triangles.resize(std::size_t(r.Header[1]));
  EXPECT_EQ(bytes.size(), 16 + 20 * r.Vertices.size() + 12 * r.Triangles.size());
  std::memcpy(r.Vertices.data(), bytes.data() + 16, 20 * r.Vertices.size());
  std::memcpy(r.Triangles.data(), bytes.data() + 16 + 20 * r.Vertices.size(),
              12 * r.Triangles.size());
  return r;
}

std::vector<int> Corners(MatroxTriangle const &t)
{
  return {t.Vertex[0], t.Vertex[1], t.Vertex[2]};
}

struct CreateMatroxMeshTest : ::testing::Test
{
  CreateMatroxMeshTest() { setenv("KVX_MTXBLEND_RECORD", Record().c_str(), 1); }
  ~CreateMatroxMeshTest() override { unsetenv("KVX_MTXBLEND_RECORD"); }
  std::string Record() const { return install.Binary() + "../received"; }
  void InstallLibrary() const
  {
    std::filesystem::copy_file(KVX_MTXBLEND_STUB, CreateMatroxMesh::LibraryPath(),
                               std::filesystem::copy_options::overwrite_existing);
  }

  testing::ScratchInstallation install;
  testing::LogCapture log;
};

TEST_F(CreateMatroxMeshTest, TheLibraryReceivesEveryProjectorsVerticesAndTriangles)
{
  InstallLibrary();
  for (int orientation : {0, 5})
  {
    auto writer = Writer(orientation);
    ASSERT_EQ(writer->Update(), 0) << log.Text();
    Received const r = Read(Record());
    EXPECT_EQ(std::vector<int>(r.Header, r.Header + 4), (std::vector<int>{6, 2, 1, 2}));
    ASSERT_EQ(r.Triangles.size(), 2u);
    EXPECT_EQ(Corners(r.Triangles[0]), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(Corners(r.Triangles[1]),
              orientation == 5 ? (std::vector<int>{3, 4, 5}) : (std::vector<int>{4, 3, 5}));
    // Projector 1's point 1 at (101, 0) half a pixel in, alpha 0.6.
    MatroxVertex const &v = r.Vertices[4];
    EXPECT_FLOAT_EQ(v.X, 200.5f);
    EXPECT_FLOAT_EQ(v.Y, 0.5f);
    EXPECT_FLOAT_EQ(v.Alpha, 0.6f);
    EXPECT_FLOAT_EQ(v.U, 1.0f);
    EXPECT_FLOAT_EQ(v.V, 0.0f);
  }
}

TEST_F(CreateMatroxMeshTest, WithoutTheLibraryTheDumpIsFullAndNothingIsHandedOver)
{
  auto writer = Writer(0);
  (*writer->GetInputSpaceCorrespondences(0))[2] = Vector2();
  EXPECT_EQ(writer->Update(), 1);
  EXPECT_FALSE(std::filesystem::exists(Record()));
  EXPECT_TRUE(log.Contains("Could not load MATROX DLL. " + CreateMatroxMesh::LibraryPath()));
  EXPECT_TRUE(log.Contains("Could not load MATROX library API. "));
  std::string const dump = testing::ReadFile(CreateMatroxMesh::DebugFileName());
  EXPECT_EQ(dump, "Number of Vertex in Input Space Mesh:3 and Number of Triangles 1\n"
                  "Number of texture map points 3 and number of texture triangles 1\n"
                  "Point mapping is: (0.5,0.5)(0.5)(0,0)\n"
                  "Point mapping is: (100.5,0.5)(0.5)(0,1)\n"
                  "Point mapping is: (-4.5,-4.5)(0.5)(1,0)\n"
                  "Face: (1,0,2)\n"
                  "Number of Vertex in Input Space Mesh:3 and Number of Triangles 1\n"
                  "Number of texture map points 3 and number of texture triangles 1\n"
                  "Point mapping is: (100.5,0.5)(0.6)(0,0)\n"
                  "Point mapping is: (200.5,0.5)(0.6)(0,1)\n"
                  "Point mapping is: (100.5,80.5)(0.6)(1,0)\n"
                  "Face: (4,3,5)\n");
}

TEST_F(CreateMatroxMeshTest, ADumpThatCannotBeWrittenHandsNothingOver)
{
  InstallLibrary();
  auto writer = Writer(0);
  std::filesystem::create_directories(CreateMatroxMesh::DebugFileName());
  EXPECT_EQ(writer->Update(), 1);
  EXPECT_TRUE(log.Contains("Failed to create debug file. "));
  EXPECT_FALSE(std::filesystem::exists(Record()));
}
} // namespace
} // namespace kvx
