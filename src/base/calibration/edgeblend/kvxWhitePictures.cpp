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
  if (taken)
  {
    picture->SetImageData(taken->GetImageData(), taken->GetImageType());
  }
  return KVX_SUCCESS;
}
} // namespace kvx
