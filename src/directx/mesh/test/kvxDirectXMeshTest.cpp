#include "kvxDirectXMesh.h"
#include "kvxDirectXTestSupport.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

namespace kvx
{
namespace
{
using d3d::D3DINDEXBUFFER_DESC;

CUSTOMVERTEX *Vertices(d3d::Mesh *mesh)
{
  void *data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  return static_cast<CUSTOMVERTEX *>(data);
}

std::uint32_t Index(d3d::Mesh *mesh, std::size_t i)
{
  void *data = nullptr;
  mesh->LockIndexBuffer(0, &data);
  return mesh->Has32BitIndices() ? static_cast<std::uint32_t *>(data)[i]
                                 : static_cast<std::uint16_t *>(data)[i];
}

class DirectXMeshTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_NE(m_Device.Get(), nullptr);
    m_Mesh->SetDevice(m_Device.Get());
  }
  testing::DirectXScratch m_Install;
  testing::HeadlessDevice m_Device{16, 16};
  SmartPointer<DirectXMesh> m_Mesh = MakeNew<DirectXMesh>();
};

TEST_F(DirectXMeshTest, IdentityMeshPutsPixelEdgesOnTheRectangle)
{
  ASSERT_EQ(m_Mesh->SetDefaultMesh(0, 0, 1920, 1080), 0);
  d3d::Mesh *mesh = m_Mesh->GetMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumFaces(), 4u);
  EXPECT_EQ(mesh->GetNumVertices(), 8u);
  CUSTOMVERTEX const *v = Vertices(mesh);
  EXPECT_FLOAT_EQ(v[0].x, -0.5f);
  EXPECT_FLOAT_EQ(v[0].y, -0.5f);
  EXPECT_FLOAT_EQ(v[3].x, 959.5f);
  EXPECT_FLOAT_EQ(v[3].y, 1079.5f);
  EXPECT_FLOAT_EQ(v[3].u, 0.5f);
  EXPECT_FLOAT_EQ(v[3].v, 1.0f);
  EXPECT_FLOAT_EQ(v[7].x, 1919.5f);
  EXPECT_FLOAT_EQ(v[7].y, 1079.5f);
  for (int i = 0; i < 8; ++i)
  {
    EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
    EXPECT_EQ(v[i].z, 0.0f);
  }
  std::uint32_t const triangles[12] = {0, 3, 2, 3, 0, 1, 4, 7, 6, 7, 4, 5};
  for (int i = 0; i < 12; ++i)
  {
    EXPECT_EQ(Index(mesh, i), triangles[i]) << i;
  }

  // An odd width: the middle column at x + 1.5 (width / 2 = 2), still u 0.5.
  ASSERT_EQ(m_Mesh->SetDefaultMesh(10, 20, 5, 3), 0);
  v = Vertices(m_Mesh->GetMesh());
  EXPECT_FLOAT_EQ(v[2].x, 11.5f);
  EXPECT_FLOAT_EQ(v[2].u, 0.5f);
  EXPECT_FLOAT_EQ(v[6].x, 14.5f);
  EXPECT_FLOAT_EQ(v[1].y, 22.5f);
}

TEST_F(DirectXMeshTest, IndicesWidenPast65534TrianglesOrVertices)
{
  struct Case
  {
    unsigned long faces, vertices;
    d3d::D3DFORMAT format;
  } const cases[] = {{65534, 65534, d3d::D3DFMT_INDEX16},
                     {65535, 3, d3d::D3DFMT_INDEX32},
                     {1, 65535, d3d::D3DFMT_INDEX32}};
  for (Case const &c : cases)
  {
    d3d::Mesh *mesh = nullptr;
    ASSERT_EQ(m_Mesh->CreateMesh(c.faces, c.vertices, mesh), 0);
    ASSERT_EQ(mesh, m_Mesh->GetMesh());
    D3DINDEXBUFFER_DESC desc;
    mesh->GetIndexBufferDesc(&desc);
    EXPECT_EQ(desc.Format, c.format) << c.faces << " " << c.vertices;
    EXPECT_EQ(mesh->GetOptions() & d3d::D3DXMESH_MANAGED, d3d::D3DXMESH_MANAGED);
  }
}

TEST_F(DirectXMeshTest, AFailedCreationLogsTheCountsAndCodesAndLeavesNoMesh)
{
  ASSERT_EQ(m_Mesh->SetDefaultMesh(0, 0, 4, 4), 0);
  m_Mesh->SetDevice(nullptr);
  testing::LogCapture log;
  d3d::Mesh *mesh = nullptr;
  EXPECT_EQ(m_Mesh->CreateMesh(4, 8, mesh), d3d::D3DERR_INVALIDCALL);
  EXPECT_EQ(m_Mesh->GetMesh(), nullptr);
  EXPECT_TRUE(log.Contains(
      "Could not create Mesh with 4 indexes and 8 Verticies-2005530516 -2005530516 -2147024882"))
      << log.Text();
}

