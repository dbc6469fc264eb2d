#include "kvxCreateOpenMesh.h"
#include "kvxCreateOpenMeshOrthographic.h"

#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxFrustumView.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxTestSupport.h"
#include "kvxTextureTo3D.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using kvx::CreateOpenMesh;
using kvx::testing::Filled;

namespace
{
// A display of `clusters` outputs of `perCluster` 1024 x 768 monitors each,
// side by side.
kvx::SmartPointer<kvx::testing::MemoryDisplay> Display(int clusters, int perCluster)
{
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(clusters);
  int across = 0, down = 0;
  for (int c = 0; c < clusters; ++c)
  {
    display->AddClusterMonitor(1024 * perCluster * c, 0, 1024 * perCluster * (c + 1), 768, across,
                               down);
  }
  return display;
}

template <class W> kvx::SmartPointer<W> Writer(int clusters, int perCluster)
{
  auto writer = kvx::MakeNew<W>();
  auto mesh = kvx::testing::UnitSquareMesh(3); // held by the writer
  int const projectors = clusters * perCluster;
  kvx::testing::FillInputs(*writer, mesh, projectors, 1024.0f, 768.0f, 1024.0f);
  for (int p = 0; p < projectors; ++p)
  {
    auto data = kvx::MakeNew<kvx::ProjectorCalibrationData>();
    data->SetDisplayOrientation(0);
    writer->SetProjectorCalibrationData(p, data);
  }
  writer->SetDisplay(Display(clusters, perCluster));
  writer->SetScreenRegion(kvx::testing::FlatRegion());
  return writer;
}

std::unique_ptr<OpenMesh> Read(std::string const &path)
{
  auto mesh = std::make_unique<OpenMesh>();
  EXPECT_EQ(mesh->ReadFromFile(path.c_str()), 0) << path;
  return mesh;
}

std::string MeshFile(char const *tail)
{
  return std::string(kvx::DirectoryInitializer::GetMeshFileName()) + tail;
}

TEST(CreateOpenMesh, OneClusterNumbersTheSecondProjectorsFacesOn)
{
  kvx::testing::ScratchInstallation install("UseSDKFrustumView = 0\n");
  auto writer = Writer<CreateOpenMesh>(1, 2);
  // Projector 0 draws only the first cell: 4 of its 9 points.
  auto negator = writer->GetTriangleNegator(0);
  for (int t = 2; t < 8; ++t)
  {
    (*negator)[t] = 1;
  }
  ASSERT_EQ(writer->Update(), 0);
  auto mesh = Read(MeshFile(".ol"));
  ASSERT_EQ(mesh->m_NumberOfVertices, 13u);
  ASSERT_EQ(mesh->m_NumberOfFaces, 10u);
  for (unsigned f = 0; f < 10; ++f)
  {
    for (unsigned k : mesh->m_Faces[f].m_Index)
    {
      EXPECT_EQ(k >= 4, f >= 2) << "face " << f;
      EXPECT_LT(k, 13u);
    }
  }
  // Projector 1's first vertex: texture (0, 0), input (1024, 0) plus half a
  // pixel, alpha 0.6; v flipped.
  OpenVertex const &v = mesh->m_Vertices[4];
  EXPECT_FLOAT_EQ(v.m_X, 1024.5f);
  EXPECT_FLOAT_EQ(v.m_Y, 0.5f);
  EXPECT_EQ(v.m_Intensity, 153.0f);
  EXPECT_EQ(v.m_U, 0.0f);
  EXPECT_EQ(v.m_V, 1.0f);
  EXPECT_EQ(mesh->m_Projection, OpenMesh_Orthographic);
  EXPECT_EQ(mesh->m_Mapping, OpenMesh_Normalized);
  EXPECT_EQ(mesh->m_Sampling, OpenMesh_Linear);
  EXPECT_EQ(mesh->m_NativeXResolution, 2048);
  EXPECT_EQ(mesh->m_NativeYResolution, 768);
  EXPECT_EQ(mesh->m_OrthoLeft, 0.0);
  EXPECT_EQ(mesh->m_OrthoRight, 1.0);

  char local[kvx::CreateWarpingRepresentation::OutputFileNameSize];
  char remote[kvx::CreateWarpingRepresentation::OutputFileNameSize];
  writer->GetLocalOutputFileNameBase(local, 0);
  writer->GetRemoteFileName(remote, 0);
  EXPECT_EQ(std::string(local), MeshFile(".ol"));
  EXPECT_STREQ(remote, local);
  kvx::testing::ScopedSettings settings("OPENMESH_REMOTE_FILENAME = C:\\Corvex\\mesh.ol\n");
  writer->GetRemoteFileName(remote, 0);
  EXPECT_STREQ(remote, "C:\\Corvex\\mesh.ol");
}

TEST(CreateOpenMesh, SeveralClustersGiveNumberedFiles)
{
  kvx::testing::ScratchInstallation install("UseSDKFrustumView = 0\n");
  auto writer = Writer<CreateOpenMesh>(3, 1);
  ASSERT_EQ(writer->Update(), 0);
  EXPECT_FALSE(std::filesystem::exists(MeshFile(".ol")));
  for (int c = 0; c < 3; ++c)
  {
    auto mesh = Read(MeshFile(".ol") + std::to_string(c));
    ASSERT_EQ(mesh->m_NumberOfVertices, 9u);
    // Each cluster's positions are relative to its own monitor.
    EXPECT_FLOAT_EQ(mesh->m_Vertices[0].m_X, 0.5f);
    EXPECT_EQ(mesh->m_NativeXResolution, 1024);
  }
}

TEST(CreateOpenMesh, OrthographicWriterFlipsVAndKeepsItsProjection)
{
  kvx::testing::ScratchInstallation install;
  auto writer = Writer<kvx::CreateOpenMeshOrthographic>(1, 1);
  EXPECT_EQ(writer->GetUseSDKFrustumView(), 0);
  ASSERT_EQ(writer->Update(), 0);
  auto mesh = Read(MeshFile("Orthographic.ol"));
  ASSERT_EQ(mesh->m_NumberOfVertices, 9u);
  EXPECT_EQ(mesh->m_Projection, OpenMesh_Orthographic);
  // Texture point 3 is (0, 0.5), point 6 (0, 1).
  EXPECT_FLOAT_EQ(mesh->m_Vertices[0].m_V, 1.0f);
  bool sawFlippedBottom = false;
  for (unsigned k = 0; k < 9; ++k)
  {
    sawFlippedBottom = sawFlippedBottom || mesh->m_Vertices[k].m_V == 0.0f;
  }
  EXPECT_TRUE(sawFlippedBottom);
  // The unused perspective block keeps the unset eye as it is: a position.
  EXPECT_EQ(mesh->m_PerspectiveXOffset, kvx::FrustumView::UnsetComponent);
  EXPECT_EQ(mesh->m_PerspectiveZOffset, kvx::FrustumView::UnsetComponent);
}

// Where an application that loads the block as the render window's
// SetFrustum does (frustum, then yaw about z, pitch about y and roll + 90
// degrees about x) sees 3-D point x: (s across, t up) of its frame, the
// texture the runtime renderer samples.
bool FramePosition(OpenMesh const &mesh, kvx::Vector3 const &x, double &s, double &t)
{
  double const rad = 3.14159265358979323846 / 180.0;
  double p[3] = {x.Getx() - mesh.m_PerspectiveXOffset, x.Gety() - mesh.m_PerspectiveYOffset,
                 x.Getz() - mesh.m_PerspectiveZOffset};
  auto turn = [&](double const &degrees, int const &a, int const &b)
  {
    double const c = std::cos(degrees * rad), sn = std::sin(degrees * rad);
    double const pa = p[a], pb = p[b];
    p[a] = c * pa - sn * pb;
    p[b] = sn * pa + c * pb;
  };
  turn(mesh.m_PerspectiveRoll + 90.0, 1, 2);
  turn(mesh.m_PerspectivePitch, 2, 0);
  turn(mesh.m_PerspectiveYaw, 0, 1);
  if (p[2] >= 0)
  {
    return false; // behind OpenGL's eye, which looks along -z
  }
  double const l = std::tan(mesh.m_PerspectiveLeft * rad);
  double const r = std::tan(mesh.m_PerspectiveRight * rad);
  double const b = std::tan(mesh.m_PerspectiveBottom * rad);
  double const tp = std::tan(mesh.m_PerspectiveTop * rad);
  s = ((2 * (p[0] / -p[2]) - (r + l)) / (r - l) + 1) / 2;
  t = ((2 * (p[1] / -p[2]) - (tp + b)) / (tp - b) + 1) / 2;
  return true;
}

TEST(CreateOpenMesh, PerspectiveBlockSeesEachVertexAtItsTextureCoordinates)
{
  kvx::testing::ScratchInstallation install;
  // The same vertices in the same order, once in texture space.
  auto flat = Writer<kvx::CreateOpenMeshOrthographic>(2, 1);
  ASSERT_EQ(flat->Update(), 0);
  auto writer = Writer<CreateOpenMesh>(2, 1);
  writer->SetFillInMeshes(true);
  ASSERT_EQ(writer->Update(), 0);
  kvx::DataArray<OpenMesh *> *meshes = CreateOpenMesh::GetMeshesToFillIn();
  ASSERT_TRUE(meshes && meshes->GetNumElements() == 2u);
  auto mapper = kvx::MakeNew<kvx::TextureTo3D>();
  mapper->SetScreenRegion(kvx::testing::FlatRegion());
  for (int c = 0; c < 2; ++c)
  {
    OpenMesh const &mesh = *(*meshes)[static_cast<unsigned>(c)];
    auto texture = Read(MeshFile("Orthographic.ol") + std::to_string(c));
    ASSERT_EQ(texture->m_NumberOfVertices, mesh.m_NumberOfVertices);
    EXPECT_EQ(mesh.m_PerspectiveXOffset, 0.0) << "the eye at the origin";
    for (unsigned k = 0; k < mesh.m_NumberOfVertices; ++k)
    {
      OpenVertex const &tv = texture->m_Vertices[k];
      kvx::Vector3 x;
      ASSERT_EQ(mapper->ForwardTextureTo3D(kvx::Vector2(tv.m_U, 1.0f - tv.m_V), x), 0);
      double s = -1, t = -1;
      ASSERT_TRUE(FramePosition(mesh, x, s, t)) << "cluster " << c << " vertex " << k;
      EXPECT_NEAR(s, mesh.m_Vertices[k].m_U, 1e-4) << "cluster " << c << " vertex " << k;
      EXPECT_NEAR(t, mesh.m_Vertices[k].m_V, 1e-4) << "cluster " << c << " vertex " << k;
    }
  }
  CreateOpenMesh::ReleaseMeshesToFillIn();
}

TEST(CreateOpenMesh, NativeResolutionSettingsAreClamped)
{
  kvx::testing::ScratchInstallation install(
      "UseSDKFrustumView = 0\nOpenMeshNativeResolutionX = 0\nOpenMeshNativeResolutionY = 900\n");
  kvx::testing::LogCapture log;
  auto writer = Writer<CreateOpenMesh>(1, 1);
  ASSERT_EQ(writer->Update(), 0);
  auto mesh = Read(MeshFile(".ol"));
  EXPECT_EQ(mesh->m_NativeXResolution, 1);
  EXPECT_EQ(mesh->m_NativeYResolution, 900);
  EXPECT_TRUE(log.Contains("Overwrote OpenMesh Native X  Resolution from 1024 to 1"));
}

TEST(CreateOpenMesh, MirroredProjectorsReverseEveryFace)
{
  kvx::testing::ScratchInstallation install("UseSDKFrustumView = 0\n");
  auto writer = Writer<CreateOpenMesh>(1, 1);
  ASSERT_EQ(writer->Update(), 0);
  auto plain = Read(MeshFile(".ol"));
  auto mirrored = kvx::MakeNew<kvx::ProjectorCalibrationData>();
  mirrored->SetDisplayOrientation(5);
  writer->SetProjectorCalibrationData(0, mirrored);
  ASSERT_EQ(writer->Update(), 0);
  auto reversed = Read(MeshFile(".ol"));
  ASSERT_EQ(reversed->m_NumberOfFaces, plain->m_NumberOfFaces);
  for (unsigned f = 0; f < plain->m_NumberOfFaces; ++f)
  {
    unsigned const *a = plain->m_Faces[f].m_Index;
    unsigned const *b = reversed->m_Faces[f].m_Index;
    EXPECT_EQ((std::vector<unsigned>{b[0], b[1], b[2]}), (std::vector<unsigned>{a[0], a[2], a[1]}));
  }
}

TEST(CreateOpenMesh, FillInModeKeepsOneMeshPerClusterThroughTheFrustum)
{
  kvx::testing::ScratchInstallation install;
  for (int run = 0; run < 2; ++run)
  {
    auto writer = Writer<CreateOpenMesh>(2, 1);
    writer->SetFillInMeshes(true);
    ASSERT_EQ(writer->Update(), 0);
    kvx::DataArray<OpenMesh *> *meshes = CreateOpenMesh::GetMeshesToFillIn();
    ASSERT_NE(meshes, nullptr);
    ASSERT_EQ(meshes->GetNumElements(), 2u);
    for (unsigned c = 0; c < 2; ++c)
    {
      OpenMesh const *mesh = (*meshes)[c];
      ASSERT_NE(mesh, nullptr);
      EXPECT_EQ(mesh->m_Projection, OpenMesh_Perspective);
      EXPECT_EQ(mesh->m_NumberOfVertices, 9u);
      // Through the frustum the whole projector spans its frustum picture.
      for (unsigned k = 0; k < mesh->m_NumberOfVertices; ++k)
      {
        EXPECT_GE(mesh->m_Vertices[k].m_U, -1e-4f);
        EXPECT_LE(mesh->m_Vertices[k].m_U, 1.0001f);
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(MeshFile(".ol")));
  CreateOpenMesh::ReleaseMeshesToFillIn();
  EXPECT_EQ(CreateOpenMesh::GetMeshesToFillIn(), nullptr);
}

// A writer whose file cannot be created.
class Unwritable : public CreateOpenMesh
{
public:
  kvxNewMacro(Unwritable);
  int GetLocalOutputFileNameBase(char *const name) override
  {
    std::strcpy(name, "/nonexistent-folder/mesh.ol");
    return 0;
  }
  using CreateOpenMesh::GetLocalOutputFileNameBase;
};

TEST(CreateOpenMesh, FailuresGiveTheirCodes)
{
  kvx::testing::ScratchInstallation install("UseSDKFrustumView = 0\n");
  kvx::testing::LogCapture log;
  EXPECT_EQ(Writer<Unwritable>(1, 1)->Update(), 8);
  // The frustum needs a screen to map onto.
  auto writer = Writer<CreateOpenMesh>(1, 1);
  writer->SetScreenRegion(nullptr);
  writer->SetUseSDKFrustumView(1);
  EXPECT_NE(writer->Update(), 0);
  EXPECT_TRUE(log.Contains("Error on cluster 0 with mesh 0"));
  auto empty = kvx::MakeNew<CreateOpenMesh>();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(empty->Update()), 149);
}

TEST(CreateOpenMesh, OneClusterThatCannotBeWrittenFailsTheWriterAndSpoilsNoOtherFile)
{
  kvx::testing::ScratchInstallation install("UseSDKFrustumView = 0\n");
  kvx::testing::LogCapture log;
  // A folder where the second cluster's file belongs: it cannot be replaced.
  std::filesystem::create_directories(MeshFile(".ol1"));
  EXPECT_EQ(Writer<CreateOpenMesh>(3, 1)->Update(), 8);
  EXPECT_TRUE(log.Contains("Unable to write the mesh file " + MeshFile(".ol1")));
  EXPECT_TRUE(std::filesystem::is_directory(MeshFile(".ol1")));
  for (char const *tail : {".ol0", ".ol2"})
  {
    auto mesh = Read(MeshFile(tail));
    EXPECT_EQ(mesh->m_NumberOfVertices, 9u) << tail;
  }
  std::filesystem::path const folder = std::filesystem::path(MeshFile(".ol")).parent_path();
  for (auto const &entry : std::filesystem::directory_iterator(folder))
  {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}
} // namespace
