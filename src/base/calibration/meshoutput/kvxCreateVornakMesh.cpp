#include "kvxCreateVornakMesh.h"

#include "kvxCameraToCylinderWarp.h"
#include "kvxClassInitializer.h"
#include "kvxCreateIridasMesh.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxIOBase.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxScreenRegion.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>

namespace kvx
{
namespace
{
double const Pi = 3.141592653589793;
// The vertical half angle every frustum gets (45.5 degrees).
float const VerticalHalfAngle = 0.7941248f;

void FlatTextureTo3D(VornakStructure const *f, float const c[2], Vector3 &out)
{
  float const w = static_cast<float>(f->window[2] - f->window[0]);
  float const h = static_cast<float>(f->window[3] - f->window[1]);
  out = Vector3(w * c[0], h * c[1], f->distance);
}

// The screen-space point of a centred texture point.
Vector2 ScreenPoint(VornakStructure const *f, float const c[2])
{
  Rectangle const r = f->screenRegion ? f->screenRegion->GetScreenSpaceRec() : Rectangle(0, 0, 1, 1);
  float const u = c[0] + 0.5f;
  float const w = c[1] + 0.5f;
  return Vector2(r.GetMinX() + u * (r.GetMaxX() - r.GetMinX()),
                 r.GetMinY() + w * (r.GetMaxY() - r.GetMinY()));
}

void CylinderTextureTo3D(VornakStructure const *f, float const c[2], Vector3 &out)
{
  CylinderParameters const p = f->screenRegion->GetCylinderInfo();
  Vector2 const s = ScreenPoint(f, c);
  kvxMessageMacro(<< "Got new Texture: " << c[0] << " " << c[1]);
  kvxMessageMacro(<< "  New In ScreenSpace:  " << s.Getx() << " " << s.Gety());
  kvxMessageMacro(<< "  New In ScreenSpace 2:  " << s.Getx() - p.GetMaxAngleInRadians() / 2.0
                  << " " << s.Gety() - p.GetHeight() / 2.0);
  double X = 0.0, Y = 0.0, Z = 0.0;
  CameraToCylinderWarp::Forward2DTo3D(p, s.Getx(), s.Gety(), X, Y, Z);
  out = Vector3(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z));
}

void EllipsoidTextureTo3D(VornakStructure const *f, float const c[2], Vector3 &out)
{
  EllipsoidAngleBoundingBoxParameters const p = f->screenRegion->GetEllipsoidBoundingBox();
  Vector2 const s = ScreenPoint(f, c);
  kvxMessageMacro(<< "  New In ScreenSpace:  " << s.Getx() << " " << s.Gety());
  double X = 0.0, Y = 0.0, Z = 0.0;
  p.Forward2DTo3D(s.Getx(), s.Gety(), X, Y, Z);
  Z += p.GetZAxisRadius();
  kvxMessageMacro(<< " New X: " << X << " " << Y << " " << Z);
  out = Vector3(static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z));
}

float Degrees(double radians)
{
  return static_cast<float>(radians * 180.0 / Pi);
}
} // namespace

CreateVornakMesh::~CreateVornakMesh()
{
  delete[] m_PointsPerCluster;
  delete[] m_TrianglesPerCluster;
}

int CreateVornakMesh::GetLocalOutputFileNameBase(char *const name, int const &fileIndex)
{
  char const *const tails[2] = {"QuorvaneVornakMesh", "Frustum"};
  if (fileIndex < 0 || fileIndex > 1)
  {
    return KVX_FAILURE;
  }
  std::snprintf(name, OutputFileNameSize, "%s%s", DirectoryInitializer::GetCalibrationDirectoryName(),
                tails[fileIndex]);
  return KVX_SUCCESS;
}

int CreateVornakMesh::GetRemoteFileName(char *const name, int const &fileIndex)
{
  char const *const names[2] = {"C:\\Corvex\\TestWarp.cfg", "C:\\Corvex\\TestWarpFrustum.cfg"};
  if (fileIndex < 0 || fileIndex > 1)
  {
    return KVX_FAILURE;
  }
  std::snprintf(name, OutputFileNameSize, "%s", names[fileIndex]);
  return KVX_SUCCESS;
}

std::vector<int> CreateVornakMesh::UsedPoints(int const &first, int const &end) const
{
  int const P = m_TextureMapTriMesh ? m_TextureMapTriMesh->GetNumPoints() : 0;
  std::vector<int> used(static_cast<std::size_t>(std::max(P, 0)), 0);
  for (int k = first; k < end; ++k)
  {
    int points = 0;
    int triangles = 0;
    std::vector<int> const numbers = FindNewAssignmentsOfPointsUsedByTriangles(k, points, triangles);
    for (std::size_t i = 0; i < used.size(); ++i)
    {
      used[i] = used[i] || numbers[i] > 0 ? 1 : 0;
    }
  }
  return used;
}

