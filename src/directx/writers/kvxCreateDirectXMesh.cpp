#include "kvxCreateDirectXMesh.h"

#include "kvxClassInitializer.h"
#include "kvxDirectXDisplay.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
char const *const CreateDirectXMesh::MeshCreationText =
    "Unable to create mesh For the Quorvane Player. A more powerful graphics card may fix this "
    "problem. (Embedded graphics chips often cause this problem because they are not "
    "sufficiently powerful).";
char const *const CreateDirectXMesh::DisplayMeshCreationText =
    "Error creating files for the Quorvane Player. A more powerful graphics card may fix this "
    "problem. (Embedded graphics chips often cause this problem because they are not "
    "sufficiently powerful).";

namespace
{
// The alpha byte of a blend weight; what lies outside 0..1 is clamped.
std::uint32_t AlphaByte(float alpha)
{
  if (!(alpha > 0.0f))
  {
    return 0;
  }
  double const a = std::floor(static_cast<double>(alpha) * 255.0 + 0.5);
  return a >= 255.0 ? 255u : static_cast<std::uint32_t>(a);
}

void SetIndex(void *indices, bool indices32, std::size_t i, int value)
{
  if (indices32)
  {
    static_cast<std::uint32_t *>(indices)[i] = static_cast<std::uint32_t>(value);
  }
  else
  {
    static_cast<std::uint16_t *>(indices)[i] = static_cast<std::uint16_t>(value);
  }
}
} // namespace

CreateDirectXMesh::~CreateDirectXMesh()
{
  delete[] m_PointsPerCluster;
  delete[] m_TrianglesPerCluster;
  d3d::SafeRelease(m_Device);
  d3d::SafeRelease(m_Direct3D);
}

void CreateDirectXMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "WriteBinary: " << m_WriteBinary << "\n";
}

int CreateDirectXMesh::GetLocalOutputFileNameBase(char *const name)
{
  std::snprintf(name, OutputFileNameSize, "%s", DirectoryInitializer::GetMeshFileName());
  return KVX_SUCCESS;
}

DirectXDisplay *CreateDirectXMesh::GetDirectXDisplay() const
{
  auto *display = dynamic_cast<DirectXDisplay *>(m_Display);
  return display && display->GetMesh() ? display : nullptr;
}

bool CreateDirectXMesh::KeepsWinding(int const &projector) const
{
  ProjectorCalibrationData const *data = GetProjectorCalibrationData(projector);
  return data && data->GetDisplayOrientation() >= 4;
}

void CreateDirectXMesh::DirectXCleanup(d3d::Mesh *mesh)
{
  if (!m_Direct3D)
  {
    return;
  }
  d3d::SafeRelease(mesh);
  d3d::SafeRelease(m_Device);
  d3d::SafeRelease(m_Direct3D);
}

int CreateDirectXMesh::GetDirectXMesh(d3d::Mesh *&mesh, int const &faces, int const &vertices)
{
  mesh = nullptr;
  // Only the writer's own display can lend its mesh object: a Direct3D
  // display elsewhere in the process is no mesh of this writer's.
  if (DirectXDisplay::UsingDirectXDisplay())
  {
    if (DirectXDisplay *display = GetDirectXDisplay())
    {
      if (display->GetMesh()->CreateMesh(static_cast<unsigned long>(faces),
                                         static_cast<unsigned long>(vertices), mesh) != 0)
      {
        mesh = nullptr;
        return kvxCustomErrorMacro(KVX_UNABLE_TO_CREATE_MESH, DisplayMeshCreationText);
      }
      return KVX_SUCCESS;
    }
  }

  d3d::SafeRelease(m_Device);
  d3d::SafeRelease(m_Direct3D);
  m_Direct3D = d3d::Direct3DCreate9(d3d::D3D_SDK_VERSION);
  if (!m_Direct3D)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_CREATE_MESH,
                               "Error creating files for the Quorvane Player. It appears that "
                               "your graphics card does not support DirectX 9.");
  }
  d3d::D3DDISPLAYMODE mode;
  m_Direct3D->GetAdapterDisplayMode(0, &mode);
  d3d::D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = 3;
  parameters.BackBufferHeight = 3;
  parameters.BackBufferFormat = mode.Format;
  parameters.BackBufferCount = 0;
  parameters.MultiSampleType = d3d::D3DMULTISAMPLE_NONE;
  parameters.SwapEffect = d3d::D3DSWAPEFFECT_DISCARD;
  auto *windows = dynamic_cast<WindowsDisplay *>(m_Display);
  parameters.hDeviceWindow = windows ? windows->GetWindowHandle() : nullptr;
  parameters.Windowed = 1;
  if (d3d::Failed(m_Direct3D->CheckDeviceType(0, d3d::D3DDEVTYPE_HAL, mode.Format, mode.Format,
                                              1)))
  {
    d3d::SafeRelease(m_Direct3D);
    return kvxCustomErrorMacro(
        KVX_UNABLE_TO_CREATE_MESH,
        "Error creating files for the Quorvane Player. The Direct3D device is unable to perform "
        "hardware acceleration.  Please check that hardware acceleration is enabled.");
  }
  d3d::HRESULT const hr = m_Direct3D->CreateDevice(
      0, d3d::D3DDEVTYPE_HAL, nullptr,
      d3d::D3DCREATE_SOFTWARE_VERTEXPROCESSING | d3d::D3DCREATE_MULTITHREADED, &parameters,
      &m_Device);
  if (d3d::Failed(hr))
  {
    kvxMessageMacro(<< hr << " " << d3d::D3DERR_INVALIDCALL << " " << d3d::D3DERR_NOTAVAILABLE
                    << " " << d3d::D3DERR_OUTOFVIDEOMEMORY);
    m_Device = nullptr;
    d3d::SafeRelease(m_Direct3D);
    return KVX_FAILURE;
  }
  if (DirectXMesh::CreateMesh(static_cast<unsigned long>(faces),
                              static_cast<unsigned long>(vertices), m_Device, mesh) != 0)
  {
    mesh = nullptr;
    d3d::SafeRelease(m_Device);
    d3d::SafeRelease(m_Direct3D);
    return kvxCustomErrorMacro(KVX_UNABLE_TO_CREATE_MESH, MeshCreationText);
  }
  return KVX_SUCCESS;
}

