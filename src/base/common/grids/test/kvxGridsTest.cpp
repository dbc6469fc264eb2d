#include "kvxNonUniformRectilinearGrid.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRectangle.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace
{
kvx::SmartPointer<kvx::RectilinearGrid> MakeGrid(float x0, float y0, float sx, float sy, int nx,
                                                 int ny)
{
  auto g = kvx::SmartPointer<kvx::RectilinearGrid>::Take(kvx::RectilinearGrid::New());
  g->SetOffsetx(x0);
  g->SetOffsety(y0);
  g->SetSpacex(sx);
  g->SetSpacey(sy);
  g->SetNumx(nx);
  g->SetNumy(ny);
  return g;
}

kvx::SmartPointer<kvx::NonUniformRectilinearGrid> MakeNonUniform(std::vector<float> const &x,
                                                                 std::vector<float> const &y)
{
  auto g = kvx::SmartPointer<kvx::NonUniformRectilinearGrid>::Take(
      kvx::NonUniformRectilinearGrid::New());
  auto make = [](std::vector<float> const &v)
  {
    auto a = kvx::SmartPointer<kvx::DataArray<float>>::Take(kvx::DataArray<float>::New());
    a->SetNumElements(static_cast<unsigned>(v.size()));
    EXPECT_EQ(a->Allocate(), 0);
    std::copy(v.begin(), v.end(), a->GetDataPointer());
    return a;
  };
  g->SetXCoord(make(x));
  g->SetYCoord(make(y));
  return g;
}
} // namespace

TEST(RectilinearGrid, NewHasMinusOneEverywhere)
{
  auto g = kvx::SmartPointer<kvx::RectilinearGrid>::Take(kvx::RectilinearGrid::New());
  EXPECT_EQ(g->GetOffsetx(), -1.0f);
  EXPECT_EQ(g->GetOffsety(), -1.0f);
  EXPECT_EQ(g->GetSpacex(), -1.0f);
  EXPECT_EQ(g->GetSpacey(), -1.0f);
  EXPECT_EQ(g->GetNumx(), -1);
  EXPECT_EQ(g->GetNumy(), -1);
}

TEST(RectilinearGrid, PointsAndNearestIndices)
{
  auto g = MakeGrid(10, 0, 5, 2, 4, 3);
  EXPECT_FLOAT_EQ(g->GetPointx(3), 25.0f);
  EXPECT_FLOAT_EQ(g->GetLastPointx(), 25.0f);
  EXPECT_FLOAT_EQ(g->GetLastPointy(), 4.0f);
  EXPECT_EQ(g->GetPointI(17.4f), 1);
  EXPECT_EQ(g->GetPointI(17.6f), 2);
  EXPECT_EQ(g->GetPointI(-100.0f), -22); // not clamped
  EXPECT_EQ(g->IsInRange(kvx::Vector2(10, 2)), 0);
  EXPECT_EQ(g->IsInRange(kvx::Vector2(10.01f, 2)), 1);
  EXPECT_EQ(g->IsInRange(kvx::Vector2(12, 4)), 0);
  EXPECT_EQ(g->GetPointNum(1, 2), 9);
  EXPECT_EQ(g->GetNumPoints(), 12);
  EXPECT_EQ(g->GetNumRectangularRegions(), 6);
  std::vector<kvx::Vector2> pts(12);
  g->FillInPoints(pts.data());
  EXPECT_TRUE(pts[0] == kvx::Vector2(10, 0));
  EXPECT_TRUE(pts[9] == kvx::Vector2(15, 4));
  EXPECT_TRUE(pts[11] == kvx::Vector2(25, 4));
  auto copy = MakeGrid(0, 0, 0, 0, 0, 0);
  copy->Copy(*g);
  EXPECT_EQ(copy->GetNumy(), 3);
  EXPECT_EQ(copy->GetSpacey(), 2.0f);
}

