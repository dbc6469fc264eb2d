#include "kvxScreenToInputSpace.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxCameraToArticulatedWarp.h"
#include "kvxCameraToCaveScreenWarp.h"
#include "kvxCameraToControlPointWarp.h"
#include "kvxCameraToCylinderWarp.h"
#include "kvxCameraToEllipsoidWarp.h"
#include "kvxCameraToGenericScreenWarp.h"
#include "kvxCameraWeightCalculator.h"
#include "kvxClassInitializer.h"
#include "kvxContinueCorrespondencesOnScreen.h"
#include "kvxCustomSweptArcParameters.h"
#include "kvxDebugDraw.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFlatScreenParameters.h"
#include "kvxImageWriter.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxParallelFor.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxQuaywardAWTParameters.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxScreenRegion.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"
#include "kvxTriangleMeshIntersectTriangleMesh.h"
#include "kvxWindowsReadImageFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace kvx
{
namespace
{
using ScreenToPixel = std::function<bool(Vector2 const &, Vector2 &)>;

// Screen point to camera pixel through a warp of class W; false without one.
template <class W> ScreenToPixel ForwardWith(Object *warp)
{
  W const *w = dynamic_cast<W const *>(warp);
  if (!w)
  {
    return nullptr;
  }
  return [w](Vector2 const &s, Vector2 &pixel)
  {
    double u = 0;
    double v = 0;
    w->Forward(double(s.Getx()), double(s.Gety()), u, v);
    pixel = Vector2(float(u), float(v));
    return true;
  };
}

// A world point through the warp's pin-hole; points behind the camera have
// no pixel.
template <class T> ScreenToPixel ProjectWith(Object *warp, std::function<Vector3(Vector2)> world)
{
  auto const *w = dynamic_cast<CameraToGenericScreenWarp<T> const *>(warp);
  if (!w || !w->GetPinHoleProjection())
  {
    return nullptr;
  }
  return [w, world](Vector2 const &s, Vector2 &pixel)
  {
    double u = 0;
    double v = 0;
    if (!w->GetPinHoleProjection()->GetPixel(world(s), u, v))
    {
      return false;
    }
    pixel = Vector2(float(u), float(v));
    return true;
  };
}

ScreenToPixel MappingFor(int const &type, Object *warp, ScreenRegion const *region)
{
  switch (type)
  {
  case ScreenRegion::Flat:
  {
    auto const *w = dynamic_cast<CameraToGenericScreenWarp<FlatScreenParameters> const *>(warp);
    if (!w)
    {
      return nullptr;
    }
    FlatScreenParameters const f = w->GetScreenParameters();
    return ProjectWith<FlatScreenParameters>(warp,
                                             [f](Vector2 s)
                                             {
                                               double X = 0, Y = 0, Z = 0;
                                               f.Forward2DTo3D(s.Getx(), s.Gety(), X, Y, Z);
                                               return Vector3(X, Y, Z);
                                             });
  }
  case ScreenRegion::Cylinder:
    return ForwardWith<CameraToCylinderWarp>(warp);
  case ScreenRegion::ArticulatedFlat:
    return ForwardWith<CameraToArticulatedWarp>(warp);
  case ScreenRegion::Cave:
    return ForwardWith<CameraToCaveScreenWarp>(warp);
  case ScreenRegion::Dome:
  case ScreenRegion::EllipsoidBoundingBox:
    return ForwardWith<CameraToGenericScreenWarp<EllipsoidAngleBoundingBoxParameters>>(warp);
  case ScreenRegion::ControlPointDefined:
    return ForwardWith<CameraToControlPointWarp>(warp);
  case ScreenRegion::CustomSweptArc:
    return ForwardWith<CameraToGenericScreenWarp<CustomSweptArcParameters>>(warp);
  case ScreenRegion::QuaywardAWT:
  {
    QuaywardAWTParameters const q = region->GetQuaywardAWT();
    return ProjectWith<QuaywardAWTParameters>(warp,
                                              [q](Vector2 s)
                                              {
                                                Vector3 X;
                                                q.Forward2DTo3D(s, X);
                                                return X;
                                              });
  }
  default:
    return nullptr;
  }
}

// Queries that must not land in any triangle.
Vector2 const FarAway(-1e30f, -1e30f);
} // namespace

ScreenToInputSpace *ScreenToInputSpace::New()
{
  return new (std::nothrow) ScreenToInputSpace;
}

ScreenToInputSpace::ScreenToInputSpace()
{
  kvxWarningAtLineMacro(36, << "Camera Expansion Range might cause errors if we can only see part "
                               "of an image and we are extrapolating.");
}

ScreenToInputSpace::~ScreenToInputSpace()
{
  FinishPictures();
  ReleaseCameraSpaceCorrespondences();
  ReleaseCountedObject(m_ScreenToTextureSpace);
}

void ScreenToInputSpace::SetScreenToTextureSpace(ScreenToTextureSpace *s)
{
  SetCountedObject(m_ScreenToTextureSpace, s);
}

bool ScreenToInputSpace::DoesCameraSeeProjector(int const &camera, int const &projector) const
{
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  return data && data->AreCameraCorrespondencesSetForCamera(camera);
}

void ScreenToInputSpace::ReleaseCameraSpaceCorrespondences()
{
  for (DataArray<Vector2> *&a : m_CameraSpaceCorrespondences)
  {
    ReleaseCountedObject(a);
  }
  m_CameraSpaceCorrespondences.clear();
}

int ScreenToInputSpace::AllocateCameraSpaceCorrespondences(
    std::vector<DataArray<Vector2> *> &arrays, int const &count, int const &points)
{
  arrays.assign(size_t(std::max(count, 0)), nullptr);
  for (DataArray<Vector2> *&a : arrays)
  {
    a = DataArray<Vector2>::New();
    if (!a)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    a->SetNumElements(unsigned(std::max(points, 0)));
    if (a->Allocate() != KVX_SUCCESS)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    std::fill_n(a->GetDataPointer(), points, Vector2(-5, -5));
  }
  return KVX_SUCCESS;
}

int ScreenToInputSpace::TransformCameraSpaceToScreenSpace(Object **&warps)
{
  if (!m_ScreenToTextureSpace)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "No screen sampling was given");
  }
  int result = SetScreenSpaceRectangle();
  if (result == KVX_SUCCESS)
  {
    result = CreateScreenSpaceAndTextureSpaceMeshes();
  }
  if (result == KVX_SUCCESS)
  {
    result = CreateCameraSpaceCorrespondencesFromScreen(warps);
  }
  // Without the weights every blend would read pictures never made.
  if (result == KVX_SUCCESS)
  {
    result = FormCameraWeights();
  }
  if (result == KVX_SUCCESS)
  {
    ContinueCorrespondencesOnTheScreen(warps);
  }
  if (result == KVX_SUCCESS)
  {
    result = CameraSpaceToInputSpace();
  }
  // Pictures that read the camera positions in place end first.
  if (m_WaitForPictures || m_PicturesReadInPlace)
  {
    FinishPictures();
  }
  ReleaseCameraSpaceCorrespondences();
  return result;
}

