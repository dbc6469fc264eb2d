#include "kvxCreateDatatonMeshMxN.h"

#include "kvxClassInitializer.h"
#include "kvxDatatonHandOff.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvx
{
namespace
{
char const *const Writer = "kvxCreateDatatonMeshMxN";

char const *const ProperContentText = "Did not specify proper content %s or overlaps for dataton "
                                      "edge blending system.";

int ContentError(char const *which)
{
  char text[256];
  std::snprintf(text, sizeof(text), ProperContentText, which);
  return DatatonHandOff::Error(KVX_DATATON_DID_NOT_SPECIFY_CONTENT_RES_OR_OVERLAPS, text, Writer);
}
} // namespace

DatatonRecord CreateDatatonMeshMxN::m_DatatonInfo;

void CreateDatatonMeshMxN::SetDatatonInfo(DatatonInfo const &info)
{
  m_DatatonInfo.Set(info);
}

DatatonInfo CreateDatatonMeshMxN::GetDatatonInfo() const
{
  return m_DatatonInfo.Get();
}

int CreateDatatonMeshMxN::GetLocalOutputFileNameBase(char *const name)
{
  std::snprintf(name, OutputFileNameSize, "%s%s", DirectoryInitializer::GetTempDirectoryName(),
                "DatatonMesh");
  return KVX_SUCCESS;
}

void CreateDatatonMeshMxN::SetDNSNames(char **names, int const &count)
{
  DatatonHandOff::CopyNames(names, count, m_DNSNames, m_NumDNSNames);
}

std::vector<std::vector<int>> CreateDatatonMeshMxN::Rows(int const &N, int const &C)
{
  std::vector<std::vector<int>> rows;
  for (int u = 0; C > 0 && u < N; u += C)
  {
    rows.emplace_back();
    for (int k = u; k < std::min(u + C, N); ++k)
    {
      rows.back().push_back(k);
    }
  }
  return rows;
}

std::vector<std::vector<int>> CreateDatatonMeshMxN::Columns(int const &N, int const &C)
{
  std::vector<std::vector<int>> columns;
  for (int c = 0; c < C; ++c)
  {
    columns.emplace_back();
    for (int k = c; k < N; k += C)
    {
      columns.back().push_back(k);
    }
  }
  return columns;
}

void CreateDatatonMeshMxN::GetLayout(int &columns, int &rows) const
{
  int const N = m_AllocatedCount;
  columns = std::min(m_NumMonitorPerRow, N);
  rows = m_NumMonitorPerRow > 0
             ? static_cast<int>(
                   std::floor(static_cast<float>(N) / static_cast<float>(m_NumMonitorPerRow)))
             : 0;
}

float CreateDatatonMeshMxN::Ratio(DatatonArrayType const &direction) const
{
  int const size = direction == AcrossARow ? m_ContentWidth : m_ContentHeight;
  int const overlap = direction == AcrossARow ? m_ContentOverlapX : m_ContentOverlapY;
  // A wall one display wide or high has no overlap that way.
  return size > 0 && overlap > 0 ? static_cast<float>(overlap) / static_cast<float>(size) : 0.0f;
}

int CreateDatatonMeshMxN::Initialize()
{
  if (int const err = DatatonHandOff::CheckNames(m_NumDNSNames, m_AllocatedCount, Writer))
  {
    return err;
  }
  DatatonInfo const info = GetDatatonInfo();
  if (info.IsInitialized())
  {
    m_ContentWidth = info.ScreenWidth;
    m_ContentHeight = info.ScreenHeight;
    m_ContentOverlapX = info.DisplayOverlapX;
    m_ContentOverlapY = info.DisplayOverlapY;
  }
  else
  {
    ClassInitializer::Get("DatatonContentResolutionWidth", m_ContentWidth, -1, -1, 100000);
    ClassInitializer::Get("DatatonContentResolutionHeight", m_ContentHeight, -1, -1, 100000);
    ClassInitializer::Get("DatatonContentOverlapX", m_ContentOverlapX, -1, -1, 100000);
    ClassInitializer::Get("DatatonContentOverlapY", m_ContentOverlapY, -1, -1, 100000);
  }
  ClassInitializer::Get("NumMonitorPerRow", m_NumMonitorPerRow, -1, -1, 100000);
  // More monitors a row than displays leaves no full row to spread down.
  if (m_NumMonitorPerRow <= 0 || m_NumMonitorPerRow > m_AllocatedCount)
  {
    return DatatonHandOff::Error(
        KVX_DATATON_DID_NOT_SPECIFY_CONTENT_RES_OR_OVERLAPS,
        "Did not specify number of monitors per row properly in the initialization file.", Writer);
  }
  if (m_NumMonitorPerRow > 1 &&
      (m_ContentWidth <= 0 || m_ContentOverlapX < 0 || m_ContentOverlapX > m_ContentWidth))
  {
    return ContentError("width");
  }
  if (m_AllocatedCount > m_NumMonitorPerRow &&
      (m_ContentHeight <= 0 || m_ContentOverlapY < 0 || m_ContentOverlapY > m_ContentHeight))
  {
    return ContentError("height");
  }
  return KVX_SUCCESS;
}

int CreateDatatonMeshMxN::GetProjectorDisplayResolution(int &width, int &height) const
{
  return DatatonHandOff::EqualResolutions(*m_Display, width, height, Writer);
}

Rectangle CreateDatatonMeshMxN::FindTextureSpaceBoundingBoxGivenOverlaps(int const &display,
                                                                         float const &overlapX,
                                                                         float const &overlapY,
                                                                         unsigned const &columns,
                                                                         unsigned const &rows) const
{
  float const dw = static_cast<float>(m_DisplayWidth);
  float const dh = static_cast<float>(m_DisplayHeight);
  int const C = static_cast<int>(columns);
  int const R = static_cast<int>(rows);
  int const Tx =
      static_cast<int>(static_cast<float>(C) * dw - static_cast<float>(C - 1) * overlapX);
  int const Ty =
      static_cast<int>(static_cast<float>(R) * dh - static_cast<float>(R - 1) * overlapY);
  if (C <= 0 || Tx <= 0 || Ty <= 0)
  {
    return Rectangle(0, 0, 1, 1);
  }
  float const c = static_cast<float>(display % C);
  float const r = static_cast<float>(display / C);
  auto clamp = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  return Rectangle(clamp(c * (dw - overlapX) / static_cast<float>(Tx)),
                   clamp(r * (dh - overlapY) / static_cast<float>(Ty)),
                   clamp((c * (dw - overlapX) + dw) / static_cast<float>(Tx)),
                   clamp((r * (dh - overlapY) + dh) / static_cast<float>(Ty)));
}

int CreateDatatonMeshMxN::CalculateBorders(std::vector<int> const &displays,
                                           std::vector<Vector2> &borders,
                                           DatatonArrayType const &direction) const
{
  bool const across = direction == AcrossARow;
  borders.clear();
  for (int k : displays)
  {
    OrderedQuadrilateral const q = DatatonHandOff::DisplayBoundary(*this, k, true, Writer);
    if (across)
    {
      borders.emplace_back(std::max(q.GetPoint(0).Getx(), q.GetPoint(2).Getx()),
                           std::min(q.GetPoint(1).Getx(), q.GetPoint(3).Getx()));
    }
    else
    {
      borders.emplace_back(std::max(q.GetPoint(0).Gety(), q.GetPoint(1).Gety()),
                           std::min(q.GetPoint(2).Gety(), q.GetPoint(3).Gety()));
    }
  }
  if (borders.empty())
  {
    return KVX_SUCCESS;
  }
  if (borders.front().Getx() > 0.01f)
  {
    kvxErrorMacro(<< "MinMax Borders do not begin at 0.0 base."
                  << " Start and end are: " << borders.front().Getx() << ","
                  << borders.back().Gety());
  }
  borders.front().Setx() = 0.0f;
  int C = 0, R = 0;
  GetLayout(C, R);
  int const n = static_cast<int>(displays.size());
  bool const shortLine = across ? n < C : (n < R && m_AllocatedCount > m_NumMonitorPerRow);
  if (!shortLine)
  {
    if (borders.back().Gety() < 0.99f)
    {
      kvxErrorMacro(<< "MinMax Borders do not end at 1.0f maximum."
                    << " Start and end are: " << borders.front().Getx() << ","
                    << borders.back().Gety());
    }
    borders.back().Sety() = 1.0f;
  }
  float const rX = Ratio(AcrossARow);
  float const rY = Ratio(DownAColumn);
  if (n >= 2)
  {
    int const size = across ? m_ContentWidth : m_ContentHeight;
    if (int const err = DatatonHandOff::CheckOverlaps(borders, across ? rX : rY, size, Writer))
    {
      return err;
    }
  }
  float const fc = static_cast<float>(C);
  float const fr = static_cast<float>(R);
  float const ox = static_cast<float>(m_DisplayWidth) * rX * fc / (rX * (fc - 1.0f) + 1.0f);
  float const oy = static_cast<float>(m_DisplayHeight) * rY * fr / (rY * (fr - 1.0f) + 1.0f);

  std::string lines;
  char line[256];
  for (int i = 0; i < n; ++i)
  {
    Rectangle const share = FindTextureSpaceBoundingBoxGivenOverlaps(
        displays[static_cast<std::size_t>(i)], ox, oy, static_cast<unsigned>(C),
        static_cast<unsigned>(R));
    float const start = across ? share.GetMinX() : share.GetMinY();
    float const end = across ? share.GetMaxX() : share.GetMaxY();
    if (i > 0 && borders[i].Getx() - start > 0.01f)
    {
      std::snprintf(line, sizeof(line),
                    across ? "Increase overlap for display %d on left side with display %d.\n"
                           : "Increase overlap for display %d on top with display %d.\n",
                    i + 1, i);
      lines += line;
    }
    if (i + 1 < n && end - borders[i].Gety() > 0.01f)
    {
      std::snprintf(line, sizeof(line),
                    across ? "Increase overlap for display %d on right side with display %d.\n"
                           : "Increase overlap for display %d on bottom with display %d.\n",
                    i + 1, i + 2);
      lines += line;
    }
    borders[i] = Vector2(start, end);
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

int CreateDatatonMeshMxN::Update()
{
  DatatonHandOff::DeleteMarkers();
  if (int const err = Initialize())
  {
    return err;
  }
  if (!m_Display || !m_TextureMapTriMesh)
  {
    kvxErrorMacro(<< "No display or texture mesh to hand to the show");
    return KVX_FAILURE;
  }
  DatatonInfo const info = GetDatatonInfo();
  bool const useRecord =
      !info.getSrcFile().empty() && ((info.ScreenWidth != -1 && info.DisplayOverlapX != -1) ||
                                     (info.ScreenHeight != -1 && info.DisplayOverlapY != -1));
  std::string source, temporary;
  if (int const err = DatatonHandOff::FindSourceFile(info, useRecord, Writer, source, temporary))
  {
    return err;
  }
  if (int const err = GetProjectorDisplayResolution(m_DisplayWidth, m_DisplayHeight))
  {
    return err;
  }
  int const N = m_AllocatedCount;
  int C = 0, R = 0;
  GetLayout(C, R);
  std::vector<Rectangle> shares(static_cast<std::size_t>(N));
  std::vector<Vector2> spans;
  for (std::vector<int> const &row : Rows(N, C))
  {
    if (int const err = CalculateBorders(row, spans, AcrossARow))
    {
      return err;
    }
    for (std::size_t k = 0; k < row.size(); ++k)
    {
      Rectangle &s = shares[static_cast<std::size_t>(row[k])];
      s.SetMinX(spans[k].Getx());
      s.SetMaxX(spans[k].Gety());
    }
  }
  for (std::vector<int> const &column : Columns(N, C))
  {
    if (int const err = CalculateBorders(column, spans, DownAColumn))
    {
      return err;
    }
    for (std::size_t k = 0; k < column.size(); ++k)
    {
      Rectangle &s = shares[static_cast<std::size_t>(column[k])];
      s.SetMinY(spans[k].Getx());
      s.SetMaxY(spans[k].Gety());
    }
  }
  std::vector<std::string> meshFiles;
  if (int const err = DatatonHandOff::WriteMeshes(*this, shares, Writer, meshFiles))
  {
    return err;
  }
  return DatatonHandOff::Run(source, temporary, meshFiles, m_DNSNames, Writer);
}

int CreateDatatonMeshMxN::VisualizeBorders(char const *path, std::vector<Rectangle> const &shares)
{
  return DatatonHandOff::VisualizeBorders(path, shares);
}
} // namespace kvx
