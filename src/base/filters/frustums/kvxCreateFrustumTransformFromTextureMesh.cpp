#include "kvxCreateFrustumTransformFromTextureMesh.h"

#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kvx
{
namespace
{
bool IsGiven(Vector3 const &angles)
{
  return angles.Getx() != Vector3::Undefined || angles.Gety() != Vector3::Undefined ||
         angles.Getz() != Vector3::Undefined;
}

bool HasData(DataArray<Vector2> const *points)
{
  return points && points->GetDataPointer() && points->GetNumElements() > 0;
}
} // namespace

CreateFrustumTransformFromTextureMesh::~CreateFrustumTransformFromTextureMesh()
{
  ReleaseCountedObject(m_TriangleMesh);
  ReleaseCountedObject(m_TextureTo3D);
  ReleaseCountedObject(m_TriangleNegator);
  ReleaseCountedObject(m_EyeView);
  ReleaseCountedObject(m_OutputFrustumTransform);
}

void CreateFrustumTransformFromTextureMesh::CopyFrom(
    CreateFrustumTransformFromTextureMesh const *other)
{
  if (!other || other == this)
  {
    return;
  }
  SetTriangleMesh(other->m_TriangleMesh);
  SetTextureTo3D(other->m_TextureTo3D);
  SetTriangleNegator(other->m_TriangleNegator);
  SetEyeView(other->m_EyeView);
  SetOutputFrustumTransform(other->m_OutputFrustumTransform);
  m_EyePoint = other->m_EyePoint;
  m_WantedViewAngles = other->m_WantedViewAngles;
}

int CreateFrustumTransformFromTextureMesh::Update()
{
  if (!IsInitialized())
  {
    kvxErrorMacro(<< "A frustum needs a triangle mesh and a texture mapper.");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_NOT_SUPPOSED_TO_REACH_CODE,
        "Programmer Error: Triagnel Mesh and Screen Model must be set before this call.");
  }
  auto const view = SmartPointer<FrustumView>::Take(FrustumView::New());
  view->SetEyePoint(m_EyePoint);
  m_TextureTo3D->SetEyePoint(m_EyePoint);
  m_TextureTo3D->SetEyeView(m_EyeView);

  auto const points = SmartPointer<DataArray<Vector2>>::Take(DataArray<Vector2>::New());
  if (int const err = FillMeshPointsToUse(points, m_TriangleMesh, m_TriangleNegator))
  {
    return err;
  }
  double minYaw = 0.0;
  double maxYaw = 0.0;
  double minPitch = 0.0;
  double maxPitch = 0.0;
  if (int const err =
          FindFrustumBoundingBox(points, m_TextureTo3D, minYaw, maxYaw, minPitch, maxPitch))
  {
    return err;
  }
  if (IsGiven(m_WantedViewAngles))
  {
    minYaw = maxYaw = m_WantedViewAngles.Gety();
    minPitch = maxPitch = m_WantedViewAngles.Getz();
  }
  if (int const err = FillFrustumViewDirection(view, minYaw, maxYaw, minPitch, maxPitch))
  {
    return err;
  }
  if (int const err = FillFrustumViewBoundingBox(view, points, m_TextureTo3D))
  {
    return err;
  }
  auto const transform = SmartPointer<FrustumTransform>::Take(FrustumTransform::New());
  transform->SetFrustumView(view);
  transform->SetTextureTo3D(m_TextureTo3D);
  SetOutputFrustumTransform(transform);
  return KVX_SUCCESS;
}

std::vector<int> CreateFrustumTransformFromTextureMesh::FindNewAssignmentForUsedPoints(
    TriangleMesh const *mesh, DataArray<unsigned char> const *negator, int &triangleCount,
    int &pointCount)
{
  triangleCount = 0;
  pointCount = 0;
  int const numPoints = mesh->GetNumPoints();
  std::vector<int> assignment(static_cast<size_t>(std::max(numPoints, 0)), -1);
  int numTriangles = mesh->GetNumTriangles();
  if (negator)
  {
    // A negator longer than the mesh does not walk past its triangles.
    numTriangles = std::min(numTriangles, static_cast<int>(negator->GetNumElements()));
  }
  Vector2 const *base = mesh->GetPoints();
  for (int t = 0; t < numTriangles; ++t)
  {
    if (negator && (*negator)[static_cast<size_t>(t)] != 0)
    {
      continue;
    }
    Triangle const &triangle = mesh->GetTriangle(t);
    if (!triangle.GetCorner(0) || !triangle.GetCorner(1) || !triangle.GetCorner(2))
    {
      continue;
    }
    int corners[3];
    triangle.GetVertexNumInArray(base, corners);
    bool inMesh = true;
    for (int const c : corners)
    {
      inMesh = inMesh && c >= 0 && c < numPoints;
    }
    if (!inMesh)
    {
      continue;
    }
    for (int const c : corners)
    {
      if (assignment[static_cast<size_t>(c)] < 0)
      {
        assignment[static_cast<size_t>(c)] = pointCount++;
      }
    }
    ++triangleCount;
  }
  return assignment;
}