void CreateDirectXMesh::FillInVertices(CUSTOMVERTEX *vertices, int const &first, int const &end,
                                       int const &left, int const &top, int const & /*bound*/)
{
  int sectioned = 0;
  ClassInitializer::Get("UseSectionedContent", sectioned, 0, 0, 1);
  double scaleU = 1.0, offsetU = 0.0, scaleV = 1.0, offsetV = 0.0;
  if (sectioned)
  {
    FindContentSection(first, end, scaleU, offsetU, scaleV, offsetV);
  }
  TriangleMesh const *texture = m_TextureMapTriMesh;
  int const P = texture ? texture->GetNumPoints() : 0;
  int d = 0;
  for (int j = first; j < end; ++j)
  {
    int used = 0;
    int triangles = 0;
    std::vector<int> const numbers = FindNewAssignmentsOfPointsUsedByTriangles(j, used, triangles);
    DataArray<Vector2> const *xy = GetInputSpaceCorrespondences(j);
    DataArray<float> const *alphas = GetTriangleMeshAlphas(j);
    for (int i = 0; i < P; ++i)
    {
      int const n = numbers[static_cast<std::size_t>(i)];
      if (n < 0)
      {
        continue;
      }
      // A point without a measurement is placed where the "not set"
      // position puts it and drawn transparent.
      bool const measured = xy && static_cast<unsigned>(i) < xy->GetNumElements();
      bool const weighted = alphas && static_cast<unsigned>(i) < alphas->GetNumElements();
      Vector2 const p = measured ? (*xy)[i] : Vector2();
      Vector2 const &t = texture->GetPoint(i);
      CUSTOMVERTEX &v = vertices[d + n];
      v.x = p.Getx() - 0.5f - static_cast<float>(left);
      v.y = p.Gety() - 0.5f - static_cast<float>(top);
      v.z = 0.0f;
      v.color = (AlphaByte(weighted ? (*alphas)[i] : 0.0f) << 24) | 0x00FFFFFFu;
      v.u = static_cast<float>((t.Getx() - offsetU) * scaleU);
      v.v = static_cast<float>((t.Gety() - offsetV) * scaleV);
    }
    d += used;
  }
  if (d == 0)
  {
    float const corners[3][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}};
    for (int k = 0; k < 3; ++k)
    {
      CUSTOMVERTEX &v = vertices[k];
      v.x = 512.0f * corners[k][0] - 0.5f;
      v.y = 512.0f * corners[k][1] - 0.5f;
      v.z = 0.0f;
      v.color = 0x00FFFFFFu;
      v.u = corners[k][0];
      v.v = corners[k][1];
    }
  }
}

void CreateDirectXMesh::FillInIndices(void *indices, bool indices32, int const &first,
                                      int const &end, int const &faces)
{
  TriangleMesh const *texture = m_TextureMapTriMesh;
  int const T = texture ? texture->GetNumTriangles() : 0;
  int written = 0;
  int base = 0;
  for (int j = first; j < end; ++j)
  {
    int used = 0;
    int triangles = 0;
    std::vector<int> const numbers = FindNewAssignmentsOfPointsUsedByTriangles(j, used, triangles);
    DataArray<unsigned char> const *negator = GetTriangleNegator(j);
    int const flags = negator ? static_cast<int>(negator->GetNumElements()) : 0;
    bool const keep = KeepsWinding(j);
    for (int t = 0; t < T && t < flags && written < faces; ++t)
    {
      if ((*negator)[t] != 0)
      {
        continue;
      }
      int v[3];
      texture->GetTriangleVerticiesInArray(t, v);
      int n[3];
      bool inside = true;
      for (int k = 0; k < 3; ++k)
      {
        inside = inside && v[k] >= 0 && v[k] < static_cast<int>(numbers.size());
        n[k] = inside ? numbers[static_cast<std::size_t>(v[k])] + base : -1;
      }
      if (!inside)
      {
        continue;
      }
      std::size_t const at = 3 * static_cast<std::size_t>(written++);
      SetIndex(indices, indices32, at, n[0]);
      SetIndex(indices, indices32, at + 1, keep ? n[1] : n[2]);
      SetIndex(indices, indices32, at + 2, keep ? n[2] : n[1]);
    }
    base += used;
  }
  if (written == 0 && faces > 0)
  {
    SetIndex(indices, indices32, 0, 0);
    SetIndex(indices, indices32, 1, 1);
    SetIndex(indices, indices32, 2, 2);
  }
}

