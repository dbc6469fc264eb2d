#include "kvxCanonCommands.h"

#include "kvxCanonCameraModel.h"
#include "kvxClock.h"
#include "kvxDirectoryInitializer.h"
#include "kvxSetGet.h"

#include <cstring>

namespace kvx
{
namespace canon
{
using namespace camerasdk;

namespace
{
CameraSdk &Sdk()
{
  return GetCameraSdk();
}

// The read order of "every property".
uint32_t const AllProperties[] = {PropAEMode,      PropTv,           PropAv,
                                  PropISOSpeed,    PropMeteringMode, PropExposureCompensation,
                                  PropImageQuality};
} // namespace

std::string DownloadPathForCameraFile(char const *cameraFileName)
{
  std::string name = cameraFileName ? cameraFileName : "";
  std::string::size_type const cut = name.find_last_of("/\\");
  if (cut != std::string::npos)
  {
    name.erase(0, cut + 1);
  }
  if (name.find_first_not_of('.') == std::string::npos)
  {
    name = "CanonDownload.tmp";
  }
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
}

// ---- outcome handling ------------------------------------------------------------

void CameraCommand::Broadcast(char const *kind, void *argument)
{
  CameraEvent event(kind, argument);
  m_Model->broadcast(&event);
}

void CameraCommand::commandTimedOut()
{
  Broadcast("CommandTimeout", nullptr);
}

template <class F> Error CameraCommand::WithLegacyLock(F call)
{
  if (!m_Model->isLegacyModel())
  {
    return call();
  }
  Error e = Sdk().SendStatusCommand(m_Model->getCamera(), StatusUILock, 0);
  if (e != ErrOk)
  {
    return e;
  }
  e = call();
  Sdk().SendStatusCommand(m_Model->getCamera(), StatusUIUnlock, 0);
  return e;
}

bool CameraCommand::Outcome(Error result, bool retryWhenBusy, bool busyInLowWord)
{
  if (result == ErrOk)
  {
    return true;
  }
  bool const busy = busyInLowWord ? (result & 0xFFFF) == ErrDeviceBusy : result == ErrDeviceBusy;
  if (busy)
  {
    Broadcast("DeviceBusy", nullptr);
    return !retryWhenBusy;
  }
  Broadcast("error", &result);
  return true;
}

bool CameraCommand::OutcomeAnyFailure(Error result)
{
  if (result != ErrOk)
  {
    Broadcast("error", &result);
  }
  return true;
}

Error CameraCommand::SetU32(uint32_t property, uint32_t value)
{
  return Sdk().SetPropertyData(m_Model->getCamera(), property, 0, sizeof value, &value);
}

// ---- property reads --------------------------------------------------------------

namespace
{
Error ReadOneProperty(CameraModel *model, uint32_t property)
{
  uint32_t type = 0, size = 0;
  Error e = Sdk().GetPropertySize(model->getCamera(), property, 0, &type, &size);
  if (e != ErrOk)
  {
    return e;
  }
  if (type == DataTypeUInt32)
  {
    uint32_t value = 0;
    e = Sdk().GetPropertyData(model->getCamera(), property, 0, sizeof value, &value);
    if (e != ErrOk)
    {
      return e;
    }
    model->storeValue(property, value);
  }
  else if (type == DataTypeString && size <= 256)
  {
    char text[257] = {};
    e = Sdk().GetPropertyData(model->getCamera(), property, 0, size, text);
    if (e != ErrOk)
    {
      return e;
    }
    model->storeText(property, text);
  }
  return ErrOk;
}
} // namespace

Error ReadProperty(CameraModel *model, uint32_t property)
{
  if (property == PropUnknown)
  {
    for (uint32_t p : AllProperties)
    {
      if (Error e = ReadProperty(model, p))
      {
        return e;
      }
    }
    return ErrOk;
  }
  Error e = ReadOneProperty(model, property);
  if (e == ErrOk)
  {
    CameraEvent event("PropertyChanged", &property);
    model->broadcast(&event);
  }
  return e;
}

Error ReadPropertyDesc(CameraModel *model, uint32_t property)
{
  if (property == PropUnknown)
  {
    for (uint32_t p : AllProperties)
    {
      if (Error e = ReadPropertyDesc(model, p))
      {
        return e;
      }
    }
    return ErrOk;
  }
  PropertyDesc desc;
  std::memset(&desc, 0, sizeof desc);
  Error e = Sdk().GetPropertyDesc(model->getCamera(), property, &desc);
  if (e != ErrOk)
  {
    return e;
  }
  // The camera's count is kept within the 128 values the record holds.
  if (desc.NumElements < 0)
  {
    desc.NumElements = 0;
  }
  else if (desc.NumElements > 128)
  {
    desc.NumElements = 128;
  }
  model->storeDescription(property, desc);
  CameraEvent event("PropertyDescChanged", &property);
  model->broadcast(&event);
  return ErrOk;
}

// ---- the command table -----------------------------------------------------------

bool OpenSessionCommand::perform()
{
  Ref const camera = m_Model->getCamera();
  Error e = Sdk().OpenSession(camera);
  if (m_Model->isLegacyModel())
  {
    if (e == ErrOk)
    {
      e = SetU32(PropSaveTo, SaveToHost);
    }
    // An older camera tells nothing by itself: read everything now.
    ReadProperty(m_Model, PropUnknown);
    ReadPropertyDesc(m_Model, PropUnknown);
    return OutcomeAnyFailure(e);
  }
  if (e == ErrOk)
  {
    e = SetU32(PropSaveTo, SaveToHost);
  }
  if (e == ErrOk)
  {
    e = Sdk().SendStatusCommand(camera, StatusUILock, 0);
    if (e == ErrOk)
    {
      e = Sdk().SetCapacity(camera, {0x7FFFFFFF, 4096, 1});
      // Unlocked whatever the capacity did, so the camera's controls are not
      // left locked.
      Sdk().SendStatusCommand(camera, StatusUIUnlock, 0);
    }
  }
  return OutcomeAnyFailure(e);
}

bool CloseSessionCommand::perform()
{
  return OutcomeAnyFailure(Sdk().CloseSession(m_Model->getCamera()));
}

bool TakePictureCommand::perform()
{
  Error e = WithLegacyLock(
      [this] { return Sdk().SendCommand(m_Model->getCamera(), CommandTakePicture, 0); });
  return Outcome(e, true);
}

bool GetPropertyCommand::perform()
{
  Error e = WithLegacyLock([this] { return ReadProperty(m_Model, m_Property); });
  return Outcome(e, true, true);
}

bool GetPropertyDescCommand::perform()
{
  Error e = WithLegacyLock([this] { return ReadPropertyDesc(m_Model, m_Property); });
  return Outcome(e, true, true);
}

template <class T> bool SetPropertyCommand<T>::perform()
{
  Error e = WithLegacyLock(
      [this] {
        return Sdk().SetPropertyData(m_Model->getCamera(), m_Property, 0, sizeof m_Value, &m_Value);
      });
  return Outcome(e, true);
}

template class SetPropertyCommand<uint32_t>;
template class SetPropertyCommand<Point>;

bool SetCapacityCommand::perform()
{
  if (m_Model->isLegacyModel())
  {
    return true;
  }
  return OutcomeAnyFailure(Sdk().SetCapacity(m_Model->getCamera(), m_Capacity));
}

DownloadCommand::~DownloadCommand()
{
  if (m_Item)
  {
    Sdk().Release(m_Item);
  }
}

Error DownloadCommand::ProgressFunc(uint32_t percent, void *context, bool *)
{
  auto *self = static_cast<DownloadCommand *>(context);
  self->Broadcast("ProgressReport", &percent);
  return ErrOk;
}

bool DownloadCommand::perform()
{
  DirectoryItemInfo info;
  std::memset(&info, 0, sizeof info);
  Error e = Sdk().GetDirectoryItemInfo(m_Item, &info);
  if (e == ErrOk)
  {
    Broadcast("DownloadStart", nullptr);
  }
  Ref stream = nullptr;
  if (e == ErrOk)
  {
    info.FileName[sizeof info.FileName - 1] = '\0';
    std::string const path = DownloadPathForCameraFile(info.FileName);
    e = Sdk().CreateFileStream(path.c_str(), FileCreateAlways, AccessReadWrite, &stream);
  }
  if (e == ErrOk)
  {
    e = Sdk().SetProgressCallback(stream, &DownloadCommand::ProgressFunc, ProgressPeriodically,
                                  this);
  }
  if (e == ErrOk)
  {
    e = Sdk().Download(m_Item, info.Size, stream);
  }
  if (e == ErrOk)
  {
    e = Sdk().DownloadComplete(m_Item);
  }
  Error released = Sdk().Release(m_Item);
  m_Item = nullptr;
  if (stream)
  {
    Error s = Sdk().Release(stream);
    released = released ? released : s;
  }
  if (e == ErrOk)
  {
    e = released;
  }
  if (e == ErrOk)
  {
    Broadcast("DownloadComplete", &e);
  }
  else
  {
    Broadcast("error", &e);
  }
  return true;
}

bool NotifyCommand::perform()
{
  Broadcast(m_Kind.c_str(), nullptr);
  return true;
}

bool StartEvfCommand::perform()
{
  Error e = ErrOk;
  if (m_Model->getEvfMode() == 0)
  {
    e = SetU32(PropEvfMode, 1);
  }
  if (e == ErrOk)
  {
    e = SetU32(PropEvfOutputDevice, m_Model->getEvfOutputDevice() | EvfOutputDevicePC);
  }
  return Outcome(e, true);
}

bool EndEvfCommand::perform()
{
  uint32_t const device = m_Model->getEvfOutputDevice();
  if ((device & EvfOutputDevicePC) == 0)
  {
    return true;
  }
  Error e = ErrOk;
  if (m_Model->getEvfDepthOfFieldPreview() != 0)
  {
    e = SetU32(PropEvfDepthOfFieldPreview, 0);
    if (e == ErrOk)
    {
      // The camera needs a moment before the output device changes.
      Clock::SleepFor(500);
    }
  }
  if (e == ErrOk)
  {
    e = SetU32(PropEvfOutputDevice, device & ~EvfOutputDevicePC);
  }
  if (e == ErrOk)
  {
    return true;
  }
  // Ending live view is tried again on any failure.
  Broadcast(e == ErrDeviceBusy ? "DeviceBusy" : "error", e == ErrDeviceBusy ? nullptr : &e);
  return false;
}

bool DownloadEvfCommand::perform()
{
  if ((m_Model->getEvfOutputDevice() & EvfOutputDevicePC) == 0)
  {
    return true;
  }
  Ref const camera = m_Model->getCamera();
  Ref stream = nullptr;
  Ref evf = nullptr;
  Error e = Sdk().CreateMemoryStream(2097152, &stream);
  if (e == ErrOk)
  {
    e = Sdk().CreateEvfImageRef(stream, &evf);
  }
  if (e == ErrOk)
  {
    e = Sdk().DownloadEvfImage(camera, evf);
  }
  if (e == ErrOk)
  {
    EvfDataSet data;
    std::memset(&data, 0, sizeof data);
    data.Stream = stream;
    Sdk().GetPropertyData(evf, PropEvfZoom, 0, sizeof data.Zoom, &data.Zoom);
    Sdk().GetPropertyData(evf, PropEvfZoomPosition, 0, sizeof data.ZoomPosition,
                          &data.ZoomPosition);
    Sdk().GetPropertyData(evf, PropEvfImagePosition, 0, sizeof data.ImagePosition,
                          &data.ImagePosition);
    Sdk().GetPropertyData(evf, PropEvfHistogram, 0, sizeof data.Histogram, data.Histogram);
    m_Model->setEvfZoom(data.Zoom);
    m_Model->setEvfZoomPosition(data.ZoomPosition);
    Broadcast("EvfDataChanged", &data);
  }
  if (stream)
  {
    Sdk().Release(stream);
  }
  if (evf)
  {
    Sdk().Release(evf);
  }
  if (e == ErrEvfImageNotReady)
  {
    return false;
  }
  return Outcome(e, true);
}

bool DriveLensCommand::perform()
{
  Error e = Sdk().SendCommand(m_Model->getCamera(), CommandDriveLensEvf,
                              static_cast<int32_t>(m_Parameter));
  return Outcome(e, false);
}
} // namespace canon
} // namespace kvx
