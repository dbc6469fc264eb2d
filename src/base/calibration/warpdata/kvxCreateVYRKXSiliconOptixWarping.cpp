#include "kvxCreateVYRKXSiliconOptixWarping.h"

#include "kvxBilinearCellFit.h"
#include "kvxCaveParameters.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFrustumTransform.h"
#include "kvxIOBase.h"
#include "kvxInterpolateExtraCorrespondences.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRectilinearGridIntersectTriangleMesh.h"
#include "kvxRegistry.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxSmoothCorrespondencesPolynomial.h"
#include "kvxTriangleMesh.h"
#include "kvxWideText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

namespace kvx
{
namespace
{
constexpr double RadiansToDegrees = 57.29577951308232;

// "%.8g" with "." as the decimal point, whatever the process locale.
void AppendNumber(std::string &line, float const &value)
{
  char buffer[64];
  auto const result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                    std::chars_format::general, 8);
  line.append(buffer, result.ptr);
}

// Rounding as the file's origin wants it: add a half, drop the fraction.
int RoundHalfUp(double const &v)
{
  return static_cast<int>(v + 0.5);
}

// Appends the text to the file; false when it cannot be opened or written.
bool AppendToFile(std::string const &path, std::string const &text, char const *mode)
{
  std::FILE *file = std::fopen(path.c_str(), mode);
  if (!file)
  {
    return false;
  }
  bool const written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// Screen space to output space: the rectangle scaled to the output size.
struct ScreenToOutput
{
  double minX, minY, scaleX, scaleY;
  ScreenToOutput(Rectangle const &r, int const &outputWidth, int const &outputHeight)
      : minX(r.GetMinX()), minY(r.GetMinY()),
        scaleX(double(outputWidth) / (double(r.GetMaxX()) - double(r.GetMinX()))),
        scaleY(double(outputHeight) / (double(r.GetMaxY()) - double(r.GetMinY())))
  {
  }
  Vector2 operator()(Vector2 const &p) const
  {
    return Vector2(static_cast<float>((p.Getx() - minX) * scaleX),
                   static_cast<float>((p.Gety() - minY) * scaleY));
  }
};

// Flat and cylindrical screens keep their screen space in camera 0's
// (corrected) pixels; on the other shapes only the fusion into screen space
// gives the points screen positions.
bool CameraSpaceServesAsScreenSpace(ScreenRegion const *region)
{
  if (!region)
  {
    return true;
  }
  switch (region->GetScreenType())
  {
  case ScreenRegion::Flat:
  case ScreenRegion::ArticulatedFlat:
  case ScreenRegion::Cylinder:
    return true;
  default:
    return false;
  }
}

bool HasArea(Rectangle const &r)
{
  return r.GetMaxX() != r.GetMinX() && r.GetMaxY() != r.GetMinY();
}

// A copy of the mesh with every point moved from monitor to input pixels.
SmartPointer<TriangleMesh> RescaledMesh(TriangleMesh const &mesh, double const &sx,
                                        double const &sy)
{
  auto copy = MakeNew<TriangleMesh>();
  copy->Copy(&mesh);
  for (int i = 0; i < copy->GetNumPoints(); ++i)
  {
    Vector2 &p = copy->SetPoint(i);
    p = Vector2(static_cast<float>(sx * (p.Getx() + 0.5) - 0.5),
                static_cast<float>(sy * (p.Gety() + 0.5) - 0.5));
  }
  return copy;
}

SmartPointer<DataArray<Vector2>> UnsetSamples(RectilinearGrid const &grid)
{
  auto samples = MakeNew<DataArray<Vector2>>();
  samples->SetNumElements(static_cast<unsigned>(grid.GetNumPoints()));
  if (samples->Allocate())
  {
    return SmartPointer<DataArray<Vector2>>();
  }
  samples->Fill(Vector2());
  return samples;
}

// The second difference of one coordinate along a grid line through node k
// (stride apart), from the nearest three defined nodes; false when there are
// none. Below a few roundings of the values it is taken as none, so a
// straight map keeps its samples to the last digit.
bool SecondDifference(DataArray<Vector2> const &samples, Vector2 const &unset, int const &k,
                      int const &index, int const &count, int const &stride, Vector2 &difference)
{
  auto const defined = [&unset](Vector2 const &v)
  { return v.IsInitialized() && !(v.Getx() == unset.Getx() && v.Gety() == unset.Gety()); };
  for (int centre : {index, index - 1, index + 1})
  {
    if (centre < 1 || centre + 1 >= count)
    {
      continue;
    }
    int const m = k + (centre - index) * stride;
    Vector2 const &a = samples[static_cast<unsigned>(m - stride)];
    Vector2 const &b = samples[static_cast<unsigned>(m)];
    Vector2 const &c = samples[static_cast<unsigned>(m + stride)];
    if (!defined(a) || !defined(b) || !defined(c))
    {
      continue;
    }
    auto const second = [](double const &u, double const &v, double const &w)
    {
      double const d = u - 2.0 * v + w;
      double const noise = 8.0 * std::numeric_limits<float>::epsilon() *
                           std::max(std::fabs(u), std::max(std::fabs(v), std::fabs(w)));
      return std::fabs(d) > noise ? d : 0.0;
    };
    difference = Vector2(static_cast<float>(second(a.Getx(), b.Getx(), c.Getx())),
                         static_cast<float>(second(a.Gety(), b.Gety(), c.Gety())));
    return true;
  }
  return false;
}

// The reader interpolates the samples bilinearly over whole cells, a chord
// that misses a curved map by up to an eighth of the cell's second
// difference at the cell's middle. Lowering every node by a twelfth of its
// second differences lets the chord follow the map's mean over the cell;
// a map that is linear along a grid line is left as it is.
void FitSamplesToTheCells(RectilinearGrid const &grid, Vector2 const &unset,
                          DataArray<Vector2> &samples)
{
  int const nx = grid.GetNumx();
  int const ny = grid.GetNumy();
  if (static_cast<int>(samples.GetNumElements()) < nx * ny)
  {
    return;
  }
  std::vector<Vector2> corrected(static_cast<size_t>(nx) * static_cast<size_t>(ny));
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      int const k = j * nx + i;
      Vector2 const &p = samples[static_cast<unsigned>(k)];
      double x = p.Getx();
      double y = p.Gety();
      Vector2 d;
      if (SecondDifference(samples, unset, k, i, nx, 1, d))
      {
        x -= d.Getx() / 12.0;
        y -= d.Gety() / 12.0;
      }
      if (SecondDifference(samples, unset, k, j, ny, nx, d))
      {
        x -= d.Getx() / 12.0;
        y -= d.Gety() / 12.0;
      }
      corrected[static_cast<size_t>(k)] =
          x == p.Getx() && y == p.Gety() ? p
                                         : Vector2(static_cast<float>(x), static_cast<float>(y));
    }
  }
  for (int k = 0; k < nx * ny; ++k)
  {
    samples[static_cast<unsigned>(k)] = corrected[static_cast<size_t>(k)];
  }
}
// The unset point for the points that hold `unset`, which output space
// made of it.
std::vector<Vector2> WithUnsetPoints(DataArray<Vector2> const &values, Vector2 const &unset)
{
  std::vector<Vector2> out(values.GetNumElements());
  for (unsigned k = 0; k < values.GetNumElements(); ++k)
  {
    Vector2 const &v = values[k];
    bool const undefined = v.Getx() == unset.Getx() && v.Gety() == unset.Gety();
    out[k] = undefined ? Vector2() : v;
  }
  return out;
}
} // namespace

