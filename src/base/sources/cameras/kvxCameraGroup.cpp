#include "kvxCameraGroup.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"

namespace kvx
{
CameraGroup::CameraGroup()
{
  ClassInitializer::Get("TakePictureWaitTime", m_TakePictureWaitTime, 0, 0, 10000);
}

unsigned int CameraGroup::GetNumCameras() const
{
  return m_Cameras ? m_Cameras->GetNumElements() : 0;
}

Camera *CameraGroup::GetCamera(int const &i) const
{
  if (!m_Cameras || !m_Cameras->GetDataPointer() || i < 0 || unsigned(i) >= GetNumCameras())
  {
    return nullptr;
  }
  return m_Cameras->GetElement(unsigned(i));
}

RadialLensWarp *CameraGroup::GetCameraCalibration(int const &i) const
{
  Camera *camera = GetCamera(i);
  return camera ? camera->GetCameraCalibration() : nullptr;
}

bool CameraGroup::Flagged(DataArray<bool> const &which, unsigned i) const
{
  return which.GetDataPointer() && i < which.GetNumElements() && which.GetDataPointer()[i];
}

int CameraGroup::Update()
{
  int result = 0;
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    if (Camera *camera = GetCamera(int(i)))
    {
      if (int const r = camera->Update())
      {
        result = r;
      }
    }
  }
  return result;
}

int CameraGroup::Update(int const &i)
{
  Camera *camera = GetCamera(i);
  if (!camera)
  {
    kvxErrorMacro(<< "No camera " << i << " in the group of " << GetNumCameras());
    return KVX_INVALID_PARAMETERS;
  }
  return camera->Update();
}

int CameraGroup::Update(DataArray<bool> const &which)
{
  Clock::SleepFor(m_TakePictureWaitTime);
  int result = 0;
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    Camera *camera = GetCamera(int(i));
    if (camera && Flagged(which, i))
    {
      if (int const r = camera->Update())
      {
        result = r;
      }
    }
  }
  return result;
}

void CameraGroup::SubtractBackground()
{
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    if (Camera *camera = GetCamera(int(i)))
    {
      camera->SubtractBackground();
    }
  }
}

void CameraGroup::SubtractBackground(DataArray<bool> const &which)
{
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    Camera *camera = GetCamera(int(i));
    if (camera && Flagged(which, i))
    {
      camera->SubtractBackground();
    }
  }
}

void CameraGroup::MaskOutput()
{
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    if (Camera *camera = GetCamera(int(i)))
    {
      camera->MaskOutput();
    }
  }
}

void CameraGroup::MaskOutput(DataArray<bool> const &which)
{
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    Camera *camera = GetCamera(int(i));
    if (camera && Flagged(which, i))
    {
      camera->MaskOutput();
    }
  }
}

void CameraGroup::SetDesired16bit(int const &v)
{
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    if (Camera *camera = GetCamera(int(i)))
    {
      camera->SetDesired16bit(v);
    }
  }
}

void CameraGroup::SetResolutionRange(int const &v)
{
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    if (Camera *camera = GetCamera(int(i)))
    {
      camera->SetResolutionRange(v);
    }
  }
}

void CameraGroup::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Cameras: ", m_Cameras);
}
} // namespace kvx
