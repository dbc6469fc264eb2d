#include "kvxFindCameraToFlatScreenWarp.h"

#include "kvxDenseMatrix.h"
#include "kvxErrorHelper.h"
#include "kvxFindProjection4x3ToPlane.h"
#include "kvxPinHoleProjection.h"
#include "kvxProjection4x3.h"
#include "kvxSingularValueDecomposition.h"
#include "kvxSmartPointer.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

namespace kvx
{
namespace
{
using dense::DenseMatrix;
using dense::Mat3;

// The nine singular values, largest first, four significant digits each.
std::string FormatSingularValues(dense::ConstMatrixView const &values)
{
  std::ostringstream os;
  os << std::setprecision(4);
  for (int i = 0; i < 9; ++i)
  {
    os << (i ? " " : "") << values[i];
  }
  return os.str();
}

// The points that both arrays define, as two 3 x N sets of columns
// (x, y, 1); none when the lengths differ.
int CollectCommonPoints(DataArray<Vector2> const *a, DataArray<Vector2> const *b,
                        DenseMatrix &pointsA, DenseMatrix &pointsB)
{
  if (!a || !b || a->GetNumElements() != b->GetNumElements() || !a->GetDataPointer() ||
      !b->GetDataPointer())
  {
    return 0;
  }
  int n = 0;
  for (unsigned int k = 0; k < a->GetNumElements(); ++k)
  {
    if ((*a)[k].IsInitialized() && (*b)[k].IsInitialized())
    {
      ++n;
    }
  }
  pointsA = DenseMatrix(3, n);
  pointsB = DenseMatrix(3, n);
  int i = 0;
  for (unsigned int k = 0; k < a->GetNumElements(); ++k)
  {
    if ((*a)[k].IsInitialized() && (*b)[k].IsInitialized())
    {
      pointsA(0, i) = (*a)[k].Getx();
      pointsA(1, i) = (*a)[k].Gety();
      pointsA(2, i) = 1.0;
      pointsB(0, i) = (*b)[k].Getx();
      pointsB(1, i) = (*b)[k].Gety();
      pointsB(2, i) = 1.0;
      ++i;
    }
  }
  return n;
}

// The homography that takes the source points onto the destination points
// (normalised direct linear transform, at least four pairs).
Mat3 EstimateHomography(DenseMatrix source, DenseMatrix destination)
{
  int const n = source.Cols();
  Mat3 const t = dense::ComputeNormalizingTransform(source.View());
  Mat3 const tPrime = dense::ComputeNormalizingTransform(destination.View());
  // Two rows of x' cross (H x) = 0 per pair.
  dense::Matrix<dense::Dynamic, 9> a(2 * n, 9);
  for (int k = 0; k < n; ++k)
  {
    double const x[3] = {source(0, k), source(1, k), source(2, k)};
    double const xp = destination(0, k);
    double const yp = destination(1, k);
    double const wp = destination(2, k);
    for (int c = 0; c < 3; ++c)
    {
      a(2 * k, 3 + c) = -wp * x[c];
      a(2 * k, 6 + c) = yp * x[c];
      a(2 * k + 1, c) = wp * x[c];
      a(2 * k + 1, 6 + c) = -xp * x[c];
    }
  }
  dense::SingularValueDecomposition<dense::Dynamic, 9> svd(a);
  kvxMessageMacro(<< "Singular values: " << FormatSingularValues(svd.Values()));
  double const ratio = svd.Values()[8] / svd.Values()[7];
  if (ratio > 0.05)
  {
    kvxWarningMacro(<< "Smallest singular value ratio s8/s7=" << ratio << " exceeds threshold!");
    kvxWarningMacro(<< "Singular values: " << FormatSingularValues(svd.Values()));
  }
  Mat3 h;
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      h(r, c) = svd.V()(3 * r + c, 8);
    }
  }
  return dense::Invert3x3(tPrime) * h * t;
}
} // namespace

FindCameraToFlatScreenWarp::~FindCameraToFlatScreenWarp()
{
  ReleaseTables();
}

void FindCameraToFlatScreenWarp::ReleaseTables()
{
  for (FlatScreenWarp *&w : m_Warps)
  {
    ReleaseCountedObject(w);
  }
  for (DataArray<Vector2> *&a : m_Correspondences)
  {
    ReleaseCountedObject(a);
  }
  m_Warps.clear();
  m_Correspondences.clear();
  m_CameraSpaceControlPoints.clear();
}