int CreateVYRKXSiliconOptixWarping::FitSamplesToThePixels(
    RectilinearGrid const &grid, TriangleMesh const &inputSpaceMesh,
    DataArray<Vector2> const &screenPoints, Rectangle const &screenRectangle, int const &inputWidth,
    int const &inputHeight, int const &outputWidth, int const &outputHeight, double const &sx,
    double const &sy, bool const &rescale, Vector2 const &unset, DataArray<Vector2> &samples)
{
  // The map at every pixel centre of the input, which lies half a pixel
  // inside the grid's first node; on panels beyond 4096 x 4096 pixels at
  // every step-th, at most 16.8 million samples.
  double const most = 4096.0 * 4096.0;
  int const step =
      std::max(1, static_cast<int>(std::ceil(std::sqrt(double(inputWidth) * inputHeight / most))));
  auto pixelGrid = MakeNew<RectilinearGrid>();
  pixelGrid->SetOffsetx(grid.GetOffsetx() + 0.5f);
  pixelGrid->SetOffsety(grid.GetOffsety() + 0.5f);
  pixelGrid->SetSpacex(static_cast<float>(step));
  pixelGrid->SetSpacey(static_cast<float>(step));
  pixelGrid->SetNumx((inputWidth + step - 1) / step);
  pixelGrid->SetNumy((inputHeight + step - 1) / step);
  auto pixels = SampleReverse(*pixelGrid, inputSpaceMesh, screenPoints, screenRectangle,
                              outputWidth, outputHeight, sx, sy, rescale);
  if (!pixels)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  std::vector<Vector2> nodes = WithUnsetPoints(samples, unset);
  BilinearCellFit const fit(grid.GetNumx(), grid.GetNumy(), grid.GetSpacex(),
                            double(inputHeight) / double(grid.GetNumy() - 1));
  if (fit.Fit(pixelGrid->GetNumx(), pixelGrid->GetNumy(), WithUnsetPoints(*pixels, unset), nodes,
              step))
  {
    for (unsigned k = 0; k < samples.GetNumElements() && k < nodes.size(); ++k)
    {
      samples[k] = nodes[k].IsInitialized() ? nodes[k] : unset;
    }
  }
  return KVX_SUCCESS;
}

