#include "kvxCreateOpenMesh.h"

#include "kvxDirectoryInitializer.h"
#include "kvxImageTestSupport.h"
#include "kvxOpenMesh.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"
#include "kvxWindowsReadImageFile.h"

#include <gtest/gtest.h>

#include <string>

using kvx::CreateOpenMesh;

namespace
{
// Opens the protected face helper.
class OpenMeshProbe : public CreateOpenMesh
{
public:
  kvxNewMacro(OpenMeshProbe);
  using CreateOpenMesh::AddTriangle;
};

kvx::SmartPointer<kvx::WindowsReadImageFile> Read(std::string const &file)
{
  auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
  reader->SetFileName(file);
  EXPECT_EQ(reader->Update(), 0) << file;
  return reader;
}
} // namespace

TEST(CreateOpenMesh, DebugPicturesDrawTheTextureMeshAndTheMeshesTextureTriangles)
{
  kvx::testing::ScratchInstallation install;
  auto writer = kvx::MakeNew<OpenMeshProbe>();
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  {
    kvx::testing::LogCapture log;
    EXPECT_EQ(writer->DrawTextureMapTriMesh((temp + "none.tif").c_str()), 149);
    EXPECT_EQ(CreateOpenMesh::DrawOpenMesh(nullptr, (temp + "none.tif").c_str()), 149);
  }
  // A 3 x 3 texture mesh: lines at 0, 500 and 999 (the far edge clamped).
  kvx::testing::FillInputs(*writer, kvx::testing::UnitSquareMesh(3), 1);
  kvx::testing::LogCapture log;
  std::string const texture = temp + "texture.tif";
  ASSERT_EQ(writer->DrawTextureMapTriMesh(texture.c_str()), 0);
  EXPECT_TRUE(log.Contains("Wrote out debug image of texture mesh to '" + texture + "'..."));
  auto reader = Read(texture);
  kvx::Data2D<unsigned char, 3> const *picture = reader->GetOutput();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 1000);
  EXPECT_EQ(picture->GetPixel(500, 250)[1], 255); // the middle column
  EXPECT_EQ(picture->GetPixel(500, 250)[0], 0);
  EXPECT_EQ(picture->GetPixel(250, 250)[1], 255); // a diagonal
  EXPECT_EQ(picture->GetPixel(400, 100)[1], 0);

  // The open mesh's (u, v): one triangle over the left half.
  OpenMesh *mesh = nullptr;
  ASSERT_EQ(CreateOpenMesh::GetOpenMesh(mesh, 1, 3), 0);
  float const uv[3][2] = {{0, 0}, {0.5f, 0}, {0, 0.5f}};
  for (int k = 0; k < 3; ++k)
  {
    mesh->m_Vertices[k].m_U = uv[k][0];
    mesh->m_Vertices[k].m_V = uv[k][1];
  }
  int const corners[3] = {0, 1, 2};
  OpenMeshProbe::AddTriangle(mesh->m_Faces, 0, corners, 0, false);
  std::string const open = temp + "open.tif";
  ASSERT_EQ(CreateOpenMesh::DrawOpenMesh(mesh, open.c_str()), 0);
  EXPECT_TRUE(log.Contains("Wrote out debug image of open mesh to '" + open + "'..."));
  auto openReader = Read(open);
  EXPECT_EQ(openReader->GetOutput()->GetPixel(250, 250)[1], 255);
  EXPECT_EQ(openReader->GetOutput()->GetPixel(750, 250)[1], 0);
  CreateOpenMesh::OpenMeshCleanup(mesh);
}

TEST(CreateOpenMesh, FacesWithAnOffsetAndADebugMeshOnDisk)
{
  OpenFace faces[2];
  int const corners[3] = {4, 5, 6};
  OpenMeshProbe::AddTriangle(faces, 1, corners, 10, true);
  EXPECT_EQ(faces[1].m_Index[0], 14u);
  EXPECT_EQ(faces[1].m_Index[1], 16u);
  EXPECT_EQ(faces[1].m_Index[2], 15u);

  kvx::testing::ScratchInstallation install;
  auto texture = kvx::testing::UnitSquareMesh(2);
  auto positions = kvx::testing::Filled<kvx::Vector2>(4, kvx::Vector2());
  for (int k = 0; k < 4; ++k)
  {
    (*positions)[size_t(k)] = kvx::Vector2(100 + 800 * texture->GetPoint(k).Getx(),
                                           50 + 600 * texture->GetPoint(k).Gety());
  }
  std::string file = std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + "debug.ol";
  ASSERT_EQ(CreateOpenMesh::DebugWriteOpenMeshToDisk(texture.Get(), positions.Get(), nullptr, 1024,
                                                     768, file.data()),
            0);
  OpenMesh back;
  ASSERT_EQ(back.ReadFromFile(file.c_str()), 0);
  ASSERT_EQ(back.m_NumberOfVertices, 4u);
  ASSERT_EQ(back.m_NumberOfFaces, 2u);
  EXPECT_FLOAT_EQ(back.m_Vertices[3].m_X, 900.0f);
  EXPECT_FLOAT_EQ(back.m_Vertices[3].m_Y, 650.0f);
  EXPECT_FLOAT_EQ(back.m_Vertices[3].m_U, 1.0f);
  EXPECT_FLOAT_EQ(back.m_Vertices[2].m_Intensity, 255.0f);
  EXPECT_EQ(back.m_NativeXResolution, 1024);
  EXPECT_EQ(back.m_Faces[1].m_Index[2], 2u);

  kvx::testing::LogCapture log;
  auto shorter = kvx::testing::Filled<kvx::Vector2>(3, kvx::Vector2());
  EXPECT_EQ(CreateOpenMesh::DebugWriteOpenMeshToDisk(texture.Get(), shorter.Get(), nullptr, 1024,
                                                     768, file.data()),
            149);
  std::string nowhere = "/nonexistent-folder/debug.ol";
  EXPECT_EQ(CreateOpenMesh::DebugWriteOpenMeshToDisk(texture.Get(), positions.Get(), nullptr, 1024,
                                                     768, nowhere.data()),
            8);
}
