#include "kvxReMeshBase.h"
#include "kvxFixCorrespondences.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kvx::MakeNew;
using kvx::Rectangle;
using kvx::ReMeshBase;
using kvx::Vector2;

// An n x n grid mesh with point (i, j) at (i, j).
kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh> GridMesh(int n)
{
  auto grid = MakeNew<kvx::RectilinearGrid>();
  grid->SetOffsetx(0);
  grid->SetOffsety(0);
  grid->SetSpacex(1);
  grid->SetSpacey(1);
  grid->SetNumx(n);
  grid->SetNumy(n);
  auto mesh = MakeNew<kvx::RectilinearConnectivityTriangleMesh>();
  EXPECT_EQ(mesh->CreateTriangleMesh(grid.Get()), 0);
  return mesh;
}

// Correspondences (i, 0.4 j) of a 5 x 5 grid: all inside y <= 2.
kvx::SmartPointer<kvx::DataArray<Vector2>> Squeezed(int n)
{
  auto a = MakeNew<kvx::DataArray<Vector2>>();
  a->SetNumElements(static_cast<unsigned>(n * n));
  EXPECT_EQ(a->Allocate(), 0);
  for (int p = 0; p < n * n; ++p)
  {
    (*a)[p] = Vector2(static_cast<float>(p % n), 0.4f * static_cast<float>(p / n));
  }
  return a;
}

template <class T> std::vector<int> Ones(kvx::DataArray<T> const *a)
{
  std::vector<int> out;
  for (unsigned i = 0; i < a->GetNumElements(); ++i)
  {
    if ((*a)[i])
    {
      out.push_back(static_cast<int>(i));
    }
  }
  return out;
}

kvx::SmartPointer<ReMeshBase> Fixer(kvx::RectilinearConnectivityTriangleMesh *mesh,
                                    kvx::DataArray<Vector2> *points, Rectangle const &range)
{
  auto fix = MakeNew<ReMeshBase>();
  fix->SetMeasurementMesh(mesh);
  fix->SetCorrespondences(points);
  fix->SetCorrRange(range);
  return fix;
}

// Exposes one pass of the repeated outside-triangle step.
class ReMeshProbe : public ReMeshBase
{
public:
  static ReMeshProbe *New() { return new ReMeshProbe; }
  using ReMeshBase::m_PointType;
  using ReMeshBase::m_TriangleType;
  using ReMeshBase::MoveRemainingType2Triangles;
  using ReMeshBase::Setup;
};
} // namespace