void CreateVornakMesh::FindBoundingBox(int const &first, int const &end, Vector2 &minimum,
                                       Vector2 &maximum) const
{
  std::vector<int> const used = UsedPoints(first, end);
  this->CreateWarpingRepresentation::FindBoundingBox(minimum, maximum, used.data());
}

void CreateVornakMesh::FindFrustumBoundingBox(VornakStructure *frustum, int const &first,
                                              int const &end) const
{
  std::vector<int> const used = UsedPoints(first, end);
  float const big = std::numeric_limits<float>::max();
  float minH = big, maxH = -big, minV = big, maxV = -big;
  bool any = false;
  for (std::size_t i = 0; i < used.size(); ++i)
  {
    if (!used[i])
    {
      continue;
    }
    Vector2 const &t = m_TextureMapTriMesh->GetPoint(static_cast<int>(i));
    float const centred[2] = {t.Getx() - 0.5f, t.Gety() - 0.5f};
    Vector3 P(-7.777f, -7.777f, -7.777f);
    frustum->textureTo3D(frustum, centred, P);
    double const h = std::atan2(P.Getx(), P.Getz());
    double const v = std::atan2(P.Gety(), std::sin(h) * P.Getx() + std::cos(h) * P.Getz());
    minH = std::min(minH, static_cast<float>(h));
    maxH = std::max(maxH, static_cast<float>(h));
    minV = std::min(minV, static_cast<float>(v));
    maxV = std::max(maxV, static_cast<float>(v));
    any = true;
  }
  if (!any)
  {
    minH = maxH = minV = maxV = -100.0f;
  }
  frustum->minHorizontalAngle = minH;
  frustum->maxHorizontalAngle = maxH;
  frustum->minVerticalAngle = minV;
  frustum->maxVerticalAngle = maxV;
}

void CreateVornakMesh::FillFrustumVectors(VornakStructure *f)
{
  double const hm = (f->minHorizontalAngle + f->maxHorizontalAngle) / 2.0;
  double const vm = (f->minVerticalAngle + f->maxVerticalAngle) / 2.0;
  double const tw = std::tan((f->maxHorizontalAngle - f->minHorizontalAngle) / 2.0);
  double const th = std::tan((f->maxVerticalAngle - f->minVerticalAngle) / 2.0);
  double const direction[3] = {std::cos(vm) * std::sin(hm), std::sin(vm),
                               std::cos(vm) * std::cos(hm)};
  double const right[3] = {tw * std::cos(hm), 0.0, -tw * std::sin(hm)};
  double const up[3] = {-th * std::sin(hm) * std::sin(vm), th * std::cos(vm),
                        -th * std::cos(hm) * std::sin(vm)};
  for (int k = 0; k < 3; ++k)
  {
    f->direction[k] = static_cast<float>(direction[k]);
    f->right[k] = static_cast<float>(right[k]);
    f->up[k] = static_cast<float>(up[k]);
  }
}