CreateVYRKXSiliconOptixWarping::CreateVYRKXSiliconOptixWarping()
{
  ClassInitialize();
}

CreateVYRKXSiliconOptixWarping::~CreateVYRKXSiliconOptixWarping() = default;

void CreateVYRKXSiliconOptixWarping::ReadRegistrySize(char const *name, int &input, int &output)
{
  platform::Registry::ValueType type = platform::Registry::ValueType::Dword;
  std::vector<uint8_t> bytes;
  platform::Registry::QueryResult const found = platform::Registry::QueryValue(
      platform::Hive::CurrentUser, FrontEndKey, name, 4, type, bytes);
  if (found == platform::Registry::QueryResult::NotFound)
  {
    return;
  }
  if (found != platform::Registry::QueryResult::Success ||
      type != platform::Registry::ValueType::Dword || bytes.size() != 4)
  {
    kvxWarningMacro(<< "Registry value " << name << " is not a 4-byte number; it is ignored");
    return;
  }
  // The front end's value is taken as it is, without the settings' limits.
  uint32_t const v = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                     uint32_t(bytes[3]) << 24;
  input = output = static_cast<int>(v);
}

void CreateVYRKXSiliconOptixWarping::ClassInitialize()
{
  ClassInitializer::Get("OutputSpaceNumx", m_OutputSpaceNumx, 1024, 800, 400000);
  ClassInitializer::Get("OutputSpaceNumy", m_OutputSpaceNumy, 768, 600, 300000);
  ClassInitializer::Get("InputSpaceNumx", m_InputSpaceNumx, 1024, 800, 400000);
  ClassInitializer::Get("InputSpaceNumy", m_InputSpaceNumy, 768, 600, 300000);
  // The panel resolution the front end found wins over the settings.
  ReadRegistrySize("ResolutionX", m_InputSpaceNumx, m_OutputSpaceNumx);
  ReadRegistrySize("ResolutionY", m_InputSpaceNumy, m_OutputSpaceNumy);
  ClassInitializer::Get("SampleX", m_SampleX, 33, 1, 10000);
  ClassInitializer::Get("SampleY", m_SampleY, 25, 1, 10000);
  ClassInitializer::Get("UseSiliconOptixFrustumView", m_UseSiliconOptixFrustumView, 0, 0, 1);
}

RectilinearGrid *
CreateVYRKXSiliconOptixWarping::CreateRectilinearGrid(int const &originX, int const &originY,
                                                      int const &columns, int const &rows,
                                                      int const &width, int const &height)
{
  // One column or row has no spacing: the old integer division ended the
  // process there.
  if (columns < 2 || rows < 2)
  {
    return nullptr;
  }
  RectilinearGrid *grid = RectilinearGrid::New();
  if (!grid)
  {
    return nullptr;
  }
  grid->SetOffsetx(static_cast<float>(originX - 0.5));
  grid->SetOffsety(static_cast<float>(originY - 0.5));
  grid->SetSpacex(static_cast<float>(width / (columns - 1)));
  grid->SetSpacey(static_cast<float>(double(height) / double(rows - 1)));
  grid->SetNumx(columns);
  grid->SetNumy(rows);
  return grid;
}

int CreateVYRKXSiliconOptixWarping::PreOutputOfWarpFilesCall()
{
  int master = 0;
  if (m_ImageBoundary == 1 && m_ScreenRegion)
  {
    master = m_ScreenRegion->GetProjectorToWhichWeShouldMatch() + 1;
  }
  std::string const text =
      "[Tandemtrim Data File]\r\n[MasterProjector]\r\n" + std::to_string(master) + "\r\n";
  std::string const path = WideToUtf8(WritingFileName());
  if (!AppendToFile(path, text, "wb"))
  {
    kvxErrorMacro(<< "Unable to create the result file " << WideToUtf8(m_OutputFileName));
    std::remove(path.c_str());
    return KVX_FILE_NOT_FOUND;
  }
  return KVX_SUCCESS;
}

