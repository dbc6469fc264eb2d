#include "kvxTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxVector2.h"

#include <array>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace
{
typedef kvx::SmartPointer<kvx::TriangleMesh> MeshPointer;

// A mesh of n points and triangles (t0, t1, t2) given as index triples.
MeshPointer MakeMesh(std::vector<kvx::Vector2> const &points,
                     std::vector<std::array<int, 3>> const &triangles)
{
  MeshPointer m = MeshPointer::Take(kvx::TriangleMesh::New());
  m->SetNumPoints(static_cast<int>(points.size()));
  m->SetNumTriangles(static_cast<int>(triangles.size()));
  EXPECT_EQ(m->Allocate(), 0);
  for (size_t i = 0; i < points.size(); ++i)
  {
    m->AddPoint(static_cast<int>(i), points[i].Getx(), points[i].Gety());
  }
  for (size_t t = 0; t < triangles.size(); ++t)
  {
    m->AddTriangle(static_cast<int>(t), triangles[t][0], triangles[t][1], triangles[t][2]);
  }
  return m;
}

// The corners of a right triangle with legs 4 along x and y.
struct RightTriangle
{
  kvx::Vector2 a{0.0f, 0.0f};
  kvx::Vector2 b{4.0f, 0.0f};
  kvx::Vector2 c{0.0f, 4.0f};
  kvx::Triangle t{&a, &b, &c};
};
} // namespace

TEST(Triangle, CornersHaveUnitBarycentricCoordinates)
{
  RightTriangle r;
  kvx::Vector2 const corners[3] = {r.a, r.b, r.c};
  for (int k = 0; k < 3; ++k)
  {
    float bary[3] = {9, 9, 9};
    ASSERT_TRUE(r.t.TestInsidedness(corners[k], 0.0f, bary)) << k;
    for (int m = 0; m < 3; ++m)
    {
      EXPECT_FLOAT_EQ(bary[m], m == k ? 1.0f : 0.0f) << k << " " << m;
    }
  }
}

TEST(Triangle, InsidednessOnEdgesAndWithinTolerance)
{
  RightTriangle r;
  struct Case
  {
    kvx::Vector2 p;
    float tolerance;
    bool inside;
  };
  // (2, 2) lies on the hypotenuse, (2, 0) on a leg; (2, -0.2) has the
  // barycentric coordinate -0.05 for corner c.
  Case const cases[] = {
      {{2.0f, 2.0f}, 0.0f, true},   {{2.0f, 0.0f}, 0.0f, true},    {{1.0f, 1.0f}, 0.0f, true},
      {{2.0f, -0.2f}, 0.0f, false}, {{2.0f, -0.2f}, 0.04f, false}, {{2.0f, -0.2f}, 0.06f, true},
      {{3.0f, 3.0f}, 0.1f, false},  {{-1.0f, 1.0f}, 0.0f, false},
  };
  for (Case const &c : cases)
  {
    float bary[3] = {7, 7, 7};
    EXPECT_EQ(r.t.TestInsidedness(c.p, c.tolerance, bary) != 0, c.inside)
        << c.p << " tol " << c.tolerance;
    if (!c.inside)
    {
      EXPECT_EQ(bary[0], 7.0f) << "out is untouched when outside";
    }
  }
  float bary[3];
  r.t.GetBaryCoord(kvx::Vector2(2.0f, -0.2f), bary);
  EXPECT_NEAR(bary[2], -0.05f, 1e-6f);
  EXPECT_NEAR(bary[0] + bary[1] + bary[2], 1.0f, 1e-6f);
}

TEST(Triangle, DegenerateTriangleHoldsNothing)
{
  kvx::Vector2 a(1, 1);
  kvx::Vector2 b(1, 1);
  kvx::Vector2 c(1, 1);
  kvx::Triangle t(&a, &b, &c);
  float bary[3];
  EXPECT_FALSE(t.TestInsidedness(kvx::Vector2(1, 1), 0.5f, bary));
}

TEST(Triangle, SignedAreaIsPositiveForClockwiseCorners)
{
  RightTriangle r;
  // a, b, c runs counter-clockwise with y up: minus half the cross product.
  EXPECT_FLOAT_EQ(r.t.SignedArea(), -8.0f);
  EXPECT_FLOAT_EQ(kvx::Triangle::SignedArea(r.a, r.c, r.b), 8.0f);
}

TEST(Triangle, CornerStateAndIdentity)
{
  kvx::Triangle empty;
  EXPECT_EQ(empty.IsInitialized(), 0);

  kvx::Vector2 a(-5.0f, -5.0f);
  kvx::Vector2 b(-5.0f, 0.0f);
  kvx::Vector2 c(1.0f, 2.0f);
  kvx::Triangle t(&b, &c, &c);
  EXPECT_EQ(t.IsInitialized(), 1);
  EXPECT_EQ(t.IsCornersInitialized(), 1) << "(-5, 0) is a defined point";
  t.SetCorners(&a, &b, &c);
  EXPECT_EQ(t.IsCornersInitialized(), 0);

  kvx::Vector2 sameAsC(1.0f, 2.0f);
  EXPECT_EQ(t.DoesContainVertex(&c), 1);
  EXPECT_EQ(t.DoesContainVertex(&sameAsC), 0) << "identity, not coordinates";

  std::ostringstream os;
  t.PrintTriangle(os);
  EXPECT_EQ(os.str(), "-5 -5 -5 0 1 2");

  float fa[2];
  float fb[2];
  float fc[2];
  t.GetCorners(fa, fb, fc);
  EXPECT_EQ(fb[0], -5.0f);
  EXPECT_EQ(fc[1], 2.0f);

  kvx::Vector2 lo;
  kvx::Vector2 hi;
  t.GetBoundingBox(lo, hi);
  EXPECT_EQ(lo, kvx::Vector2(-5.0f, 0.0f)) << "the undefined corner is left out";
  EXPECT_EQ(hi, kvx::Vector2(1.0f, 2.0f));
}

