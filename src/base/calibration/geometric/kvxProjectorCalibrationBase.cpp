#include "kvxProjectorCalibrationBase.h"

#include "kvxBrightRegionSelector.h"
#include "kvxCamera.h"
#include "kvxCameraGroup.h"
#include "kvxClassInitializer.h"
#include "kvxConstantSource.h"
#include "kvxDetectGridRPTV.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxDisplayOrientation.h"
#include "kvxErrorHelper.h"
#include "kvxFindGridFromImage.h"
#include "kvxImageContainer.h"
#include "kvxImageWriter.h"
#include "kvxRectilinearGrid.h"
#include "kvxRegistry.h"
#include "kvxSmartPointer.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kvx
{
char const *const ProjectorCalibrationBase::FrontEndKey =
    "Software\\Vyr Projector Toolchest\\Tandemtrim";

namespace
{
ProjectorCalibrationBase *Self(void *object)
{
  return static_cast<ProjectorCalibrationBase *>(object);
}

// The general key, then the key with the projector number, with the general
// value as the default of the second.
template <class T> void ReadTwice(char const *key, int projector, T &value, T def, T min, T max)
{
  ClassInitializer::Get(key, value, def, min, max);
  char numbered[128];
  std::snprintf(numbered, sizeof(numbered), "%s%d", key, projector);
  T const general = value;
  ClassInitializer::Get(numbered, value, general, min, max);
}

std::string CacheFile(int camera, int projector)
{
  char const *dir = DirectoryInitializer::GetTempDirectoryName();
  char name[64];
  std::snprintf(name, sizeof(name), "normalizecache%d-%d", camera, projector);
  return std::string(dir ? dir : "") + name;
}

bool FileExists(std::string const &name)
{
  struct stat s;
  return stat(name.c_str(), &s) == 0;
}

int Truncated(double v)
{
  return !(v == v) ? 0 : int(std::clamp(v, -2147483647.0, 2147483647.0));
}

// A capture's grid pictures are written once all its cameras are searched:
// writing one would slow the search of the next.
struct PicturesAfterTheCameras
{
  PicturesAfterTheCameras() { FindGridFromImage::HoldDiagnosticPictures(true); }
  ~PicturesAfterTheCameras() { FindGridFromImage::HoldDiagnosticPictures(false); }
  PicturesAfterTheCameras(PicturesAfterTheCameras const &) = delete;
  PicturesAfterTheCameras &operator=(PicturesAfterTheCameras const &) = delete;
};
} // namespace

ProjectorCalibrationBase::ProjectorCalibrationBase()
    : m_GridFinder(FindGridFromImage::New()), m_ProjectorInputSpaceGrid(RectilinearGrid::New())
{
  // The grid pictures are on disk when a step returns, unless the caller
  // asks its finder for background writing and waits for them itself.
}

ProjectorCalibrationBase::~ProjectorCalibrationBase()
{
  ReleaseCountedObject(m_GridFinder);
  ReleaseCountedObject(m_GridOfSpots);
  ReleaseCountedObject(m_CameraGroup);
  ReleaseCountedObject(m_CameraUseArray);
  ReleaseCountedObject(m_CameraDeterminedInfo);
  ReleaseCountedObject(m_ProjectorInputSpaceGrid);
}

int ProjectorCalibrationBase::SolidColorProjection(void *object)
{
  return Self(object)->SolidColorProjection();
}
int ProjectorCalibrationBase::SolidColorCaptureProjection(void *object)
{
  return Self(object)->SolidColorCaptureProjection();
}
int ProjectorCalibrationBase::TestSolidColorProjection(void *object)
{
  return Self(object)->TestSolidColorProjection();
}
int ProjectorCalibrationBase::GridOfSpotsProjection(void *object)
{
  return Self(object)->GridOfSpotsProjection();
}
int ProjectorCalibrationBase::GridOfSpotsCaptureProjection(void *object)
{
  return Self(object)->GridOfSpotsCaptureProjection();
}

void ProjectorCalibrationBase::SetCameraGroup(CameraGroup *g)
{
  SetCountedObject(m_CameraGroup, g);
}
void ProjectorCalibrationBase::SetCameraUseArray(DataArray<bool> *a)
{
  SetCountedObject(m_CameraUseArray, a);
}
void ProjectorCalibrationBase::SetCameraDeterminedInfo(DataArray<CameraCollectedInfo> *a)
{
  SetCountedObject(m_CameraDeterminedInfo, a);
}
void ProjectorCalibrationBase::SetProjectorInputSpaceGrid(RectilinearGrid *g)
{
  SetCountedObject(m_ProjectorInputSpaceGrid, g);
}

RunLengthEncodedImage<unsigned char> *
ProjectorCalibrationBase::GetBrightImage(int const &camera) const
{
  if (!m_CameraDeterminedInfo || camera < 0 ||
      unsigned(camera) >= m_CameraDeterminedInfo->GetNumElements())
  {
    return nullptr;
  }
  return m_CameraDeterminedInfo->GetDataPointer()[camera].GetCompressedBrightImage();
}

bool ProjectorCalibrationBase::HasCameraCollectedInfo(int const &camera) const
{
  return GetBrightImage(camera) != nullptr;
}

void ProjectorCalibrationBase::ChannelColour(int const &channel, unsigned char *rgb)
{
  for (int c = 0; c < 3; ++c)
  {
    rgb[c] = channel == -1 || channel == c ? 255 : 0;
  }
}

bool ProjectorCalibrationBase::GetVYRKXRegistryFloat(char const *name, float &value) const
{
  std::string text;
  if (!platform::Registry::ReadString(platform::Hive::CurrentUser, FrontEndKey, name, text))
  {
    return false;
  }
  char *end = nullptr;
  double const v = std::strtod(text.c_str(), &end);
  value = float(v);
  return true;
}

bool ProjectorCalibrationBase::GetVYRKXRegistryDWORD(char const *name, int &value) const
{
  uint32_t v = 0;
  if (!platform::Registry::ReadDword(platform::Hive::CurrentUser, FrontEndKey, name, v))
  {
    return false;
  }
  value = int(v);
  return true;
}

void ProjectorCalibrationBase::ClassInitialize()
{
  SetDisplayOrientation(0);
  int const p = GetProjectorNum();
  ReadTwice("BrightRegionFractionalThreshold", p, m_BrightRegionFractionalThreshold, 0.6f, 0.0f,
            1.0f);
  ReadTwice("VeryConservativeBrightRegionLowThreshold", p,
            m_VeryConservativeBrightRegionLowThreshold, 0, 0, 1);
  ReadTwice("DesiredPixelX", p, m_DesiredPixelX, 12, 1, 1000);
  ReadTwice("DesiredPixelY", p, m_DesiredPixelY, 12, 1, 1000);
  ReadTwice("DesiredSpotSpacing", p, m_DesiredSpotSpacing, 1.4f, 0.0f, 1000.0f);
  ReadTwice("MaxNumSpotsInSpotPatternX", p, m_MaxNumSpotsInSpotPatternX, 1000, 4, 10000);
  ReadTwice("MaxNumSpotsInSpotPatternY", p, m_MaxNumSpotsInSpotPatternY, 1000, 4, 10000);
  ReadTwice("IgnoreEdgeSpots", p, m_IgnoreEdgeSpots, 0, 0, 1);
  ReadTwice("MinBrightRegionX", p, m_MinBrightRegionX, 80, 1, 10000000);
  ReadTwice("MinBrightRegionY", p, m_MinBrightRegionY, 80, 1, 10000000);
  ReadTwice("MaxBrightSkew", p, m_MaxBrightSkew, 25.0f, 0.01f, 100000.0f);
  ReadTwice("ProjectedLowSizeFractionalThreshold", p, m_ProjectedLowSizeFractionalThreshold, 0.5f,
            0.001f, 0.99999f);
  ReadTwice("ProjectedHighSizeFractionalThreshold", p, m_ProjectedHighSizeFractionalThreshold, 2.0f,
            1.00001f, 1000.0f);
  ReadTwice("GridDetectorMaxAngleThreshold", p, m_GridDetectorMaxAngleThreshold, 0.2617994f, 0.0f,
            90.0f);
  ReadTwice("ImageStrength", p, m_ImageStrength, 100.0f, 0.0f, 1e10f);
  ReadTwice("LowIntensityThresholdMultiplier", p, m_LowIntensityThresholdMultiplier, 1.0f, 0.0f,
            1000.0f);
  ReadTwice("OverrideLowIntensityThresholdMultiplier", p, m_OverrideLowIntensityThresholdMultiplier,
            -1.0f, -1000000.0f, 1.0f);
  ReadTwice("DoBrightLowThresholdByColor", p, m_DoBrightLowThresholdByColor, 1, 0, 1);
  ReadTwice("NormalizeByBrightRegion", p, m_NormalizeByBrightRegion, 0, 0, 1);
  if (m_NormalizeByBrightRegion == 1)
  {
    ReadTwice("CacheNormalizeImagesToDisk", p, m_CacheNormalizeImagesToDisk, 0, 0, 1);
  }
  ReadTwice("CheckBrightRegionTouchesEdgeOfCamera", p, m_CheckBrightRegionTouchesEdgeOfCamera, 1, 0,
            1);
  ReadTwice("PartialPatternForOrientation", p, m_PartialPatternForOrientation, false, false, true);
  ReadTwice("StopLightLeakage", p, m_StopLightLeakage, 0, 0, 1);
  ReadTwice("ColorChannelToShow", p, m_ColorChannelToShow, -1, -1, 2);
  ReadTwice("BrightColorChannelToShow", p, m_BrightColorChannelToShow, -1, -1, 2);
  ReadTwice("SpuriousSpotsUnlikely", p, m_SpuriousSpotsUnlikely, false, false, true);
  // White spots need a white solid colour to measure against.
  if (m_ColorChannelToShow == -1)
  {
    m_BrightColorChannelToShow = -1;
  }

  bool useVyr = false;
  ClassInitializer::Get("UseVYRProjector", useVyr, false, false, true);
  if (!useVyr)
  {
    return;
  }
  GetVYRKXRegistryFloat("DesiredSpotSpacing", m_DesiredSpotSpacing);
  GetVYRKXRegistryDWORD("DesiredPixelX", m_DesiredPixelX);
  GetVYRKXRegistryDWORD("DesiredPixelY", m_DesiredPixelY);
  GetVYRKXRegistryDWORD("NormalizeByBrightRegion", m_NormalizeByBrightRegion);
  m_MaxNumSpotsInSpotPatternX = std::min(m_MaxNumSpotsInSpotPatternX, 30);
  m_MaxNumSpotsInSpotPatternY = std::min(m_MaxNumSpotsInSpotPatternY, 30);
  GetVYRKXRegistryDWORD("MaxNumSpotsInSpotPatternX", m_MaxNumSpotsInSpotPatternX);
  GetVYRKXRegistryDWORD("MaxNumSpotsInSpotPatternY", m_MaxNumSpotsInSpotPatternY);
  // The front end writes these unchecked; below the settings' minima they
  // would size no spots or divide by zero.
  auto raise = [](char const *name, int &value, int minimum)
  {
    if (value < minimum)
    {
      kvxWarningMacro(<< "Registry value " << name << " of " << value << " raised to " << minimum);
      value = minimum;
    }
  };
  raise("DesiredPixelX", m_DesiredPixelX, 1);
  raise("DesiredPixelY", m_DesiredPixelY, 1);
  raise("MaxNumSpotsInSpotPatternX", m_MaxNumSpotsInSpotPatternX, 4);
  raise("MaxNumSpotsInSpotPatternY", m_MaxNumSpotsInSpotPatternY, 4);
  if (!(m_DesiredSpotSpacing >= 0.0f))
  {
    kvxWarningMacro(<< "Registry value DesiredSpotSpacing of " << m_DesiredSpotSpacing
                    << " raised to 0");
    m_DesiredSpotSpacing = 0.0f;
  }
  if (m_NormalizeByBrightRegion == 1)
  {
    ReadTwice("CacheNormalizeImagesToDisk", p, m_CacheNormalizeImagesToDisk, 0, 0, 1);
  }
}

int ProjectorCalibrationBase::Initialize()
{
  auto *info = DataArray<CameraCollectedInfo>::New();
  info->SetNumElements(m_CameraGroup ? m_CameraGroup->GetNumCameras() : 0);
  if (int const err = info->Allocate())
  {
    info->UnRegister();
    return err;
  }
  SetCameraDeterminedInfo(info);
  info->UnRegister();
  return 0;
}

void ProjectorCalibrationBase::Reset()
{
  ProjectorCalibrationData::Reset();
  ReleaseCountedObject(m_CameraDeterminedInfo);
  ReleaseCountedObject(m_GridOfSpots);
}

bool ProjectorCalibrationBase::MonitorRectangle(int &left, int &top, int &right, int &bottom) const
{
  Display *d = GetDisplay();
  if (!d)
  {
    kvxErrorMacro(<< "No display for projector " << GetProjectorNum());
    return false;
  }
  d->GetGlobalMonitorCoordinates(GetProjectorNum(), left, top, right, bottom);
  return true;
}

int ProjectorCalibrationBase::ProjectSolidColor(unsigned char *rgb) const
{
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!MonitorRectangle(left, top, right, bottom))
  {
    return KVX_INVALID_PARAMETERS;
  }
  auto source = MakeNew<ConstantSource<Data2D<unsigned char, 3>>>();
  source->SetForeground(rgb);
  if (int const err = source->SetOutputImageSize(right - left, bottom - top))
  {
    return err;
  }
  source->Update();
  Display *d = GetDisplay();
  d->Clear();
  return d->PushBytes(GetProjectorNum(), unsigned(left), unsigned(top), unsigned(right),
                      unsigned(bottom), source->GetOutput()->GetDataPointer());
}

