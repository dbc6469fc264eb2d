#include "kvxScreenToTextureSpace.h"

#include "kvxClassInitializer.h"
#include "kvxCreateCutDiskMesh.h"
#include "kvxCreateDiskMesh.h"
#include "kvxCreateQuaywardAWTMesh.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

namespace kvx
{
namespace
{
SmartPointer<DataArray<float>> ToArray(std::vector<float> const &values)
{
  auto a = MakeNew<DataArray<float>>();
  a->SetNumElements(unsigned(values.size()));
  if (a->Allocate() != KVX_SUCCESS)
  {
    return SmartPointer<DataArray<float>>();
  }
  std::copy(values.begin(), values.end(), a->GetDataPointer());
  return a;
}

// The mesh cut to rectangle r: triangles outside it are dropped, those
// across its sides are cut along them (each piece a fan of the cut polygon,
// turned as the triangle was), and the points the pieces share are merged.
// A side is cut where it crosses an edge computed from the edge's ends in a
// fixed order, so both triangles of an edge get the same point.
SmartPointer<TriangleMesh> CutToRectangle(TriangleMesh const *mesh, Rectangle const &r)
{
  struct P
  {
    double X, Y;
  };
  double const bounds[4] = {r.GetMinX(), r.GetMinY(), r.GetMaxX(), r.GetMaxY()};
  auto inside = [&bounds](P const &p, int side)
  {
    switch (side)
    {
    case 0:
      return p.X >= bounds[0];
    case 1:
      return p.Y >= bounds[1];
    case 2:
      return p.X <= bounds[2];
    default:
      return p.Y <= bounds[3];
    }
  };
  auto crossing = [&bounds](P a, P b, int side)
  {
    if (b.X < a.X || (b.X == a.X && b.Y < a.Y))
    {
      std::swap(a, b);
    }
    double const bound = bounds[side];
    if (side % 2 == 0)
    {
      double const t = (bound - a.X) / (b.X - a.X);
      return P{bound, a.Y + t * (b.Y - a.Y)};
    }
    double const t = (bound - a.Y) / (b.Y - a.Y);
    return P{a.X + t * (b.X - a.X), bound};
  };
  std::vector<Vector2> points;
  std::map<std::pair<float, float>, int> numbers;
  auto number = [&points, &numbers](P const &p)
  {
    Vector2 const v(static_cast<float>(p.X), static_cast<float>(p.Y));
    auto const found = numbers.emplace(std::make_pair(v.Getx(), v.Gety()), int(points.size()));
    if (found.second)
    {
      points.push_back(v);
    }
    return found.first->second;
  };
  std::vector<int> corners;
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int v[3];
    mesh->GetTriangleVerticiesInArray(t, v);
    std::vector<P> polygon;
    for (int k : v)
    {
      polygon.push_back(P{mesh->GetPoint(k).Getx(), mesh->GetPoint(k).Gety()});
    }
    for (int side = 0; side < 4 && !polygon.empty(); ++side)
    {
      std::vector<P> kept;
      for (size_t k = 0; k < polygon.size(); ++k)
      {
        P const &a = polygon[k];
        P const &b = polygon[(k + 1) % polygon.size()];
        if (inside(a, side))
        {
          kept.push_back(a);
        }
        if (inside(a, side) != inside(b, side))
        {
          kept.push_back(crossing(a, b, side));
        }
      }
      polygon.swap(kept);
    }
    std::vector<int> fan;
    for (P const &p : polygon)
    {
      int const n = number(p);
      if (fan.empty() || (n != fan.back() && n != fan.front()))
      {
        fan.push_back(n);
      }
    }
    for (size_t k = 1; k + 1 < fan.size(); ++k)
    {
      Vector2 const a = points[size_t(fan[0])];
      Vector2 const b = points[size_t(fan[k])];
      Vector2 const c = points[size_t(fan[k + 1])];
      double const area = (double(b.Getx()) - a.Getx()) * (double(c.Gety()) - a.Gety()) -
                          (double(b.Gety()) - a.Gety()) * (double(c.Getx()) - a.Getx());
      if (area != 0.0)
      {
        corners.insert(corners.end(), {fan[0], fan[k], fan[k + 1]});
      }
    }
  }
  auto cut = MakeNew<TriangleMesh>();
  cut->SetNumPoints(static_cast<int>(points.size()));
  cut->SetNumTriangles(static_cast<int>(corners.size() / 3));
  if (points.empty() || corners.empty() || cut->Allocate() != KVX_SUCCESS)
  {
    return SmartPointer<TriangleMesh>();
  }
  std::copy(points.begin(), points.end(), cut->GetPoints());
  for (int t = 0; t < cut->GetNumTriangles(); ++t)
  {
    cut->AddTriangle(t, corners[size_t(3 * t)], corners[size_t(3 * t + 1)],
                     corners[size_t(3 * t + 2)]);
  }
  return cut;
}

std::vector<float> FromArray(DataArray<float> const *a)
{
  if (!a || !a->GetDataPointer())
  {
    return {};
  }
  return std::vector<float>(a->GetDataPointer(), a->GetDataPointer() + a->GetNumElements());
}

// n values from first in equal steps up to last.
std::vector<float> Uniform(int const &n, float const &first, float const &last)
{
  std::vector<float> v(size_t(std::max(n, 0)));
  float const step = n > 1 ? (last - first) / float(n - 1) : 0.0f;
  for (int k = 0; k < n; ++k)
  {
    v[size_t(k)] = first + step * float(k);
  }
  return v;
}

std::vector<float> Normalised(std::vector<float> v)
{
  float const first = v.front();
  float const span = v.back() - first;
  for (float &c : v)
  {
    c = span != 0.0f ? (c - first) / span : 0.0f;
  }
  return v;
}
} // namespace