int CreateVYRKXSiliconOptixWarping::PostOutputOfWarpFilesCall()
{
  std::string const from = WideToUtf8(WritingFileName());
  std::string const to = WideToUtf8(m_OutputFileName);
  if (std::rename(from.c_str(), to.c_str()) != 0)
  {
    kvxErrorMacro(<< "Unable to replace the result file " << to);
    std::remove(from.c_str());
    return KVX_FILE_NOT_FOUND;
  }
  return KVX_SUCCESS;
}

int CreateVYRKXSiliconOptixWarping::WriteWarpingFile(wchar_t const *path, int const &direction,
                                                     RectilinearGrid const &grid,
                                                     DataArray<Vector2> const &points,
                                                     int const &inputWidth, int const &inputHeight,
                                                     int const &outputWidth,
                                                     int const &outputHeight, int const &fileNumber)
{
  std::string text = "[Projector" + std::to_string(fileNumber + 1) + "]\r\n";
  for (int v : {direction, grid.GetNumx(), grid.GetNumy(), inputWidth, inputHeight, outputWidth,
                outputHeight, 1, 1, 1, 1})
  {
    text += std::to_string(v) + "\r\n";
  }
  int const n = grid.GetNumPoints();
  for (int i = 0; i < n && i < static_cast<int>(points.GetNumElements()); ++i)
  {
    AppendNumber(text, points[i].Getx());
    text += '\t';
    AppendNumber(text, points[i].Gety());
    text += "\r\n";
  }
  std::string const name = WideToUtf8(path ? std::wstring(path) : std::wstring());
  if (!AppendToFile(name, text, "ab"))
  {
    kvxErrorMacro(<< "Unable to append to the result file " << name);
    return KVX_FILE_NOT_FOUND;
  }
  return KVX_SUCCESS;
}

int CreateVYRKXSiliconOptixWarping::WriteWarpingFile(int const &fileNumber, int const &direction,
                                                     RectilinearGrid const &grid,
                                                     DataArray<Vector2> const &points,
                                                     int const &inputWidth, int const &inputHeight,
                                                     int const &outputWidth,
                                                     int const &outputHeight)
{
  return WriteWarpingFile(WritingFileName().c_str(), direction, grid, points, inputWidth,
                          inputHeight, outputWidth, outputHeight, fileNumber);
}

void CreateVYRKXSiliconOptixWarping::FindScreenSpaceRecs(Rectangle *perProjector) const
{
  FindScreenSpaceRecs(m_ScreenRegion, m_ScreenSpaceRec, m_AllocatedCount, perProjector);
}

void CreateVYRKXSiliconOptixWarping::FindScreenSpaceRecs(ScreenRegion const *region,
                                                         Rectangle const &defaultRectangle,
                                                         int const &count, Rectangle *perProjector)
{
  int const n = count;
  for (int p = 0; p < n; ++p)
  {
    perProjector[p] = defaultRectangle;
  }
  int const type = region ? region->GetScreenType() : ScreenRegion::Flat;
  if (type == ScreenRegion::Flat || type == ScreenRegion::Cylinder ||
      type == ScreenRegion::EllipsoidBoundingBox)
  {
    return;
  }
  NonUniformRectilinearGrid const *walls = region->GetScreenBoundaryGrid();
  if (type != ScreenRegion::Cave || !walls)
  {
    kvxErrorMacro(<< "bad region");
    return;
  }
  CaveParameters const cave = region->GetCaveInfo();
  bool used[6];
  cave.GetOrderedActiveWalls(used);
  int p = 0;
  for (int w = 0; w < 6; ++w)
  {
    if (!used[w])
    {
      continue;
    }
    int i = 0;
    int j = 0;
    walls->RegionIdToIJRegion(CaveParameters::GetCaveWall(w), i, j);
    Rectangle const wall = walls->GetRegionRectangle(i, j);
    for (int k = 0; k < cave.NumProjectorPerWall && p < n; ++k)
    {
      perProjector[p++] = wall;
    }
  }
}

Vector2
CreateVYRKXSiliconOptixWarping::TransformOutputSpaceToFrustumView(FrustumTransform const *transform,
                                                                  Vector2 const &point) const
{
  return TransformOutputSpaceToFrustumView(transform, point, m_OutputSpaceNumx, m_OutputSpaceNumy);
}

Vector2 CreateVYRKXSiliconOptixWarping::TransformOutputSpaceToFrustumView(
    FrustumTransform const *transform, Vector2 const &point, int const &outputWidth,
    int const &outputHeight)
{
  Vector2 const size(static_cast<float>(outputWidth), static_cast<float>(outputHeight));
  Vector2 mapped;
  transform->WarpTextureToFrustumView(point / size, mapped);
  return Vector2(mapped.Getx() * size.Getx(), mapped.Gety() * size.Gety());
}