void ScreenToInputSpace::ContinueCorrespondencesOnTheScreen(Object **warps)
{
  ScreenRegion const *region = GetScreenRegion();
  if (!warps || m_ContinueOnScreen == NotOnScreen ||
      region->GetScreenType() != ScreenRegion::QuaywardAWT ||
      GetFiducialChoice() == CameraToScreenTransform::TransUseProjectorToMatch)
  {
    return;
  }
  QuaywardAWTParameters const shape = region->GetQuaywardAWT();
  // The camera and projector pairs are independent of each other (each
  // writes its own correspondences): continued on several threads, their
  // lines logged in order afterwards.
  struct Pair
  {
    int Camera;
    int Projector;
    RectilinearGrid const *Grid;
    CameraCollectedInfo const *Info;
    RectilinearConnectivityTriangleMesh const *Mesh;
    DataArray<Vector2> *Seen;
    ContinueCorrespondencesOnScreen::Models Models;
    ContinueCorrespondencesOnScreen::Outcome Result;
  };
  std::vector<Pair> pairs;
  for (int c = 0; c < GetNumCamera(); ++c)
  {
    auto const *warp =
        dynamic_cast<CameraToGenericScreenWarp<QuaywardAWTParameters> const *>(warps[c]);
    PinHoleProjection const *pinHole = warp ? warp->GetPinHoleProjection() : nullptr;
    if (!pinHole || !pinHole->IsInitialized())
    {
      continue;
    }
    ContinueCorrespondencesOnScreen::Models models;
    models.CameraRay = [pinHole](double u, double v, Vector3 &origin, Vector3 &direction)
    {
      origin = pinHole->GetPinHole();
      pinHole->GetOutgoingRay(u, v, direction);
      return origin.IsInitialized() != 0;
    };
    models.Hit = [shape](Vector3 const &origin, Vector3 const &direction, Vector3 &world)
    { return shape.IntersectContinued(origin, direction, world); };
    models.WorldToPixel = [pinHole](Vector3 const &world, double &u, double &v)
    { return pinHole->GetPixel(world, u, v) != 0; };
    for (int p = 0; p < GetNumDisplay(); ++p)
    {
      ProjectorCalibrationBase *data = GetProjectorCalibration(p);
      DataArray<CameraCollectedInfo> const *infos = data->GetCameraDeterminedInfo();
      RectilinearGrid const *grid = data->GetProjectorInputSpaceGrid();
      RectilinearConnectivityTriangleMesh const *mesh = data->GetInputSpaceMesh();
      DataArray<Vector2> *seen = data->GetCameraSpaceCorrespondences(c);
      if (!DoesCameraSeeProjector(c, p) || !infos || unsigned(c) >= infos->GetNumElements() ||
          !grid || !mesh || !seen || !infos->GetDataPointer()[c].GetGridMeasurements())
      {
        continue;
      }
      pairs.push_back({c, p, grid, &infos->GetDataPointer()[c], mesh, seen, models, {}});
    }
  }
  ParallelFor(pairs.size(),
              [&](size_t k)
              {
                Pair &pair = pairs[k];
                pair.Result = ContinueCorrespondencesOnScreen::Continue(
                    *pair.Grid, *pair.Info->GetGridMeasurements(),
                    pair.Info->GetMeasurementConfidences(), *pair.Mesh, *pair.Seen, pair.Models,
                    m_ContinueOnScreen == EveryNodeOnScreen);
              });
  for (size_t k = 0; k < pairs.size(); ++k)
  {
    ContinueCorrespondencesOnScreen::Outcome const &o = pairs[k].Result;
    kvxMessageMacro(<< "Projector " << pairs[k].Projector << ", camera " << pairs[k].Camera << ": "
                    << o.Spots << " spots on the screen, projector fit " << o.FitRms << " px; "
                    << (o.Applied ? std::to_string(o.Replaced) + " nodes continued on the screen"
                                  : std::string("the correspondences kept")));
  }
}

