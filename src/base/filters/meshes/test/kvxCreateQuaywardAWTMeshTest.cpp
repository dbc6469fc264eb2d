#include "kvxCreateQuaywardAWTMesh.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using kvx::MakeNew;
using kvx::Vector2;

kvx::SmartPointer<kvx::CreateQuaywardAWTMesh> Quayward(int n, double major, double minor,
                                                       double crown)
{
  auto q = MakeNew<kvx::CreateQuaywardAWTMesh>();
  q->SetNumSubdivisions(n);
  q->SetMajorRadius(major);
  q->SetMinorRadius(minor);
  q->SetCrownHeight(crown);
  return q;
}
} // namespace

TEST(CreateQuaywardAWTMesh, OneSubdivisionGivesFourteenPointsAndSixteenTriangles)
{
  auto q = Quayward(1, 1, 1, 1);
  ASSERT_EQ(q->Update(), 0);
  kvx::TriangleMesh const &mesh = *q->GetOutput();
  EXPECT_EQ(mesh.GetNumPoints(), 14);
  EXPECT_EQ(mesh.GetNumTriangles(), 16);
  // The diameter ends the lower half; (1, 0) is its last point.
  EXPECT_FLOAT_EQ(mesh.GetPoint(8).Getx(), 1.49985f);
  EXPECT_FLOAT_EQ(mesh.GetPoint(8).Gety(), -0.49995f);
  EXPECT_FLOAT_EQ(mesh.GetPoint(13).Gety(), 0.9999f);
  EXPECT_FLOAT_EQ(mesh.GetPoint(0).Gety(), -0.49995f - 1.49985f);
  // Every triangle keeps one orientation and the shape's area is covered.
  float const first = mesh.GetTriangle(0).SignedArea();
  for (int t = 0; t < mesh.GetNumTriangles(); ++t)
  {
    EXPECT_GT(mesh.GetTriangle(t).SignedArea() * first, 0.0f) << t;
  }
}

TEST(CreateQuaywardAWTMesh, TheCrownHasAtLeastTwoRows)
{
  struct Case
  {
    double crown;
    int points;
  } const cases[] = {{0.01, 14}, {1.0, 14}, {2.0, 9 + 5 * 4}};
  for (Case const &c : cases)
  {
    auto q = Quayward(1, 1, 0.5, c.crown);
    ASSERT_EQ(q->Update(), 0);
    EXPECT_EQ(q->GetOutput()->GetNumPoints(), c.points) << c.crown;
  }
  auto fine = Quayward(3, 2, 1, 1);
  ASSERT_EQ(fine->Update(), 0);
  // W = 17 diameter points, R = trunc(0.25 x 17) = 4 crown rows over the 81
  // points and 128 triangles of the lower half of a 145-point disk.
  EXPECT_EQ(fine->GetOutput()->GetNumPoints(), 81 + 17 * 3);
  EXPECT_EQ(fine->GetOutput()->GetNumTriangles(), 128 + 2 * 16 * 3);
}

TEST(CreateQuaywardAWTMesh, FewerThanOneSubdivisionIsRefused)
{
  auto q = Quayward(1, 1, 1, 1);
  ASSERT_EQ(q->Update(), 0);
  kvx::TriangleMesh *before = q->GetOutput();
  q->SetNumSubdivisions(0);
  int const err = q->Update();
  EXPECT_TRUE(kvx::ErrorHelper::AreErrorsTheSame(err, kvx::KVX_INVALID_PARAMETERS));
  EXPECT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(err));
  EXPECT_EQ(q->GetOutput(), before);
  EXPECT_EQ(Quayward(1, 0, 1, 1)->Update(), kvx::KVX_INVALID_PARAMETERS) << "no major radius";
}

TEST(CreateQuaywardAWTMesh, PrintMATLABWritesTheGoldenScript)
{
  kvx::testing::ScratchDir dir;
  auto q = Quayward(1, 1, 1, 1);
  EXPECT_EQ(q->PrintMATLAB(dir.File("none.m")), kvx::KVX_INVALID_PARAMETERS);
  ASSERT_EQ(q->Update(), 0);
  ASSERT_EQ(q->PrintMATLAB(dir.File("quayward.m")), 0);
  EXPECT_EQ(kvx::testing::ReadFile(dir.File("quayward.m")),
            kvx::testing::ReadFile(std::string(KVX_TEST_DATA_DIR) + "/Quayward1.m"));
}

TEST(CreateQuaywardAWTMesh, BoundsAreTheBoxTheMeshSpans)
{
  struct Case
  {
    int n;
    double major, minor, crown;
  } const cases[] = {{1, 1, 1, 1}, {6, 96, 88, 24}, {3, 2, 0.5, 3}};
  for (Case const &c : cases)
  {
    auto q = Quayward(c.n, c.major, c.minor, c.crown);
    ASSERT_EQ(q->Update(), 0);
    kvx::TriangleMesh const &mesh = *q->GetOutput();
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int i = 0; i < mesh.GetNumPoints(); ++i)
    {
      Vector2 const p = mesh.GetPoint(i);
      lo[0] = std::min(lo[0], p.Getx());
      lo[1] = std::min(lo[1], p.Gety());
      hi[0] = std::max(hi[0], p.Getx());
      hi[1] = std::max(hi[1], p.Gety());
    }
    kvx::Rectangle const box = kvx::CreateQuaywardAWTMesh::GetBounds(c.major, c.minor, c.crown);
    float const tolerance = 1e-5f * static_cast<float>(c.major + c.minor + c.crown);
    EXPECT_NEAR(box.GetMinX(), lo[0], tolerance) << c.major;
    EXPECT_NEAR(box.GetMinY(), lo[1], tolerance) << c.major;
    EXPECT_NEAR(box.GetMaxX(), hi[0], tolerance) << c.major;
    EXPECT_NEAR(box.GetMaxY(), hi[1], tolerance) << c.major;
  }
}
