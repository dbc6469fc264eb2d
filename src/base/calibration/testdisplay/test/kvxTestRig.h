// The test rig: the fake monitors of a memory test display, photographed by
// screen-capture cameras that can be made blind.
//   kvx::testing::TestRig rig(2);  // two cameras
//   p->SetDisplay(rig.Display.Get()); p->SetCameraGroup(rig.Group.Get());
#ifndef kvxTestRig_h
#define kvxTestRig_h

#include "kvxCameraGroup.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxMemoryTestDisplay.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSmartPointer.h"

#include <vector>

namespace kvx
{
namespace testing
{
// A screen-capture camera that can be made blind: its pictures go black.
class BlindableCamera : public ScreenCaptureCamera
{
public:
  static BlindableCamera *New() { return new BlindableCamera; }
  bool Blind = false;
  int Update() override
  {
    int const err = ScreenCaptureCamera::Update();
    Data2D<unsigned char, 3> *p = GetOutputImageContainer()->GetTriColor8bitImageData();
    if (Blind && p)
    {
      p->Zero();
    }
    return err;
  }
};

struct TestRig
{
  SmartPointer<MemoryTestDisplay> Display =
      SmartPointer<MemoryTestDisplay>::Take(MemoryTestDisplay::New());
  SmartPointer<CameraGroup> Group = MakeNew<CameraGroup>();
  std::vector<SmartPointer<BlindableCamera>> Cameras;

  // The default picture holds the first three monitors whole; the fourth
  // reaches past x = 800 and needs a wider one.
  explicit TestRig(int cameras, int width = 800, int height = 600)
  {
    Display->Initialize(width, height);
    Display->SetShowInitialLineImage(0);
    auto list = MakeNew<DataArrayOfObjects<Camera>>();
    list->SetNumElements(unsigned(cameras));
    list->Allocate();
    for (int i = 0; i < cameras; ++i)
    {
      Cameras.push_back(SmartPointer<BlindableCamera>::Take(BlindableCamera::New()));
      list->SetElement(unsigned(i), Cameras.back().Get());
    }
    Group->SetCameras(list.Get());
  }
};
} // namespace testing
} // namespace kvx

#endif