int ScreenToInputSpace::CreateScreenSpaceAndTextureSpaceMeshes()
{
  if (!m_ScreenToTextureSpace->GetScreenRegion())
  {
    m_ScreenToTextureSpace->SetScreenRegion(GetScreenRegion());
  }
  if (int const e = m_ScreenToTextureSpace->Update())
  {
    return e;
  }
  return ReMeshScreenForSpecialProjectorIfNecessary();
}

int ScreenToInputSpace::GetMatchedProjector(int &matched) const
{
  matched = GetScreenRegion()->GetProjectorToWhichWeShouldMatch();
  if (matched < 0 || matched >= GetNumDisplay())
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "The matching projector you selected is out of range.");
  }
  return KVX_SUCCESS;
}

int ScreenToInputSpace::ReMeshScreenForSpecialProjectorIfNecessary()
{
  if (GetFiducialChoice() != CameraToScreenTransform::TransUseProjectorToMatch)
  {
    return KVX_SUCCESS;
  }
  if (GetNumCamera() > 1)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "If you are matching to a specific projector, you may only use one "
                               "camera. You are currently using more than 1.");
  }
  int m = -1;
  if (int const e = GetMatchedProjector(m))
  {
    return e;
  }
  ProjectorCalibrationBase const *data = GetProjectorCalibration(m);
  RectilinearConnectivityTriangleMesh const *input = data->GetInputSpaceMesh();
  if (!input)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "The matching projector has no mesh");
  }
  auto screen = SmartPointer<TriangleMesh>::Take(TriangleMesh::New());
  auto texture = SmartPointer<TriangleMesh>::Take(TriangleMesh::New());
  screen->Copy(input);
  texture->Copy(input);
  Rectangle const range = data->GetInputSpaceRange();
  Rectangle const rec = GetScreenRegion()->GetScreenSpaceRec();
  float const w = range.GetMaxX() - range.GetMinX();
  float const h = range.GetMaxY() - range.GetMinY();
  for (int i = 0; i < input->GetNumPoints(); ++i)
  {
    Vector2 const q = input->GetPoint(i);
    float const m1 = (q.Getx() - range.GetMinX()) / w;
    float const o = (q.Gety() - range.GetMinY()) / h;
    screen->SetPoint(i) = Vector2(rec.GetMinX() + m1 * (rec.GetMaxX() - rec.GetMinX()),
                                  rec.GetMinY() + o * (rec.GetMaxY() - rec.GetMinY()));
    texture->SetPoint(i) = Vector2(m1, o);
  }
  // The sampling of the screen is the matched projector's own mesh.
  m_ScreenToTextureSpace->SetScreenSpaceMesh(screen);
  m_ScreenToTextureSpace->SetTextureSpaceMesh(texture);
  m_ScreenToTextureSpace->SetScreenSpaceGrid(nullptr);
  m_ScreenToTextureSpace->SetTextureSpaceGrid(nullptr);
  return KVX_SUCCESS;
}

