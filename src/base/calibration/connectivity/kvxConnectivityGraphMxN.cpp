#include "kvxConnectivityGraphMxN.h"

#include "kvxCaveParameters.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxOutputNumbers.h"
#include "kvxScreenRegion.h"

#include <memory>
#include <sstream>
#include <string>

namespace kvx
{
namespace
{
SmartPointer<Data2D<int, 1>> NewEmptyGrid(int columns, int rows)
{
  auto grid = MakeNew<Data2D<int, 1>>();
  grid->SetWidth(columns);
  grid->SetHeight(rows);
  if (grid->Allocate() != KVX_SUCCESS)
  {
    return SmartPointer<Data2D<int, 1>>();
  }
  grid->Fill(-1);
  return grid;
}

SmartPointer<DataArray<int>> NewFilledArray(int n, int value)
{
  auto array = MakeNew<DataArray<int>>();
  array->SetNumElements(static_cast<unsigned>(n));
  if (array->Allocate() != KVX_SUCCESS)
  {
    return SmartPointer<DataArray<int>>();
  }
  array->Fill(value);
  return array;
}

void ReadWallSize(int &perRow, int &perColumn, int &layers)
{
  ClassInitializer::Get("NumMonitorPerRow", perRow, 2, 1, 500);
  ClassInitializer::Get("NumMonitorPerColumn", perColumn, 2, 1, 500);
  ClassInitializer::Get("NumLayer", layers, 1, 1, 500);
}
} // namespace

ConnectivityGraphMxN::ConnectivityGraphMxN()
{
  ClassInitializer::Get("UseColumnMajorOrder", m_UseColumnMajorOrder, 0, 0, 1);
}

ConnectivityGraphMxN::~ConnectivityGraphMxN()
{
  ConnectivityGraphMxN::Reset();
}

void ConnectivityGraphMxN::Initialize()
{
  InitializeSlots(m_NumProjectorCameraSees, m_FirstProjectorSlotCameraSees);
}

void ConnectivityGraphMxN::Reset()
{
  delete[] m_NumProjectorCameraSees;
  m_NumProjectorCameraSees = nullptr;
  delete[] m_FirstProjectorSlotCameraSees;
  m_FirstProjectorSlotCameraSees = nullptr;
  ReleaseCountedObject(m_AdjacencyArray);
  ReleaseCountedObject(m_ProjectorLayer);
}

int ConnectivityGraphMxN::FormWallLayout(LayerGrids &grids, int &total)
{
  ReadWallSize(m_NumMonitorPerRow, m_NumMonitorPerColumn, m_NumLayer);
  int const perLayer = m_NumMonitorPerRow * m_NumMonitorPerColumn;
  total = m_NumLayer * perLayer;
  for (int l = 0; l < m_NumLayer; ++l)
  {
    auto grid = NewEmptyGrid(m_NumMonitorPerRow, m_NumMonitorPerColumn);
    if (!grid)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    for (int i = 0; i < m_NumMonitorPerRow; ++i)
    {
      for (int j = 0; j < m_NumMonitorPerColumn; ++j)
      {
        int const k =
            m_UseColumnMajorOrder ? i * m_NumMonitorPerColumn + j : j * m_NumMonitorPerRow + i;
        *grid->GetPixel(i, j) = l * perLayer + k;
      }
    }
    grids.push_back(grid);
  }
  return KVX_SUCCESS;
}

int ConnectivityGraphMxN::FormCaveLayout(LayerGrids &grids, int &total)
{
  CaveParameters const cave = m_ScreenRegion->GetCaveInfo();
  if (!cave.IsInitialized())
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_FORM_ADJACENCY_ARRAY,
                               "Trying to using information from Cave Screen before the "
                               "information was collected. Perhaps you would like to calibrate "
                               "first?");
  }
  bool used[6];
  cave.GetOrderedActiveWalls(used);
  int walls = 0;
  for (bool const u : used)
  {
    walls += u ? 1 : 0;
  }
  total = cave.NumProjectorPerWall * walls;
  int d = 0;
  switch (cave.NumProjectorPerWall)
  {
  case 1:
    m_NumLayer = 1;
    d = 1;
    break;
  case 4:
    m_NumLayer = 1;
    d = 2;
    break;
  case 8:
    m_NumLayer = 2;
    d = 2;
    break;
  case 9:
    m_NumLayer = 1;
    d = 3;
    break;
  default:
    return KVX_UNKNOWN_NUMBER_OF_PROJECTORS_PER_CAVE_WALL;
  }
  m_NumMonitorPerRow = d;
  m_NumMonitorPerColumn = d;
  if (m_UseColumnMajorOrder)
  {
    return kvxCustomErrorMacro(KVX_NOT_IMPLEMENTED,
                               "Column major ordering not implemented for cave screens");
  }
  for (int l = 0; l < m_NumLayer; ++l)
  {
    auto grid = NewEmptyGrid(3 * d, 4 * d);
    if (!grid)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    grids.push_back(grid);
  }
  int n = 0;
  for (int w = 0; w < 6; ++w)
  {
    if (!used[w])
    {
      continue;
    }
    int const type = CaveParameters::GetCaveWall(w);
    int const left = d * (type % 3);
    int const top = d * (type / 3);
    for (int l = 0; l < m_NumLayer; ++l)
    {
      for (int r = 0; r < d; ++r)
      {
        for (int c = 0; c < d; ++c)
        {
          *grids[l]->GetPixel(left + c, top + r) = n++;
        }
      }
    }
  }
  return KVX_SUCCESS;
}

