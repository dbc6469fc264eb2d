// kvx::CanonMessageProcessor is the one thread of the process that starts,
// serves and stops the Canon camera SDK. Requests for the cameras arrive as
// thread messages (30583 take a picture, 30584 image quality, 30585 ISO speed,
// 30586 shutter speed, 30587 aperture, 30588 quit), each passed to the
// addressed camera's action source, whose controller queues the matching
// command. Between pictures of all cameras it keeps the minimum gap
// "Min_Inter_Picture_Gap" (default 7000 ms, 5000 to 30000), read once, by
// sleeping in 500 ms steps; the whole loop waits meanwhile. It runs the SDK's
// event handlers when the SDK wakes it. On quit it waits until every camera is
// idle, then uninitialises them.
//
// One object per process: kvx::CanonCommunicationsEDSDK2::GetMessageProcessor().
// The Canon camera group gives it the camera array and starts it.
#ifndef kvxCanonMessageProcessor_h
#define kvxCanonMessageProcessor_h

#include "kvxCanonCommandQueue.h"
#include "kvxCanonMessageQueue.h"
#include "kvxDataArray.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace kvx
{
class CanonCommunicationsEDSDK2;

class CanonMessageProcessor : public canon::Thread
{
public:
  static constexpr uint32_t TakePictureMessage = 30583;
  static constexpr uint32_t ImageQualityMessage = 30584;
  static constexpr uint32_t ISOSpeedMessage = 30585;
  static constexpr uint32_t ShutterSpeedMessage = 30586;
  static constexpr uint32_t ApertureMessage = 30587;
  static constexpr uint32_t QuitMessage = 30588;
  // Posted by the SDK's waker: run the pending event handlers.
  static constexpr uint32_t SdkEventMessage = 0x0401;
  // How long a start may take before it is given up.
  static constexpr int64_t LaunchLimit = 15000;

  CanonMessageProcessor() = default;
  ~CanonMessageProcessor() override;

  // Starts the thread and returns once it serves messages: 0, or 29 when the
  // SDK could not be started (the thread has then ended and the error code
  // holds the SDK's translated result), or 183 when the start took too long.
  // Does nothing (0) while the thread runs.
  int LaunchInSeparateThread();
  void run() override;
  // Asks the thread to stop once every camera is idle; waits at most 10 s.
  // A quit given up is withdrawn (logged): the thread then runs on and never
  // quits later, under a command that started since. Once the thread has
  // begun quitting, Quit waits for its end.
  void Quit();
  // Stops the thread even with busy cameras (uninitialising them) and waits
  // for it; false when it did not end within the launch limit.
  bool Shutdown();

  // A command of another thread that uses the cameras (a picture) runs
  // between these two: the thread does not begin quitting while one runs, and
  // BeginCommand is false (nothing may start) once it has begun.
  bool BeginCommand();
  void EndCommand();

  // Posts a thread message; false while no loop runs.
  bool PostMessage(uint32_t message, intptr_t first = 0, void *second = nullptr);

  bool AreAllCamerasReadyToTakePictures();
  int GetIDOfFirstBusyCamera(int exclude);

  void SetErrorCode(int const &code) { m_ErrorCode = code; }
  int GetErrorCode() const { return m_ErrorCode; }
  int GetThreadId() const { return m_ThreadId; }
  bool IsRunning() const { return m_ThreadId >= 0; }

  // The cameras, index = hardware id. The processor owns one reference on the
  // array and one on each camera in it; a replaced array gives both up.
  void SetCameraArray(DataArray<CanonCommunicationsEDSDK2 *> *cameras);
  DataArray<CanonCommunicationsEDSDK2 *> *GetCameraArray();

  // The minimum gap is read again at the next picture (for tests and after
  // the settings changed), and the time of the last picture is forgotten.
  static void ResetPictureGap();
  static int GetMinimumGap() { return m_MinimumGap; }
  static int64_t GetTimeOfLastPicture() { return m_TimeOfLastPicture; }
  // Other messages dispatched so far (they go to no window).
  int GetNumberOfDispatchedMessages() const { return m_Dispatched; }
  // Called on the thread with every message before it is handled (tests).
  void SetMessageHook(std::function<void(canon::ThreadMessage const &)> hook);

protected:
  // Uninitialises every camera of the array, in index order.
  void Uninitialize();
  void Handle(canon::ThreadMessage const &message);
  void TakePicture(int camera);
  // The camera at an index, with a reference the caller releases; null when
  // there is none.
  CanonCommunicationsEDSDK2 *TakeCamera(intptr_t index);

private:
  canon::MessageQueue m_Queue;
  std::atomic<int> m_ErrorCode{0};
  std::atomic<int> m_ThreadId{-1};
  std::atomic<int> m_Dispatched{0};
  std::mutex m_CamerasMutex;
  DataArray<CanonCommunicationsEDSDK2 *> *m_Cameras = nullptr;
  std::mutex m_StateMutex;
  std::condition_variable m_StateChanged;
  bool m_Started = false; // the loop runs or the start failed
  // Set by the destructor: quit even with busy cameras.
  std::atomic<bool> m_Forced{false};
  // The quit Quit() asked for (its number, 0: none or withdrawn), and whether
  // the thread has begun quitting; both under m_QuitMutex.
  std::mutex m_QuitMutex;
  intptr_t m_QuitWanted = 0;
  intptr_t m_LastQuit = 0;
  bool m_Quitting = false;
  int m_Commands = 0; // running between BeginCommand and EndCommand
  std::mutex m_HookMutex;
  std::function<void(canon::ThreadMessage const &)> m_Hook;

  static std::atomic<int> m_MinimumGap;
  static std::atomic<int64_t> m_TimeOfLastPicture;
};
} // namespace kvx

#endif
