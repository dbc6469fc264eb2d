#include "kvxCreateDiskMesh.h"
#include "kvxCreateCutDiskMesh.h"
#include "kvxDirectoryInitializer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
using kvx::MakeNew;
using kvx::Vector2;

kvx::SmartPointer<kvx::CreateDiskMesh> Disk(int subdivisions)
{
  auto disk = MakeNew<kvx::CreateDiskMesh>();
  disk->SetNumSubdivisions(subdivisions);
  EXPECT_EQ(disk->Update(), 0);
  return disk;
}

int CountOnCircle(kvx::TriangleMesh const &mesh, float radius, float tolerance)
{
  int n = 0;
  for (int i = 0; i < mesh.GetNumPoints(); ++i)
  {
    n += std::fabs(std::sqrt(mesh.GetPoint(i).MagnitudeSquared()) - radius) < tolerance;
  }
  return n;
}

bool HasPoint(kvx::TriangleMesh const &mesh, Vector2 const &p, float tolerance)
{
  for (int i = 0; i < mesh.GetNumPoints(); ++i)
  {
    if (mesh.GetPoint(i).ApproximateEqualsLINF(p, tolerance))
    {
      return true;
    }
  }
  return false;
}
} // namespace

TEST(CreateDiskMesh, SubdivisionsGiveFiveThirteenAndFortyOnePoints)
{
  struct Case
  {
    int subdivisions;
    int points;
    int triangles;
    int onCircle;
  } const cases[] = {{-1, 5, 4, 4}, {0, 5, 4, 4}, {1, 13, 16, 8}, {2, 41, 64, 16}};
  for (Case const &c : cases)
  {
    auto disk = Disk(c.subdivisions);
    kvx::TriangleMesh const &mesh = *disk->GetOutput();
    EXPECT_EQ(mesh.GetNumPoints(), c.points) << c.subdivisions;
    EXPECT_EQ(mesh.GetNumTriangles(), c.triangles) << c.subdivisions;
    EXPECT_EQ(CountOnCircle(mesh, 1.0f, 1e-6f), c.onCircle) << c.subdivisions;
    EXPECT_GT(mesh.TotalSignedArea() * (mesh.GetTriangle(0).SignedArea() > 0 ? 1 : -1), 0.0f);
  }
}

TEST(CreateDiskMesh, OneSubdivisionKeepsTheSpokesAndPushesTheBorderOut)
{
  auto disk = Disk(1);
  kvx::TriangleMesh const &mesh = *disk->GetOutput();
  float const r = std::sqrt(0.5f);
  for (Vector2 const &p :
       {Vector2(0, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0.5f, 0), Vector2(-0.5f, 0),
        Vector2(0, 0.5f), Vector2(r, -r), Vector2(-r, -r), Vector2(-r, r), Vector2(r, r)})
  {
    EXPECT_TRUE(HasPoint(mesh, p, 1e-6f)) << p;
  }
  EXPECT_EQ(CountOnCircle(mesh, 0.5f, 1e-6f), 4);
  EXPECT_NEAR(std::fabs(mesh.TotalSignedArea()), 2.0 * std::sqrt(2.0), 1e-5)
      << "the regular octagon of radius 1";
}

TEST(CreateDiskMesh, StretchScalesAndShiftsEveryPoint)
{
  auto disk = Disk(0);
  kvx::CreateDiskMesh::Stretch(disk->GetOutput(), 0.5f, 2.0f, 0.5f, -1.0f);
  EXPECT_EQ(disk->GetOutput()->GetPoint(0), Vector2(0.5f, -1.0f));
  EXPECT_EQ(disk->GetOutput()->GetPoint(1), Vector2(1.0f, -1.0f));
  EXPECT_NEAR(disk->GetOutput()->GetPoint(2).Gety(), -3.0f, 1e-6);
}

TEST(CreateDiskMesh, VisualizeMeshWritesTheCirclePicture)
{
  std::string const name =
      std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + "circle.tif";
  std::remove(name.c_str());
  auto disk = Disk(2);
  EXPECT_EQ(kvx::CreateDiskMesh::VisualizeMesh(disk->GetOutput(), 1.0f, 65), 0);
  EXPECT_FALSE(kvx::testing::ReadFile(name).empty());
  std::remove(name.c_str());
  EXPECT_EQ(kvx::CreateDiskMesh::VisualizeMesh(nullptr, 1.0f, 65), kvx::KVX_INVALID_PARAMETERS);
}

