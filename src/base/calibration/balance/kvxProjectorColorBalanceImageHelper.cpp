#include "kvxProjectorColorBalanceImageHelper.h"

#include "kvxCameraSpaceToAndFromInputSpace.h"
#include "kvxClassInitializer.h"
#include "kvxDilateImage.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxFindBiggestRectangle.h"
#include "kvxImageWriter.h"
#include "kvxInterpolateTriLinear.h"
#include "kvxMeshInterpolateImage.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
using Gray = Data2D<unsigned char, 1>;
using Rgb = Data2D<unsigned char, 3>;

template <class T> SmartPointer<T> NewPicture(int width, int height)
{
  auto p = MakeNew<T>();
  p->SetWidth(std::max(width, 0));
  p->SetHeight(std::max(height, 0));
  if (p->Allocate() != 0)
  {
    return SmartPointer<T>();
  }
  p->Zero();
  return p;
}

// The region shrunk (direction -1) or grown (+1) by `pixels`.
SmartPointer<Gray> Dilated(RunLengthEncodedImage<unsigned char> const *region, int direction,
                           int pixels)
{
  UncompressedImage expanded(region);
  if (expanded.GetError())
  {
    return SmartPointer<Gray>();
  }
  auto filter = MakeNew<DilateImage<Gray, Gray>>();
  filter->SetInput(expanded.GetImage());
  if (filter->SetOutputImageSizeToInputImageSize() != 0)
  {
    return SmartPointer<Gray>();
  }
  filter->SetMode(direction);
  filter->SetDilateNumber(pixels);
  filter->Update();
  return SmartPointer<Gray>(filter->GetOutput());
}
} // namespace

ProjectorColorBalanceImageHelper::~ProjectorColorBalanceImageHelper()
{
  ReleasePictures();
  ReleaseCountedObject(m_Colors);
}

void ProjectorColorBalanceImageHelper::ReleasePictures()
{
  ReleaseCountedObject(m_ColorImage);
  ReleaseCountedObject(m_LabelImage);
}

int ProjectorColorBalanceImageHelper::SetRegion(int const &width, int const &height,
                                                float const &x0, float const &y0, float const &x1,
                                                float const &y1)
{
  ReleasePictures();
  auto colour = NewPicture<Rgb>(width, height);
  auto label = NewPicture<Gray>(width, height);
  if (!colour || !label)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  SetCountedObject(m_ColorImage, colour.Get());
  SetCountedObject(m_LabelImage, label.Get());
  m_Region[0] = x0;
  m_Region[1] = y0;
  m_Region[2] = x1;
  m_Region[3] = y1;
  return KVX_SUCCESS;
}

void ProjectorColorBalanceImageHelper::GetRegion(float *region) const
{
  std::copy(m_Region, m_Region + 4, region);
}

void ProjectorColorBalanceImageHelper::SetColors(int const &order, unsigned char const &intensity)
{
  if (!m_Colors)
  {
    m_Colors = TupleArray<unsigned char, 3>::New();
    m_Colors->SetNumTuple(4);
    m_Colors->Allocate();
  }
  m_Colors->Zero();
  if (order != 1 && order != 2)
  {
    kvxErrorMacro(<< "Unknown ColorOrderType");
  }
  for (int k = 0; k < 3; ++k)
  {
    int const j = order == 2 ? 2 - k : k;
    m_Colors->GetTuple(k)[j] = intensity;
    m_Colors->GetTuple(3)[k] = intensity;
  }
}

unsigned char const *ProjectorColorBalanceImageHelper::GetColor(int const &k) const
{
  return m_Colors && k >= 0 && k < 4 ? m_Colors->GetTuple(k) : nullptr;
}

void ProjectorColorBalanceImageHelper::FillColor(int x0, int y0, int x1, int y1,
                                                 unsigned char const *colour)
{
  if (!m_ColorImage || !colour)
  {
    return;
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, m_ColorImage->GetWidth());
  y1 = std::min(y1, m_ColorImage->GetHeight());
  for (int y = y0; y < y1; ++y)
  {
    for (int x = x0; x < x1; ++x)
    {
      std::copy_n(colour, 3, m_ColorImage->GetPixel(x, y));
    }
  }
}

void ProjectorColorBalanceImageHelper::FillLabel(int x0, int y0, int x1, int y1,
                                                 unsigned char label)
{
  if (!m_LabelImage)
  {
    return;
  }
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, m_LabelImage->GetWidth());
  y1 = std::min(y1, m_LabelImage->GetHeight());
  for (int y = y0; y < y1; ++y)
  {
    for (int x = x0; x < x1; ++x)
    {
      *m_LabelImage->GetPixel(x, y) = label;
    }
  }
}

void ProjectorColorBalanceImageHelper::FillRegion()
{
  unsigned char const white[3] = {255, 255, 255};
  FillColor(int(m_Region[0]), int(m_Region[1]), int(m_Region[2]), int(m_Region[3]), white);
}

