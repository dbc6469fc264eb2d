// The small object through which the sample grabber of a capture graph hands
// one video frame over. The owner makes one per picture, arms it once its
// graph runs, and waits until it has copied a frame and called its function;
// later frames are ignored until it is armed again. Frames arrive on the
// capture system's streaming thread: the buffer is complete before the
// function is called, and the function only publishes a flag (a release
// store; the waiting thread loads it with acquire).
#ifndef kvxWindowsStillGrabberCallback_h
#define kvxWindowsStillGrabberCallback_h

#include "kvxVideoCapture.h"

#include <atomic>
#include <memory>

namespace kvx
{
namespace directshow
{
class WindowsStillGrabberCallback : public videocapture::FrameCallback
{
public:
  using Function = void (*)(void *);

  // `argument` may be null: frames are then copied and nobody is called.
  WindowsStillGrabberCallback(Function function, void *argument)
      : m_Function(function), m_Argument(argument)
  {
  }
  ~WindowsStillGrabberCallback() override = default;
  WindowsStillGrabberCallback(WindowsStillGrabberCallback const &) = delete;
  WindowsStillGrabberCallback &operator=(WindowsStillGrabberCallback const &) = delete;

  void Arm() { m_Armed.store(true, std::memory_order_release); }
  bool IsArmed() const { return m_Armed.load(std::memory_order_acquire); }

  videocapture::Result SampleCB(double, void *) override { return videocapture::Ok; }
  videocapture::Result BufferCB(double sampleTime, uint8_t *buffer, long length) override;

  uint8_t const *GetFrameBuffer() const { return m_FrameBuffer.get(); }
  int GetBufferCapacity() const { return m_Capacity; }
  // Bytes of the frame last copied.
  long GetFrameLength() const { return m_FrameLength; }
  void SetFrameWidth(int w) { m_FrameWidth = w; }
  int GetFrameWidth() const { return m_FrameWidth; }
  void SetFrameHeight(int h) { m_FrameHeight = h; }
  int GetFrameHeight() const { return m_FrameHeight; }

private:
  Function m_Function;
  void *m_Argument;
  std::atomic<bool> m_Armed{false};
  int m_Capacity = 0;
  std::unique_ptr<uint8_t[]> m_FrameBuffer;
  long m_FrameLength = 0;
  int m_FrameWidth = 0;
  int m_FrameHeight = 0;
};
} // namespace directshow
} // namespace kvx

#endif
