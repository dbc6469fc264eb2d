#include "kvxCreateBarcoWarping.h"

#include "kvxClassInitializer.h"
#include "kvxConnectivityGraphMxN.h"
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
#include <cmath>

namespace kvx
{
CreateBarcoWarping::CreateBarcoWarping()
{
  ClassInitializer::Get("UseGraphicsCardOverlap", m_UseGraphicsCardOverlap, 0, 0, 1);
}

CreateBarcoWarping::~CreateBarcoWarping() = default;

RectilinearGrid *CreateBarcoWarping::CreateRectilinearGrid(int const &x0, int const &y0,
                                                           int const &numX, int const &numY,
                                                           int const &width, int const &height)
{
  if (numX < 2 || numY < 2)
  {
    return nullptr;
  }
  RectilinearGrid *grid = RectilinearGrid::New();
  if (!grid)
  {
    return nullptr;
  }
  grid->SetOffsetx(static_cast<float>(x0 - 0.5));
  grid->SetOffsety(static_cast<float>(y0 - 0.5));
  grid->SetNumx(numX);
  grid->SetNumy(numY);
  grid->SetSpacex(static_cast<float>(double(width) / (numX - 1)));
  grid->SetSpacey(static_cast<float>(double(height) / (numY - 1)));
  return grid;
}

int CreateBarcoWarping::Update()
{
  if (m_SamplesX < 2 || m_SamplesY < 2)
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS,
                           "The Barco warp needs at least 2 samples across and down");
  }
  if (int const err = gridwarps::CheckMeshInputs(*this))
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
  if (int const mapErr = CreateWarpMaps())
  {
    return mapErr;
  }
  return CreateBlendMasks();
}

int CreateBarcoWarping::GetTextureSize(int &width, int &height) const
{
  return GridWarpBlendMasks::GetTextureSize(*this, m_UseGraphicsCardOverlap, width, height);
}

Data2D<unsigned char, 1> *
CreateBarcoWarping::DilateBlendImage(Data2D<unsigned char, 1> const *image)
{
  return image ? GridWarpBlendMasks::Dilate(*image) : nullptr;
}

int CreateBarcoWarping::CreateBlendMasks()
{
  return GridWarpBlendMasks::Write(*this, *m_MergedMesh, *m_MergedTextureCoordinates,
                                   *m_MergedAlphas, m_BlendWidth, m_BlendHeight,
                                   m_UseGraphicsCardOverlap, "BarcoBlend");
}

void CreateBarcoWarping::GetTextureOffset(int const &projector, int &x, int &y) const
{
  x = 0;
  y = 0;
  if (!m_UseGraphicsCardOverlap || !m_ConnectivityGraph)
  {
    return;
  }
  int const C = m_ConnectivityGraph->GetNumMonitorPerRow();
  int const R = m_ConnectivityGraph->GetNumMonitorPerColumn();
  if (C <= 0 || R <= 0)
  {
    return;
  }
  int const k = projector % (C * R);
  int column = k % C;
  int row = k / C;
  if (m_ConnectivityGraph->GetUseColumnMajorOrder())
  {
    column = k / R;
    row = k % R;
  }
  x = column * (m_DisplaySignalWidth - m_DisplaySignalXOverlap);
  y = row * (m_DisplaySignalHeight - m_DisplaySignalYOverlap);
}

