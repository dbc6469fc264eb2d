#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxVector2.h"

#include <array>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace
{
typedef kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh> GridMeshPointer;

kvx::SmartPointer<kvx::RectilinearGrid> MakeGrid(int numx, int numy)
{
  auto g = kvx::SmartPointer<kvx::RectilinearGrid>::Take(kvx::RectilinearGrid::New());
  g->SetOffsetx(10.0f);
  g->SetOffsety(20.0f);
  g->SetSpacex(2.0f);
  g->SetSpacey(3.0f);
  g->SetNumx(numx);
  g->SetNumy(numy);
  return g;
}

// The 3 x 3 point grid: points 0 1 2 / 3 4 5 / 6 7 8, row by row.
GridMeshPointer MakeThreeByThree()
{
  GridMeshPointer m = GridMeshPointer::Take(kvx::RectilinearConnectivityTriangleMesh::New());
  EXPECT_EQ(m->CreateTriangleMesh(MakeGrid(3, 3).Get()), 0);
  return m;
}

std::array<int, 3> Corners(kvx::TriangleMesh const &m, int t)
{
  int v[3];
  m.GetTriangleVerticiesInArray(t, v);
  return {v[0], v[1], v[2]};
}
} // namespace

TEST(RectilinearConnectivityTriangleMesh, ThreeByThreeGridCounts)
{
  GridMeshPointer m = MakeThreeByThree();
  EXPECT_EQ(m->GetNumx(), 3);
  EXPECT_EQ(m->GetNumy(), 3);
  EXPECT_EQ(m->GetNumPoints(), 9);
  EXPECT_EQ(m->GetNumTriangles(), 8);
  EXPECT_EQ(m->GetNumEdges(), 16);
  EXPECT_EQ(m->GetPoint(4), kvx::Vector2(12.0f, 23.0f));
  EXPECT_EQ(m->GetPointNum(2, 1), 5);

  EXPECT_EQ(Corners(*m, 0), (std::array<int, 3>{0, 4, 1}));
  EXPECT_EQ(Corners(*m, 1), (std::array<int, 3>{4, 0, 3}));
  EXPECT_EQ(Corners(*m, 7), (std::array<int, 3>{8, 4, 7}));
}

TEST(RectilinearConnectivityTriangleMesh, EdgesAreHorizontalThenVerticalThenDiagonal)
{
  GridMeshPointer m = MakeThreeByThree();
  struct Case
  {
    int edge;
    int a;
    int b;
  };
  Case const cases[] = {
      {0, 0, 1},  {1, 1, 2},  {2, 3, 4},  {5, 7, 8}, // horizontal
      {6, 0, 3},  {8, 2, 5},  {11, 5, 8},            // vertical
      {12, 0, 4}, {13, 1, 5}, {14, 3, 7}, {15, 4, 8} // diagonals
  };
  for (Case const &c : cases)
  {
    int a = -1;
    int b = -1;
    m->GetEdgePoints(c.edge, a, b);
    EXPECT_EQ(a, c.a) << "edge " << c.edge;
    EXPECT_EQ(b, c.b) << "edge " << c.edge;
  }
}

TEST(RectilinearConnectivityTriangleMesh, OppositeTriangles)
{
  GridMeshPointer m = MakeThreeByThree();
  struct Case
  {
    int direction;
    int triangle;
    int result;
    int out;
  };
  Case const cases[] = {
      {0, 2, 1, 2},                             // right border
      {0, 0, 0, 3}, {0, 3, 0, 0}, {0, 1, 1, 1}, // left border
      {1, 6, 0, 3}, {1, 7, 1, 7},               // top border
      {1, 1, 0, 4}, {1, 0, 1, 0},               // bottom border
      {2, 4, 0, 5}, {2, 5, 0, 4}, {9, 5, 0, 5}, // no such direction
  };
  for (Case const &c : cases)
  {
    int out = -99;
    EXPECT_EQ(m->GetOppositeTriangle(c.direction, c.triangle, out), c.result)
        << c.direction << " " << c.triangle;
    EXPECT_EQ(out, c.out) << c.direction << " " << c.triangle;
  }
}