int ProjectorCalibrationBase::SolidColorProjection() const
{
  unsigned char rgb[3];
  ChannelColour(m_BrightColorChannelToShow, rgb);
  return ProjectSolidColor(rgb);
}

int ProjectorCalibrationBase::TestSolidColorProjection() const
{
  Display *d = GetDisplay();
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!MonitorRectangle(left, top, right, bottom))
  {
    return KVX_INVALID_PARAMETERS;
  }
  unsigned const w = d->GetWidth();
  unsigned const h = d->GetHeight();
  auto grab = MakeNew<Data2D<unsigned char, 3>>();
  grab->SetWidth(int(w));
  grab->SetHeight(int(h));
  if (int const err = grab->Allocate())
  {
    return err;
  }
  if (int const err = d->PullBytes(0, 0, w, h, grab->GetDataPointer()))
  {
    return err;
  }
  unsigned char colour[3];
  ChannelColour(m_BrightColorChannelToShow, colour);
  unsigned char const black[3] = {0, 0, 0};
  bool wrong = false;
  for (int y = 0; y < int(h); ++y)
  {
    for (int x = 0; x < int(w); ++x)
    {
      bool const inside = x >= left && x < right && y >= top && y < bottom;
      unsigned char const *want = inside ? colour : black;
      unsigned char const *px = grab->GetPixel(x, y);
      if (px[0] != want[0] || px[1] != want[1] || px[2] != want[2])
      {
        wrong = true;
        kvxErrorMacro(<< "Failed to project correct byte: i,j " << x << " " << y << " "
                      << char(px[0]));
      }
    }
  }
  if (wrong)
  {
    char const *dir = DirectoryInitializer::GetTempDirectoryName();
    ImageWriter::Write((std::string(dir ? dir : "") + "grab.tif").c_str(), grab.Get());
  }
  return 0;
}

