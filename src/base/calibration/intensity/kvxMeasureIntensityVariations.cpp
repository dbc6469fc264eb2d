#include "kvxMeasureIntensityVariations.h"

#include "kvxCamera.h"
#include "kvxCameraGroup.h"
#include "kvxCameraToScreenWarp.h"
#include "kvxErrorCode.h"
#include "kvxImageContainer.h"
#include "kvxInterpolateTriLinear.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"
#include "kvxWhitePictures.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
namespace
{
template <class T> T Average(T const &a, T const &b)
{
  return T(std::floor(0.5 + 0.5 * (double(a) + double(b))));
}

// The in-place smoothing of one picture: every sample with its neighbour to
// the right, then to the left, then the same down and up the columns. A
// direction with fewer than two pixels is left alone.
template <class T, int N> void LowPass(Data2D<T, N> &picture)
{
  int const W = picture.GetWidth();
  int const H = picture.GetHeight();
  T *p = picture.GetDataPointer();
  if (!p || W <= 0 || H <= 0)
  {
    return;
  }
  size_t const row = size_t(W) * N;
  if (W >= 2)
  {
    for (int y = 0; y < H; ++y)
    {
      T *r = p + size_t(y) * row;
      for (int x = 0; x <= W - 2; ++x)
      {
        for (int c = 0; c < N; ++c)
        {
          r[x * N + c] = Average(r[x * N + c], r[(x + 1) * N + c]);
        }
      }
      std::copy_n(r + size_t(W - 2) * N, N, r + size_t(W - 1) * N);
      for (int x = W - 1; x >= 1; --x)
      {
        for (int c = 0; c < N; ++c)
        {
          r[x * N + c] = Average(r[x * N + c], r[(x - 1) * N + c]);
        }
      }
      std::copy_n(r + N, N, r);
    }
  }
  if (H >= 2)
  {
    for (int y = 0; y <= H - 2; ++y)
    {
      T *a = p + size_t(y) * row;
      T const *b = a + row;
      for (size_t k = 0; k < row; ++k)
      {
        a[k] = Average(a[k], b[k]);
      }
    }
    std::copy_n(p + size_t(H - 2) * row, row, p + size_t(H - 1) * row);
    for (int y = H - 1; y >= 1; --y)
    {
      T *a = p + size_t(y) * row;
      T const *b = a - row;
      for (size_t k = 0; k < row; ++k)
      {
        a[k] = Average(a[k], b[k]);
      }
    }
    std::copy_n(p + row, row, p);
  }
}

template <class T, int N>
int MaxIntensity(Data2D<T, N> const &picture, Data2D<unsigned char, 1> const &region)
{
  double largest = 0.0;
  int const W = std::min(picture.GetWidth(), region.GetWidth());
  int const H = std::min(picture.GetHeight(), region.GetHeight());
  if (!picture.GetDataPointer() || !region.GetDataPointer())
  {
    return 0;
  }
  for (int y = 0; y < H; ++y)
  {
    for (int x = 0; x < W; ++x)
    {
      if (!*region.GetPixel(x, y))
      {
        continue;
      }
      T const *s = picture.GetPixel(x, y);
      double value = 0.0;
      for (int c = 0; c < N; ++c)
      {
        value += double(s[c]);
      }
      largest = std::max(largest, value);
    }
  }
  return int(largest);
}

template <class T, int N>
void Fractions(DataArray<float> &out, TriangleMesh const &mesh, Rectangle const &rec,
               CameraToScreenWarp const &warp, Data2D<T, N> const &picture, int const &maximum)
{
  typedef Data2D<T, N> Picture;
  InterpolateTriLinear<Picture> sample(&picture);
  for (int k = 0; k < mesh.GetNumPoints() && k < int(out.GetNumElements()); ++k)
  {
    Vector2 const &uv = mesh.GetPoint(k);
    Vector2 const screen(rec.GetMinX() + uv.Getx() * (rec.GetMaxX() - rec.GetMinX()),
                         rec.GetMinY() + uv.Gety() * (rec.GetMaxY() - rec.GetMinY()));
    Vector2 camera;
    warp.Forward(screen, camera);
    float values[N];
    sample.Interpolate(camera, 0.0f, values);
    float value = 0.0f;
    for (int c = 0; c < N; ++c)
    {
      value += values[c];
    }
    out[size_t(k)] = value / float(maximum);
  }
}
} // namespace

MeasureIntensityVariations::~MeasureIntensityVariations()
{
  ReleaseCalibrations();
  for (ImageContainer *&p : m_Pictures)
  {
    ReleaseCountedObject(p);
  }
  ReleaseCountedObject(m_CameraGroup);
  ReleaseCountedObject(m_CameraToScreenWarp);
}