int CreateDirectXMesh::Update()
{
  if (!m_Display || !m_TextureMapTriMesh)
  {
    kvxErrorMacro(<< "No display or texture mesh to write Direct3D meshes for");
    return KVX_FAILURE;
  }
  m_Display->Clear();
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
  int monitorsBefore = 0;
  for (int i = 0; i < clusters; ++i)
  {
    int const used = m_Display->GetNumMonitorUsedInCluster(i);
    // Projectors past the calibrated ones have no inputs to draw.
    int const end = std::min(first + used, m_AllocatedCount);
    int vertices = 0;
    for (int j = first; j < end; ++j)
    {
      int points = 0;
      int triangles = 0;
      FindNewAssignmentsOfPointsUsedByTriangles(j, points, triangles);
      vertices += points;
    }
    int const faces = m_TrianglesPerCluster[i] > 0 ? m_TrianglesPerCluster[i] : 1;
    vertices = vertices > 0 ? vertices : 3;

    d3d::Mesh *mesh = nullptr;
    if (int const err = GetDirectXMesh(mesh, faces, vertices))
    {
      return err;
    }
    int const err = WriteClusterMesh(mesh, i, clusters, first, end, faces, vertices, monitorsBefore);
    DirectXCleanup(mesh);
    if (err)
    {
      return err;
    }
    monitorsBefore += m_Display->GetNumMonitorInCluster(i);
    first += used;
  }
  return KVX_SUCCESS;
}

int CreateDirectXMesh::WriteClusterMesh(d3d::Mesh *mesh, int const &cluster, int const &clusters,
                                        int const &first, int const &end, int const &faces,
                                        int const &vertices, int const &monitorsBefore)
{
  void *vertexData = nullptr;
  if (d3d::Failed(mesh->LockVertexBuffer(0, &vertexData)))
  {
    kvxErrorMacro(<< "Unable to lock the vertex buffer of cluster " << cluster);
    return KVX_UNABLE_TO_LOCK_VERTEX_BUFFER;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  m_Display->GetGlobalMonitorCoordinatesAnyMonitor(monitorsBefore, left, top, right, bottom);
  FillInVertices(static_cast<CUSTOMVERTEX *>(vertexData), first, end, left, top, vertices);
  mesh->UnlockVertexBuffer();

  d3d::D3DINDEXBUFFER_DESC desc;
  if (d3d::Failed(mesh->GetIndexBufferDesc(&desc)))
  {
    kvxErrorMacro(<< "Unable to read the index buffer of cluster " << cluster);
    return KVX_UNABLE_TO_LOCK_INDEX_BUFFER;
  }
  bool const indices32 = desc.Format == d3d::D3DFMT_INDEX32;
  kvxMessageMacro(<< (indices32 ? "32-bit index buffer: " : "16-bit index buffer: ")
                  << "NumVertex = " << vertices << "NumTriangle = " << faces);
  void *indexData = nullptr;
  if (d3d::Failed(mesh->LockIndexBuffer(0, &indexData)))
  {
    kvxErrorMacro(<< "Unable to lock the index buffer of cluster " << cluster);
    return KVX_UNABLE_TO_LOCK_INDEX_BUFFER;
  }
  FillInIndices(indexData, indices32, first, end, faces);
  if (d3d::Failed(mesh->UnlockIndexBuffer()))
  {
    kvxErrorMacro(<< "Unable to unlock the index buffer of cluster " << cluster);
    return KVX_UNABLE_TO_UNLOCK_INDEX_BUFFER;
  }

  char name[OutputFileNameSize];
  if (clusters == 1)
  {
    GetLocalOutputFileNameBase(name);
  }
  else
  {
    GetNumberedLocalOutputFileName(name, cluster, 0);
  }
  std::string why;
  if (d3d::Failed(d3d::D3DXSaveMeshToX(name, mesh,
                                       m_WriteBinary ? d3d::D3DXF_FILEFORMAT_BINARY
                                                     : d3d::D3DXF_FILEFORMAT_TEXT,
                                       &why)))
  {
    kvxErrorMacro(<< "Unable to write the mesh " << name << ": " << why);
    return KVX_UNABLE_TO_WRITE_MESH_TO_DISK;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