int CreateVYRKXSiliconOptixWarping::WriteFrustumToFile(int const &projector,
                                                       FrustumTransform const *transform)
{
  FrustumView const *view = transform ? transform->GetFrustumView() : nullptr;
  if (!view)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "The frustum of the result file has no view");
  }
  char name[DirectoryInitializer::NameSize + 64];
  std::snprintf(name, sizeof(name), "%s%s-Frustum%d.txt",
                DirectoryInitializer::GetBinaryDirectoryName(), "../HKT/SiliconOptix", projector);
  std::ostringstream text;
  text.imbue(std::locale::classic());
  Vector3 const eye = view->GetEyePoint();
  text << eye.Getx() << " " << eye.Gety() << " " << eye.Getz() << "\n";
  text << view->GetViewAngleB() * RadiansToDegrees << " "
       << view->GetViewAngleC() * RadiansToDegrees << " "
       << view->GetViewAngleA() * RadiansToDegrees << "\n";
  text << view->GetLeftAngle() * RadiansToDegrees << " " << view->GetRightAngle() * RadiansToDegrees
       << "\n";
  text << view->GetBottomAngle() * RadiansToDegrees << " " << view->GetTopAngle() * RadiansToDegrees
       << "\n";
  std::ofstream *stream = IOBase::NewReplacingStream(name);
  if (!stream)
  {
    kvxErrorMacro(<< "Unable to write the frustum file " << name);
    return KVX_FILE_NOT_FOUND;
  }
  *stream << text.str();
  if (!IOBase::FinishReplacingStream(stream))
  {
    kvxErrorMacro(<< "Unable to write the frustum file " << name);
    return KVX_FILE_NOT_FOUND;
  }
  return KVX_SUCCESS;
}

int CreateVYRKXSiliconOptixWarping::CheckColumnsSpanTheWidth(int const &columns, int const &width)
{
  // The grid steps across in whole pixels, while the front end sends its
  // columns every width / (columns - 1) pixels and the projector lays them
  // so: the two readings agree only when columns - 1 divides the width.
  if (columns >= 2 && width % (columns - 1) != 0)
  {
    std::string const text =
        "SampleX = " + std::to_string(columns) + " does not divide the width of " +
        std::to_string(width) + " pixels into whole cells: the front end would place the " +
        "result file's columns apart from the written ones (SampleX - 1 must divide the width; " +
        "17 and 33 do for 1024, 1280 and 1920)";
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, text.c_str());
  }
  return KVX_SUCCESS;
}

int CreateVYRKXSiliconOptixWarping::CheckSamplingInputs(int const &projector, int const &width,
                                                        int const &height,
                                                        TriangleMesh const &inputSpaceMesh,
                                                        DataArray<Vector2> const &screenPoints,
                                                        Rectangle const &screenRectangle)
{
  if (width <= 0 || height <= 0 || !HasArea(screenRectangle) ||
      static_cast<int>(screenPoints.GetNumElements()) < inputSpaceMesh.GetNumPoints())
  {
    std::string const text = "Projector " + std::to_string(projector) +
                             " has no monitor size, screen rectangle or screen points to sample";
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, text.c_str());
  }
  return KVX_SUCCESS;
}

SmartPointer<DataArray<Vector2>> CreateVYRKXSiliconOptixWarping::SampleReverse(
    RectilinearGrid const &grid, TriangleMesh const &inputSpaceMesh,
    DataArray<Vector2> const &screenPoints, Rectangle const &screenRectangle,
    int const &outputWidth, int const &outputHeight, double const &sx, double const &sy,
    bool const &rescale)
{
  SmartPointer<TriangleMesh> rescaled;
  TriangleMesh const *mesh = &inputSpaceMesh;
  if (rescale)
  {
    rescaled = RescaledMesh(inputSpaceMesh, sx, sy);
    mesh = rescaled.Get();
  }
  auto samples = UnsetSamples(grid);
  if (!samples)
  {
    return samples;
  }
  RectilinearGridIntersectTriangleMesh::Intersect(grid, *mesh, screenPoints.GetDataPointer(),
                                                  samples->GetDataPointer(), 0.05f);
  // Uncovered samples are mapped all the same: the front end expects them so.
  ScreenToOutput const toOutput(screenRectangle, outputWidth, outputHeight);
  for (unsigned i = 0; i < samples->GetNumElements(); ++i)
  {
    (*samples)[i] = toOutput((*samples)[i]);
  }
  return samples;
}

