#include "kvxCreateOpenMesh.h"

#include "kvxClassInitializer.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFrustumTransform.h"
#include "kvxFrustumViewOpenGL.h"
#include "kvxImageWriter.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace kvx
{
DataArray<OpenMesh *> *CreateOpenMesh::m_MeshesToFillIn = nullptr;

namespace
{
constexpr double RadiansToDegrees = 180.0 / 3.141592653589793;

// The angles (z, y, x) of the rotation Rz(z) Ry(y) Rx(x) that an OpenGL
// application loads after the frustum (the render window's SetFrustum, its
// 90 degrees about x left out) to see what the frustum transform's camera
// sees, so that its frame matches the unit texture the mesh was mapped to:
// that camera (right S, up U, forward F, built as the transform builds it)
// turned half a turn about its x axis, since OpenGL looks along -z and the
// unit texture's t runs down from the frustum's top.
Vector3 OpenGLViewAngles(FrustumView const &view)
{
  Vector3 const F = view.GetForwardVector();
  double const b = view.GetViewAngleB();
  Vector3 const T(std::cos(b), 0.0, -std::sin(b));
  // F turned about T by -90 degrees.
  Vector3 const U = T * T.Dot(F) - T.Cross(F);
  Vector3 const S = F.Cross(U) * -1.0;
  Vector3 const rows[3] = {S, U * -1.0, F * -1.0};
  double Q[3][3];
  for (int i = 0; i < 3; ++i)
  {
    double const n = std::sqrt(rows[i].Dot(rows[i]));
    double const k = n > 0 ? 1.0 / n : 0.0;
    Q[i][0] = rows[i].Getx() * k;
    Q[i][1] = rows[i].Gety() * k;
    Q[i][2] = rows[i].Getz() * k;
  }
  double const pitch = std::asin(std::clamp(-Q[2][0], -1.0, 1.0));
  double const roll = std::atan2(Q[2][1], Q[2][2]);
  double const yaw = std::atan2(Q[1][0], Q[0][0]);
  return Vector3(yaw, pitch, roll);
}

// Holds the shared texture mesh while a writer works on a changed copy of
// it, and gives it back on every way out, so other writers never see the
// change.
class TextureMeshCopy
{
public:
  explicit TextureMeshCopy(CreateWarpingRepresentation &writer)
      : m_Writer(writer), m_Original(writer.GetTextureMapTriMesh())
  {
  }
  ~TextureMeshCopy()
  {
    if (m_Copied)
    {
      m_Writer.SetTextureMapTriMesh(m_Original.Get());
    }
  }
  TextureMeshCopy(TextureMeshCopy const &) = delete;
  TextureMeshCopy &operator=(TextureMeshCopy const &) = delete;

  // The writer's mesh, copied on first use.
  TriangleMesh *Mesh()
  {
    if (!m_Copied && m_Original)
    {
      auto copy = MakeNew<TriangleMesh>();
      copy->Copy(m_Original.Get());
      m_Writer.SetTextureMapTriMesh(copy.Get());
      m_Copied = true;
    }
    return m_Writer.GetTextureMapTriMesh();
  }

private:
  CreateWarpingRepresentation &m_Writer;
  SmartPointer<TriangleMesh> m_Original;
  bool m_Copied = false;
};
} // namespace

CreateOpenMesh::CreateOpenMesh()
{
  ClassInitialize();
}

void CreateOpenMesh::ClassInitialize()
{
  ClassInitializer::Get("UseSDKFrustumView", m_UseSDKFrustumView, 1, 0, 1);
  ClassInitializer::Get("UseSectionedContent", m_UseSectionedContent, 0, 0, 1);
  ClassInitializer::Get("UseExplicitTextureScalingToFitHalfDome",
                        m_UseExplicitTextureScalingToFitHalfDome, 0, 0, 1);
  ClassInitializer::Get("ScaleGlobalOpenMeshTriangleMesh", m_ScaleGlobalOpenMeshTriangleMesh, 0, 0,
                        1);
  ClassInitializer::Get("bOpenMeshOrthographicInverse", m_OpenMeshOrthographicInverse, true, false,
                        true);
  ClassInitializer::Get("bNormalize", m_Normalize, false, false, true);
}

void CreateOpenMesh::ReleaseMeshesToFillIn()
{
  if (!m_MeshesToFillIn)
  {
    return;
  }
  for (unsigned i = 0; i < m_MeshesToFillIn->GetNumElements(); ++i)
  {
    OpenMeshCleanup((*m_MeshesToFillIn)[i]);
  }
  ReleaseCountedObject(m_MeshesToFillIn);
}

int CreateOpenMesh::GetLocalOutputFileNameBase(char *const name)
{
  std::snprintf(name, OutputFileNameSize, "%s.ol", DirectoryInitializer::GetMeshFileName());
  return KVX_SUCCESS;
}

int CreateOpenMesh::GetRemoteFileName(char *const name, int const &fileIndex)
{
  std::string remote;
  if (ClassInitializer::Get("OPENMESH_REMOTE_FILENAME", remote, ""))
  {
    std::snprintf(name, OutputFileNameSize, "%s", remote.c_str());
    return KVX_SUCCESS;
  }
  GetLocalOutputFileNameBase(name, fileIndex);
  return KVX_SUCCESS;
}

int CreateOpenMesh::GetOpenMesh(OpenMesh *&mesh, int const &faceCount, int const &vertexCount)
{
  mesh = new (std::nothrow) OpenMesh;
  if (!mesh || mesh->AllocateFaces(static_cast<unsigned>(std::max(faceCount, 0))) != 0 ||
      mesh->AllocateVertices(static_cast<unsigned>(std::max(vertexCount, 0))) != 0)
  {
    OpenMeshCleanup(mesh);
    return ErrorHelper::ErrorWithCustomMessage(KVX_FAILED_TO_ALLOCATE_MEMORY,
                                               "Failed to allocate memory for creating SDK Mesh");
  }
  mesh->m_Version = 1.1;
  return KVX_SUCCESS;
}

void CreateOpenMesh::OpenMeshCleanup(OpenMesh *&mesh)
{
  delete mesh;
  mesh = nullptr;
}

void CreateOpenMesh::PrepMeshesToFillIn()
{
  unsigned const clusters = m_Display ? m_Display->GetNumClusterMonitor() : 0u;
  if (m_MeshesToFillIn)
  {
    for (unsigned i = 0; i < m_MeshesToFillIn->GetNumElements(); ++i)
    {
      OpenMeshCleanup((*m_MeshesToFillIn)[i]);
    }
    if (m_MeshesToFillIn->GetNumElements() != clusters)
    {
      ReleaseCountedObject(m_MeshesToFillIn);
    }
  }
  if (!m_MeshesToFillIn)
  {
    m_MeshesToFillIn = DataArray<OpenMesh *>::New();
    m_MeshesToFillIn->SetNumElements(clusters);
    if (m_MeshesToFillIn->Allocate())
    {
      ReleaseCountedObject(m_MeshesToFillIn);
      return;
    }
    m_MeshesToFillIn->Fill(nullptr);
  }
}

void CreateOpenMesh::FindSection(int const &first, int const &last, double &scaleU, double &offsetU,
                                 double &scaleV, double &offsetV) const
{
  scaleU = scaleV = 1.0;
  offsetU = offsetV = 0.0;
  if (m_UseSectionedContent)
  {
    FindContentSection(first, last, scaleU, offsetU, scaleV, offsetV);
  }
}

void CreateOpenMesh::FillInVertices(OpenVertex *vertices, int const &first, int const &last,
                                    int const &left, int const &top, int const &pointsOfCluster,
                                    bool flipAllowed)
{
  TriangleMesh const *T = m_TextureMapTriMesh;
  double scaleU, offsetU, scaleV, offsetV;
  FindSection(first, last, scaleU, offsetU, scaleV, offsetV);
  int offset = 0;
  for (int p = first; p < last && p < m_AllocatedCount; ++p)
  {
    int used = 0;
    int triangles = 0;
    std::vector<int> const numbers = FindNewAssignmentsOfPointsUsedByTriangles(p, used, triangles);
    DataArray<float> const *alpha = m_TriangleMeshAlphas[p];
    DataArray<Vector2> const *xy = m_InputSpaceCorrespondences[p];
    for (size_t j = 0; j < numbers.size(); ++j)
    {
      int const k = offset + numbers[j];
      if (numbers[j] < 0 || k >= pointsOfCluster)
      {
        continue;
      }
      OpenVertex &v = vertices[k];
      float const a = alpha && j < alpha->GetNumElements() ? (*alpha)[j] : 0.0f;
      v.m_Intensity = static_cast<float>(static_cast<int>(a * 255.0f + 0.5f) & 0xFF);
      Vector2 const position = xy && j < xy->GetNumElements() ? (*xy)[j] : Vector2();
      v.m_X = position.Getx() + 0.5f - static_cast<float>(left);
      v.m_Y = position.Gety() + 0.5f - static_cast<float>(top);
      Vector2 const &t = T->GetPoint(static_cast<int>(j));
      v.m_U = static_cast<float>((t.Getx() - offsetU) * scaleU);
      v.m_V = static_cast<float>(t.Gety() * scaleV - offsetV);
      if (flipAllowed && m_OpenMeshOrthographicInverse)
      {
        v.m_V = 1.0f - v.m_V;
      }
    }
    offset += used;
  }
}

void CreateOpenMesh::FillInTriangles(OpenFace *faces, int const &first, int const &last,
                                     int const &trianglesOfCluster)
{
  TriangleMesh const *T = m_TextureMapTriMesh;
  int base = 0;
  int face = 0;
  for (int p = first; p < last && p < m_AllocatedCount; ++p)
  {
    int used = 0;
    int triangles = 0;
    std::vector<int> const numbers = FindNewAssignmentsOfPointsUsedByTriangles(p, used, triangles);
    DataArray<unsigned char> const *negator = m_TriangleNegator[p];
    ProjectorCalibrationData const *data = m_ProjectorCalibrationData[p];
    // Orientations 4 and above are mirrored pictures: the winding turns.
    bool const mirrored = data && data->GetDisplayOrientation() > 3;
    int const bytes = negator ? static_cast<int>(negator->GetNumElements()) : 0;
    for (int t = 0; t < T->GetNumTriangles() && t < bytes && face < trianglesOfCluster; ++t)
    {
      if ((*negator)[t])
      {
        continue;
      }
      int corner[3];
      T->GetTriangleVerticiesInArray(t, corner);
      UpdateVerticiesInPlaceWithNewAssignments(corner, numbers.data());
      if (mirrored)
      {
        std::swap(corner[1], corner[2]);
      }
      for (int k = 0; k < 3; ++k)
      {
        faces[face].m_Index[k] = static_cast<unsigned>(corner[k] + base);
      }
      ++face;
    }
    base += used;
  }
}

void CreateOpenMesh::SetNativeResolution(OpenMesh *mesh, int const &cluster)
{
  int left = 0, top = 0, right = 0, bottom = 0;
  m_Display->GetClusterMonitorBoundingBox(cluster, left, top, right, bottom);
  mesh->m_NativeXResolution = right - left;
  mesh->m_NativeYResolution = bottom - top;
  int value = 0;
  if (ClassInitializer::Get("OpenMeshNativeResolutionX", value, 1, 1, 100000))
  {
    kvxWarningMacro(<< "Overwrote OpenMesh Native X  Resolution from " << mesh->m_NativeXResolution
                    << " to " << value);
    mesh->m_NativeXResolution = value;
  }
  if (ClassInitializer::Get("OpenMeshNativeResolutionY", value, 1, 1, 100000))
  {
    kvxWarningMacro(<< "Overwrote OpenMesh Native Y  Resolution from " << mesh->m_NativeYResolution
                    << " to " << value);
    mesh->m_NativeYResolution = value;
  }
}

void CreateOpenMesh::FillPerspective(OpenMesh *mesh, FrustumViewOpenGL const *gl,
                                     Vector3 const *turned)
{
  Vector3 const eye = gl->GetEyePoint();
  // The eye is a position, in the screen's units: only angles turn into
  // degrees.
  mesh->m_PerspectiveXOffset = eye.Getx();
  mesh->m_PerspectiveYOffset = eye.Gety();
  mesh->m_PerspectiveZOffset = eye.Getz();
  mesh->m_PerspectiveYaw = gl->GetViewAngleA() * RadiansToDegrees;
  mesh->m_PerspectivePitch = gl->GetViewAngleB() * RadiansToDegrees;
  mesh->m_PerspectiveRoll = gl->GetViewAngleC() * RadiansToDegrees;
  mesh->m_PerspectiveLeft = gl->GetLeftAngle() * RadiansToDegrees;
  mesh->m_PerspectiveRight = gl->GetRightAngle() * RadiansToDegrees;
  mesh->m_PerspectiveTop = gl->GetTopAngle() * RadiansToDegrees;
  mesh->m_PerspectiveBottom = gl->GetBottomAngle() * RadiansToDegrees;
  if (turned)
  {
    mesh->m_PerspectiveYaw = turned->Getx() * RadiansToDegrees;
    mesh->m_PerspectivePitch = turned->Gety() * RadiansToDegrees;
    mesh->m_PerspectiveRoll = turned->Getz() * RadiansToDegrees;
  }
  int sphere = 1;
  ClassInitializer::Get("UseSphereSampleCoordinateSystem", sphere, 1, 0, 1);
  if (sphere)
  {
    mesh->m_PerspectiveRoll -= 90.0;
    kvxErrorMacro(<< "Decreased the roll by 90 degrees for the sphere sample "
                     "coordinate system");
  }
}

int CreateOpenMesh::FindPerspectiveAndUseToTransform(OpenMesh *mesh, int const &cluster,
                                                     int const &first)
{
  auto frustum = MakeNew<FrustumTransform>();
  int const last = first + m_Display->GetNumMonitorUsedInCluster(cluster);
  if (int const err = FillFrustumTransform(first, last, frustum))
  {
    kvxErrorMacro(<< "Error on cluster " << cluster << " with mesh " << first);
    return err;
  }
  for (unsigned i = 0; i < mesh->m_NumberOfVertices; ++i)
  {
    OpenVertex &v = mesh->m_Vertices[i];
    Vector2 mapped;
    if (frustum->WarpTextureToFrustumView(Vector2(v.m_U, v.m_V), mapped) != KVX_SUCCESS)
    {
      mapped = Vector2();
    }
    v.m_U = mapped.Getx();
    v.m_V = mapped.Gety();
  }
  mesh->m_Projection = OpenMesh_Perspective;
  auto gl = MakeNew<FrustumViewOpenGL>();
  gl->FillFromView(frustum->GetFrustumView());
  Vector3 const turned = OpenGLViewAngles(*frustum->GetFrustumView());
  FillPerspective(mesh, gl, &turned);
  return KVX_SUCCESS;
}

int CreateOpenMesh::ExplicitHackForHalfDome_ScaleTextureMesh()
{
  TriangleMesh *T = m_TextureMapTriMesh;
  double s = 1.6666666666666667;
  ClassInitializer::Get("HalfDomeHackScaleFactor", s, 1.6666666666666667, -1e10, 1e10);
  double xLeft = s, xRight = s, yLow = s, yHigh = s;
  int fitBox = 0;
  ClassInitializer::Get("UseExplicitScalingToFitHalfDomeBoundingBox", fitBox, 0, 0, 1);
  if (fitBox)
  {
    // The box of the points any projector draws.
    std::vector<int> used(static_cast<size_t>(T->GetNumPoints()), 0);
    for (int p = 0; p < m_AllocatedCount; ++p)
    {
      int count = 0, triangles = 0;
      std::vector<int> const numbers =
          FindNewAssignmentsOfPointsUsedByTriangles(p, count, triangles);
      for (size_t j = 0; j < numbers.size(); ++j)
      {
        used[j] = used[j] || numbers[j] >= 0 ? 1 : 0;
      }
    }
    Vector2 lo, hi;
    FindBoundingBox(lo, hi, used.data());
    xLeft = -0.5 / (lo.Getx() - 0.5);
    xRight = 0.5 / (hi.Getx() - 0.5);
    yLow = -0.5 / (lo.Gety() - 0.5);
    yHigh = 0.5 / (hi.Gety() - 0.5);
  }
  kvxWarningMacro(<< "Scale Texture Hack: scalings = " << xLeft << " " << xRight << " " << yLow
                  << " " << yHigh);
  for (int j = 0; j < T->GetNumPoints(); ++j)
  {
    Vector2 &p = T->SetPoint(j);
    double const x = p.Getx() - 0.5;
    double const y = p.Gety() - 0.5;
    p = Vector2(static_cast<float>(x * (x > 0 ? xRight : xLeft) + 0.5),
                static_cast<float>(y * (y > 0 ? yHigh : yLow) + 0.5));
  }
  return KVX_SUCCESS;
}

void CreateOpenMesh::ScaleAndOffsetTriangleMesh()
{
  double sx = 1, sy = 1, ox = 0, oy = 0;
  ClassInitializer::Get("OpenMeshTriangleMeshScaleX", sx, 1.0, -10000.0, 10000.0);
  ClassInitializer::Get("OpenMeshTriangleMeshScaleY", sy, 1.0, -10000.0, 10000.0);
  ClassInitializer::Get("OpenMeshTriangleMeshOffsetX", ox, 0.0, -10000.0, 10000.0);
  ClassInitializer::Get("OpenMeshTriangleMeshOffsetY", oy, 0.0, -10000.0, 10000.0);
  kvxWarningMacro(<< "Triangle Mesh Points Scale / Offset: scalings = " << sx << " " << sy
                  << "  offset = " << ox << " " << oy);
  TriangleMesh *T = m_TextureMapTriMesh;
  for (int j = 0; j < T->GetNumPoints(); ++j)
  {
    Vector2 &p = T->SetPoint(j);
    p = Vector2(static_cast<float>(ox + sx * p.Getx()), static_cast<float>(oy + sy * p.Gety()));
  }
}

namespace
{
// The mesh files being written, each on a thread of its own (here when no
// thread can be had); every way out of the writer waits for them.
class MeshWrites
{
public:
  explicit MeshWrites(size_t const count) : m_Results(count, 0), m_Names(count) {}
  ~MeshWrites() { Finish(); }

  // Writes mesh to name as slot k and frees it.
  void Start(size_t const k, OpenMesh *mesh, std::string const &name)
  {
    m_Names[k] = name;
    auto write = [this, k, mesh]() mutable
    {
      m_Results[k] = mesh->WriteToFile(m_Names[k].c_str());
      CreateOpenMesh::OpenMeshCleanup(mesh);
    };
    try
    {
      m_Threads.emplace_back(write);
    }
    catch (std::system_error const &)
    {
      write();
    }
  }

  // 0, or the slot of the first file that could not be written, plus one.
  size_t Finish()
  {
    for (std::thread &t : m_Threads)
    {
      t.join();
    }
    m_Threads.clear();
    for (size_t k = 0; k < m_Results.size(); ++k)
    {
      if (m_Results[k] != 0)
      {
        return k + 1;
      }
    }
    return 0;
  }

  std::string const &Name(size_t const k) const { return m_Names[k]; }

private:
  std::vector<int> m_Results;
  std::vector<std::string> m_Names;
  std::vector<std::thread> m_Threads;
};
} // namespace

int CreateOpenMesh::Update()
{
  if (!m_Display || !m_TextureMapTriMesh)
  {
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_INVALID_PARAMETERS, "The OPENMESH writer needs the display and the texture mesh");
  }
  int const clusters = static_cast<int>(m_Display->GetNumClusterMonitor());
  // The counts of an earlier run go: they belong to its display.
  m_PointsPerCluster.assign(static_cast<size_t>(clusters), 0);
  m_TrianglesPerCluster.assign(static_cast<size_t>(clusters), 0);
  FindNumElementsForClusters(m_PointsPerCluster.data(), m_TrianglesPerCluster.data());
  if (m_FillInMeshes)
  {
    PrepMeshesToFillIn();
  }
  // Both scalings work on a copy: the texture mesh is shared with the main
  // writer and every other writer of the run.
  TextureMeshCopy texture(*this);
  if (m_ScreenRegion && m_ScreenRegion->GetScreenType() == ScreenRegion::Dome &&
      m_UseExplicitTextureScalingToFitHalfDome)
  {
    texture.Mesh();
    if (ExplicitHackForHalfDome_ScaleTextureMesh() != KVX_SUCCESS)
    {
      kvxErrorMacro(<< "Explicit texture scaling FAILED!");
    }
  }
  if (m_ScaleGlobalOpenMeshTriangleMesh)
  {
    texture.Mesh();
    ScaleAndOffsetTriangleMesh();
  }
  MeshWrites writes(static_cast<size_t>(std::max(clusters, 0)));
  int first = 0;
  for (int i = 0; i < clusters; ++i)
  {
    int const used = m_Display->GetNumMonitorUsedInCluster(i);
    int const last = first + used;
    int vertices = 0;
    for (int p = first; p < last; ++p)
    {
      int count = 0, triangles = 0;
      FindNewAssignmentsOfPointsUsedByTriangles(p, count, triangles);
      vertices += count;
    }
    int const faces = m_TrianglesPerCluster[static_cast<size_t>(i)];
    OpenMesh *mesh = nullptr;
    if (int const err = GetOpenMesh(mesh, faces, vertices))
    {
      return err;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinatesAnyMonitor(first, left, top, right, bottom);
    FillInVertices(mesh->m_Vertices, first, last, left, top, vertices, m_UseSDKFrustumView == 0);
    FillInTriangles(mesh->m_Faces, first, last, faces);
    mesh->m_Sampling = OpenMesh_Linear;
    mesh->m_Mapping = OpenMesh_Normalized;
    mesh->m_Projection = OpenMesh_Orthographic;
    double uMin = 1, uMax = 0, vMax = 0, vMin = 1;
    for (int f = 0; f < faces; ++f)
    {
      for (unsigned k : mesh->m_Faces[f].m_Index)
      {
        if (k < mesh->m_NumberOfVertices)
        {
          OpenVertex const &v = mesh->m_Vertices[k];
          uMin = std::min(uMin, double(v.m_U));
          uMax = std::max(uMax, double(v.m_U));
          vMax = std::max(vMax, double(v.m_V));
          vMin = std::min(vMin, double(v.m_V));
        }
      }
    }
    mesh->m_OrthoLeft = uMin;
    mesh->m_OrthoRight = uMax;
    mesh->m_OrthoTop = vMax;
    mesh->m_OrthoBottom = vMin;
    if (m_Normalize)
    {
      double const width = std::fabs(uMax - uMin);
      double const height = std::fabs(vMax - vMin);
      for (int k = 0; k < vertices; ++k)
      {
        OpenVertex &v = mesh->m_Vertices[k];
        v.m_U = static_cast<float>((v.m_U - uMin) / width);
        v.m_V = static_cast<float>((v.m_V - vMin) / height);
      }
    }
    SetNativeResolution(mesh, i);
    FillPerspective(mesh, MakeNew<FrustumViewOpenGL>());
    // A cluster that draws none of the content (with the master projector's
    // boundary, a projector that does not reach the master's rectangle) has
    // no point to fit a frustum to: its mesh is written without faces.
    if ((m_UseSDKFrustumView || m_UseFrustumView) && used > 0 && faces > 0)
    {
      if (int const err = FindPerspectiveAndUseToTransform(mesh, i, first))
      {
        OpenMeshCleanup(mesh);
        return err;
      }
    }
    if (m_FillInMeshes)
    {
      if (m_MeshesToFillIn && i < static_cast<int>(m_MeshesToFillIn->GetNumElements()))
      {
        (*m_MeshesToFillIn)[static_cast<size_t>(i)] = mesh;
      }
      else
      {
        OpenMeshCleanup(mesh);
      }
    }
    else
    {
      char name[OutputFileNameSize];
      if (clusters == 1)
      {
        GetLocalOutputFileNameBase(name);
      }
      else
      {
        GetNumberedLocalOutputFileName(name, i, 0);
      }
      // Written while the next cluster's mesh is made.
      writes.Start(static_cast<size_t>(i), mesh, name);
    }
    first = last;
  }
  if (size_t const failed = writes.Finish())
  {
    kvxErrorMacro(<< "Unable to write the mesh file " << writes.Name(failed - 1));
    return KVX_UNABLE_TO_WRITE_MESH_TO_DISK;
  }
  return KVX_SUCCESS;
}

void CreateOpenMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "FillInMeshes: " << m_FillInMeshes << "\n";
  os << indent << "bOpenMeshOrthographicInverse: " << m_OpenMeshOrthographicInverse << "\n";
  os << indent << "bNormalize: " << m_Normalize << "\n";
  os << indent << "UseSDKFrustumView: " << m_UseSDKFrustumView << "\n";
  os << indent << "UseSectionedContent: " << m_UseSectionedContent << "\n";
  os << indent
     << "UseExplicitTextureScalingToFitHalfDome: " << m_UseExplicitTextureScalingToFitHalfDome
     << "\n";
  os << indent << "ScaleGlobalOpenMeshTriangleMesh: " << m_ScaleGlobalOpenMeshTriangleMesh << "\n";
}