void ProjectorCalibrationBase::ChooseCameras(DataArray<bool> &use) const
{
  unsigned const n = m_CameraGroup ? m_CameraGroup->GetNumCameras() : 0;
  use.SetNumElements(n);
  use.Allocate();
  if (m_CameraUseArray && m_CameraUseArray->GetNumElements() == n &&
      m_CameraUseArray->GetDataPointer())
  {
    for (unsigned i = 0; i < n; ++i)
    {
      use.GetDataPointer()[i] = m_CameraUseArray->GetDataPointer()[i];
    }
    return;
  }
  bool any = false;
  for (unsigned i = 0; i < n; ++i)
  {
    use.GetDataPointer()[i] = HasCameraCollectedInfo(int(i));
    any = any || use.GetDataPointer()[i];
  }
  if (!any)
  {
    for (unsigned i = 0; i < n; ++i)
    {
      use.GetDataPointer()[i] = true;
    }
  }
}

int ProjectorCalibrationBase::GetProcessedCameraImage()
{
  if (!m_CameraGroup)
  {
    kvxErrorMacro(<< "No cameras for projector " << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  auto use = MakeNew<DataArray<bool>>();
  ChooseCameras(*use);
  if (int const err = m_CameraGroup->Update(*use))
  {
    return err;
  }
  m_CameraGroup->SubtractBackground(*use);
  m_CameraGroup->MaskOutput(*use);
  if (m_NormalizeByBrightRegion && m_CameraDeterminedInfo)
  {
    for (unsigned i = 0;
         i < m_CameraDeterminedInfo->GetNumElements() && i < m_CameraGroup->GetNumCameras(); ++i)
    {
      CameraCollectedInfo &info = m_CameraDeterminedInfo->GetDataPointer()[i];
      if (!info.GetNormalizeImage())
      {
        continue;
      }
      if (m_CacheNormalizeImagesToDisk)
      {
        if (int const err = ReadNormalizeImageFromCache(info, int(i), GetProjectorNum()))
        {
          return err;
        }
      }
      Camera *camera = m_CameraGroup->GetCamera(int(i));
      ImageContainer *picture = camera ? camera->GetOutputImageContainer() : nullptr;
      if (picture && picture->GetTriColor8bitImageData())
      {
        info.InPlaceNormalizeImage(picture->GetTriColor8bitImageData());
      }
      if (m_CacheNormalizeImagesToDisk)
      {
        info.GetNormalizeImage()->Deallocate();
      }
    }
  }
  return 0;
}

int ProjectorCalibrationBase::SolidColorCaptureACamera(ImageContainer *picture,
                                                       CameraCollectedInfo &info, int &width,
                                                       int &height) const
{
  Data2D<unsigned char, 3> *pixels = picture ? picture->GetTriColor8bitImageData() : nullptr;
  if (!pixels)
  {
    kvxErrorMacro(<< "The camera gave no colour picture");
    return KVX_INVALID_PARAMETERS;
  }
  bool separate = false;
  ClassInitializer::Get("SeperateWidthHeightCalculation", separate, false, false, true);
  int minimumSize = 100;
  int const def = m_CameraGroup && m_CameraGroup->GetNumCameras() == 1
                      ? Truncated(double(m_MinBrightRegionX) * double(m_MinBrightRegionY))
                      : 100;
  ClassInitializer::Get("MinimumBrightRegionSize", minimumSize, def, 0, 10000000);

  auto selector = MakeNew<BrightRegionSelector>();
  selector->SetInitialHighThreshold(m_BrightRegionFractionalThreshold);
  selector->SetHighThresholdStepMultiplier(0.7f);
  selector->SetMinRegionSizeX(m_MinBrightRegionX);
  selector->SetMinRegionSizeY(m_MinBrightRegionY);
  selector->SetMaxSkew(m_MaxBrightSkew);
  selector->SetSeperateWidthHeightCalculation(separate);
  selector->SetCheckForRegionTouchesEdgeOfImage(m_CheckBrightRegionTouchesEdgeOfCamera);
  selector->SetStopLightLeakage(m_StopLightLeakage);
  selector->SetProjectorNumForErrorMessages(GetProjectorNum());
  selector->SetMinimumBrightRegionSize(minimumSize);
  auto *filter = selector->GetBrightFilter();
  filter->SetInput(pixels);
  if (int const err = filter->SetOutputImageSizeToInputImageSize())
  {
    return err;
  }
  filter->SetDoLowThresholdByColor(m_DoBrightLowThresholdByColor);
  filter->SetVeryConservativeLowThresh(m_VeryConservativeBrightRegionLowThreshold);
  filter->SetColorChannelShown(m_BrightColorChannelToShow);
  filter->SetMaxSizeImperfectionTofix(10);
  if (int const err = selector->Update())
  {
    kvxErrorMacro(<< "Failed to find bright region, err: " << err);
    return err;
  }
  width = selector->GetBrightX();
  height = selector->GetBrightY();
  info.SetBrightAverageIntensity(int(filter->GetAverageIntensity()));
  auto bright = MakeNew<RunLengthEncodedImage<unsigned char>>();
  if (int const err = bright->Compress(*filter->GetOutput(), 1000))
  {
    return err;
  }
  info.SetCompressedBrightImage(bright.Get());
  if (m_NormalizeByBrightRegion)
  {
    info.FormNormalizationImage(picture);
  }
  return 0;
}

int ProjectorCalibrationBase::SolidColorCaptureProjection()
{
  if (!m_CameraGroup)
  {
    kvxErrorMacro(<< "No cameras for projector " << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  if (!m_CameraDeterminedInfo)
  {
    Initialize();
  }
  m_CameraGroup->SetDesired16bit(0);
  int const cameras = int(
      std::min<unsigned>(m_CameraGroup->GetNumCameras(), m_CameraDeterminedInfo->GetNumElements()));
  bool const useArray =
      m_CameraUseArray && m_CameraUseArray->GetDataPointer() &&
      m_CameraUseArray->GetNumElements() == unsigned(m_CameraGroup->GetNumCameras());
  int width = INT_MAX;
  int height = INT_MAX;
  bool succeeded = false;
  int last = 0;
  for (int attempt = 0; attempt < 3 && !succeeded; ++attempt)
  {
    if (int const err = GetProcessedCameraImage())
    {
      return err;
    }
    for (int j = 0; j < cameras; ++j)
    {
      CameraCollectedInfo &info = m_CameraDeterminedInfo->GetDataPointer()[j];
      if (info.GetCompressedBrightImage() || (useArray && !m_CameraUseArray->GetDataPointer()[j]))
      {
        continue;
      }
      Camera *camera = m_CameraGroup->GetCamera(j);
      int w = 0;
      int h = 0;
      int err = SolidColorCaptureACamera(camera ? camera->GetOutputImageContainer() : nullptr, info,
                                         w, h);
      if (err == 0 && m_CacheNormalizeImagesToDisk)
      {
        err = CacheNormalizeImageToDisk(info, j, GetProjectorNum());
      }
      last = err;
      if (err)
      {
        kvxMessageMacro(<< "Failed to capture Bright region for camera " << j << " for projector "
                        << GetProjectorNum() + 1);
        continue;
      }
      succeeded = true;
      info.SetBrightImageX(w);
      info.SetBrightImageY(h);
      width = std::min(width, w);
      height = std::min(height, h);
    }
  }
  if (!succeeded)
  {
    return last;
  }
  kvxErrorMacro(
      << " assuming the smallest bright region is the one -- causes problems with expected "
         "size of spots!");
  char key[64];
  std::snprintf(key, sizeof(key), "BrightOverrideX%d", GetProjectorNum());
  int const foundWidth = width;
  ClassInitializer::Get(key, width, foundWidth, 0, 100000);
  std::snprintf(key, sizeof(key), "BrightOverrideY%d", GetProjectorNum());
  int const foundHeight = height;
  ClassInitializer::Get(key, height, foundHeight, 0, 100000);
  kvxMessageMacro(<< "Final Bright Size for proj:" << GetProjectorNum() << ":" << width << " "
                  << height);

  // A zero override, or a projector so small against its bright region that
  // a spot or a gap would be under one pixel, would size no usable grid
  // (and divide by zero further on).
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!MonitorRectangle(left, top, right, bottom))
  {
    return KVX_INVALID_PARAMETERS;
  }
  bool const swapped = DisplayOrientation::IsYAndXFlipped(GetDisplayOrientation());
  int const bw = swapped ? height : width;
  int const bh = swapped ? width : height;
  int sx = 0;
  int sy = 0;
  if (bw > 0 && bh > 0)
  {
    sx = Truncated(double(float(right - left) / float(bw) * float(m_DesiredPixelX)));
    sy = Truncated(double(float(bottom - top) / float(bh) * float(m_DesiredPixelY)));
  }
  int const spaceX = Truncated(double((m_DesiredSpotSpacing + 1.0f) * float(sx)));
  int const spaceY = Truncated(double((m_DesiredSpotSpacing + 1.0f) * float(sy)));
  if (sx < 1 || sy < 1 || spaceX < 1 || spaceY < 1)
  {
    char text[ErrorHelper::CustomErrorMessageSize];
    std::snprintf(
        text, sizeof(text),
        "The bright region of %d by %d camera pixels gives spots of %d by %d and a spacing "
        "of %d by %d projector pixels for projector %d; a spot pattern needs at least one.",
        width, height, sx, sy, spaceX, spaceY, GetProjectorNum() + 1);
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, text);
  }
  CreateGridOfSpotsFromBrightImageSize(width, height);
  return 0;
}

int ProjectorCalibrationBase::CacheNormalizeImageToDisk(CameraCollectedInfo &info, int camera,
                                                        int projector)
{
  Data2D<float, 1> *image = info.GetNormalizeImage();
  if (!image)
  {
    return 0;
  }
  std::string const name = CacheFile(camera, projector);
  if (FileExists(name) && std::remove(name.c_str()) != 0)
  {
    char text[ErrorHelper::CustomErrorMessageSize];
    std::snprintf(text, sizeof(text), "Old file %s could not be removed", name.c_str());
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_DELETE_FILE, text);
  }
  FILE *f = std::fopen(name.c_str(), "wb");
  if (!f)
  {
    char text[ErrorHelper::CustomErrorMessageSize];
    std::snprintf(text, sizeof(text), "Could not write to cache file %s", name.c_str());
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING, text);
  }
  size_t const n = image->GetNumElements();
  size_t const written =
      image->GetDataPointer() ? std::fwrite(image->GetDataPointer(), sizeof(float), n, f) : 0;
  bool const ok = std::fclose(f) == 0 && written == n;
  if (!ok)
  {
    // A short write would come back as a wrong normalisation.
    std::remove(name.c_str());
    char text[ErrorHelper::CustomErrorMessageSize];
    std::snprintf(text, sizeof(text), "Could not write to cache file %s", name.c_str());
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING, text);
  }
  image->Deallocate();
  return 0;
}

