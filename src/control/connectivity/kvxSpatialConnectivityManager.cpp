#include "kvxSpatialConnectivityManager.h"

#include "kvxClassInitializer.h"
#include "kvxCreateSpatialConnectivityFromGeometry.h"
#include "kvxErrorHelper.h"
#include "kvxScreenRegion.h"
#include "kvxSpatialConnectivity.h"
#include "kvxTemporaryFile.h"

#include <cstdio>
#include <fstream>
#include <new>
#include <vector>

namespace kvx
{
namespace
{
// Neighbour directions of the default layouts.
constexpr int Right = DIRECTION_PLUS_X;
constexpr int Left = DIRECTION_MINUS_X;
constexpr int Up = DIRECTION_PLUS_Y;
constexpr int Down = DIRECTION_MINUS_Y;

int CreateConnectivityError(char const *text)
{
  return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_CREATE_CONNECTIVITY, text);
}

void ReleaseIfInitialized(SpatialConnectivity *&c)
{
  if (c && c->IsInitialized())
  {
    ReleaseCountedObject(c);
  }
}

SpatialConnectivity *EnsureConnectivity(SpatialConnectivity *&c)
{
  if (!c)
  {
    c = SpatialConnectivity::New();
  }
  return c;
}
} // namespace

SpatialConnectivityManager *SpatialConnectivityManager::New()
{
  return new (std::nothrow) SpatialConnectivityManager;
}

SpatialConnectivityManager::SpatialConnectivityManager()
{
  ClassInitialize();
  if (ReadDefaultConnectivity() == KVX_SUCCESS)
  {
    m_NumberOfProjectors = m_DefaultConnectivity->GetNumProjector();
    if (EnsureConnectivity(m_CurrentConnectivity))
    {
      m_CurrentConnectivity->CopyFrom(m_DefaultConnectivity);
    }
  }
}

SpatialConnectivityManager::~SpatialConnectivityManager()
{
  ReleaseCountedObject(m_DefaultConnectivity);
  ReleaseCountedObject(m_CurrentConnectivity);
  ReleaseCountedObject(m_ScreenRegion);
}

void SpatialConnectivityManager::ClassInitialize()
{
  ClassInitializer::Get("NumLayer", m_NumLayer, 1, 1, 1000);
  ClassInitializer::Get("UseGlobalMxNConnectivity", m_UseGlobalMxNConnectivity, true, false, true);
  ClassInitializer::Get("UseLocalRectilinearConnectivity", m_UseLocalRectilinearConnectivity, false,
                        false, true);
  ClassInitializer::Get("NumSectorPerLayer", m_NumSectorPerLayer, -1, -1, 1000);
  ClassInitializer::Get("UseColumnMajorOrder", m_UseColumnMajorOrder, false, false, true);
  bool inGrid = true;
  ClassInitializer::Get("AreProjectorsInMxNGrid", inGrid, true, false, true);
  if (!inGrid)
  {
    m_UseGlobalMxNConnectivity = false;
    m_UseLocalRectilinearConnectivity = false;
  }
}

void SpatialConnectivityManager::SetNumberOfProjectors(int const &n)
{
  if (m_NumberOfProjectors > 0 && m_NumberOfProjectors != n)
  {
    ReleaseIfInitialized(m_DefaultConnectivity);
    ReleaseIfInitialized(m_CurrentConnectivity);
  }
  m_NumberOfProjectors = n;
}

std::string SpatialConnectivityManager::GetConnectivityFileName()
{
  return std::string(DirectoryInitializer::GetCalibrationDirectoryName()) + "SpatialConnectivity";
}