ScreenToTextureSpace *ScreenToTextureSpace::New()
{
  auto *s = new (std::nothrow) ScreenToTextureSpace;
  if (s)
  {
    s->ClassInitialize();
  }
  return s;
}

ScreenToTextureSpace::~ScreenToTextureSpace()
{
  ResetOutputs();
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_SpatialConnectivity);
}

void ScreenToTextureSpace::ClassInitialize()
{
  ClassInitializer::Get("NumxMeshPoint", m_NumxMeshPoint, -1, -1, 1000000);
  ClassInitializer::Get("NumyMeshPoint", m_NumyMeshPoint, -1, -1, 1000000);
  ClassInitializer::Get("FlipScreenImageX", m_FlipScreenImageX, 0, 0, 1);
  ClassInitializer::Get("FlipScreenImageY", m_FlipScreenImageY, 0, 0, 1);
  ClassInitializer::Get("Rotate90Degrees", m_Rotate90Degrees, false, false, true);
  ClassInitializer::Get("DomeInputImageInAngles", m_DomeInputImageInAngles, 0, 0, 1);
  ClassInitializer::Get("FractionalUnderFill", m_FractionalUnderFill, 0.0f, -100.0f, 0.47f);
}

void ScreenToTextureSpace::SetScreenRegion(ScreenRegion *region)
{
  SetCountedObject(m_ScreenRegion, region);
}

void ScreenToTextureSpace::SetSpatialConnectivity(SpatialConnectivity *c)
{
  SetCountedObject(m_SpatialConnectivity, c);
}

void ScreenToTextureSpace::SetTextureSpaceMesh(TriangleMesh *m)
{
  SetCountedObject(m_TextureSpaceMesh, m);
}

void ScreenToTextureSpace::SetScreenSpaceMesh(TriangleMesh *m)
{
  SetCountedObject(m_ScreenSpaceMesh, m);
}

void ScreenToTextureSpace::SetTextureSpaceGrid(NonUniformRectilinearGrid *g)
{
  SetCountedObject(m_TextureSpaceGrid, g);
}

void ScreenToTextureSpace::SetScreenSpaceGrid(NonUniformRectilinearGrid *g)
{
  SetCountedObject(m_ScreenSpaceGrid, g);
}

int ScreenToTextureSpace::GetNumPointsSlow() const
{
  if (m_TextureSpaceMesh)
  {
    return m_TextureSpaceMesh->GetNumPoints();
  }
  return m_TextureSpaceGrid ? m_TextureSpaceGrid->GetNumPoints() : 0;
}

void ScreenToTextureSpace::ResetOutputs()
{
  ReleaseCountedObject(m_TextureSpaceMesh);
  ReleaseCountedObject(m_ScreenSpaceMesh);
  ReleaseCountedObject(m_TextureSpaceGrid);
  ReleaseCountedObject(m_ScreenSpaceGrid);
  m_Updated = false;
}