SmartPointer<DataArray<Vector2>> CreateVYRKXSiliconOptixWarping::SampleForward(
    RectilinearGrid const &grid, TriangleMesh const &inputSpaceMesh,
    DataArray<Vector2> const &screenPoints, Rectangle const &screenRectangle,
    int const &outputWidth, int const &outputHeight, int const &left, int const &top,
    double const &sx, double const &sy, bool const &rescale)
{
  // The mesh laid over output space; its corners carry the input positions.
  auto moved = MakeNew<TriangleMesh>();
  moved->Copy(&inputSpaceMesh);
  ScreenToOutput const toOutput(screenRectangle, outputWidth, outputHeight);
  for (int i = 0; i < moved->GetNumPoints(); ++i)
  {
    moved->SetPoint(i) = toOutput(screenPoints[static_cast<size_t>(i)]);
  }
  auto samples = UnsetSamples(grid);
  if (!samples)
  {
    return samples;
  }
  RectilinearGridIntersectTriangleMesh::Intersect(grid, *moved, inputSpaceMesh.GetPoints(),
                                                  samples->GetDataPointer(), 0.05f);
  for (unsigned i = 0; i < samples->GetNumElements(); ++i)
  {
    Vector2 &s = (*samples)[i];
    if (!s.IsInitialized())
    {
      continue;
    }
    s = Vector2(s.Getx() - float(left), s.Gety() - float(top));
    if (rescale)
    {
      s = Vector2(static_cast<float>(sx * (s.Getx() + 0.5) - 0.5),
                  static_cast<float>(sy * (s.Gety() + 0.5) - 0.5));
    }
  }
  InterpolateExtraCorrespondences::DoInterpolation(grid, *samples);
  return samples;
}

void CreateVYRKXSiliconOptixWarping::SmoothSamples(RectilinearGrid *grid,
                                                   DataArray<Vector2> *samples)
{
  float strength = -1.0f;
  ClassInitializer::Get("SiliconPointStrength", strength, -1.0f, -1.0f, 1e10f);
  if (strength > 0.0f)
  {
    auto smoother = MakeNew<SmoothCorrespondencesPolynomial>();
    smoother->SetMeasurementGrid(grid);
    smoother->SetCorrespondences(samples);
    smoother->Update();
  }
}

int CreateVYRKXSiliconOptixWarping::ApplyFrustumView(int const &projector,
                                                     FrustumTransform const *transform,
                                                     DataArray<Vector2> &samples,
                                                     int const &outputWidth,
                                                     int const &outputHeight)
{
  for (unsigned i = 0; i < samples.GetNumElements(); ++i)
  {
    samples[i] =
        TransformOutputSpaceToFrustumView(transform, samples[i], outputWidth, outputHeight);
  }
  return WriteFrustumToFile(projector, transform);
}

int CreateVYRKXSiliconOptixWarping::Reverse(int const &projector, int const &left, int const &top,
                                            int const &width, int const &height,
                                            int const &inputWidth, int const &inputHeight,
                                            int const &outputWidth, int const &outputHeight,
                                            TriangleMesh const &inputSpaceMesh,
                                            DataArray<Vector2> const &screenPoints,
                                            Rectangle const &screenRectangle)
{
  if (int const err = CheckSamplingInputs(projector, width, height, inputSpaceMesh, screenPoints,
                                          screenRectangle))
  {
    return err;
  }
  double const sx = double(inputWidth) / double(width);
  double const sy = double(inputHeight) / double(height);
  bool const rescale = inputWidth != width || inputHeight != height;
  auto grid = SmartPointer<RectilinearGrid>::Take(
      CreateRectilinearGrid(RoundHalfUp(sx * left), RoundHalfUp(sy * top), m_SampleX, m_SampleY,
                            inputWidth, inputHeight));
  if (!grid)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "SampleX and SampleY must be at least 2");
  }
  if (int const err = CheckColumnsSpanTheWidth(m_SampleX, inputWidth))
  {
    return err;
  }
  auto samples = SampleReverse(*grid, inputSpaceMesh, screenPoints, screenRectangle, outputWidth,
                               outputHeight, sx, sy, rescale);
  if (!samples)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  SmoothSamples(grid, samples);
  // Point samples unless the settings ask for samples fitted to the cells
  // (for a projector on a curved screen): 1 by the grid's own bend, 2 to
  // the map at every input pixel.
  int fit = 0;
  ClassInitializer::Get("SiliconFitSamplesToCells", fit, 0, 0, 2);
  // Uncovered samples hold the unset point mapped to output space.
  Vector2 const unset = ScreenToOutput(screenRectangle, outputWidth, outputHeight)(Vector2());
  if (fit == 1)
  {
    FitSamplesToTheCells(*grid, unset, *samples);
  }
  else if (fit == 2)
  {
    if (int const err = FitSamplesToThePixels(*grid, inputSpaceMesh, screenPoints, screenRectangle,
                                              inputWidth, inputHeight, outputWidth, outputHeight,
                                              sx, sy, rescale, unset, *samples))
    {
      return err;
    }
  }
  if (m_UseSiliconOptixFrustumView == 1)
  {
    auto frustum = MakeNew<FrustumTransform>();
    if (int const err = FillFrustumTransform(projector, projector + 1, frustum))
    {
      return err;
    }
    if (int const err =
            ApplyFrustumView(projector, frustum, *samples, m_OutputSpaceNumx, m_OutputSpaceNumy))
    {
      return err;
    }
  }
  return WriteWarpingFile(GetOutputFileNumber(projector), 1, *grid, *samples, inputWidth,
                          inputHeight, outputWidth, outputHeight);
}

