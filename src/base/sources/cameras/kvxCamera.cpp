#include "kvxCamera.h"

#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxImageWriter.h"
#include "kvxRadialLensWarp.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

namespace kvx
{
namespace
{
template <class TImage> bool SameShape(TImage const *a, TImage const *b)
{
  return a && b && a->GetDataPointer() && b->GetDataPointer() && a->GetWidth() == b->GetWidth() &&
         a->GetHeight() == b->GetHeight() && a->GetNumElements() == b->GetNumElements();
}

template <class TImage> void SubtractSaturating(TImage *out, TImage const *background)
{
  auto *o = out->GetDataPointer();
  auto const *b = background->GetDataPointer();
  for (unsigned i = 0, n = out->GetNumElements(); i < n; ++i)
  {
    o[i] = o[i] > b[i] ? o[i] - b[i] : 0;
  }
}

// Zeroes the samples of the pixels under the mask's runs of value 0.
template <class TImage>
void ApplyRuns(TImage *image, int channels, RunLengthEncodedImage<unsigned char> const *mask)
{
  auto *p = image->GetDataPointer();
  uint64_t const pixels = uint64_t(image->GetWidth()) * uint64_t(image->GetHeight());
  uint64_t at = 0;
  uint32_t const *lengths = mask->GetRunLengths();
  unsigned char const *values = mask->GetRunValues();
  for (uint32_t r = 0; r < mask->GetNumRuns() && at < pixels; ++r)
  {
    uint64_t const length = std::min<uint64_t>(lengths[r], pixels - at);
    if (values[r] == 0)
    {
      std::fill_n(p + at * channels, length * channels, 0);
    }
    at += length;
  }
}
} // namespace

Camera::Camera()
{
  ClassInitializer::Get("GainAdjustmentType", m_GainAdjustmentType, 1, 1, 3);
  ClassInitializer::Get("ResolutionRange", m_ResolutionRange, 99, 0, 99);
  m_OutputImageContainer = ImageContainer::New();
  ClassInitializer::Get("SaveCameraImages", m_SaveCameraImages, 0, 0, 1);
  char const *temp = DirectoryInitializer::GetTempDirectoryName();
  struct stat st;
  if (temp && temp[0] && ::stat(temp, &st) != 0 && ::mkdir(temp, 0700) != 0 && errno != EEXIST)
  {
    kvxErrorMacro(<< "Could not create directory" << temp);
  }
}

Camera::~Camera()
{
  ReleaseCountedObject(m_CameraCalibration);
  ReleaseCountedObject(m_Background);
  ReleaseCountedObject(m_OutputImageContainer);
  ReleaseCountedObject(m_Mask);
}

void Camera::SetCameraCalibration(RadialLensWarp *const warp)
{
  SetCountedObject(m_CameraCalibration, warp);
}

void Camera::SetBackground(ImageContainer *const background)
{
  SetCountedObject(m_Background, background);
}

void Camera::SetMask(RunLengthEncodedImage<unsigned char> *const mask)
{
  SetCountedObject(m_Mask, mask);
}

void Camera::SetOutputImageContainer(ImageContainer *const container)
{
  SetCountedObject(m_OutputImageContainer, container);
}

Data2D<unsigned char, 3> *Camera::GetOutput() const
{
  return m_OutputImageContainer ? m_OutputImageContainer->GetTriColor8bitImageData() : nullptr;
}

int Camera::ReadCalibrationData(char const *const file)
{
  if (!m_CameraCalibration)
  {
    m_CameraCalibration = RadialLensWarp::New();
  }
  int const result = m_CameraCalibration->Read(file);
  if (result != 0)
  {
    ReleaseCountedObject(m_CameraCalibration);
  }
  return result;
}

int Camera::SubtractBackground()
{
  if (!m_Background || !m_OutputImageContainer)
  {
    return 0;
  }
  ImageContainer *out = m_OutputImageContainer;
  int const type = out->GetImageType();
  if (type < 0 || type > 3)
  {
    kvxErrorMacro(<< "Unknown image type");
    return KVX_INVALID_PARAMETERS;
  }
  bool same = m_Background->GetImageType() == type;
  if (same)
  {
    switch (type)
    {
    case 0:
      same =
          SameShape(out->GetMonochrome8bitImageData(), m_Background->GetMonochrome8bitImageData());
      break;
    case 1:
      same = SameShape(out->GetMonochrome16bitImageData(),
                       m_Background->GetMonochrome16bitImageData());
      break;
    case 2:
      same = SameShape(out->GetTriColor8bitImageData(), m_Background->GetTriColor8bitImageData());
      break;
    default:
      same = SameShape(out->GetTriColor16bitImageData(), m_Background->GetTriColor16bitImageData());
      break;
    }
  }
  if (!same)
  {
    // A background of another kind or size would be read past its end.
    kvxErrorMacro(<< "Background does not match the picture (type " << m_Background->GetImageType()
                  << " against " << type << ")");
    return KVX_INVALID_PARAMETERS;
  }
  switch (type)
  {
  case 0:
    SubtractSaturating(out->GetMonochrome8bitImageData(),
                       m_Background->GetMonochrome8bitImageData());
    break;
  case 1:
    SubtractSaturating(out->GetMonochrome16bitImageData(),
                       m_Background->GetMonochrome16bitImageData());
    break;
  case 2:
    SubtractSaturating(out->GetTriColor8bitImageData(), m_Background->GetTriColor8bitImageData());
    break;
  default:
    SubtractSaturating(out->GetTriColor16bitImageData(), m_Background->GetTriColor16bitImageData());
    break;
  }
  return 0;
}

int Camera::MaskOutput()
{
  if (!m_Mask || !m_OutputImageContainer)
  {
    return 0;
  }
  ImageContainer *out = m_OutputImageContainer;
  int const type = out->GetImageType();
  int width = -1;
  int height = -1;
  auto sizeOf = [&](auto const *image)
  {
    if (image && image->GetDataPointer())
    {
      width = image->GetWidth();
      height = image->GetHeight();
    }
  };
  switch (type)
  {
  case 0:
    sizeOf(out->GetMonochrome8bitImageData());
    break;
  case 1:
    sizeOf(out->GetMonochrome16bitImageData());
    break;
  case 2:
    sizeOf(out->GetTriColor8bitImageData());
    break;
  case 3:
    sizeOf(out->GetTriColor16bitImageData());
    break;
  default:
    kvxErrorMacro(<< "Unknown image type");
    return KVX_INVALID_PARAMETERS;
  }
  if (width != m_Mask->GetWidth() || height != m_Mask->GetHeight())
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, "Mask has wrong image size");
  }
  switch (type)
  {
  case 0:
    ApplyRuns(out->GetMonochrome8bitImageData(), 1, m_Mask);
    break;
  case 1:
    ApplyRuns(out->GetMonochrome16bitImageData(), 1, m_Mask);
    break;
  case 2:
    ApplyRuns(out->GetTriColor8bitImageData(), 3, m_Mask);
    break;
  default:
    ApplyRuns(out->GetTriColor16bitImageData(), 3, m_Mask);
    break;
  }
  return 0;
}

void Camera::CheckSaveCameraImages()
{
  if (!m_SaveCameraImages)
  {
    return;
  }
  char id[32] = "";
  if (m_HardwareId != 0)
  {
    std::snprintf(id, sizeof id, "%d-", m_HardwareId);
  }
  char const *temp = DirectoryInitializer::GetTempDirectoryName();
  std::string const name = std::string(temp ? temp : "") + "tmp" + id +
                           std::to_string(m_ImageCount) + "." + m_SavedImageExtension;
  if (int const result = ImageWriter::Write(name.c_str(), m_OutputImageContainer))
  {
    kvxErrorMacro(<< "Could not save the camera picture " << name << ": " << result);
  }
  ++m_ImageCount;
}

void Camera::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Background: ", m_Background);
  PrintObjectField(os, indent, "Output: ", m_OutputImageContainer);
  PrintObjectField(os, indent, "CameraCalibration:", m_CameraCalibration);
  os << indent << "16bit?:         " << m_Desired16bit << "\n";
  os << indent << "ResolutionRange:" << m_ResolutionRange << "\n";
}
} // namespace kvx