TEST_F(DirectXMeshTest, MultiColourMeshHasThreeLayersOfAGrid)
{
  ASSERT_EQ(m_Mesh->SetDefaultMultiColorMesh(0, 0, 900, 450), 0);
  d3d::Mesh *mesh = m_Mesh->GetMesh();
  EXPECT_EQ(mesh->GetNumFaces(), 486u);
  EXPECT_EQ(mesh->GetNumVertices(), 300u);
  CUSTOMVERTEX const *v = Vertices(mesh);
  EXPECT_EQ(v[0].color, 0xFFFF0000u);
  EXPECT_EQ(v[100].color, 0xFF00FF00u);
  EXPECT_EQ(v[299].color, 0xFF0000FFu);
  // Row 2, column 3 of layer 1.
  EXPECT_FLOAT_EQ(v[123].x, -0.5f + 300.0f);
  EXPECT_FLOAT_EQ(v[123].y, -0.5f + 100.0f);
  EXPECT_FLOAT_EQ(v[123].u, 3.0f / 9.0f);
  // The last triangle: layer 2, cell (8, 8).
  EXPECT_EQ(Index(mesh, 3 * 485), 200u + 98u);
  EXPECT_EQ(Index(mesh, 3 * 485 + 1), 200u + 89u);
  EXPECT_EQ(Index(mesh, 3 * 485 + 2), 200u + 99u);
}

TEST_F(DirectXMeshTest, GammaBendsOnlyPartialWeightsOfTheDefaultMeshFile)
{
  struct Case
  {
    float a, b;
    std::uint32_t before, after;
  } const cases[] = {{2, 1, 128, 64}, {1, 2, 64, 127}, {2, 1, 255, 255}, {1, 2, 0, 0}};
  for (Case const &c : cases)
  {
    ASSERT_EQ(m_Mesh->SetDefaultMesh(0, 0, 8, 8), 0);
    CUSTOMVERTEX *v = Vertices(m_Mesh->GetMesh());
    v[1].color = c.before << 24 | 0x00FFFFFF;
    ASSERT_EQ(m_Mesh->WriteMesh(DirectoryInitializer::GetMeshFileName()), 0);
    m_Mesh->ChangeGamma(c.a, c.b);
    ASSERT_NE(m_Mesh->GetMesh(), nullptr);
    v = Vertices(m_Mesh->GetMesh());
    EXPECT_EQ(v[1].color >> 24, c.after) << c.a << "/" << c.b << " of " << c.before;
    EXPECT_EQ(v[0].color, 0xFFFFFFFFu);
  }
}

TEST_F(DirectXMeshTest, AMissingFileIsLoggedWithItsNameAndLeavesNoMesh)
{
  ASSERT_EQ(m_Mesh->SetDefaultMesh(0, 0, 4, 4), 0);
  std::string const file = m_Install.File("nothing-here");
  testing::LogCapture log;
  EXPECT_EQ(m_Mesh->LoadMesh(file.c_str()), d3d::E_FAIL);
  EXPECT_EQ(m_Mesh->GetMesh(), nullptr);
  EXPECT_TRUE(log.Contains("kvxDirectXMesh Class: Could not Find Mesh: " + file)) << log.Text();
  EXPECT_EQ(m_Mesh->WriteMesh(file.c_str()), KVX_UNABLE_TO_WRITE_MESH_TO_DISK);
}

TEST_F(DirectXMeshTest, MeshFilesRoundTripInTextAndBinaryForm)
{
  ASSERT_EQ(m_Mesh->SetDefaultMultiColorMesh(3, 4, 70, 50), 0);
  d3d::Mesh *original = m_Mesh->GetMesh();
  original->AddRef();
  Vertices(original)[17].color = 0x3312AB34;
  for (std::uint32_t format : {d3d::D3DXF_FILEFORMAT_BINARY, d3d::D3DXF_FILEFORMAT_TEXT})
  {
    std::string const file = m_Install.File("copy.x");
    ASSERT_EQ(d3d::D3DXSaveMeshToX(file.c_str(), original, format), d3d::D3D_OK);
    ASSERT_EQ(m_Mesh->LoadMesh(file.c_str()), 0);
    d3d::Mesh *loaded = m_Mesh->GetMesh();
    ASSERT_EQ(loaded->GetNumVertices(), original->GetNumVertices());
    ASSERT_EQ(loaded->GetNumFaces(), original->GetNumFaces());
    EXPECT_EQ(loaded->GetOptions() & d3d::D3DXMESH_SYSTEMMEM, d3d::D3DXMESH_SYSTEMMEM);
    EXPECT_EQ(std::memcmp(Vertices(loaded), Vertices(original), 24 * 300), 0) << format;
    for (std::size_t i = 0; i < 3 * 486; ++i)
    {
      ASSERT_EQ(Index(loaded, i), Index(original, i)) << format << " index " << i;
    }
  }
  original->Release();
}

TEST_F(DirectXMeshTest, TestMeshIsWrittenToTheDefaultMeshFile)
{
  ASSERT_EQ(m_Mesh->junk(), 0);
  EXPECT_TRUE(std::filesystem::exists(DirectoryInitializer::GetMeshFileName()));
  ASSERT_EQ(m_Mesh->LoadMesh(DirectoryInitializer::GetMeshFileName()), 0);
  d3d::Mesh *mesh = m_Mesh->GetMesh();
  EXPECT_EQ(mesh->GetNumFaces(), 2048u);
  EXPECT_EQ(mesh->GetNumVertices(), 1089u);
  CUSTOMVERTEX const *v = Vertices(mesh);
  EXPECT_FLOAT_EQ(v[33 * 16 + 8].x, 320.0f);
  EXPECT_FLOAT_EQ(v[33 * 16 + 8].u, 0.0625f);
  EXPECT_FLOAT_EQ(v[33 * 16 + 8].v, 0.25f);
}
} // namespace
} // namespace kvx