void MeasureIntensityVariations::ReleaseCalibrations()
{
  for (ProjectorCalibrationBase *&c : m_ProjectorCalibration)
  {
    ReleaseCountedObject(c);
  }
  m_ProjectorCalibration.clear();
}

void MeasureIntensityVariations::SetAllProjectorCalibration(int const &n,
                                                            ProjectorCalibrationBase **calibrations)
{
  ReleaseCalibrations();
  m_NumberOfProjectors = calibrations ? std::max(n, 0) : 0;
  m_ProjectorCalibration.assign(size_t(m_NumberOfProjectors), nullptr);
  for (int i = 0; i < m_NumberOfProjectors; ++i)
  {
    SetCountedObject(m_ProjectorCalibration[size_t(i)], calibrations[i]);
  }
  if (m_NumberOfProjectors > 0 && calibrations[0])
  {
    SetCameraGroup(calibrations[0]->GetCameraGroup());
  }
}

void MeasureIntensityVariations::SetCameraGroup(CameraGroup *g)
{
  SetCountedObject(m_CameraGroup, g);
}

void MeasureIntensityVariations::SetCameraToScreenWarp(CameraToScreenWarp *w)
{
  SetCountedObject(m_CameraToScreenWarp, w);
}

ImageContainer *MeasureIntensityVariations::GetPicture(int const &slot) const
{
  return slot == 0 || slot == 1 ? m_Pictures[slot] : nullptr;
}

int MeasureIntensityVariations::MeasureIntensities(void *object)
{
  return object ? static_cast<MeasureIntensityVariations *>(object)->MeasureIntensities()
                : KVX_INVALID_PARAMETERS;
}

int MeasureIntensityVariations::MeasureIntensities()
{
  switch (m_Step)
  {
  case 0:
    if (m_CameraGroup)
    {
      // The depth the cameras were asked for comes back after the last
      // capture, so the captures after the measurement get what they ask.
      Camera const *first = m_CameraGroup->GetFirstCamera();
      m_DepthBefore = first ? first->GetDesired16bit() : -1;
      m_CameraGroup->SetDesired16bit(m_Desired16bit);
    }
    if (int const err = ShowImage(0))
    {
      return err;
    }
    ++m_Step;
    return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
  case 1:
    if (int const err = CaptureImage(0))
    {
      return err;
    }
    if (int const err = ShowImage(1))
    {
      return err;
    }
    ++m_Step;
    return KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
  case 2:
    if (int const err = CaptureImage(1))
    {
      return err;
    }
    if (m_CameraGroup && m_DepthBefore >= 0)
    {
      m_CameraGroup->SetDesired16bit(m_DepthBefore);
    }
    ++m_Step;
    return KVX_SUCCESS;
  default:
    kvxErrorMacro(<< "The intensity variations have been measured already");
    return KVX_FAILURE;
  }
}

int MeasureIntensityVariations::ShowImage(int const &parity)
{
  ProjectorCalibrationBase const *first =
      m_ProjectorCalibration.empty() ? nullptr : m_ProjectorCalibration[0];
  return ShowWhiteOnProjectors(first ? first->GetDisplay() : nullptr, m_NumberOfProjectors, parity);
}

int MeasureIntensityVariations::CaptureImage(int const &slot)
{
  if (int const err = TakeFirstCameraPicture(m_CameraGroup, m_Pictures[slot]))
  {
    return err;
  }
  for (int k = 0; k < 3; ++k)
  {
    LowPassFilterIt(*m_Pictures[slot]);
  }
  return KVX_SUCCESS;
}

void MeasureIntensityVariations::LowPassFilterIt(ImageContainer &picture)
{
  if (!picture.GetImageData())
  {
    return;
  }
  switch (picture.GetImageType())
  {
  case ImageContainer::Monochrome8bit:
    LowPass(*picture.GetMonochrome8bitImageData());
    break;
  case ImageContainer::Monochrome16bit:
    LowPass(*picture.GetMonochrome16bitImageData());
    break;
  case ImageContainer::TriColor8bit:
    LowPass(*picture.GetTriColor8bitImageData());
    break;
  case ImageContainer::TriColor16bit:
    LowPass(*picture.GetTriColor16bitImageData());
    break;
  default:
    kvxErrorMacro(<< "Unknown Image Type");
  }
}