int ProjectorColorBalanceImageHelper::DrawRegions(unsigned char const &first,
                                                  unsigned char const &step)
{
  float f = 0.2f;
  ClassInitializer::Get("WhiteStepFraction", f, 0.2f, 0.01f, 0.5f);
  float const x0f = m_Region[0];
  float const y0f = m_Region[1];
  float const x1f = m_Region[2];
  float const y1f = m_Region[3];
  int const X0 = int(x0f);
  int const Y0 = int(y0f);
  int const X1 = int(x1f);
  int const Y1 = int(y1f);
  int const gx = int((x1f - x0f) * f + 0.5f);
  int const gy = int((y1f - y0f) * f + 0.5f);
  int const t = int(((x1f - x0f) - 2.0f * float(gx)) / 3.0f + 0.5f);
  int const columns[4] = {X0, X0 + gx, X0 + gx + 3 * t, X1};
  int const rows[4] = {Y0, Y0 + gy, Y1 - gy, Y1};
  unsigned char const *grey = GetColor(3);
  int cell = 0;
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      if (r == 1 && c == 1)
      {
        continue;
      }
      FillColor(columns[c], rows[r], columns[c + 1], rows[r + 1], grey);
      FillLabel(columns[c] + 2, rows[r] + 2, columns[c + 1] - 2, rows[r + 1] - 2,
                static_cast<unsigned char>(first + cell * step));
      ++cell;
    }
  }
  for (int k = 0; k < 3; ++k)
  {
    FillColor(X0 + gx + k * t, Y0 + gy, X0 + gx + (k + 1) * t, Y1 - gy, GetColor(k));
  }
  // A picture to look at when the masks seem wrong; its failure is harmless.
  std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + "helper.tif";
  ImageWriter::Write(file.c_str(), m_LabelImage);
  return KVX_SUCCESS;
}

int ProjectorColorBalanceImageHelper::DrawCurvedImage(
    int const &p, ProjectorColorBalanceDisplaySelectionHelper *selection, TriangleMesh *mesh,
    DataArray<Vector2> *tuv, DataArray<float> *alpha, unsigned char const &label)
{
  ReleasePictures();
  Display *display = selection ? selection->GetDisplay() : nullptr;
  if (!display || !mesh || !tuv)
  {
    kvxErrorMacro(<< "A curved balance image needs a display, a mesh and texture coordinates");
    return KVX_INVALID_PARAMETERS;
  }
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  display->GetGlobalMonitorCoordinates(selection->GetSystemIndex(p), x0, y0, x1, y1);
  int const w = x1 - x0;
  int const h = y1 - y0;
  int wl = 0, wt = 0, wr = 0, wb = 0;
  display->GetFullWindowSize(wl, wt, wr, wb);
  float const W = float(std::max(wr - wl, 1));
  float const H = float(std::max(wb - wt, 1));

  auto white = NewPicture<Rgb>(w, h);
  auto labels = NewPicture<Gray>(w, h);
  auto coordinates = MakeNew<DataArray<Vector2>>();
  coordinates->SetNumElements(tuv->GetNumElements());
  if (!white || !labels || coordinates->Allocate() != 0)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  white->Fill(255);
  labels->Fill(label);
  for (unsigned i = 0; i < tuv->GetNumElements(); ++i)
  {
    Vector2 const &uv = (*tuv)[i];
    (*coordinates)[i] = Vector2(uv.Getx() * float(w) * float(w) / W - 0.5f,
                                uv.Gety() * float(h) * float(h) / H - 0.5f);
  }
  auto warpColour = MakeNew<MeshInterpolateImage<Rgb, Rgb, InterpolateTriLinear<Rgb>>>();
  auto warpLabel = MakeNew<MeshInterpolateImage<Gray, Gray, InterpolateTriLinear<Gray>>>();
  auto setUp = [&](auto &filter)
  {
    filter->SetTriMesh(mesh);
    filter->SetCorrespondences(coordinates.Get());
    filter->SetAlpha(alpha);
    filter->SetOutputOriginX(x0);
    filter->SetOutputOriginY(y0);
    filter->SetClearOutput(1);
    return filter->SetOutputImageSize(w, h);
  };
  warpColour->SetInput(white.Get());
  warpLabel->SetInput(labels.Get());
  if (int const err = setUp(warpColour))
  {
    return err;
  }
  if (int const err = setUp(warpLabel))
  {
    return err;
  }
  warpColour->Update();
  warpLabel->Update();
  SetCountedObject(m_ColorImage, warpColour->GetOutput());
  SetCountedObject(m_LabelImage, warpLabel->GetOutput());
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      unsigned char *c = m_ColorImage->GetPixel(x, y);
      if (c[0] < 255)
      {
        c[0] = c[1] = c[2] = 0;
        *m_LabelImage->GetPixel(x, y) = 0;
      }
    }
  }
  int cx = 0;
  int cy = 0;
  int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  if (m_LabelImage->FindRegionCenter(cx, cy, 3) == 0 &&
      m_LabelImage->GetNonZeroBoundingBox(bx0, by0, bx1, by1))
  {
    int const E = (bx1 - bx0) / 9;
    int const Hs = 3 * ((by1 - by0) / 9);
    int const left = cx - (3 * E) / 2;
    int const top = cy - Hs / 2;
    for (int k = 0; k < 3; ++k)
    {
      FillColor(left + k * E, top, left + (k + 1) * E, top + Hs, GetColor(k));
      FillLabel(left + k * E - 2, top - 2, left + (k + 1) * E + 2, top + Hs + 2, 0);
    }
  }
  return KVX_SUCCESS;
}