int ScreenToTextureSpace::Update()
{
  if (m_Updated)
  {
    return KVX_SUCCESS;
  }
  if (!m_ScreenRegion)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "No screen region to sample");
  }
  CalculateMeshDensityIfNotAlreadySet();
  if (m_ScreenRegion->ShouldRegionBeMeshedUsingTriangleMesh())
  {
    auto texture = SmartPointer<TriangleMesh>::Take(TriangleMesh::New());
    auto screen = SmartPointer<TriangleMesh>::Take(TriangleMesh::New());
    int result = KVX_SUCCESS;
    switch (m_ScreenRegion->GetScreenType())
    {
    case ScreenRegion::Dome:
      result = FillInTextureAndScreenSpaceDomeMeshes(texture, screen);
      break;
    case ScreenRegion::EllipsoidBoundingBox:
    case ScreenRegion::CustomSweptArc:
      result = FillInTextureAndScreenSpaceOneSideCappedEllipsoidMeshes(texture, screen);
      break;
    case ScreenRegion::QuaywardAWT:
      result = FillInTextureAndScreenSpaceQuaywardAWTMeshes(texture, screen);
      break;
    default:
      kvxErrorAtLineMacro(225, << "should not be here");
      return ErrorHelper::ErrorWithCustomMessage(KVX_UNKNOWN_CAMERA_TO_SCREEN_TRANSFORM,
                                                 "Unknown Screen Type for Meshing");
    }
    if (result != KVX_SUCCESS)
    {
      return result;
    }
    SetTextureSpaceMesh(texture);
    SetScreenSpaceMesh(screen);
  }
  else
  {
    auto texture = MakeNew<NonUniformRectilinearGrid>();
    auto screen = MakeNew<NonUniformRectilinearGrid>();
    FillInTextureAndScreenSpaceGrids(texture, screen);
    SetTextureSpaceGrid(texture);
    SetScreenSpaceGrid(screen);
  }
  m_Updated = true;
  return KVX_SUCCESS;
}

void ScreenToTextureSpace::EstimateNumProjectorInEachDirection(int &across, int &down) const
{
  across = -1;
  down = -1;
  if (!m_SpatialConnectivity || !m_SpatialConnectivity->IsInitialized())
  {
    return;
  }
  if (m_SpatialConnectivity->IsLocalConnectivityRectilinear())
  {
    across = m_SpatialConnectivity->GetNumMonitorPerRow();
    down = m_SpatialConnectivity->GetNumMonitorPerColumn();
    return;
  }
  across = int(std::ceil(std::sqrt(double(m_SpatialConnectivity->GetNumProjector()))));
  down = across;
}

void ScreenToTextureSpace::CalculateMeshDensityIfNotAlreadySet()
{
  if (m_NumxMeshPoint > 0 && m_NumyMeshPoint > 0)
  {
    return;
  }
  int across = -1;
  int down = -1;
  EstimateNumProjectorInEachDirection(across, down);
  int x = std::max(30, 17 * across);
  int y = std::max(30, 17 * down);
  switch (m_ScreenRegion->GetScreenType())
  {
  case ScreenRegion::Flat:
    break;
  case ScreenRegion::Cylinder:
    // The direction with more projectors runs along the curve.
    if (across >= down)
    {
      x = std::max(x, 66);
    }
    else
    {
      y = std::max(y, 66);
    }
    break;
  case ScreenRegion::ArticulatedFlat:
  {
    int const sections = int(m_ScreenRegion->GetArticulatedInfo().Size());
    x = std::max(x, 17 * (sections < 0 ? 3 : sections));
    break;
  }
  case ScreenRegion::ControlPointDefined:
    x = std::max(x, 40);
    y = std::max(y, 40);
    break;
  case ScreenRegion::Cave:
  case ScreenRegion::Dome:
  case ScreenRegion::EllipsoidBoundingBox:
  case ScreenRegion::CustomSweptArc:
  case ScreenRegion::QuaywardAWT:
    x = std::max(x, 66);
    y = std::max(y, 66);
    break;
  default:
    kvxErrorAtLineMacro(142, << "Unknown Screen Type, continuing");
    break;
  }
  if (m_NumxMeshPoint <= 0)
  {
    m_NumxMeshPoint = x;
  }
  if (m_NumyMeshPoint <= 0)
  {
    m_NumyMeshPoint = y;
  }
}

