#include "kvxCanonMessageProcessor.h"

#include "kvxCameraSdk.h"
#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"

#include <sstream>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace kvx
{
std::atomic<int> CanonMessageProcessor::m_MinimumGap{0};
std::atomic<int64_t> CanonMessageProcessor::m_TimeOfLastPicture{0};

namespace
{
// Steps of the picture-gap wait and of the quit re-post.
constexpr int64_t GapStep = 500;
constexpr int64_t QuitPace = 10;

// The SDK's lines name the communications source, whose thread this is.
void SdkError(int line, char const *text)
{
  std::ostringstream s;
  s << "ERROR:" << SourceTag("kvxCanonCommunicationsEDSDK2.cpp") << ", " << line << ": " << text
    << "\n";
  OutputWindowError(s.str().c_str());
}
} // namespace

CanonMessageProcessor::~CanonMessageProcessor()
{
  if (!Shutdown())
  {
    detach();
  }
  SetCameraArray(nullptr);
}

bool CanonMessageProcessor::Shutdown()
{
  if (!isStarted())
  {
    return true;
  }
  m_Forced = true;
  PostMessage(QuitMessage);
  if (!waitForEnd(LaunchLimit))
  {
    kvxErrorMacro(<< "The Canon message-processor thread did not end.");
    return false;
  }
  return true;
}

void CanonMessageProcessor::SetMessageHook(std::function<void(canon::ThreadMessage const &)> hook)
{
  std::lock_guard<std::mutex> lock(m_HookMutex);
  m_Hook = std::move(hook);
}

void CanonMessageProcessor::ResetPictureGap()
{
  m_MinimumGap = 0;
  m_TimeOfLastPicture = 0;
}

int CanonMessageProcessor::LaunchInSeparateThread()
{
  if (IsRunning())
  {
    return KVX_SUCCESS;
  }
  // A loop that ended earlier (quit or a failed start) is joined first.
  if (isStarted() && !waitForEnd(LaunchLimit))
  {
    kvxErrorMacro(<< "The Canon message-processor thread is still ending.");
    return KVX_COMMAND_TIMEOUT;
  }
  {
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Started = false;
  }
  m_Forced = false;
  {
    std::lock_guard<std::mutex> lock(m_QuitMutex);
    m_QuitWanted = 0;
    m_Quitting = false;
  }
  start();
  bool started;
  {
    std::unique_lock<std::mutex> lock(m_StateMutex);
    started = Clock::WaitFor(m_StateChanged, lock, LaunchLimit, [this] { return m_Started; });
  }
  if (!started)
  {
    kvxErrorMacro(<< "The Canon camera SDK did not start within " << LaunchLimit << " ms.");
    return KVX_COMMAND_TIMEOUT;
  }
  return IsRunning() ? KVX_SUCCESS : KVX_UNABLE_TO_INITIALIZE_CANON;
}

void CanonMessageProcessor::run()
{
  camerasdk::CameraSdk &sdk = camerasdk::GetCameraSdk();
  camerasdk::Error const e = sdk.InitializeSdk();
  m_ErrorCode = CanonCommunicationsBase::TranslateEdsError(e);
  if (e != camerasdk::ErrOk)
  {
    SdkError(__LINE__, "Failed to initialize Canon SDK");
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Started = true;
    m_StateChanged.notify_all();
    return;
  }
  CanonCommunicationsBase::m_NumSDKUsers = 1;
  m_Queue.Open();
  sdk.SetEventWaker([this] { m_Queue.Post(SdkEventMessage); });
  // Handlers that were pending before the loop ran.
  m_Queue.Post(SdkEventMessage);
  m_ThreadId = static_cast<int>(::syscall(SYS_gettid));
  {
    std::lock_guard<std::mutex> lock(m_StateMutex);
    m_Started = true;
    m_StateChanged.notify_all();
  }

  canon::ThreadMessage message;
  while (m_Queue.Get(message))
  {
    Handle(message);
  }

  sdk.SetEventWaker(nullptr);
  m_Queue.Close();
  if (--CanonCommunicationsBase::m_NumSDKUsers == 0)
  {
    sdk.TerminateSdk();
  }
  m_ThreadId = -1;
}

bool CanonMessageProcessor::PostMessage(uint32_t message, intptr_t first, void *second)
{
  return m_Queue.Post(message, first, second);
}

void CanonMessageProcessor::Quit()
{
  if (!IsRunning())
  {
    return;
  }
  intptr_t quit = 0;
  {
    std::lock_guard<std::mutex> lock(m_QuitMutex);
    quit = m_QuitWanted = ++m_LastQuit;
  }
  PostMessage(QuitMessage, quit);
  for (int i = 0; i < 1000 && IsRunning(); ++i)
  {
    Clock::SleepFor(10);
  }
  {
    std::lock_guard<std::mutex> lock(m_QuitMutex);
    if (!m_Quitting)
    {
      if (IsRunning())
      {
        // Withdrawn, so that the queued quit cannot stop the cameras later.
        m_QuitWanted = 0;
        kvxErrorMacro(<< "The Canon message processor did not quit within 10 s: camera "
                      << GetIDOfFirstBusyCamera(-1) << " is busy. It runs on.");
      }
      return;
    }
  }
  // Quitting already: the cameras are being uninitialised.
  for (int i = 0; i < LaunchLimit / 10 && IsRunning(); ++i)
  {
    Clock::SleepFor(10);
  }
}

bool CanonMessageProcessor::BeginCommand()
{
  std::lock_guard<std::mutex> lock(m_QuitMutex);
  if (m_Quitting)
  {
    return false;
  }
  ++m_Commands;
  return true;
}

void CanonMessageProcessor::EndCommand()
{
  std::lock_guard<std::mutex> lock(m_QuitMutex);
  --m_Commands;
}

CanonCommunicationsEDSDK2 *CanonMessageProcessor::TakeCamera(intptr_t index)
{
  std::lock_guard<std::mutex> lock(m_CamerasMutex);
  if (!m_Cameras || index < 0 || index >= static_cast<intptr_t>(m_Cameras->GetNumElements()) ||
      !m_Cameras->GetDataPointer())
  {
    return nullptr;
  }
  CanonCommunicationsEDSDK2 *camera = m_Cameras->GetDataPointer()[index];
  if (camera)
  {
    camera->Register();
  }
  return camera;
}

void CanonMessageProcessor::Handle(canon::ThreadMessage const &message)
{
  std::function<void(canon::ThreadMessage const &)> hook;
  {
    std::lock_guard<std::mutex> lock(m_HookMutex);
    hook = m_Hook;
  }
  if (hook)
  {
    hook(message);
  }
  switch (message.Message)
  {
  case TakePictureMessage:
    TakePicture(static_cast<int>(message.First));
    return;
  case ImageQualityMessage:
  case ISOSpeedMessage:
  case ShutterSpeedMessage:
  case ApertureMessage:
  {
    CanonCommunicationsEDSDK2 *camera = TakeCamera(message.First);
    if (!camera)
    {
      return; // no such camera: dropped
    }
    canon::ActionSource &source =
        message.Message == ImageQualityMessage   ? camera->GetImageQualitySource()
        : message.Message == ISOSpeedMessage     ? camera->GetISOSpeedSource()
        : message.Message == ShutterSpeedMessage ? camera->GetShutterSpeedSource()
                                                 : camera->GetApertureSource();
    source.fire(message.Second);
    camera->UnRegister();
    return;
  }
  case QuitMessage:
  {
    bool quit = false;
    {
      std::lock_guard<std::mutex> lock(m_QuitMutex);
      if (!m_Forced && (message.First == 0 || message.First != m_QuitWanted))
      {
        return; // a quit that Quit() gave up and withdrew
      }
      quit = m_Forced || (m_Commands == 0 && AreAllCamerasReadyToTakePictures());
      m_Quitting = m_Quitting || quit;
    }
    if (quit)
    {
      Uninitialize();
      m_Queue.Post(canon::MessageQueue::QuitMessage);
    }
    else
    {
      // Comes back after the messages already queued, which may free the
      // busy camera.
      Clock::SleepFor(QuitPace);
      m_Queue.Post(QuitMessage, message.First);
    }
    return;
  }
  case SdkEventMessage:
    camerasdk::GetCameraSdk().GetEvent();
    return;
  default:
    // Any other message would go to a window; there is none.
    ++m_Dispatched;
    return;
  }
}

void CanonMessageProcessor::TakePicture(int index)
{
  CanonCommunicationsEDSDK2 *camera = TakeCamera(index);
  if (!camera)
  {
    return;
  }
  if (m_MinimumGap == 0)
  {
    int gap = 7000;
    ClassInitializer::Get("Min_Inter_Picture_Gap", gap, 7000, 5000, 30000);
    m_MinimumGap = gap;
  }
  int64_t const gap = m_MinimumGap;
  int64_t const last = m_TimeOfLastPicture;
  int64_t now = Clock::Now();
  // A clock that went back (after wrapping) does not wait.
  while (now >= last && now - last <= gap)
  {
    Clock::SleepFor(GapStep);
    now = Clock::Now();
  }
  camera->GetTakePictureSource().fire(nullptr);
  m_TimeOfLastPicture = now;
  camera->UnRegister();
}

void CanonMessageProcessor::Uninitialize()
{
  std::vector<SmartPointer<CanonCommunicationsEDSDK2>> cameras;
  {
    std::lock_guard<std::mutex> lock(m_CamerasMutex);
    if (m_Cameras && m_Cameras->GetDataPointer())
    {
      for (unsigned i = 0; i < m_Cameras->GetNumElements(); ++i)
      {
        cameras.emplace_back(m_Cameras->GetDataPointer()[i]);
      }
    }
  }
  for (auto &camera : cameras)
  {
    if (camera)
    {
      camera->Uninitialize();
    }
  }
}

bool CanonMessageProcessor::AreAllCamerasReadyToTakePictures()
{
  std::lock_guard<std::mutex> lock(m_CamerasMutex);
  if (!m_Cameras)
  {
    return false;
  }
  for (unsigned i = 0; i < m_Cameras->GetNumElements() && m_Cameras->GetDataPointer(); ++i)
  {
    CanonCommunicationsEDSDK2 *camera = m_Cameras->GetDataPointer()[i];
    if (camera && !camera->GetReadyToTakePicture())
    {
      return false;
    }
  }
  return true;
}

int CanonMessageProcessor::GetIDOfFirstBusyCamera(int exclude)
{
  std::lock_guard<std::mutex> lock(m_CamerasMutex);
  if (!m_Cameras || !m_Cameras->GetDataPointer())
  {
    return -1;
  }
  for (unsigned i = 0; i < m_Cameras->GetNumElements(); ++i)
  {
    CanonCommunicationsEDSDK2 *camera = m_Cameras->GetDataPointer()[i];
    if (camera && !camera->GetReadyToTakePicture() && static_cast<int>(i) != exclude)
    {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void CanonMessageProcessor::SetCameraArray(DataArray<CanonCommunicationsEDSDK2 *> *cameras)
{
  DataArray<CanonCommunicationsEDSDK2 *> *old;
  {
    std::lock_guard<std::mutex> lock(m_CamerasMutex);
    if (cameras == m_Cameras)
    {
      return;
    }
    old = m_Cameras;
    m_Cameras = cameras;
    if (m_Cameras)
    {
      m_Cameras->Register();
    }
  }
  // Given up outside the lock: a camera's last release uninitialises it.
  if (old)
  {
    for (unsigned i = 0; i < old->GetNumElements() && old->GetDataPointer(); ++i)
    {
      if (CanonCommunicationsEDSDK2 *camera = old->GetDataPointer()[i])
      {
        old->GetDataPointer()[i] = nullptr;
        camera->Release();
      }
    }
    old->UnRegister();
  }
}

DataArray<CanonCommunicationsEDSDK2 *> *CanonMessageProcessor::GetCameraArray()
{
  std::lock_guard<std::mutex> lock(m_CamerasMutex);
  return m_Cameras;
}
} // namespace kvx
