#include "kvxProjectorTextureBoundaries.h"

#include "kvxClassInitializer.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxDataArray.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>

namespace kvx
{
namespace
{
// The 3 x 3 neighbourhood of a walk, in the order its ties are broken.
constexpr int MoveRow[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
constexpr int MoveColumn[9] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
constexpr int Centre = 4;
// Breaks ties among equally near neighbours in favour of the walk direction.
constexpr float HintBias[9] = {10, 1, 12, 3, 64, 5, 16, 7, 18};

std::string Corners(OrderedQuadrilateral const &q)
{
  std::ostringstream os;
  for (int k = 0; k < 4; ++k)
  {
    os << q.GetPoint(k) << " ";
  }
  return os.str();
}

Vector2 GridPointToTexture(int N, int row, int column)
{
  float const step = 1.0f / static_cast<float>(N - 1);
  return Vector2(static_cast<float>(column) * step, static_cast<float>(row) * step);
}

// The first smallest of entries 0 to 7, entry 8 only when strictly smaller.
int Smallest(float const *d)
{
  int best = 0;
  for (int k = 1; k < 8; ++k)
  {
    if (d[k] < d[best])
    {
      best = k;
    }
  }
  return d[8] < d[best] ? 8 : best;
}

// A line's slope; a line whose two corners share the measured coordinate is
// taken as parallel to the axis instead of dividing by zero.
float Slope(int numerator, int denominator)
{
  return denominator == 0 ? 0.0f : static_cast<float>(numerator) / static_cast<float>(denominator);
}

int Truncate(float v)
{
  return static_cast<int>(std::trunc(std::clamp(v, -1.0e9f, 1.0e9f)));
}

// One walk of a line correction; the end point becomes corner k.
void Walk(ProjectorTextureBoundaries::Coverage const &coverage, int rows[4], int columns[4], int k,
          int dr, int dc, float targetRow, float targetColumn, OrderedQuadrilateral &quad)
{
  int row = 0;
  int column = 0;
  ProjectorTextureBoundaries::FollowEdgeToCorner(coverage, rows[k], columns[k], dr, dc, row, column,
                                                 Truncate(targetRow), Truncate(targetColumn));
  kvxMessageMacro(<< "FOLLOWED CORNER (" << row << "," << column << ")  from [" << rows[k] << ","
                  << columns[k] << "]");
  quad.SetPoint(k, GridPointToTexture(coverage.N, row, column));
}
} // namespace

bool ProjectorTextureBoundaries::Coverage::IsCovered(int row, int column) const
{
  if (row < 0 || column < 0 || row >= N || column >= N)
  {
    return false;
  }
  return Samples[static_cast<size_t>(row) * N + column].IsInitialized() != 0;
}

std::vector<Vector2>
ProjectorTextureBoundaries::ReSamplePointsOnGrid(TriangleMesh const &mesh,
                                                 RectilinearGrid const &grid, Vector2 const *values,
                                                 DataArray<unsigned char> const *negator)
{
  std::vector<Vector2> out(static_cast<size_t>(std::max(grid.GetNumPoints(), 0)));
  if (out.empty() || !values)
  {
    return out;
  }
  if (negator && negator->GetDataPointer() &&
      negator->GetNumElements() >= static_cast<unsigned>(mesh.GetNumTriangles()))
  {
    RectilinearGridIntersectTriangleMesh::Intersect(grid, mesh, *negator, values, out.data(),
                                                    0.05f);
  }
  else
  {
    RectilinearGridIntersectTriangleMesh::Intersect(grid, mesh, values, out.data(), 0.05f);
  }
  return out;
}

int ProjectorTextureBoundaries::GetProjectorBoundariesInTextureSpace(
    int n, OrderedQuadrilateral *quads) const
{
  for (int j = 0; j < n; ++j)
  {
    OrderedQuadrilateral forward;
    CalculateProjectorBoundaryInTextureUsingForwardWarp(j, forward);
    kvxMessageMacro(<< "ProjectorBounds Forward [" << j << "]: " << Corners(forward));
    CalculateProjectorBoundaryInTexture(j, quads[j]);
    kvxMessageMacro(<< "ProjectorBounds Iter [" << j << "]: " << Corners(quads[j]));
    for (int k = 0; k < 4; ++k)
    {
      if (forward.GetPoint(k).IsInitialized())
      {
        quads[j].SetPoint(k, forward.GetPoint(k));
      }
    }
    kvxMessageMacro(<< "ProjectorBounds Comb [" << j << "]: " << Corners(quads[j]));
  }
  return 0;
}

void ProjectorTextureBoundaries::CalculateProjectorBoundaryInTextureUsingForwardWarp(
    int const &j, OrderedQuadrilateral &quad) const
{
  quad.Reset();
  TriangleMesh const *texture = m_Writer->GetTextureMapTriMesh();
  DataArray<Vector2> const *input = m_Writer->GetInputSpaceCorrespondences(j);
  ProjectorCalibrationData const *data = m_Writer->GetProjectorCalibrationData(j);
  if (!texture || !input || !data ||
      input->GetNumElements() < static_cast<unsigned>(texture->GetNumPoints()))
  {
    kvxErrorMacro(<< "No calibration inputs for projector " << j);
    return;
  }
  Rectangle const range = data->GetInputSpaceRange();
  auto grid = MakeNew<RectilinearGrid>();
  grid->SetOffsetx(range.GetMinX());
  grid->SetOffsety(range.GetMinY());
  grid->SetSpacex(range.GetMaxX() - range.GetMinX());
  grid->SetSpacey(range.GetMaxY() - range.GetMinY());
  grid->SetNumx(2);
  grid->SetNumy(2);
  // The texture mesh laid out in projector pixels, carrying texture coordinates.
  auto warped = MakeNew<TriangleMesh>();
  warped->Copy(texture);
  warped->OverWritePoints(input->GetDataPointer());
  std::vector<Vector2> const corners =
      ReSamplePointsOnGrid(*warped, *grid, texture->GetPoints(), m_Writer->GetTriangleNegator(j));
  for (int k = 0; k < 4; ++k)
  {
    quad.SetPoint(k, corners[k]);
  }
  kvxMessageMacro(<< "Boundary In Texture Using Forward Warp for Projector:" << j << " "
                  << Corners(quad));
}

ProjectorTextureBoundaries::Coverage ProjectorTextureBoundaries::BuildCoverage(int const &j) const
{
  Coverage coverage;
  coverage.N = 101 * std::max(m_Writer->GetNumInputTriangleMesh(), 1);
  TriangleMesh const *texture = m_Writer->GetTextureMapTriMesh();
  DataArray<Vector2> const *input = m_Writer->GetInputSpaceCorrespondences(j);
  auto grid = MakeNew<RectilinearGrid>();
  float const step = 1.0f / static_cast<float>(coverage.N - 1);
  grid->SetOffsetx(0.0f);
  grid->SetOffsety(0.0f);
  grid->SetSpacex(step);
  grid->SetSpacey(step);
  grid->SetNumx(coverage.N);
  grid->SetNumy(coverage.N);
  if (!texture || !input ||
      input->GetNumElements() < static_cast<unsigned>(texture->GetNumPoints()))
  {
    coverage.Samples.assign(static_cast<size_t>(coverage.N) * coverage.N, Vector2());
    return coverage;
  }
  coverage.Samples = ReSamplePointsOnGrid(*texture, *grid, input->GetDataPointer(),
                                          m_Writer->GetTriangleNegator(j));
  return coverage;
}

void ProjectorTextureBoundaries::CalculateProjectorBoundaryInTexture(
    int const &j, OrderedQuadrilateral &quad) const
{
  Coverage const coverage = BuildCoverage(j);
  int const N = coverage.N;
  int rows[4];
  int columns[4];
  int const startRow[4] = {0, 0, N - 1, N - 1};
  int const startColumn[4] = {0, N - 1, 0, N - 1};
  int const dr[4] = {1, 1, -1, -1};
  int const dc[4] = {1, -1, 1, -1};
  for (int k = 0; k < 4; ++k)
  {
    FindCorner(coverage, startRow[k], startColumn[k], 1, dr[k], dc[k], rows[k], columns[k]);
    quad.SetPoint(k, GridPointToTexture(N, rows[k], columns[k]));
  }
  UseLinesToFixBoundary(coverage, rows, columns, quad);
}

void ProjectorTextureBoundaries::FindCorner(Coverage const &coverage, int row0, int column0,
                                            int step, int dr, int dc, int &row, int &column)
{
  int const N = coverage.N;
  int const rowReach = dr > 0 ? N - row0 : row0;
  int const columnReach = dc > 0 ? N - column0 : column0;
  int const limit = std::min(rowReach, columnReach);
  for (int k = 0; k < limit; k += std::max(step, 1))
  {
    for (int i = 0; i <= k; ++i)
    {
      if (coverage.IsCovered(row0 + dr * k, column0 + dc * i))
      {
        row = row0 + dr * k;
        column = column0 + dc * i;
        return;
      }
      if (coverage.IsCovered(row0 + dr * i, column0 + dc * k))
      {
        row = row0 + dr * i;
        column = column0 + dc * k;
        return;
      }
    }
  }
  row = -1;
  column = -1;
}

std::vector<bool> ProjectorTextureBoundaries::GetEdgesIntersected(Coverage const &coverage)
{
  int const N = coverage.N;
  std::vector<bool> edges(4, false);
  for (int i = 1; i < N - 1; ++i)
  {
    edges[0] = edges[0] || coverage.IsCovered(0, i);
    edges[1] = edges[1] || coverage.IsCovered(N - 1, i);
    edges[2] = edges[2] || coverage.IsCovered(i, 0);
    edges[3] = edges[3] || coverage.IsCovered(i, N - 1);
  }
  return edges;
}

void ProjectorTextureBoundaries::UseLinesToFixBoundary(Coverage const &coverage, int rows[4],
                                                       int columns[4], OrderedQuadrilateral &quad)
{
  std::vector<bool> const e = GetEdgesIntersected(coverage);
  bool const top = e[0], bottom = e[1], left = e[2], right = e[3];
  kvxMessageMacro(<< "Edges Intersected: " << top << " " << bottom << " " << left << " " << right);
  int const s = top + bottom + left + right;
  float const N = static_cast<float>(coverage.N);
  int *r = rows;
  int *c = columns;
  if (s == 1 || s == 4)
  {
    return;
  }
  if (s == 3 || (s == 2 && ((top && bottom) || (left && right))))
  {
    // The pair lines aim at row or column N.
    int const R[4] = {r[0], r[1], r[2], r[3]};
    int const C[4] = {c[0], c[1], c[2], c[3]};
    if (top && bottom)
    {
      float const m = Slope(C[2] - C[0], R[2] - R[0]);
      float const m2 = Slope(C[3] - C[1], R[3] - R[1]);
      Walk(coverage, r, c, 0, 1, 1, 0.0f, C[0] + (0 - R[0]) * m, quad);
      Walk(coverage, r, c, 2, -1, 1, N, C[0] + (N - R[0]) * m, quad);
      Walk(coverage, r, c, 1, 1, -1, 0.0f, C[1] + (0 - R[1]) * m2, quad);
      Walk(coverage, r, c, 3, -1, -1, N, C[1] + (N - R[1]) * m2, quad);
    }
    else
    {
      float const m = Slope(R[1] - R[0], C[1] - C[0]);
      float const m2 = Slope(R[3] - R[2], C[3] - C[2]);
      Walk(coverage, r, c, 0, 1, 1, R[0] + (0 - C[0]) * m, 0.0f, quad);
      Walk(coverage, r, c, 1, 1, -1, R[0] + (N - C[0]) * m, N, quad);
      Walk(coverage, r, c, 2, -1, 1, R[2] + (0 - C[2]) * m2, 0.0f, quad);
      Walk(coverage, r, c, 3, -1, -1, R[2] + (N - C[2]) * m2, N, quad);
    }
    return;
  }
  float const last = N - 1.0f;
  bool const flags[4] = {top, bottom, left, right};
  for (int f = 0; f < 4; ++f)
  {
    if (!flags[f])
    {
      continue;
    }
    if (f < 2)
    {
      // A vertical line through two corners, walked to the top and bottom rows.
      int const a = left ? 1 : 0;
      int const b = left ? 3 : 2;
      int const rA = r[a], cA = c[a];
      float const m = Slope(c[b] - cA, r[b] - rA);
      Walk(coverage, r, c, a, 1, 1, 0.0f, cA + (0 - rA) * m, quad);
      Walk(coverage, r, c, b, -1, 1, last, cA + (last - rA) * m, quad);
    }
    else
    {
      int const a = top ? 2 : 0;
      int const b = top ? 3 : 1;
      int const rA = r[a], cA = c[a];
      float const m = Slope(r[b] - rA, c[b] - cA);
      Walk(coverage, r, c, a, 1, 1, rA + (0 - cA) * m, 0.0f, quad);
      Walk(coverage, r, c, b, 1, -1, rA + (last - cA) * m, last, quad);
    }
  }
}

void ProjectorTextureBoundaries::FollowEdgeToCorner(Coverage const &coverage, int startRow,
                                                    int startColumn, int dr, int dc, int &row,
                                                    int &column, int targetRow, int targetColumn)
{
  kvxMessageMacro(<< "FollowEdgeToCorner: (" << startRow << "," << startColumn << ")  TARGET  ["
                  << targetRow << "," << targetColumn << "]");
  row = startRow;
  column = startColumn;
  int previousRow = startRow;
  int previousColumn = startColumn;
  // A walk among uncovered points or equal distances could go on for ever.
  int const maxSteps = 4 * coverage.N;
  for (int step = 0; step < maxSteps; ++step)
  {
    float d[9];
    for (int k = 0; k < 9; ++k)
    {
      int const pr = row + MoveRow[k];
      int const pc = column + MoveColumn[k];
      if (coverage.IsCovered(pr, pc))
      {
        float const dy = static_cast<float>(targetRow - pr);
        float const dx = static_cast<float>(targetColumn - pc);
        d[k] = std::sqrt(dy * dy + dx * dx);
      }
      else
      {
        d[k] = FLT_MAX;
      }
    }
    bool atMaximum = true;
    for (int k = 0; k < 9; ++k)
    {
      if (k != Centre && d[k] <= d[Centre])
      {
        atMaximum = false;
      }
    }
    if (atMaximum)
    {
      return;
    }
    for (int k = 0; k < 9; ++k)
    {
      if (row + MoveRow[k] == previousRow && column + MoveColumn[k] == previousColumn)
      {
        d[k] = FLT_MAX;
      }
    }
    int choice = Smallest(d);
    if (choice == Centre && d[Centre] > 0.0f)
    {
      int equal = 0;
      for (float v : d)
      {
        equal += v == d[Centre];
      }
      if (equal >= 2)
      {
        for (int k = 0; k < 9; ++k)
        {
          d[k] += 20.0f * static_cast<float>(MoveRow[k] * dr + MoveColumn[k] * dc) + HintBias[k];
        }
        kvxMessageMacro(<< "Using HINT MASK for (" << row << "," << column << ")  from ["
                        << previousRow << "," << previousColumn << "]");
        choice = Smallest(d);
      }
    }
    if (MoveRow[choice] == 0 && MoveColumn[choice] == 0)
    {
      return;
    }
    previousRow = row;
    previousColumn = column;
    row += MoveRow[choice];
    column += MoveColumn[choice];
  }
}

int ProjectorTextureBoundaries::GetProjectorSpaceTexturePoint(int j, Vector2 const &uv,
                                                              Vector2 &xy) const
{
  xy = Vector2();
  TriangleMesh const *texture = m_Writer->GetTextureMapTriMesh();
  DataArray<Vector2> const *input = m_Writer->GetInputSpaceCorrespondences(j);
  if (texture && input && input->GetNumElements() >= static_cast<unsigned>(texture->GetNumPoints()))
  {
    auto grid = MakeNew<RectilinearGrid>();
    grid->SetOffsetx(uv.Getx());
    grid->SetOffsety(uv.Gety());
    grid->SetSpacex(1.0f);
    grid->SetSpacey(1.0f);
    grid->SetNumx(2);
    grid->SetNumy(2);
    xy = ReSamplePointsOnGrid(*texture, *grid, input->GetDataPointer(),
                              m_Writer->GetTriangleNegator(j))[0];
  }
  if (!xy.IsInitialized())
  {
    kvxErrorMacro(<< "ProjectorSpaceTexturePoint: point not initialized! uv=" << uv
                  << " xy=" << xy);
  }
  return 0;
}

int ProjectorTextureBoundaries::GetProjectorSpaceTextureBoundary(
    int j, OrderedQuadrilateral const &texture, OrderedQuadrilateral &projector) const
{
  for (int k = 0; k < 4; ++k)
  {
    Vector2 xy;
    GetProjectorSpaceTexturePoint(j, texture.GetPoint(k), xy);
    if (!xy.IsInitialized())
    {
      kvxErrorMacro(<< "GetPojectorSpaceTextureBoundary : UNINT (" << k << ")");
    }
    projector.SetPoint(k, xy);
  }
  return 0;
}

namespace
{
// Length of the union of the intervals [low, high] (sorted by low).
double UnionLength(std::vector<std::pair<float, float>> spans)
{
  std::stable_sort(spans.begin(), spans.end(),
                   [](auto const &a, auto const &b) { return a.first < b.first; });
  double reach = 0.0;
  double length = 0.0;
  for (auto const &[low, high] : spans)
  {
    double const extent = static_cast<double>(high) - low;
    if (high > reach && extent > 0.0)
    {
      double const overlap = std::max((reach - low) / extent, 0.0);
      length += extent * (1.0 - overlap);
      reach = high;
    }
  }
  return length;
}
} // namespace

int ProjectorTextureBoundaries::GetTotalTextureResolution(int const &n,
                                                          OrderedQuadrilateral const *texture,
                                                          OrderedQuadrilateral const *projector,
                                                          int &width, int &height) const
{
  width = 0;
  height = 0;
  double smallestX = 0.0;
  double smallestY = 0.0;
  bool any = false;
  std::vector<std::pair<float, float>> across;
  std::vector<std::pair<float, float>> down;
  for (int j = 0; j < n; ++j)
  {
    Rectangle const T = GetBoundingBox(texture[j]);
    Rectangle const P = GetBoundingBox(projector[j]);
    double const dx = (static_cast<double>(P.GetMaxX()) - P.GetMinX()) /
                      (static_cast<double>(T.GetMaxX()) - T.GetMinX());
    double const dy = (static_cast<double>(P.GetMaxY()) - P.GetMinY()) /
                      (static_cast<double>(T.GetMaxY()) - T.GetMinY());
    kvxMessageMacro(<< "Total Texture Resolution : insc " << j << " texture " << T << " projector "
                    << P << " density " << dx << " " << dy);
    across.emplace_back(T.GetMinX(), T.GetMaxX());
    down.emplace_back(T.GetMinY(), T.GetMaxY());
    // A degenerate texture box has no density; it must not decide the totals.
    if (!std::isfinite(dx) || !std::isfinite(dy))
    {
      kvxWarningMacro(<< "Total Texture Resolution : projector " << j
                      << " has a degenerate texture box and is left out");
      continue;
    }
    smallestX = any ? std::min(smallestX, dx) : dx;
    smallestY = any ? std::min(smallestY, dy) : dy;
    any = true;
  }
  if (!any)
  {
    kvxErrorMacro(<< "Total Texture Resolution : no projector with a usable texture box");
    return 0;
  }
  double const x = UnionLength(across) * smallestX;
  double const y = UnionLength(down) * smallestY;
  float alphaX, alphaY, betaX, betaY;
  ClassInitializer::Get("ChromiumResolutionAlphaX", alphaX, 1.0f, 0.00001f, 100000.0f);
  ClassInitializer::Get("ChromiumResolutionAlphaY", alphaY, 1.0f, 0.00001f, 100000.0f);
  ClassInitializer::Get("ChromiumResolutionBetaX", betaX, 0.0f, -100000.0f, 100000.0f);
  ClassInitializer::Get("ChromiumResolutionBetaY", betaY, 0.0f, -100000.0f, 100000.0f);
  width = static_cast<int>(std::trunc(std::clamp(alphaX * x + betaX, -1.0e9, 1.0e9)));
  height = static_cast<int>(std::trunc(std::clamp(alphaY * y + betaY, -1.0e9, 1.0e9)));
  return 0;
}

Rectangle ProjectorTextureBoundaries::GetBoundingBox(OrderedQuadrilateral const &quad)
{
  Vector2 min, max;
  Vector2::GetBoundingBox(quad.GetPoints(), 4, min, max);
  return Rectangle(min, max);
}

Rectangle ProjectorTextureBoundaries::GetBoundingBox(int const &n,
                                                     OrderedQuadrilateral const *quads)
{
  if (n <= 0)
  {
    return Rectangle(Rectangle::Undefined, Rectangle::Undefined, Rectangle::Undefined,
                     Rectangle::Undefined);
  }
  Rectangle box = GetBoundingBox(quads[0]);
  for (int j = 1; j < n; ++j)
  {
    Rectangle const b = GetBoundingBox(quads[j]);
    box.Init(std::min(box.GetMinX(), b.GetMinX()), std::min(box.GetMinY(), b.GetMinY()),
             std::max(box.GetMaxX(), b.GetMaxX()), std::max(box.GetMaxY(), b.GetMaxY()));
  }
  return box;
}

int ProjectorTextureBoundaries::FindInscribedRectangle(OrderedQuadrilateral const &quad,
                                                       Rectangle &rect)
{
  rect = GetBoundingBox(quad);
  return 0;
}
} // namespace kvx