void FindCameraToFlatScreenWarp::SetNumCamerasAndNumSetsOfCorrespondences(int const &numCameras,
                                                                          int const &numSets)
{
  kvxMessageMacro(<< "Num Cameras: " << numCameras << ", Num Sets: " << numSets);
  ReleaseTables();
  if (numCameras < 0 || numSets < 0)
  {
    kvxErrorMacro(<< "Cannot fit " << numCameras << " cameras with " << numSets << " sets");
    m_NumCameras = -1;
    m_NumSets = -1;
    return;
  }
  m_NumCameras = numCameras;
  m_NumSets = numSets;
  m_CameraSpaceControlPoints.assign(static_cast<size_t>(numCameras), OrderedQuadrilateral());
  m_Correspondences.assign(static_cast<size_t>(numCameras) * static_cast<size_t>(numSets), nullptr);
  m_Warps.assign(static_cast<size_t>(numCameras), nullptr);
  for (FlatScreenWarp *&w : m_Warps)
  {
    w = FlatScreenWarp::New();
  }
}

void FindCameraToFlatScreenWarp::SetCameraSpaceControlPoints(int const &camera,
                                                             OrderedQuadrilateral const &corners)
{
  if (!IsCamera(camera))
  {
    kvxErrorMacro(<< "Camera " << camera << " is not one of the " << m_NumCameras << " cameras");
    return;
  }
  m_CameraSpaceControlPoints[static_cast<size_t>(camera)] = corners;
}

void FindCameraToFlatScreenWarp::GetCameraSpaceControlPoints(int const &camera,
                                                             OrderedQuadrilateral &corners) const
{
  if (!IsCamera(camera))
  {
    kvxErrorMacro(<< "Camera " << camera << " is not one of the " << m_NumCameras << " cameras");
    corners.Reset();
    return;
  }
  corners = m_CameraSpaceControlPoints[static_cast<size_t>(camera)];
}

int FindCameraToFlatScreenWarp::SetCameraSpaceControlPoints(int const &numCameras,
                                                            Data2D<Vector2, 1> *const *grids)
{
  if (numCameras < 0 || numCameras > m_NumCameras || (numCameras > 0 && !grids))
  {
    kvxErrorMacro(<< "Control points for " << numCameras << " cameras, but the fit has "
                  << m_NumCameras);
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "Control points do not match the cameras.");
  }
  // Every grid is checked before any is stored.
  for (int i = 0; i < numCameras; ++i)
  {
    Data2D<Vector2, 1> const *g = grids[i];
    if (!g || g->GetWidth() != 2 || !g->GetDataPointer())
    {
      return ErrorHelper::ErrorWithCustomMessage(
          KVX_INVALID_PARAMETERS,
          "You must have 2 control points in the horizontal direction for a flat screen ");
    }
    if (g->GetHeight() != 2 || g->GetNumElements() < 4)
    {
      return ErrorHelper::ErrorWithCustomMessage(
          KVX_INVALID_PARAMETERS,
          "You must have 2 control points in the vertical direction for a flat screen ");
    }
  }
  for (int i = 0; i < numCameras; ++i)
  {
    Vector2 const *p = grids[i]->GetDataPointer();
    m_CameraSpaceControlPoints[static_cast<size_t>(i)] =
        OrderedQuadrilateral(p[0], p[1], p[2], p[3]);
  }
  return KVX_SUCCESS;
}

void FindCameraToFlatScreenWarp::SetCameraSpaceCorrespondences(int const &camera, int const &set,
                                                               DataArray<Vector2> *points)
{
  if (!IsCamera(camera) || set < 0 || set >= m_NumSets)
  {
    kvxErrorMacro(<< "No correspondence set " << set << " of camera " << camera << " among "
                  << m_NumCameras << " cameras and " << m_NumSets << " sets");
    return;
  }
  SetCountedObject(m_Correspondences[static_cast<size_t>(camera) * m_NumSets + set], points);
}

FindCameraToFlatScreenWarp::FlatScreenWarp *
FindCameraToFlatScreenWarp::GetFlatScreenWarp(int const &camera) const
{
  return IsCamera(camera) ? m_Warps[static_cast<size_t>(camera)] : nullptr;
}

DataArray<unsigned int> *FindCameraToFlatScreenWarp::GetSetSizes(unsigned int const &numCameras,
                                                                 unsigned int const &numSets,
                                                                 DataArray<Vector2> *const *table)
{
  DataArray<unsigned int> *sizes = DataArray<unsigned int>::New();
  if (!sizes)
  {
    kvxErrorMacro(<< "Unable to allocate the set sizes");
    return nullptr;
  }
  sizes->SetNumElements(numSets);
  if (sizes->Allocate() != KVX_SUCCESS)
  {
    sizes->Release();
    return nullptr;
  }
  sizes->Fill(std::numeric_limits<unsigned int>::max());
  for (unsigned int s = 0; s < numSets; ++s)
  {
    for (unsigned int c = 0; c < numCameras; ++c)
    {
      DataArray<Vector2> const *a = table ? table[c * numSets + s] : nullptr;
      if (!a)
      {
        continue;
      }
      unsigned int &size = (*sizes)[s];
      if (size == std::numeric_limits<unsigned int>::max())
      {
        size = a->GetNumElements();
      }
      else if (size != a->GetNumElements())
      {
        sizes->Release();
        return nullptr;
      }
    }
  }
  return sizes;
}

