#include "kvxMultiResMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTestTriangleMesh.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using kvx::MakeNew;
using kvx::MultiResMesh;
using kvx::Rectangle;
using kvx::SmartPointer;
using kvx::Vector2;
using kvx::testing::MakeTriangleMesh;

SmartPointer<kvx::NonUniformRectilinearGrid> Grid(int nx, int ny, float step = 1.0f)
{
  auto g = MakeNew<kvx::NonUniformRectilinearGrid>();
  g->CreateXCoord(nx, 0.0f, step);
  g->CreateYCoord(ny, 0.0f, step);
  return g;
}

SmartPointer<kvx::DataArray<Vector2>> Map(std::vector<Vector2> const &points,
                                          std::function<Vector2(Vector2 const &)> f)
{
  auto a = MakeNew<kvx::DataArray<Vector2>>();
  a->SetNumElements(static_cast<unsigned>(points.size()));
  EXPECT_EQ(a->Allocate(), 0);
  for (size_t i = 0; i < points.size(); ++i)
  {
    (*a)[i] = f(points[i]);
  }
  return a;
}

std::vector<Vector2> GridPoints(kvx::NonUniformRectilinearGrid const &g)
{
  std::vector<Vector2> p(static_cast<size_t>(g.GetNumPoints()));
  g.FillInPoints(p.data());
  return p;
}

Vector2 Identity(Vector2 const &p)
{
  return p;
}

// A mesher over the grid or mesh with one correspondence map and range per
// input.
SmartPointer<MultiResMesh> Mesher(std::vector<Vector2> const &points,
                                  std::vector<std::function<Vector2(Vector2 const &)>> const &maps,
                                  std::vector<Rectangle> const &ranges)
{
  auto mesher = MakeNew<MultiResMesh>();
  mesher->SetNumMesh(static_cast<int>(maps.size()));
  mesher->Allocate();
  for (size_t i = 0; i < maps.size(); ++i)
  {
    mesher->SetCorrespondenceRange(static_cast<int>(i), ranges[i]);
    mesher->SetCorrespondences(static_cast<int>(i), Map(points, maps[i]));
  }
  mesher->SetDebugCheckIfEveryTriangleIsUsed(0);
  return mesher;
}

std::vector<int> Corners(kvx::TriangleMesh const &mesh)
{
  std::vector<int> out;
  for (int t = 0; t < mesh.GetNumTriangles(); ++t)
  {
    int v[3];
    mesh.GetTriangleVerticiesInArray(t, v);
    out.insert(out.end(), v, v + 3);
  }
  return out;
}

// The texture-space area of the triangles that input i draws, and of all.
double DrawnArea(MultiResMesh const &mesher, int i, double *total = nullptr)
{
  kvx::TriangleMesh const &mesh = *mesher.GetOutputTriangleMesh();
  kvx::DataArray<unsigned char> const &negator = *mesher.GetTriangleNegator(i);
  double drawn = 0.0;
  double all = 0.0;
  for (int t = 0; t < mesh.GetNumTriangles(); ++t)
  {
    double const a = std::fabs(mesh.GetTriangle(t).SignedArea());
    all += a;
    drawn += negator[t] ? 0.0 : a;
  }
  if (total)
  {
    *total = all;
  }
  return drawn;
}

// Opens the working state of the mesher to the tests.
class MultiResProbe : public MultiResMesh
{
public:
  static MultiResProbe *New() { return new MultiResProbe; }
  using MultiResMesh::AreaChecker;
  using MultiResMesh::CheckForIntersectionSubdivide;
  using MultiResMesh::CutEdge;
  using MultiResMesh::DepictMesh;
  using MultiResMesh::DivideTreeNodeInFour;
  using MultiResMesh::FormQuadTree;
  using MultiResMesh::FormTriTree;
  using MultiResMesh::IsNodeIntersected;
  using MultiResMesh::m_EdgeTree;
  using MultiResMesh::m_ExtendedPoints;
  using MultiResMesh::m_NumRoots;
  using MultiResMesh::m_TriTrees;
  using MultiResMesh::PrepareTreeFromGrid;
  using MultiResMesh::PrepareTreeFromTriangleMesh;
};
} // namespace