int CreateVYRKXSiliconOptixWarping::Forward(int const &projector, int const &left, int const &top,
                                            int const &width, int const &height,
                                            int const &inputWidth, int const &inputHeight,
                                            int const &outputWidth, int const &outputHeight,
                                            TriangleMesh const &inputSpaceMesh,
                                            DataArray<Vector2> const &screenPoints,
                                            Rectangle const &screenRectangle)
{
  if (int const err = CheckSamplingInputs(projector, width, height, inputSpaceMesh, screenPoints,
                                          screenRectangle))
  {
    return err;
  }
  double const sx = double(inputWidth) / double(width);
  double const sy = double(inputHeight) / double(height);
  bool const rescale = inputWidth != width || inputHeight != height;
  auto grid = SmartPointer<RectilinearGrid>::Take(
      CreateRectilinearGrid(0, 0, m_SampleX, m_SampleY, outputWidth, outputHeight));
  if (!grid)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "SampleX and SampleY must be at least 2");
  }
  if (int const err = CheckColumnsSpanTheWidth(m_SampleX, outputWidth))
  {
    return err;
  }
  auto samples = SampleForward(*grid, inputSpaceMesh, screenPoints, screenRectangle, outputWidth,
                               outputHeight, left, top, sx, sy, rescale);
  if (!samples)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return WriteWarpingFile(GetOutputFileNumber(projector), 0, *grid, *samples, inputWidth,
                          inputHeight, outputWidth, outputHeight);
}

CreateVYRKXSiliconOptixWarping::SectionSource
CreateVYRKXSiliconOptixWarping::TextureSource(int const &projector) const
{
  SectionSource source;
  TriangleMesh const *texture = GetTextureMapTriMesh();
  DataArray<Vector2> const *input = GetInputSpaceCorrespondences(projector);
  DataArray<unsigned char> const *negator = GetTriangleNegator(projector);
  if (!texture || !input ||
      input->GetNumElements() != static_cast<unsigned>(texture->GetNumPoints()))
  {
    return source;
  }
  bool const negated =
      negator && negator->GetDataPointer() &&
      negator->GetNumElements() == static_cast<unsigned>(texture->GetNumTriangles());
  // The triangles the projector draws, their corners where it shows them.
  std::vector<int> drawn;
  for (int t = 0; t < texture->GetNumTriangles(); ++t)
  {
    int v[3];
    texture->GetTriangleVerticiesInArray(t, v);
    if ((negated && (*negator)[static_cast<unsigned>(t)] != 0) || !(*input)[v[0]].IsInitialized() ||
        !(*input)[v[1]].IsInitialized() || !(*input)[v[2]].IsInitialized())
    {
      continue;
    }
    drawn.push_back(t);
  }
  auto mesh = MakeNew<TriangleMesh>();
  auto points = MakeNew<DataArray<Vector2>>();
  mesh->SetNumPoints(texture->GetNumPoints());
  mesh->SetNumTriangles(static_cast<int>(drawn.size()));
  points->SetNumElements(static_cast<unsigned>(texture->GetNumPoints()));
  if (mesh->Allocate() || points->Allocate())
  {
    return source;
  }
  for (int i = 0; i < texture->GetNumPoints(); ++i)
  {
    mesh->SetPoint(i) = (*input)[static_cast<unsigned>(i)];
    (*points)[static_cast<unsigned>(i)] = texture->GetPoint(i);
  }
  for (size_t k = 0; k < drawn.size(); ++k)
  {
    int v[3];
    texture->GetTriangleVerticiesInArray(drawn[k], v);
    mesh->AddTriangle(static_cast<int>(k), v[0], v[1], v[2]);
  }
  source.Mesh = mesh;
  source.Points = points;
  source.Texture = true;
  return source;
}

