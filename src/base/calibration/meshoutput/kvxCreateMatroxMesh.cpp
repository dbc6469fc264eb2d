#include "kvxCreateMatroxMesh.h"

#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxTriangleMesh.h"

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <fstream>
#include <locale>
#include <vector>

namespace kvx
{
namespace
{
using SetMeshFunction = void (*)(MatroxMeshHeader *, MatroxVertex *, MatroxTriangle *);
// The entry of the process's library.
std::atomic<SetMeshFunction> SetMesh{nullptr};
} // namespace

std::string CreateMatroxMesh::LibraryPath()
{
  return std::string(DirectoryInitializer::GetBinaryDirectoryName()) + "libmtxblend.so";
}

std::string CreateMatroxMesh::DebugFileName()
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + "full-mesh.txt";
}

int CreateMatroxMesh::GetLocalOutputFileNameBase(char *const name)
{
  std::snprintf(name, OutputFileNameSize, "%s%s", DirectoryInitializer::GetTempDirectoryName(),
                "MatroxMesh");
  return KVX_SUCCESS;
}

int CreateMatroxMesh::GetLibraryAPI()
{
  std::string const path = LibraryPath();
  m_Library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_Library)
  {
    kvxErrorMacro(<< "Could not load MATROX DLL. " << path);
    return 0;
  }
  void *entry = ::dlsym(m_Library, "SetMesh");
  if (!entry)
  {
    kvxErrorMacro(<< "Could not get address of MATROX mesh function. " << path);
    return 0;
  }
  SetMesh = reinterpret_cast<SetMeshFunction>(entry);
  return 1;
}

int CreateMatroxMesh::ReleaseLibraryAPI()
{
  if (!m_Library)
  {
    return 1;
  }
  if (::dlclose(m_Library) != 0)
  {
    return 0;
  }
  m_Library = nullptr;
  return 1;
}

int CreateMatroxMesh::Update()
{
  std::ofstream dump(DebugFileName());
  if (!dump)
  {
    kvxErrorMacro(<< "Failed to create debug file. " << DebugFileName());
    return KVX_FAILURE;
  }
  dump.imbue(std::locale::classic());
  int V = 0;
  int T = 0;
  FindNumElements(V, T);
  MatroxMeshHeader header{V, T, 1, 2};
  std::vector<MatroxVertex> vertices(static_cast<std::size_t>(V > 0 ? V : 0));
  std::vector<MatroxTriangle> triangles(static_cast<std::size_t>(T > 0 ? T : 0));
  TriangleMesh const *texture = m_TextureMapTriMesh;
  int const P = texture ? texture->GetNumPoints() : 0;
  int const textureTriangles = texture ? texture->GetNumTriangles() : 0;
  std::size_t triangle = 0;
  for (int i = 0; i < m_AllocatedCount && texture; ++i)
  {
    int points = 0;
    int drawn = 0;
    FindNumElementsForOneMesh(i, points, drawn);
    dump << "Number of Vertex in Input Space Mesh:" << P << " and Number of Triangles " << drawn
         << "\n";
    dump << "Number of texture map points " << P << " and number of texture triangles "
         << textureTriangles << "\n";
    int const base = i * P;
    DataArray<Vector2> const *xy = GetInputSpaceCorrespondences(i);
    DataArray<float> const *alphas = GetTriangleMeshAlphas(i);
    for (int k = 0; k < P; ++k)
    {
      bool const measured = xy && static_cast<unsigned>(k) < xy->GetNumElements();
      bool const weighted = alphas && static_cast<unsigned>(k) < alphas->GetNumElements();
      Vector2 const p = measured ? (*xy)[k] : Vector2();
      Vector2 const &t = texture->GetPoint(k);
      MatroxVertex &v = vertices[static_cast<std::size_t>(base + k)];
      v = MatroxVertex{p.Getx() + 0.5f, p.Gety() + 0.5f, weighted ? (*alphas)[k] : 0.0f, t.Getx(),
                       t.Gety()};
      dump << "Point mapping is: " << "(" << v.X << "," << v.Y << ")" << "(" << v.Alpha << ")"
           << "(" << v.V << "," << v.U << ")\n";
    }
    ProjectorCalibrationData const *data = GetProjectorCalibrationData(i);
    bool const mirrored = data && data->GetDisplayOrientation() >= 4;
    DataArray<unsigned char> const *negator = GetTriangleNegator(i);
    int const flags = negator ? static_cast<int>(negator->GetNumElements()) : 0;
    for (int t = 0; t < textureTriangles && t < flags && triangle < triangles.size(); ++t)
    {
      if ((*negator)[t] != 0)
      {
        continue;
      }
      int c[3];
      texture->GetTriangleVerticiesInArray(t, c);
      MatroxTriangle &out = triangles[triangle++];
      out.Vertex[0] = base + (mirrored ? c[0] : c[1]);
      out.Vertex[1] = base + (mirrored ? c[1] : c[0]);
      out.Vertex[2] = base + c[2];
      dump << "Face: (" << out.Vertex[0] << "," << out.Vertex[1] << "," << out.Vertex[2] << ")\n";
    }
  }
  dump.flush();
  int result = KVX_FAILURE;
  if (GetLibraryAPI())
  {
    SetMesh.load()(&header, vertices.data(), triangles.data());
    result = KVX_SUCCESS;
  }
  else
  {
    kvxErrorMacro(<< "Could not load MATROX library API. ");
  }
  return result;
}
} // namespace kvx
