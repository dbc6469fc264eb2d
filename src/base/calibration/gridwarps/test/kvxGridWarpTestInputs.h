// Inputs shared by the grid warp writer tests: a display of monitors side by
// side, a wall shape for the connectivity graph, and reading back the text
// files and pictures the writers leave.
#ifndef kvxGridWarpTestInputs_h
#define kvxGridWarpTestInputs_h

#include "kvxConnectivityGraphMxN.h"
#include "kvxData2D.h"
#include "kvxDirectoryInitializer.h"
#include "kvxMemoryDisplay.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsReadImageFile.h"

#include <fstream>
#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
// `count` monitors of width x height side by side on one output from
// (left, 0).
inline SmartPointer<MemoryDisplay> SideBySide(int count, int width = 1024, int height = 768,
                                              int left = 0)
{
  auto display = MakeNew<MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0, down = 0;
  display->AddClusterMonitor(left, 0, left + width * count, height, across, down);
  return display;
}

// A connectivity graph that only knows the wall's shape.
class WallGraph : public ConnectivityGraphMxN
{
public:
  kvxNewMacro(WallGraph);
  void SetWall(int perRow, int perColumn, int columnMajor = 0)
  {
    m_NumMonitorPerRow = perRow;
    m_NumMonitorPerColumn = perColumn;
    m_UseColumnMajorOrder = columnMajor;
  }
};

inline std::vector<std::string> FileLines(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
  {
    lines.push_back(line);
  }
  return lines;
}

inline std::string CalibrationFile(std::string const &name)
{
  return std::string(DirectoryInitializer::GetCalibrationDirectoryName()) + name;
}

inline std::string BinaryFile(std::string const &name)
{
  return std::string(DirectoryInitializer::GetBinaryDirectoryName()) + name;
}

// A written picture (grey values in every channel); null when unreadable.
inline SmartPointer<ColorImage<unsigned char>> ReadPicture(std::string const &path)
{
  auto reader = SmartPointer<WindowsReadImageFile>::Take(WindowsReadImageFile::New());
  reader->SetFileName(path.c_str());
  if (reader->Update() != 0)
  {
    return SmartPointer<ColorImage<unsigned char>>();
  }
  return SmartPointer<ColorImage<unsigned char>>(reader->GetOutput());
}
} // namespace testing
} // namespace kvx

#endif