std::vector<Vector2> ScreenToInputSpace::GetScreenPoints() const
{
  std::vector<Vector2> points;
  if (TriangleMesh const *mesh = m_ScreenToTextureSpace->GetScreenSpaceMesh())
  {
    points.assign(mesh->GetPoints(), mesh->GetPoints() + mesh->GetNumPoints());
  }
  else if (NonUniformRectilinearGrid const *grid = m_ScreenToTextureSpace->GetScreenSpaceGrid())
  {
    points.resize(size_t(grid->GetNumPoints()));
    grid->FillInPoints(points.data());
  }
  return points;
}

int ScreenToInputSpace::CreateCameraSpaceCorrespondencesFromScreen(Object **warps)
{
  int const cameras = GetNumCamera();
  int const n = m_ScreenToTextureSpace->GetNumPointsSlow();
  if (int const e = AllocateCameraSpaceCorrespondences(m_CameraSpaceCorrespondences, cameras, n))
  {
    return e;
  }
  if (GetFiducialChoice() == CameraToScreenTransform::TransUseProjectorToMatch)
  {
    int m = -1;
    if (int const e = GetMatchedProjector(m))
    {
      return e;
    }
    ProjectorCalibrationBase const *data = GetProjectorCalibration(m);
    for (int c = 0; c < cameras; ++c)
    {
      DataArray<Vector2> const *own = data->GetCameraSpaceCorrespondences(c);
      if (!own || own->GetNumElements() != unsigned(n))
      {
        char text[128];
        std::snprintf(text, sizeof(text),
                      "The matching projector %d has no correspondences for camera %d", m, c);
        return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, text);
      }
      std::copy_n(own->GetDataPointer(), n,
                  m_CameraSpaceCorrespondences[size_t(c)]->GetDataPointer());
    }
    return KVX_SUCCESS;
  }
  std::vector<Vector2> const screen = GetScreenPoints();
  int const type = GetScreenRegion()->GetScreenType();
  if (type < ScreenRegion::Flat || type > ScreenRegion::QuaywardAWT)
  {
    kvxErrorAtLineMacro(122, << "Unknown Screen Type. Should not get here");
    return KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM;
  }
  float const F = m_CameraExpansionFactor;
  for (int c = 0; c < cameras; ++c)
  {
    int width = -1;
    int height = -1;
    GetCameraImageSize(width, height, c);
    ScreenToPixel const map = MappingFor(type, warps ? warps[c] : nullptr, GetScreenRegion());
    Vector2 *out = m_CameraSpaceCorrespondences[size_t(c)]->GetDataPointer();
    for (size_t j = 0; map && j < screen.size() && j < size_t(n); ++j)
    {
      Vector2 pixel(-5, -5);
      if (!map(screen[j], pixel))
      {
        continue;
      }
      float const x = pixel.Getx();
      float const y = pixel.Gety();
      if (x >= -(F - 1) * float(width) && x <= F * float(width) && y >= -(F - 1) * float(height) &&
          y <= F * float(height))
      {
        out[j] = pixel;
      }
    }
    StartScreenSpacePointsPicture(c);
  }
  return KVX_SUCCESS;
}

