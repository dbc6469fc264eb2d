#include "kvxSimulatorCamera.h"

#include "kvxSimulatorCameraGroup.h"

#include <cstring>

namespace kvx
{
SimulatorCamera::SimulatorCamera() : m_OpticalObject(SimulatorOpticalObject::New())
{
  std::strcpy(m_SavedImageExtension, "tif");
}

SimulatorCamera::~SimulatorCamera()
{
  ReleaseCountedObject(m_OpticalObject);
}

int SimulatorCamera::Update()
{
  if (!m_CameraGroup)
  {
    kvxErrorMacro(<< "The simulated camera has no group");
    return KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR;
  }
  return m_CameraGroup->Update();
}

void SimulatorCamera::DeliverPicture()
{
  if (!m_OpticalObject)
  {
    return;
  }
  PinHoleProjection *projection = m_OpticalObject->m_Projection;
  if (projection)
  {
    if (IsFocalLengthKnown())
    {
      projection->SetFocalLengthInPixels(m_FocalLengthInPixels);
    }
    else if (projection->GetFocalLengthInPixels() > 0.0)
    {
      // An unknown lens would otherwise overwrite the model's with -1; the
      // camera reports its model's instead.
      m_FocalLengthInPixels = static_cast<float>(projection->GetFocalLengthInPixels());
    }
  }
  if (m_OutputImageContainer)
  {
    m_OutputImageContainer->SetImageData(m_OpticalObject->m_Picture);
  }
  CheckSaveCameraImages();
}

void SimulatorCamera::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintPointerField(os, indent, "CameraGroup", m_CameraGroup);
  PrintObjectField(os, indent, "OpticalObject", m_OpticalObject);
}
} // namespace kvx
