#include "kvxFindCameraToCaveScreenWarp.h"

#include "kvxSmartPointer.h"

#include <cmath>

namespace kvx
{
namespace
{
// Grid nodes are numbered row x 4 + column.
constexpr int NodeColumns = 4;
constexpr int NodeRows = 5;

SmartPointer<DataArray<Vector2>> MakePairs(std::vector<std::pair<int, int>> const &pairs)
{
  auto a = MakeNew<DataArray<Vector2>>();
  if (!a)
  {
    return a;
  }
  a->SetNumElements(static_cast<unsigned>(pairs.size()));
  if (a->Allocate() != KVX_SUCCESS)
  {
    return {};
  }
  for (size_t k = 0; k < pairs.size(); ++k)
  {
    (*a)[k] = Vector2(static_cast<float>(pairs[k].first), static_cast<float>(pairs[k].second));
  }
  return a;
}
} // namespace

FindCameraToCaveScreenWarp::~FindCameraToCaveScreenWarp()
{
  ReleaseTables();
  ReleaseCountedObject(m_XConstraints);
  ReleaseCountedObject(m_YConstraints);
  ReleaseCountedObject(m_ZConstraints);
  ReleaseCountedObject(m_ScreenGrid);
  ReleaseCountedObject(m_WorldPoints);
}

void FindCameraToCaveScreenWarp::ReleaseTables()
{
  for (DataArray<Vector2> *&a : m_CameraGridPoints)
  {
    ReleaseCountedObject(a);
  }
  for (DataArray<int> *&a : m_ActiveSections)
  {
    ReleaseCountedObject(a);
  }
  for (CameraToCaveScreenWarp *&w : m_Warps)
  {
    ReleaseCountedObject(w);
  }
  for (FindProjectionParameters *&s : m_ProjectionSolvers)
  {
    ReleaseCountedObject(s);
  }
  m_CameraGridPoints.clear();
  m_ActiveSections.clear();
  m_WallsSeen.clear();
  m_Warps.clear();
  m_ProjectionSolvers.clear();
  m_CameraWidths.clear();
  m_CameraHeights.clear();
}

void FindCameraToCaveScreenWarp::Initialize()
{
  ReleaseTables();
  if (m_NumCamera < 0)
  {
    kvxErrorMacro(<< "Set the number of cameras before initialising the cave fit");
    return;
  }
  size_t const n = static_cast<size_t>(m_NumCamera);
  m_CameraGridPoints.assign(n, nullptr);
  m_ActiveSections.assign(n, nullptr);
  m_WallsSeen.assign(n, std::array<unsigned char, 6>{});
  m_Warps.assign(n, nullptr);
  m_ProjectionSolvers.assign(n, nullptr);
  m_CameraWidths.assign(n, -1);
  m_CameraHeights.assign(n, -1);
  MakeCaveScreen();
  for (DataArray<Vector2> *&points : m_CameraGridPoints)
  {
    points = DataArray<Vector2>::New();
    if (!points)
    {
      kvxErrorMacro(<< "Unable to allocate the camera grid points");
      continue;
    }
    points->SetNumElements(NodeColumns * NodeRows);
    points->Allocate();
  }
}

void FindCameraToCaveScreenWarp::MakeCaveScreen()
{
  ReleaseCountedObject(m_ScreenGrid);
  ReleaseCountedObject(m_XConstraints);
  ReleaseCountedObject(m_YConstraints);
  ReleaseCountedObject(m_WorldPoints);
  float const h = m_Height;
  float const w = m_Width;
  float const d = m_Depth;

  auto xs = MakeNew<DataArray<float>>();
  auto ys = MakeNew<DataArray<float>>();
  m_ScreenGrid = NonUniformRectilinearGrid::New();
  m_WorldPoints = DataArray<Vector3>::New();
  if (!xs || !ys || !m_ScreenGrid || !m_WorldPoints)
  {
    kvxErrorMacro(<< "Unable to allocate the cave screen");
    return;
  }
  xs->SetNumElements(NodeColumns);
  ys->SetNumElements(NodeRows);
  m_WorldPoints->SetNumElements(NodeColumns * NodeRows);
  if (xs->Allocate() != KVX_SUCCESS || ys->Allocate() != KVX_SUCCESS ||
      m_WorldPoints->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  // The unfolded cube: the side walls left and right of the front, the top
  // above it, the bottom and then the back below it.
  float const x[NodeColumns] = {-d, 0.0f, w, w + d};
  float const y[NodeRows] = {-d, 0.0f, h, h + d, 2.0f * h + d};
  std::copy_n(x, NodeColumns, xs->GetDataPointer());
  std::copy_n(y, NodeRows, ys->GetDataPointer());
  m_ScreenGrid->SetXCoord(xs);
  m_ScreenGrid->SetYCoord(ys);

  // Walls that share an edge share a column of their homographies.
  SetCountedObject(m_XConstraints, MakePairs({{4, 7}, {4, 1}, {10, 7}, {10, 1}}).Get());
  SetCountedObject(m_YConstraints, MakePairs({{4, 3}, {4, 5}, {10, 3}, {10, 5}, {3, 5}}).Get());

  // The front wall in z = 0 from x 0 to width and y 0 down to -height; the
  // side walls and the floor reach towards +z.
  double const radians = 0.017453292;
  double const a = m_WallAngleLeftFront * radians;
  double const b = m_WallAngleFrontRight * radians;
  m_WorldPoints->Fill(Vector3());
  auto node = [&](int i, int j) -> Vector3 & { return (*m_WorldPoints)[j * NodeColumns + i]; };
  node(0, 1) = Vector3(-d * std::cos(a), 0.0, d * std::sin(a));
  node(0, 2) = Vector3(-d * std::cos(a), -h, d * std::sin(a));
  node(1, 1) = Vector3(0.0, 0.0, 0.0);
  node(1, 2) = Vector3(0.0, -h, 0.0);
  node(2, 1) = Vector3(w, 0.0, 0.0);
  node(2, 2) = Vector3(w, -h, 0.0);
  node(3, 1) = Vector3(w + d * std::cos(b), 0.0, d * std::sin(b));
  node(3, 2) = Vector3(w + d * std::cos(b), -h, d * std::sin(b));
  node(1, 3) = Vector3(0.0, -h, d);
  node(2, 3) = Vector3(w, -h, d);
}

void FindCameraToCaveScreenWarp::SetCameraSize(int const &camera, int const &width,
                                               int const &height)
{
  if (!IsCamera(camera))
  {
    kvxErrorMacro(<< "Camera " << camera << " is not one of the " << m_CameraGridPoints.size()
                  << " cameras");
    return;
  }
  m_CameraWidths[static_cast<size_t>(camera)] = width;
  m_CameraHeights[static_cast<size_t>(camera)] = height;
}

void FindCameraToCaveScreenWarp::SetCameraCoordinates(int const &camera, CaveWallType const &wall,
                                                      OrderedQuadrilateral const &corners)
{
  if (!IsCamera(camera) || !m_CameraGridPoints[static_cast<size_t>(camera)] ||
      !CameraToCaveScreenWarp::IsValidWall(wall))
  {
    kvxErrorMacro(<< "No wall " << static_cast<int>(wall) << " of camera " << camera << " among "
                  << m_CameraGridPoints.size() << " cameras");
    return;
  }
  DataArray<Vector2> &points = *m_CameraGridPoints[static_cast<size_t>(camera)];
  int const i = static_cast<int>(wall) % 3;
  int const j = static_cast<int>(wall) / 3;
  int const nodes[4] = {j * NodeColumns + i, j * NodeColumns + i + 1, (j + 1) * NodeColumns + i,
                        (j + 1) * NodeColumns + i + 1};
  for (int k = 0; k < 4; ++k)
  {
    Vector2 const &corner = corners.GetPoint(k);
    Vector2 &node = points[nodes[k]];
    // A corner the camera did not see changes nothing.
    if (!corner.IsInitialized())
    {
      continue;
    }
    if (!node.IsInitialized())
    {
      node = corner;
    }
    else if (wall != CaveParameters::CAVE_BOTTOM)
    {
      // A node of several walls: the running mean of the views given.
      node = (node + corner) * 0.5f;
    }
  }
  m_WallsSeen[static_cast<size_t>(camera)][static_cast<size_t>(GetCaveWallIndex(wall))] = 1;
}

void FindCameraToCaveScreenWarp::SetCameraActiveSections()
{
  for (size_t c = 0; c < m_ActiveSections.size(); ++c)
  {
    ReleaseCountedObject(m_ActiveSections[c]);
    DataArray<int> *active = DataArray<int>::New();
    if (!active)
    {
      kvxErrorMacro(<< "Unable to allocate the sections of camera " << c);
      continue;
    }
    active->SetNumElements(static_cast<unsigned>(GetNumActive(static_cast<int>(c))));
    if (active->Allocate() != KVX_SUCCESS)
    {
      active->Release();
      continue;
    }
    unsigned k = 0;
    for (int index = 0; index < 6; ++index)
    {
      if (m_WallsSeen[c][static_cast<size_t>(index)])
      {
        (*active)[k++] = GetCaveWall(index);
      }
    }
    m_ActiveSections[c] = active;
  }
}

int FindCameraToCaveScreenWarp::GetNumActive(int const &camera) const
{
  int n = 0;
  for (unsigned char seen : m_WallsSeen[static_cast<size_t>(camera)])
  {
    n += seen ? 1 : 0;
  }
  return n;
}

int FindCameraToCaveScreenWarp::Update()
{
  SetCameraActiveSections();
  for (size_t c = 0; c < m_Warps.size(); ++c)
  {
    // A caller that keeps an earlier warp holds its own reference.
    ReleaseCountedObject(m_Warps[c]);
    ReleaseCountedObject(m_ProjectionSolvers[c]);
    m_Warps[c] = CameraToCaveScreenWarp::New();
    m_ProjectionSolvers[c] = FindProjectionParameters::New();
    if (!m_Warps[c] || !m_ProjectionSolvers[c])
    {
      kvxErrorMacro(<< "Unable to allocate the warp of camera " << c);
      continue;
    }
    FindInitialGuess(static_cast<int>(c), m_Warps[c], m_ProjectionSolvers[c]);
  }
  return KVX_SUCCESS;
}

void FindCameraToCaveScreenWarp::FindInitialGuess(int const &camera, CameraToCaveScreenWarp *warp,
                                                  FindProjectionParameters *solver)
{
  size_t const c = static_cast<size_t>(camera);
  warp->SetScreenSpaceCoordinates(m_ScreenGrid);
  warp->SetCameraCoordinates(m_CameraGridPoints[c]);
  warp->SetActiveSections(m_ActiveSections[c]);
  warp->SetXConstraints(m_XConstraints);
  warp->SetYConstraints(m_YConstraints);
  warp->SetZConstraints(m_ZConstraints);
  // The warp reports its own failures.
  warp->FindSectionWarpsFromBothCoordinateSets(m_CameraWidths[c], m_CameraHeights[c]);
  warp->Initialize();
  warp->SetCameraSpaceEpsilon(10.0f);
  if (m_UseProjectionSolver)
  {
    solver->SetWorldPoints(m_WorldPoints);
    solver->SetCameraPoints(m_CameraGridPoints[c]);
    solver->Update();
    warp->SetProjectionSolver(solver);
  }
}

CameraToCaveScreenWarp *FindCameraToCaveScreenWarp::GetWarp(int const &camera) const
{
  return IsCamera(camera) ? m_Warps[static_cast<size_t>(camera)] : nullptr;
}

DataArray<Vector2> *FindCameraToCaveScreenWarp::GetCameraGridPoints(int const &camera) const
{
  return IsCamera(camera) ? m_CameraGridPoints[static_cast<size_t>(camera)] : nullptr;
}

void FindCameraToCaveScreenWarp::GetScreenSpaceRect(Rectangle &rect) const
{
  if (!m_ScreenGrid || !m_ScreenGrid->GetXCoord() || !m_ScreenGrid->GetYCoord())
  {
    kvxErrorMacro(<< "The cave screen is not made yet");
    return;
  }
  rect.Init(m_ScreenGrid->GetPointx(0), m_ScreenGrid->GetPointy(0), m_ScreenGrid->GetLastPointx(),
            m_ScreenGrid->GetLastPointy());
}

FindCameraToCaveScreenWarp::CaveWallType FindCameraToCaveScreenWarp::GetCaveWall(int const &index)
{
  return CaveParameters::GetCaveWall(index);
}

int FindCameraToCaveScreenWarp::GetCaveWallIndex(CaveWallType const &wall)
{
  return CaveParameters::GetCaveWallIndex(wall);
}

int FindCameraToCaveScreenWarp::GetProjectorNumOfSpecialOrderedWall(int const &index,
                                                                    CaveParameters &cave)
{
  bool used[6];
  cave.GetOrderedActiveWalls(used);
  int walls = 0;
  for (int k = 0; k < index && k < 6; ++k)
  {
    walls += used[k] ? 1 : 0;
  }
  return cave.NumProjectorPerWall * walls;
}

int FindCameraToCaveScreenWarp::ArbitraryMatrixGuess(GeneralizedMatrixKeystoneWarp **warps,
                                                     int const &n, int **index)
{
  return CameraToCaveScreenWarp::JointMatrixGuess(warps, n, index, false);
}

int FindCameraToCaveScreenWarp::ArbitraryMatrixGuessV(GeneralizedMatrixKeystoneWarp **warps,
                                                      int const &n, int **index)
{
  return CameraToCaveScreenWarp::JointMatrixGuess(warps, n, index, true);
}
} // namespace kvx