int ProjectorCalibrationBase::ReadNormalizeImageFromCache(CameraCollectedInfo &info, int camera,
                                                          int projector)
{
  Data2D<float, 1> *image = info.GetNormalizeImage();
  if (!image)
  {
    return 0;
  }
  std::string const name = CacheFile(camera, projector);
  FILE *f = std::fopen(name.c_str(), "rb");
  if (!f)
  {
    char text[ErrorHelper::CustomErrorMessageSize];
    std::snprintf(text, sizeof(text), "Could not read cache file %s", name.c_str());
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_OPEN_FILE_FOR_READING, text);
  }
  if (int const err = image->Allocate())
  {
    std::fclose(f);
    return err;
  }
  size_t const n = image->GetNumElements();
  size_t const got = std::fread(image->GetDataPointer(), sizeof(float), n, f);
  std::fclose(f);
  if (got != n)
  {
    // A short cache file is refused rather than used half read.
    char text[ErrorHelper::CustomErrorMessageSize];
    std::snprintf(text, sizeof(text), "Could not read cache file %s", name.c_str());
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_OPEN_FILE_FOR_READING, text);
  }
  return 0;
}

int ProjectorCalibrationBase::ReleaseNormalizationImages()
{
  if (!m_CameraDeterminedInfo)
  {
    return 0;
  }
  for (unsigned i = 0; i < m_CameraDeterminedInfo->GetNumElements(); ++i)
  {
    m_CameraDeterminedInfo->GetDataPointer()[i].SetNormalizeImage(nullptr);
    if (m_CacheNormalizeImagesToDisk)
    {
      std::string const name = CacheFile(int(i), GetProjectorNum());
      if (FileExists(name) && std::remove(name.c_str()) != 0)
      {
        char text[ErrorHelper::CustomErrorMessageSize];
        std::snprintf(text, sizeof(text), "Old file %s could not be removed", name.c_str());
        kvxErrorMacro(<< text);
        return ErrorHelper::ErrorWithCustomMessage(KVX_UNABLE_TO_DELETE_FILE, text);
      }
    }
  }
  return 0;
}