int SpatialConnectivityManager::CreateDefaultConnectivityIfNecessary()
{
  if (m_DefaultConnectivity && m_DefaultConnectivity->IsInitialized())
  {
    return KVX_SUCCESS;
  }
  if (!m_ScreenRegion)
  {
    return CreateConnectivityError(
        "Failed to create default connectivity, ScreenRegion was not set.");
  }
  int perRow = 2;
  int perColumn = 2;
  int cameras = 1;
  ClassInitializer::Get("NumMonitorPerRow", perRow, 2, 1, 1000);
  ClassInitializer::Get("NumMonitorPerColumn", perColumn, 2, 1, 1000);
  ClassInitializer::Get("NumCamera", cameras, 1, 1, 1000);

  int code = KVX_SUCCESS;
  switch (m_ScreenRegion->GetScreenType())
  {
  case ScreenRegion::Cave:
    code = CreateCaveDefault(cameras);
    break;
  case ScreenRegion::Flat:
  case ScreenRegion::Cylinder:
  case ScreenRegion::Dome:
  case ScreenRegion::EllipsoidBoundingBox:
    code = CreateMxNDefault(cameras, perRow, perColumn);
    break;
  default:
    return CreateConnectivityError("Unable to create default connectivity, unknown screen type");
  }
  if (code != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Fialed to create default SpatialConnectivity!, error (" << code
                  << "): " << ErrorHelper::GetErrorMessage(code));
  }
  // A failed default still leaves a current connectivity. Only an
  // initialised default is copied: copying an empty one would only fail and
  // replace the custom text of the code returned here.
  if ((!m_CurrentConnectivity || !m_CurrentConnectivity->IsInitialized()) &&
      EnsureConnectivity(m_CurrentConnectivity) && m_DefaultConnectivity &&
      m_DefaultConnectivity->IsInitialized())
  {
    m_CurrentConnectivity->CopyFrom(m_DefaultConnectivity);
  }
  return code;
}

int SpatialConnectivityManager::FormFromGeometry(GeometryCalibrationManager *geometry)
{
  if (m_NumSectorPerLayer < 1)
  {
    bool const cave = m_ScreenRegion && m_ScreenRegion->GetScreenType() == ScreenRegion::Cave;
    m_NumSectorPerLayer = cave ? 4 : 1;
  }
  CreateSpatialConnectivityFromGeometry *former = CreateSpatialConnectivityFromGeometry::New();
  if (!former)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  former->SetGeometry(geometry);
  former->SetNumProjector(m_NumberOfProjectors);
  former->SetGlobalMxN(m_UseGlobalMxNConnectivity);
  former->SetLocalRectilinearConnectivity(m_UseLocalRectilinearConnectivity);
  former->SetMxNGridOrdering(m_UseColumnMajorOrder ? SpatialConnectivity::COLUMN_MAJOR
                                                   : SpatialConnectivity::ROW_MAJOR);
  former->SetNumLayer(m_NumLayer, m_NumSectorPerLayer);
  int const code = former->Update();
  if (code == KVX_SUCCESS)
  {
    SetCountedObject(m_CurrentConnectivity, former->GetOutputConnectivity());
  }
  former->Release();
  return code;
}

