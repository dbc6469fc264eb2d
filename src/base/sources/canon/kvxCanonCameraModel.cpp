#include "kvxCanonCameraModel.h"

#include <cstring>

namespace kvx
{
namespace canon
{
using namespace camerasdk;

CameraModel::CameraModel(Ref camera) : m_Camera(camera) {}

std::string CameraModel::getName() const
{
  std::lock_guard<std::mutex> lock(m_NameMutex);
  return m_Name;
}

std::atomic<uint32_t> *CameraModel::Field(uint32_t property)
{
  switch (property)
  {
  case PropImageQuality:
    return &m_ImageQuality;
  case PropAEMode:
    return &m_AEMode;
  case PropISOSpeed:
    return &m_ISOSpeed;
  case PropMeteringMode:
    return &m_MeteringMode;
  case PropAv:
    return &m_Av;
  case PropTv:
    return &m_Tv;
  case PropExposureCompensation:
    return &m_ExposureCompensation;
  case PropEvfOutputDevice:
    return &m_EvfOutputDevice;
  case PropEvfMode:
    return &m_EvfMode;
  case PropEvfDepthOfFieldPreview:
    return &m_EvfDepthOfFieldPreview;
  default:
    return nullptr;
  }
}

PropertyDesc *CameraModel::Description(uint32_t property)
{
  switch (property)
  {
  case PropImageQuality:
    return &m_ImageQualityDesc;
  case PropAEMode:
    return &m_AEModeDesc;
  case PropISOSpeed:
    return &m_ISOSpeedDesc;
  case PropMeteringMode:
    return &m_MeteringModeDesc;
  case PropAv:
    return &m_AvDesc;
  case PropTv:
    return &m_TvDesc;
  case PropExposureCompensation:
    return &m_ExposureCompensationDesc;
  default:
    return nullptr;
  }
}

void CameraModel::storeValue(uint32_t property, uint32_t value)
{
  if (std::atomic<uint32_t> *f = Field(property))
  {
    f->store(value);
  }
}

void CameraModel::storeText(uint32_t property, char const *text)
{
  if (property != PropProductName || !text)
  {
    return;
  }
  std::lock_guard<std::mutex> lock(m_NameMutex);
  m_Name.assign(text, strnlen(text, 255));
}

void CameraModel::storeDescription(uint32_t property, PropertyDesc const &desc)
{
  if (PropertyDesc *d = Description(property))
  {
    *d = desc;
  }
}

uint32_t CameraModel::getValue(uint32_t property) const
{
  if (property == PropEvfZoom)
  {
    return m_EvfZoom;
  }
  auto *f = const_cast<CameraModel *>(this)->Field(property);
  return f ? f->load() : 0;
}

PropertyDesc const *CameraModel::getDescription(uint32_t property) const
{
  return const_cast<CameraModel *>(this)->Description(property);
}

void CameraModel::setEvfZoomPosition(Point p)
{
  m_EvfZoomPositionX = p.x;
  m_EvfZoomPositionY = p.y;
}

void CameraModel::broadcast(CameraEvent *event)
{
  std::lock_guard<std::mutex> lock(m_BroadcastMutex);
  if (!m_Muted)
  {
    Observable::broadcast(event);
  }
}

void CameraModel::mute()
{
  std::lock_guard<std::mutex> lock(m_BroadcastMutex);
  m_Muted = true;
}
} // namespace canon
} // namespace kvx
