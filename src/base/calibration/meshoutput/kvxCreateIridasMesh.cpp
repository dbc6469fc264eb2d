#include "kvxCreateIridasMesh.h"

#include "kvxCreateDrawMesh.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxIOBase.h"
#include "kvxImageWriter.h"
#include "kvxOverlapMonitorArray.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>

namespace kvx
{
int CreateIridasMesh::GetRemoteFileName(char *const name, int const & /*fileIndex*/)
{
  std::snprintf(name, OutputFileNameSize, "%s",
                "C:\\Program Files\\IRIDAS FrameCycler DDS\\Settings\\ChannelA.mesh");
  return KVX_SUCCESS;
}

int CreateIridasMesh::GetLocalOutputFileNameBase(char *const name)
{
  std::snprintf(name, OutputFileNameSize, "%s%s", DirectoryInitializer::GetTempDirectoryName(),
                "IridasMesh");
  return KVX_SUCCESS;
}

void CreateIridasMesh::CreateHeader(std::ostream &os, int const &numPoints,
                                    int const &numTriangles)
{
  os << "VERTICES " << numPoints << "\n";
  os << "FACES " << numTriangles << "\n";
  os << "MAPPING " << "NORMALIZED" << "\n";
  os << "SAMPLING " << "LINEAR" << "\n";
}

void CreateIridasMesh::AddPoint(std::ostream &os, Vector2 const &position, float const &alpha,
                                Vector2 const &texture)
{
  os << position.Getx() << " " << position.Gety() << " " << alpha << " " << texture.Getx() << " "
     << texture.Gety() << " " << "\n";
}

void CreateIridasMesh::AddTriangle(std::ostream &os, int const *vertices)
{
  os << "[ " << vertices[0] << " " << vertices[1] << " " << vertices[2] << " ] " << "\n";
}

void CreateIridasMesh::AddPoint(std::ostream &os, Vector2 const &input, float alpha,
                                Vector2 const &texture, int const &column, int const &row,
                                int const &left, int const &top, int const &monitorWidth,
                                int const &monitorHeight, int const &totalWidth,
                                int const &totalHeight) const
{
  Vector2 position;
  if (input.IsInitialized())
  {
    alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    position = Vector2(input.Getx() + 0.5f - static_cast<float>(left),
                       input.Gety() + 0.5f - static_cast<float>(top));
  }
  else
  {
    alpha = 0.0f;
  }
  Vector2 uv = texture;
  OverlapMonitorArray const *array = m_Display ? m_Display->GetMonitorArray() : nullptr;
  int const ox = array ? array->GetDisplaySignalXOverlap() : 0;
  int const oy = array ? array->GetDisplaySignalYOverlap() : 0;
  // A zero-sized monitor has no share to map into.
  if ((ox > 0 || oy > 0) && monitorWidth > 0 && monitorHeight > 0)
  {
    double const mw = monitorWidth;
    double const mh = monitorHeight;
    uv = Vector2(static_cast<float>(totalWidth / mw * texture.Getx() - (1.0 - ox / mw) * column),
                 static_cast<float>(totalHeight / mh * texture.Gety() - (1.0 - oy / mh) * row));
  }
  AddPoint(os, position, alpha, uv);
}

int CreateIridasMesh::Update()
{
  if (!m_Display || !m_TextureMapTriMesh)
  {
    kvxErrorMacro(<< "No display or texture mesh to write meshes for");
    return KVX_FAILURE;
  }
  auto picture = CreateDrawMesh::NewFullWindowPicture(m_Display);
  kvxErrorMacro(<< "OverlapMonitorArray should be phased out.");
  OverlapMonitorArray const *array = m_Display->GetMonitorArray();
  int const N = m_AllocatedCount;
  // An unset row length means one row.
  int M = array ? array->GetNumMonitorPerRow() : 0;
  M = M > 0 ? M : std::max(N, 1);
  int const ox = array ? array->GetDisplaySignalXOverlap() : 0;
  int const oy = array ? array->GetDisplaySignalYOverlap() : 0;
  int const C = std::min(M, N);
  int const rows = N > 0 ? (N - 1) / M + 1 : 0;
  int mw = 0;
  int mh = 0;
  if (N > 0)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetMonitorCoordinates(0, left, top, right, bottom);
    mw = right - left;
    mh = bottom - top;
  }
  int const totalWidth = mw * C - (C - 1) * ox;
  int const totalHeight = mh * rows - (rows - 1) * oy;
  m_Display->Clear();

  int const P = m_TextureMapTriMesh->GetNumPoints();
  int const T = m_TextureMapTriMesh->GetNumTriangles();
  int column = 0;
  int row = 0;
  for (int i = 0; i < N; ++i)
  {
    unsigned char colour[3];
    CreateDrawMesh::GetProjectorColour(i, colour);
    char name[OutputFileNameSize];
    GetNumberedLocalOutputFileName(name, i, 0);
    // Written beside and renamed into place, so a failed run leaves the
    // previous mesh whole and is reported.
    std::ofstream *stream = IOBase::NewReplacingStream(name);
    if (!stream)
    {
      return KVX_FAILURE;
    }
    stream->imbue(std::locale::classic());
    int points = 0;
    int triangles = 0;
    FindNumElementsForOneMesh(i, points, triangles);
    CreateHeader(*stream, points, triangles);

    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetMonitorCoordinates(i, left, top, right, bottom);
    DataArray<Vector2> const *xy = GetInputSpaceCorrespondences(i);
    DataArray<float> const *alphas = GetTriangleMeshAlphas(i);
    for (int k = 0; k < P; ++k)
    {
      // Missing measurements are written as points outside the mesh.
      bool const measured = xy && static_cast<unsigned>(k) < xy->GetNumElements();
      bool const weighted = alphas && static_cast<unsigned>(k) < alphas->GetNumElements();
      AddPoint(*stream, measured ? (*xy)[k] : Vector2(), weighted ? (*alphas)[k] : 0.0f,
               m_TextureMapTriMesh->GetPoint(k), column, row, left, top, mw, mh, totalWidth,
               totalHeight);
    }

    ProjectorCalibrationData const *data = GetProjectorCalibrationData(i);
    bool const mirrored = data && data->GetDisplayOrientation() >= 4;
    DataArray<unsigned char> const *negator = GetTriangleNegator(i);
    int const drawn = negator ? std::min(T, static_cast<int>(negator->GetNumElements())) : 0;
    for (int t = 0; t < drawn; ++t)
    {
      if ((*negator)[t] != 0)
      {
        continue;
      }
      int v[3];
      m_TextureMapTriMesh->GetTriangleVerticiesInArray(t, v);
      if (mirrored)
      {
        std::swap(v[0], v[1]);
      }
      AddTriangle(*stream, v);
      CreateDrawMesh::DrawTriangle(picture.Get(), colour, m_TextureMapTriMesh, xy, alphas, t);
    }
    if (!IOBase::FinishReplacingStream(stream))
    {
      return KVX_FAILURE;
    }
    if (++column == M)
    {
      column = 0;
      ++row;
    }
  }
  if (picture)
  {
    ImageWriter::Write(CreateDrawMesh::GetPictureFileName().c_str(), picture.Get());
  }
  return KVX_SUCCESS;
}
} // namespace kvx
