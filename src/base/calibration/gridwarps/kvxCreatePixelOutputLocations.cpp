#include "kvxCreatePixelOutputLocations.h"

#include "kvxClassInitializer.h"
#include "kvxCreateVYRKXSiliconOptixWarping.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxGridWarpText.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kvx
{
namespace
{
// Little-endian bytes of a float, whatever the machine.
void AppendFloat(std::string &bytes, float const &value)
{
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  for (int b = 0; b < 4; ++b)
  {
    bytes += static_cast<char>((bits >> (8 * b)) & 0xFF);
  }
}

bool HasArea(Rectangle const &r)
{
  double const w = double(r.GetMaxX()) - r.GetMinX();
  double const h = double(r.GetMaxY()) - r.GetMinY();
  return std::isfinite(w) && std::isfinite(h) && w != 0.0 && h != 0.0;
}

int WriteTable(char const *name, std::string const &bytes)
{
  std::string const path = std::string(DirectoryInitializer::GetCalibrationDirectoryName()) + name;
  if (!gridwarps::ReplaceFile(path, bytes))
  {
    return gridwarps::Fail(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING,
                           "Unable to Open " + path + " for writing");
  }
  return KVX_SUCCESS;
}
} // namespace

void CreatePixelOutputLocations::ClassInitialize()
{
  std::srand(1);
  ClassInitializer::Get("DiagonalChoice", m_DiagonalChoice, 1, 1, 5);
  ClassInitializer::Get("XMeshSample", m_XMeshSample, 100, 3, 10000);
  ClassInitializer::Get("YMeshSample", m_YMeshSample, 70, 3, 10000);
}

RectilinearGrid *
CreatePixelOutputLocations::CreateRectilinearGrid(int const &originX, int const &originY,
                                                  int const &columns, int const &rows,
                                                  int const &width, int const &height)
{
  if (columns < 2 || rows < 2)
  {
    return nullptr;
  }
  RectilinearGrid *grid = RectilinearGrid::New();
  if (!grid)
  {
    return nullptr;
  }
  grid->SetOffsetx(static_cast<float>(originX));
  grid->SetOffsety(static_cast<float>(originY));
  grid->SetNumx(columns);
  grid->SetNumy(rows);
  grid->SetSpacex(static_cast<float>(double(width - 1) / (columns - 1)));
  grid->SetSpacey(static_cast<float>(double(height - 1) / (rows - 1)));
  return grid;
}

void CreatePixelOutputLocations::AppendBlock(std::string &bytes, char const *name,
                                             DataArray<Vector2> const &points)
{
  std::string const n = std::to_string(points.GetNumElements());
  bytes += std::string(name) + " : " + n + "\n" + n + "\n";
  bytes.reserve(bytes.size() + size_t(8) * points.GetNumElements() + 1);
  for (unsigned k = 0; k < points.GetNumElements(); ++k)
  {
    AppendFloat(bytes, points[k].Getx());
    AppendFloat(bytes, points[k].Gety());
  }
}

int CreatePixelOutputLocations::Reverse(int const &projector, int const &left, int const &top,
                                        int const &width, int const &height)
{
  ProjectorCalibrationData const *data = m_ProjectorCalibrationData[projector];
  TriangleMesh const &mesh = *data->GetInputSpaceMesh();
  DataArray<Vector2> const &screen = *data->GetDeprecatedCameraSpaceCorrespondences();
  // Every pixel of the monitor, in the display's global coordinates.
  auto grid = SmartPointer<RectilinearGrid>::Take(
      CreateRectilinearGrid(left, top, width, height, width, height));
  // The screen rectangle scaled to the unit square.
  auto samples = grid ? CreateVYRKXSiliconOptixWarping::SampleReverse(
                            *grid, mesh, screen, m_CameraRec, 1, 1, 1.0, 1.0, false)
                      : SmartPointer<DataArray<Vector2>>();
  if (!samples)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  std::string bytes;
  for (char const *line : {"# The Mapping from Microdisplay pixels to screen",
                           "# The Microdisplay pixels are ordered from (0,0)",
                           "# to Numx-1, Numy-1 where (0,0) is the lower left",
                           "# The numbers are output in row-major order.",
                           "# The Screen is mapped from (0,0) which is the lower left",
                           "# to (1,1) which is the top right of the display when you",
                           "# stand in front of the TV and look at it.",
                           "# Thus the first two float numbers are the (x,y)",
                           "# from microdisplay pixel (0,0). The second two numbers are the (x,y)",
                           "# from microdisplay pixel (1,0). etc."})
  {
    bytes += std::string(line) + "\n";
  }
  bytes += "\n";
  AppendBlock(bytes, "Correspondences", *samples);
  bytes += "\n";
  return WriteTable("PixelLocationsReverse", bytes);
}

int CreatePixelOutputLocations::Forward(int const &projector, int const &width, int const &height)
{
  ProjectorCalibrationData const *data = m_ProjectorCalibrationData[projector];
  TriangleMesh const &mesh = *data->GetInputSpaceMesh();
  DataArray<Vector2> const &screen = *data->GetDeprecatedCameraSpaceCorrespondences();
  auto grid = MakeNew<RectilinearGrid>();
  grid->SetOffsetx(m_CameraRec.GetMinX());
  grid->SetOffsety(m_CameraRec.GetMinY());
  grid->SetSpacex(
      static_cast<float>((double(m_CameraRec.GetMaxX()) - m_CameraRec.GetMinX()) / (width - 1)));
  grid->SetSpacey(
      static_cast<float>((double(m_CameraRec.GetMaxY()) - m_CameraRec.GetMinY()) / (height - 1)));
  grid->SetNumx(width);
  grid->SetNumy(height);
  // The mesh laid over the screen; its corners carry the input positions.
  auto onScreen = MakeNew<TriangleMesh>();
  onScreen->Copy(&mesh);
  onScreen->OverWritePoints(screen.GetDataPointer());
  auto samples = MakeNew<DataArray<Vector2>>();
  samples->SetNumElements(static_cast<unsigned>(grid->GetNumPoints()));
  if (samples->Allocate() != KVX_SUCCESS)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  samples->Fill(Vector2());
  RectilinearGridIntersectTriangleMesh::Intersect(*grid, *onScreen, mesh.GetPoints(),
                                                  samples->GetDataPointer(), 0.05f);
  std::string bytes;
  for (char const *line : {"# The Mapping from The Screen to MicroDisplay pixels",
                           "# If one were to stand in front of the TV and ",
                           "# Place a Grid over the screen with (0,0) in the lower",
                           "# left hand corner and (Numx-1,Numy-1) in the upper right",
                           "# Sample the transform in Row major order starting from (0,0),(1,0)...",
                           "# The correspondences are in input pixel space.",
                           "# The Center of the first pixel is (0,0). It has corners at",
                           "# at (-0.5,-0.5) and (0.5,0.5)."})
  {
    bytes += std::string(line) + "\n";
  }
  AppendBlock(bytes, "PixelCorrespodences", *samples);
  bytes += "\n";
  return WriteTable("PixelLocationsForward", bytes);
}

int CreatePixelOutputLocations::Update()
{
  if (!HasArea(m_CameraRec))
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS,
                           "The pixel location tables need the screen rectangle");
  }
  if (!m_Display)
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS, "The pixel location tables need the display");
  }
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    ProjectorCalibrationData const *data = m_ProjectorCalibrationData[i];
    TriangleMesh const *mesh = data ? data->GetInputSpaceMesh() : nullptr;
    DataArray<Vector2> const *screen =
        data ? data->GetDeprecatedCameraSpaceCorrespondences() : nullptr;
    if (!mesh || !screen || static_cast<int>(screen->GetNumElements()) < mesh->GetNumPoints())
    {
      return gridwarps::Fail(KVX_INVALID_PARAMETERS,
                             "Projector " + std::to_string(i) +
                                 " has no screen points for the pixel location tables");
    }
  }
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    int const W = right - left;
    int const H = bottom - top;
    if (W < 2 || H < 2)
    {
      return gridwarps::Fail(KVX_INVALID_PARAMETERS,
                             "Projector " + std::to_string(i) + " has no monitor to tabulate");
    }
    if (m_DoForward)
    {
      if (int const err = Forward(i, W, H))
      {
        return err;
      }
    }
    if (m_DoReverse)
    {
      if (int const err = Reverse(i, left, top, W, H))
      {
        return err;
      }
    }
  }
  return KVX_SUCCESS;
}

void CreatePixelOutputLocations::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "CameraRec: " << m_CameraRec << "\n";
  os << indent << "DiagonalChoice: " << m_DiagonalChoice << "\n";
  os << indent << "XMeshSample: " << m_XMeshSample << "\n";
  os << indent << "YMeshSample: " << m_YMeshSample << "\n";
  os << indent << "WriteMainMesh: " << m_WriteMainMesh << "\n";
  os << indent << "DoForward: " << m_DoForward << "\n";
  os << indent << "DoReverse: " << m_DoReverse << "\n";
}
} // namespace kvx