void ProjectorCalibrationBase::SetFindGridParameters(FindGridFromImage *finder, int const &camera)
{
  if (!finder || !m_CameraDeterminedInfo || camera < 0 ||
      unsigned(camera) >= m_CameraDeterminedInfo->GetNumElements())
  {
    return;
  }
  CameraCollectedInfo const &info = m_CameraDeterminedInfo->GetDataPointer()[camera];
  finder->SetBrightImage(info.GetCompressedBrightImage());
  finder->SetBrightAverageIntensity(info.GetBrightAverageIntensity());
  finder->SetLowIntensityThresholdMultiplier(m_LowIntensityThresholdMultiplier);
  finder->SetOverrideLowIntensityThresholdMultiplier(m_OverrideLowIntensityThresholdMultiplier);
  finder->SetColorChannelUsed(m_ColorChannelToShow);
  finder->SetBrightColorChannelUsed(m_BrightColorChannelToShow);
  finder->SetIgnoreEdgeSpots(m_IgnoreEdgeSpots);
  finder->SetStepX(m_GridOfSpots ? m_GridOfSpots->GetStepX() : 1);
  finder->SetStepY(m_GridOfSpots ? m_GridOfSpots->GetStepY() : 1);
  finder->SetExpectedPixelX(info.GetExpectedSpotSizeX());
  finder->SetExpectedPixelY(info.GetExpectedSpotSizeY());
  finder->SetDesiredSpotSpacing(m_DesiredSpotSpacing);
  finder->SetLowSizeFractionalThreshold(m_ProjectedLowSizeFractionalThreshold);
  finder->SetHighSizeFractionalThreshold(m_ProjectedHighSizeFractionalThreshold);
  finder->SetSpuriousSpotsUnlikely(m_SpuriousSpotsUnlikely);
  finder->SetTryReallyHardToGetAllSpots(false);
  finder->SetGridDetectorMaxAngleThreshold(m_GridDetectorMaxAngleThreshold);
}