TEST(MultiResMesh, AThreeByThreeGridGivesEightRootsInQuadrantOrder)
{
  kvx::testing::LogCapture log;
  auto grid = Grid(3, 3);
  auto mesher = Mesher(GridPoints(*grid), {Identity}, {Rectangle(-1, -1, 3, 3)});
  mesher->SetInput(grid);
  mesher->SetDebugCheckIfEveryTriangleIsUsed(1);
  ASSERT_EQ(mesher->Update(), 0);
  kvx::TriangleMesh const &out = *mesher->GetOutputTriangleMesh();
  EXPECT_EQ(out.GetNumPoints(), 9);
  EXPECT_EQ(Corners(out), (std::vector<int>{0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2,
                                            3, 6, 7, 3, 7, 4, 4, 7, 8, 4, 8, 5}));
  kvx::DataArray<unsigned char> const &negator = *mesher->GetTriangleNegator(0);
  ASSERT_EQ(negator.GetNumElements(), 8u);
  for (unsigned t = 0; t < 8; ++t)
  {
    EXPECT_EQ(negator[t], 0);
  }
  EXPECT_EQ((*mesher->GetOutputCorrespondences(0))[8], Vector2(2, 2));
  EXPECT_TRUE(log.Contains(
      "ERROR:.\\kvxMultiResMesh, 800: Very dangerous idea with RectGrid....need to fix"));
  EXPECT_FALSE(log.Contains("is un-used"));
}

TEST(MultiResMesh, AnInputThatSeesNothingNegatesEverythingAndCutsNothing)
{
  kvx::testing::LogCapture log;
  auto grid = Grid(3, 3);
  auto mesher = Mesher(GridPoints(*grid), {Identity, [](Vector2 const &) { return Vector2(); }},
                       {Rectangle(-1, -1, 3, 3), Rectangle(0.5f, 0.5f, 1.5f, 1.5f)});
  mesher->SetInput(grid);
  mesher->SetOverlapSubdivideIncrease(0);
  mesher->SetDebugCheckIfEveryTriangleIsUsed(1);
  ASSERT_EQ(mesher->Update(), 0);
  EXPECT_EQ(mesher->GetOutputTriangleMesh()->GetNumPoints(), 9);
  for (unsigned t = 0; t < 8; ++t)
  {
    EXPECT_EQ((*mesher->GetTriangleNegator(1))[t], 1);
    EXPECT_EQ((*mesher->GetTriangleNegator(0))[t], 0);
  }
  EXPECT_FALSE(log.Contains("is un-used"));
}

TEST(MultiResMesh, OverlapLeavesBecomeSixteenTriangles)
{
  auto grid = Grid(3, 3);
  auto points = GridPoints(*grid);
  struct Case
  {
    int increase;
    int regionSelection;
    int triangles;
  } const cases[] = {{2, 0, 8 * 16}, {1, 0, 8 * 4}, {0, 0, 8}, {2, 1, 8}};
  for (Case const &c : cases)
  {
    auto mesher =
        Mesher(points, {Identity, Identity}, {Rectangle(-1, -1, 3, 3), Rectangle(-2, -2, 4, 4)});
    mesher->SetInput(grid);
    mesher->SetOverlapSubdivideIncrease(c.increase);
    mesher->SetRegionSelection(c.regionSelection);
    ASSERT_EQ(mesher->Update(), 0);
    kvx::TriangleMesh const &out = *mesher->GetOutputTriangleMesh();
    EXPECT_EQ(out.GetNumTriangles(), c.triangles) << c.increase << " " << c.regionSelection;
    double total = 0.0;
    EXPECT_NEAR(DrawnArea(*mesher, 0, &total), 4.0, 1e-5);
    EXPECT_NEAR(total, 4.0, 1e-5);
  }
  // A 2 x 2 grid's two roots subdivided twice share their midpoints: 25 points.
  auto small = Grid(2, 2);
  auto mesher = Mesher(GridPoints(*small), {Identity, Identity},
                       {Rectangle(-1, -1, 3, 3), Rectangle(-1, -1, 3, 3)});
  mesher->SetInput(small);
  ASSERT_EQ(mesher->Update(), 0);
  EXPECT_EQ(mesher->GetOutputTriangleMesh()->GetNumPoints(), 25);
}