void ProjectorColorBalanceImageHelper::AddToCameraMask(ProjectorCalibrationBase *calibration,
                                                       Data2D<unsigned char, 1> *mask,
                                                       int const &camera)
{
  if (!calibration || !mask || !m_LabelImage)
  {
    return;
  }
  auto mapped = SmartPointer<Gray>::Take(
      CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace<Gray>(
          m_LabelImage, static_cast<ProjectorCalibrationData const *>(calibration), camera, 1,
          mask->GetWidth(), mask->GetHeight()));
  if (!mapped || mapped->GetWidth() != mask->GetWidth() || mapped->GetHeight() != mask->GetHeight())
  {
    return;
  }
  size_t const n = size_t(mask->GetWidth()) * size_t(std::max(mask->GetHeight(), 0));
  unsigned char const *from = mapped->GetDataPointer();
  unsigned char *to = mask->GetDataPointer();
  for (size_t i = 0; i < n; ++i)
  {
    if (from[i])
    {
      to[i] = from[i];
    }
  }
}

ProjectorColorBalanceImageHelper::Box ProjectorColorBalanceImageHelper::FindRegionBoundingBox(
    ProjectorCalibrationBase *calibration, int const &camera, Data2D<unsigned char, 1> *picture)
{
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (calibration && calibration->GetDisplay())
  {
    calibration->GetDisplay()->GetGlobalMonitorCoordinates(calibration->GetProjectorNum(), x0, y0,
                                                           x1, y1);
  }
  int const w = x1 - x0;
  int const h = y1 - y0;
  Box box{float(w), float(h), 0.0f, 0.0f};
  auto monitor = SmartPointer<Gray>::Take(
      picture ? CameraSpaceToAndFromInputSpace::MapCameraSpaceImageToInputSpace(
                    picture, calibration, camera, 1)
              : nullptr);
  if (monitor && monitor->GetWidth() == w && monitor->GetHeight() == h)
  {
    for (int y = 0; y < h; y += 10)
    {
      unsigned char const *row = monitor->GetPixel(0, y);
      int start = 0;
      int length = 0;
      FindBiggestRectangle::FindBiggestWidth(row, w, start, length);
      if (length > 0)
      {
        box.MinX = std::min(box.MinX, float(start));
        box.MaxX = std::max(box.MaxX, float(start + length));
      }
    }
    std::vector<unsigned char> column(size_t(std::max(h, 0)));
    for (int x = 0; x < w; x += 10)
    {
      for (int y = 0; y < h; ++y)
      {
        column[size_t(y)] = *monitor->GetPixel(x, y);
      }
      unsigned char const *c = column.data();
      int start = 0;
      int length = 0;
      FindBiggestRectangle::FindBiggestWidth(c, h, start, length);
      if (length > 0)
      {
        box.MinY = std::min(box.MinY, float(start));
        box.MaxY = std::max(box.MaxY, float(start + length));
      }
    }
  }
  if (box.MaxX < box.MinX)
  {
    kvxErrorMacro(<< "Unable to find the bounding box of the intersecting bright region.");
  }
  if (box.MaxY < box.MinY)
  {
    kvxErrorMacro(<< "Unable to find the bounding box of the intersecting bright region.");
  }
  return box;
}

ProjectorColorBalanceImageHelper::Box
ProjectorColorBalanceImageHelper::FindProjectorRegionBoundingBox(
    ProjectorCalibrationBase *calibration, int const &camera,
    RunLengthEncodedImage<unsigned char> *region, int const &pixels)
{
  SmartPointer<Gray> shrunk = Dilated(region, -1, pixels);
  return FindRegionBoundingBox(calibration, camera, shrunk.Get());
}

ProjectorColorBalanceImageHelper::Box ProjectorColorBalanceImageHelper::FindOverlapBoundingBox(
    ProjectorCalibrationBase *calibration, int const &camera,
    RunLengthEncodedImage<unsigned char> *own, RunLengthEncodedImage<unsigned char> *neighbor,
    int const &pixels)
{
  auto overlap = MakeNew<RunLengthEncodedImage<unsigned char>>();
  if (!own || !neighbor || overlap->DeepCopy(*neighbor) != 0 || overlap->Intersect(*own) != 0)
  {
    return FindRegionBoundingBox(calibration, camera, nullptr);
  }
  SmartPointer<Gray> grown = Dilated(overlap.Get(), +1, pixels);
  return FindRegionBoundingBox(calibration, camera, grown.Get());
}
} // namespace kvx
