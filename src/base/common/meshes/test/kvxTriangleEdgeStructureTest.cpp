#include "kvxTriangleEdgeStructure.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxVarArray.h"
#include "kvxVector2.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace
{
typedef kvx::SmartPointer<kvx::TriangleEdgeStructure> EdgesPointer;

// Two triangles sharing the side 1-2 of the unit square.
kvx::SmartPointer<kvx::TriangleMesh> MakeSquare()
{
  auto m = kvx::SmartPointer<kvx::TriangleMesh>::Take(kvx::TriangleMesh::New());
  m->SetNumPoints(4);
  m->SetNumTriangles(2);
  m->Allocate();
  m->AddPoint(0, 0, 0);
  m->AddPoint(1, 1, 0);
  m->AddPoint(2, 0, 1);
  m->AddPoint(3, 1, 1);
  m->AddTriangle(0, 0, 1, 2);
  m->AddTriangle(1, 3, 2, 1);
  return m;
}

// A test view of the protected AddEdge.
class EdgeInserter : public kvx::TriangleEdgeStructure
{
public:
  static EdgeInserter *New() { return new EdgeInserter; }
  using kvx::TriangleEdgeStructure::AddEdge;
};
} // namespace

TEST(TriangleEdgeStructure, TwoTrianglesShareOneEdge)
{
  EdgesPointer edges = EdgesPointer::Take(kvx::TriangleEdgeStructure::New());
  ASSERT_EQ(edges->Initialize(*MakeSquare()), 0);
  ASSERT_EQ(edges->GetNumberOfEdges(), 5u);

  // Triangle 0 = (0, 1, 2): edges (0,1), (0,2), (1,2) are 0, 1, 2.
  int a = -1;
  int b = -1;
  edges->GetEdge(2, a, b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  int t1 = -1;
  int t2 = -1;
  edges->GetTrianglesWithEdge(2, t1, t2);
  EXPECT_EQ(t1, 0);
  EXPECT_EQ(t2, 1);
  EXPECT_EQ(edges->GetNumOwner(2), 2u);
  for (int e : {0, 1, 3, 4})
  {
    edges->GetTrianglesWithEdge(e, t1, t2);
    EXPECT_EQ(t2, -1) << e;
    EXPECT_EQ(edges->GetNumOwner(e), 1u) << e;
  }
  // Triangle 1 = (3, 2, 1): its edges are (2,3), (1,3), (1,2).
  int const *own = edges->GetTriangleEdges(1);
  EXPECT_EQ(own[0], 3);
  EXPECT_EQ(own[1], 4);
  EXPECT_EQ(own[2], 2);

  EXPECT_EQ(edges->GetOtherEdgeEnd(2, 1), 2);
  EXPECT_EQ(edges->GetOtherEdgeEnd(2, 2), 1);
  EXPECT_EQ(edges->GetSmallerEdgeEnd(4), 1);
  EXPECT_EQ(edges->GetLargerEdgeEnd(4), 3);
  EXPECT_EQ(edges->DoesEdgeContainPoint(4, 3), 1);
  EXPECT_EQ(edges->DoesEdgeContainPoint(4, 0), 0);

  kvx::VarArray<int> const *atOne = edges->GetEdgesWithPoint(1);
  ASSERT_NE(atOne, nullptr);
  EXPECT_EQ(atOne->GetNumElements(), 3);
  EXPECT_EQ(atOne->GetCapacity(), 3) << "ConserveMemory cuts lists to their length";
  EXPECT_EQ(edges->GetEdgesWithPoint(17), nullptr);
}

TEST(TriangleEdgeStructure, NeighborAcrossTheEdgeOppositeACorner)
{
  EdgesPointer edges = EdgesPointer::Take(kvx::TriangleEdgeStructure::New());
  ASSERT_EQ(edges->Initialize(*MakeSquare()), 0);
  // Corner 0 of triangle 0 (point 0) faces the shared side 1-2.
  EXPECT_EQ(edges->GetTriangleNeighborWithoutPoint(0, 0), 1);
  EXPECT_EQ(edges->GetTriangleNeighborWithoutPoint(0, 1), -1) << "border";
  EXPECT_EQ(edges->GetTriangleNeighborWithoutPoint(0, 2), -1) << "border";
  EXPECT_EQ(edges->GetTriangleNeighborWithoutPoint(1, 0), 0);
}

TEST(TriangleEdgeStructure, ReversedEdgeIsTheSameEdge)
{
  auto edges = kvx::SmartPointer<EdgeInserter>::Take(EdgeInserter::New());
  edges->PrepToInsert(2, 0);
  int const first = edges->AddEdge(3, 7);
  EXPECT_EQ(edges->AddEdge(7, 3), first);
  EXPECT_EQ(edges->AddEdge(3, 5), first + 1) << "the table grows past its first size";
  EXPECT_EQ(edges->AddEdge(7, 3), first);
  EXPECT_EQ(edges->GetNumberOfEdges(), 2u);
}

TEST(TriangleEdgeStructure, AgreesWithTheGridMesh)
{
  auto grid = kvx::SmartPointer<kvx::RectilinearGrid>::Take(kvx::RectilinearGrid::New());
  grid->SetOffsetx(0);
  grid->SetOffsety(0);
  grid->SetSpacex(1);
  grid->SetSpacey(1);
  grid->SetNumx(4);
  grid->SetNumy(3);
  auto mesh = kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
  ASSERT_EQ(mesh->CreateTriangleMesh(grid.Get()), 0);
  EdgesPointer edges = EdgesPointer::Take(kvx::TriangleEdgeStructure::New());
  ASSERT_EQ(edges->Initialize(*mesh), 0);
  EXPECT_EQ(static_cast<int>(edges->GetNumberOfEdges()), mesh->GetNumEdges());

  // The same set of point pairs.
  std::set<std::pair<int, int>> fromGrid;
  std::set<std::pair<int, int>> fromTable;
  for (int e = 0; e < mesh->GetNumEdges(); ++e)
  {
    int a = 0;
    int b = 0;
    mesh->GetEdgePoints(e, a, b);
    fromGrid.insert({a, b});
    edges->GetEdge(e, a, b);
    fromTable.insert({a, b});
  }
  EXPECT_EQ(fromGrid, fromTable);

  // Every neighbour across a corner's edge is one of the grid's opposites.
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    std::set<int> opposite;
    for (int d = 0; d < 3; ++d)
    {
      int out = -1;
      if (mesh->GetOppositeTriangle(d, t, out) == 0)
      {
        opposite.insert(out);
      }
    }
    std::set<int> across;
    for (int k = 0; k < 3; ++k)
    {
      int const n = edges->GetTriangleNeighborWithoutPoint(t, k);
      if (n >= 0)
      {
        across.insert(n);
      }
    }
    EXPECT_EQ(across, opposite) << "triangle " << t;
  }
}

