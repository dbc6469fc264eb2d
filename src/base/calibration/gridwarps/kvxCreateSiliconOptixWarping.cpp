#include "kvxCreateSiliconOptixWarping.h"

#include "kvxClassInitializer.h"
#include "kvxCreateSiliconOptixWhiteHorseWarping.h"
#include "kvxCreateVYRKXSiliconOptixWarping.h"
#include "kvxErrorCode.h"
#include "kvxFrustumTransform.h"
#include "kvxGridWarpSampling.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <vector>

namespace kvx
{
namespace
{
using Sampler = CreateVYRKXSiliconOptixWarping;
} // namespace

CreateSiliconOptixWarping::CreateSiliconOptixWarping()
{
  ClassInitializer::Get("OutputSpaceNumx", m_OutputSpaceNumx, 1024, 800, 400000);
  ClassInitializer::Get("OutputSpaceNumy", m_OutputSpaceNumy, 768, 600, 300000);
  ClassInitializer::Get("InputSpaceNumx", m_InputSpaceNumx, 1024, 800, 400000);
  ClassInitializer::Get("InputSpaceNumy", m_InputSpaceNumy, 768, 600, 300000);
  ClassInitializer::Get("SampleX", m_SampleX, 33, 1, 10000);
  ClassInitializer::Get("SampleY", m_SampleY, 25, 1, 10000);
  ClassInitializer::Get("UseSiliconOptixFrustumView", m_UseSiliconOptixFrustumView, 0, 0, 1);
}

CreateSiliconOptixWarping::~CreateSiliconOptixWarping() = default;

RectilinearGrid *CreateSiliconOptixWarping::CreateRectilinearGrid(int const &originX,
                                                                  int const &originY,
                                                                  int const &columns,
                                                                  int const &rows, int const &width,
                                                                  int const &height)
{
  RectilinearGrid *grid =
      Sampler::CreateRectilinearGrid(originX, originY, columns, rows, width, height);
  if (grid)
  {
    grid->SetSpacey(static_cast<float>(height / (rows - 1)));
  }
  return grid;
}

Vector2
CreateSiliconOptixWarping::TransformOutputSpaceToFrustumView(FrustumTransform const *transform,
                                                             Vector2 const &point) const
{
  return Sampler::TransformOutputSpaceToFrustumView(transform, point, m_OutputSpaceNumx,
                                                    m_OutputSpaceNumy);
}

int CreateSiliconOptixWarping::Update()
{
  std::vector<gridwarps::SampledProjector> projectors;
  if (int const err = gridwarps::FindSampledProjectors(
          *this, m_ScreenSpaceRec, m_SampleX, m_SampleY, m_SampleXKey, m_SampleYKey, projectors))
  {
    return err;
  }
  return gridwarps::SampleEveryProjector(*this, projectors, m_Forward != 0, m_Reverse != 0,
                                         m_InputSpaceNumx, m_InputSpaceNumy, m_OutputSpaceNumx,
                                         m_OutputSpaceNumy);
}

int CreateSiliconOptixWarping::Forward(int const &projector, int const &left, int const &top,
                                       int const &width, int const &height, int const &inputWidth,
                                       int const &inputHeight, int const &outputWidth,
                                       int const &outputHeight, TriangleMesh const &inputSpaceMesh,
                                       DataArray<Vector2> const &screenPoints,
                                       Rectangle const &screenRectangle)
{
  if (int const err = Sampler::CheckSamplingInputs(projector, width, height, inputSpaceMesh,
                                                   screenPoints, screenRectangle))
  {
    return err;
  }
  double const sx = double(inputWidth) / double(width);
  double const sy = double(inputHeight) / double(height);
  bool const rescale = inputWidth != width || inputHeight != height;
  auto grid = SmartPointer<RectilinearGrid>::Take(
      CreateRectilinearGrid(0, 0, m_SampleX, m_SampleY, outputWidth, outputHeight));
  auto samples = grid
                     ? Sampler::SampleForward(*grid, inputSpaceMesh, screenPoints, screenRectangle,
                                              outputWidth, outputHeight, left, top, sx, sy, rescale)
                     : SmartPointer<DataArray<Vector2>>();
  if (!samples)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return WriteWarpingFile(GetOutputFileNumber(projector), 0, *grid, *samples, inputWidth,
                          inputHeight, outputWidth, outputHeight);
}

int CreateSiliconOptixWarping::Reverse(int const &projector, int const &left, int const &top,
                                       int const &width, int const &height, int const &inputWidth,
                                       int const &inputHeight, int const &outputWidth,
                                       int const &outputHeight, TriangleMesh const &inputSpaceMesh,
                                       DataArray<Vector2> const &screenPoints,
                                       Rectangle const &screenRectangle)
{
  if (int const err = Sampler::CheckSamplingInputs(projector, width, height, inputSpaceMesh,
                                                   screenPoints, screenRectangle))
  {
    return err;
  }
  double const sx = double(inputWidth) / double(width);
  double const sy = double(inputHeight) / double(height);
  bool const rescale = inputWidth != width || inputHeight != height;
  auto grid = SmartPointer<RectilinearGrid>::Take(
      CreateRectilinearGrid(static_cast<int>(sx * left + 0.5), static_cast<int>(sy * top + 0.5),
                            m_SampleX, m_SampleY, inputWidth, inputHeight));
  auto samples = grid ? Sampler::SampleReverse(*grid, inputSpaceMesh, screenPoints, screenRectangle,
                                               outputWidth, outputHeight, sx, sy, rescale)
                      : SmartPointer<DataArray<Vector2>>();
  if (!samples)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  Sampler::SmoothSamples(grid, samples);
  if (m_UseSiliconOptixFrustumView == 1)
  {
    auto frustum = MakeNew<FrustumTransform>();
    if (int const err = FillFrustumTransform(projector, projector + 1, frustum))
    {
      return err;
    }
    if (int const err = Sampler::ApplyFrustumView(projector, frustum, *samples, m_OutputSpaceNumx,
                                                  m_OutputSpaceNumy))
    {
      return err;
    }
  }
  return WriteWarpingFile(GetOutputFileNumber(projector), 1, *grid, *samples, inputWidth,
                          inputHeight, outputWidth, outputHeight);
}

int CreateSiliconOptixWarping::WriteWarpingFile(int const &fileNumber, int const &direction,
                                                RectilinearGrid const &grid,
                                                DataArray<Vector2> const &points,
                                                int const &inputWidth, int const &inputHeight,
                                                int const &outputWidth, int const &outputHeight)
{
  using Files = CreateSiliconOptixWhiteHorseWarping;
  Files::VisualizeWarping(Files::SectionFileName(fileNumber, direction, ".tif").c_str(), grid,
                          points, direction);
  return Files::WriteWarpingFile(Files::SectionFileName(fileNumber, direction, ".txt").c_str(),
                                 direction, grid, points, inputWidth, inputHeight, outputWidth,
                                 outputHeight);
}

void CreateSiliconOptixWarping::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "ScreenSpaceRec: " << m_ScreenSpaceRec << "\n";
  os << indent << "InputSpaceNumx: " << m_InputSpaceNumx << "\n";
  os << indent << "InputSpaceNumy: " << m_InputSpaceNumy << "\n";
  os << indent << "OutputSpaceNumx: " << m_OutputSpaceNumx << "\n";
  os << indent << "OutputSpaceNumy: " << m_OutputSpaceNumy << "\n";
  os << indent << "SampleX: " << m_SampleX << "\n";
  os << indent << "SampleY: " << m_SampleY << "\n";
  os << indent << "Forward: " << m_Forward << "\n";
  os << indent << "Reverse: " << m_Reverse << "\n";
  os << indent << "UseSiliconOptixFrustumView: " << m_UseSiliconOptixFrustumView << "\n";
}
} // namespace kvx