int MeasureIntensityVariations::GetMaxIntensity(ImageContainer &picture,
                                                RunLengthEncodedImage<unsigned char> const &region)
{
  UncompressedImage covered(&region);
  if (covered.GetError() || !picture.GetImageData())
  {
    return 0;
  }
  Data2D<unsigned char, 1> const &r = *covered.GetImage();
  switch (picture.GetImageType())
  {
  case ImageContainer::Monochrome8bit:
    return MaxIntensity(*picture.GetMonochrome8bitImageData(), r);
  case ImageContainer::Monochrome16bit:
    return MaxIntensity(*picture.GetMonochrome16bitImageData(), r);
  case ImageContainer::TriColor8bit:
    return MaxIntensity(*picture.GetTriColor8bitImageData(), r);
  case ImageContainer::TriColor16bit:
    return MaxIntensity(*picture.GetTriColor16bitImageData(), r);
  default:
    kvxErrorMacro(<< "Unknown Image Type");
    return 0;
  }
}

void MeasureIntensityVariations::GetFractions(DataArray<float> &fractions, TriangleMesh const &mesh,
                                              Rectangle const &screen, ImageContainer &picture,
                                              int const &maximum) const
{
  if (!m_CameraToScreenWarp || !picture.GetImageData())
  {
    kvxErrorMacro(<< "Intensity fractions need the camera-to-screen warp and a picture");
    return;
  }
  CameraToScreenWarp const &warp = *m_CameraToScreenWarp;
  switch (picture.GetImageType())
  {
  case ImageContainer::Monochrome8bit:
    Fractions(fractions, mesh, screen, warp, *picture.GetMonochrome8bitImageData(), maximum);
    break;
  case ImageContainer::Monochrome16bit:
    Fractions(fractions, mesh, screen, warp, *picture.GetMonochrome16bitImageData(), maximum);
    break;
  case ImageContainer::TriColor8bit:
    Fractions(fractions, mesh, screen, warp, *picture.GetTriColor8bitImageData(), maximum);
    break;
  case ImageContainer::TriColor16bit:
    Fractions(fractions, mesh, screen, warp, *picture.GetTriColor16bitImageData(), maximum);
    break;
  default:
    kvxErrorMacro(<< "Unknown Image Type");
  }
}

DataArray<float> *MeasureIntensityVariations::FindCorrection(int const &projector,
                                                             TriangleMesh const &mesh,
                                                             Rectangle const &screen)
{
  DataArray<float> *fractions = DataArray<float>::New();
  if (!fractions)
  {
    return nullptr;
  }
  fractions->SetNumElements(unsigned(std::max(mesh.GetNumPoints(), 0)));
  if (fractions->Allocate())
  {
    fractions->Release();
    return nullptr;
  }
  fractions->Fill(1.0f);
  ImageContainer *picture = projector >= 0 ? m_Pictures[projector % 2] : nullptr;
  ProjectorCalibrationBase const *calibration = projector >= 0 && projector < m_NumberOfProjectors
                                                    ? m_ProjectorCalibration[size_t(projector)]
                                                    : nullptr;
  RunLengthEncodedImage<unsigned char> const *region =
      calibration ? calibration->GetDeprecatedBrightImage() : nullptr;
  if (!picture || !region)
  {
    kvxWarningMacro(<< "No picture or bright region of projector " << projector
                    << ": its intensity factors stay at 1");
    return fractions;
  }
  // An empty warp passes screen points through unchanged: they would be read
  // as camera pixels, and the blend would be divided by what lies there. The
  // multi-camera solve of curved screens and camera pairs fills none.
  if (!m_CameraToScreenWarp || m_CameraToScreenWarp->GetWarpType() == CameraToScreenWarp::WarpNone)
  {
    kvxWarningMacro(<< "No camera-to-screen warp maps the screen into the camera: the intensity "
                    << "factors of projector " << projector << " stay at 1");
    return fractions;
  }
  int const maximum = GetMaxIntensity(*picture, *region);
  if (maximum <= 0)
  {
    kvxWarningMacro(<< "Projector " << projector << " lights no camera pixel: its intensity "
                    << "factors stay at 1");
    return fractions;
  }
  GetFractions(*fractions, mesh, screen, *picture, maximum);
  return fractions;
}

void MeasureIntensityVariations::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "NumberOfProjectors: " << m_NumberOfProjectors << "\n";
  os << indent << "Step: " << m_Step << "\n";
  os << indent << "Desired16bit: " << m_Desired16bit << "\n";
  PrintPointerField(os, indent, "CameraGroup", m_CameraGroup);
  PrintPointerField(os, indent, "CameraToScreenWarp", m_CameraToScreenWarp);
}
} // namespace kvx
