#include "kvxGridWarpBlendMasks.h"

#include "kvxConnectivityGraphMxN.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxDebugDraw.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxGridWarpText.h"
#include "kvxImageWriter.h"
#include "kvxInterpolateTriLinear.h"
#include "kvxMeshInterpolateImage.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"
#include "kvxWindowsBitmapWriter.h"

#include <algorithm>
#include <cstdint>

namespace kvx
{
namespace
{
using Mask = Data2D<unsigned char, 1>;

// A new picture of the size, every pixel `value`; null when it cannot be had.
SmartPointer<Mask> Uniform(int const &width, int const &height, unsigned char const &value)
{
  auto image = MakeNew<Mask>();
  image->SetWidth(width);
  image->SetHeight(height);
  if (image->Allocate() != KVX_SUCCESS)
  {
    return SmartPointer<Mask>();
  }
  std::fill_n(image->GetDataPointer(), static_cast<size_t>(width) * static_cast<size_t>(height),
              value);
  return image;
}

// A pixel position of the full window at blend resolution (integer
// arithmetic, truncated, as the masks have always been cut).
int Scaled(int const &value, int const &blend, int const &signal)
{
  return static_cast<int>(static_cast<int64_t>(value) * blend / signal);
}
} // namespace

int GridWarpBlendMasks::GetTextureSize(CreateWarpingRepresentation const &writer,
                                       int const &useOverlap, int &width, int &height)
{
  if (useOverlap)
  {
    ConnectivityGraphMxN const *graph = writer.GetConnectivityGraph();
    int signalWidth = 0, signalHeight = 0, overlapX = 0, overlapY = 0;
    writer.GetDisplaySignalResolutionAndOverlap(signalWidth, signalHeight, overlapX, overlapY);
    if (!graph || signalWidth <= 0 || signalHeight <= 0)
    {
      return gridwarps::Fail(
          KVX_INVALID_PARAMETERS,
          "The graphics card's overlap needs the connectivity graph and the display "
          "signal resolution");
    }
    int const columns = graph->GetNumMonitorPerRow();
    int const rows = graph->GetNumMonitorPerColumn();
    width = columns * signalWidth - (columns - 1) * overlapX;
    height = rows * signalHeight - (rows - 1) * overlapY;
    return KVX_SUCCESS;
  }
  Display const *display = writer.GetDisplay();
  if (!display)
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS, "The grid warp needs the display");
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  display->GetGlobalMonitorCoordinates(0, left, top, right, bottom);
  width = right - left;
  height = bottom - top;
  return KVX_SUCCESS;
}

Data2D<unsigned char, 1> *GridWarpBlendMasks::Dilate(Data2D<unsigned char, 1> const &image)
{
  int const width = image.GetWidth();
  int const height = image.GetHeight();
  Mask *out = Mask::New();
  if (!out)
  {
    return nullptr;
  }
  out->SetWidth(width);
  out->SetHeight(height);
  if (out->Allocate() != KVX_SUCCESS)
  {
    out->Release();
    return nullptr;
  }
  size_t const count = static_cast<size_t>(width) * static_cast<size_t>(height);
  unsigned char const *in = image.GetDataPointer();
  unsigned char *to = out->GetDataPointer();
  std::copy_n(in, count, to);
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      unsigned char const v = in[static_cast<size_t>(y) * width + x];
      if (v == 0)
      {
        continue;
      }
      for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
      {
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx)
        {
          size_t const k = static_cast<size_t>(ny) * width + nx;
          if (in[k] == 0)
          {
            to[k] = v;
          }
        }
      }
    }
  }
  return out;
}