namespace
{
// The cameras' pictures are drawn and written one at a time: each is a
// camera-sized colour picture, and the run's other work keeps the cores
// busy meanwhile.
std::mutex &OnePictureAtATime()
{
  static std::mutex one;
  return one;
}
} // namespace

void ScreenToInputSpace::StartScreenSpacePointsPicture(int const &camera)
{
  bool readsInPlace = false;
  std::function<void()> drawn = ScreenSpacePointsPicture(camera, readsInPlace);
  if (!drawn)
  {
    return;
  }
  std::function<void()> picture = [drawn]()
  {
    std::lock_guard<std::mutex> const hold(OnePictureAtATime());
    drawn();
  };
  m_PicturesReadInPlace = m_PicturesReadInPlace || readsInPlace;
  try
  {
    m_Pictures.emplace_back(picture);
  }
  catch (std::system_error const &)
  {
    picture();
  }
}

void ScreenToInputSpace::FinishPictures()
{
  for (std::thread &t : m_Pictures)
  {
    t.join();
  }
  m_Pictures.clear();
  m_PicturesReadInPlace = false;
}

void ScreenToInputSpace::TransformCameraToInputSpace(int const &projector, int &numUsed,
                                                     std::vector<int> &cameras,
                                                     std::vector<DataArray<Vector2> *> &results)
{
  numUsed = 0;
  cameras.clear();
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  RectilinearConnectivityTriangleMesh const *input = data ? data->GetInputSpaceMesh() : nullptr;
  if (!input)
  {
    return;
  }
  auto mesh = SmartPointer<TriangleMesh>::Take(TriangleMesh::New());
  mesh->Copy(input);
  int const n = m_ScreenToTextureSpace->GetNumPointsSlow();
  std::vector<Vector2> queries(size_t(std::max(n, 0)));
  for (int c = 0; c < GetNumCamera(); ++c)
  {
    DataArray<Vector2> const *seen = data->GetCameraSpaceCorrespondences(c);
    if (!DoesCameraSeeProjector(c, projector) ||
        seen->GetNumElements() != unsigned(input->GetNumPoints()))
    {
      continue;
    }
    Vector2 *out = results[size_t(c)]->GetDataPointer();
    std::fill_n(out, n, Vector2(-5, -5));
    cameras.push_back(c);
    ++numUsed;
    mesh->OverWritePoints(seen->GetDataPointer());
    // Samples the camera cannot place must stay unplaced.
    Vector2 const *positions = m_CameraSpaceCorrespondences[size_t(c)]->GetDataPointer();
    for (int j = 0; j < n; ++j)
    {
      queries[size_t(j)] = positions[j].IsInitialized() ? positions[j] : FarAway;
    }
    TriangleMeshIntersectTriangleMesh::Intersect(*mesh, input->GetPoints(), queries.data(), n, out,
                                                 0.0005f);
  }
}