std::vector<float> ScreenToTextureSpace::Resample(std::vector<float> const &c, int const &n)
{
  size_t const m = c.size();
  if (m < 2)
  {
    return c;
  }
  float const span = c[m - 1] - c[0];
  std::vector<float> out;
  for (size_t k = 0; k + 1 < m; ++k)
  {
    float const length = c[k + 1] - c[k];
    int count = span != 0.0f ? int(length / span * float(n)) : 0;
    count = std::max(count, 2);
    float const step = length / float(count - 1);
    // Neighbouring intervals share their common end.
    if (!out.empty())
    {
      out.pop_back();
    }
    for (int q = 0; q < count - 1; ++q)
    {
      out.push_back(c[k] + step * float(q));
    }
    out.push_back(c[k + 1]);
  }
  kvxMessageAtLineMacro(447, << "Desired " << n << " mesh point and got " << out.size());
  for (size_t k = 0; k < out.size(); ++k)
  {
    kvxMessageAtLineMacro(455, << " Coord" << k << " " << out[k]);
  }
  return out;
}

void ScreenToTextureSpace::FillInTextureAndScreenSpaceGrids(NonUniformRectilinearGrid *texture,
                                                            NonUniformRectilinearGrid *screen) const
{
  int const nx = m_NumxMeshPoint;
  int const ny = m_NumyMeshPoint;
  std::vector<float> sx;
  std::vector<float> sy;
  std::vector<float> tx;
  std::vector<float> ty;
  NonUniformRectilinearGrid const *boundary = m_ScreenRegion->GetScreenBoundaryGrid();
  std::vector<float> const bx = FromArray(boundary ? boundary->GetXCoord() : nullptr);
  std::vector<float> const by = FromArray(boundary ? boundary->GetYCoord() : nullptr);
  // A boundary grid needs two coordinates each way; with fewer the screen
  // rectangle is sampled evenly.
  if (bx.size() >= 2 && by.size() >= 2)
  {
    sx = Resample(bx, nx);
    sy = Resample(by, ny);
    tx = Normalised(sx);
    ty = Normalised(sy);
  }
  else
  {
    if (boundary)
    {
      kvxWarningMacro(<< "The screen boundary grid has fewer than two coordinates in a direction; "
                         "the screen rectangle is sampled evenly");
    }
    Rectangle const r = m_ScreenRegion->GetScreenSpaceRec();
    sx = Uniform(nx, r.GetMinX(), r.GetMaxX());
    sy = Uniform(ny, r.GetMinY(), r.GetMaxY());
    tx = Uniform(nx, 0.0f, 1.0f);
    ty = Uniform(ny, 0.0f, 1.0f);
  }
  if (m_FlipScreenImageX)
  {
    std::reverse(tx.begin(), tx.end());
  }
  if (m_FlipScreenImageY)
  {
    std::reverse(ty.begin(), ty.end());
  }
  screen->SetXCoord(ToArray(sx));
  screen->SetYCoord(ToArray(sy));
  texture->SetXCoord(ToArray(tx));
  texture->SetYCoord(ToArray(ty));
}

int ScreenToTextureSpace::DiskLevels() const
{
  return int(
      std::floor(std::log(double(m_NumxMeshPoint + m_NumyMeshPoint)) / std::log(2.0) - 1.0 + 0.5));
}