void ProjectorCalibrationBase::CreateGridOfSpotsFromBrightImageSize(int const &bw, int const &bh)
{
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!MonitorRectangle(left, top, right, bottom) || bw <= 0 || bh <= 0)
  {
    return;
  }
  float const w = float(right - left);
  float const h = float(bottom - top);
  bool const swapped = DisplayOrientation::IsYAndXFlipped(GetDisplayOrientation());
  int const sx = Truncated(swapped ? double(w / float(bh) * float(m_DesiredPixelX))
                                   : double(w / float(bw) * float(m_DesiredPixelX)));
  int const sy = Truncated(swapped ? double(h / float(bw) * float(m_DesiredPixelY))
                                   : double(h / float(bh) * float(m_DesiredPixelY)));
  float factorX = 1.0f;
  float factorY = 1.0f;
  CreateGridOfSpots(sx, sy, factorX, factorY);
  if (!m_CameraDeterminedInfo)
  {
    return;
  }
  for (unsigned i = 0; i < m_CameraDeterminedInfo->GetNumElements(); ++i)
  {
    CameraCollectedInfo &info = m_CameraDeterminedInfo->GetDataPointer()[i];
    if (!info.GetCompressedBrightImage())
    {
      continue;
    }
    float const bx = float(info.GetBrightImageX());
    float const by = float(info.GetBrightImageY());
    if (swapped)
    {
      info.SetExpectedSpotSizeX(
          Truncated(double(factorX * (by / float(bh) * float(m_DesiredPixelX)))));
      info.SetExpectedSpotSizeY(
          Truncated(double((bx / float(bw)) * float(m_DesiredPixelY) * factorY)));
    }
    else
    {
      info.SetExpectedSpotSizeX(
          Truncated(double(factorX * (bx / float(bw) * float(m_DesiredPixelX)))));
      info.SetExpectedSpotSizeY(
          Truncated(double((by / float(bh)) * float(m_DesiredPixelY) * factorY)));
    }
  }
}

void ProjectorCalibrationBase::CreateGridOfSpots(int const &sizeX, int const &sizeY, float &factorX,
                                                 float &factorY)
{
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!MonitorRectangle(left, top, right, bottom))
  {
    return;
  }
  int sx = sizeX;
  int sy = sizeY;
  int spaceX = Truncated(double((m_DesiredSpotSpacing + 1.0f) * float(sx)));
  int spaceY = Truncated(double((m_DesiredSpotSpacing + 1.0f) * float(sy)));
  unsigned char spot[3];
  ChannelColour(m_ColorChannelToShow, spot);
  unsigned char const black[3] = {0, 0, 0};
  SpotPattern *pattern = SpotPattern::New();
  pattern->GetOutput()->SetWidth(right - left);
  pattern->GetOutput()->SetHeight(bottom - top);
  pattern->SetForeground(spot);
  pattern->SetBackground(black);
  pattern->SetRectangleSizeX(sx);
  pattern->SetRectangleSizeY(sy);
  pattern->SetSpaceX(spaceX);
  pattern->SetSpaceY(spaceY);
  int offsetX = 0;
  int offsetY = 0;
  ClassInitializer::Get("OffsetXGrid", offsetX, 0, 0, 100);
  ClassInitializer::Get("OffsetYGrid", offsetY, 0, 0, 100);
  pattern->SetOffsetSizeX(offsetX);
  pattern->SetOffsetSizeY(offsetY);
  pattern->ComputeNumxNumy();
  ReleaseCountedObject(m_GridOfSpots);
  m_GridOfSpots = pattern;
  kvxMessageMacro(<< "maxx: " << m_MaxNumSpotsInSpotPatternX);
  kvxMessageMacro(<< "maxy: " << m_MaxNumSpotsInSpotPatternY);
  if (pattern->GetNumx() > m_MaxNumSpotsInSpotPatternX && m_MaxNumSpotsInSpotPatternX > 0)
  {
    float const f = float(pattern->GetNumx()) / float(m_MaxNumSpotsInSpotPatternX);
    kvxMessageMacro(<< "Too many spots in x-dir by factor: " << f);
    kvxMessageMacro(<< "old size: " << sx);
    kvxMessageMacro(<< "old spacing: " << spaceX);
    sx = Truncated(double(std::sqrt(f) * float(sx)));
    spaceX = Truncated(double(float(spaceX) * f));
    pattern->SetRectangleSizeX(sx);
    pattern->SetSpaceX(spaceX);
    pattern->ComputeNumxNumy();
    kvxMessageMacro(<< "new size: " << sx);
    kvxMessageMacro(<< "new spacing: " << spaceX);
    factorX = f;
  }
  if (pattern->GetNumy() > m_MaxNumSpotsInSpotPatternY && m_MaxNumSpotsInSpotPatternY > 0)
  {
    float const f = float(pattern->GetNumy()) / float(m_MaxNumSpotsInSpotPatternY);
    kvxMessageMacro(<< "Too many spots in y-dir by factor: " << f);
    kvxMessageMacro(<< "old size: " << sy);
    kvxMessageMacro(<< "old spacing: " << spaceY);
    sy = Truncated(double(std::sqrt(f) * float(sy)));
    spaceY = Truncated(double(float(spaceY) * f));
    pattern->SetRectangleSizeY(sy);
    pattern->SetSpaceY(spaceY);
    pattern->ComputeNumxNumy();
    kvxMessageMacro(<< "new size: " << sy);
    kvxMessageMacro(<< "new spacing: " << spaceY);
    factorY = f;
  }
  pattern->FillInputSpaceGrid(m_ProjectorInputSpaceGrid);
  m_ProjectorInputSpaceGrid->SetOffsetx(m_ProjectorInputSpaceGrid->GetOffsetx() + float(left));
  m_ProjectorInputSpaceGrid->SetOffsety(m_ProjectorInputSpaceGrid->GetOffsety() + float(top));
  std::ostringstream grid;
  m_ProjectorInputSpaceGrid->PrintSelf(grid, Indent());
  kvxMessageMacro(<< "CameraWarp " << grid.str());
}