int ScreenToInputSpace::CameraSpaceToInputSpace()
{
  int const cameras = GetNumCamera();
  int const n = m_ScreenToTextureSpace->GetNumPointsSlow();
  std::vector<DataArray<Vector2> *> results;
  int result = AllocateCameraSpaceCorrespondences(results, cameras, n);
  std::vector<int> used;
  std::vector<double> xs(static_cast<size_t>(cameras));
  std::vector<double> ys(static_cast<size_t>(cameras));
  std::vector<double> weights(static_cast<size_t>(cameras));
  for (int p = 0; result == KVX_SUCCESS && p < GetNumDisplay(); ++p)
  {
    InitializeCameraWeightsForProjector(p);
    int k = 0;
    TransformCameraToInputSpace(p, k, used, results);
    auto combined = MakeNew<DataArray<Vector2>>();
    combined->SetNumElements(unsigned(n));
    if (combined->Allocate() != KVX_SUCCESS)
    {
      result = KVX_FAILED_TO_ALLOCATE_MEMORY;
      break;
    }
    for (int j = 0; j < n; ++j)
    {
      int m = 0;
      double sum = 0;
      for (int const c : used)
      {
        Vector2 const input = results[size_t(c)]->GetDataPointer()[j];
        if (!input.IsInitialized())
        {
          continue;
        }
        Vector2 const pixel = m_CameraSpaceCorrespondences[size_t(c)]->GetDataPointer()[j];
        double const w = CalculateWeight(c, pixel, input);
        if (w < 0)
        {
          continue;
        }
        xs[size_t(m)] = input.Getx();
        ys[size_t(m)] = input.Gety();
        weights[size_t(m)] = w;
        sum += w;
        ++m;
      }
      Vector2 fused(-5, -5);
      if (m > 0)
      {
        Vector2 const r = CameraWeightCalculator::ConvertWeightedResultsToRealResult(
            m, xs.data(), ys.data(), weights.data(), sum, k);
        fused = Vector2(float(r.Getx()), float(r.Gety()));
      }
      combined->GetDataPointer()[j] = fused;
    }
    GetProjectorCalibration(p)->SetScreenToInputSpaceCorrespondences(combined);
  }
  for (DataArray<Vector2> *&a : results)
  {
    ReleaseCountedObject(a);
  }
  return result;
}

void ScreenToInputSpace::DebugWriteScreenSpacePointsInCameraSpace(int const &camera) const
{
  bool readsInPlace = false;
  if (std::function<void()> const picture = ScreenSpacePointsPicture(camera, readsInPlace))
  {
    picture();
  }
}