TEST(RectilinearGrid, FindPointsInside)
{
  auto g = MakeGrid(10, 0, 5, 2, 4, 3);
  int i0 = 0;
  int j0 = 0;
  int i1 = 0;
  int j1 = 0;
  g->FindPointsInside(kvx::Vector2(14, 1), kvx::Vector2(21, 3), i0, j0, i1, j1, 0);
  EXPECT_EQ(i0, 1);
  EXPECT_EQ(i1, 2);
  EXPECT_EQ(j0, 1);
  EXPECT_EQ(j1, 1);
  // Widened by half a step each way.
  g->FindPointsInside(kvx::Vector2(14, 1), kvx::Vector2(21, 3), i0, j0, i1, j1, 0.5f);
  EXPECT_EQ(i0, 1);
  EXPECT_EQ(i1, 2);
  EXPECT_EQ(j0, 0);
  EXPECT_EQ(j1, 2);
  // Entirely left of the grid: empty.
  g->FindPointsInside(kvx::Vector2(-30, 0), kvx::Vector2(-20, 4), i0, j0, i1, j1, 0);
  EXPECT_EQ(i0, 0);
  EXPECT_LT(i1, i0);
  // Past the grid: limited to its last index.
  g->FindPointsInside(kvx::Vector2(0, -10), kvx::Vector2(1000, 1000), i0, j0, i1, j1, 0);
  EXPECT_EQ(i1, 3);
  EXPECT_EQ(j1, 2);
  // A zero step does not overflow the indices.
  auto flat = MakeGrid(0, 0, 0, 1, 4, 3);
  flat->FindPointsInside(kvx::Vector2(1, 0), kvx::Vector2(2, 1), i0, j0, i1, j1, 0);
  EXPECT_EQ(i1, 3);
}

TEST(RectilinearGrid, PrintSelf)
{
  auto g = MakeGrid(10, 0, 5, 2, 4, 3);
  std::ostringstream os;
  g->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\nx0      : 10\ny0      : 0\nSpaceX: 5\nSpaceY: 2\n"
                      "Numx    : 4\nNumy    : 3\n");
}

TEST(NonUniformRectilinearGrid, FindSection)
{
  auto g = MakeNonUniform({0, 1, 2, 3, 4}, {5});
  struct Case
  {
    float v;
    int section;
  };
  Case const cases[] = {{-0.1f, -1}, {0, 0},     {0.5f, 0}, {1, 1},
                        {2.5f, 2},   {3.99f, 3}, {4, 3},    {4.1f, 4}};
  for (Case const &c : cases)
  {
    EXPECT_EQ(g->FindSectionx(c.v), c.section) << c.v;
  }
  EXPECT_EQ(g->FindSectiony(5), 0);
  EXPECT_EQ(g->FindSectiony(6), 0);
  EXPECT_EQ(g->FindSectiony(4), -1);
}

TEST(NonUniformRectilinearGrid, RegionsAndIds)
{
  auto g = MakeNonUniform({0, 1, 3, 7}, {0, 2, 5});
  EXPECT_EQ(g->GetNumx(), 4);
  EXPECT_EQ(g->GetNumy(), 3);
  EXPECT_EQ(g->GetNumPoints(), 12);
  EXPECT_EQ(g->GetNumRectangularRegions(), 6);
  for (int j = 0; j < 2; ++j)
  {
    for (int i = 0; i < 3; ++i)
    {
      int ri = -1;
      int rj = -1;
      g->RegionIdToIJRegion(g->GetRegionId(i, j), ri, rj);
      EXPECT_EQ(ri, i);
      EXPECT_EQ(rj, j);
    }
  }
  kvx::OrderedQuadrilateral const q = g->GetRegion(2, 1);
  EXPECT_TRUE(q.GetPoint(0) == kvx::Vector2(3, 2));
  EXPECT_TRUE(q.GetPoint(1) == kvx::Vector2(7, 2));
  EXPECT_TRUE(q.GetPoint(2) == kvx::Vector2(3, 5));
  EXPECT_TRUE(q.GetPoint(3) == kvx::Vector2(7, 5));
  kvx::Rectangle const r = g->GetRegionRectangle(0, 0);
  EXPECT_EQ(r.GetMaxX(), 1.0f);
  EXPECT_EQ(r.GetMaxY(), 2.0f);
  std::vector<kvx::Vector2> pts(12);
  g->FillInPoints(pts.data());
  EXPECT_TRUE(pts[g->GetPointNum(3, 2)] == kvx::Vector2(7, 5));
  EXPECT_EQ(g->IsInRange(kvx::Vector2(6.9f, 4.9f)), 1);
  EXPECT_EQ(g->IsInRange(kvx::Vector2(7, 4)), 0);
  int i0 = 0;
  int j0 = 0;
  int i1 = 0;
  int j1 = 0;
  g->FindPointsInside(kvx::Vector2(0.5f, 1), kvx::Vector2(3.5f, 4), i0, j0, i1, j1, 0.6f);
  EXPECT_EQ(i0, 0);
  EXPECT_EQ(i1, 2);
  EXPECT_EQ(j0, 1);
  EXPECT_EQ(j1, 1);
}

