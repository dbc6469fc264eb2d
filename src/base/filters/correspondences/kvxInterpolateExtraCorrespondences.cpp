#include "kvxInterpolateExtraCorrespondences.h"

#include "kvxErrorCode.h"
#include "kvxTriangleEdgeStructure.h"

#include <vector>

namespace kvx
{
namespace
{
bool IsDetermined(unsigned char s)
{
  return s == InterpolateExtraCorrespondences::Known ||
         s == InterpolateExtraCorrespondences::Interpolated;
}

// The starting state of every grid node, `unknown` where no point was measured; false (logged)
// when the array does not hold the whole grid.
bool InitializeGridStates(RectilinearGrid const &grid, DataArray<Vector2> const &points,
                          unsigned char unknown, std::vector<unsigned char> &state)
{
  int const nx = grid.GetNumx();
  int const ny = grid.GetNumy();
  if (nx < 1 || ny < 1 || !points.GetDataPointer() ||
      static_cast<long long>(points.GetNumElements()) < static_cast<long long>(nx) * ny)
  {
    kvxErrorMacro(<< "Cannot interpolate " << points.GetNumElements() << " correspondences on a "
                  << nx << " x " << ny << " grid");
    return false;
  }
  int const n = nx * ny;
  Vector2 const *p = points.GetDataPointer();
  state.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
  {
    state[i] = p[i].IsInitialized()
                   ? static_cast<unsigned char>(InterpolateExtraCorrespondences::Known)
                   : unknown;
  }
  return true;
}
} // namespace

InterpolateExtraCorrespondences::~InterpolateExtraCorrespondences()
{
  ReleaseCountedObject(m_RectGrid);
  ReleaseCountedObject(m_Correspondences);
}

void InterpolateExtraCorrespondences::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "MeasurementMesh ", m_RectGrid);
  PrintObjectField(os, indent, "Correspondences ", m_Correspondences);
}

int InterpolateExtraCorrespondences::Update()
{
  if (!m_RectGrid || !m_Correspondences)
  {
    kvxErrorMacro(<< "A grid and correspondences are needed to interpolate");
    return KVX_INVALID_PARAMETERS;
  }
  DoInterpolation(*m_RectGrid, *m_Correspondences);
  return KVX_SUCCESS;
}

void InterpolateExtraCorrespondences::DoInterpolation(RectilinearGrid const &grid,
                                                      DataArray<Vector2> &points)
{
  std::vector<unsigned char> state;
  if (!InitializeGridStates(grid, points, ToBeDetermined, state))
  {
    return;
  }
  DoSpecifiedInterpolation(grid, points.GetDataPointer(), state.data());
}

void InterpolateExtraCorrespondences::DoAllInterpolation(RectilinearGrid const &grid,
                                                         DataArray<Vector2> &points)
{
  std::vector<unsigned char> state;
  if (!InitializeGridStates(grid, points, Pending, state))
  {
    return;
  }
  DoSpecifiedInterpolation(grid, points.GetDataPointer(), state.data());
}

void InterpolateExtraCorrespondences::DoSpecifiedInterpolation(RectilinearGrid const &grid,
                                                               Vector2 *points,
                                                               unsigned char *state)
{
  int const nx = grid.GetNumx();
  int const ny = grid.GetNumy();
  FindPointsToBeDetermined(nx, ny, points, state);
  // Passes continue while each leaves fewer nodes pending, so they end.
  int previous = nx * ny;
  while (true)
  {
    int const left = InterpolateRemainingPoints(nx, ny, points, state);
    if (left == 0)
    {
      return;
    }
    if (left >= previous)
    {
      kvxErrorAtLineMacro(134, << left << " were Correspondences that we could not extend to");
      return;
    }
    previous = left;
  }
}

void InterpolateExtraCorrespondences::InterpolateCorrespondence(int const &target,
                                                                int const &source,
                                                                int const &opposite,
                                                                Vector2 *points,
                                                                unsigned char *state)
{
  Vector2 const &s = points[source];
  Vector2 const &o = points[opposite];
  points[target].Set2Vec(2.0f * s.Getx() - o.Getx(), 2.0f * s.Gety() - o.Gety());
  state[target] = Interpolated;
  kvxMessageAtLineMacro(156, << "Interpolated Correspondence" << target);
}

void InterpolateExtraCorrespondences::FindPointsToBeDetermined(int const &nx, int const &ny,
                                                               Vector2 *points,
                                                               unsigned char *state)
{
  // Left, right, up, down, up-left, down-right, up-right, down-left.
  static int const di[8] = {-1, 1, 0, 0, -1, 1, 1, -1};
  static int const dj[8] = {0, 0, -1, 1, -1, 1, -1, 1};
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      int const s = j * nx + i;
      if (state[s] != Known)
      {
        continue;
      }
      for (int d = 0; d < 8; ++d)
      {
        int const ti = i + di[d];
        int const tj = j + dj[d];
        if (ti < 0 || ti >= nx || tj < 0 || tj >= ny)
        {
          continue;
        }
        int const t = tj * nx + ti;
        if (state[t] != ToBeDetermined)
        {
          continue;
        }
        int const oi = i - di[d];
        int const oj = j - dj[d];
        int const o = oj * nx + oi;
        if (oi >= 0 && oi < nx && oj >= 0 && oj < ny && IsDetermined(state[o]))
        {
          InterpolateCorrespondence(t, s, o, points, state);
        }
        else
        {
          state[t] = Pending;
        }
      }
    }
  }
}