TEST(ReMeshBase, GetIntersectionFindsTheBorderCrossing)
{
  Rectangle const range(0, 0, 10, 10);
  Vector2 p(-1, -1);
  float t = 0;
  ReMeshBase::GetIntersection(Vector2(-2, 5), Vector2(8, 5), p, t, range);
  EXPECT_EQ(p, Vector2(0, 5));
  EXPECT_FLOAT_EQ(t, 0.2f);
  // Beyond a corner the crossing of the y side is taken.
  ReMeshBase::GetIntersection(Vector2(12, 14), Vector2(8, 6), p, t, range);
  EXPECT_FLOAT_EQ(p.Getx(), 10.0f);
  EXPECT_FLOAT_EQ(p.Gety(), 10.0f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  ReMeshBase::GetIntersection(Vector2(5, -4), Vector2(5, 6), p, t, range);
  EXPECT_EQ(p, Vector2(5, 0));
  EXPECT_FLOAT_EQ(t, 0.4f);
  // An inside start keeps the caller's point.
  p = Vector2(7, 7);
  ReMeshBase::GetIntersection(Vector2(5, 5), Vector2(20, 5), p, t, range);
  EXPECT_EQ(p, Vector2(7, 7));
}

TEST(ReMeshBase, DetermineConstrainedPointsMarksTheGridBorder)
{
  std::vector<unsigned char> bytes(12, 0);
  ReMeshBase::DetermineConstrainedPoints(bytes.data(), 4, 3);
  EXPECT_EQ(bytes, (std::vector<unsigned char>{0x30, 0x20, 0x20, 0x30, 0x10, 0, 0, 0x10, 0x30, 0x20,
                                               0x20, 0x30}));
}

TEST(ReMeshBase, AMeshInsideItsRangeIsLeftUnchanged)
{
  auto mesh = GridMesh(5);
  auto points = Squeezed(5);
  auto fix = Fixer(mesh, points, Rectangle(-1, -1, 5, 2));
  ASSERT_EQ(fix->Update(), 0);
  EXPECT_TRUE(Ones(fix->GetTriangleNegator()).empty());
  EXPECT_TRUE(Ones(fix->GetMovedPoints()).empty());
  EXPECT_EQ(mesh->GetPoint(12), Vector2(2, 2));
  EXPECT_EQ((*points)[12], Vector2(2, 0.8f));
}

TEST(ReMeshBase, AVertexJustOutsideMovesToTheAverageOfItsCrossings)
{
  auto mesh = GridMesh(5);
  auto points = Squeezed(5);
  // Both crossings from (2, 2.4) towards (2, 0.4) and (1, 0.4) lie at 0.2.
  (*points)[12] = Vector2(2, 2.4f);
  auto fix = Fixer(mesh, points, Rectangle(-1, -1, 5, 2));
  ASSERT_EQ(fix->Update(), 0);
  EXPECT_TRUE(Ones(fix->GetTriangleNegator()).empty());
  EXPECT_EQ(Ones(fix->GetMovedPoints()), std::vector<int>{12});
  EXPECT_NEAR((*points)[12].Getx(), 1.9f, 1e-6);
  EXPECT_NEAR((*points)[12].Gety(), 2.0f, 1e-6);
  EXPECT_NEAR(mesh->GetPoint(12).Getx(), 1.9f, 1e-6);
  EXPECT_NEAR(mesh->GetPoint(12).Gety(), 1.8f, 1e-6);
}

TEST(ReMeshBase, AVertexFarOutsidePullsTheInnerVerticesAndDropsTheTriangle)
{
  auto mesh = GridMesh(5);
  auto points = Squeezed(5);
  // Crossings at 0.7 of the way: the inner vertices 6 and 7 go to the border.
  float const y = 1.72f / 0.3f;
  (*points)[12] = Vector2(2, y);
  auto fix = Fixer(mesh, points, Rectangle(-1, -1, 5, 2));
  ASSERT_EQ(fix->Update(), 0);
  std::vector<int> const negated = Ones(fix->GetTriangleNegator());
  ASSERT_FALSE(negated.empty());
  EXPECT_EQ(negated.front(), 10) << "the first triangle of vertex 12";
  std::vector<int> const moved = Ones(fix->GetMovedPoints());
  EXPECT_NE(std::find(moved.begin(), moved.end(), 6), moved.end());
  EXPECT_NE(std::find(moved.begin(), moved.end(), 7), moved.end());
  EXPECT_EQ(std::find(moved.begin(), moved.end(), 12), moved.end());
  EXPECT_FLOAT_EQ((*points)[7].Gety(), 2.0f);
  EXPECT_FLOAT_EQ((*points)[6].Gety(), 2.0f);
  EXPECT_NEAR(mesh->GetPoint(7).Gety(), 1.0f + 0.3f, 1e-5);
}

TEST(ReMeshBase, TheMovedPointNearestACornerIsPinnedWhenTheMeshRangeHoldsItsCornerPoint)
{
  auto mesh = GridMesh(5);
  auto points = Squeezed(5);
  (*points)[12] = Vector2(2, 2.4f);
  auto fix = Fixer(mesh, points, Rectangle(-1, -1, 5, 2));
  fix->SetMeshRange(Rectangle(0, 0, 4, 4));
  fix->SetCornerPointMaxxMaxy(Vector2(3.5f, 3.5f));
  fix->SetCornerPointMinxMiny(Vector2(-9, -9)); // outside the mesh range
  ASSERT_EQ(fix->Update(), 0);
  EXPECT_EQ((*points)[12], Vector2(5, 2));
  EXPECT_EQ(mesh->GetPoint(12), Vector2(3.5f, 3.5f));
  EXPECT_EQ((*points)[0], Vector2(0, 0));
}

TEST(ReMeshBase, UnmeasuredCorrespondencesAreExtrapolatedFromTheNeighbour)
{
  kvx::testing::LogCapture log;
  auto mesh = GridMesh(5);
  auto points = Squeezed(5);
  (*points)[12] = Vector2();
  auto fix = MakeNew<kvx::FixCorrespondences>();
  fix->SetMeasurementMesh(mesh);
  fix->SetCorrespondences(points);
  fix->SetCorrRange(Rectangle(-1, -1, 5, 2));
  ASSERT_EQ(fix->Update(), 0);
  EXPECT_NEAR((*points)[12].Getx(), 2.0f, 1e-6);
  EXPECT_NEAR((*points)[12].Gety(), 0.8f, 1e-6);
  EXPECT_TRUE(log.Contains("Message:.\\kvxReMeshBase, 291: barycoord : "));
  EXPECT_STREQ(fix->GetClassName(), "FixCorrespondences");
}

TEST(ReMeshBase, InterpolationAtTheMeshBorderIsReported)
{
  kvx::testing::LogCapture log;
  // Two rows: vertex 6's first triangles look across the border.
  auto grid = MakeNew<kvx::RectilinearGrid>();
  grid->SetOffsetx(0);
  grid->SetOffsety(0);
  grid->SetSpacex(1);
  grid->SetSpacey(1);
  grid->SetNumx(5);
  grid->SetNumy(2);
  auto mesh = MakeNew<kvx::RectilinearConnectivityTriangleMesh>();
  ASSERT_EQ(mesh->CreateTriangleMesh(grid.Get()), 0);
  auto points = MakeNew<kvx::DataArray<Vector2>>();
  points->SetNumElements(10);
  ASSERT_EQ(points->Allocate(), 0);
  for (int p = 0; p < 10; ++p)
  {
    (*points)[p] = p == 6 ? Vector2() : mesh->GetPoint(p);
  }
  auto fix = Fixer(mesh, points, Rectangle(-1, -1, 9, 9));
  ASSERT_EQ(fix->Update(), 0);
  EXPECT_TRUE(log.Contains("ERROR:"));
  EXPECT_TRUE(
      log.Contains("ERROR:.\\kvxReMeshBase, 258: Trying to interpolate from outside the mesh"));
  EXPECT_NEAR((*points)[6].Getx(), 1.0f, 1e-6);
  EXPECT_NEAR((*points)[6].Gety(), 1.0f, 1e-6);
}

TEST(ReMeshBase, PassesThatCannotProgressEndWithAnError)
{
  kvx::testing::LogCapture log;
  // One cell whose diagonal points are both unmeasured: no triangle can be
  // filled, which once repeated without end.
  auto mesh = GridMesh(2);
  auto points = MakeNew<kvx::DataArray<Vector2>>();
  points->SetNumElements(4);
  ASSERT_EQ(points->Allocate(), 0);
  (*points)[1] = Vector2(1, 0);
  (*points)[2] = Vector2(0, 1);
  auto fix = Fixer(mesh, points, Rectangle(-1, -1, 9, 9));
  EXPECT_EQ(fix->Update(), kvx::KVX_ITERATIONS_EXCEEDED_LIMIT);
  EXPECT_EQ(
      log.CountContaining("Message:.\\kvxReMeshBase, 228: Could not deal with this 2 type tri:"),
      2);

  // Two outside vertices in a triangle that no other triangle moves.
  auto probe = kvx::SmartPointer<ReMeshProbe>::Take(ReMeshProbe::New());
  probe->SetMeasurementMesh(GridMesh(2));
  probe->SetCorrespondences(Squeezed(2));
  probe->SetCorrRange(Rectangle(-1, -1, 9, 9));
  ASSERT_EQ(probe->Setup(), 0);
  probe->m_PointType = {ReMeshBase::Outside, ReMeshBase::Inside, ReMeshBase::Inside,
                        ReMeshBase::Outside};
  probe->m_TriangleType = {2, 2};
  EXPECT_EQ(probe->MoveRemainingType2Triangles(), kvx::KVX_ITERATIONS_EXCEEDED_LIMIT);
}

TEST(ReMeshBase, MissingOrMismatchedInputsAreRefused)
{
  EXPECT_EQ(MakeNew<ReMeshBase>()->Update(), kvx::KVX_INVALID_PARAMETERS);
  auto fix = Fixer(GridMesh(5), Squeezed(4), Rectangle(0, 0, 1, 1));
  EXPECT_EQ(fix->Update(), kvx::KVX_INVALID_PARAMETERS);
}