int CreateFrustumTransformFromTextureMesh::FillMeshPointsToUse(
    DataArray<Vector2> *points, TriangleMesh const *mesh, DataArray<unsigned char> const *negator)
{
  if (!points || points->GetNumElements() != 0 || points->GetDataPointer() || !mesh ||
      (negator && (!negator->GetDataPointer() || negator->GetNumElements() == 0)))
  {
    kvxErrorMacro(<< "The mesh points cannot be gathered: missing or non-empty arguments.");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS, "Programmer Error: Sent in invalid argument to function.");
  }
  int triangleCount = 0;
  int pointCount = 0;
  std::vector<int> const assignment =
      FindNewAssignmentForUsedPoints(mesh, negator, triangleCount, pointCount);
  if (pointCount == 0)
  {
    kvxErrorMacro(<< "No triangle of the mesh is used.");
    return ErrorHelper::ErrorWithCustomMessage(KVX_FRUSTUM_NO_POINTS_USED_IN_MESH,
                                               "Did not find any points in mesh for frustum.");
  }
  points->SetNumElements(static_cast<unsigned int>(pointCount));
  if (int const err = points->Allocate())
  {
    points->SetNumElements(0);
    return err;
  }
  size_t next = 0;
  for (size_t i = 0; i < assignment.size(); ++i)
  {
    if (assignment[i] >= 0)
    {
      (*points)[next++] = mesh->GetPoint(static_cast<int>(i));
    }
  }
  return KVX_SUCCESS;
}

int CreateFrustumTransformFromTextureMesh::FindFrustumBoundingBox(DataArray<Vector2> const *points,
                                                                  TextureTo3D const *mapper,
                                                                  double &minYaw, double &maxYaw,
                                                                  double &minPitch,
                                                                  double &maxPitch)
{
  if (!HasData(points) || !mapper || !mapper->IsInitialized())
  {
    kvxErrorMacro(<< "The frustum's angles need mesh points and a screen model.");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS, "Programmer Error: Screen Mode and Mesh Points not initialized.");
  }
  std::vector<double> yaws;
  yaws.reserve(points->GetNumElements());
  for (unsigned int i = 0; i < points->GetNumElements(); ++i)
  {
    double yaw = 0.0;
    double pitch = 0.0;
    if (int const err = TextureToEulerAngle((*points)[i], mapper, yaw, pitch))
    {
      return err;
    }
    double const p = static_cast<float>(pitch);
    yaws.push_back(static_cast<float>(yaw));
    if (i == 0)
    {
      minPitch = maxPitch = p;
      continue;
    }
    minPitch = std::min(minPitch, p);
    maxPitch = std::max(maxPitch, p);
  }
  YawBounds(yaws, minYaw, maxYaw);
  return KVX_SUCCESS;
}

void CreateFrustumTransformFromTextureMesh::YawBounds(std::vector<double> yaws, double &minYaw,
                                                      double &maxYaw)
{
  // The yaws lie on a circle: the bounds are the shortest arc holding them
  // all, so that a mesh seen across yaw +-pi (looking along -z) does not get
  // bounds spanning nearly the whole circle and a view pointing away.
  std::sort(yaws.begin(), yaws.end());
  double const turn = 2.0 * std::numbers::pi;
  minYaw = yaws.front();
  maxYaw = yaws.back();
  double widestGap = yaws.front() + turn - yaws.back();
  for (size_t k = 0; k + 1 < yaws.size(); ++k)
  {
    double const gap = yaws[k + 1] - yaws[k];
    if (gap > widestGap)
    {
      widestGap = gap;
      minYaw = yaws[k + 1];
      maxYaw = yaws[k] + turn;
    }
  }
  // The view direction, the mean of the bounds, stays within -pi .. pi.
  if ((minYaw + maxYaw) / 2.0 > std::numbers::pi)
  {
    minYaw -= turn;
    maxYaw -= turn;
  }
}

int CreateFrustumTransformFromTextureMesh::FillFrustumViewDirection(FrustumView *view,
                                                                    double const &minYaw,
                                                                    double const &maxYaw,
                                                                    double const &minPitch,
                                                                    double const &maxPitch)
{
  if (!view)
  {
    kvxErrorMacro(<< "No frustum view to direct.");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS,
        "Programmer Error: Frustum View must be initialized by this point.");
  }
  double const b = (minYaw + maxYaw) / 2.0;
  double const c = (minPitch + maxPitch) / 2.0;
  view->SetViewAngleA(0.0);
  view->SetViewAngleB(b);
  view->SetViewAngleC(c);
  view->SetForwardVector(
      Vector3(std::sin(b) * std::cos(c), std::sin(c), std::cos(b) * std::cos(c)));
  return KVX_SUCCESS;
}