int CreateVYRKXSiliconOptixWarping::Update()
{
  // Checked before the old file is touched: one column or row cannot be
  // sampled.
  if (m_SampleX < 2 || m_SampleY < 2)
  {
    char const *key = m_SampleX < 2 ? "SampleX" : "SampleY";
    std::string const text = std::string("The result file needs at least 2 samples: ") + key +
                             " is " + std::to_string(m_SampleX < 2 ? m_SampleX : m_SampleY);
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, text.c_str());
  }
  // Reverse sections span the input, forward ones the output.
  if (int const err = CheckColumnsSpanTheWidth(m_SampleX, m_Reverse ? m_InputSpaceNumx : 0))
  {
    return err;
  }
  if (int const err = CheckColumnsSpanTheWidth(m_SampleX, m_Forward ? m_OutputSpaceNumx : 0))
  {
    return err;
  }
  if (!m_Display)
  {
    kvxErrorMacro(<< "The result file needs the display");
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "The result file needs the display");
  }
  std::vector<Rectangle> rectangles(static_cast<size_t>(m_AllocatedCount));
  std::vector<SectionSource> sources(static_cast<size_t>(m_AllocatedCount));
  bool const cameraIsScreen = CameraSpaceServesAsScreenSpace(m_ScreenRegion);
  for (int p = 0; p < m_AllocatedCount; ++p)
  {
    SectionSource &source = sources[static_cast<size_t>(p)];
    ProjectorCalibrationData const *data = m_ProjectorCalibrationData[p];
    if (data && !data->GetProcessedCorrespondences() && !cameraIsScreen)
    {
      // Screen space was pushed to input space on a curved screen: the
      // measured points have no screen positions (camera 0's pixels are no
      // screen coordinates there, and camera 0 may not see the projector at
      // all), so the section is sampled from the mapped texture mesh, whose
      // points are content positions.
      source = TextureSource(p);
      rectangles[static_cast<size_t>(p)] = Rectangle(0, 0, 1, 1);
    }
    else if (data && data->GetInputSpaceMesh() && data->GetDeprecatedCameraSpaceCorrespondences())
    {
      source.Mesh = SmartPointer<TriangleMesh>(data->GetInputSpaceMesh());
      source.Points =
          SmartPointer<DataArray<Vector2>>(data->GetDeprecatedCameraSpaceCorrespondences());
    }
    if (!source.Mesh || !source.Points)
    {
      std::string const text =
          "Projector " + std::to_string(p) + " has no calibration data for the result file";
      kvxErrorMacro(<< text);
      return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, text.c_str());
    }
  }
  if (int const err = PreOutputOfWarpFilesCall())
  {
    return err;
  }
  std::vector<Rectangle> screenRectangles(static_cast<size_t>(m_AllocatedCount));
  FindScreenSpaceRecs(screenRectangles.data());
  for (int p = 0; p < m_AllocatedCount; ++p)
  {
    if (!sources[static_cast<size_t>(p)].Texture)
    {
      rectangles[static_cast<size_t>(p)] = screenRectangles[static_cast<size_t>(p)];
    }
  }
  int result = KVX_SUCCESS;
  for (int p = 0; p < m_AllocatedCount && result == KVX_SUCCESS; ++p)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(p, left, top, right, bottom);
    TriangleMesh const &mesh = *sources[static_cast<size_t>(p)].Mesh;
    DataArray<Vector2> const &screen = *sources[static_cast<size_t>(p)].Points;
    Rectangle const &rectangle = rectangles[static_cast<size_t>(p)];
    if (m_Forward)
    {
      result = Forward(p, left, top, right - left, bottom - top, m_InputSpaceNumx, m_InputSpaceNumy,
                       m_OutputSpaceNumx, m_OutputSpaceNumy, mesh, screen, rectangle);
    }
    if (m_Reverse && result == KVX_SUCCESS)
    {
      result = Reverse(p, left, top, right - left, bottom - top, m_InputSpaceNumx, m_InputSpaceNumy,
                       m_OutputSpaceNumx, m_OutputSpaceNumy, mesh, screen, rectangle);
    }
  }
  if (result != KVX_SUCCESS)
  {
    // The previous result file stays: the front end never reads half a run.
    std::remove(WideToUtf8(WritingFileName()).c_str());
    return result;
  }
  return PostOutputOfWarpFilesCall();
}

void CreateVYRKXSiliconOptixWarping::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "OutputFileName: " << WideToUtf8(m_OutputFileName) << "\n";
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
  os << indent << "ImageBoundary: " << m_ImageBoundary << "\n";
}
} // namespace kvx
