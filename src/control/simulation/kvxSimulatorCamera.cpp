#include "kvxSimulatorCamera.h"

#include "kvxClassInitializer.h"
#include "kvxImageContainer.h"
#include "kvxSimulatorCameraGroup.h"

#include <algorithm>
#include <cmath>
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

namespace
{
// Off by default: the geometric calibration then takes its pictures at the
// scene's own light, as before the cameras had a gain.
bool HasGain()
{
  int gain = 0;
  ClassInitializer::Get("SimulatedCameraGain", gain, 0, 0, 1);
  return gain != 0;
}
} // namespace

int SimulatorCamera::IncreaseGain()
{
  if (!HasGain())
  {
    return KVX_NOT_IMPLEMENTED;
  }
  if (m_GainStep >= MaxGainStep || !m_OpticalObject)
  {
    return KVX_MAX_REACHED;
  }
  ++m_GainStep;
  std::fill_n(m_OpticalObject->m_Light, 3, static_cast<float>(std::exp2(m_GainStep / 3.0)));
  return KVX_SUCCESS;
}

int SimulatorCamera::DecreaseGain()
{
  if (!HasGain())
  {
    return KVX_NOT_IMPLEMENTED;
  }
  if (m_GainStep <= -MaxGainStep || !m_OpticalObject)
  {
    return KVX_MIN_REACHED;
  }
  --m_GainStep;
  std::fill_n(m_OpticalObject->m_Light, 3, static_cast<float>(std::exp2(m_GainStep / 3.0)));
  return KVX_SUCCESS;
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
  Data2D<unsigned char, 3> const *picture = m_OpticalObject->m_Picture;
  if (m_OutputImageContainer && m_Desired16bit && picture)
  {
    int const w = picture->GetWidth();
    int const h = picture->GetHeight();
    m_OutputImageContainer->Allocate(ImageContainer::TriColor16bit, w, h);
    Data2D<unsigned short, 3> *wide = m_OutputImageContainer->GetTriColor16bitImageData();
    if (wide && wide->GetDataPointer())
    {
      unsigned char const *from = picture->GetDataPointer();
      unsigned short *to = wide->GetDataPointer();
      for (size_t k = 0, n = size_t(w) * size_t(h) * 3; k < n; ++k)
      {
        to[k] = static_cast<unsigned short>(from[k] * 257);
      }
    }
  }
  else if (m_OutputImageContainer)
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
  os << indent << "GainStep: " << m_GainStep << "\n";
}
} // namespace kvx