TEST(NonUniformRectilinearGrid, CreateCoordAndPrint)
{
  auto g = kvx::SmartPointer<kvx::NonUniformRectilinearGrid>::Take(
      kvx::NonUniformRectilinearGrid::New());
  std::ostringstream empty;
  g->PrintSelf(empty, kvx::Indent());
  EXPECT_EQ(empty.str(), "Reference Count: 1\nXCoord: NULL\nYCoord: NULL\n");
  EXPECT_EQ(g->FindSectionx(1), -1);
  g->CreateXCoord(5, 1.0f, 0.5f);
  g->CreateYCoord(2, 0.0f, 3.0f);
  EXPECT_EQ(g->GetNumx(), 5);
  EXPECT_FLOAT_EQ(g->GetLastPointx(), 3.0f);
  EXPECT_FLOAT_EQ(g->GetLastPointy(), 3.0f);
  // Replacing an array the grid shares releases only the grid's reference.
  kvx::DataArray<float> *x = g->GetXCoord();
  x->Register();
  g->CreateXCoord(2, 0.0f, 1.0f);
  EXPECT_EQ(x->GetReferenceCount(), 1);
  x->Release();
  std::ostringstream os;
  g->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("XCoord: Not Null\n  Reference Count: 1\n  DataType: float\n"),
            std::string::npos)
      << os.str();
}

TEST(Rectangle, EdgeRelations)
{
  kvx::Rectangle const undefined;
  EXPECT_EQ(undefined.IsInitialized(), 0);
  EXPECT_EQ(kvx::Rectangle(0, -43, 1, 1).IsInitialized(), 0);
  kvx::Rectangle const r(0, 0, 10, 10);
  EXPECT_EQ(r.IsInitialized(), 1);
  kvx::Vector2 const side(10, 5);
  EXPECT_EQ(r.IsOnBoundary(side), 1);
  EXPECT_EQ(r.IsInRange(side), 1);
  EXPECT_EQ(r.IsXInside(side), 0);
  EXPECT_EQ(r.IsYInside(side), 1);
  EXPECT_EQ(r.IsOnBoundary(kvx::Vector2(5, 5)), 0);
  EXPECT_EQ(r.IsOnBoundary(kvx::Vector2(10, 11)), 0);
  EXPECT_EQ(r.IsOnAdjacentEdge(kvx::Vector2(0, 5), kvx::Vector2(5, 10)), 1);
  EXPECT_EQ(r.IsOnAdjacentEdge(kvx::Vector2(5, 10), kvx::Vector2(0, 5)), 1);
  EXPECT_EQ(r.IsOnAdjacentEdge(kvx::Vector2(0, 0), kvx::Vector2(5, 10)), 0); // corner
  EXPECT_EQ(r.IsOnAdjacentEdge(kvx::Vector2(0, 5), kvx::Vector2(0, 7)), 0);
  EXPECT_EQ(r.IsOnSameRectEdge(kvx::Vector2(0, 0), kvx::Vector2(0, 10)), 1);
  EXPECT_EQ(r.IsOnSameRectEdge(kvx::Vector2(3, 10), kvx::Vector2(8, 10)), 1);
  EXPECT_EQ(r.IsOnSameRectEdge(kvx::Vector2(0, 5), kvx::Vector2(5, 10)), 0);
  EXPECT_FLOAT_EQ(r.GetLInfinityDistanceToInterior(kvx::Vector2(13, -2)), 3.0f);
  EXPECT_FLOAT_EQ(r.GetLInfinityDistanceToInterior(kvx::Vector2(3, 2)), 0.0f);
  EXPECT_EQ(r.IsInRange(kvx::Vector2(10.4f, -0.4f), 0.5f), 1);
  EXPECT_EQ(r.IsInRange(kvx::Vector2(10.6f, 0), 0.5f), 0);
  kvx::Rectangle s(kvx::Vector2(1, 2), kvx::Vector2(3, 4));
  EXPECT_TRUE(s.GetMax() == kvx::Vector2(3, 4));
  s.Init(5, 6, 7, 8);
  EXPECT_EQ(s.GetMinY(), 6.0f);
}