TEST(TriangleEdgeStructure, PrintsEdgesAndOwners)
{
  EdgesPointer edges = EdgesPointer::Take(kvx::TriangleEdgeStructure::New());
  ASSERT_EQ(edges->Initialize(*MakeSquare()), 0);
  std::ostringstream os;
  edges->PrintAllEdge(os);
  std::string const text = os.str();
  EXPECT_EQ(text.rfind("Edges: \nEdge 0 with points: 0 1: Shared by triangles0 -1\n", 0), 0u);
  EXPECT_NE(text.find("Edge 2 with points: 1 2: Shared by triangles0 1\n"), std::string::npos);
  EXPECT_NE(text.find("There are 5 Edges\nTri 0 owns edges 0 1 2\nTri 1 owns edges 3 4 2\n"),
            std::string::npos)
      << text;
}

TEST(TriangleEdgeStructure, MeshWithUnsetTriangleIsRefused)
{
  kvx::testing::LogCapture log;
  auto m = kvx::SmartPointer<kvx::TriangleMesh>::Take(kvx::TriangleMesh::New());
  m->SetNumPoints(3);
  m->SetNumTriangles(2);
  m->Allocate();
  m->AddTriangle(0, 0, 1, 2);
  EdgesPointer edges = EdgesPointer::Take(kvx::TriangleEdgeStructure::New());
  EXPECT_EQ(edges->Initialize(*m), 149);
  EXPECT_EQ(edges->GetNumberOfEdges(), 0u);
  EXPECT_EQ(edges->GetTriangleNeighborWithoutPoint(0, 0), -1);
  EXPECT_TRUE(log.Contains("Triangle 1 corner 0 is not a point of the mesh"));
}
