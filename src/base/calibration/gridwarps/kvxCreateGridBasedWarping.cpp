#include "kvxCreateGridBasedWarping.h"

#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxGridWarpBlendMasks.h"
#include "kvxGridWarpSampling.h"
#include "kvxGridWarpText.h"
#include "kvxInterpolateExtraCorrespondences.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxTriangleMesh.h"

#include <algorithm>

#include <cstdint>

namespace kvx
{
namespace
{
int CountUnset(DataArray<Vector2> const &points)
{
  int unset = 0;
  for (unsigned i = 0; i < points.GetNumElements(); ++i)
  {
    unset += points[i].IsInitialized() ? 0 : 1;
  }
  return unset;
}
} // namespace

CreateGridBasedWarping::CreateGridBasedWarping()
{
  ClassInitializer::Get("UseGraphicsCardOverlap", m_UseGraphicsCardOverlap, 0, 0, 1);
}

CreateGridBasedWarping::~CreateGridBasedWarping() = default;

RectilinearGrid *CreateGridBasedWarping::CreateRectilinearGrid(float const &x0, float const &y0,
                                                               int const &numX, int const &numY,
                                                               float const &width,
                                                               float const &height)
{
  // One node across or down has no spacing.
  if (numX < 2 || numY < 2)
  {
    return nullptr;
  }
  RectilinearGrid *grid = RectilinearGrid::New();
  if (!grid)
  {
    return nullptr;
  }
  grid->SetOffsetx(x0);
  grid->SetOffsety(y0);
  grid->SetNumx(numX);
  grid->SetNumy(numY);
  grid->SetSpacex(width / static_cast<float>(numX - 1));
  grid->SetSpacey(height / static_cast<float>(numY - 1));
  return grid;
}

int CreateGridBasedWarping::CheckInputs() const
{
  if (m_SamplesX < 2 || m_SamplesY < 2)
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS,
                           "The grid warp needs at least 2 samples: " +
                               (m_SamplesX < 2
                                    ? m_SamplesXName + " is " + std::to_string(m_SamplesX)
                                    : m_SamplesYName + " is " + std::to_string(m_SamplesY)));
  }
  return gridwarps::CheckMeshInputs(*this);
}

int CreateGridBasedWarping::Update()
{
  if (int const err = CheckInputs())
  {
    return err;
  }
  int points = 0, triangles = 0;
  FindNumElements(points, triangles);
  TriangleMesh *mesh = nullptr;
  DataArray<float> *alphas = nullptr;
  DataArray<Vector2> *uv = nullptr;
  int const err = CreateTriangleMesh(mesh, alphas, uv, triangles, points);
  m_MergedMesh = SmartPointer<TriangleMesh>::Take(mesh);
  m_MergedAlphas = SmartPointer<DataArray<float>>::Take(alphas);
  m_MergedTextureCoordinates = SmartPointer<DataArray<Vector2>>::Take(uv);
  if (err)
  {
    return err;
  }
  if (int const mapErr = CreateReverseWarpMaps())
  {
    return mapErr;
  }
  return CreateBlendMasks();
}

int CreateGridBasedWarping::GetTextureSize(int &width, int &height) const
{
  return GridWarpBlendMasks::GetTextureSize(*this, m_UseGraphicsCardOverlap, width, height);
}

bool CreateGridBasedWarping::CheckForUnitializedPoints(DataArray<Vector2> const *points)
{
  return !points || CountUnset(*points) == 0;
}

int CreateGridBasedWarping::ExtrapolateCorrespondencesIfNecessary(RectilinearGrid *const grid,
                                                                  DataArray<Vector2> *points) const
{
  int method = 0;
  ClassInitializer::Get("GridExtrapolationMethod", method, 0, 0, 2);
  if (method == 0)
  {
    // Each pass reaches at least one more node while any can be reached;
    // a grid that no triangle touches can never be filled.
    int const bound = grid->GetNumx() * grid->GetNumy();
    int unset = CountUnset(*points);
    for (int pass = 0; unset > 0; ++pass)
    {
      InterpolateExtraCorrespondences::DoInterpolation(*grid, *points);
      int const left = CountUnset(*points);
      if (left == unset || pass + 1 >= bound)
      {
        return gridwarps::Fail(KVX_ITERATIONS_EXCEEDED_LIMIT,
                               "The grid warp cannot fill " + std::to_string(left) +
                                   " grid nodes that no triangle reaches");
      }
      unset = left;
    }
    return KVX_SUCCESS;
  }
  return gridwarps::SmoothUnsetNodes(grid, points, method);
}

