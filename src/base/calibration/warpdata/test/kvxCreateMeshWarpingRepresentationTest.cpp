#include "kvxCreateMeshWarpingRepresentation.h"

#include "kvxCreateOpenMesh.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxTestSupport.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

using kvx::CreateMeshWarpingRepresentation;

namespace
{
// 100 points and the first 150 triangles of a 10 x 10 grid.
kvx::SmartPointer<kvx::TriangleMesh> HundredPoints()
{
  auto grid = kvx::testing::UnitSquareMesh(10);
  auto mesh = kvx::MakeNew<kvx::TriangleMesh>();
  mesh->SetNumPoints(100);
  mesh->SetNumTriangles(150);
  EXPECT_EQ(mesh->Allocate(), 0);
  for (int i = 0; i < 100; ++i)
  {
    mesh->SetPoint(i) = grid->GetPoint(i);
  }
  for (int t = 0; t < 150; ++t)
  {
    int c[3];
    grid->GetTriangleVerticiesInArray(t, c);
    mesh->AddTriangle(t, c[0], c[1], c[2]);
  }
  return mesh;
}

TEST(CreateMeshWarpingRepresentation, PublishesTheMergedMesh)
{
  auto mesh = HundredPoints();
  auto writer = kvx::MakeNew<CreateMeshWarpingRepresentation>();
  kvx::testing::FillInputs(*writer, mesh, 2);
  for (int t = 0; t < 10; ++t)
  {
    (*writer->GetTriangleNegator(1))[t * 3] = 1;
  }
  ASSERT_EQ(writer->Update(), 0);
  ASSERT_NE(CreateMeshWarpingRepresentation::m_CalibrationMesh, nullptr);
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_CalibrationMesh->GetNumPoints(), 200);
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_CalibrationMesh->GetNumTriangles(), 290);
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_Tuv->GetNumElements(), 200u);
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_Alpha->GetNumElements(), 200u);
  EXPECT_EQ((*CreateMeshWarpingRepresentation::m_Tuv)[150], mesh->GetPoint(50));
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_CalibrationMesh->GetReferenceCount(), 1);

  // The published mesh outlives the writer and is replaced by the next run.
  writer = kvx::SmartPointer<CreateMeshWarpingRepresentation>();
  auto next = kvx::MakeNew<CreateMeshWarpingRepresentation>();
  kvx::testing::FillInputs(*next, mesh, 1);
  ASSERT_EQ(next->Update(), 0);
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_CalibrationMesh->GetNumPoints(), 100);
  CreateMeshWarpingRepresentation::ReleasePublished();
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_CalibrationMesh, nullptr);
}

TEST(CreateMeshWarpingRepresentation, FrustumViewFillsTheOpenMeshesInstead)
{
  kvx::testing::ScratchInstallation install;
  auto mesh = kvx::testing::UnitSquareMesh(3);
  auto writer = kvx::MakeNew<CreateMeshWarpingRepresentation>();
  kvx::testing::FillInputs(*writer, mesh, 2, 1024.0f, 768.0f, 1024.0f);
  ASSERT_EQ(writer->Update(), 0);
  ASSERT_NE(CreateMeshWarpingRepresentation::m_CalibrationMesh, nullptr);

  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 2048, 768, across, down);
  writer->SetDisplay(display);
  writer->SetScreenRegion(kvx::testing::FlatRegion());
  writer->SetUseFrustumView(true);
  ASSERT_EQ(writer->Update(), 0);
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_CalibrationMesh, nullptr);
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_Tuv, nullptr);
  EXPECT_EQ(CreateMeshWarpingRepresentation::m_Alpha, nullptr);
  kvx::DataArray<OpenMesh *> *meshes = kvx::CreateOpenMesh::GetMeshesToFillIn();
  ASSERT_NE(meshes, nullptr);
  ASSERT_EQ(meshes->GetNumElements(), 1u);
  ASSERT_NE((*meshes)[0], nullptr);
  EXPECT_EQ((*meshes)[0]->m_NumberOfVertices, 18u);
  kvx::CreateOpenMesh::ReleaseMeshesToFillIn();
}
} // namespace