// Three stacked inputs over a 4 x 4 grid, the third ending at x = 2 inside
// the other two: with a border increase the leaves beside that border are
// divided further, and only they; the map stays the identity. Where only
// two inputs overlap (projectors side by side) nothing changes.
TEST(MultiResMesh, LeavesBesideABorderInsideAStackAreDividedFurther)
{
  auto grid = Grid(5, 5);
  auto points = GridPoints(*grid);
  Rectangle const all(-1, -1, 5, 5);
  Rectangle const right(2, -1, 5, 5);
  struct Result
  {
    int Band = 0;  // triangles with their centre within 1 of x = 2
    int Other = 0; // the rest
  };
  auto run = [&](std::vector<Rectangle> const &ranges, int increase)
  {
    std::vector<std::function<Vector2(Vector2 const &)>> maps(ranges.size(), Identity);
    auto mesher = Mesher(points, maps, ranges);
    mesher->SetInput(grid);
    mesher->SetBorderSubdivideIncrease(increase);
    EXPECT_EQ(mesher->Update(), 0);
    kvx::TriangleMesh const &out = *mesher->GetOutputTriangleMesh();
    Result r;
    for (int t = 0; t < out.GetNumTriangles(); ++t)
    {
      int v[3];
      out.GetTriangleVerticiesInArray(t, v);
      float const x =
          (out.GetPoint(v[0]).Getx() + out.GetPoint(v[1]).Getx() + out.GetPoint(v[2]).Getx()) /
          3.0f;
      ++(std::fabs(x - 2.0f) < 1.0f ? r.Band : r.Other);
    }
    for (size_t i = 0; i < ranges.size(); ++i)
    {
      kvx::DataArray<Vector2> const &c = *mesher->GetOutputCorrespondences(static_cast<int>(i));
      for (int p = 0; p < out.GetNumPoints(); ++p)
      {
        EXPECT_TRUE(c[p] == out.GetPoint(p)) << "input " << i << " point " << p;
      }
    }
    double total = 0.0;
    EXPECT_NEAR(DrawnArea(*mesher, static_cast<int>(ranges.size()) - 1, &total), 8.0, 1e-5);
    EXPECT_NEAR(total, 16.0, 1e-5);
    return r;
  };
  Result const stacked = run({all, all, right}, 0);
  EXPECT_EQ(stacked.Band + stacked.Other, 32 * 16);
  Result const finer = run({all, all, right}, 1);
  EXPECT_EQ(finer.Other, stacked.Other);
  EXPECT_GT(finer.Band, stacked.Band);
  Result const tiled = run({all, right}, 0);
  Result const tiledFiner = run({all, right}, 1);
  EXPECT_EQ(tiledFiner.Band, tiled.Band);
  EXPECT_EQ(tiledFiner.Other, tiled.Other);
}

TEST(MultiResMesh, TwoTrianglesShareTheCutPointOfTheirCommonEdge)
{
  std::vector<Vector2> const points = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  auto mesher = Mesher(points, {Identity}, {Rectangle(-1, -1, 0.5f, 2)});
  mesher->SetInput(MakeTriangleMesh(points, {0, 1, 3, 0, 3, 2}));
  ASSERT_EQ(mesher->Update(), 0);
  // Cuts on the bottom, the diagonal and the top edge: three new points.
  EXPECT_EQ(mesher->GetOutputTriangleMesh()->GetNumPoints(), 7);
  double total = 0.0;
  EXPECT_NEAR(DrawnArea(*mesher, 0, &total), 0.5, 1e-6);
  EXPECT_NEAR(total, 1.0, 1e-6);
  kvx::DataArray<Vector2> const &c = *mesher->GetOutputCorrespondences(0);
  for (int p = 4; p < 7; ++p)
  {
    EXPECT_EQ(c[p].Getx(), 0.5f);
  }
}