DataArray<Vector2> **FindCameraToFlatScreenWarp::FlattenCorrespondences(
    unsigned int const &numCameras, unsigned int const &numSets, DataArray<Vector2> *const *table)
{
  DataArray<unsigned int> *sizes = GetSetSizes(numCameras, numSets, table);
  if (!sizes)
  {
    kvxErrorMacro(<< "Correspondence arrays of one set differ in length between cameras");
    return nullptr;
  }
  // A set that no camera has contributes no points.
  uint64_t total = 0;
  for (unsigned int s = 0; s < numSets; ++s)
  {
    if ((*sizes)[s] != std::numeric_limits<unsigned int>::max())
    {
      total += (*sizes)[s];
    }
  }
  if (total > std::numeric_limits<unsigned int>::max())
  {
    kvxErrorMacro(<< "Too many correspondences to flatten: " << total);
    sizes->Release();
    return nullptr;
  }
  DataArray<Vector2> **out = new (std::nothrow) DataArray<Vector2> *[numCameras]();
  bool ok = out != nullptr;
  for (unsigned int c = 0; ok && c < numCameras; ++c)
  {
    out[c] = DataArray<Vector2>::New();
    if (!out[c])
    {
      ok = false;
      break;
    }
    out[c]->SetNumElements(static_cast<unsigned int>(total));
    if (out[c]->Allocate() != KVX_SUCCESS)
    {
      ok = false;
      break;
    }
    Vector2 *p = out[c]->GetDataPointer();
    for (unsigned int s = 0; s < numSets; ++s)
    {
      unsigned int const size = (*sizes)[s];
      if (size == std::numeric_limits<unsigned int>::max())
      {
        continue;
      }
      DataArray<Vector2> const *a = table[c * numSets + s];
      for (unsigned int k = 0; k < size; ++k)
      {
        *p++ = a ? (*a)[k] : Vector2();
      }
    }
  }
  sizes->Release();
  if (!ok)
  {
    kvxErrorMacro(<< "Unable to allocate the flattened correspondences");
    if (out)
    {
      for (unsigned int c = 0; c < numCameras; ++c)
      {
        ReleaseCountedObject(out[c]);
      }
      delete[] out;
    }
    return nullptr;
  }
  return out;
}

int FindCameraToFlatScreenWarp::FindWarpForSingleCamera(OrderedQuadrilateral const &corners,
                                                        FlatScreenWarp *warp)
{
  return FitWarpToCorners(m_Param, corners, warp);
}

