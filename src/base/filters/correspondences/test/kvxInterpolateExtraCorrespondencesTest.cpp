#include "kvxInterpolateExtraCorrespondences.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kvx::InterpolateExtraCorrespondences;
using kvx::MakeNew;
using kvx::Vector2;

kvx::SmartPointer<kvx::RectilinearGrid> Grid(int nx, int ny)
{
  auto g = MakeNew<kvx::RectilinearGrid>();
  g->SetNumx(nx);
  g->SetNumy(ny);
  return g;
}

kvx::SmartPointer<kvx::DataArray<Vector2>> Points(std::vector<Vector2> const &v)
{
  auto a = MakeNew<kvx::DataArray<Vector2>>();
  a->SetNumElements(static_cast<unsigned>(v.size()));
  EXPECT_EQ(a->Allocate(), 0);
  std::copy(v.begin(), v.end(), a->GetDataPointer());
  return a;
}

// A row of x values (y = 1); NAN-free marker -5 means unknown.
kvx::SmartPointer<kvx::DataArray<Vector2>> Row(std::vector<float> const &x)
{
  std::vector<Vector2> v;
  for (float f : x)
  {
    v.push_back(f == -5.0f ? Vector2() : Vector2(f, 1.0f));
  }
  return Points(v);
}

std::vector<float> Xs(kvx::DataArray<Vector2> const &a)
{
  std::vector<float> out;
  for (unsigned i = 0; i < a.GetNumElements(); ++i)
  {
    out.push_back(a[i].Getx());
  }
  return out;
}

Vector2 Affine(Vector2 const &p)
{
  return Vector2(2.0f * p.Getx() + 0.5f * p.Gety() + 3.0f, -p.Getx() + 1.5f * p.Gety() - 1.0f);
}
} // namespace

TEST(InterpolateExtraCorrespondences, ExtendsAKnownNeighbourAlongTheLine)
{
  auto points = Row({10, 20, 30, -5});
  InterpolateExtraCorrespondences::DoInterpolation(*Grid(4, 1), *points);
  EXPECT_EQ(Xs(*points), (std::vector<float>{10, 20, 30, 40}));
  EXPECT_EQ((*points)[3].Gety(), 1.0f);
}

TEST(InterpolateExtraCorrespondences, AHoleThreeWideIsFilledFromBothSidesOrByTheLineRule)
{
  kvx::testing::LogCapture log;
  auto points = Row({0, 10, 20, -5, -5, -5, 60, 70});
  InterpolateExtraCorrespondences::DoInterpolation(*Grid(8, 1), *points);
  EXPECT_EQ(Xs(*points), (std::vector<float>{0, 10, 20, 30, -5, 50, 60, 70}));
  EXPECT_FALSE(log.Contains("could not extend"));

  log.Clear();
  points = Row({0, 10, 20, -5, -5, -5, 60, 70});
  InterpolateExtraCorrespondences::DoAllInterpolation(*Grid(8, 1), *points);
  EXPECT_EQ(Xs(*points), (std::vector<float>{0, 10, 20, 30, 40, 50, 60, 70}));
  EXPECT_EQ(log.CountContaining(
                "Message:.\\kvxInterpolateExtraCorrespondences, 276: PointsLeftToBeDetermined 0"),
            1)
      << "one pass";
}

TEST(InterpolateExtraCorrespondences, TheLineRuleNeedsTwoNodesAndRespectsItsIndexLimits)
{
  // Column 2 cannot use columns 1 and 0: it takes 2 * 9 - 16 from the right.
  auto points = Row({0, 5, -5, 9, 16});
  InterpolateExtraCorrespondences::DoAllInterpolation(*Grid(5, 1), *points);
  EXPECT_EQ((*points)[2].Getx(), 2.0f);

  // In a row of four no pair applies to column 2: it stays, reported once.
  kvx::testing::LogCapture log;
  points = Row({0, 5, -5, 9});
  InterpolateExtraCorrespondences::DoAllInterpolation(*Grid(4, 1), *points);
  EXPECT_FALSE((*points)[2].IsInitialized());
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxInterpolateExtraCorrespondences, 134: 1 were "
                                "Correspondences that we could not extend to"),
            1);
}