int ProjectorCalibrationBase::ShowGrid()
{
  if (!m_GridOfSpots)
  {
    kvxErrorMacro(<< "No spot pattern for projector " << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  if (!MonitorRectangle(left, top, right, bottom))
  {
    return KVX_INVALID_PARAMETERS;
  }
  if (int const err = m_GridOfSpots->Update())
  {
    return err;
  }
  Display *d = GetDisplay();
  d->Clear();
  int const err = d->PushBytes(GetProjectorNum(), unsigned(left), unsigned(top), unsigned(right),
                               unsigned(bottom), m_GridOfSpots->GetOutput()->GetDataPointer());
  // The pixels exist only while shown.
  m_GridOfSpots->GetOutput()->Deallocate();
  return err;
}

int ProjectorCalibrationBase::GridOfSpotsProjectionWithOffsets(int const &column, int const &row)
{
  if (!m_GridOfSpots)
  {
    kvxErrorMacro(<< "No spot pattern for projector " << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  m_GridOfSpots->SetMinXRec(column);
  m_GridOfSpots->SetMaxXRec(INT_MAX);
  m_GridOfSpots->SetMinYRec(row);
  m_GridOfSpots->SetMaxYRec(INT_MAX);
  m_GridOfSpots->SetDrawLastRectangle(true);
  unsigned char spot[3];
  ChannelColour(m_ColorChannelToShow, spot);
  m_GridOfSpots->SetForeground(spot);
  return ShowGrid();
}

int ProjectorCalibrationBase::GridOfSpotsProjection()
{
  return GridOfSpotsProjectionWithOffsets(0, 0);
}

int ProjectorCalibrationBase::ShowPartialGridRegion(int const &x0, int const &y0, int const &nx,
                                                    int const &ny, bool const &drawLast)
{
  if (!m_GridOfSpots)
  {
    kvxErrorMacro(<< "No spot pattern for projector " << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  int const sx = m_GridOfSpots->GetStepX();
  int const sy = m_GridOfSpots->GetStepY();
  m_GridOfSpots->SetMinXRec(sx * x0);
  m_GridOfSpots->SetMinYRec(sy * y0);
  m_GridOfSpots->SetMaxXRec((x0 + nx) * sx);
  m_GridOfSpots->SetMaxYRec((y0 + ny) * sy);
  m_GridOfSpots->SetDrawLastRectangle(drawLast);
  return ShowGrid();
}

int ProjectorCalibrationBase::ShowCentralGridRegion(int &x0, int &y0, int const &nx, int const &ny)
{
  if (!m_GridOfSpots)
  {
    kvxErrorMacro(<< "No spot pattern for projector " << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  int const sx = std::max(m_GridOfSpots->GetStepX(), 1);
  int const sy = std::max(m_GridOfSpots->GetStepY(), 1);
  x0 = ((m_GridOfSpots->GetNumx() - 1) / sx + 1) / 2 - (nx - 1) / 2;
  y0 = ((m_GridOfSpots->GetNumy() - 1) / sy + 1) / 2 - (ny - 1) / 2;
  if (m_PartialPatternForOrientation)
  {
    return ShowPartialGridRegion(x0, y0, nx, ny - 1, false);
  }
  return ShowPartialGridRegion(x0, y0, nx, ny, true);
}

int ProjectorCalibrationBase::SearchCamera(int const &camera, unsigned const &minimum,
                                           unsigned const &expected, unsigned const &maximum,
                                           Vector2 *out, int const &projectorNum,
                                           int const &cameraNum)
{
  Camera *c = m_CameraGroup->GetCamera(camera);
  ImageContainer *picture = c ? c->GetOutputImageContainer() : nullptr;
  Data2D<unsigned char, 3> *pixels = picture ? picture->GetTriColor8bitImageData() : nullptr;
  int const err = pixels ? m_GridFinder->FindGrid(pixels, minimum, expected, maximum, out,
                                                  projectorNum, cameraNum)
                         : KVX_INVALID_PARAMETERS;
  m_GridFinder->CleanUp();
  return err;
}

int ProjectorCalibrationBase::GridOfSpotsCaptureProjection()
{
  if (!m_CameraGroup || !m_CameraDeterminedInfo)
  {
    kvxErrorMacro(<< "No cameras or no bright regions for projector " << GetProjectorNum());
    return KVX_INVALID_PARAMETERS;
  }
  int const numx = m_ProjectorInputSpaceGrid->GetNumx();
  int const numy = m_ProjectorInputSpaceGrid->GetNumy();
  unsigned const n = unsigned(std::max(numx, 0)) * unsigned(std::max(numy, 0));
  int const cameras = int(
      std::min<unsigned>(m_CameraGroup->GetNumCameras(), m_CameraDeterminedInfo->GetNumElements()));
  int failure = 0;
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    if (int const err = GetProcessedCameraImage())
    {
      return err;
    }
    if (cameras == 0)
    {
      break;
    }
    failure = 0;
    PicturesAfterTheCameras const held;
    for (int j = 0; j < cameras; ++j)
    {
      CameraCollectedInfo &info = m_CameraDeterminedInfo->GetDataPointer()[j];
      if (!info.GetCompressedBrightImage())
      {
        continue;
      }
      info.IfNecessaryAllocateMeasurementAndConfidences(int(n));
      m_GridFinder->SetDetectAllSpots(numx, numy, GetDisplayOrientation(), false);
      SetFindGridParameters(m_GridFinder, j);
      Vector2 *out =
          info.GetGridMeasurements() ? info.GetGridMeasurements()->GetDataPointer() : nullptr;
      int const err =
          out ? SearchCamera(j, n, n, n, out, GetProjectorNum(), j) : KVX_FAILED_TO_ALLOCATE_MEMORY;
      if (err)
      {
        failure = err;
        continue;
      }
      float const confidence = m_ImageStrength / (ConfidenceDivisor * ConfidenceDivisor);
      if (DataArray<float> *c = info.GetMeasurementConfidences())
      {
        std::fill(c->GetDataPointer(), c->GetDataPointer() + c->GetNumElements(), confidence);
      }
    }
    if (failure == 0)
    {
      break;
    }
  }
  if (failure)
  {
    return failure;
  }
  return ReleaseNormalizationImages();
}

int ProjectorCalibrationBase::CaptureCentralGridRegion(int const &nx, int const &ny)
{
  if (!m_CameraGroup || !m_CameraDeterminedInfo)
  {
    return KVX_INVALID_PARAMETERS;
  }
  int const rows = m_PartialPatternForOrientation ? ny - 1 : ny;
  int const k = m_PartialPatternForOrientation ? nx * (ny - 1) - 1 : nx * ny;
  unsigned const count = unsigned(std::max(k, 0));
  int const cameras = int(
      std::min<unsigned>(m_CameraGroup->GetNumCameras(), m_CameraDeterminedInfo->GetNumElements()));
  int failure = 0;
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    if (int const err = GetProcessedCameraImage())
    {
      return err;
    }
    failure = 0;
    PicturesAfterTheCameras const held;
    for (int j = 0; j < cameras; ++j)
    {
      CameraCollectedInfo &info = m_CameraDeterminedInfo->GetDataPointer()[j];
      if (!info.GetCompressedBrightImage() || info.AreKnownCentralSpotsCollected())
      {
        continue;
      }
      info.AllocateKnownCentralSpotsIfNecessary(nx, rows);
      m_GridFinder->SetDetectAllSpots(nx, rows, GetDisplayOrientation(),
                                      m_PartialPatternForOrientation);
      SetFindGridParameters(m_GridFinder, j);
      m_GridFinder->SetTryReallyHardToGetAllSpots(true);
      m_GridFinder->SetColorChannelUsed(m_ColorChannelToShow);
      Vector2 *out = info.GetKnownCentralSpots();
      int const err =
          out ? SearchCamera(j, count, count, count, out, -1, -1) : KVX_FAILED_TO_ALLOCATE_MEMORY;
      if (err)
      {
        failure = err;
      }
    }
    if (failure == 0)
    {
      break;
    }
  }
  return failure;
}

int ProjectorCalibrationBase::CaptureCentralGridExtension(int const &x0, int const &y0,
                                                          int const &nx, int const &ny,
                                                          float const &minFraction,
                                                          float const &maxFraction)
{
  if (!m_CameraGroup || !m_CameraDeterminedInfo || !m_GridOfSpots)
  {
    return KVX_INVALID_PARAMETERS;
  }
  int const rows = m_PartialPatternForOrientation ? ny - 1 : ny;
  int const sx = std::max(m_GridOfSpots->GetStepX(), 1);
  int const sy = std::max(m_GridOfSpots->GetStepY(), 1);
  int const gx = (m_GridOfSpots->GetNumx() - 1) / sx + 1;
  int const gy = (m_GridOfSpots->GetNumy() - 1) / sy + 1;
  int const total = std::max(gx, 0) * std::max(gy, 0);
  int const cameras = int(
      std::min<unsigned>(m_CameraGroup->GetNumCameras(), m_CameraDeterminedInfo->GetNumElements()));
  int failure = 0;
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    if (int const err = GetProcessedCameraImage())
    {
      return err;
    }
    failure = 0;
    PicturesAfterTheCameras const held;
    for (int j = 0; j < cameras; ++j)
    {
      CameraCollectedInfo &info = m_CameraDeterminedInfo->GetDataPointer()[j];
      if (!info.AreKnownCentralSpotsCollected())
      {
        continue;
      }
      if (!info.GetExtendedCentralSpots())
      {
        info.IfNecessaryAllocateExtendedCentralSpots(total);
      }
      auto detector = MakeNew<DetectGridRPTV>();
      detector->SetGridSize(gx, gy);
      detector->KnownGridExtension(x0, y0, nx, rows, info.GetKnownCentralSpots());
      m_GridFinder->SetGridDetector(detector.Get());
      m_GridFinder->SetDisplayOrientationToUse(0);
      SetFindGridParameters(m_GridFinder, j);
      unsigned const minimum = unsigned(std::max(Truncated(double(float(total) * minFraction)), 0));
      unsigned const maximum = unsigned(std::max(Truncated(double(float(total) * maxFraction)), 0));
      DataArray<Vector2> *extended = info.GetExtendedCentralSpots();
      Vector2 *out = extended ? extended->GetDataPointer() : nullptr;
      int const err =
          out ? SearchCamera(j, minimum, unsigned(total), maximum, out, GetProjectorNum(), j)
              : KVX_FAILED_TO_ALLOCATE_MEMORY;
      if (err)
      {
        failure = err;
      }
    }
    if (failure == 0)
    {
      break;
    }
  }
  return failure;
}

void ProjectorCalibrationBase::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "BrightRegionFractionalThreshold: " << m_BrightRegionFractionalThreshold << "\n";
  os << indent << "DesiredPixelX: " << m_DesiredPixelX << "\n";
  os << indent << "DesiredPixelY: " << m_DesiredPixelY << "\n";
  os << indent << "DesiredSpotSpacing: " << m_DesiredSpotSpacing << "\n";
  os << indent << "MinBrightRegionX: " << m_MinBrightRegionX << "\n";
  os << indent << "MinBrightRegionY: " << m_MinBrightRegionY << "\n";
  os << indent << "MaxBrightSkew: " << m_MaxBrightSkew << "\n";
  os << indent << "IgnoreEdgeSpots: " << m_IgnoreEdgeSpots << "\n";
  os << indent << "CameraGroup: " << (m_CameraGroup ? " Not Null" : " NULL") << "\n";
  if (m_CameraGroup)
  {
    m_CameraGroup->PrintSelf(os, indent.GetNextIndent());
  }
  os << indent << "Camera Info: " << (m_CameraDeterminedInfo ? " Not Null" : " NULL") << "\n";
  if (m_CameraDeterminedInfo)
  {
    m_CameraDeterminedInfo->PrintSelf(os, indent.GetNextIndent());
    for (unsigned i = 0; i < m_CameraDeterminedInfo->GetNumElements(); ++i)
    {
      m_CameraDeterminedInfo->GetDataPointer()[i].PrintSelf(os, indent.GetNextIndent());
    }
  }
  os << indent << "Grid Of Spots: " << (m_GridOfSpots ? " Not Null" : " NULL") << "\n";
  if (m_GridOfSpots)
  {
    m_GridOfSpots->PrintSelf(os, indent.GetNextIndent());
  }
  os << indent << "ProjectorInputSpaceGrid: " << (m_ProjectorInputSpaceGrid ? " Not Null" : " NULL")
     << "\n";
  if (m_ProjectorInputSpaceGrid)
  {
    m_ProjectorInputSpaceGrid->PrintSelf(os, indent.GetNextIndent());
  }
}
} // namespace kvx
