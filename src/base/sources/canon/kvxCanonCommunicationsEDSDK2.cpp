#include "kvxCanonCommunicationsEDSDK2.h"

#include "kvxCanonCameraController.h"
#include "kvxClock.h"
#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sys/stat.h>

namespace kvx
{
using namespace camerasdk;

CanonMessageProcessor CanonCommunicationsEDSDK2::m_MessageProcessor;

namespace
{
bool Exists(std::string const &path)
{
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool IsMirroredProperty(uint32_t property)
{
  switch (property)
  {
  case PropImageQuality:
  case PropAEMode:
  case PropISOSpeed:
  case PropMeteringMode:
  case PropAv:
  case PropTv:
  case PropExposureCompensation:
    return true;
  default:
    return false;
  }
}
} // namespace

CanonCommunicationsEDSDK2::CanonCommunicationsEDSDK2()
{
  m_HardwareId = -1;
}

CanonCommunicationsEDSDK2::~CanonCommunicationsEDSDK2()
{
  Uninitialize();
}

// ---- connection ---------------------------------------------------------------

int CanonCommunicationsEDSDK2::Initialize(int requested)
{
  if (m_Camera)
  {
    return KVX_SUCCESS;
  }
  if (m_NumSDKUsers <= 0 || !m_MessageProcessor.IsRunning())
  {
    kvxErrorMacro(<< "CanonMessageProcessor is not running.");
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  if (!m_HoldsSdkUser)
  {
    ++m_NumSDKUsers;
    m_HoldsSdkUser = true;
  }

  CameraSdk &sdk = GetCameraSdk();
  Ref list = nullptr;
  uint32_t count = 0;
  Error e = sdk.GetCameraList(&list);
  if (e == ErrOk)
  {
    e = sdk.GetChildCount(list, &count);
  }
  if (e == ErrOk && count == 0)
  {
    e = ErrDeviceNotFound;
  }
  // The count check does not depend on the listing: a group asking for N
  // cameras with none connected reports the mismatch, not "Cannot detect".
  if (requested > 0 && static_cast<uint32_t>(requested) > count)
  {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Detected cameras fewer than number requested, Requested: %i, Detected: %i ",
                  requested, static_cast<int>(count));
    kvxErrorMacro(<< text);
    if (list)
    {
      sdk.Release(list);
    }
    return KVX_MISMATCHED_CAMERA_COUNT;
  }
  Ref camera = nullptr;
  DeviceInfo info;
  std::memset(&info, 0, sizeof info);
  if (e == ErrOk)
  {
    e = sdk.GetChildAtIndex(list, m_HardwareId, &camera);
    if (e == ErrOk)
    {
      info.DeviceSubType = 0;
      e = sdk.GetDeviceInfo(camera, &info);
    }
    if (e == ErrOk && !camera)
    {
      e = ErrDeviceNotFound;
    }
    else if (e == ErrOk)
    {
      StoreCameraNameAndLegacyStatus(info);
    }
  }
  if (list)
  {
    sdk.Release(list);
  }
  canon::CameraModel *model = nullptr;
  if (e == ErrOk)
  {
    model = CameraModelFactory(camera, info);
    if (!model)
    {
      e = ErrDeviceNotFound;
    }
  }
  if (e != ErrOk)
  {
    kvxErrorMacro(<< "Cannot detect camera");
    if (camera)
    {
      sdk.Release(camera);
    }
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }

  m_Camera = camera;
  m_CameraModel = model;
  m_Controller = new CanonCameraController(m_CameraModel);
  m_CameraModel->attach(this);
  e = sdk.SetPropertyEventHandler(m_Camera, PropertyEventAll, PropertyEventHandler, m_Controller);
  if (e == ErrOk)
  {
    e = sdk.SetObjectEventHandler(m_Camera, ObjectEventAll, ObjectEventHandler, m_Controller);
  }
  if (e == ErrOk)
  {
    e = sdk.SetCameraStateEventHandler(m_Camera, StateEventAll, StateEventHandler, m_Controller);
  }
  SetupListener(m_Controller);
  SetupObserver(m_CameraModel);
  m_Controller->start();
  m_ReadyToTakePicture = true;
  return TranslateEdsError(e);
}

canon::CameraModel *CanonCommunicationsEDSDK2::CameraModelFactory(Ref camera,
                                                                  DeviceInfo const &info) const
{
  if (info.DeviceSubType != 0)
  {
    return new (std::nothrow) canon::CameraModel(camera);
  }
  return new (std::nothrow) canon::CameraModelLegacy(camera);
}

void CanonCommunicationsEDSDK2::SetupListener(canon::ActionListener *listener)
{
  m_TakePictureSource.setCommandName("TakePicture");
  m_ImageQualitySource.setCommandName("set_ImageQuality");
  m_ApertureSource.setCommandName("set_Av");
  m_ShutterSpeedSource.setCommandName("set_Tv");
  m_ISOSpeedSource.setCommandName("set_ISOSpeed");
  for (canon::ActionSource *s : {&m_TakePictureSource, &m_ImageQualitySource, &m_ApertureSource,
                                 &m_ShutterSpeedSource, &m_ISOSpeedSource})
  {
    s->addListener(listener);
  }
  kvxMessageMacro(<< "Set up listeners");
}

void CanonCommunicationsEDSDK2::SetupObserver(canon::Observable *)
{
  kvxMessageMacro(<< "Set up observers (none)");
}

int CanonCommunicationsEDSDK2::InitializeStateFromCamera()
{
  if (int r = Initialize(0))
  {
    return r;
  }
  kvxWarningMacro(<< "Camera properties are not set until the first picture "
                  << "has been taken.  If needed earlier, fire the command asynchronously.");
  return KVX_SUCCESS;
}

void CanonCommunicationsEDSDK2::Uninitialize()
{
  m_ReadyToTakePicture = false;
  CameraSdk &sdk = GetCameraSdk();
  bool abandoned = false;
  if (m_Controller)
  {
    // No handler may reach the controller once it is gone.
    if (m_Camera)
    {
      sdk.SetPropertyEventHandler(m_Camera, PropertyEventAll, nullptr, nullptr);
      sdk.SetObjectEventHandler(m_Camera, ObjectEventAll, nullptr, nullptr);
      sdk.SetCameraStateEventHandler(m_Camera, StateEventAll, nullptr, nullptr);
    }
    // Nor any source: a setting message still queued for the message
    // processor would otherwise fire at the deleted controller.
    for (canon::ActionSource *s : {&m_TakePictureSource, &m_ImageQualitySource, &m_ApertureSource,
                                   &m_ShutterSpeedSource, &m_ISOSpeedSource})
    {
      s->removeListener(m_Controller);
    }
    canon::sendAction(m_Controller, "closing", nullptr);
    abandoned = m_Controller->wasAbandoned();
    if (abandoned)
    {
      // The command thread still runs and uses the model and the camera:
      // they are kept for it, and it reaches nobody any more.
      m_CameraModel->mute();
    }
    delete m_Controller;
    m_Controller = nullptr;
  }
  if (abandoned)
  {
    kvxErrorMacro(<< "Camera " << m_HardwareId
                  << " is left to its command thread, which did not end.");
  }
  else
  {
    delete m_CameraModel;
    if (m_Camera)
    {
      sdk.Release(m_Camera);
    }
  }
  m_CameraModel = nullptr;
  m_Camera = nullptr;
  if (m_HoldsSdkUser)
  {
    m_HoldsSdkUser = false;
    if (--m_NumSDKUsers == 0)
    {
      sdk.TerminateSdk();
    }
  }
}

// ---- one picture -------------------------------------------------------------------

int CanonCommunicationsEDSDK2::Update(char const *fileName)
{
  // The message processor's quit must not uninitialise the camera under
  // the picture.
  if (!m_MessageProcessor.BeginCommand())
  {
    kvxErrorMacro(<< "Camera " << m_HardwareId << " takes no picture: the cameras are closing.");
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  struct EndCommand
  {
    ~EndCommand() { m_MessageProcessor.EndCommand(); }
  } const end;
  if (int r = Initialize(0))
  {
    return r;
  }
  if (!m_Controller)
  {
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  m_DownloadedFileName = fileName ? fileName : "";
  m_Controller->SetFinalFileName(m_DownloadedFileName);
  return TakePicture();
}

int CanonCommunicationsEDSDK2::TakePicture()
{
  bool allReady = m_MessageProcessor.AreAllCamerasReadyToTakePictures();
  for (int i = 0; i < WaitPolls && !allReady; ++i)
  {
    Clock::SleepFor(WaitStep);
    allReady = m_MessageProcessor.AreAllCamerasReadyToTakePictures();
  }
  if (!allReady)
  {
    char text[ErrorHelper::CustomErrorMessageSize];
    std::snprintf(text, sizeof text,
                  "Camera %d cannot take a picture because Camera %d is busy.  Please unplug the "
                  "camera (so that it has no power) and un-plug the USB cable. Then, turn on the "
                  "camera and plug the USB cable back in. You may need to restart Softmerge.",
                  m_HardwareId, m_MessageProcessor.GetIDOfFirstBusyCamera(-1));
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_FAILED_TO_TAKE_CANON_PHOTO, text);
  }
  if (int recorded = m_MessageProcessor.GetErrorCode())
  {
    return recorded;
  }
  m_ReadyToTakePicture = false;
  m_DownloadFailed = false;
  if (int r = SetPropertiesForTakingPicture())
  {
    m_ReadyToTakePicture = true;
    return r;
  }
  if (!m_MessageProcessor.PostMessage(CanonMessageProcessor::TakePictureMessage, m_HardwareId))
  {
    // Nobody would take the picture: no point in waiting for it.
    kvxErrorMacro(<< "CanonMessageProcessor is not running.");
    m_ReadyToTakePicture = true;
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  bool ready = false;
  for (int i = 0; i < WaitPolls && !ready; ++i)
  {
    Clock::SleepFor(WaitStep);
    ready = m_ReadyToTakePicture;
  }
  if (!ready)
  {
    int const recorded = m_MessageProcessor.GetErrorCode();
    if (recorded == KVX_SUCCESS)
    {
      kvxErrorMacro(<< "Camera " << m_HardwareId << " failed to take a picture.)");
      return KVX_FAILED_TO_TAKE_CANON_PHOTO;
    }
    kvxErrorMacro(<< "Camera " << m_HardwareId << ": CanonMessageProcessor returned: "
                  << ErrorHelper::GetErrorMessage(recorded));
    return recorded;
  }
  if (m_DownloadFailed)
  {
    // The file under the final name is not this picture.
    return KVX_FAILED_TO_TAKE_CANON_PHOTO;
  }
  if (int r = GetDownloadedImageProperties(m_DownloadedFileName.c_str()))
  {
    return r;
  }
  if (int r = CheckCameraProperties())
  {
    return r;
  }
  return m_MessageProcessor.GetErrorCode();
}

int CanonCommunicationsEDSDK2::SetPropertiesForTakingPicture()
{
  intptr_t const id = m_HardwareId;
  int position = GetISOSpeedPosition();
  if (position >= 0 && GetISOSpeedChanged())
  {
    m_PostedISOSpeed = ISOSpeedAt(position);
    m_MessageProcessor.PostMessage(CanonMessageProcessor::ISOSpeedMessage, id, &m_PostedISOSpeed);
    ClearISOSpeedChanged();
  }
  position = GetShutterSpeedPosition();
  if (position >= 0 && GetShutterSpeedChanged())
  {
    m_PostedShutterSpeed = ShutterSpeedAt(position);
    m_MessageProcessor.PostMessage(CanonMessageProcessor::ShutterSpeedMessage, id,
                                   &m_PostedShutterSpeed);
    ClearShutterSpeedChanged();
  }
  position = GetAperturePosition();
  if (position >= 0 && GetApertureChanged())
  {
    m_PostedAperture = ApertureAt(position);
    m_MessageProcessor.PostMessage(CanonMessageProcessor::ApertureMessage, id, &m_PostedAperture);
    ClearApertureChanged();
  }
  return SetImageQuality();
}

int CanonCommunicationsEDSDK2::SetImageQuality()
{
  uint32_t const quality = static_cast<uint32_t>(CreateImageQualitySettings());
  if (quality != m_ImageQuality)
  {
    m_ImageQuality = quality;
    m_MessageProcessor.PostMessage(CanonMessageProcessor::ImageQualityMessage, m_HardwareId,
                                   &m_ImageQuality);
  }
  return KVX_SUCCESS;
}

// ---- camera events --------------------------------------------------------------------

bool CanonCommunicationsEDSDK2::MoveDownloadIntoPlace()
{
  std::string const cameraFile = m_Controller->GetCameraFileName();
  std::string const finalFile = m_Controller->GetFinalFileName();
  if (!Exists(cameraFile))
  {
    kvxErrorMacro(<< "Camera " << m_HardwareId << " downloaded no file.");
    return false;
  }
  if (Exists(finalFile) && std::remove(finalFile.c_str()) != 0)
  {
    kvxErrorMacro(<< "Could not remove old file.");
    return false;
  }
  if (std::rename(cameraFile.c_str(), finalFile.c_str()) != 0)
  {
    kvxErrorMacro(<< "Could not rename temporary file.");
    return false;
  }
  std::cout << "Downloaded image " << finalFile << " on Camera " << m_HardwareId << std::endl;
  return true;
}

void CanonCommunicationsEDSDK2::update(canon::Observable *from, canon::CameraEvent *event)
{
  std::string const kind = event->kind();
  void *const argument = event->argument();
  uint32_t const value = argument ? *static_cast<uint32_t const *>(argument) : 0;
  if (kind == "PropertyChanged" && argument)
  {
    FillInProperty(value);
  }
  else if (kind == "PropertyDescChanged" && argument)
  {
    m_MessageProcessor.SetErrorCode(FillInPropertyDesc(value));
  }
  else if (kind == "DownloadComplete")
  {
    auto *model = dynamic_cast<canon::CameraModel *>(from);
    if (!model || !m_CameraModel || model->getCamera() != m_CameraModel->getCamera() ||
        !m_Controller)
    {
      return;
    }
    if (!MoveDownloadIntoPlace())
    {
      m_DownloadFailed = true;
    }
    m_ReadyToTakePicture = true;
  }
  else if (kind == "DeviceBusy")
  {
    kvxErrorMacro(<< "Camera " << m_HardwareId << " is busy (will retry the command).");
  }
  else if (kind == "CommandTimeout")
  {
    kvxErrorMacro(<< "Camera " << m_HardwareId << " gave up a command that found it busy for "
                  << canon::Processor::RetryLimit << " ms.");
    m_MessageProcessor.SetErrorCode(KVX_COMMAND_TIMEOUT);
  }
  else if (kind == "error")
  {
    switch (value & 0xFFFF)
    {
    case ErrDeviceBusy:
      kvxErrorMacro(<< "Camera " << m_HardwareId << " is busy (will retry the command).");
      break;
    case ErrNotSupported:
      kvxMessageMacro(<< "An attempt was made to use an "
                      << " unsupported camera feature. "
                      << "Safe to ignore in most cases.");
      break;
    case ErrInvalidParameter:
      kvxMessageMacro(<< "An attempt was made to access an "
                      << " invalid parameter. "
                      << "Safe to ignore in most cases.");
      break;
    default:
      kvxErrorMacro(<< "Camera error: " << value);
      m_MessageProcessor.SetErrorCode(TranslateEdsError(value));
      break;
    }
  }
}

void CanonCommunicationsEDSDK2::FillInProperty(unsigned long property)
{
  if (!m_CameraModel)
  {
    return;
  }
  uint32_t const p = static_cast<uint32_t>(property);
  switch (p)
  {
  case PropAEMode:
    SetExposureModeCode(m_CameraModel->getValue(p));
    break;
  case PropAv:
    SetApertureCode(m_CameraModel->getValue(p));
    break;
  case PropTv:
    SetShutterSpeedCode(m_CameraModel->getValue(p));
    break;
  case PropISOSpeed:
    SetISOSpeedCode(m_CameraModel->getValue(p));
    break;
  case PropImageQuality:
  case PropMeteringMode:
  case PropExposureCompensation:
    break;
  default:
    kvxMessageMacro(<< "Unknown property:" << property);
    break;
  }
}

int CanonCommunicationsEDSDK2::FillInPropertyDesc(unsigned long property)
{
  if (!m_CameraModel)
  {
    return KVX_SUCCESS;
  }
  uint32_t const p = static_cast<uint32_t>(property);
  PropertyDesc const *desc = m_CameraModel->getDescription(p);
  switch (p)
  {
  case PropISOSpeed:
    SetISOSpeedTable(*desc);
    return FindISOSpeedTablePosition();
  case PropAv:
    SetApertureTable(*desc);
    return FindAperatureTablePosition();
  case PropTv:
    SetShutterSpeedTable(*desc);
    return FindShutterSpeedTablePosition();
  case PropImageQuality:
  case PropAEMode:
  case PropMeteringMode:
  case PropExposureCompensation:
    return KVX_SUCCESS;
  default:
    kvxMessageMacro(<< "Unknown property description." << property);
    return KVX_SUCCESS;
  }
}

// ---- the SDK's handlers ------------------------------------------------------------------

Error CanonCommunicationsEDSDK2::PropertyEventHandler(uint32_t event, uint32_t property,
                                                      uint32_t parameter, void *context)
{
  auto *listener = static_cast<canon::ActionListener *>(context);
  if (IsMirroredProperty(property))
  {
    if (event == PropertyEventPropertyChanged)
    {
      canon::sendAction(listener, "get_Property", &property);
    }
    else if (event == PropertyEventPropertyDescChanged)
    {
      canon::sendAction(listener, "get_PropertyDesc", &property);
    }
  }
  else if (property == PropUnknown)
  {
    if (event == PropertyEventPropertyDescChanged)
    {
      kvxMessageMacro(<< "Property Description is described as unknown.");
    }
    else
    {
      kvxMessageMacro(<< "Property Event is described as unknown.");
      PropertyEventHandler(event, PropTv, parameter, context);
      PropertyEventHandler(event, PropAv, parameter, context);
    }
  }
  else if (event == PropertyEventPropertyChanged)
  {
    kvxMessageMacro(<< "Unknown Event Changed: " << property);
  }
  else if (event == PropertyEventPropertyDescChanged)
  {
    kvxMessageMacro(<< "Unknown Description Event Changed: " << property);
  }
  else
  {
    kvxMessageMacro(<< "Unknown Event of Unknown Type Changed: " << property);
  }
  return ErrOk;
}

Error CanonCommunicationsEDSDK2::ObjectEventHandler(uint32_t event, Ref object, void *context)
{
  if (event == ObjectEventDirItemRequestTransfer)
  {
    // The queued commands own the item from now on.
    canon::sendAction(static_cast<canon::ActionListener *>(context), "download", object);
  }
  else if (object)
  {
    GetCameraSdk().Release(object);
  }
  return ErrOk;
}

Error CanonCommunicationsEDSDK2::StateEventHandler(uint32_t event, uint32_t, void *context)
{
  if (event == StateEventShutDown)
  {
    canon::sendAction(static_cast<canon::ActionListener *>(context), "shutDown", nullptr);
  }
  return ErrOk;
}
} // namespace kvx