namespace
{
// A black 1000 x 1000 picture with each triangle (u, v) x 1000 in green.
int DrawTrianglesOfUnitSquare(std::vector<std::array<Vector2, 3>> const &triangles,
                              char const *path, char const *what)
{
  auto picture = MakeNew<Data2D<unsigned char, 3>>();
  picture->SetWidth(1000);
  picture->SetHeight(1000);
  if (int const err = picture->Allocate())
  {
    return err;
  }
  picture->Zero();
  unsigned char const green[3] = {0, 255, 0};
  auto at = [](float v) { return static_cast<int>(v * 1000.0f); };
  for (std::array<Vector2, 3> const &t : triangles)
  {
    picture->DrawTriangle(green, at(t[0].Getx()), at(t[0].Gety()), at(t[1].Getx()), at(t[1].Gety()),
                          at(t[2].Getx()), at(t[2].Gety()));
  }
  int const written = ImageWriter::Write(path, picture.Get());
  kvxMessageMacro(<< "Wrote out debug image of " << what << " to '" << (path ? path : "")
                  << "'...");
  return written;
}
} // namespace

int CreateOpenMesh::DrawTextureMapTriMesh(char const *path)
{
  if (!m_TextureMapTriMesh)
  {
    kvxErrorMacro(<< "No texture mesh to draw");
    return KVX_INVALID_PARAMETERS;
  }
  std::vector<std::array<Vector2, 3>> triangles;
  for (int t = 0; t < m_TextureMapTriMesh->GetNumTriangles(); ++t)
  {
    int corner[3];
    m_TextureMapTriMesh->GetTriangleVerticiesInArray(t, corner);
    triangles.push_back({m_TextureMapTriMesh->GetPoint(corner[0]),
                         m_TextureMapTriMesh->GetPoint(corner[1]),
                         m_TextureMapTriMesh->GetPoint(corner[2])});
  }
  return DrawTrianglesOfUnitSquare(triangles, path, "texture mesh");
}