std::function<void()> ScreenToInputSpace::ScreenSpacePointsPicture(int const &camera,
                                                                   bool &readsInPlace) const
{
  readsInPlace = false;
  if (camera < 0 || size_t(camera) >= m_CameraSpaceCorrespondences.size())
  {
    return nullptr;
  }
  using Colour = Data2D<unsigned char, 3>;
  SmartPointer<Colour> background;
  std::string key = "ScreenSpaceOverlayCameraImage";
  if (camera > 0)
  {
    key += std::to_string(camera);
  }
  std::string file;
  ClassInitializer::Get(key.c_str(), file, std::string());
  if (!file.empty())
  {
    auto reader = MakeNew<WindowsReadImageFile>();
    reader->SetFileName(file.c_str());
    if (reader->Update() == KVX_SUCCESS && reader->GetOutput())
    {
      background = SmartPointer<Colour>(reader->GetOutput());
    }
  }
  int width = -1;
  int height = -1;
  if (!background)
  {
    GetCameraImageSize(width, height, camera);
    if (width <= 0 || height <= 0)
    {
      return nullptr;
    }
  }
  DataArray<Vector2> const *points = m_CameraSpaceCorrespondences[size_t(camera)];
  // Over a mesh the work draws copies of its own; each counted copy is held
  // once through a shared holder, so its reference count changes on one
  // thread only, when the last copy of the work ends.
  std::shared_ptr<SmartPointer<TriangleMesh>> mesh;
  std::shared_ptr<std::vector<Vector2>> copied;
  NonUniformRectilinearGrid const *grid = nullptr;
  if (TriangleMesh const *screen = m_ScreenToTextureSpace->GetScreenSpaceMesh())
  {
    auto own = SmartPointer<TriangleMesh>::Take(TriangleMesh::New());
    if (!own)
    {
      return nullptr;
    }
    own->Copy(screen);
    mesh = std::make_shared<SmartPointer<TriangleMesh>>(std::move(own));
    copied = std::make_shared<std::vector<Vector2>>(
        points->GetDataPointer(), points->GetDataPointer() + points->GetNumElements());
  }
  else
  {
    grid = m_ScreenToTextureSpace->GetScreenSpaceGrid();
    readsInPlace = grid != nullptr;
  }
  char name[64];
  std::snprintf(name, sizeof(name), "ScreenToCameraDebug_%d.jpg", camera);
  std::string const path = std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
  // The reader's picture is the work's alone (the reader is gone), and its
  // one reference is dropped once, wherever the last copy of the work ends.
  auto held = std::make_shared<SmartPointer<Colour>>(std::move(background));
  return [held, width, height, points, mesh, copied, grid, path]()
  {
    SmartPointer<Colour> &picture = *held;
    if (!picture)
    {
      picture = MakeNew<Colour>();
      picture->SetWidth(width);
      picture->SetHeight(height);
      if (picture->Allocate() != KVX_SUCCESS)
      {
        return;
      }
      // Black, cleared in pieces side by side: the fresh pages' first
      // touch is most of the cost.
      size_t const bytes = size_t(width) * size_t(height) * 3u;
      size_t const piece = size_t(1) << 20;
      unsigned char *pixels = picture->GetDataPointer();
      ParallelFor((bytes + piece - 1) / piece, [&](size_t k)
                  { std::memset(pixels + k * piece, 0, std::min(piece, bytes - k * piece)); });
    }
    unsigned char const grey[3] = {200, 200, 200};
    if (mesh)
    {
      DebugDraw::DrawMesh(picture, mesh->Get(), copied->data(), grey);
    }
    else if (grid)
    {
      DebugDraw::Draw(picture.Get(), grey[0], *grid, *points, 0, 0);
    }
    ImageWriter::Write(path.c_str(), picture.Get());
  };
}

void ScreenToInputSpace::DebugDrawInputSpaceCorr(int const &projector, int const &camera,
                                                 DataArray<Vector2> const &points) const
{
  ProjectorCalibrationBase const *data = GetProjectorCalibration(projector);
  Display const *display = data ? data->GetDisplay() : nullptr;
  if (!display)
  {
    return;
  }
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  display->GetGlobalMonitorCoordinates(projector, left, top, right, bottom);
  auto picture = MakeNew<Data2D<unsigned char, 1>>();
  picture->SetWidth(right - left);
  picture->SetHeight(bottom - top);
  if (right <= left || bottom <= top || picture->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  picture->Zero();
  if (TriangleMesh const *mesh = m_ScreenToTextureSpace->GetScreenSpaceMesh())
  {
    DebugDraw::DrawMeshScale(picture, mesh, points.GetDataPointer(), 1.0f, 200, -left, -top);
  }
  else if (NonUniformRectilinearGrid const *grid = m_ScreenToTextureSpace->GetScreenSpaceGrid())
  {
    DebugDraw::Draw(picture.Get(), 200, *grid, points, left, top);
  }
  char name[64];
  std::snprintf(name, sizeof(name), "ScreenSpaceInInputSpace_p%02d_c%02d.jpg", projector, camera);
  ImageWriter::Write((std::string(DirectoryInitializer::GetTempDirectoryName()) + name).c_str(),
                     picture.Get());
}

void ScreenToInputSpace::PrintSelf(std::ostream &os, Indent indent) const
{
  FindMultiCameraToScreenTransform::PrintSelf(os, indent);
}
} // namespace kvx