int CreateFrustumTransformFromTextureMesh::FillFrustumViewBoundingBox(
    FrustumView *view, DataArray<Vector2> const *points, TextureTo3D const *mapper)
{
  if (!view || !HasData(points) || !mapper || !mapper->IsInitialized())
  {
    kvxErrorMacro(<< "The frustum's bounds need a view, mesh points and a screen model.");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS,
        "Programmer Error: Frusutm View, Mesh Points, and Model must be initialized.");
  }
  float minX = 0.0f;
  float maxX = 0.0f;
  float minY = 0.0f;
  float maxY = 0.0f;
  for (unsigned int i = 0; i < points->GetNumElements(); ++i)
  {
    Vector2 plane;
    bool inFront = false;
    if (int const err =
            FrustumTransform::TextureToUnitFrustumPlane((*points)[i], view, mapper, plane, inFront))
    {
      return err;
    }
    if (!inFront)
    {
      kvxErrorMacro(<< "Mesh point " << (*points)[i] << " lies behind the viewer.");
      return ErrorHelper::ErrorWithCustomMessage(
          KVX_FRUSTUM_POINT_NOT_IN_FRONT,
          "The given mesh point is not in front of the Frustum Plane.");
    }
    if (i == 0)
    {
      minX = maxX = plane.Getx();
      minY = maxY = plane.Gety();
      continue;
    }
    minX = std::min(minX, plane.Getx());
    maxX = std::max(maxX, plane.Getx());
    minY = std::min(minY, plane.Gety());
    maxY = std::max(maxY, plane.Gety());
  }
  view->SetLeftAngle(std::atan2(minX, 1.0));
  view->SetRightAngle(std::atan2(maxX, 1.0));
  view->SetBottomAngle(std::atan2(minY, 1.0));
  view->SetTopAngle(std::atan2(maxY, 1.0));
  return KVX_SUCCESS;
}

int CreateFrustumTransformFromTextureMesh::Unit3DVectorToEulerAngles(Vector3 const &v, double &yaw,
                                                                     double &pitch)
{
  float const vx = static_cast<float>(v.Getx());
  float const vz = static_cast<float>(v.Getz());
  double const theta = ComputeAngle(Vector2(vz, vx), Vector2(1, 0));
  // Turned about y by theta the direction lies in the yz plane.
  auto const turn = MakeNew<Matrix3x3>();
  turn->FillRotationAboutAxis(Vector3(0, 1, 0), theta);
  Vector3 w;
  turn->MultiplyVector3(v, w);
  if (std::fabs(w.Getx()) >= 0.00001)
  {
    kvxWarningMacro(<< " *** internal check DIFF : " << w.Getx());
    kvxWarningMacro(<< "               should be : 0");
    kvxWarningMacro(<< "               x         : " << v);
    kvxWarningMacro(<< "               OntoXZ    : " << Vector3(v.Getx(), 0, v.Getz()));
    kvxWarningMacro(<< "               OntoYZ    : " << w);
    kvxWarningMacro(<< "               Theta Y   : " << theta);
  }
  yaw = -theta;
  pitch = ComputeAngle(Vector2(1, 0),
                       Vector2(static_cast<float>(w.Getz()), static_cast<float>(w.Gety())));
  return KVX_SUCCESS;
}

int CreateFrustumTransformFromTextureMesh::Unit3DVectorToEulerAngles(Vector3 const &direction,
                                                                     Vector3 &angles)
{
  double yaw = 0.0;
  double pitch = 0.0;
  int const err = Unit3DVectorToEulerAngles(direction, yaw, pitch);
  angles.Set3Vec(0.0, yaw, pitch);
  return err;
}

int CreateFrustumTransformFromTextureMesh::TextureToEulerAngle(Vector2 const &texture,
                                                               TextureTo3D const *mapper,
                                                               double &yaw, double &pitch)
{
  if (!mapper || !mapper->IsInitialized())
  {
    kvxErrorMacro(<< "No screen model to find the direction of a texture point.");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS, "Programmer Error: Screen Model must be initialized.");
  }
  Vector3 p;
  if (int const err = mapper->ForwardTextureTo3D(texture, p))
  {
    return err;
  }
  p.Normalize();
  return Unit3DVectorToEulerAngles(p, yaw, pitch);
}

double CreateFrustumTransformFromTextureMesh::ComputeAngle(Vector2 const &a, Vector2 const &b)
{
  float const angleB = static_cast<float>(std::atan2(b.Gety(), b.Getx()));
  float const angleA = static_cast<float>(std::atan2(a.Gety(), a.Getx()));
  return static_cast<double>(angleB) - static_cast<double>(angleA);
}
} // namespace kvx
