#include "kvxCameraGainCalibration.h"

#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"

#include <algorithm>

namespace kvx
{
namespace
{
template <class T> int MaxOfAll(Object *data)
{
  auto *image = static_cast<DataArray<T> *>(data);
  T const *p = image ? image->GetDataPointer() : nullptr;
  unsigned const n = p ? image->GetNumElements() : 0;
  T best = 0;
  for (unsigned i = 0; i < n; ++i)
  {
    best = std::max(best, p[i]);
  }
  return int(best);
}

// Only the pixels of non-zero runs count; a region longer than the picture
// stops at the picture's end.
template <class T>
int MaxInRegion(Object *data, int channels, RunLengthEncodedImage<unsigned char> const &region)
{
  auto *image = static_cast<DataArray<T> *>(data);
  T const *p = image ? image->GetDataPointer() : nullptr;
  uint64_t const n = p ? image->GetNumElements() : 0;
  uint32_t const *lengths = region.GetRunLengths();
  unsigned char const *values = region.GetRunValues();
  T best = 0;
  uint64_t pixel = 0;
  for (uint32_t r = 0; r < region.GetNumRuns() && pixel * channels < n; ++r)
  {
    uint64_t const end = pixel + lengths[r];
    if (values[r] != 0)
    {
      uint64_t const last = std::min<uint64_t>(end * channels, n);
      for (uint64_t i = pixel * channels; i < last; ++i)
      {
        best = std::max(best, p[i]);
      }
    }
    pixel = end;
  }
  return int(best);
}

int Plain(int code)
{
  return ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}
} // namespace

CameraGainCalibration::~CameraGainCalibration()
{
  ReleaseSelectImages();
  ReleaseCountedObject(m_CameraGroup);
}

void CameraGainCalibration::ReleaseSelectImages()
{
  ReleaseCountedArray(m_SelectImages, m_NumCameras);
}

void CameraGainCalibration::SetCameraGroup(CameraGroup *group)
{
  if (group == m_CameraGroup)
  {
    return;
  }
  ReleaseSelectImages();
  SetCountedObject(m_CameraGroup, group);
  m_NumCameras = group ? int(group->GetNumCameras()) : -1;
  if (m_NumCameras > 0)
  {
    m_SelectImages = new RunLengthEncodedImage<unsigned char> *[m_NumCameras]();
  }
}

void CameraGainCalibration::SetSelectImage(int const &camera,
                                           RunLengthEncodedImage<unsigned char> *image)
{
  if (!m_SelectImages || camera < 0 || camera >= m_NumCameras)
  {
    kvxErrorMacro(<< "No camera " << camera << " for a select image");
    return;
  }
  if (m_SelectImages[camera] == image)
  {
    return;
  }
  if (m_SelectImages[camera])
  {
    m_SelectImages[camera]->UnRegister();
  }
  m_SelectImages[camera] = image;
  if (image)
  {
    image->Register();
  }
}

RunLengthEncodedImage<unsigned char> *CameraGainCalibration::GetSelectImage(int const &camera) const
{
  if (!m_SelectImages || camera < 0 || camera >= m_NumCameras)
  {
    return nullptr;
  }
  return m_SelectImages[camera];
}

int CameraGainCalibration::GetMaxLabel(ImageContainer *picture, int &maxPossible)
{
  switch (picture ? picture->GetImageType() : -1)
  {
  case ImageContainer::Monochrome8bit:
  case ImageContainer::TriColor8bit:
    maxPossible = 255;
    return MaxOfAll<unsigned char>(picture->GetImageData());
  case ImageContainer::Monochrome16bit:
  case ImageContainer::TriColor16bit:
    maxPossible = 65535;
    return MaxOfAll<unsigned short>(picture->GetImageData());
  default:
    kvxErrorAtLineMacro(132, << "Unknown Image Type");
    return 0;
  }
}

int CameraGainCalibration::GetMaxLabel(ImageContainer &picture, int &maxPossible,
                                       RunLengthEncodedImage<unsigned char> const &region)
{
  switch (picture.GetImageType())
  {
  case ImageContainer::Monochrome8bit:
    maxPossible = 255;
    return MaxInRegion<unsigned char>(picture.GetImageData(), 1, region);
  case ImageContainer::TriColor8bit:
    maxPossible = 255;
    return MaxInRegion<unsigned char>(picture.GetImageData(), 3, region);
  case ImageContainer::Monochrome16bit:
    maxPossible = 65535;
    return MaxInRegion<unsigned short>(picture.GetImageData(), 1, region);
  case ImageContainer::TriColor16bit:
    maxPossible = 65535;
    return MaxInRegion<unsigned short>(picture.GetImageData(), 3, region);
  default:
    kvxErrorAtLineMacro(98, << "Unknown Image Type");
    return 0;
  }
}

int CameraGainCalibration::MeasureMax(int const &camera, int &maxPossible) const
{
  ImageContainer *picture = m_CameraGroup->GetCamera(camera)->GetOutputImageContainer();
  RunLengthEncodedImage<unsigned char> const *region = GetSelectImage(camera);
  if (region && picture)
  {
    return GetMaxLabel(*picture, maxPossible, *region);
  }
  return GetMaxLabel(picture, maxPossible);
}

int CameraGainCalibration::Update()
{
  for (int i = 0; i < m_NumCameras; ++i)
  {
    Camera *camera = m_CameraGroup->GetCamera(i);
    if (!camera)
    {
      kvxErrorMacro(<< "Camera " << i << " of the group is missing");
      return KVX_INVALID_PARAMETERS;
    }
    if (int const err = camera->Update())
    {
      return err;
    }
    int maxPossible = 0;
    int max = MeasureMax(i, maxPossible);
    kvxMessageAtLineMacro(400, << "Max: " << max);
    float target = m_TargetFraction * float(maxPossible);
    int err = 0;
    if (target > float(max))
    {
      err = IncreaseCameraGainToTarget(i, max, maxPossible, target);
    }
    else
    {
      if (target == float(maxPossible))
      {
        target = float(maxPossible) * 0.999f;
      }
      err = DecreaseCameraGainToTarget(i, max, maxPossible, target);
    }
    if (err)
    {
      return err;
    }
    // Only the colour pictures are measured on; their pixels are not needed
    // any more.
    ImageContainer *picture = camera->GetOutputImageContainer();
    int const type = picture ? picture->GetImageType() : -1;
    if (type != ImageContainer::TriColor8bit && type != ImageContainer::TriColor16bit)
    {
      kvxErrorAtLineMacro(441, << "Camera image has an unsupported bit depth");
      return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                                 "Camera image has an unsupported bit depth");
    }
    if (type == ImageContainer::TriColor8bit)
    {
      if (auto *image = picture->GetTriColor8bitImageData())
      {
        image->Deallocate();
      }
    }
    else if (auto *image = picture->GetTriColor16bitImageData())
    {
      image->Deallocate();
    }
  }
  return 0;
}