TEST(RectilinearConnectivityTriangleMesh, PointOwners)
{
  GridMeshPointer m = MakeThreeByThree();
  struct Case
  {
    int point;
    std::vector<int> owners;
  };
  Case const cases[] = {
      {4, {0, 1, 4, 3, 6, 7}}, {0, {0, 1}}, {2, {2}}, {8, {6, 7}}, {1, {0, 2, 3}},
  };
  for (Case const &c : cases)
  {
    int owners[6] = {-1, -1, -1, -1, -1, -1};
    int n = -1;
    m->GetPointOwners(c.point, n, owners);
    EXPECT_EQ(std::vector<int>(owners, owners + n), c.owners) << "point " << c.point;
    // Every owner has the point as a corner.
    for (int k = 0; k < n; ++k)
    {
      EXPECT_EQ(m->DoesTriangleContainVertex(owners[k], c.point), 1);
    }
  }
}

TEST(RectilinearConnectivityTriangleMesh, NonUniformGridAndPrint)
{
  auto g = kvx::SmartPointer<kvx::NonUniformRectilinearGrid>::Take(
      kvx::NonUniformRectilinearGrid::New());
  g->CreateXCoord(2, 0.0f, 1.0f);
  g->CreateYCoord(3, 5.0f, 0.5f);
  GridMeshPointer m = GridMeshPointer::Take(kvx::RectilinearConnectivityTriangleMesh::New());
  ASSERT_EQ(m->CreateTriangleMesh(g.Get()), 0);
  EXPECT_EQ(m->GetNumTriangles(), 4);
  EXPECT_EQ(m->GetPoint(5), kvx::Vector2(1.0f, 6.0f));
  std::ostringstream os;
  m->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find(" NumTriangles: 4\n"), std::string::npos);
  EXPECT_NE(os.str().find("Numx2\nNumy3\n"), std::string::npos) << os.str();
  EXPECT_STREQ(m->GetClassName(), "RectilinearConnectivityTriangleMesh");
}

TEST(RectilinearConnectivityTriangleMesh, FillInTrianglesOverGivenPoints)
{
  GridMeshPointer m = GridMeshPointer::Take(kvx::RectilinearConnectivityTriangleMesh::New());
  m->SetNumx(3);
  m->SetNumy(2);
  m->SetNumPoints(6);
  m->SetNumTriangles(4);
  ASSERT_EQ(m->Allocate(), 0);
  m->FillInTriangles();
  EXPECT_EQ(Corners(*m, 2), (std::array<int, 3>{1, 5, 2}));
  EXPECT_EQ(Corners(*m, 3), (std::array<int, 3>{5, 1, 4}));
}

TEST(RectilinearConnectivityTriangleMesh, BadSizesAreRefused)
{
  kvx::testing::LogCapture log;
  GridMeshPointer m = GridMeshPointer::Take(kvx::RectilinearConnectivityTriangleMesh::New());
  auto unset = kvx::SmartPointer<kvx::RectilinearGrid>::Take(kvx::RectilinearGrid::New());
  EXPECT_EQ(m->CreateTriangleMesh(unset.Get()), 149) << "a new grid has -1 points";
  EXPECT_EQ(m->CreateTriangleMesh(static_cast<kvx::RectilinearGrid const *>(nullptr)), 149);

  // Triangle array too small for the grid: nothing is written.
  m->SetNumx(3);
  m->SetNumy(3);
  m->SetNumPoints(9);
  m->SetNumTriangles(2);
  ASSERT_EQ(m->Allocate(), 0);
  m->FillInTriangles();
  EXPECT_EQ(m->GetTriangle(0).IsInitialized(), 0);
  EXPECT_TRUE(log.Contains("too small for a grid of 3 x 3"));

  // One point wide: every edge is a border, no division by zero.
  m->SetNumx(1);
  int out = -1;
  EXPECT_EQ(m->GetOppositeTriangle(0, 0, out), 1);
  EXPECT_EQ(out, 0);
}
