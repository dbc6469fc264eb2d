#include "kvxCreateSiliconOptixWhiteHorseWarping.h"

#include "kvxClassInitializer.h"
#include "kvxCreateVYRKXSiliconOptixWarping.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxGridWarpBlendMasks.h"
#include "kvxGridWarpSampling.h"
#include "kvxGridWarpText.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <locale>
#include <sstream>
#include <vector>

namespace kvx
{
CreateSiliconOptixWhiteHorseWarping::CreateSiliconOptixWhiteHorseWarping()
{
  ReadSettings(m_OutputSpaceNumx, m_OutputSpaceNumy, m_SampleX, m_SampleY);
  m_InputSpaceNumx = m_OutputSpaceNumx;
  m_InputSpaceNumy = m_OutputSpaceNumy;
}

CreateSiliconOptixWhiteHorseWarping::~CreateSiliconOptixWhiteHorseWarping() = default;

std::string CreateSiliconOptixWhiteHorseWarping::SectionFileName(int const &fileNumber,
                                                                 int const &direction,
                                                                 char const *extension,
                                                                 char const *name)
{
  return std::string(DirectoryInitializer::GetBinaryDirectoryName()) + "../HKT/" + name +
         (direction ? "-reverse" : "-forward") + std::to_string(fileNumber) + extension;
}

int CreateSiliconOptixWhiteHorseWarping::Update()
{
  std::vector<gridwarps::SampledProjector> projectors;
  if (int const err =
          gridwarps::FindSampledProjectors(*this, m_ScreenSpaceRec, m_SampleX, m_SampleY,
                                           "WhiteHorse_SampleX", "WhiteHorse_SampleY", projectors))
  {
    return err;
  }
  return gridwarps::SampleEveryProjector(*this, projectors, true, true, m_InputSpaceNumx,
                                         m_InputSpaceNumy, m_OutputSpaceNumx, m_OutputSpaceNumy);
}

int CreateSiliconOptixWhiteHorseWarping::Forward(
    int const &projector, int const &left, int const &top, int const &width, int const &height,
    int const &inputWidth, int const &inputHeight, int const &outputWidth, int const &outputHeight,
    TriangleMesh const &inputSpaceMesh, DataArray<Vector2> const &screenPoints,
    Rectangle const &screenRectangle)
{
  using Sampler = CreateVYRKXSiliconOptixWarping;
  if (int const err = Sampler::CheckSamplingInputs(projector, width, height, inputSpaceMesh,
                                                   screenPoints, screenRectangle))
  {
    return err;
  }
  auto grid = SmartPointer<RectilinearGrid>::Take(
      Sampler::CreateRectilinearGrid(0, 0, m_SampleX, m_SampleY, outputWidth, outputHeight));
  // This warper takes the monitor's own pixels: no rescaling.
  auto samples = grid
                     ? Sampler::SampleForward(*grid, inputSpaceMesh, screenPoints, screenRectangle,
                                              outputWidth, outputHeight, left, top, 1.0, 1.0, false)
                     : SmartPointer<DataArray<Vector2>>();
  if (!samples)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return WriteWarpingFile(GetOutputFileNumber(projector), 0, *grid, *samples, inputWidth,
                          inputHeight, outputWidth, outputHeight);
}

int CreateSiliconOptixWhiteHorseWarping::Reverse(
    int const &projector, int const &left, int const &top, int const &width, int const &height,
    int const &inputWidth, int const &inputHeight, int const &outputWidth, int const &outputHeight,
    TriangleMesh const &inputSpaceMesh, DataArray<Vector2> const &screenPoints,
    Rectangle const &screenRectangle)
{
  using Sampler = CreateVYRKXSiliconOptixWarping;
  if (int const err = Sampler::CheckSamplingInputs(projector, width, height, inputSpaceMesh,
                                                   screenPoints, screenRectangle))
  {
    return err;
  }
  double const sx = double(inputWidth) / double(width);
  double const sy = double(inputHeight) / double(height);
  bool const rescale = inputWidth != width || inputHeight != height;
  auto grid = SmartPointer<RectilinearGrid>::Take(Sampler::CreateRectilinearGrid(
      static_cast<int>(sx * left + 0.5), static_cast<int>(sy * top + 0.5), m_SampleX, m_SampleY,
      inputWidth, inputHeight));
  auto samples = grid ? Sampler::SampleReverse(*grid, inputSpaceMesh, screenPoints, screenRectangle,
                                               outputWidth, outputHeight, sx, sy, rescale)
                      : SmartPointer<DataArray<Vector2>>();
  if (!samples)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return WriteWarpingFile(GetOutputFileNumber(projector), 1, *grid, *samples, inputWidth,
                          inputHeight, outputWidth, outputHeight);
}

int CreateSiliconOptixWhiteHorseWarping::WriteWarpingFile(
    int const &fileNumber, int const &direction, RectilinearGrid const &grid,
    DataArray<Vector2> const &points, int const &inputWidth, int const &inputHeight,
    int const &outputWidth, int const &outputHeight)
{
  VisualizeWarping(SectionFileName(fileNumber, direction, ".bmp").c_str(), grid, points, direction);
  return WriteWarpingFile(SectionFileName(fileNumber, direction, ".txt").c_str(), direction, grid,
                          points, inputWidth, inputHeight, outputWidth, outputHeight);
}

int CreateSiliconOptixWhiteHorseWarping::WriteWarpingFile(
    char const *path, int const &direction, RectilinearGrid const &grid,
    DataArray<Vector2> const &points, int const &inputWidth, int const &inputHeight,
    int const &outputWidth, int const &outputHeight)
{
  std::string text;
  // Rows before columns, unlike the result file.
  for (int v : {direction, grid.GetNumy(), grid.GetNumx(), inputWidth, inputHeight, outputWidth,
                outputHeight, 1, 1, 1, 1})
  {
    text += std::to_string(v) + "\n";
  }
  int const n = grid.GetNumPoints();
  for (int i = 0; i < n && i < static_cast<int>(points.GetNumElements()); ++i)
  {
    text += gridwarps::General(points[i].Getx(), 8) + " " +
            gridwarps::General(points[i].Gety(), 8) + "\n";
  }
  if (!path || !gridwarps::ReplaceFile(path, text))
  {
    kvxErrorMacro(<< "Unable to write the grid file " << (path ? path : ""));
    return KVX_FILE_NOT_FOUND;
  }
  return KVX_SUCCESS;
}

int CreateSiliconOptixWhiteHorseWarping::ReadWarpingFile(char const *path, int &direction,
                                                         RectilinearGrid *grid,
                                                         DataArray<Vector2> *points,
                                                         int &inputWidth, int &inputHeight,
                                                         int &outputWidth, int &outputHeight)
{
  std::ifstream in(path ? path : "");
  if (!in)
  {
    kvxErrorMacro(<< "Unable to open the grid file " << (path ? path : ""));
    return KVX_FAILURE;
  }
  in.imbue(std::locale::classic());
  int header[11] = {};
  for (int &v : header)
  {
    if (!(in >> v))
    {
      kvxErrorMacro(<< "The grid file " << path << " has no complete header");
      return KVX_FAILURE;
    }
  }
  int const rows = header[1];
  int const columns = header[2];
  // The spacings divide by the counts less one; the points are only taken
  // as far as the file really holds them.
  if (rows < 2 || columns < 2 || int64_t(rows) * columns > std::numeric_limits<int>::max() / 2)
  {
    kvxErrorMacro(<< "The grid file " << path << " claims " << columns << " x " << rows
                  << " points");
    return KVX_FAILURE;
  }
  size_t const count = static_cast<size_t>(rows) * static_cast<size_t>(columns);
  std::vector<Vector2> read;
  for (size_t k = 0; k < count; ++k)
  {
    float x = 0.0f, y = 0.0f;
    if (!(in >> x >> y))
    {
      kvxErrorMacro(<< "The grid file " << path << " holds " << k << " of its " << count
                    << " points");
      return KVX_FAILURE;
    }
    read.emplace_back(x, y);
  }
  if (points)
  {
    points->SetNumElements(static_cast<unsigned>(count));
    if (points->Allocate() != KVX_SUCCESS)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    std::copy(read.begin(), read.end(), points->GetDataPointer());
  }
  direction = header[0];
  inputWidth = header[3];
  inputHeight = header[4];
  outputWidth = header[5];
  outputHeight = header[6];
  if (grid)
  {
    grid->SetOffsetx(0.0f);
    grid->SetOffsety(0.0f);
    grid->SetNumx(columns);
    grid->SetNumy(rows);
    grid->SetSpacex(static_cast<float>(inputWidth / (columns - 1)));
    grid->SetSpacey(static_cast<float>(inputHeight / (rows - 1)));
  }
  return KVX_SUCCESS;
}

void CreateSiliconOptixWhiteHorseWarping::VisualizeWarping(char const *path,
                                                           RectilinearGrid const &grid,
                                                           DataArray<Vector2> const &points,
                                                           int const & /*direction*/)
{
  // Black lines on white.
  GridWarpBlendMasks::WriteGridPicture(path, 1400, 1050, 255, 0, grid, points, 0, 0);
}

void CreateSiliconOptixWhiteHorseWarping::ReadSettings(int &outputWidth, int &outputHeight,
                                                       int &samplesX, int &samplesY)
{
  ClassInitializer::Get("WhiteHorse_OutputSpaceNumx", outputWidth, 1024, 640, 2048);
  ClassInitializer::Get("WhiteHorse_OutputSpaceNumy", outputHeight, 768, 480, 1536);
  ClassInitializer::Get("WhiteHorse_SampleX", samplesX, 33, 1, 1000);
  ClassInitializer::Get("WhiteHorse_SampleY", samplesY, 25, 1, 1000);
}

void CreateSiliconOptixWhiteHorseWarping::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "ScreenSpaceRec: " << m_ScreenSpaceRec << "\n";
  os << indent << "InputSpaceNumx: " << m_InputSpaceNumx << "\n";
  os << indent << "InputSpaceNumy: " << m_InputSpaceNumy << "\n";
  os << indent << "OutputSpaceNumx: " << m_OutputSpaceNumx << "\n";
  os << indent << "OutputSpaceNumy: " << m_OutputSpaceNumy << "\n";
  os << indent << "SampleX: " << m_SampleX << "\n";
  os << indent << "SampleY: " << m_SampleY << "\n";
}

