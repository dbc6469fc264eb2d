#include "kvxCreateDatatonMesh.h"

#include "kvxClassInitializer.h"
#include "kvxDatatonHandOff.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace kvx
{
namespace
{
char const *const Writer = "kvxCreateDatatonMesh";

} // namespace

DatatonRecord CreateDatatonMesh::m_DatatonInfo;

void CreateDatatonMesh::SetDatatonInfo(DatatonInfo const &info)
{
  m_DatatonInfo.Set(info);
}

DatatonInfo CreateDatatonMesh::GetDatatonInfo() const
{
  return m_DatatonInfo.Get();
}

int CreateDatatonMesh::GetLocalOutputFileNameBase(char *const name)
{
  std::snprintf(name, OutputFileNameSize, "%s%s", DirectoryInitializer::GetTempDirectoryName(),
                "DatatonMesh");
  return KVX_SUCCESS;
}

void CreateDatatonMesh::SetDNSNames(char **names, int const &count)
{
  DatatonHandOff::CopyNames(names, count, m_DNSNames, m_NumDNSNames);
}

std::string CreateDatatonMesh::GetDNSName(int const &i) const
{
  return i >= 0 && static_cast<std::size_t>(i) < m_DNSNames.size() ? m_DNSNames[i] : std::string();
}

int CreateDatatonMesh::Initialize()
{
  if (int const err = DatatonHandOff::CheckNames(m_NumDNSNames, m_AllocatedCount, Writer))
  {
    return err;
  }
  DatatonInfo const info = GetDatatonInfo();
  if (info.IsInitialized())
  {
    m_ContentWidth = info.ScreenWidth;
    m_ContentOverlapX = info.DisplayOverlapX;
  }
  else
  {
    ClassInitializer::Get("DatatonContentResolutionWidth", m_ContentWidth, -1, -1, 100000);
    ClassInitializer::Get("DatatonContentResolutionHeight", m_ContentHeight, -1, -1, 100000);
    ClassInitializer::Get("DatatonContentOverlapX", m_ContentOverlapX, -1, -1, 100000);
    ClassInitializer::Get("DatatonContentOverlapY", m_ContentOverlapY, -1, -1, 100000);
  }
  if (m_ContentWidth <= 0 || m_ContentOverlapX < 0 || m_ContentOverlapX > m_ContentWidth)
  {
    return DatatonHandOff::Error(
        KVX_DATATON_DID_NOT_SPECIFY_CONTENT_RES_OR_OVERLAPS,
        "Did not specify proper content resolution or overlaps for dataton edge blending system.",
        Writer);
  }
  return KVX_SUCCESS;
}

int CreateDatatonMesh::GetProjectorDisplayResolution(int &width, int &height) const
{
  return DatatonHandOff::EqualResolutions(*m_Display, width, height, Writer);
}

void CreateDatatonMesh::CalculateProjectorBoundaryInTexture(int const &display,
                                                            OrderedQuadrilateral &q) const
{
  q = DatatonHandOff::DisplayBoundary(*this, display, false, Writer);
}

void CreateDatatonMesh::FindMinMaxBordersUsingBoundaries(
    std::vector<OrderedQuadrilateral> const &quads, std::vector<Vector2> &borders) const
{
  borders.clear();
  for (OrderedQuadrilateral const &q : quads)
  {
    borders.emplace_back(std::max(q.GetPoint(0).Getx(), q.GetPoint(2).Getx()),
                         std::min(q.GetPoint(1).Getx(), q.GetPoint(3).Getx()));
  }
  if (borders.empty())
  {
    return;
  }
  if (borders.front().Getx() > 0.01f || borders.back().Gety() < 0.99f)
  {
    kvxErrorMacro(<< "MinMax Borders do not begin with 0.0 or end with 1.0."
                  << " Start and end are: " << borders.front().Getx() << ","
                  << borders.back().Gety());
  }
  borders.front().Setx() = 0.0f;
  borders.back().Sety() = 1.0f;
}

Rectangle CreateDatatonMesh::FindTextureSpaceBoundingBoxGivenOverlaps(int const &display,
                                                                      float const &overlap) const
{
  int left = 0, top = 0, right = 0, bottom = 0;
  m_Display->GetGlobalMonitorCoordinates(display, left, top, right, bottom);
  float const w = static_cast<float>(right - left);
  int const N = m_AllocatedCount;
  int const T = static_cast<int>(static_cast<float>(N) * w - static_cast<float>(N - 1) * overlap);
  float const start = static_cast<float>(display) * w - static_cast<float>(display) * overlap;
  auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  if (T <= 0)
  {
    return Rectangle(0, 0, 1, 1);
  }
  return Rectangle(clamp(start / static_cast<float>(T)), 0.0f,
                   clamp((start + w) / static_cast<float>(T)), 1.0f);
}

int CreateDatatonMesh::AlignBordersForGeometry(std::vector<Vector2> &borders,
                                               std::vector<Rectangle> const &shares) const
{
  std::string lines;
  char line[256];
  int const N = static_cast<int>(borders.size());
  for (int i = 0; i < N; ++i)
  {
    Rectangle const &share = shares[static_cast<std::size_t>(i)];
    if (i > 0 && borders[i].Getx() - share.GetMinX() > 0.01f)
    {
      std::snprintf(line, sizeof(line),
                    "Increase overlap for display %d on left side with display %d.\n", i + 1, i);
      lines += line;
    }
    if (i + 1 < N && share.GetMaxX() - borders[i].Gety() > 0.01f)
    {
      std::snprintf(line, sizeof(line),
                    "Increase overlap for display %d on right side with display %d.\n", i + 1,
                    i + 2);
      lines += line;
    }
    borders[i] = Vector2(share.GetMinX(), share.GetMaxX());
  }
  if (lines.empty())
  {
    return KVX_SUCCESS;
  }
  return DatatonHandOff::Error(
      KVX_DATATON_NEED_MORE_PROJECTOR_OVERLAP,
      std::string("Image content cannot be spread equally over all projectors.  ") +
          "Either redefine fill region with another screen ratio, " +
          "or use another fill region type, or try increasing " +
          "projector overlap for the following:\n " + lines,
      Writer);
}

int CreateDatatonMesh::Update()
{
  DatatonHandOff::DeleteMarkers();
  if (int const err = Initialize())
  {
    return err;
  }
  if (!m_Display || !m_TextureMapTriMesh || m_AllocatedCount < 1)
  {
    kvxErrorMacro(<< "No display, texture mesh or projector to hand to the show");
    return KVX_FAILURE;
  }
  DatatonInfo const info = GetDatatonInfo();
  std::string source, temporary;
  if (int const err =
          DatatonHandOff::FindSourceFile(info, info.IsInitialized(), Writer, source, temporary))
  {
    return err;
  }
  int w = 0, h = 0;
  if (int const err = GetProjectorDisplayResolution(w, h))
  {
    return err;
  }
  int const N = m_AllocatedCount;
  std::vector<OrderedQuadrilateral> quads(static_cast<std::size_t>(N));
  for (int i = 0; i < N; ++i)
  {
    CalculateProjectorBoundaryInTexture(i, quads[static_cast<std::size_t>(i)]);
  }
  std::vector<Vector2> borders;
  FindMinMaxBordersUsingBoundaries(quads, borders);
  float const r = static_cast<float>(m_ContentOverlapX) / static_cast<float>(m_ContentWidth);
  if (int const err = DatatonHandOff::CheckOverlaps(borders, r, m_ContentWidth, Writer))
  {
    return err;
  }
  float const o =
      static_cast<float>(w) * r * static_cast<float>(N) / (r * static_cast<float>(N - 1) + 1.0f);
  std::vector<Rectangle> shares;
  for (int i = 0; i < N; ++i)
  {
    shares.push_back(FindTextureSpaceBoundingBoxGivenOverlaps(i, o));
  }
  if (int const err = AlignBordersForGeometry(borders, shares))
  {
    return err;
  }

  std::vector<Rectangle> spans;
  for (Vector2 const &b : borders)
  {
    spans.emplace_back(b.Getx(), 0.0f, b.Gety(), 1.0f);
  }
  std::vector<std::string> meshFiles;
  if (int const err = DatatonHandOff::WriteMeshes(*this, spans, Writer, meshFiles))
  {
    return err;
  }
  return DatatonHandOff::Run(source, temporary, meshFiles, m_DNSNames, Writer);
}

int CreateDatatonMesh::WriteIdentityWarp(char const *path)
{
  auto grid = MakeNew<RectilinearGrid>();
  grid->SetOffsetx(0);
  grid->SetOffsety(0);
  grid->SetNumx(21);
  grid->SetNumy(11);
  grid->SetSpacex(1.0f / 20.0f);
  grid->SetSpacey(1.0f / 10.0f);
  auto points = MakeNew<DataArray<Vector2>>();
  points->SetNumElements(21 * 11);
  if (int const err = points->Allocate())
  {
    return err;
  }
  for (int j = 0; j < 11; ++j)
  {
    for (int i = 0; i < 21; ++i)
    {
      (*points)[size_t(j * 21 + i)] = Vector2(grid->GetPointx(i), grid->GetPointy(j));
    }
  }
  std::ofstream out(path ? path : "");
  if (out)
  {
    DatatonHandOff::WriteMesh(out, *grid, *points);
    out.close();
  }
  if (!out)
  {
    char text[1024];
    std::snprintf(text, sizeof text, "Failed to create and open mesh file: %s", path ? path : "");
    return DatatonHandOff::Error(KVX_DATATON_FAILED_TO_CREATE_AND_OPEN_MESH_FILE, text, Writer);
  }
  return KVX_SUCCESS;
}

int CreateDatatonMesh::VisualizeBorders(char const *path, std::vector<Vector2> const &borders)
{
  std::vector<Rectangle> shares;
  for (Vector2 const &b : borders)
  {
    shares.emplace_back(b.Getx(), 0.0f, b.Gety(), 1.0f);
  }
  return DatatonHandOff::VisualizeBorders(path, shares);
}

int CreateDatatonMesh::VisualizeWarping(char const *path, RectilinearGrid const &grid,
                                        DataArray<Vector2> const &points)
{
  return DatatonHandOff::VisualizeWarping(path, grid, points);
}

Rectangle
CreateDatatonMesh::FindTextureSpaceBoundingBoxUsingOverlapMonitorArray(int const &display) const
{
  int width = 0, height = 0, overlapX = 0, overlapY = 0;
  GetDisplaySignalResolutionAndOverlap(width, height, overlapX, overlapY);
  return FindTextureSpaceBoundingBoxGivenOverlaps(display, float(std::max(overlapX, 0)));
}

RectilinearGrid *CreateDatatonMesh::CreateRectilinearGrid(int const &display, int const &numX,
                                                          int const &numY) const
{
  if (numX < 2 || numY < 2)
  {
    return nullptr;
  }
  Rectangle const share = FindTextureSpaceBoundingBoxUsingOverlapMonitorArray(display);
  auto *grid = RectilinearGrid::New();
  if (!grid)
  {
    return nullptr;
  }
  grid->SetOffsetx(share.GetMinX());
  grid->SetOffsety(0.0f);
  grid->SetNumx(numX);
  grid->SetNumy(numY);
  grid->SetSpacex((share.GetMaxX() - share.GetMinX()) / float(numX - 1));
  grid->SetSpacey(1.0f / float(numY - 1));
  return grid;
}
} // namespace kvx