void CreateGridBasedWarping::VisualizeWarping(char const *path, RectilinearGrid const &grid,
                                              DataArray<Vector2> const &points,
                                              int const & /*direction*/) const
{
  auto scaled = MakeNew<DataArray<Vector2>>();
  scaled->SetNumElements(points.GetNumElements());
  if (scaled->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  Vector2 const size(static_cast<float>(m_OutputWidth), static_cast<float>(m_OutputHeight));
  for (unsigned i = 0; i < points.GetNumElements(); ++i)
  {
    Vector2 const &p = points[i];
    (*scaled)[i] = Vector2(p.Getx() * size.Getx(), p.Gety() * size.Gety());
  }
  auto drawn = SmartPointer<RectilinearGrid>::Take(CreateRectilinearGrid(
      -0.5f, -0.5f, grid.GetNumx(), grid.GetNumy(), size.Getx(), size.Gety()));
  if (drawn)
  {
    // Black lines on white, with a margin of 200 pixels all round.
    GridWarpBlendMasks::WriteGridPicture(path, m_OutputWidth + 400, m_OutputHeight + 400, 255, 0,
                                         *drawn, *scaled, -200, -200);
  }
}

int CreateGridBasedWarping::WriteWarpingFile(int const &number, int const &direction,
                                             RectilinearGrid const &grid,
                                             DataArray<Vector2> const &points, int const &numX,
                                             int const &numY)
{
  std::string const stem = std::string(DirectoryInitializer::GetCalibrationDirectoryName()) +
                           m_FileNamePrefix + (direction ? "-reverse" : "-forward") +
                           std::to_string(number);
  VisualizeWarping((stem + ".bmp").c_str(), grid, points, direction);
  return WriteWarpingFile((stem + ".txt").c_str(), direction, grid, points, numX, numY);
}

int CreateGridBasedWarping::WriteWarpingFile(char const *path, int const & /*direction*/,
                                             RectilinearGrid const & /*grid*/,
                                             DataArray<Vector2> const &points, int const &numX,
                                             int const &numY)
{
  if (numX < 2 || numY < 2 || int64_t(points.GetNumElements()) < int64_t(numX) * numY)
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS, "The grid map has fewer points than nodes");
  }
  std::string text;
  for (int r = 0; r < numY; ++r)
  {
    for (int c = 0; c < numX; ++c)
    {
      Vector2 const &p = points[static_cast<size_t>(r) * numX + c];
      text += gridwarps::Fixed(double(c) / (numX - 1)) + "," +
              gridwarps::Fixed(double(r) / (numY - 1)) + "," + gridwarps::Fixed(p.Getx()) + "," +
              gridwarps::Fixed(p.Gety()) + "\n";
    }
  }
  if (!gridwarps::ReplaceFile(path, text))
  {
    kvxErrorMacro(<< "Unable to write the grid warp map " << path);
    return KVX_FILE_NOT_FOUND;
  }
  return KVX_SUCCESS;
}

int CreateGridBasedWarping::CreateReverseWarpMaps()
{
  auto working = MakeNew<TriangleMesh>();
  working->Copy(m_TextureMapTriMesh);
  int const P = working->GetNumPoints();
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    working->OverWritePoints(m_InputSpaceCorrespondences[i]->GetDataPointer());
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    double const w = right - left;
    double const h = bottom - top;
    if (w <= 0 || h <= 0)
    {
      return gridwarps::Fail(KVX_INVALID_PARAMETERS, "Projector " + std::to_string(i) +
                                                         " has no monitor for its grid warp");
    }
    // The projector's positions as fractions of its monitor.
    for (int k = 0; k < P; ++k)
    {
      Vector2 &p = working->SetPoint(k);
      if (p.IsInitialized())
      {
        p = Vector2(static_cast<float>((p.Getx() - left + 0.5) / w),
                    static_cast<float>((p.Gety() - top + 0.5) / h));
      }
    }
    auto grid = SmartPointer<RectilinearGrid>::Take(
        CreateRectilinearGrid(0.0f, 0.0f, m_SamplesX, m_SamplesY, 1.0f, 1.0f));
    auto points = MakeNew<DataArray<Vector2>>();
    points->SetNumElements(static_cast<unsigned>(m_SamplesX * m_SamplesY));
    if (!grid || points->Allocate() != KVX_SUCCESS)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    points->Fill(Vector2());
    RectilinearGridIntersectTriangleMesh::Intersect(
        *grid, *working, m_TextureMapTriMesh->GetPoints(), points->GetDataPointer(), 0.05f);
    if (int const err = ExtrapolateCorrespondencesIfNecessary(grid, points))
    {
      return err;
    }
    if (int const err =
            WriteWarpingFile(GetOutputFileNumber(i), 1, *grid, *points, m_SamplesX, m_SamplesY))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

Data2D<unsigned char, 1> *
CreateGridBasedWarping::DilateBlendImage(Data2D<unsigned char, 1> const *image)
{
  return image ? GridWarpBlendMasks::Dilate(*image) : nullptr;
}

int CreateGridBasedWarping::CreateBlendMasks()
{
  return GridWarpBlendMasks::Write(*this, *m_MergedMesh, *m_MergedTextureCoordinates,
                                   *m_MergedAlphas, m_BlendWidth, m_BlendHeight,
                                   m_UseGraphicsCardOverlap, m_FileNamePrefix + "-blend");
}

void CreateGridBasedWarping::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