TEST(MultiResMesh, ACrossingNextToAVertexSnapsTheVertexToTheBorder)
{
  kvx::testing::LogCapture log;
  std::vector<Vector2> const points = {{0, 0}, {1, 0}, {0, 1}};
  auto mesher = Mesher(points, {Identity}, {Rectangle(-1, -1, 0.9995f, 2)});
  mesher->SetInput(MakeTriangleMesh(points, {0, 1, 2}));
  ASSERT_EQ(mesher->Update(), 0);
  EXPECT_EQ(mesher->GetOutputTriangleMesh()->GetNumPoints(), 3);
  EXPECT_EQ(
      log.CountContaining("Message:.\\kvxMultiResMesh, 472: 1 fast moved to boundary of mesh 0"),
      1);
  EXPECT_FLOAT_EQ((*mesher->GetOutputCorrespondences(0))[1].Getx(), 0.9995f);
  EXPECT_EQ((*mesher->GetTriangleNegator(0))[0], 0);
}

TEST(MultiResMesh, ACornerCrossingOneEdgeGivesAFiveTriangleFan)
{
  // Edge 0-1 enters the range through its left side and leaves through its
  // top; the other edges miss it.
  std::vector<Vector2> const points = {{-2, 7}, {2, 12}, {-5, 15}};
  auto mesher = Mesher(points, {Identity}, {Rectangle(0, 0, 10, 10)});
  mesher->SetInput(MakeTriangleMesh(points, {0, 1, 2}));
  ASSERT_EQ(mesher->Update(), 0);
  kvx::TriangleMesh const &out = *mesher->GetOutputTriangleMesh();
  ASSERT_EQ(out.GetNumPoints(), 6);
  EXPECT_EQ(out.GetPoint(3), Vector2(0, 9.5f));
  EXPECT_NEAR(out.GetPoint(4).Getx(), 0.4f, 1e-6);
  EXPECT_EQ(out.GetPoint(4).Gety(), 10.0f);
  EXPECT_NEAR(out.GetPoint(5).Getx(), 0.0f, 1e-5);
  EXPECT_NEAR(out.GetPoint(5).Gety(), 10.0f, 1e-5);
  EXPECT_EQ(Corners(out), (std::vector<int>{0, 3, 5, 3, 4, 5, 4, 1, 5, 1, 2, 5, 2, 0, 5}));
  kvx::DataArray<unsigned char> const &negator = *mesher->GetTriangleNegator(0);
  EXPECT_EQ(std::vector<int>(negator.GetDataPointer(), negator.GetDataPointer() + 5),
            (std::vector<int>{1, 0, 1, 1, 1}));
}

TEST(MultiResMesh, DrawnAreasMatchTheRangesForAxisAlignedAndRotatedMaps)
{
  auto grid = Grid(7, 6, 1.0f);
  auto points = GridPoints(*grid);
  float const c = std::cos(0.3f);
  float const s = std::sin(0.3f);
  // A rotation about (3, 2.5): the range borders cross the cells obliquely.
  auto rotate = [c, s](Vector2 const &p)
  {
    float const x = p.Getx() - 3.0f;
    float const y = p.Gety() - 2.5f;
    return Vector2(c * x - s * y + 3.0f, s * x + c * y + 2.5f);
  };
  Rectangle const a(1.3f, 0.7f, 3.6f, 4.2f);
  Rectangle const b(2.9f, 1.45f, 5.35f, 3.8f);
  kvx::testing::LogCapture log;
  for (auto map : {std::function<Vector2(Vector2 const &)>(Identity),
                   std::function<Vector2(Vector2 const &)>(rotate)})
  {
    auto mesher = Mesher(points, {map, map}, {a, b});
    mesher->SetInput(grid);
    ASSERT_EQ(mesher->Update(), 0);
    double total = 0.0;
    EXPECT_NEAR(DrawnArea(*mesher, 0, &total), 2.3 * 3.5, 1e-4);
    EXPECT_NEAR(DrawnArea(*mesher, 1), 2.45 * 2.35, 1e-4);
    EXPECT_NEAR(total, 30.0, 1e-4);
  }
  EXPECT_FALSE(log.Contains("Sign flipping"));
  EXPECT_FALSE(log.Contains("straddle"));
}