int FindCameraToFlatScreenWarp::FitWarpToCorners(FlatScreenParameters const &screen,
                                                 OrderedQuadrilateral const &corners,
                                                 FlatScreenWarp *warp)
{
  if (!warp)
  {
    kvxErrorMacro(<< "No warp to fit");
    return KVX_INVALID_PARAMETERS;
  }
  auto world = MakeNew<DataArray<Vector3>>();
  auto camera = MakeNew<DataArray<Vector2>>();
  auto fit = MakeNew<FindProjection4x3ToPlane>();
  auto pinHole = MakeNew<PinHoleProjection>();
  if (!world || !camera || !fit || !pinHole)
  {
    kvxErrorMacro(<< "Unable to allocate the fit of a flat-screen warp");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  world->SetNumElements(4);
  camera->SetNumElements(4);
  if (int const err = world->Allocate())
  {
    return err;
  }
  if (int const err = camera->Allocate())
  {
    return err;
  }
  // The screen corner of each quadrilateral corner.
  double const xs[4] = {screen.MinX, screen.MaxX, screen.MinX, screen.MaxX};
  double const ys[4] = {screen.MinY, screen.MinY, screen.MaxY, screen.MaxY};
  for (int j = 0; j < 4; ++j)
  {
    double const x = ((xs[j] - screen.MinX) / (screen.MaxX - screen.MinX) - 0.5) * screen.Width;
    double const y = ((ys[j] - screen.MinY) / (screen.MaxY - screen.MinY) - 0.5) * screen.Height;
    (*world)[j] = Vector3(x, y, screen.Z * screen.Width);
    (*camera)[j] = corners.GetPoint(j);
  }
  fit->SetCameraPoints(camera);
  fit->SetWorldPoints(world);
  if (int const err = fit->Update())
  {
    return err;
  }
  warp->SetScreenParameters(screen);
  warp->SetPinHoleProjection(pinHole);
  pinHole->ShallowCopy(*fit->GetProjection4x3());
  return KVX_SUCCESS;
}

int FindCameraToFlatScreenWarp::Update()
{
  if (int const err = CheckParameters())
  {
    return err;
  }
  if (m_NumCameras <= 0 || m_NumSets < 0)
  {
    kvxErrorMacro(<< "No cameras to fit: call SetNumCamerasAndNumSetsOfCorrespondences first");
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "Number of cameras not set.");
  }
  unsigned int const numCameras = static_cast<unsigned int>(m_NumCameras);

  // The sets become one set per camera.
  DataArray<Vector2> **flat = FlattenCorrespondences(
      numCameras, static_cast<unsigned int>(m_NumSets), m_Correspondences.data());
  if (!flat)
  {
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS, "Correspondence sets differ in length between cameras.");
  }
  for (DataArray<Vector2> *&a : m_Correspondences)
  {
    ReleaseCountedObject(a);
  }
  m_Correspondences.assign(flat, flat + numCameras);
  delete[] flat;
  m_NumSets = 1;

  // Pairwise homographies H(a->b) of cameras sharing at least four points,
  // then the shortest chains between all others.
  size_t const n = numCameras;
  std::vector<Mat3> h(n * n);
  std::vector<int> hops(n * n, Unlinked);
  for (size_t c = 0; c < n; ++c)
  {
    h[c * n + c] = Mat3::Identity();
    hops[c * n + c] = 0;
  }
  for (size_t a = 0; a < n; ++a)
  {
    for (size_t b = a + 1; b < n; ++b)
    {
      kvxMessageMacro(<< "Solving pairwise " << a << "-" << b << " homography.");
      DenseMatrix pointsA;
      DenseMatrix pointsB;
      if (CollectCommonPoints(m_Correspondences[a], m_Correspondences[b], pointsA, pointsB) < 4)
      {
        continue;
      }
      h[a * n + b] = EstimateHomography(std::move(pointsA), std::move(pointsB));
      h[b * n + a] = dense::Invert3x3(h[a * n + b]);
      hops[a * n + b] = 1;
      hops[b * n + a] = 1;
    }
  }
  for (size_t k = 0; k < n; ++k)
  {
    for (size_t r = 0; r < n; ++r)
    {
      for (size_t c = 0; c < n; ++c)
      {
        int const chained = hops[r * n + k] + hops[k * n + c];
        if (chained < hops[r * n + c])
        {
          hops[r * n + c] = chained;
          h[r * n + c] = h[k * n + c] * h[r * n + k];
        }
      }
    }
  }

  // Every camera's corners become the mean of all linked cameras' corners
  // mapped into it.
  std::vector<OrderedQuadrilateral> consensus(n);
  for (size_t t = 0; t < n; ++t)
  {
    double sumX[4] = {};
    double sumY[4] = {};
    int count[4] = {};
    for (size_t k = 0; k < n; ++k)
    {
      if (hops[k * n + t] >= Unlinked)
      {
        continue;
      }
      Mat3 const &m = h[k * n + t];
      for (int j = 0; j < 4; ++j)
      {
        Vector2 const &p = m_CameraSpaceControlPoints[k].GetPoint(j);
        if (!p.IsInitialized())
        {
          continue;
        }
        double const x = p.Getx();
        double const y = p.Gety();
        double const px = m(0, 0) * x + m(0, 1) * y + m(0, 2);
        double const py = m(1, 0) * x + m(1, 1) * y + m(1, 2);
        double const pz = m(2, 0) * x + m(2, 1) * y + m(2, 2);
        sumX[j] += px / pz;
        sumY[j] += py / pz;
        ++count[j];
      }
    }
    for (int j = 0; j < 4; ++j)
    {
      if (count[j] > 0)
      {
        consensus[t].SetPoint(j, Vector2(static_cast<float>(sumX[j] / count[j]),
                                         static_cast<float>(sumY[j] / count[j])));
      }
    }
  }
  m_CameraSpaceControlPoints = consensus;

  for (size_t c = 0; c < n; ++c)
  {
    if (!m_CameraSpaceControlPoints[c].IsInitialized())
    {
      continue;
    }
    if (int const err = FindWarpForSingleCamera(m_CameraSpaceControlPoints[c], m_Warps[c]))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