int SpatialConnectivityManager::AddNeighbor(SpatialConnectivity *c, int const &cameras,
                                            int const &layer, int const &projector,
                                            int const &neighbor, int const &direction)
{
  SpatialDirection const d = static_cast<SpatialDirection>(direction);
  int index = 0;
  if (int const err = c->AddProjectorInputSpaceNeighbor(layer, projector, neighbor, true, d, index))
  {
    return err;
  }
  for (int k = 0; k < cameras; ++k)
  {
    if (int const err = c->AddCameraSpaceNeighbor(k, layer, projector, neighbor, true, d, index))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int SpatialConnectivityManager::CreateMxNDefault(int const &cameras, int const &perRow,
                                                 int const &perColumn)
{
  SpatialConnectivity *c = EnsureConnectivity(m_DefaultConnectivity);
  if (!c)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  int const projectors = m_NumberOfProjectors;
  c->SetGlobalMxN(true);
  c->SetLocalRectilinearConnectivity(true);
  if (int const err = c->Reset(cameras, projectors, m_NumLayer))
  {
    return err;
  }
  c->SetNumMonitorPerRow(perRow);
  c->SetNumMonitorPerColumn(perColumn);
  c->SetMxNGridOrdering(m_UseColumnMajorOrder ? SpatialConnectivity::COLUMN_MAJOR
                                              : SpatialConnectivity::ROW_MAJOR);
  // Column-major numbers lines of C projectors, R of them; the neighbour
  // tests use R and C as read either way.
  int const lineLength = m_UseColumnMajorOrder ? perColumn : perRow;
  int const lines = m_UseColumnMajorOrder ? perRow : perColumn;
  int p = 0;
  for (int layer = 0; layer < m_NumLayer; ++layer)
  {
    for (int y = 0; y < lines; ++y)
    {
      for (int x = 0; x < lineLength; ++x, ++p)
      {
        if (p >= projectors)
        {
          return KVX_SUCCESS;
        }
        struct
        {
          bool Present;
          int Neighbor;
          int Direction;
        } const candidates[] = {
            {x > 0, p - 1, Left},
            {x != perRow - 1, p + 1, Right},
            {y > 0, p - perRow, Up},
            {y != perColumn - 1, p + perRow, Down},
        };
        for (auto const &n : candidates)
        {
          if (!n.Present || n.Neighbor < 0 || n.Neighbor >= projectors)
          {
            continue;
          }
          if (int const err = AddNeighbor(c, cameras, layer, p, n.Neighbor, n.Direction))
          {
            return err;
          }
        }
      }
    }
  }
  return KVX_SUCCESS;
}

int SpatialConnectivityManager::CreateCaveDefault(int const &cameras)
{
  if (m_UseColumnMajorOrder)
  {
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_NOT_IMPLEMENTED, "Column major ordering not implemented for cave screens");
  }
  CaveParameters const cave = m_ScreenRegion->GetCaveInfo();
  bool const walls[6] = {cave.left, cave.right, cave.top, cave.bottom, cave.back, cave.front};
  bool anyWall = false;
  for (bool w : walls)
  {
    anyWall = anyWall || w;
  }
  if (cave.Height == KVX_CAVE_UNKNOWN || cave.Width == KVX_CAVE_UNKNOWN ||
      cave.Depth == KVX_CAVE_UNKNOWN || cave.WallAngleInDegreesOne == KVX_CAVE_UNKNOWN ||
      cave.WallAngleInDegreesTwo == KVX_CAVE_UNKNOWN || !anyWall || cave.NumProjectorPerWall <= 0)
  {
    return CreateConnectivityError(
        "Failed to create default connectivity for Cave screen. It seems the cave information "
        "has not been collected yet. Perhaps you would like to calibrate first? ");
  }
  int side = 0;
  int layers = 0;
  switch (cave.NumProjectorPerWall)
  {
  case 1:
    side = 1, layers = 1;
    break;
  case 4:
    side = 2, layers = 1;
    break;
  case 8:
    side = 2, layers = 2;
    break;
  case 9:
    side = 3, layers = 1;
    break;
  default:
    return KVX_UNKNOWN_NUMBER_OF_PROJECTORS_PER_CAVE_WALL;
  }
  // The cave unfolded as a cross of 3 x 4 blocks, one per wall position, of
  // side x side cells each; the cells hold projector numbers or -1.
  int const columns = 3 * side;
  int const rows = 4 * side;
  std::vector<std::vector<int>> grid(static_cast<size_t>(layers),
                                     std::vector<int>(static_cast<size_t>(columns * rows), -1));
  // Wall order left, right, top, bottom, back, front.
  int const blocks[6] = {CaveParameters::CAVE_LEFT, CaveParameters::CAVE_RIGHT,
                         CaveParameters::CAVE_TOP,  CaveParameters::CAVE_BOTTOM,
                         CaveParameters::CAVE_BACK, CaveParameters::CAVE_FRONT};
  int next = 0;
  for (int w = 0; w < 6; ++w)
  {
    if (!walls[w])
    {
      continue;
    }
    int const bx = blocks[w] % 3;
    int const by = blocks[w] / 3;
    for (int layer = 0; layer < layers; ++layer)
    {
      for (int cy = 0; cy < side; ++cy)
      {
        for (int cx = 0; cx < side; ++cx)
        {
          grid[static_cast<size_t>(layer)]
              [static_cast<size_t>((by * side + cy) * columns + bx * side + cx)] = next++;
        }
      }
    }
  }
  SpatialConnectivity *c = EnsureConnectivity(m_DefaultConnectivity);
  if (!c)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  c->SetGlobalMxN(true);
  c->SetLocalRectilinearConnectivity(true);
  if (int const err = c->Reset(cameras, next, layers))
  {
    return err;
  }
  c->SetNumMonitorPerRow(side);
  c->SetNumMonitorPerColumn(side);
  for (int layer = 0; layer < layers; ++layer)
  {
    std::vector<int> const &cells = grid[static_cast<size_t>(layer)];
    auto at = [&](int x, int y)
    {
      return x < 0 || y < 0 || x >= columns || y >= rows
                 ? -1
                 : cells[static_cast<size_t>(y * columns + x)];
    };
    for (int y = 0; y < rows; ++y)
    {
      for (int x = 0; x < columns; ++x)
      {
        int const p = at(x, y);
        if (p < 0)
        {
          continue;
        }
        int const around[4][3] = {
            {x - 1, y, Left}, {x + 1, y, Right}, {x, y - 1, Up}, {x, y + 1, Down}};
        for (auto const &n : around)
        {
          int const neighbor = at(n[0], n[1]);
          if (neighbor < 0)
          {
            continue;
          }
          if (int const err = AddNeighbor(c, cameras, layer, p, neighbor, n[2]))
          {
            return err;
          }
        }
      }
    }
  }
  return KVX_SUCCESS;
}

int SpatialConnectivityManager::ReadConnectivityInto(SpatialConnectivity *c)
{
  if (!c)
  {
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_READ_CONNECTIVITY, "Failed to read SpatialConnectivity, object was null");
  }
  std::string const path = GetConnectivityFileName();
  std::ifstream in(path, std::ios::binary);
  if (!in)
  {
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_OPEN_FILE_FOR_READING,
        ("Failed to open file '" + path + "' to read in SpatialConnectivity").c_str());
  }
  return c->ReadFromStream(in);
}

