#include "kvxWhitePictures.h"

#include "kvxCamera.h"
#include "kvxCameraGroup.h"
#include "kvxConstantSource.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxImageContainer.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"

namespace kvx
{
namespace
{
template <class T, int N> int CopyInto(ImageContainer *picture, Data2D<T, N> const *image)
{
  auto copy = MakeNew<Data2D<T, N>>();
  if (int const err = copy->DeepCopy(*image))
  {
    return err;
  }
  picture->SetImageData(copy.Get());
  return KVX_SUCCESS;
}
} // namespace

int ShowWhiteOnProjectors(Display *display, int const &count, int const &parity)
{
  if (!display)
  {
    kvxErrorMacro(<< "No display to show white on");
    return KVX_INVALID_PARAMETERS;
  }
  if (int const err = display->Clear())
  {
    return err;
  }
  for (int i = 0; i < count; ++i)
  {
    if (parity >= 0 && (i + parity) % 2 != 0)
    {
      continue;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    display->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    auto white = MakeNew<ConstantSource<Data2D<unsigned char, 3>>>();
    white->SetForeground(255, 255, 255);
    if (int const err = white->SetOutputImageSize(right - left, bottom - top))
    {
      return err;
    }
    if (int const err = white->Update())
    {
      return err;
    }
    if (int const err = display->PushBytes(i, unsigned(left), unsigned(top), unsigned(right),
                                           unsigned(bottom), white->GetOutput()->GetDataPointer()))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int TakeFirstCameraPicture(CameraGroup *cameras, ImageContainer *&picture)
{
  Camera *camera = cameras ? cameras->GetFirstCamera() : nullptr;
  if (!camera)
  {
    kvxErrorMacro(<< "No camera to take the picture");
    return KVX_INVALID_PARAMETERS;
  }
  if (int const err = cameras->Update())
  {
    return err;
  }
  ImageContainer const *taken = camera->GetOutputImageContainer();
  ReleaseCountedObject(picture);
  picture = ImageContainer::New();
  if (!picture)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (!taken || !taken->GetImageData())
  {
    return KVX_SUCCESS;
  }
  // A copy: cameras may take the next picture into the same pixels (the
  // simulated and the screen-capture cameras do), and the callers filter
  // their pictures in place.
  switch (taken->GetImageType())
  {
  case ImageContainer::Monochrome8bit:
    return CopyInto(picture, taken->GetMonochrome8bitImageData());
  case ImageContainer::Monochrome16bit:
    return CopyInto(picture, taken->GetMonochrome16bitImageData());
  case ImageContainer::TriColor8bit:
    return CopyInto(picture, taken->GetTriColor8bitImageData());
  case ImageContainer::TriColor16bit:
    return CopyInto(picture, taken->GetTriColor16bitImageData());
  default:
    picture->SetImageData(taken->GetImageData(), taken->GetImageType());
    return KVX_SUCCESS;
  }
}
} // namespace kvx