TEST(InterpolateExtraCorrespondences, AGridWithoutKnownNodesIsReportedWhole)
{
  kvx::testing::LogCapture log;
  auto points = Points(std::vector<Vector2>(6));
  InterpolateExtraCorrespondences::DoAllInterpolation(*Grid(3, 2), *points);
  EXPECT_EQ(log.CountContaining("ERROR:"), 1);
  EXPECT_TRUE(log.Contains(": 6 were Correspondences that we could not extend to"));
  for (unsigned i = 0; i < 6; ++i)
  {
    EXPECT_FALSE((*points)[i].IsInitialized());
  }
}

TEST(InterpolateExtraCorrespondences, FillsAGridOfAnAffineMapExactly)
{
  // A 5 x 4 grid of an affine map with holes at a corner, an edge and inside.
  int const nx = 5;
  int const ny = 4;
  std::vector<Vector2> truth;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      truth.push_back(Affine(Vector2(static_cast<float>(i), static_cast<float>(j))));
    }
  }
  std::vector<Vector2> holes = truth;
  for (int k : {0, 2, 12, 19})
  {
    holes[k] = Vector2();
  }
  auto points = Points(holes);
  auto filter = MakeNew<InterpolateExtraCorrespondences>();
  filter->SetRectGrid(Grid(nx, ny));
  filter->SetCorrespondences(points);
  EXPECT_EQ(filter->Update(), 0);
  for (int k = 0; k < nx * ny; ++k)
  {
    EXPECT_NEAR((*points)[k].Getx(), truth[k].Getx(), 1e-4) << k;
    EXPECT_NEAR((*points)[k].Gety(), truth[k].Gety(), 1e-4) << k;
  }
  EXPECT_EQ(MakeNew<InterpolateExtraCorrespondences>()->Update(), kvx::KVX_INVALID_PARAMETERS);
}

TEST(InterpolateExtraCorrespondences, AMeshIsFilledOutwardFromAConvexKnownRegion)
{
  kvx::testing::LogCapture log;
  auto grid = MakeNew<kvx::RectilinearGrid>();
  grid->SetOffsetx(0);
  grid->SetOffsety(0);
  grid->SetSpacex(1);
  grid->SetSpacey(1);
  grid->SetNumx(5);
  grid->SetNumy(5);
  auto mesh = MakeNew<kvx::RectilinearConnectivityTriangleMesh>();
  ASSERT_EQ(mesh->CreateTriangleMesh(grid.Get()), 0);
  std::vector<Vector2> values;
  for (int p = 0; p < 25; ++p)
  {
    int const i = p % 5;
    int const j = p / 5;
    bool const inner = i >= 1 && i <= 3 && j >= 1 && j <= 3;
    values.push_back(inner ? Affine(mesh->GetPoint(p)) : Vector2());
  }
  auto points = Points(values);
  InterpolateExtraCorrespondences::DoInterpolation(*mesh, *points);
  // Points 4 and 20 belong only to a triangle without a known corner at the
  // start, which is never examined.
  EXPECT_FALSE((*points)[4].IsInitialized());
  EXPECT_FALSE((*points)[20].IsInitialized());
  for (int p = 0; p < 25; ++p)
  {
    if (p == 4 || p == 20)
    {
      continue;
    }
    Vector2 const want = Affine(mesh->GetPoint(p));
    EXPECT_NEAR((*points)[p].Getx(), want.Getx(), 1e-4) << p;
    EXPECT_NEAR((*points)[p].Gety(), want.Gety(), 1e-4) << p;
  }
  EXPECT_GE(log.CountContaining("triangles"), 2) << "several passes";
}

TEST(InterpolateExtraCorrespondences, AMeshTriangleWithoutAKnownNeighbourStaysOpen)
{
  // Two triangles; the only neighbour of the first has an unknown corner.
  auto mesh = MakeNew<kvx::TriangleMesh>();
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  ASSERT_EQ(mesh->Allocate(), 0);
  mesh->AddPoint(0, 0, 0);
  mesh->AddPoint(1, 1, 0);
  mesh->AddPoint(2, 0, 1);
  mesh->AddPoint(3, 1, 1);
  mesh->AddTriangle(0, 0, 1, 2);
  mesh->AddTriangle(1, 1, 3, 2);
  auto points = Points({Vector2(), Vector2(1, 1), Vector2(2, 2), Vector2()});
  InterpolateExtraCorrespondences::DoInterpolation(*mesh, *points);
  EXPECT_FALSE((*points)[0].IsInitialized());
  EXPECT_FALSE((*points)[3].IsInitialized());
}
