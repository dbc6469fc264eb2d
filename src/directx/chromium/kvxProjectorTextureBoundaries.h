// kvx::ProjectorTextureBoundaries works out, from the inputs of a warp-data
// writer, which part of the shared texture each projector shows: a
// quadrilateral in texture space (corners 0 top-left, 1 top-right, 2
// bottom-left, 3 bottom-right), the same corners in projector pixels, and the
// texture size that the whole cluster needs. The Chromium cluster writer
// describes its cluster with them.
//
//   kvx::ProjectorTextureBoundaries bounds(writer);   // writer keeps its inputs
//   std::vector<kvx::OrderedQuadrilateral> tex(n), pro(n);
//   bounds.GetProjectorBoundariesInTextureSpace(n, tex.data());
//   for (int j = 0; j < n; ++j) bounds.GetProjectorSpaceTextureBoundary(j, tex[j], pro[j]);
//   int width, height;
//   bounds.GetTotalTextureResolution(n, tex.data(), pro.data(), width, height);
//
// A corner that cannot be found is left at grid index -1 or stays "not set"
// (-5, -5); the log says which.
#ifndef kvxProjectorTextureBoundaries_h
#define kvxProjectorTextureBoundaries_h

#include "kvxOrderedQuadrilateral.h"
#include "kvxRectangle.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class CreateWarpingRepresentation;
class RectilinearGrid;
class TriangleMesh;
template <class T> class DataArray;

class ProjectorTextureBoundaries
{
public:
  // The writer must outlive this object; its inputs are only read.
  explicit ProjectorTextureBoundaries(CreateWarpingRepresentation const *writer) : m_Writer(writer)
  {
  }

  // Points of the square coverage grid of a projector, N x N with N = 101 n,
  // row by row; a sample is covered when it is set.
  struct Coverage
  {
    int N = 0;
    std::vector<Vector2> Samples;
    bool IsCovered(int row, int column) const;
  };

  // quads[0 .. n-1]: per projector the iterative quadrilateral with every
  // corner the forward warp finds put in its place. Always 0.
  int GetProjectorBoundariesInTextureSpace(int n, OrderedQuadrilateral *quads) const;
  // The texture coordinates shown at the corners of projector j's input area.
  void CalculateProjectorBoundaryInTextureUsingForwardWarp(int const &j,
                                                           OrderedQuadrilateral &quad) const;
  // Corners searched on projector j's coverage grid, then corrected by lines.
  void CalculateProjectorBoundaryInTexture(int const &j, OrderedQuadrilateral &quad) const;
  // Projector j's coverage of the unit texture square.
  Coverage BuildCoverage(int const &j) const;

  // The covered point nearest (chessboard measure) to (row0, column0),
  // searched in direction (dr, dc) every `step` rings; (-1, -1) when there
  // is none.
  static void FindCorner(Coverage const &coverage, int row0, int column0, int step, int dr, int dc,
                         int &row, int &column);
  // Top, bottom, left, right: whether the coverage touches that texture edge
  // away from its corners.
  static std::vector<bool> GetEdgesIntersected(Coverage const &coverage);
  // Moves the corners found (grid indices rows[k], columns[k]) along lines
  // towards the texture edges their area reaches, and writes every moved
  // corner into `quad`.
  static void UseLinesToFixBoundary(Coverage const &coverage, int rows[4], int columns[4],
                                    OrderedQuadrilateral &quad);
  // Walks from (row, column) over covered points towards the target and ends
  // where no neighbour is nearer; at most 4 N steps.
  static void FollowEdgeToCorner(Coverage const &coverage, int startRow, int startColumn, int dr,
                                 int dc, int &row, int &column, int targetRow, int targetColumn);

  // Projector j's input position at texture coordinate uv; "not set" (and
  // an error line) where the projector does not cover uv. Always 0.
  int GetProjectorSpaceTexturePoint(int j, Vector2 const &uv, Vector2 &xy) const;
  int GetProjectorSpaceTextureBoundary(int j, OrderedQuadrilateral const &texture,
                                       OrderedQuadrilateral &projector) const;
  // Total texture size: the union of the texture boxes along each axis times
  // the smallest density (projector pixels per texture unit), then the
  // settings' linear correction. A projector whose density is not finite is
  // left out of the smallest density; with none left both totals are 0.
  int GetTotalTextureResolution(int const &n, OrderedQuadrilateral const *texture,
                                OrderedQuadrilateral const *projector, int &width,
                                int &height) const;

  static Rectangle GetBoundingBox(OrderedQuadrilateral const &quad);
  // The union of n boxes; -43 in all four values when n is 0.
  static Rectangle GetBoundingBox(int const &n, OrderedQuadrilateral const *quads);
  static int FindInscribedRectangle(OrderedQuadrilateral const &quad, Rectangle &rect);

  // Values at the grid points inside the drawn triangles of `mesh`
  // (negation flag 0); every other point "not set".
  static std::vector<Vector2> ReSamplePointsOnGrid(TriangleMesh const &mesh,
                                                   RectilinearGrid const &grid,
                                                   Vector2 const *values,
                                                   DataArray<unsigned char> const *negator);

private:
  CreateWarpingRepresentation const *m_Writer;
};
} // namespace kvx

#endif