TEST(OrderedQuadrilateral, CornersAndUniqueness)
{
  kvx::OrderedQuadrilateral q;
  EXPECT_EQ(q.IsInitialized(), 0);
  kvx::Vector2 const c[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  kvx::OrderedQuadrilateral cell(c);
  EXPECT_EQ(cell.IsInitialized(), 1);
  EXPECT_EQ(cell.ArePointsUnique(), 1);
  cell.SetPoint(3) = kvx::Vector2(0, 0);
  EXPECT_EQ(cell.ArePointsUnique(), 0);
  cell.SetPoint(2) = kvx::Vector2();
  EXPECT_EQ(cell.IsInitialized(), 0);
  q = kvx::OrderedQuadrilateral(c[0], c[1], c[2], c[3]);
  kvx::Vector2 min;
  kvx::Vector2 max;
  q.GetBoundingBox(min, max);
  EXPECT_TRUE(max == kvx::Vector2(1, 1));
  q.Reset();
  EXPECT_EQ(q.GetPoint(1).IsInitialized(), 0);
}

TEST(OrderedQuadrilateral, InsideTests)
{
  kvx::OrderedQuadrilateral const unit(kvx::Vector2(0, 0), kvx::Vector2(1, 0), kvx::Vector2(0, 1),
                                       kvx::Vector2(1, 1));
  kvx::Rectangle outer;
  kvx::Rectangle inner;
  kvx::Vector2 normals[4];
  unit.GetValuesForTestingInsidedness(outer, inner, normals);
  EXPECT_TRUE(normals[0] == kvx::Vector2(0, 1));
  EXPECT_TRUE(normals[1] == kvx::Vector2(-1, 0));
  EXPECT_TRUE(normals[2] == kvx::Vector2(1, 0));
  EXPECT_TRUE(normals[3] == kvx::Vector2(0, -1));
  EXPECT_EQ(unit.IsInside(outer, inner, normals, kvx::Vector2(0.5f, 0.5f), 0), 1);
  EXPECT_EQ(unit.IsInside(outer, inner, normals, kvx::Vector2(1.2f, 0.5f), 0), 0);
  EXPECT_EQ(unit.IsInside(outer, inner, normals, kvx::Vector2(1.2f, 0.5f), 0.25f), 1);

  // A skewed cell: the top edge runs from (0, 1) to (2, 2).
  kvx::OrderedQuadrilateral const skew(kvx::Vector2(0, 0), kvx::Vector2(2, 0), kvx::Vector2(0, 1),
                                       kvx::Vector2(2, 2));
  skew.GetValuesForTestingInsidedness(outer, inner, normals);
  EXPECT_EQ(inner.GetMaxY(), 1.0f);
  EXPECT_EQ(outer.GetMaxY(), 2.0f);
  // Between the boxes: below the top edge is inside, above it outside.
  EXPECT_EQ(skew.IsInside(outer, inner, normals, kvx::Vector2(1.5f, 1.6f), 0), 1);
  EXPECT_EQ(skew.IsInside(outer, inner, normals, kvx::Vector2(0.5f, 1.6f), 0), 0);
  EXPECT_EQ(skew.IsInside(outer, inner, normals, kvx::Vector2(0.5f, 1.3f), 0.1f), 1);
}

TEST(OrderedQuadrilateral, FileRoundTrip)
{
  kvx::testing::ScratchDir dir;
  std::string const file = dir.File("corners.txt");
  kvx::OrderedQuadrilateral const q(kvx::Vector2(0.5f, 1), kvx::Vector2(2, 1.25f),
                                    kvx::Vector2(0, 3), kvx::Vector2(2.125f, 3));
  ASSERT_EQ(q.WriteToFile(file.c_str()), 0);
  EXPECT_EQ(kvx::testing::ReadFile(file), "8\n0.5\n1\n2\n1.25\n0\n3\n2.125\n3\n");
  kvx::OrderedQuadrilateral back;
  ASSERT_EQ(back.ReadFromFile(file.c_str()), 0);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_TRUE(back.GetPoint(i) == q.GetPoint(i)) << i;
  }
  // Three points are not a quadrilateral: rejected, corners unchanged.
  kvx::testing::WriteFile(file, "6\n1\n1\n2\n2\n3\n3\n");
  EXPECT_EQ(back.ReadFromFile(file.c_str()), 1);
  EXPECT_TRUE(back.GetPoint(3) == q.GetPoint(3));
  EXPECT_EQ(back.ReadFromFile(dir.File("missing.txt").c_str()), 3);
}