Vector2 CreateVornakMesh::FrustumTextureCoordinate(VornakStructure const *f, Vector2 const &t)
{
  double const W = f->window[2] - f->window[0];
  double const H = f->window[3] - f->window[1];
  double const r = W * (t.Getx() - 0.5);
  double const s = H * (t.Gety() - 0.5);
  float const centred[2] = {W != 0.0 ? static_cast<float>(r / W) : 0.0f,
                            H != 0.0 ? static_cast<float>(s / H) : 0.0f};
  Vector3 P(-7.777f, -7.777f, -7.777f);
  f->textureTo3D(f, centred, P);
  // P = lambda d + (lambda a) R + (lambda b) U, solved by Cramer's rule.
  double const m[3][3] = {{f->direction[0], f->right[0], f->up[0]},
                          {f->direction[1], f->right[1], f->up[1]},
                          {f->direction[2], f->right[2], f->up[2]}};
  double const p[3] = {P.Getx(), P.Gety(), P.Getz()};
  auto det = [](double const a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  double const d = det(m);
  double solution[3] = {0.0, 0.0, 0.0};
  for (int column = 0; column < 3 && d != 0.0; ++column)
  {
    double a[3][3];
    for (int row = 0; row < 3; ++row)
    {
      for (int k = 0; k < 3; ++k)
      {
        a[row][k] = k == column ? p[row] : m[row][k];
      }
    }
    solution[column] = det(a) / d;
  }
  double const lambda = solution[0];
  // A point behind or beside the eye has no place in the frustum.
  double const a = lambda != 0.0 ? solution[1] / lambda : 0.0;
  double const b = lambda != 0.0 ? solution[2] / lambda : 0.0;
  return Vector2(static_cast<float>(0.5 + a / 2.0), static_cast<float>(0.5 - b / 2.0));
}

void CreateVornakMesh::WriteFrustumInfoFile(VornakStructure const *f, std::ostream &os)
{
  double const h = f->maxHorizontalAngle - f->minHorizontalAngle;
  double const v = f->maxVerticalAngle - f->minVerticalAngle;
  char line[256];
  std::snprintf(line, sizeof(line), "%f %f %f %f %f",
                static_cast<double>(Degrees(-(f->minHorizontalAngle + f->maxHorizontalAngle) / 2.0)),
                static_cast<double>(Degrees(-h / 2.0)), static_cast<double>(Degrees(h / 2.0)),
                static_cast<double>(Degrees(v / 2.0)), static_cast<double>(Degrees(-v / 2.0)));
  os << line;
}

int CreateVornakMesh::WriteFrustumInfoFile(VornakStructure const *frustum, char const *path)
{
  std::ofstream *stream = IOBase::NewReplacingStream(path);
  if (!stream)
  {
    kvxErrorMacro(<< "Unable to create the frustum file " << path);
    return KVX_FAILURE;
  }
  WriteFrustumInfoFile(frustum, *stream);
  if (!IOBase::FinishReplacingStream(stream))
  {
    kvxErrorMacro(<< "Unable to write the frustum file " << path);
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}

void CreateVornakMesh::WriteMeshPoints(std::ostream &os, int const &first, int const &end,
                                       VornakStructure const *frustum, int const &left,
                                       int const &top) const
{
  int const P = m_TextureMapTriMesh->GetNumPoints();
  for (int k = first; k < end; ++k)
  {
    DataArray<Vector2> const *xy = GetInputSpaceCorrespondences(k);
    DataArray<float> const *alphas = GetTriangleMeshAlphas(k);
    for (int j = 0; j < P; ++j)
    {
      bool const measured = xy && static_cast<unsigned>(j) < xy->GetNumElements();
      Vector2 const p = measured ? (*xy)[j] : Vector2();
      Vector2 position;
      float alpha = 0.0f;
      if (p.IsInitialized())
      {
        bool const weighted = alphas && static_cast<unsigned>(j) < alphas->GetNumElements();
        alpha = weighted ? (*alphas)[j] : 0.0f;
        alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
        position = Vector2(p.Getx() + 0.5f - static_cast<float>(left),
                           p.Gety() + 0.5f - static_cast<float>(top));
      }
      Vector2 const uv = FrustumTextureCoordinate(frustum, m_TextureMapTriMesh->GetPoint(j));
      CreateIridasMesh::AddPoint(os, position, alpha, uv);
    }
  }
}

void CreateVornakMesh::WriteMeshTriangles(std::ostream &os, int const &first,
                                          int const &end) const
{
  int const M = m_TextureMapTriMesh->GetNumPoints();
  int const T = m_TextureMapTriMesh->GetNumTriangles();
  for (int k = first; k < end; ++k)
  {
    DataArray<unsigned char> const *negator = GetTriangleNegator(k);
    int const flags = negator ? std::min(T, static_cast<int>(negator->GetNumElements())) : 0;
    ProjectorCalibrationData const *data = GetProjectorCalibrationData(k);
    bool const mirrored = data && data->GetDisplayOrientation() >= 4;
    for (int t = 0; t < flags; ++t)
    {
      if ((*negator)[t] != 0)
      {
        continue;
      }
      int v[3];
      m_TextureMapTriMesh->GetTriangleVerticiesInArray(t, v);
      for (int &i : v)
      {
        i += (k - first) * M;
      }
      if (mirrored)
      {
        std::swap(v[0], v[1]);
      }
      CreateIridasMesh::AddTriangle(os, v);
    }
  }
}

int CreateVornakMesh::WriteFrustumAndMeshFile(int const &cluster, int const &first,
                                              int const &end, VornakStructure const *frustum)
{
  int left = 0, top = 0, right = 0, bottom = 0;
  m_Display->GetClusterMonitorBoundingBox(cluster, left, top, right, bottom);
  kvxMessageMacro(<< "Cluster bounding box ( monitor coord ): " << left << "," << top << ","
                  << right << "," << bottom);
  char name[OutputFileNameSize];
  GetNumberedLocalOutputFileName(name, cluster, 1);
  if (int const err = WriteFrustumInfoFile(frustum, name))
  {
    return err;
  }
  GetNumberedLocalOutputFileName(name, cluster, 0);
  std::ofstream *stream = IOBase::NewReplacingStream(name);
  if (!stream)
  {
    kvxErrorMacro(<< "Unable to create the mesh file " << name);
    return KVX_FAILURE;
  }
  stream->imbue(std::locale::classic());
  CreateIridasMesh::CreateHeader(*stream, m_PointsPerCluster[cluster],
                                 m_TrianglesPerCluster[cluster]);
  WriteMeshPoints(*stream, first, end, frustum, left, top);
  WriteMeshTriangles(*stream, first, end);
  if (!IOBase::FinishReplacingStream(stream))
  {
    kvxErrorMacro(<< "Unable to write the mesh file " << name);
    return KVX_FAILURE;
  }
  return KVX_SUCCESS;
}

int CreateVornakMesh::Update()
{
  if (!m_Display || !m_TextureMapTriMesh)
  {
    kvxErrorMacro(<< "No display or texture mesh to write frustum meshes for");
    return KVX_FAILURE;
  }
  int const clusters = static_cast<int>(m_Display->GetNumClusterMonitor());
  delete[] m_PointsPerCluster;
  delete[] m_TrianglesPerCluster;
  m_PointsPerCluster = nullptr;
  m_TrianglesPerCluster = nullptr;
  if (clusters <= 0)
  {
    return KVX_SUCCESS;
  }
  m_PointsPerCluster = new int[static_cast<std::size_t>(clusters)]();
  m_TrianglesPerCluster = new int[static_cast<std::size_t>(clusters)]();
  FindNumElementsForClusters(m_PointsPerCluster, m_TrianglesPerCluster);

  int first = 0;
  for (int c = 0; c < clusters; ++c)
  {
    int const used = m_Display->GetNumMonitorUsedInCluster(c);
    // Projectors past the calibrated ones have no inputs to write.
    int const end = std::min(first + used, m_AllocatedCount);
    kvxMessageMacro(<< "Meshes within this cluster: (" << first << "," << end << "]");
    Vector2 minimum, maximum;
    FindBoundingBox(first, end, minimum, maximum);
    kvxMessageMacro(<< "Cluster bounding box ( texture ): " << minimum << "," << maximum);

    VornakStructure frustum;
    frustum.distance = -11.0f;
    frustum.minHorizontalAngle = frustum.maxHorizontalAngle = -11.0f;
    frustum.minVerticalAngle = frustum.maxVerticalAngle = -11.0f;
    std::fill(std::begin(frustum.right), std::end(frustum.right), -11.0f);
    std::fill(std::begin(frustum.up), std::end(frustum.up), -11.0f);
    std::fill(std::begin(frustum.direction), std::end(frustum.direction), -11.0f);
    frustum.screenRegion = m_ScreenRegion;
    int *w = frustum.window;
    m_Display->GetFullWindowSize(w[0], w[1], w[2], w[3]);
    kvxMessageMacro(<< "Cluster bounding box ( window size ): " << w[0] << "," << w[1] << ","
                    << w[2] << "," << w[3]);
    int *overwrite = nullptr;
    int count = 0;
    if (ClassInitializer::Get("FrustumOverwriteWindowSize", overwrite, count) && count == 4)
    {
      std::copy(overwrite, overwrite + 4, w);
      kvxMessageMacro(<< "OVERWRITE Cluster bounding box( window size ): " << w[0] << ","
                      << w[1] << "," << w[2] << "," << w[3]);
    }
    delete[] overwrite;

    int const type = m_ScreenRegion ? m_ScreenRegion->GetScreenType() : ScreenRegion::Flat;
    if (type == ScreenRegion::Cylinder)
    {
      kvxMessageMacro(<< "Using CYLINDER frustum code");
      frustum.textureTo3D = CylinderTextureTo3D;
    }
    else if (type == ScreenRegion::EllipsoidBoundingBox)
    {
      kvxMessageMacro(<< "Using ELLIPSOID frustum code");
      frustum.textureTo3D = EllipsoidTextureTo3D;
    }
    else
    {
      kvxMessageMacro(<< "Using FLAT frustum code");
      frustum.textureTo3D = FlatTextureTo3D;
    }
    frustum.distance = 1500.0f;

    FindFrustumBoundingBox(&frustum, first, end);
    kvxErrorMacro(<< "angle minx, max, miny, maxy " << frustum.minHorizontalAngle << " "
                  << frustum.maxHorizontalAngle << " " << frustum.minVerticalAngle << " "
                  << frustum.maxVerticalAngle);
    frustum.minVerticalAngle = -VerticalHalfAngle;
    frustum.maxVerticalAngle = VerticalHalfAngle;
    kvxErrorMacro(<< "angle minx, max, miny, maxy " << frustum.minHorizontalAngle << " "
                  << frustum.maxHorizontalAngle << " " << frustum.minVerticalAngle << " "
                  << frustum.maxVerticalAngle);
    FillFrustumVectors(&frustum);

    if (int const err = WriteFrustumAndMeshFile(c, first, end, &frustum))
    {
      return err;
    }
    first += used;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