TEST(MultiResMesh, ChildrenKeepTheirParentsOrientationAndArea)
{
  kvx::testing::LogCapture log;
  auto probe = SmartPointer<MultiResProbe>::Take(MultiResProbe::New());
  // A corner of the range inside a triangle with A inside, B and C outside.
  std::vector<Vector2> const points = {{9, 9}, {12, 8}, {8, 12}};
  probe->SetNumMesh(1);
  probe->Allocate();
  probe->SetCorrespondenceRange(0, Rectangle(0, 0, 10, 10));
  probe->SetCorrespondences(0, Map(points, Identity));
  probe->SetDebugCheckIfEveryTriangleIsUsed(0);
  probe->SetInput(MakeTriangleMesh(points, {0, 1, 2}));
  ASSERT_EQ(probe->Update(), 0);
  EXPECT_EQ(probe->GetOutputTriangleMesh()->GetNumTriangles(), 5);
  EXPECT_NEAR(DrawnArea(*probe, 0), 1.0 + 2 * 0.5 * (1.0 / 3.0), 1e-5);
  EXPECT_FALSE(log.Contains("Sign flipping"));
}

TEST(MultiResMesh, EdgeRecordsAnswerForLaterInputsAndPointsForAll)
{
  auto probe = SmartPointer<MultiResProbe>::Take(MultiResProbe::New());
  std::vector<Vector2> const points = {{0, 0}, {1, 0}, {0, 1}};
  probe->SetNumMesh(4);
  probe->Allocate();
  for (int i = 0; i < 4; ++i)
  {
    probe->SetCorrespondenceRange(i, Rectangle(-1, -1, 0.5f, 2));
    probe->SetCorrespondences(i, Map(points, Identity));
  }
  probe->SetInput(MakeTriangleMesh(points, {0, 1, 2}));
  ASSERT_EQ(probe->PrepareTreeFromTriangleMesh(), 0);
  bool existed = false;
  probe->m_EdgeTree->GetRecord(probe->m_EdgeTree->Find(0, 1, existed)).FirstPoint = -(2 + 2);
  int second = 0;
  EXPECT_EQ(probe->CutEdge(0, 1, 1, second), -1) << "marked for input 2";
  EXPECT_EQ(probe->m_ExtendedPoints->GetNumElements(), 3);
  int const cut = probe->CutEdge(1, 0, 3, second);
  EXPECT_EQ(cut, 3) << "tested again for input 3";
  EXPECT_EQ(probe->CutEdge(0, 1, 0, second), cut) << "a point is returned for any input";
  EXPECT_EQ(second, 0);
}

TEST(MultiResMesh, TheBlackedOutRangeGrownByTheMarginAlsoCutsTheMesh)
{
  auto grid = Grid(5, 5);
  auto points = GridPoints(*grid);
  Rectangle const range(0.5f, 0.5f, 2.5f, 2.5f);
  auto count = [&](char const *settings)
  {
    kvx::testing::ScopedSettings scoped(settings);
    auto mesher = Mesher(points, {Identity}, {range});
    mesher->SetInput(grid);
    EXPECT_EQ(mesher->Update(), 0);
    EXPECT_NEAR(DrawnArea(*mesher, 0), 4.0, 1e-5);
    EXPECT_EQ(mesher->GetCorrespondenceRange(0).GetMaxX(), 2.5f) << "range restored";
    kvx::DataArray<Vector2> const &c = *mesher->GetOutputCorrespondences(0);
    int onGrownBorder = 0;
    for (unsigned p = 0; p < c.GetNumElements(); ++p)
    {
      onGrownBorder += c[p].Getx() == 2.75f && c[p].Gety() > 0.3f && c[p].Gety() < 2.7f;
    }
    return std::make_pair(mesher->GetOutputTriangleMesh()->GetNumPoints(), onGrownBorder);
  };
  auto const plain = count("");
  auto const outside = count("BlackoutProjector = 1\nBlackoutMargin = 0.25\n");
  auto const blacked = count("BlackoutProjector = 0\nBlackoutMargin = 0.25\n");
  EXPECT_EQ(outside, plain) << "projector N changes nothing";
  EXPECT_GT(blacked.first, plain.first);
  EXPECT_GT(blacked.second, 0);
}