int CreateSiliconOptixWhiteHorseWarping::TestForwardReverse()
{
  std::string const temp = DirectoryInitializer::GetTempDirectoryName();
  auto forwardGrid = MakeNew<RectilinearGrid>();
  auto reverseGrid = MakeNew<RectilinearGrid>();
  auto forward = MakeNew<DataArray<Vector2>>();
  auto reverse = MakeNew<DataArray<Vector2>>();
  int direction = 0, iw = 0, ih = 0, ow = 0, oh = 0;
  if (ReadWarpingFile((temp + "siliconoptix-forward0.txt").c_str(), direction, forwardGrid.Get(),
                      forward.Get(), iw, ih, ow, oh) ||
      ReadWarpingFile((temp + "siliconoptix-reverse0.txt").c_str(), direction, reverseGrid.Get(),
                      reverse.Get(), iw, ih, ow, oh))
  {
    return KVX_FAILURE;
  }
  DoComparison(*forwardGrid, *forward, *reverseGrid, *reverse);
  return KVX_SUCCESS;
}

float CreateSiliconOptixWhiteHorseWarping::DoComparison(RectilinearGrid const &forwardGrid,
                                                        DataArray<Vector2> const &forward,
                                                        RectilinearGrid const &reverseGrid,
                                                        DataArray<Vector2> const &reverse)
{
  int const nx = reverseGrid.GetNumx();
  int const ny = reverseGrid.GetNumy();
  float worst = -1.0f;
  if (nx < 2 || ny < 2 || reverse.GetNumElements() < unsigned(nx * ny))
  {
    kvxErrorMacro(<< "The reverse grid has no cells to compare with");
    return worst;
  }
  // f inside the triangle (a, b, c) of reverse grid nodes: the barycentric
  // blend of their reverse points.
  auto inTriangle = [&](Vector2 const &f, int a, int b, int c, Vector2 &back)
  {
    auto node = [&](int k)
    { return Vector2(reverseGrid.GetPointx(k % nx), reverseGrid.GetPointy(k / nx)); };
    Vector2 const pa = node(a), pb = node(b), pc = node(c);
    double const d = double(pb.Getx() - pa.Getx()) * (pc.Gety() - pa.Gety()) -
                     double(pc.Getx() - pa.Getx()) * (pb.Gety() - pa.Gety());
    if (d == 0.0)
    {
      return false;
    }
    double const wb = (double(f.Getx() - pa.Getx()) * (pc.Gety() - pa.Gety()) -
                       double(pc.Getx() - pa.Getx()) * (f.Gety() - pa.Gety())) /
                      d;
    double const wc = (double(pb.Getx() - pa.Getx()) * (f.Gety() - pa.Gety()) -
                       double(f.Getx() - pa.Getx()) * (pb.Gety() - pa.Gety())) /
                      d;
    double const wa = 1.0 - wb - wc;
    double const eps = 1e-6;
    if (wa < -eps || wb < -eps || wc < -eps)
    {
      return false;
    }
    Vector2 const &ra = reverse[size_t(a)], &rb = reverse[size_t(b)], &rc = reverse[size_t(c)];
    back = Vector2(float(wa * ra.Getx() + wb * rb.Getx() + wc * rc.Getx()),
                   float(wa * ra.Gety() + wb * rb.Gety() + wc * rc.Gety()));
    return true;
  };
  for (int j = 0; j < forwardGrid.GetNumy(); ++j)
  {
    for (int i = 0; i < forwardGrid.GetNumx(); ++i)
    {
      size_t const k = size_t(j) * size_t(forwardGrid.GetNumx()) + size_t(i);
      if (k >= forward.GetNumElements())
      {
        break;
      }
      Vector2 const g(forwardGrid.GetPointx(i), forwardGrid.GetPointy(j));
      Vector2 const &f = forward[k];
      kvxMessageMacro(<< "Texture Input: " << g.Getx() << " " << g.Gety());
      // The cell of the reverse grid that holds f, clamped to the last one.
      int const ci = std::clamp(
          int(std::floor((f.Getx() - reverseGrid.GetOffsetx()) / reverseGrid.GetSpacex())), 0,
          nx - 2);
      int const cj = std::clamp(
          int(std::floor((f.Gety() - reverseGrid.GetOffsety()) / reverseGrid.GetSpacey())), 0,
          ny - 2);
      int const n0 = cj * nx + ci;
      Vector2 back;
      if (inTriangle(f, n0, n0 + 1, n0 + nx + 1, back) ||
          inTriangle(f, n0, n0 + nx + 1, n0 + nx, back))
      {
        kvxMessageMacro(<< "Texture For/Res: " << f.Getx() << " " << f.Gety() << " " << back.Getx()
                        << " " << back.Gety());
        float const dx = back.Getx() - g.Getx(), dy = back.Gety() - g.Gety();
        worst = std::max(worst, std::sqrt(dx * dx + dy * dy));
      }
      else
      {
        kvxMessageMacro(<< "Texture For/Res: " << f.Getx() << " " << f.Gety() << " outside");
      }
    }
  }
  return worst;
}
} // namespace kvx
