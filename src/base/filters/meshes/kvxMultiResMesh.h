// kvx::MultiResMesh turns one texture-space mesh of the screen (a grid or a
// triangle mesh) and, for each of N projectors, the position of every mesh
// point in that projector's space into one adapted triangle mesh: wherever
// the border of a projector's correspondence range crosses a triangle, the
// triangle is cut so that mesh edges follow the border, and triangles where
// two projectors overlap are subdivided further. The results are the output
// mesh (all points, old and new, used or not), each projector's
// correspondences of every output point and each projector's triangle
// negator (1 where it does not draw the triangle).
//
//   auto mesher = kvx::MakeNew<kvx::MultiResMesh>();
//   mesher->SetNumMesh(n);
//   mesher->Allocate();
//   for (int i = 0; i < n; ++i)
//   {
//     mesher->SetCorrespondenceRange(i, range[i]);
//     mesher->SetCorrespondences(i, points[i]);
//   }
//   mesher->SetInput(textureGrid);
//   if (int err = mesher->Update()) return err;
//   mesher->GetOutputTriangleMesh(); mesher->GetTriangleNegator(i); ...
//
// The unknown point (-5, -5) marks a mesh point that a projector does not
// see. Update completes the input correspondence arrays in place first.
#ifndef kvxMultiResMesh_h
#define kvxMultiResMesh_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxMultiResEdgeTree.h"
#include "kvxMultiResQuadNode.h"
#include "kvxMultiResTriNode.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxStack.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class MultiResMesh : public Object
{
public:
  kvxTypeMacro(MultiResMesh, Object);
  kvxNewMacro(MultiResMesh);

  // Point property bits.
  enum PointProperty : unsigned char
  {
    OnRangeBorder = 0x08,
    OnLeftOrRightGridBorder = 0x10,
    OnBottomOrTopGridBorder = 0x20
  };

  // Setting one input form releases the other.
  void SetInput(NonUniformRectilinearGrid *grid);
  void SetInput(TriangleMesh *mesh);
  NonUniformRectilinearGrid *GetInputRectGrid() const { return m_InputRectGrid; }

  void SetNumMesh(int const &n) { m_NumMesh = n; }
  int GetNumMesh() const { return m_NumMesh; }
  // The per-input slots for NumMesh inputs, all empty, and undefined ranges;
  // slots made before are released.
  void Allocate();
  void SetCorrespondenceRange(int const &i, Rectangle const &r);
  Rectangle GetCorrespondenceRange(int const &i) const;
  void SetCorrespondences(int const &i, DataArray<Vector2> *a);
  DataArray<Vector2> *GetCorrespondences(int const &i) const;

  DataArray<Vector2> *GetOutputCorrespondences(int const &i) const;
  DataArray<unsigned char> *GetTriangleNegator(int const &i) const;
  kvxSetObjectMacro(OutputTriangleMesh, TriangleMesh);
  kvxGetObjectMacro(OutputTriangleMesh, TriangleMesh);

  void SetOverlapSubdivideIncrease(int const &n) { m_OverlapSubdivideIncrease = n; }
  int GetOverlapSubdivideIncrease() const { return m_OverlapSubdivideIncrease; }
  // Levels of the 1-to-4 step added, after the overlap subdivision, to each
  // leaf that three or more inputs draw and that has a vertex on the border
  // of one of their ranges: a frame ending where two others still light, as
  // where projectors stack. There the blend fades that projector out within
  // a few pixels, and a renderer interpolating the alphas linearly dims a
  // cell wider than the fade. Subdividing leaves the map itself unchanged
  // (every midpoint is its edge's mean in every space). 0 (the default):
  // none.
  void SetBorderSubdivideIncrease(int const &n) { m_BorderSubdivideIncrease = n; }
  int GetBorderSubdivideIncrease() const { return m_BorderSubdivideIncrease; }
  void SetInterpolateExtraCorrespondencesCount(int const &n)
  {
    m_InterpolateExtraCorrespondencesCount = n;
  }
  int GetInterpolateExtraCorrespondencesCount() const
  {
    return m_InterpolateExtraCorrespondencesCount;
  }
  void SetRegionSelection(int const &r) { m_RegionSelection = r; }
  int GetRegionSelection() const { return m_RegionSelection; }
  void SetDebugCheckIfEveryTriangleIsUsed(int const &c) { m_DebugCheckIfEveryTriangleIsUsed = c; }
  int GetDebugCheckIfEveryTriangleIsUsed() const { return m_DebugCheckIfEveryTriangleIsUsed; }

  // Builds the outputs; 0, or 149 without an input or with a missing or
  // short correspondence array, or 89 without memory.
  int Update();
  // Releases the outputs and frees the working state.
  void Reset();

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // The point on the way from a to b at t, keeping a shared coordinate exact.
  static Vector2 LinearCombination(Vector2 const &a, Vector2 const &b, float const &t);

  // Sets the negator flag of every drawn triangle that the correspondences c fold
  // over (turned against the most of them); returns how many.
  static int DropFoldedTriangles(TriangleMesh const &mesh, Vector2 const *c, unsigned char *flags);

protected:
  MultiResMesh() = default;
  ~MultiResMesh() override;

  void SetInputRectGrid(NonUniformRectilinearGrid *grid);
  void SetInputTriangleMesh(TriangleMesh *mesh);
  TriangleMesh *GetInputTriangleMesh() const { return m_InputTriangleMesh; }
  void ReleasePerInputArrays();
  void ReleaseOutputs();
  // 149 (logged) when an input's correspondences are missing or shorter than
  // the n input points.
  int CheckCorrespondences(int const &n) const;

  // Preparing the tree.
  int PrepareTreeFromGrid();
  int PrepareTreeFromTriangleMesh();
  int AllocateDataStructuresFillInCorrespondences(int const &numRoots, int const &numPoints);
  int InitializeExtendedPointsAndPropertiesAndExtendedCorrespondences(int const &numPoints);
  // Roots over the grid index range, halving in recursive quadrant order.
  void FormTriTrees(int const &x0, int const &x1, int const &y0, int const &y1, int const &numx);
  int AddRoot(int const &a, int const &b, int const &c);

  // Cutting (the borders of the correspondence ranges become mesh edges).
  void FormAdaptedTree();
  void ConformAllRoots();
  void ConformNode(MultiResTriNode *node, int *list, int const &n);
  // Moves the inputs that may cut the node to the front; their number.
  int IsIntersected(MultiResTriNode const *node, int *list, int const &n) const;
  bool IsNodeIntersected(int const &m, MultiResTriNode const *node) const;
  // False when all three vertices lie beyond the same side of input m's range.
  bool IsCornerCutPossible(int const &m, MultiResTriNode const *node) const;
  void IntersectNode(MultiResTriNode *node, int *list, int const &k);
  void IntersectNodeWithInput(MultiResTriNode *node, int const &m);
  // The cut point of edge (a, b) for input m (-1 for none) and in second a
  // second cut point (0 for none).
  int CutEdge(int const &a, int const &b, int const &m, int &second);
  // The single crossing of edge (outside, inside); -1 when it snapped.
  int CutSingleCrossing(int const &record, int const &outside, int const &inside, int const &m);
  int IsCornerCuttingEdge(int const &record, int const &a, int const &b, int const &m, int &second);
  // One pass from a beside the range to b above or below it: the points
  // found from a and from b (-1 for none).
  void CornerCuttingEdge(int const &a, int const &b, int const &m, int &fromA, int &fromB);
  bool CornerProbablyCuttingEdge(Vector2 const &p, Vector2 const &q, Rectangle const &r) const;
  // Snaps the end of edge (a, b) at which t lies very near to the border
  // point p instead of making a point; true when it did.
  bool ConsiderMovingPoint(int const &a, int const &b, float const &t, int const &m,
                           Vector2 const &p);
  int AddIntersectionPoint(int const &m, Vector2 const &p, int const &from, int const &to,
                           float const &t);
  // The corner of input m's range where the sides of p and q meet, as a new
  // point placed by its barycentric coordinates in (s1, s2, s3); -1 when the
  // two points do not straddle a corner.
  int FindCorrespondenceCorner(int const &m, int const &p, int const &q, int const &s1,
                               int const &s2, int const &s3);
  Vector2 FindStraddleCorner(Vector2 const &p, Vector2 const &q, Rectangle const &r) const;
  // The case table of one input: q cut edges, or two cuts on an edge.
  void CutWithSingleCuts(MultiResTriNode *node, int const &m, int const *cut);
  void HandleDoubleCuts(MultiResTriNode *node, int const &m, int const *cut, int const *second);

  // Overlap subdivision and the 1-to-4 step.
  void CheckForOverlapSubdivide();
  void OverlapLeafNode(MultiResTriNode *node);
  // The inputs that draw the leaf (none of its vertices unseen, one inside
  // the range), counted up to two, or all with countBorder; onBorder: one
  // of them has a vertex on its range's border.
  int CountOverlap(MultiResTriNode const *leaf, bool const &countBorder, bool &onBorder) const;
  void BorderLeafNode(MultiResTriNode *node);
  void DivideTreeNodeInFour(MultiResTriNode *node, std::vector<MultiResTriNode *> *leaves,
                            int const &levels);
  int CutEdgeInHalf(int const &a, int const &b);

  // Output.
  int FormTriangleMeshAndCorrespondencesAndNegator();
  int FormOutputMesh();
  void FillInTrianglesInOutputMesh(MultiResTriNode const *node, TriangleMesh *mesh, int &t) const;
  void DebugCheckNegator() const;
  void CleanUp();

  // Checks of a node's children: the signed area, with a logged error for a
  // child of the other sign or children that do not add up.
  float AreaChecker(MultiResTriNode const *node) const;

  // Tree operations that the mesher itself does not use.
  // A quad tree over the grid index range, halving in the order of the
  // roots; every cell's node also goes to cells[(numx - 1) y0 + x0] (the
  // caller owns the tree through the returned node). Null without memory.
  MultiResQuadNode *FormQuadTree(int const &x0, int const &x1, int const &y0, int const &y1,
                                 int const &numx, MultiResQuadNode **cells);
  // Splits a leaf quad at its edge midpoints and a new centre point.
  void DivideTreeNodeInFour(MultiResQuadNode *node);
  // True when one to three of the corners lie inside input m's range.
  bool IsNodeIntersected(int const &m, MultiResQuadNode const *node) const;
  // The outlines of the leaves below a node (of every root for the mesh),
  // points scaled by the factor, drawn in the value.
  void DepictTree(MultiResTriNode const *node, Data2D<unsigned short, 1> *image, float const &scale,
                  unsigned short const &value) const;
  void DepictTree(MultiResQuadNode const *node, Data2D<unsigned short, 1> *image,
                  float const &scale, unsigned short const &value) const;
  void DepictMesh(Data2D<unsigned short, 1> *image, float const &scale,
                  unsigned short const &value) const;
  // A triangle tree over the grid index triangle (x0, y0), (x1, y1), (x2,
  // y2) of a grid numx points wide, by halving: a triangle whose longest
  // edge (the first of the longest, in vertex order) has a grid point in its
  // middle m splits into (a, m, c) and (m, b, c), a and b that edge's ends
  // and c the third vertex; the leaves are half cells. Vertices are the
  // grid's point numbers. The caller owns the tree; null without memory.
  MultiResTriNode *FormTriTree(int const &x0, int const &y0, int const &x1, int const &y1,
                               int const &x2, int const &y2, int const &numx);
  // Divides once every listed leaf that some input with all three
  // correspondences defined sees partly inside and partly outside its range.
  void CheckForIntersectionSubdivide(std::vector<MultiResTriNode *> const &leaves);
  void IntersectLeafNode(MultiResTriNode *leaf);
  void RecursivelyDivideTriInFour(MultiResTriNode *node, int const &levels);
  void DivideTriInFour(MultiResTriNode *node);

  // Questions about the correspondences of extended points in input i.
  bool IsCorrespondenceInitialized(int const &i, int const &p) const;
  bool IsCorrespondenceInRange(int const &i, int const &p, float const &tolerance) const;
  bool IsOnSameMeshBoundaryEdge(int const &i, int const &p, int const &q) const;
  bool IsOnMeshBoundary(int const &i, int const &p) const;
  bool CornerProbablyCuttingEdge(int const &i, int const &p, int const &q) const;

  // A new extended point with every correspondence unknown; -1 (and the
  // working error set) when the arrays cannot grow.
  int AddPoint(Vector2 const &x, unsigned char const &properties);
  Vector2 const &X(int const &p) const { return (*m_ExtendedPoints)[p]; }
  Vector2 &C(int const &m, int const &p) { return (*m_ExtendedCorrespondences[m])[p]; }
  Vector2 const &C(int const &m, int const &p) const { return (*m_ExtendedCorrespondences[m])[p]; }
  unsigned char &Properties(int const &p) { return (*m_PointProperties)[p]; }
  bool InRange(int const &m, int const &p) const { return m_CorrRange[m].IsInRange(C(m, p)); }
  bool HasInput(int const &i) const;

  NonUniformRectilinearGrid *m_InputRectGrid = nullptr;
  TriangleMesh *m_InputTriangleMesh = nullptr;
  std::vector<Rectangle> m_CorrRange;
  int m_NumMesh = 0;
  std::vector<DataArray<Vector2> *> m_Correspondences;
  std::vector<DataArray<Vector2> *> m_OutputCorrespondences;
  TriangleMesh *m_OutputTriangleMesh = nullptr;
  std::vector<DataArray<unsigned char> *> m_TriangleNegator;

  // Working state of one Update.
  std::vector<Stack<Vector2> *> m_ExtendedCorrespondences;
  Stack<Vector2> *m_ExtendedPoints = nullptr;
  Stack<unsigned char> *m_PointProperties = nullptr;
  MultiResEdgeTree *m_EdgeTree = nullptr;
  DataArray<MultiResTriNode *> *m_TriTrees = nullptr;
  int m_NumRoots = 0;
  int m_WorkingError = 0;

  int m_OverlapSubdivideIncrease = 2;
  int m_BorderSubdivideIncrease = 0;
  int m_InterpolateExtraCorrespondencesCount = 1;
  int m_RegionSelection = 0;
  float m_ErrorThreshold = 0.0f;
  int m_MaxPrecisionDepth = 5;
  int m_MaxIntersectionDepth = 7;
  int m_InitialDepth = 5;
  int m_DebugCheckIfEveryTriangleIsUsed = 1;

  kvxNoCopyMacro(MultiResMesh);
};
} // namespace kvx

#endif
