#include "kvxCanonGroupServerSide.h"

#include "kvxNullCamera.h"

namespace kvx
{
int CanonGroupServerSide::NumCameras = 0;
DataArrayOfObjects<Camera> *CanonGroupServerSide::Cameras = nullptr;
InterfaceToCameraServer *CanonGroupServerSide::GroupSer = nullptr;

int CanonGroupServerSide::Initialize(int const count)
{
  NumCameras = count;
  NullCamera *null = NullCamera::New();
  if (Cameras)
  {
    Cameras->Release();
  }
  Cameras = DataArrayOfObjects<Camera>::New();
  Cameras->SetNumElements(static_cast<unsigned>(count));
  if (int r = Cameras->Allocate())
  {
    null->Release();
    return r;
  }
  for (int i = 0; i < count; ++i)
  {
    Cameras->SetElement(static_cast<unsigned>(i), null);
  }
  SetCameras(Cameras);
  int const result = CanonCameraGroup::Initialize();
  null->Release();
  return result;
}

CanonGroupServerSide::~CanonGroupServerSide()
{
  if (Cameras)
  {
    for (int i = 0; i < NumCameras && static_cast<unsigned>(i) < Cameras->GetNumElements(); ++i)
    {
      Cameras->SetElement(static_cast<unsigned>(i), nullptr);
    }
    Cameras->Release();
    Cameras = nullptr;
  }
  ReleaseCountedObject(m_Cameras);
  GroupSer = nullptr;
}
} // namespace kvx