TEST(MultiResMesh, MissingInputsAreRefused)
{
  auto mesher = MakeNew<MultiResMesh>();
  EXPECT_EQ(mesher->Update(), kvx::KVX_INVALID_PARAMETERS);
  mesher->SetNumMesh(1);
  mesher->Allocate();
  mesher->SetInput(Grid(3, 3));
  EXPECT_EQ(mesher->Update(), kvx::KVX_INVALID_PARAMETERS) << "no correspondences";
  mesher->SetCorrespondences(0, Map({{0, 0}, {1, 1}}, Identity));
  EXPECT_EQ(mesher->Update(), kvx::KVX_INVALID_PARAMETERS) << "too few correspondences";
  EXPECT_EQ(mesher->GetOutputTriangleMesh(), nullptr);
  std::ostringstream os;
  mesher->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("NumInputTriangleMesh: 1"), std::string::npos);
  EXPECT_NE(os.str().find("InputRectGrid:  Not Null"), std::string::npos);
}

TEST(MultiResMesh, QuadTreesAndDrawingsOfTheTree)
{
  kvx::testing::LogCapture log;
  auto probe = SmartPointer<MultiResProbe>::Take(MultiResProbe::New());
  auto grid = Grid(3, 3);
  probe->SetNumMesh(1);
  probe->Allocate();
  probe->SetCorrespondenceRange(0, Rectangle(-1, -1, 1.5f, 3));
  probe->SetCorrespondences(0, Map(GridPoints(*grid), Identity));
  probe->SetInput(grid);
  ASSERT_EQ(probe->PrepareTreeFromGrid(), 0);

  kvx::MultiResQuadNode *cells[4] = {};
  std::unique_ptr<kvx::MultiResQuadNode> root(probe->FormQuadTree(0, 2, 0, 2, 3, cells));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetNumChildren(), 4);
  ASSERT_NE(cells[3], nullptr);
  EXPECT_EQ(std::vector<int>(cells[3]->GetCorners(), cells[3]->GetCorners() + 4),
            (std::vector<int>{4, 5, 7, 8}));
  EXPECT_EQ(log.CountContaining("Quad cell "), 4);
  EXPECT_FALSE(probe->IsNodeIntersected(0, cells[0])) << "all four corners inside";
  EXPECT_TRUE(probe->IsNodeIntersected(0, cells[1]));

  probe->DivideTreeNodeInFour(cells[3]);
  ASSERT_EQ(probe->m_ExtendedPoints->GetNumElements(), 9 + 5);
  EXPECT_EQ((*probe->m_ExtendedPoints)[13], Vector2(1.5f, 1.5f)) << "the centre";
  EXPECT_EQ(cells[3]->GetNumChildren(), 4);

  // Leaves seen partly inside the range are divided once.
  std::vector<kvx::MultiResTriNode *> leaves;
  for (int r = 0; r < probe->m_NumRoots; ++r)
  {
    leaves.push_back((*probe->m_TriTrees)[r]);
  }
  probe->CheckForIntersectionSubdivide(leaves);
  int divided = 0;
  for (kvx::MultiResTriNode const *leaf : leaves)
  {
    divided += leaf->GetNumChildren() == 4;
  }
  EXPECT_EQ(divided, 4) << "the roots of the cells that cross x = 1.5";

  auto image = MakeNew<kvx::Data2D<unsigned short, 1>>();
  image->SetWidth(5);
  image->SetHeight(5);
  ASSERT_EQ(image->Allocate(), 0);
  image->Zero();
  probe->DepictMesh(image, 2.0f, 7);
  EXPECT_EQ(*image->GetPixel(4, 4), 7);
  EXPECT_EQ(*image->GetPixel(2, 0), 7);
  EXPECT_EQ(*image->GetPixel(3, 0), 7) << "an edge of the divided roots";
  EXPECT_EQ(*image->GetPixel(0, 3), 7);
}

namespace
{
// How many drawn triangles turn one way and the other between texture space
// and input i's correspondences.
std::pair<int, int> Turns(MultiResMesh const &mesher, int i)
{
  kvx::TriangleMesh const &mesh = *mesher.GetOutputTriangleMesh();
  kvx::DataArray<unsigned char> const &negator = *mesher.GetTriangleNegator(i);
  kvx::DataArray<Vector2> const &c = *mesher.GetOutputCorrespondences(i);
  std::pair<int, int> turns(0, 0);
  for (int t = 0; t < mesh.GetNumTriangles(); ++t)
  {
    if (negator[t])
    {
      continue;
    }
    int v[3];
    mesh.GetTriangleVerticiesInArray(t, v);
    auto area = [](Vector2 const &a, Vector2 const &b, Vector2 const &d)
    {
      return (b.Getx() - a.Getx()) * (d.Gety() - a.Gety()) -
             (b.Gety() - a.Gety()) * (d.Getx() - a.Getx());
    };
    float const texture = area(mesh.GetPoint(v[0]), mesh.GetPoint(v[1]), mesh.GetPoint(v[2]));
    float const picture = area(c[v[0]], c[v[1]], c[v[2]]);
    ++((texture > 0) == (picture > 0) ? turns.first : turns.second);
  }
  return turns;
}
} // namespace

