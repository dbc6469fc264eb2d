#include "kvxCanonCameraGroup.h"

#include "kvxCanonCamera.h"
#include "kvxCanonCommunicationsEDSDK2.h"

namespace kvx
{
int CanonCameraGroup::Initialize()
{
  unsigned int const n = GetNumCameras();
  for (unsigned int i = 0; i < n; ++i)
  {
    CanonCamera *camera = CanonCamera::New();
    camera->SetHardwareId(static_cast<int>(i));
    m_Cameras->SetElement(i, camera);
    camera->Release();
  }

  auto *comms = DataArray<CanonCommunicationsEDSDK2 *>::New();
  comms->SetNumElements(n);
  if (int r = comms->Allocate())
  {
    comms->Release();
    return r;
  }
  for (unsigned int i = 0; i < n; ++i)
  {
    comms->GetDataPointer()[i] = nullptr;
  }
  CanonMessageProcessor *processor = CanonCommunicationsEDSDK2::GetMessageProcessor();
  processor->SetCameraArray(comms);
  // One thread serves the SDK: a running one is kept.
  processor->LaunchInSeparateThread();

  for (unsigned int i = 0; i < n; ++i)
  {
    CanonCommunicationsEDSDK2 *c = CanonCommunicationsEDSDK2::New();
    comms->GetDataPointer()[i] = c; // the processor's array owns this reference
    c->SetHardwareId(static_cast<int>(i));
    static_cast<CanonCamera *>(m_Cameras->GetElement(i))->SetCanonCommunications(c);
  }
  int result = KVX_SUCCESS;
  for (unsigned int i = 0; i < n && result == KVX_SUCCESS; ++i)
  {
    result = comms->GetDataPointer()[i]->Initialize(static_cast<int>(n));
    if (result != KVX_SUCCESS)
    {
      kvxErrorMacro(<< "Camera initialization failed.");
    }
  }
  comms->Release();
  return result;
}
} // namespace kvx