TEST(CreateCutDiskMesh, ADiskInsideTheAngleBoxComesBackWhole)
{
  auto cut = MakeNew<kvx::CreateCutDiskMesh>();
  cut->SetNumSubdivisions(2);
  cut->SetXAxisRadius(0.5f);
  cut->SetYAxisRadius(0.25f);
  ASSERT_EQ(cut->UpdatePass1(), 0);
  ASSERT_NE(cut->GetCorrespondences(), nullptr);
  EXPECT_EQ(cut->GetCorrespondences()->GetNumElements(), 41u);
  EXPECT_EQ((*cut->GetCorrespondences())[1], Vector2(0.5f, 0.0f));
  ASSERT_EQ(cut->UpdatePass2(), 0);
  EXPECT_EQ(cut->GetDiskMesh(), nullptr);
  EXPECT_EQ(cut->GetCorrespondences(), nullptr);
  EXPECT_EQ(cut->GetOutput()->GetNumPoints(), 41);
  EXPECT_EQ(cut->GetOutput()->GetNumTriangles(), 64);
  EXPECT_EQ(MakeNew<kvx::CreateCutDiskMesh>()->UpdatePass2(), kvx::KVX_INVALID_PARAMETERS);
}

TEST(CreateCutDiskMesh, TheCutFollowsTheAngleBox)
{
  auto cut = MakeNew<kvx::CreateCutDiskMesh>();
  cut->SetNumSubdivisions(3);
  cut->SetAngleBBox(kvx::Rectangle(-0.3f, -2.0f, 2.0f, 2.0f));
  ASSERT_EQ(cut->UpdatePass1(), 0);
  ASSERT_EQ(cut->UpdatePass2(), 0);
  kvx::TriangleMesh const &out = *cut->GetOutput();
  int onCut = 0;
  for (int i = 0; i < out.GetNumPoints(); ++i)
  {
    EXPECT_GE(out.GetPoint(i).Getx(), -0.3f - 1e-5f);
    onCut += std::fabs(out.GetPoint(i).Getx() + 0.3f) < 1e-5f;
  }
  EXPECT_GE(onCut, 8);
  // The part of the disk right of x = -0.3, up to the polygon's sagitta.
  double const a = std::acos(-0.3);
  double const segment = a - (-0.3) * std::sqrt(1 - 0.09);
  EXPECT_NEAR(std::fabs(out.TotalSignedArea()), segment, 0.03);
}

TEST(CreateCutDiskMesh, PruneKeepsTheDrawnTrianglesAndTheirPoints)
{
  auto mesh = MakeNew<kvx::TriangleMesh>();
  mesh->SetNumPoints(5);
  mesh->SetNumTriangles(3);
  ASSERT_EQ(mesh->Allocate(), 0);
  for (int i = 0; i < 5; ++i)
  {
    mesh->AddPoint(i, static_cast<float>(i), static_cast<float>(i * i));
  }
  mesh->AddTriangle(0, 0, 1, 2);
  mesh->AddTriangle(1, 1, 3, 4);
  mesh->AddTriangle(2, 4, 3, 2);
  auto negator = MakeNew<kvx::DataArray<unsigned char>>();
  negator->SetNumElements(3);
  ASSERT_EQ(negator->Allocate(), 0);
  (*negator)[0] = 1;
  (*negator)[1] = 0;
  (*negator)[2] = 0;
  auto pruned = kvx::SmartPointer<kvx::TriangleMesh>::Take(
      kvx::CreateCutDiskMesh::PruneTriangleMesh(mesh, negator));
  ASSERT_TRUE(pruned);
  EXPECT_EQ(pruned->GetNumPoints(), 4);
  EXPECT_EQ(pruned->GetPoint(0), Vector2(1, 1));
  int v[3];
  pruned->GetTriangleVerticiesInArray(1, v);
  EXPECT_EQ(std::vector<int>(v, v + 3), (std::vector<int>{3, 2, 1}));
  negator->SetNumElements(2);
  EXPECT_EQ(kvx::CreateCutDiskMesh::PruneTriangleMesh(mesh, negator), nullptr);
}