int GridWarpBlendMasks::Write(CreateWarpingRepresentation const &writer, TriangleMesh const &merged,
                              DataArray<Vector2> const &textureCoordinates,
                              DataArray<float> const &alphas, int const &blendWidth,
                              int const &blendHeight, int const &useOverlap,
                              std::string const &stem)
{
  int tw = 0, th = 0;
  if (int const err = GetTextureSize(writer, useOverlap, tw, th))
  {
    return err;
  }
  Display const *display = writer.GetDisplay();
  int signalWidth = 0, signalHeight = 0, overlapX = 0, overlapY = 0;
  writer.GetDisplaySignalResolutionAndOverlap(signalWidth, signalHeight, overlapX, overlapY);
  if (!display || signalWidth <= 0 || signalHeight <= 0 || blendWidth <= 0 || blendHeight <= 0)
  {
    return gridwarps::Fail(
        KVX_INVALID_PARAMETERS,
        "The blend masks need the display, its signal resolution and a blend size");
  }
  int const P = merged.GetNumPoints();
  if (static_cast<int>(textureCoordinates.GetNumElements()) < P ||
      static_cast<int>(alphas.GetNumElements()) < P)
  {
    return gridwarps::Fail(
        KVX_INVALID_PARAMETERS,
        "The blend masks need a texture coordinate and an alpha per merged point");
  }
  int fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  display->GetFullWindowSize(fx0, fy0, fx1, fy1);
  double const sx = double(blendWidth) / double(signalWidth);
  double const sy = double(blendHeight) / double(signalHeight);
  int const width = Scaled(fx1 - fx0, blendWidth, signalWidth);
  int const height = Scaled(fy1 - fy0, blendHeight, signalHeight);
  if (width <= 0 || height <= 0)
  {
    return gridwarps::Fail(KVX_INVALID_PARAMETERS,
                           "The display's full window is empty at blend resolution");
  }
  auto source = Uniform(width, height, 255);
  auto texture = MakeNew<DataArray<Vector2>>();
  auto scaled = MakeNew<TriangleMesh>();
  texture->SetNumElements(static_cast<unsigned>(P));
  if (!source || !texture || !scaled || texture->Allocate() != KVX_SUCCESS)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (int k = 0; k < P; ++k)
  {
    Vector2 const &uv = textureCoordinates[static_cast<size_t>(k)];
    (*texture)[static_cast<size_t>(k)] = Vector2(static_cast<float>(tw * double(uv.Getx()) - 0.5),
                                                 static_cast<float>(th * double(uv.Gety()) - 0.5));
  }
  // Input positions in mask pixels; a full window that does not begin at
  // (0, 0) is moved there first, so that the cut-outs below line up.
  scaled->Copy(&merged);
  for (int k = 0; k < P; ++k)
  {
    Vector2 &p = scaled->SetPoint(k);
    if (!p.IsInitialized())
    {
      continue;
    }
    p = Vector2(static_cast<float>(sx * (double(p.Getx()) - fx0 + 0.5) - 0.5),
                static_cast<float>(sy * (double(p.Gety()) - fy0 + 0.5) - 0.5));
  }
  auto render = MakeNew<MeshInterpolateImage<Mask, Mask, InterpolateTriLinear<Mask>>>();
  render->SetInput(source);
  if (render->SetOutputImageSize(width, height) != KVX_SUCCESS)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  render->SetTriMesh(scaled);
  render->SetCorrespondences(texture);
  render->SetAlpha(const_cast<DataArray<float> *>(&alphas));
  render->SetTolerance(0.01f);
  render->SetClearOutput(1);
  render->Update();
  Mask const *rendered = render->GetOutput();

  std::string const directory = DirectoryInitializer::GetCalibrationDirectoryName();
  int const count = writer.GetNumInputTriangleMesh();
  for (int i = 0; i < count; ++i)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    int const x0 = std::clamp(Scaled(left - fx0, blendWidth, signalWidth), 0, width);
    int const y0 = std::clamp(Scaled(top - fy0, blendHeight, signalHeight), 0, height);
    int const x1 = std::clamp(Scaled(right - fx0, blendWidth, signalWidth), x0, width);
    int const y1 = std::clamp(Scaled(bottom - fy0, blendHeight, signalHeight), y0, height);
    auto mask = SmartPointer<Mask>::Take(rendered->Crop(x0, y0, x1, y1));
    for (int pass = 0; pass < 5 && mask; ++pass)
    {
      mask = SmartPointer<Mask>::Take(Dilate(*mask));
    }
    if (!mask)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    WindowsBitmapWriter::WriteMonochrome((directory + stem + std::to_string(i) + ".bmp").c_str(),
                                         mask.Get());
  }
  auto white = Uniform(blendWidth, blendHeight, 255);
  if (!white)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  WindowsBitmapWriter::WriteMonochrome((directory + "white.bmp").c_str(), white.Get());
  return KVX_SUCCESS;
}

void GridWarpBlendMasks::WriteGridPicture(char const *path, int const &width, int const &height,
                                          unsigned char const &background,
                                          unsigned char const &colour, RectilinearGrid const &grid,
                                          DataArray<Vector2> const &points, int const &offsetX,
                                          int const &offsetY)
{
  auto image = Uniform(width, height, background);
  if (!image || static_cast<int>(points.GetNumElements()) < grid.GetNumPoints())
  {
    kvxErrorMacro(<< "Unable to draw the grid picture " << (path ? path : ""));
    return;
  }
  DebugDraw::Draw(image.Get(), colour, grid, points, offsetX, offsetY);
  ImageWriter::Write(path, image.Get());
}
} // namespace kvx