int CreateOpenMesh::DrawOpenMesh(OpenMesh const *mesh, char const *path)
{
  if (!mesh || (!mesh->m_Faces && mesh->m_NumberOfFaces) || !mesh->m_Vertices)
  {
    kvxErrorMacro(<< "No open mesh to draw");
    return KVX_INVALID_PARAMETERS;
  }
  std::vector<std::array<Vector2, 3>> triangles;
  for (unsigned f = 0; f < mesh->m_NumberOfFaces; ++f)
  {
    std::array<Vector2, 3> t;
    bool inside = true;
    for (int k = 0; k < 3; ++k)
    {
      unsigned const v = mesh->m_Faces[f].m_Index[k];
      inside = inside && v < mesh->m_NumberOfVertices;
      if (inside)
      {
        t[size_t(k)] = Vector2(mesh->m_Vertices[v].m_U, mesh->m_Vertices[v].m_V);
      }
    }
    if (inside)
    {
      triangles.push_back(t);
    }
  }
  return DrawTrianglesOfUnitSquare(triangles, path, "open mesh");
}

int CreateOpenMesh::DebugWriteOpenMeshToDisk(TriangleMesh const *mesh,
                                             DataArray<Vector2> const *positions,
                                             FrustumViewOpenGL *view, int const &nativeX,
                                             int const &nativeY, char *path)
{
  if (!mesh || !positions || !path ||
      positions->GetNumElements() < static_cast<unsigned>(mesh->GetNumPoints()))
  {
    kvxErrorMacro(<< "No mesh, positions or file to write a debug open mesh");
    return KVX_INVALID_PARAMETERS;
  }
  OpenMesh *out = nullptr;
  if (int const err = GetOpenMesh(out, mesh->GetNumTriangles(), mesh->GetNumPoints()))
  {
    return err;
  }
  for (int k = 0; k < mesh->GetNumPoints(); ++k)
  {
    OpenVertex &v = out->m_Vertices[k];
    v.m_X = (*positions)[size_t(k)].Getx();
    v.m_Y = (*positions)[size_t(k)].Gety();
    v.m_Intensity = 255.0f;
    v.m_U = mesh->GetPoint(k).Getx();
    v.m_V = mesh->GetPoint(k).Gety();
  }
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int corner[3];
    mesh->GetTriangleVerticiesInArray(t, corner);
    AddTriangle(out->m_Faces, t, corner, 0, false);
  }
  out->m_NativeXResolution = nativeX;
  out->m_NativeYResolution = nativeY;
  if (view)
  {
    FillPerspective(out, view);
  }
  int const written = out->WriteToFile(path);
  OpenMeshCleanup(out);
  if (written)
  {
    kvxErrorMacro(<< "Could not write the debug open mesh " << path);
    return KVX_UNABLE_TO_WRITE_MESH_TO_DISK;
  }
  return KVX_SUCCESS;
}

void CreateOpenMesh::AddTriangle(OpenFace *faces, int const &f, int const *corners,
                                 int const &offset, bool const &reverse)
{
  int const order[3] = {0, reverse ? 2 : 1, reverse ? 1 : 2};
  for (int k = 0; k < 3; ++k)
  {
    faces[f].m_Index[k] = static_cast<unsigned>(corners[order[k]] + offset);
  }
}
} // namespace kvx