int ConnectivityGraphMxN::FormAdjacencyArray()
{
  if (m_AdjacencyArray)
  {
    return KVX_SUCCESS;
  }
  bool fromFile = false;
  ClassInitializer::Get("ReadProjectorAdjacencyArray", fromFile, false, false, true);
  if (fromFile)
  {
    return ReadAdjacencyArrayFromFile();
  }

  m_NumLayer = 0;
  int const type = m_ScreenRegion ? m_ScreenRegion->GetScreenType() : -1;
  LayerGrids grids;
  int total = 0;
  int err = KVX_SUCCESS;
  switch (type)
  {
  case ScreenRegion::Flat:
  case ScreenRegion::Cylinder:
  case ScreenRegion::Dome:
  case ScreenRegion::EllipsoidBoundingBox:
    err = FormWallLayout(grids, total);
    break;
  case ScreenRegion::Cave:
    err = FormCaveLayout(grids, total);
    break;
  default:
    return KVX_UNABLE_TO_FORM_ADJACENCY_ARRAY;
  }
  if (err != KVX_SUCCESS)
  {
    return err;
  }
  if (m_NumLayer == 0 || total < 1)
  {
    return KVX_UNABLE_TO_FORM_ADJACENCY_ARRAY;
  }

  auto adjacency = NewFilledArray(4 * total, -1);
  auto layers = NewFilledArray(total, -1);
  if (!adjacency || !layers)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (int l = 0; l < m_NumLayer; ++l)
  {
    Data2D<int, 1> const *grid = grids[l].Get();
    int const columns = grid->GetWidth();
    int const rows = grid->GetHeight();
    auto cell = [grid](int x, int y) { return *grid->GetPixel(x, y); };
    for (int y = 0; y < rows; ++y)
    {
      for (int x = 0; x < columns; ++x)
      {
        int const p = cell(x, y);
        if (p < 0 || p >= total)
        {
          continue;
        }
        (*layers)[p] = l;
        int *entry = adjacency->GetDataPointer() + 4 * p;
        entry[0] = x == 0 ? -1 : cell(x - 1, y);
        entry[1] = x == columns - 1 ? -1 : cell(x + 1, y);
        entry[2] = y == 0 ? -1 : cell(x, y - 1);
        entry[3] = y == rows - 1 ? -1 : cell(x, y + 1);
        kvxMessageMacro(<< p << ": " << entry[0] << " " << entry[1] << " " << entry[2] << " "
                        << entry[3] << " "
                        << "layer  " << l);
      }
    }
  }
  SetCountedObject(m_AdjacencyArray, adjacency.Get());
  SetCountedObject(m_ProjectorLayer, layers.Get());
  return KVX_SUCCESS;
}

int ConnectivityGraphMxN::ReadAdjacencyArrayFromFile()
{
  ReadWallSize(m_NumMonitorPerRow, m_NumMonitorPerColumn, m_NumLayer);
  if (m_NumMonitorPerColumn != 1)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Expected NumMonitorPerColumn to be 1 when reading "
                               "ProjectorAdjacencyArray.  ProjectorAdjacencyArray could still "
                               "represent a 2D arrangement.");
  }
  int const total = m_NumLayer * m_NumMonitorPerRow;
  m_NumDisplay = total;
  kvxMessageMacro(<< "Reading ProjectorAdjacencyArray.");

  std::string const name =
      std::string(DirectoryInitializer::GetConfigDirectoryName()) + "ProjectorAdjacencyArray";
  int *raw = nullptr;
  int count = 0;
  if (int const err = OutputNumbers::InputIntFile(name.c_str(), &raw, count))
  {
    delete[] raw;
    return err;
  }
  std::unique_ptr<int[]> values(raw);
  kvxMessageMacro(<< "Read " << count);
  if (count % total != 0)
  {
    std::ostringstream text;
    text << "ProjectorAdjacencyArray has " << count
         << " elements which is not a multiple of the number of projectors " << total << ".";
    return kvxCustomErrorMacro(KVX_FILE_NOT_FORMATTED_PROPERLY, text.str());
  }
  if (count / total != 4)
  {
    return kvxCustomErrorMacro(KVX_FILE_NOT_FORMATTED_PROPERLY,
                               "ProjectorAdjacencyArray must have 4 slots per projector.");
  }
  // A layered file is refused before anything is taken over, so the next call
  // fails the same way instead of finding a half-formed graph.
  if (m_NumLayer != 1)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Expected NumLayer to be 1 when reading ProjectorAdjacencyArray.");
  }
  auto adjacency = NewFilledArray(count, -1);
  auto layers = NewFilledArray(total, 0);
  if (!adjacency || !layers)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  std::copy_n(values.get(), count, adjacency->GetDataPointer());
  SetCountedObject(m_AdjacencyArray, adjacency.Get());
  SetCountedObject(m_ProjectorLayer, layers.Get());
  kvxMessageMacro(<< "Success");
  return KVX_SUCCESS;
}

void ConnectivityGraphMxN::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