int SpatialConnectivityManager::ReadConnectivity()
{
  return ReadConnectivityInto(EnsureConnectivity(m_CurrentConnectivity));
}

int SpatialConnectivityManager::ReadDefaultConnectivity()
{
  return ReadConnectivityInto(EnsureConnectivity(m_DefaultConnectivity));
}

int SpatialConnectivityManager::WriteConnectivity()
{
  if (!m_CurrentConnectivity)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_WRITE_CONNECTIVITY,
                                               "Failed to write connectivity, object was null");
  }
  std::string const path = GetConnectivityFileName();
  auto failed = [&path]
  {
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING,
        ("Failed to open file '" + path + "' for writing SpatialConnectivity").c_str());
  };
  // Written beside the file and renamed over it, so a crash keeps the old one.
  std::string temporary;
  if (!MakeTemporaryFileBeside(path, temporary))
  {
    return failed();
  }
  int code = KVX_SUCCESS;
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out)
    {
      std::remove(temporary.c_str());
      return failed();
    }
    code = m_CurrentConnectivity->WriteToStream(out);
    out.flush();
    if (code == KVX_SUCCESS && !out)
    {
      code = failed();
    }
  }
  if (code != KVX_SUCCESS || std::rename(temporary.c_str(), path.c_str()) != 0)
  {
    std::remove(temporary.c_str());
    return code != KVX_SUCCESS ? code : failed();
  }
  return KVX_SUCCESS;
}
} // namespace kvx