int CameraGainCalibration::TryToIncreaseCameraGain(int const &camera, int &changed)
{
  changed = 0;
  int const err = m_CameraGroup->GetCamera(camera)->IncreaseGain();
  switch (Plain(err))
  {
  case 0:
    changed = 1;
    return 0;
  case KVX_NOT_IMPLEMENTED:
    kvxErrorAtLineMacro(149, << "Cannot change gain of camera");
    return 0;
  case KVX_MAX_REACHED:
    kvxErrorAtLineMacro(154, << "Cannot increase gain of camera more");
    return 0;
  default:
    return err;
  }
}

int CameraGainCalibration::TryToDecreaseCameraGain(int const &camera, int &changed)
{
  changed = 0;
  int const err = m_CameraGroup->GetCamera(camera)->DecreaseGain();
  switch (Plain(err))
  {
  case 0:
    changed = 1;
    return 0;
  case KVX_NOT_IMPLEMENTED:
    kvxErrorAtLineMacro(177, << "Cannot decrease gain of camera");
    return 0;
  case KVX_MIN_REACHED:
    kvxErrorAtLineMacro(182, << "Cannot decrease gain of camera more");
    return 0;
  default:
    return err;
  }
}

int CameraGainCalibration::IncreaseCameraGainToTarget(int const &camera, int &max, int &maxPossible,
                                                      float const &target)
{
  int changed = 1;
  while (target > float(max))
  {
    if (int const err = TryToIncreaseCameraGain(camera, changed))
    {
      return err;
    }
    if (!changed)
    {
      break;
    }
    if (int const err = m_CameraGroup->GetCamera(camera)->Update())
    {
      return err;
    }
    max = MeasureMax(camera, maxPossible);
    kvxMessageAtLineMacro(221, << "Max: " << max);
  }
  return ProcessResultsOfIncrease(camera, max, target, changed);
}

int CameraGainCalibration::DecreaseCameraGainToTarget(int const &camera, int &max, int &maxPossible,
                                                      float const &target)
{
  int changed = 1;
  while (target <= float(max))
  {
    if (int const err = TryToDecreaseCameraGain(camera, changed))
    {
      return err;
    }
    if (!changed)
    {
      break;
    }
    if (int const err = m_CameraGroup->GetCamera(camera)->Update())
    {
      return err;
    }
    max = MeasureMax(camera, maxPossible);
    kvxMessageAtLineMacro(313, << "Max: " << max);
  }
  return ProcessResultsOfDecrease(camera, max, target, changed);
}

int CameraGainCalibration::ProcessResultsOfIncrease(int const &camera, int const &max,
                                                    float const &target, int const &)
{
  switch (m_TargetResult)
  {
  case JustBelowTarget:
  {
    if (target > float(max))
    {
      return 0;
    }
    // Reached from below: one step back, without a new picture.
    int changed = 0;
    if (int const err = TryToDecreaseCameraGain(camera, changed))
    {
      return err;
    }
    return changed ? 0 : KVX_FAILED_TO_BARELY_SATURATE_CAMERA;
  }
  case AtOrAboveTarget:
    return target > float(max) ? KVX_FAILED_TO_BARELY_SATURATE_CAMERA : 0;
  default:
    kvxErrorAtLineMacro(278, << "Should not get here");
    return KVX_FAILURE;
  }
}

int CameraGainCalibration::ProcessResultsOfDecrease(int const &camera, int const &max,
                                                    float const &target, int const &)
{
  switch (m_TargetResult)
  {
  case JustBelowTarget:
    return target > float(max) ? 0 : KVX_FAILED_TO_BARELY_UNSATURATE_CAMERA;
  case AtOrAboveTarget:
  {
    if (target <= float(max))
    {
      return 0;
    }
    // Dropped below: one step back up, without a new picture.
    int changed = 0;
    if (int const err = TryToIncreaseCameraGain(camera, changed))
    {
      return err;
    }
    return changed ? 0 : KVX_FAILED_TO_BARELY_SATURATE_CAMERA;
  }
  default:
    kvxErrorAtLineMacro(369, << "Should not get here");
    return KVX_FAILURE;
  }
}

void CameraGainCalibration::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