TEST(TriangleMesh, NewMeshPrintsZeroCountsAndNullArrays)
{
  MeshPointer m = MeshPointer::Take(kvx::TriangleMesh::New());
  EXPECT_STREQ(m->GetClassName(), "TriangleMesh");
  std::ostringstream os;
  m->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\n"
                      " NumTriangles: 0\n"
                      " NumPoints: 0\n"
                      "Points:  NULL\n"
                      "Triangles:  NULL\n");
  m->SetNumPoints(1);
  m->Allocate();
  std::ostringstream after;
  m->PrintSelf(after, kvx::Indent());
  EXPECT_NE(after.str().find("Points:  Not Null\n"), std::string::npos);
}

TEST(TriangleMesh, PointsTrianglesAndAreas)
{
  MeshPointer m = MakeMesh({{0, 0}, {2, 0}, {0, 2}, {2, 2}}, {{0, 2, 1}, {1, 2, 3}});
  int v[3];
  m->GetTriangleVerticiesInArray(1, v);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(m->DoesTriangleContainVertex(0, 2), 1);
  EXPECT_EQ(m->DoesTriangleContainVertex(0, 3), 0);
  EXPECT_FLOAT_EQ(m->TotalSignedArea(), 4.0f);

  m->SetPoint(3).Setx() = 5.0f;
  EXPECT_EQ(m->GetPoint(3), kvx::Vector2(5.0f, 2.0f));
  EXPECT_EQ(&m->GetTriangle(1).GetCorner(2)->Setx(), &m->SetPoint(3).Setx());

  kvx::Vector2 const moved[4] = {{1, 1}, {3, 1}, {1, 3}, {3, 3}};
  m->OverWritePoints(moved);
  EXPECT_EQ(*m->GetTriangle(0).GetCorner(0), kvx::Vector2(1, 1));
}

TEST(TriangleMesh, AllocateRefusesNegativeCounts)
{
  MeshPointer m = MeshPointer::Take(kvx::TriangleMesh::New());
  m->SetNumPoints(-1);
  EXPECT_EQ(m->Allocate(), 149);
  EXPECT_EQ(m->GetPoints(), nullptr);
}

TEST(TriangleMesh, CopyIsDeep)
{
  MeshPointer a = MakeMesh({{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}});
  MeshPointer b = MeshPointer::Take(kvx::TriangleMesh::New());
  b->Copy(a);
  a->SetPoint(1).Setx() = 9.0f;
  ASSERT_EQ(b->GetNumPoints(), 3);
  ASSERT_EQ(b->GetNumTriangles(), 1);
  EXPECT_EQ(b->GetPoint(1), kvx::Vector2(1, 0));
  EXPECT_EQ(b->GetTriangle(0).GetCorner(2), b->GetPoints() + 2);
}

TEST(TriangleMesh, ConcatenateShiftsTheOtherMeshesIndices)
{
  MeshPointer a = MakeMesh({{0, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}});
  MeshPointer b = MakeMesh({{5, 5}, {6, 5}, {5, 6}}, {{2, 1, 0}});
  a->Concatenate(b);
  ASSERT_EQ(a->GetNumPoints(), 6);
  ASSERT_EQ(a->GetNumTriangles(), 2);
  int v[3];
  a->GetTriangleVerticiesInArray(0, v);
  EXPECT_EQ((std::array<int, 3>{v[0], v[1], v[2]}), (std::array<int, 3>{0, 1, 2}));
  a->GetTriangleVerticiesInArray(1, v);
  EXPECT_EQ((std::array<int, 3>{v[0], v[1], v[2]}), (std::array<int, 3>{5, 4, 3}));
  EXPECT_EQ(a->GetPoint(3), kvx::Vector2(5, 5));

  // Concatenating onto an empty mesh is a copy.
  MeshPointer empty = MeshPointer::Take(kvx::TriangleMesh::New());
  empty->Concatenate(b);
  ASSERT_EQ(empty->GetNumTriangles(), 1);
  empty->GetTriangleVerticiesInArray(0, v);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(empty->GetPoint(2), kvx::Vector2(5, 6));

  // A mesh concatenated with itself doubles.
  b->Concatenate(b);
  ASSERT_EQ(b->GetNumPoints(), 6);
  b->GetTriangleVerticiesInArray(1, v);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(b->GetPoint(5), kvx::Vector2(5, 6));
}

TEST(TriangleMesh, CopyKeepsUnsetTrianglesUnset)
{
  MeshPointer a = MeshPointer::Take(kvx::TriangleMesh::New());
  a->SetNumPoints(3);
  a->SetNumTriangles(2);
  a->Allocate();
  a->AddTriangle(0, 0, 1, 2);
  MeshPointer b = MeshPointer::Take(kvx::TriangleMesh::New());
  b->Copy(a);
  EXPECT_EQ(b->GetTriangle(0).IsInitialized(), 1);
  EXPECT_EQ(b->GetTriangle(1).IsInitialized(), 0);
}