int ScreenToTextureSpace::FillInTextureAndScreenSpaceDomeMeshes(TriangleMesh *texture,
                                                                TriangleMesh *screen) const
{
  auto disk = MakeNew<CreateDiskMesh>();
  disk->SetNumSubdivisions(DiskLevels());
  if (int const e = disk->Update())
  {
    return e;
  }
  texture->Copy(disk->GetOutput());
  screen->Copy(disk->GetOutput());
  // The unit disk becomes the disk inscribed in the unit square.
  CreateDiskMesh::Stretch(texture, 0.5f, 0.5f, 0.5f, 0.5f);
  DomeParameters const dome = m_ScreenRegion->GetDomeInfo();
  float const scale = float((1.0 - m_FractionalUnderFill) * dome.GetRadius());
  CreateDiskMesh::Stretch(screen, scale, scale, 0.0f, 0.0f);
  if (!m_DomeInputImageInAngles)
  {
    return KVX_SUCCESS;
  }
  // The texture radius becomes the viewing angle over pi: half a turn from
  // the axis lies at radius 0.5.
  double const a = dome.GetXAxisRadius();
  double const b = dome.GetYAxisRadius();
  double const c = dome.GetZAxisRadius();
  for (int i = 0; i < texture->GetNumPoints(); ++i)
  {
    Vector2 &t = texture->SetPoint(i);
    Vector2 const s = screen->GetPoint(i);
    double const du = t.Getx() - 0.5;
    double const dv = t.Gety() - 0.5;
    double const nominal = std::numbers::pi * std::sqrt(du * du + dv * dv);
    double theta = 0;
    double phi = 0;
    if (EllipsoidAngleBoundingBoxParameters::RealAnglesFromCapped(a, b, c, s.Getx(), s.Gety(),
                                                                  theta, phi) != KVX_SUCCESS)
    {
      continue;
    }
    double const X = a * std::sin(theta) * std::cos(phi);
    double const Y = b * std::sin(phi);
    double const Z = c * std::cos(theta) * std::cos(phi);
    double const angle = std::atan2(std::sqrt(X * X + Y * Y), Z);
    if (std::abs(nominal) > 1e-7)
    {
      double const f = angle / nominal;
      t = Vector2(float(0.5 + du * f), float(0.5 + dv * f));
      kvxMessageAtLineMacro(323, << angle << " " << nominal << " " << f);
    }
  }
  return KVX_SUCCESS;
}

int ScreenToTextureSpace::FillInTextureAndScreenSpaceOneSideCappedEllipsoidMeshes(
    TriangleMesh *texture, TriangleMesh *screen) const
{
  EllipsoidAngleBoundingBoxParameters const box = m_ScreenRegion->GetEllipsoidBoundingBox();
  bool const capped = box.IsOneSideCapped();
  double const a = box.GetXAxisRadius();
  double const b = box.GetYAxisRadius();
  double const c = box.GetZAxisRadius();
  double const M =
      std::max({std::numbers::pi / 2, std::abs(box.GetMinXAngleInRadians()),
                std::abs(box.GetMaxXAngleInRadians()), std::abs(box.GetMinYAngleInRadians()),
                std::abs(box.GetMaxYAngleInRadians())});
  double xRadius = M;
  double yRadius = M;
  if (capped)
  {
    double unused = 0;
    if (int const e = EllipsoidAngleBoundingBoxParameters::CappedFromRealAngles(a, b, c, M, 0,
                                                                                xRadius, unused))
    {
      return e;
    }
    if (int const e = EllipsoidAngleBoundingBoxParameters::CappedFromRealAngles(a, b, c, 0, M,
                                                                                unused, yRadius))
    {
      return e;
    }
  }
  auto cut = MakeNew<CreateCutDiskMesh>();
  cut->SetXAxisRadius(float(xRadius));
  cut->SetYAxisRadius(float(yRadius));
  cut->SetNumSubdivisions(DiskLevels());
  cut->SetAngleBBox(
      Rectangle(float(box.GetMinXAngleInRadians()), float(box.GetMinYAngleInRadians()),
                float(box.GetMaxXAngleInRadians()), float(box.GetMaxYAngleInRadians())));
  if (int const e = cut->UpdatePass1())
  {
    return e;
  }
  DataArray<Vector2> *points = cut->GetCorrespondences();
  for (unsigned i = 0; capped && points && i < points->GetNumElements(); ++i)
  {
    Vector2 &p = points->GetDataPointer()[i];
    double theta = 0;
    double phi = 0;
    if (int const e = EllipsoidAngleBoundingBoxParameters::RealAnglesFromCapped(
            a, b, c, p.Getx(), p.Gety(), theta, phi))
    {
      return e;
    }
    p = Vector2(float(theta), float(phi));
  }
  if (int const e = cut->UpdatePass2())
  {
    return e;
  }
  screen->Copy(cut->GetOutput());
  texture->Copy(cut->GetOutput());
  CreateDiskMesh::Stretch(texture, float(0.5 / xRadius), float(0.5 / yRadius), 0.5f, 0.5f);
  return KVX_SUCCESS;
}