int InterpolateExtraCorrespondences::InterpolateRemainingPoints(int const &nx, int const &ny,
                                                                Vector2 *points,
                                                                unsigned char *state)
{
  int left = 0;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      int const t = j * nx + i;
      if (state[t] != Pending)
      {
        continue;
      }
      // (applies, near, far) in the order of preference.
      struct Pair
      {
        bool Applies;
        int Near;
        int Far;
      } const pairs[8] = {
          {i > 2, t - 1, t - 2},
          {i < nx - 2, t + 1, t + 2},
          {j > 2, t - nx, t - 2 * nx},
          {j < ny - 2, t + nx, t + 2 * nx},
          {i > 2 && j > 2, t - nx - 1, t - 2 * nx - 2},
          {i < nx - 2 && j < ny - 2, t + nx + 1, t + 2 * nx + 2},
          {i > 2 && j < ny - 2, t + nx - 1, t + 2 * nx - 2},
          {j > 2 && i < nx - 2, t - nx + 1, t - 2 * nx + 2},
      };
      bool done = false;
      for (Pair const &p : pairs)
      {
        if (p.Applies && IsDetermined(state[p.Near]) && IsDetermined(state[p.Far]))
        {
          InterpolateCorrespondence(t, p.Near, p.Far, points, state);
          done = true;
          break;
        }
      }
      if (!done)
      {
        ++left;
      }
    }
  }
  kvxMessageAtLineMacro(276, << "PointsLeftToBeDetermined " << left);
  return left;
}

void InterpolateExtraCorrespondences::DoInterpolation(TriangleMesh const &mesh,
                                                      DataArray<Vector2> &points)
{
  if (mesh.GetNumPoints() < 1 || !points.GetDataPointer() ||
      static_cast<int64_t>(points.GetNumElements()) < mesh.GetNumPoints())
  {
    kvxErrorMacro(<< "Cannot interpolate " << points.GetNumElements()
                  << " correspondences on a mesh of " << mesh.GetNumPoints() << " points");
    return;
  }
  DoSpecifiedInterpolation(mesh, points.GetDataPointer());
}

void InterpolateExtraCorrespondences::DoSpecifiedInterpolation(TriangleMesh const &mesh,
                                                               Vector2 *points)
{
  int const numTriangles = mesh.GetNumTriangles();
  auto knownCorners = [&](int t)
  {
    int v[3];
    mesh.GetTriangleVerticiesInArray(t, v);
    return static_cast<unsigned char>(points[v[0]].IsInitialized() + points[v[1]].IsInitialized() +
                                      points[v[2]].IsInitialized());
  };
  std::vector<unsigned char> state(static_cast<size_t>(numTriangles));
  bool partial = false;
  for (int t = 0; t < numTriangles; ++t)
  {
    state[t] = knownCorners(t);
    partial = partial || state[t] == 1 || state[t] == 2;
  }
  if (!partial)
  {
    return;
  }
  TriangleEdgeStructure *edges = TriangleEdgeStructure::New();
  if (!edges || edges->Initialize(mesh) != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Cannot find the triangle neighbours to interpolate correspondences");
    if (edges)
    {
      edges->Release();
    }
    return;
  }
  // Every pass that goes on handles at least one triangle for good, so the
  // passes end.
  while (true)
  {
    int handled = 0;
    bool failed = false;
    for (int t = 0; t < numTriangles; ++t)
    {
      if (state[t] != 1 && state[t] != 2)
      {
        continue;
      }
      state[t] = knownCorners(t);
      if (state[t] == 2)
      {
        if (FindUnknownCorrespondenceInTriangle(mesh, *edges, t, points) == 0)
        {
          state[t] = 0;
          ++handled;
        }
        else
        {
          failed = true;
        }
      }
      else if (state[t] == 1)
      {
        failed = true;
      }
    }
    kvxMessageAtLineMacro(471, << "Handeled " << handled << "triangles");
    if (!failed || handled == 0)
    {
      break;
    }
  }
  edges->Release();
}

int InterpolateExtraCorrespondences::FindUnknownCorrespondenceInTriangle(
    TriangleMesh const &mesh, TriangleEdgeStructure const &edges, int const &t, Vector2 *points)
{
  int v[3];
  mesh.GetTriangleVerticiesInArray(t, v);
  int corner = 1;
  if (!points[v[0]].IsInitialized())
  {
    corner = 0;
  }
  else if (points[v[1]].IsInitialized())
  {
    corner = 2;
  }
  int const neighbor = edges.GetTriangleNeighborWithoutPoint(t, corner);
  if (neighbor < 0)
  {
    return 1;
  }
  int n[3];
  mesh.GetTriangleVerticiesInArray(neighbor, n);
  if (!points[n[0]].IsInitialized() || !points[n[1]].IsInitialized() ||
      !points[n[2]].IsInitialized())
  {
    return 1;
  }
  InterpolateCorrespondence(mesh, t, corner, neighbor, points);
  return 0;
}

void InterpolateExtraCorrespondences::InterpolateCorrespondence(TriangleMesh const &mesh,
                                                                int const &t, int const &corner,
                                                                int const &neighbor,
                                                                Vector2 *points)
{
  int v[3];
  mesh.GetTriangleVerticiesInArray(t, v);
  int n[3];
  mesh.GetTriangleVerticiesInArray(neighbor, n);
  // Barycentric coordinates may be negative: the map is extended.
  float w[3];
  mesh.GetTriangle(neighbor).GetBaryCoord(mesh.GetPoint(v[corner]), w);
  float x = 0.0f;
  float y = 0.0f;
  for (int k = 0; k < 3; ++k)
  {
    x += w[k] * points[n[k]].Getx();
    y += w[k] * points[n[k]].Gety();
  }
  points[v[corner]].Set2Vec(x, y);
}
} // namespace kvx
