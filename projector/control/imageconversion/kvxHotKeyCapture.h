// kvx::picmill::HotKeyCapture captures the screen, the active window, a
// window the user clicks or a given window of the X display into JPEG files, at once or when a hot
// key is pressed. Its message thread owns the display connection on which the hot keys are grabbed;
// callers hand arm and cancel requests to it and wait for its answer. Without a display there is no
// capture object and every capture gives -4.
//
//   int result = kvx::picmill::HotKeyCapture::Get().Capture(0, "/tmp/s.jpg", 0, 0, 0, 90);
#ifndef kvxHotKeyCapture_h
#define kvxHotKeyCapture_h

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kvx
{
namespace picmill
{
class HotKeyCapture
{
public:
  static HotKeyCapture &Get();
  ~HotKeyCapture();

  int Capture(int kind, char const *path, int modifiers, int key, unsigned long window,
              int quality);
  int SlotStatus(int slot) const;

  static constexpr int Slots = 4;

private:
  HotKeyCapture();
  struct Slot
  {
    std::string Path;
    std::atomic<int> State{0};
    std::atomic<int> Result{0};
    int Modifiers = 0;
    int Key = 0;
  };
  struct Request
  {
    int Kind = 0;
    bool Pending = false;
    bool Done = false;
  };

  int CaptureNow(int kind, std::string const &path, unsigned long window);
  bool HandOver(int kind, int waitMs);
  void Run();
  void HandleRequest(int kind);
  void Pressed(unsigned keycode, unsigned state);
  void Ungrab(int slot);
  void DropEscapeWhenIdle();
  static void ConnectionLost(void *display, void *self);

  void *m_Display = nullptr; // the thread's connection
  unsigned long m_Window = 0;
  int m_Quality = 95;
  Slot m_Slots[Slots];
  bool m_EscapeGrabbed = false;
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  Request m_Request;
  int m_Wake[2] = {-1, -1};
  std::atomic<bool> m_Quit{false};
  // The X server went away: no capture any more.
  std::atomic<bool> m_Lost{false};
  std::thread m_Thread;
};
} // namespace picmill
} // namespace kvx

#endif