int ScreenToTextureSpace::FillInTextureAndScreenSpaceQuaywardAWTMeshes(TriangleMesh *texture,
                                                                       TriangleMesh *screen) const
{
  bool global = false;
  bool local = false;
  ClassInitializer::Get("UseGlobalMxNConnectivity", global, false, false, true);
  ClassInitializer::Get("UseLocalRectilinearConnectivity", local, false, false, true);
  if (global || local)
  {
    std::cout << "Must set UseGlobalMxNConnectivity and UseLocalRectilinearConnectivity to false "
                 "in Advanced Options."
              << std::endl;
  }
  QuaywardAWTParameters const q = m_ScreenRegion->GetQuaywardAWT();
  auto maker = MakeNew<CreateQuaywardAWTMesh>();
  maker->SetNumSubdivisions(6);
  maker->SetMajorRadius(q.GetMajorRadius());
  maker->SetMinorRadius(q.GetMinorRadius());
  maker->SetCrownHeight(q.GetCrownHeight());
  if (int const e = maker->Update())
  {
    return e;
  }
  TriangleMesh const *made = maker->GetOutput();
  if (!made || made->GetNumPoints() == 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "The Quayward mesh has no points");
  }
  // With a ratio the texture is the part of the box of that ratio (the
  // screen coordinates are the eye's viewing plane, so content keeps its
  // shape as the eye sees it); the mesh is cut to it.
  Rectangle const box =
      CreateQuaywardAWTMesh::GetBounds(q.GetMajorRadius(), q.GetMinorRadius(), q.GetCrownHeight());
  double const ratio = m_ScreenRegion->GetRatio();
  if (ratio > 0.0)
  {
    Rectangle const fitted = QuaywardAWTParameters::FitRatio(box, ratio);
    SmartPointer<TriangleMesh> const cut = CutToRectangle(made, fitted);
    if (!cut)
    {
      return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                                 "The Quayward mesh has no part of the ratio's shape");
    }
    texture->Copy(cut.Get());
    screen->Copy(cut.Get());
    float const w = fitted.GetMaxX() - fitted.GetMinX();
    float const h = fitted.GetMaxY() - fitted.GetMinY();
    for (int i = 0; i < texture->GetNumPoints(); ++i)
    {
      Vector2 const p = texture->GetPoint(i);
      texture->SetPoint(i) =
          Vector2((p.Getx() - fitted.GetMinX()) / w, 1.0f - (p.Gety() - fitted.GetMinY()) / h);
    }
    return KVX_SUCCESS;
  }
  texture->Copy(made);
  screen->Copy(made);
  float xmin = texture->GetPoint(0).Getx();
  float xmax = xmin;
  float ymin = texture->GetPoint(0).Gety();
  float ymax = ymin;
  for (int i = 1; i < texture->GetNumPoints(); ++i)
  {
    Vector2 const p = texture->GetPoint(i);
    xmin = std::min(xmin, p.Getx());
    xmax = std::max(xmax, p.Getx());
    ymin = std::min(ymin, p.Gety());
    ymax = std::max(ymax, p.Gety());
  }
  float const w = xmax > xmin ? xmax - xmin : 1.0f;
  float const h = ymax > ymin ? ymax - ymin : 1.0f;
  // Normalised to its bounding box with y turned over.
  for (int i = 0; i < texture->GetNumPoints(); ++i)
  {
    Vector2 const p = texture->GetPoint(i);
    texture->SetPoint(i) = Vector2((p.Getx() - xmin) / w, 1.0f - (p.Gety() - ymin) / h);
  }
  // The triangles are stored again by vertex number, so that they refer to
  // the texture mesh's own points.
  for (int t = 0; t < texture->GetNumTriangles(); ++t)
  {
    int v[3];
    texture->GetTriangleVerticiesInArray(t, v);
    texture->AddTriangle(t, v[0], v[1], v[2]);
  }
  return KVX_SUCCESS;
}

void ScreenToTextureSpace::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "NumMesh Point: " << m_NumxMeshPoint << " " << m_NumyMeshPoint << "\n";
  os << indent << "ScreenRegion: " << (m_ScreenRegion ? " Not Null" : " NULL") << "\n";
  if (m_ScreenRegion)
  {
    m_ScreenRegion->PrintSelf(os, indent.GetNextIndent());
  }
}
} // namespace kvx