int CreateBarcoWarping::CreateWarpMaps()
{
  int tw = 0, th = 0;
  if (int const err = GetTextureSize(tw, th))
  {
    return err;
  }
  // The texture mesh in texture pixels.
  auto texture = MakeNew<TriangleMesh>();
  texture->Copy(m_TextureMapTriMesh);
  for (int k = 0; k < texture->GetNumPoints(); ++k)
  {
    Vector2 &p = texture->SetPoint(k);
    p = Vector2(static_cast<float>(tw * double(p.Getx()) - 0.5),
                static_cast<float>(th * double(p.Gety()) - 0.5));
  }
  int method = 0;
  ClassInitializer::Get("BarcoExtrapolationMethod", method, 0, 0, 3);
  if (method == 3)
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS, "BarcoExtrapolationMethod 3 is not supported");
  }
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    int ox = 0, oy = 0;
    GetTextureOffset(i, ox, oy);
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    int const mw = right - left;
    int const mh = bottom - top;
    if (mw <= 0 || mh <= 0)
    {
      return gridwarps::Fail(KVX_INVALID_PARAMETERS,
                             "Projector " + std::to_string(i) + " has no monitor for its warp");
    }
    auto source = SmartPointer<RectilinearGrid>::Take(
        CreateRectilinearGrid(ox, oy, m_SamplesX, m_SamplesY, mw, mh));
    auto points = MakeNew<DataArray<Vector2>>();
    points->SetNumElements(static_cast<unsigned>(m_SamplesX * m_SamplesY));
    if (!source || points->Allocate() != KVX_SUCCESS)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    points->Fill(Vector2());
    RectilinearGridIntersectTriangleMesh::Intersect(
        *source, *texture, m_InputSpaceCorrespondences[i]->GetDataPointer(),
        points->GetDataPointer(), 0.05f);
    bool const rescale = m_BlendWidth != mw || m_BlendHeight != mh;
    double const sx = double(m_BlendWidth) / mw;
    double const sy = double(m_BlendHeight) / mh;
    for (unsigned k = 0; k < points->GetNumElements(); ++k)
    {
      Vector2 &p = (*points)[k];
      if (!p.IsInitialized())
      {
        continue;
      }
      p = Vector2(p.Getx() - float(left), p.Gety() - float(top));
      if (rescale)
      {
        p = Vector2(static_cast<float>(sx * (p.Getx() + 0.5) - 0.5),
                    static_cast<float>(sy * (p.Gety() + 0.5) - 0.5));
      }
    }
    auto output = SmartPointer<RectilinearGrid>::Take(
        CreateRectilinearGrid(0, 0, m_SamplesX, m_SamplesY, m_BlendWidth, m_BlendHeight));
    if (!output)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    if (method == 0)
    {
      InterpolateExtraCorrespondences::DoAllInterpolation(*output, *points);
    }
    else if (int const err = gridwarps::SmoothUnsetNodes(output, points, method))
    {
      return err;
    }
    if (int const err = WriteWarpingFile(GetOutputFileNumber(i), 0, *output, *points, m_BlendWidth,
                                         m_BlendHeight, m_OutputWidth, m_OutputHeight))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int CreateBarcoWarping::WriteWarpingFile(int const &number, int const &direction,
                                         RectilinearGrid const &grid,
                                         DataArray<Vector2> const &points, int const &blendWidth,
                                         int const &blendHeight, int const &outputWidth,
                                         int const &outputHeight)
{
  std::string const stem = std::string(DirectoryInitializer::GetCalibrationDirectoryName()) +
                           "Barco" + (direction ? "-reverse" : "-forward") + std::to_string(number);
  VisualizeWarping((stem + ".bmp").c_str(), grid, points, direction);
  return WriteBarcoWarpingFile((stem + ".txt").c_str(), direction, grid, points, blendWidth,
                               blendHeight, outputWidth, outputHeight);
}

void CreateBarcoWarping::VisualizeWarping(char const *path, RectilinearGrid const &grid,
                                          DataArray<Vector2> const &points,
                                          int const & /*direction*/)
{
  GridWarpBlendMasks::WriteGridPicture(path, 1400, 1050, 0, 255, grid, points, 0, 0);
}

int CreateBarcoWarping::Delta(float const &position, float const &node)
{
  // The difference in single precision, the scaling in double.
  float const difference = position - node;
  double const v = std::floor(32.0 * double(difference) + 0.5);
  if (!(v >= -32768.0))
  {
    return std::isnan(v) ? 0 : -32768;
  }
  return v > 32767.0 ? 32767 : static_cast<int>(v);
}

int CreateBarcoWarping::WriteBarcoWarpingFile(
    char const *path, int const & /*direction*/, RectilinearGrid const &grid,
    DataArray<Vector2> const &points, int const & /*blendWidth*/, int const & /*blendHeight*/,
    int const & /*outputWidth*/, int const & /*outputHeight*/)
{
  int const numX = grid.GetNumx();
  int const numY = grid.GetNumy();
  if (static_cast<int>(points.GetNumElements()) < numX * numY)
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS, "The Barco warp has fewer points than nodes");
  }
  std::string text = "# Barco warp file.\n\n";
  for (int axis = 0; axis < 2; ++axis)
  {
    text += axis == 0 ? "# x deltas\n" : "# y deltas\n";
    for (int r = 0; r < numY; ++r)
    {
      for (int c = 0; c < numX; ++c)
      {
        Vector2 const &p = points[static_cast<size_t>(r) * numX + c];
        float const node = axis == 0 ? static_cast<float>(c) * grid.GetSpacex() + grid.GetOffsetx()
                                     : static_cast<float>(r) * grid.GetSpacey() + grid.GetOffsety();
        text += " " + std::to_string(Delta(axis == 0 ? p.Getx() : p.Gety(), node));
      }
      text += "\n";
    }
  }
  if (!path || !gridwarps::ReplaceFile(path, text))
  {
    kvxErrorMacro(<< "Unable to write the Barco warp file " << (path ? path : ""));
    return KVX_FILE_NOT_FOUND;
  }
  return KVX_SUCCESS;
}

void CreateBarcoWarping::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
