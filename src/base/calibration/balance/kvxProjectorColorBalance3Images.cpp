// The balance images on the projectors and the label masks in the cameras.
#include "kvxProjectorColorBalance3.h"

#include "kvxCameraGroup.h"
#include "kvxClassInitializer.h"
#include "kvxDisplay.h"
#include "kvxErrorHelper.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"
#include "kvxProjectorColorBalanceImageHelper.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cstdio>

namespace kvx
{
namespace
{
using Helper = ProjectorColorBalanceImageHelper;
} // namespace

unsigned char ProjectorColorBalance3::GetProjectorFirstMaskLabel(int const &p)
{
  return static_cast<unsigned char>(GetNumColorRegions() * p + 1);
}

bool ProjectorColorBalance3::MonitorRectangle(int const &p, int &x0, int &y0, int &x1,
                                              int &y1) const
{
  Display *display = m_DisplaySelectionHelper->GetDisplay();
  if (!display)
  {
    kvxErrorMacro(<< "No display for the balance images");
    return false;
  }
  display->GetGlobalMonitorCoordinates(m_DisplaySelectionHelper->GetSystemIndex(p), x0, y0, x1, y1);
  return true;
}

int ProjectorColorBalance3::ShowSolidWhiteImage(int const &n)
{
  Display *display = m_DisplaySelectionHelper->GetDisplay();
  if (!display)
  {
    kvxErrorMacro(<< "No display for the balance images");
    return KVX_INVALID_PARAMETERS;
  }
  display->Clear();
  if (n >= 0)
  {
    return KVX_SUCCESS;
  }
  for (int p = 0; p < m_NumProjectors; ++p)
  {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    MonitorRectangle(p, x0, y0, x1, y1);
    auto helper = MakeNew<Helper>();
    if (int const err = FindAndSetRegionOfInterest(p, x1 - x0, y1 - y0, helper.Get()))
    {
      return err;
    }
    helper->FillRegion();
    if (int const err = display->PushBytes(m_DisplaySelectionHelper->GetSystemIndex(p),
                                           unsigned(x0), unsigned(y0), unsigned(x1), unsigned(y1),
                                           helper->GetColorImage()->GetDataPointer()))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::ShowIntensityBalanceImage(int const &n)
{
  // Labels are bytes: R labels a projector must all stay below 256.
  int const regions = GetNumColorRegions();
  if (regions * m_NumProjectors > 255)
  {
    char text[256];
    std::snprintf(text, sizeof text,
                  "The colour balance can label at most %d projectors in one layer, this layer "
                  "has %d.",
                  255 / regions, m_NumProjectors);
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, text);
  }
  Display *display = m_DisplaySelectionHelper->GetDisplay();
  if (!display)
  {
    kvxErrorMacro(<< "No display for the balance images");
    return KVX_INVALID_PARAMETERS;
  }
  display->Clear();
  if (int const err = InitializeCameraImageMask())
  {
    return err;
  }
  for (int p = 0; p < m_NumProjectors; ++p)
  {
    if (int const err = DisplayProjectorColorCalibrationImageAndUpdateMasks(p, n))
    {
      return err;
    }
  }
  return MaskWithUnionOfBrightImages();
}

int ProjectorColorBalance3::DisplayProjectorColorCalibrationImageAndUpdateMasks(int const &p,
                                                                                int const &)
{
  Display *display = m_DisplaySelectionHelper->GetDisplay();
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!MonitorRectangle(p, x0, y0, x1, y1))
  {
    return KVX_INVALID_PARAMETERS;
  }
  auto helper = MakeNew<Helper>();
  unsigned char const intensity = static_cast<unsigned char>(m_ImageIntensity);
  if (m_UseCurvedColorImages)
  {
    helper->SetColors(display->GetColorOrder(), intensity);
    if (int const err = helper->DrawCurvedImage(p, m_DisplaySelectionHelper, m_GeometryMesh,
                                                m_GeometryTextureCoordinates, m_GeometryAlphas,
                                                static_cast<unsigned char>(p + 1)))
    {
      return err;
    }
  }
  else
  {
    if (int const err = FindAndSetRegionOfInterest(p, x1 - x0, y1 - y0, helper.Get()))
    {
      return err;
    }
    helper->SetColors(display->GetColorOrder(), intensity);
    helper->DrawRegions(GetProjectorFirstMaskLabel(p), m_FillStep);
  }
  for (int c = 0; c < NumCameras(); ++c)
  {
    if (WasProjectorInfoCollectedByCamera(p, c))
    {
      helper->AddToCameraMask(GetProjectorCalibration(p), GetCameraMask(c), c);
    }
  }
  return display->PushBytes(m_DisplaySelectionHelper->GetSystemIndex(p), unsigned(x0), unsigned(y0),
                            unsigned(x1), unsigned(y1), helper->GetColorImage()->GetDataPointer());
}

int ProjectorColorBalance3::FindAndSetRegionOfInterest(int const &p, int const &width,
                                                       int const &height, Helper *helper)
{
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = float(width);
  float y1 = float(height);
  bool seen[4] = {false, false, false, false};
  ProjectorCalibrationBase *calibration = GetProjectorCalibration(p);
  int const dilation = m_CameraNumPixelDilation;
  for (int c = 0; c < NumCameras(); ++c)
  {
    RunLengthEncodedImage<unsigned char> *own = GetBrightImage(p, c);
    if (own)
    {
      Helper::Box const b = Helper::FindProjectorRegionBoundingBox(calibration, c, own, dilation);
      x0 = std::max(x0, b.MinX);
      y0 = std::max(y0, b.MinY);
      x1 = std::min(x1, b.MaxX);
      y1 = std::min(y1, b.MaxY);
    }
    for (int s = 0; s < 4; ++s)
    {
      int const j = m_DisplaySelectionHelper->GetNeighbor(p, s);
      RunLengthEncodedImage<unsigned char> *other = j >= 0 ? GetBrightImage(j, c) : nullptr;
      if (!own || !other)
      {
        continue;
      }
      seen[s] = true;
      Helper::Box const o = Helper::FindOverlapBoundingBox(calibration, c, own, other, dilation);
      int minx = 0, maxx = 0, miny = 0, maxy = 0;
      ClassInitializer::Get("ColorBalanceOverlapIncreaseMinx", minx, 0, 0, 10000);
      ClassInitializer::Get("ColorBalanceOverlapIncreaseMaxx", maxx, 0, 0, 10000);
      ClassInitializer::Get("ColorBalanceOverlapIncreaseMiny", miny, 0, 0, 10000);
      ClassInitializer::Get("ColorBalanceOverlapIncreaseMaxy", maxy, 0, 0, 10000);
      switch (s)
      {
      case WhiteRegionLeftEdge:
        x0 = x0 < o.MaxX ? o.MaxX - float(minx) : x0;
        break;
      case WhiteRegionRightEdge:
        x1 = x1 > o.MinX ? o.MinX + float(maxx) : x1;
        break;
      case WhiteRegionTopEdge:
        y0 = y0 < o.MaxY ? o.MaxY - float(miny) : y0;
        break;
      default:
        y1 = y1 > o.MinY ? o.MinY + float(maxy) : y1;
        break;
      }
    }
  }
  for (int s = 0; s < 4; ++s)
  {
    int const j = m_DisplaySelectionHelper->GetNeighbor(p, s);
    if (j >= 0 && !seen[s])
    {
      char text[256];
      std::snprintf(text, sizeof text,
                    "Projectors %d and %d were not seen by a common camera.  Please reposition "
                    "the cameras and recalibrate",
                    p, j);
      return kvxCustomErrorMacro(KVX_ADJACENT_PROJECTORS_NOT_SEEN_BY_ANY_CAMERA, text);
    }
  }
  return helper->SetRegion(width, height, x0, y0, x1, y1);
}

int ProjectorColorBalance3::GetCameraSize(int const &camera, int &width, int &height) const
{
  for (int p = 0; p < m_NumProjectors; ++p)
  {
    if (RunLengthEncodedImage<unsigned char> *bright = GetBrightImage(p, camera))
    {
      width = bright->GetWidth();
      height = bright->GetHeight();
      return 0;
    }
  }
  width = 1;
  height = 1;
  return 1;
}

int ProjectorColorBalance3::InitializeCameraImageMask()
{
  int const cameras = NumCameras();
  if (m_CameraMasks.empty())
  {
    for (int c = 0; c < cameras; ++c)
    {
      int w = 1;
      int h = 1;
      GetCameraSize(c, w, h);
      auto *mask = Data2D<unsigned char, 1>::New();
      mask->SetWidth(std::max(w, 0));
      mask->SetHeight(std::max(h, 0));
      if (int const err = mask->Allocate())
      {
        mask->Release();
        return err;
      }
      m_CameraMasks.push_back(mask);
    }
  }
  for (Data2D<unsigned char, 1> *mask : m_CameraMasks)
  {
    mask->Zero();
  }
  return KVX_SUCCESS;
}

int ProjectorColorBalance3::MaskWithUnionOfBrightImages()
{
  for (int c = 0; c < int(m_CameraMasks.size()); ++c)
  {
    Data2D<unsigned char, 1> *mask = m_CameraMasks[size_t(c)];
    auto all = SmartPointer<RunLengthEncodedImage<unsigned char>>::Take(
        GetUnionOfProjectorBrightImages(c));
    if (all->GetWidth() < 0)
    {
      mask->Zero();
      continue;
    }
    UncompressedImage expanded(all.Get());
    Data2D<unsigned char, 1> const *lit = expanded.GetImage();
    if (expanded.GetError() || lit->GetWidth() != mask->GetWidth() ||
        lit->GetHeight() != mask->GetHeight())
    {
      kvxErrorMacro(<< "The bright regions of camera " << c << " differ in size from its mask");
      continue;
    }
    size_t const n = size_t(mask->GetWidth()) * size_t(mask->GetHeight());
    unsigned char const *l = lit->GetDataPointer();
    unsigned char *m = mask->GetDataPointer();
    for (size_t i = 0; i < n; ++i)
    {
      if (l[i] == 0)
      {
        m[i] = 0;
      }
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
