// kvx::TriangleEdgeStructure is the edge table of an arbitrary triangle mesh:
// which edges exist, which points they join, which one or two triangles share
// each edge and which three edges each triangle owns. The re-meshing code
// builds it from a mesh and walks from a triangle to its neighbours.
//
//   edges->Initialize(*mesh);
//   int across = edges->GetTriangleNeighborWithoutPoint(t, 0);  // -1 at border
//
// Edges are numbered from 0 in order of creation and identified by their
// unordered pair of end points. Triangle t's edges 0, 1, 2 join its corners
// (0, 1), (0, 2), (1, 2).
#ifndef kvxTriangleEdgeStructure_h
#define kvxTriangleEdgeStructure_h

#include "kvxObject.h"

#include <cstdio>

namespace kvx
{
class TriangleMesh;
template <class T> class VarArray;

class TriangleEdgeStructure : public Object
{
public:
  kvxTypeMacro(TriangleEdgeStructure, Object);
  static TriangleEdgeStructure *New();
  void PrintSelf(std::ostream &os, Indent indent) const override;

  // The two end points of an edge, smaller first.
  struct EdgeEnds
  {
    int Smaller = -1;
    int Larger = -1;
  };
  // The triangles sharing an edge; Second is -1 while only one has it.
  struct EdgeOwners
  {
    int First = -1;
    int Second = -1;
  };

  // Builds the whole table. 0; 149 (logged, nothing inserted) when a
  // triangle has a corner that is not a point of the mesh.
  int Initialize(TriangleMesh const &mesh);
  // An empty table for the counts (a per-point table of numPoints entries).
  void PrepToInsert(int const &numPoints, int const &numTriangles);
  // The three edges of triangle t with corner point indices corners[0..2].
  void InsertTriangleEdges(int const &t, int const *const corners);
  // Shrinks every list to its length.
  void ConserveMemory();

  unsigned GetNumberOfEdges() const;
  void GetEdge(int const &e, int &a, int &b) const;
  int GetSmallerEdgeEnd(int const &e) const;
  int GetLargerEdgeEnd(int const &e) const;
  int GetOtherEdgeEnd(int const &e, int const &p) const;
  char DoesEdgeContainPoint(int const &e, int const &p) const;

  void GetTrianglesWithEdge(int const &e, int &t1, int &t2) const;
  unsigned GetNumOwner(int const &e) const;
  // Triangle t's three edge numbers.
  int const *GetTriangleEdges(int const &t) const { return m_TriangleEdges + 3 * t; }
  // The edges touching point p (null when none); owned by the table.
  VarArray<int> const *GetEdgesWithPoint(int const &p) const;
  // The triangle across the edge of t opposite its corner k; -1 at the border.
  int GetTriangleNeighborWithoutPoint(int t, int const &k) const;

  void PrintAllEdge(std::ostream &os) const;
  void PrintEdge(FILE *f, int const &e) const;

protected:
  TriangleEdgeStructure() = default;
  ~TriangleEdgeStructure() override;
  void FreeTables();

  // The number of the edge (a, b), created when new.
  int AddEdge(int a, int b);
  // Appends edge (a, b) and returns its number.
  int NewEdge(int a, int b);

  VarArray<VarArray<int> *> *m_PointEdges = nullptr;
  VarArray<EdgeEnds> *m_Edges = nullptr;
  VarArray<EdgeOwners> *m_EdgeOwners = nullptr;
  int *m_TriangleEdges = nullptr;
  int m_NumTriangles = 0;
  int m_NumEdges = 0;

  kvxNoCopyMacro(TriangleEdgeStructure);
};
} // namespace kvx

#endif
