// The articulated column solver of kvx::FindMultiCameraToScreenTransform:
// projector column ranges, fake columns made through camera-to-camera
// homographies, flap coverage, a sectioned warp from one camera's columns
// and the older distance-transform camera weights.
#include "kvxFindMultiCameraToScreenTransform.h"

#include "kvxCameraToArticulatedScreenWarp.h"
#include "kvxConnectivityGraph.h"
#include "kvxDebugDraw.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxFindDisplayRegion.h"
#include "kvxFindKeystoneParameters.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxImageWriter.h"
#include "kvxManhattanDistance.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxStack.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// The solver's lines keep the source name and line numbers they are known by.
#define kvxColumnLog(kind, sink, line, x)                                                          \
  kvxLogLineAtMacro(kind, sink, "kvxFindMultiCameraToScreenTransform", line, x)
#define kvxColumnMessage(line, x)                                                                  \
  kvxColumnLog("Message:", ::kvx::OutputWindowReportMessage, line, x)
#define kvxColumnError(line, x) kvxColumnLog("ERROR:", ::kvx::OutputWindowError, line, x)

namespace kvx
{
namespace
{
bool IsDefined(Vector2 const &p)
{
  return !(p.Getx() == -5.0f && p.Gety() == -5.0f);
}

int Columns(Data2D<Vector2, 1> const *grid)
{
  return grid ? grid->GetWidth() : 0;
}

// Point (column, row) of a grid; (-5, -5) outside it.
Vector2 PointOf(Data2D<Vector2, 1> const *grid, int const &column, int const &row)
{
  if (!grid || !grid->GetDataPointer() || column < 0 || row < 0 || column >= grid->GetWidth() ||
      row >= grid->GetHeight())
  {
    return Vector2(-5, -5);
  }
  return *grid->GetPixel(column, row);
}

bool SeesColumn(Data2D<Vector2, 1> const *grid, int const &column)
{
  return IsDefined(PointOf(grid, column, 0)) && IsDefined(PointOf(grid, column, 1));
}

// Positive on the larger-x side of a column that runs down the picture.
double SideValue(Data2D<Vector2, 1> const *grid, int const &column, Vector2 const &s)
{
  Vector2 const p0 = PointOf(grid, column, 0);
  Vector2 const p1 = PointOf(grid, column, 1);
  return double(p1.Gety() - p0.Gety()) * double(s.Getx() - p0.Getx()) -
         double(s.Gety() - p0.Gety()) * double(p1.Getx() - p0.Getx());
}

// The inner side of a column bounding flap f: column f has the flap on its
// left-to-right normal, column f + 1 on the opposite one.
struct HalfPlane
{
  Vector2 Origin;
  double Nx, Ny;
  bool Inside(Vector2 const &s) const
  {
    return Nx * double(s.Getx() - Origin.Getx()) + Ny * double(s.Gety() - Origin.Gety()) > 0.0;
  }
};

void AddHalfPlanes(Data2D<Vector2, 1> const *grid, int const &flap, std::vector<HalfPlane> &out)
{
  for (int k = 0; k < 2; ++k)
  {
    int const column = flap + k;
    if (!SeesColumn(grid, column))
    {
      continue;
    }
    Vector2 const bottom = PointOf(grid, column, 1);
    Vector2 const top = PointOf(grid, column, 0);
    double const vx = double(top.Getx()) - bottom.Getx();
    double const vy = double(top.Gety()) - bottom.Gety();
    out.push_back(k == 0 ? HalfPlane{bottom, -vy, vx} : HalfPlane{bottom, vy, -vx});
  }
}

bool InsideAll(std::vector<HalfPlane> const &planes, Vector2 const &s)
{
  return std::all_of(planes.begin(), planes.end(), [&](HalfPlane const &h) { return h.Inside(s); });
}

// The projector in a slot; -1 for a slot the graph does not hold.
int ProjectorOfSlot(ConnectivityGraph const *graph, int const &slot)
{
  return graph && slot >= 0 && slot < graph->GetNumDisplay() ? graph->SlotIdToProjectorId(slot)
                                                             : -1;
}
} // namespace

void FindMultiCameraToScreenTransform::SetCameraSpaceControlPoints(int const &camera,
                                                                   ControlPointGrid *grid)
{
  if (camera < 0 || size_t(camera) >= m_CameraSpaceControlPoints.size())
  {
    kvxErrorMacro(<< "No camera " << camera << " among the " << m_CameraSpaceControlPoints.size());
    return;
  }
  SetCountedObject(m_CameraSpaceControlPoints[size_t(camera)], grid);
}

bool FindMultiCameraToScreenTransform::DoesProjectorSeePoint(int const &projector,
                                                             Vector2 const &input) const
{
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  return data && data->GetInputSpaceRange().IsInRange(input);
}

bool FindMultiCameraToScreenTransform::DoesCameraSeeProjector(int const &camera,
                                                              int const &projector) const
{
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  return data && data->GetBrightImage(camera) != nullptr;
}

void FindMultiCameraToScreenTransform::FirstPassFindSlotsThatCoverFlap(
    int const &numFlaps, ConnectivityGraph const *graph, bool *flapSlot) const
{
  int const count = std::max(m_NumProjector, 0);
  std::fill_n(flapSlot, size_t(std::max(numFlaps, 0)) * size_t(count), false);
  for (int f = 0; f < numFlaps; ++f)
  {
    int first = -1;
    int last = -1;
    Vector2 const corners[4] = {
        PointOf(m_InputSpaceControlPoints, f, 0), PointOf(m_InputSpaceControlPoints, f, 1),
        PointOf(m_InputSpaceControlPoints, f + 1, 0), PointOf(m_InputSpaceControlPoints, f + 1, 1)};
    for (int s = 0; s < count; ++s)
    {
      int const p = ProjectorOfSlot(graph, s);
      bool const covers = std::any_of(corners, corners + 4,
                                      [&](Vector2 const &c)
                                      { return IsDefined(c) && DoesProjectorSeePoint(p, c); });
      if (!covers)
      {
        continue;
      }
      if (first < 0)
      {
        first = s;
      }
      if (s > last)
      {
        last = s;
        // Slots between two covering ones cover the flap too.
        std::fill(flapSlot + size_t(f) * count + first, flapSlot + size_t(f) * count + s + 1, true);
      }
    }
  }
}

void FindMultiCameraToScreenTransform::FindLeftCenterRightCamerasOnFlaps(
    int const &numFlaps, bool *columnSeen, bool *centreCamera, ConnectivityGraph const *graph,
    bool const *flapSlot)
{
  int const cameras = std::max(m_NumCamera, 0);
  int const flaps = std::max(numFlaps, 0);
  int const count = std::max(m_NumProjector, 0);
  std::fill_n(centreCamera, size_t(flaps) * cameras, false);
  std::fill_n(columnSeen, size_t(flaps + 1) * cameras, false);
  std::vector<bool> seesSome(size_t(cameras), false);
  int const columns = std::min(Columns(GetCameraSpaceControlPoints(0)), flaps + 1);
  for (int j = 0; j < columns; ++j)
  {
    for (int c = 0; c < cameras; ++c)
    {
      if (SeesColumn(GetCameraSpaceControlPoints(c), j))
      {
        columnSeen[size_t(j) * cameras + c] = true;
        seesSome[size_t(c)] = true;
      }
    }
  }
  for (int c = 0; c < cameras; ++c)
  {
    if (seesSome[size_t(c)])
    {
      continue;
    }
    for (int s = 0; s < count; ++s)
    {
      if (!graph || !graph->DoesCameraSeeProjectorSlot(c, s))
      {
        continue;
      }
      for (int f = 0; f < flaps; ++f)
      {
        if (flapSlot[size_t(f) * count + s])
        {
          centreCamera[size_t(f) * cameras + c] = true;
        }
      }
    }
  }
}

void FindMultiCameraToScreenTransform::GetColumnRangeProjectorFills(int const &projector,
                                                                    bool const *columnSeen,
                                                                    int &first, int &last)
{
  int const width = Columns(m_InputSpaceControlPoints);
  int const cameras = std::max(m_NumCamera, 0);
  // The table holds as many rows as camera 0's grid has columns.
  int const rows = Columns(GetCameraSpaceControlPoints(0));
  int lo = width + 1;
  int hi = -1;
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  for (int c = 0; data && c < cameras; ++c)
  {
    if (unsigned(c) >= data->GetNumCameraSpaceCorrespondences() ||
        !data->AreCameraCorrespondencesSetForCamera(c))
    {
      continue;
    }
    ControlPointGrid const *grid = GetCameraSpaceControlPoints(c);
    int const columns = Columns(grid);
    int e = columns + 1;
    int z = -1;
    for (int j = 0; j < std::min(columns, rows); ++j)
    {
      if (columnSeen[size_t(j) * cameras + c])
      {
        e = std::min(e, j);
        z = std::max(z, j);
      }
    }
    lo = std::min(lo, z);
    hi = std::max(hi, e);
    if (e >= lo && z <= hi)
    {
      continue;
    }
    DataArray<Vector2> const *spots = data->GetCameraSpaceCorrespondences(c);
    for (unsigned k = 0; k < spots->GetNumElements(); ++k)
    {
      Vector2 const &s = (*spots)[k];
      // The first column with the spot on its smaller-x side.
      for (int l = e; l < lo; ++l)
      {
        if (SideValue(grid, l, s) < 1.0)
        {
          lo = l;
          break;
        }
      }
      // The last column with the spot on its larger-x side.
      int const from = hi + 1;
      for (int l = from; l <= z; ++l)
      {
        if (SideValue(grid, l, s) > 1.0)
        {
          hi = l;
        }
      }
    }
  }
  first = lo > 0 ? lo - 1 : lo;
  last = hi < width - 1 ? hi + 1 : hi;
}

int FindMultiCameraToScreenTransform::EndOfProjectorProblems(ConnectivityGraph const *graph,
                                                             bool const *columnSeen,
                                                             bool const *flapSlot)
{
  int const cameras = std::max(m_NumCamera, 0);
  int const columns = Columns(GetCameraSpaceControlPoints(0));
  for (int s = 0; s < m_NumProjector; ++s)
  {
    int const p = ProjectorOfSlot(graph, s);
    int first = 0;
    int last = 0;
    GetColumnRangeProjectorFills(p, columnSeen, first, last);
    kvxColumnMessage(2101, << "slot: " << s << ": over-range" << first << " " << last);
    // A range outside the grid has no column to make.
    if (first < 0 || last < 0 || first >= columns || last >= columns)
    {
      kvxColumnError(2147, << "Could not fix Problem Slot");
      return KVX_FAILURE;
    }
    bool startProblem = true;
    bool endProblem = true;
    for (int c = 0; c < cameras; ++c)
    {
      if (graph->DoesCameraSeeProjectorSlot(c, s))
      {
        startProblem = startProblem && !columnSeen[size_t(first) * cameras + c];
        endProblem = endProblem && !columnSeen[size_t(last) * cameras + c];
      }
    }
    kvxColumnMessage(2120, << "slot: " << s << ": problems?" << (startProblem ? 1 : 0) << " "
                           << (endProblem ? 1 : 0));
    if (startProblem)
    {
      DealWithEndOfProjectorProblem(first, startProblem, s, first, columnSeen, graph, flapSlot);
    }
    if (endProblem)
    {
      DealWithEndOfProjectorProblem(last, endProblem, s, last - 1, columnSeen, graph, flapSlot);
    }
    if (startProblem || endProblem)
    {
      kvxColumnError(2147, << "Could not fix Problem Slot");
      return KVX_FAILURE;
    }
  }
  return KVX_SUCCESS;
}

void FindMultiCameraToScreenTransform::DealWithEndOfProjectorProblem(
    int const &column, bool &problem, int const &slot, int const &flap, bool const *columnSeen,
    ConnectivityGraph const *graph, bool const *flapSlot)
{
  int const cameras = std::max(m_NumCamera, 0);
  int const flaps = Columns(GetCameraSpaceControlPoints(0)) - 1;
  // The flap beside an end column may lie outside the screen.
  if (flap < 0 || flap >= flaps || column < 0 || column > flaps)
  {
    return;
  }
  for (int t = 0; t < cameras && problem; ++t)
  {
    if (!graph->DoesCameraSeeProjectorSlot(t, slot))
    {
      continue;
    }
    int a = FindIntermediateCamera(columnSeen + size_t(column) * cameras, t, graph,
                                   flapSlot + size_t(flap) * std::max(m_NumProjector, 0));
    kvxColumnMessage(2176, << " From " << a << "to " << t);
    if (a < 0)
    {
      continue;
    }
    // Without a homography this camera cannot get the column; try the next.
    problem = !MakeFakeColumn(t, a, flap, column, graph);
  }
}

void FindMultiCameraToScreenTransform::DealWithProblemColumn(
    int const &column, int const &flap, bool const *sources, bool const *targetA,
    bool const *targetB, ConnectivityGraph const *graph, bool const *flapSlot, bool &problem)
{
  kvxColumnMessage(2205, << "column with problem : " << column << " : " << (problem ? 1 : 0));
  int const cameras = std::max(m_NumCamera, 0);
  int const flaps = Columns(GetCameraSpaceControlPoints(0)) - 1;
  if (flap < 0 || flap >= flaps)
  {
    return;
  }
  for (int t = 0; t < cameras && problem; ++t)
  {
    if (!targetA[t] || !targetB[t])
    {
      continue;
    }
    int camera = t;
    int const a = FindIntermediateCamera(sources, camera, graph,
                                         flapSlot + size_t(flap) * std::max(m_NumProjector, 0));
    if (a < 0)
    {
      continue;
    }
    problem = !MakeFakeColumn(t, a, flap, column, graph);
  }
}

bool FindMultiCameraToScreenTransform::MakeFakeColumn(int const &target, int const &source,
                                                      int const &flap, int const &column,
                                                      ConnectivityGraph const *graph)
{
  auto warp = SmartPointer<GeneralizedMatrixKeystoneWarp>::Take(
      FindCameraToCameraTransform(target, source, flap, graph));
  if (!warp)
  {
    return false;
  }
  WarpCameraSpaceControlPointColumn(warp.Get(), target, source, column);
  return true;
}

void FindMultiCameraToScreenTransform::IsProblemColumnSolved(bool const *a, bool const *b,
                                                             bool const *c, bool &problem)
{
  for (int i = 0; i < m_NumCamera && problem; ++i)
  {
    if (a[i] && b[i] && c[i])
    {
      problem = false;
    }
  }
}

int FindMultiCameraToScreenTransform::FindIntermediateCamera(bool const *candidates, int &camera,
                                                             ConnectivityGraph const *graph,
                                                             bool const *slotMask)
{
  int best = -1;
  int bestScore = 0;
  for (int i = 0; i < m_NumCamera; ++i)
  {
    if (!candidates[i])
    {
      continue;
    }
    int score = 0;
    for (int s = 0; s < m_NumProjector; ++s)
    {
      score += slotMask[s] && graph->DoesCameraSeeProjectorSlot(camera, s) &&
               graph->DoesCameraSeeProjectorSlot(i, s);
    }
    if (score > bestScore)
    {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

GeneralizedMatrixKeystoneWarp *FindMultiCameraToScreenTransform::FindCameraToCameraTransform(
    int const &target, int const &source, int const &flap, ConnectivityGraph const *graph) const
{
  kvxColumnMessage(2520, << "Finding Warp from camera " << target << " to " << source);
  std::vector<int> shared;
  for (int s = 0; s < m_NumProjector; ++s)
  {
    if (graph->DoesCameraSeeProjectorSlot(target, s) &&
        graph->DoesCameraSeeProjectorSlot(source, s))
    {
      shared.push_back(s);
    }
  }
  std::vector<HalfPlane> sourcePlanes;
  std::vector<HalfPlane> targetPlanes;
  AddHalfPlanes(GetCameraSpaceControlPoints(source), flap, sourcePlanes);
  AddHalfPlanes(GetCameraSpaceControlPoints(target), flap, targetPlanes);

  auto spotsOf = [this, graph](int const &slot, int const &camera) -> DataArray<Vector2> const *
  {
    ProjectorCalibrationBase const *data = GetProjectorCalibration(ProjectorOfSlot(graph, slot));
    return data && unsigned(camera) < data->GetNumCameraSpaceCorrespondences()
               ? data->GetCameraSpaceCorrespondences(camera)
               : nullptr;
  };
  DataArray<Vector2> const *firstSpots = shared.empty() ? nullptr : spotsOf(shared[0], target);
  int const capacity = firstSpots ? int(std::max(firstSpots->GetNumElements(), 1u)) : 1;
  Stack<Vector2> targetList(capacity);
  Stack<Vector2> sourceList(capacity);
  for (int s : shared)
  {
    DataArray<Vector2> const *t = spotsOf(s, target);
    DataArray<Vector2> const *a = spotsOf(s, source);
    unsigned const n = t && a ? std::min(t->GetNumElements(), a->GetNumElements()) : 0u;
    for (unsigned k = 0; k < n; ++k)
    {
      if (InsideAll(sourcePlanes, (*a)[k]) && InsideAll(targetPlanes, (*t)[k]))
      {
        targetList.Push((*t)[k]);
        sourceList.Push((*a)[k]);
      }
    }
  }
  int const pairs = int(targetList.GetNumElements());
  if (pairs < 4)
  {
    kvxColumnError(2623, << "Only Found " << pairs << " points");
    return nullptr;
  }
  GeneralizedMatrixKeystoneWarp *warp = GeneralizedMatrixKeystoneWarp::New();
  if (!warp)
  {
    return nullptr;
  }
  warp->SetCenterX(0.0);
  warp->SetCenterY(0.0);
  Vector2 const origin(0.0f, 0.0f);
  FindKeystoneParameters::FindCameraHomographyGivenCorrespondences(
      sourceList.GetDataPointer(), targetList.GetDataPointer(), origin, origin, pairs, warp);
  return warp;
}

void FindMultiCameraToScreenTransform::WarpCameraToCameraPoints(
    GeneralizedMatrixKeystoneWarp const *warp, Vector2 const *in, Vector2 *out)
{
  double u = 0.0;
  double v = 0.0;
  warp->Forward(double(in->Getx()), double(in->Gety()), u, v);
  *out = Vector2(float(u), float(v));
}

void FindMultiCameraToScreenTransform::WarpCameraSpaceControlPointColumn(
    GeneralizedMatrixKeystoneWarp *warp, int const &target, int const &source, int const &column)
{
  kvxColumnMessage(2846, << "Fake Column " << column << "for camera" << target << "from camera "
                         << source);
  ControlPointGrid *to = GetCameraSpaceControlPoints(target);
  ControlPointGrid const *from = GetCameraSpaceControlPoints(source);
  if (!warp || !to || !to->GetDataPointer() || column < 0 || column >= to->GetWidth() ||
      to->GetHeight() < 2)
  {
    return;
  }
  for (int row = 0; row < 2; ++row)
  {
    Vector2 const in = PointOf(from, column, row);
    WarpCameraToCameraPoints(warp, &in, to->GetPixel(column, row));
  }
}

int FindMultiCameraToScreenTransform::CheckWarpCoverage()
{
  ControlPointGrid const *zero = GetCameraSpaceControlPoints(0);
  int const nx = zero ? Columns(zero) : Columns(m_InputSpaceControlPoints);
  if (nx <= 1)
  {
    return KVX_SUCCESS;
  }
  for (int f = 0; f < nx - 1; ++f)
  {
    bool covered = false;
    for (int c = 0; c < m_NumCamera && !covered; ++c)
    {
      ControlPointGrid const *g = GetCameraSpaceControlPoints(c);
      covered = IsDefined(PointOf(g, f, 0)) && IsDefined(PointOf(g, f + 1, 0)) &&
                IsDefined(PointOf(g, f, 1)) && IsDefined(PointOf(g, f + 1, 1));
    }
    if (!covered)
    {
      kvxColumnError(2339, << "No Data For Flap" << f);
      return KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP;
    }
  }
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::FindArticulatedWarp(int const &camera,
                                                          CameraToArticulatedScreenWarp *warp)
{
  ControlPointGrid const *grid = GetCameraSpaceControlPoints(camera);
  int first = -1;
  int end = -1;
  for (int j = 0; j < Columns(grid); ++j)
  {
    if (SeesColumn(grid, j))
    {
      first = first < 0 ? j : first;
      end = j + 1;
    }
  }
  NonUniformRectilinearGrid const *screen = m_ArticulatedFlatScreenGrid;
  if (first < 0 || end - first <= 1)
  {
    return KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP;
  }
  int const rows = grid->GetHeight();
  if (!warp || !screen || !screen->GetXCoord() || !screen->GetYCoord() || screen->GetNumx() < end ||
      screen->GetNumy() < rows)
  {
    kvxErrorMacro(<< "No articulated screen grid for the columns " << first << " to " << end - 1
                  << " of camera " << camera);
    return KVX_NOT_ENOUGH_INFO_FOR_ARTICULATED_WARP;
  }
  auto cameraPoints = SmartPointer<ControlPointGrid>::Take(grid->Crop(first, 0, end, rows));
  auto xs = MakeNew<DataArray<float>>();
  auto ys = MakeNew<DataArray<float>>();
  xs->SetNumElements(unsigned(end - first));
  ys->SetNumElements(unsigned(rows));
  if (!cameraPoints || xs->Allocate() || ys->Allocate())
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (int j = first; j < end; ++j)
  {
    (*xs)[size_t(j - first)] = screen->GetPointx(j);
  }
  for (int r = 0; r < rows; ++r)
  {
    (*ys)[size_t(r)] = screen->GetPointy(r);
  }
  auto screenPoints = MakeNew<NonUniformRectilinearGrid>();
  screenPoints->SetXCoord(xs.Get());
  screenPoints->SetYCoord(ys.Get());
  warp->SetScreenSpaceCoordinates(screenPoints.Get());
  warp->SetCameraCoordinates(cameraPoints.Get());
  int width = -1;
  int height = -1;
  GetCameraImageSize(width, height, camera);
  // A failed fit is logged by the warp; its sections stay unfitted.
  warp->FindSectionWarpsFromBothCoordinateSets(width, height);
  warp->Initialize();
  // Set after the boxes, which do not use it.
  warp->SetCameraSpaceEpsilon(10.0f);
  return KVX_SUCCESS;
}

void FindMultiCameraToScreenTransform::WriteDebugScreenSpacePoints(int projector,
                                                                   Vector2 const *const points)
{
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  if (!data || !data->GetInputSpaceMesh() || !points)
  {
    return;
  }
  auto picture = MakeNew<Data2D<unsigned char, 1>>();
  picture->SetWidth(310);
  picture->SetHeight(310);
  if (picture->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  picture->Zero();
  DebugDraw::DrawMeshScale(picture.Get(), data->GetInputSpaceMesh(), points, 10.0f, 200, 150, 150);
  char name[64];
  std::snprintf(name, sizeof(name), "screen_space_debug_%d.tif", projector);
  std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
  ImageWriter::Write(file.c_str(), picture.Get());
}

int FindMultiCameraToScreenTransform::FindUnionBrightImage(
    int const &camera, RunLengthEncodedImage<unsigned char> *&out)
{
  out = nullptr;
  std::vector<RunLengthEncodedImage<unsigned char> *> images;
  for (int p = 0; p < m_NumProjector; ++p)
  {
    ProjectorCalibrationBase const *data = GetProjectorCalibration(p);
    if (RunLengthEncodedImage<unsigned char> *bright =
            data ? data->GetBrightImage(camera) : nullptr)
    {
      images.push_back(bright);
    }
  }
  if (images.empty())
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_PROJECTORS_NOT_SEEN_BY_SINGLE_CAMERA,
                                               "Camera did not see any projectors.");
  }
  out = FindDisplayRegion::FormLargeBrightRegion(0, int(images.size()), images.data());
  if (!out)
  {
    return kvxCustomErrorMacro(KVX_COULD_NOT_FIND_BRIGHT_REGION,
                               "The bright images could not be united");
  }
  return KVX_SUCCESS;
}

int FindMultiCameraToScreenTransform::FormCameraWeightImagesOld()
{
  if (m_NumCamera <= 1)
  {
    return KVX_SUCCESS;
  }
  for (WeightImage *&w : m_CameraWeightImages)
  {
    ReleaseCountedObject(w);
  }
  m_CameraWeightImages.assign(size_t(m_NumCamera), nullptr);
  for (int c = 0; c < m_NumCamera; ++c)
  {
    RunLengthEncodedImage<unsigned char> *raw = nullptr;
    if (int const err = FindUnionBrightImage(c, raw))
    {
      return err;
    }
    auto all = SmartPointer<RunLengthEncodedImage<unsigned char>>::Take(raw);
    auto picture = MakeNew<Data2D<unsigned char, 1>>();
    all->Uncompress(*picture);
    auto distance = MakeNew<ManhattanDistance<Data2D<unsigned char, 1>>>();
    distance->SetInput(picture.Get());
    if (int const err = distance->SetOutputImageSizeToInputImageSize())
    {
      return err;
    }
    if (int const err = distance->Update())
    {
      return err;
    }
    SetCountedObject(m_CameraWeightImages[size_t(c)], distance->GetOutput());
    char name[64];
    std::snprintf(name, sizeof(name), "CameraWeightImage%d.tif", c);
    std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
    ImageWriter::Write(file.c_str(), m_CameraWeightImages[size_t(c)]);
  }
  return KVX_SUCCESS;
}
} // namespace kvx