TEST(MultiResMesh, FoldedTrianglesAreNotDrawn)
{
  auto grid = Grid(9, 6, 1.0f);
  auto points = GridPoints(*grid);
  // Past x = 6 the map turns back over itself; a mirrored map folds nothing.
  auto fold = [](Vector2 const &p)
  { return Vector2(p.Getx() <= 6.0f ? p.Getx() : 12.0f - p.Getx(), p.Gety()); };
  auto mirror = [](Vector2 const &p) { return Vector2(p.Getx(), 5.0f - p.Gety()); };
  Rectangle const all(-1.0f, -1.0f, 10.0f, 10.0f);
  kvx::testing::LogCapture log;
  auto mesher = Mesher(points, {fold, mirror}, {all, all});
  mesher->SetInput(grid);
  ASSERT_EQ(mesher->Update(), 0);
  EXPECT_EQ(Turns(*mesher, 0).second, 0);
  EXPECT_NEAR(DrawnArea(*mesher, 0), 6.0 * 5.0, 1e-4);
  EXPECT_TRUE(log.Contains("folded triangles are not drawn")) << log.Text();
  EXPECT_EQ(Turns(*mesher, 1).first, 0);
  EXPECT_NEAR(DrawnArea(*mesher, 1), 8.0 * 5.0, 1e-4);
  EXPECT_FALSE(log.Contains("Projector 1:"));
}

namespace
{
void CollectLeaves(kvx::MultiResTriNode const *node, std::vector<kvx::MultiResTriNode const *> &out)
{
  if (node->IsLeaf())
  {
    out.push_back(node);
    return;
  }
  for (int i = 0; i < node->GetNumChildren(); ++i)
  {
    CollectLeaves(node->GetChild(i), out);
  }
}
} // namespace

TEST(MultiResMesh, TriTreeHalvesAGridTriangleDownToHalfCells)
{
  // The triangle (0, 0), (0, 4), (4, 4) of a 5 x 5 grid: 16 half cells,
  // each of the root's winding, together covering it once.
  auto probe = SmartPointer<MultiResProbe>::Take(MultiResProbe::New());
  std::unique_ptr<kvx::MultiResTriNode> root(probe->FormTriTree(0, 0, 0, 4, 4, 4, 5));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetVertex(0), 0);
  EXPECT_EQ(root->GetVertex(2), 24);
  // The first split is at the middle of the long edge, grid point (2, 2).
  ASSERT_EQ(root->GetNumChildren(), 2);
  EXPECT_EQ(root->GetChild(0)->GetVertex(1), 12);
  std::vector<kvx::MultiResTriNode const *> leaves;
  CollectLeaves(root.get(), leaves);
  ASSERT_EQ(leaves.size(), 16u);
  std::set<std::vector<int>> seen;
  for (kvx::MultiResTriNode const *leaf : leaves)
  {
    int x[3], y[3];
    for (int k = 0; k < 3; ++k)
    {
      x[k] = leaf->GetVertex(k) % 5;
      y[k] = leaf->GetVertex(k) / 5;
    }
    int const area2 = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    EXPECT_EQ(area2, -1) << leaf->GetVertex(0) << " " << leaf->GetVertex(1) << " "
                         << leaf->GetVertex(2);
    std::vector<int> v(leaf->GetVertices(), leaf->GetVertices() + 3);
    std::sort(v.begin(), v.end());
    EXPECT_TRUE(seen.insert(v).second);
  }
  // A half cell is a leaf at once.
  std::unique_ptr<kvx::MultiResTriNode> cell(probe->FormTriTree(1, 1, 2, 1, 2, 2, 5));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(cell->IsLeaf());
}
