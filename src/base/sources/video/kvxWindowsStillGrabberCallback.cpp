#include "kvxWindowsStillGrabberCallback.h"

#include <cstring>
#include <new>

namespace kvx
{
namespace directshow
{
videocapture::Result WindowsStillGrabberCallback::BufferCB(double, uint8_t *buffer, long length)
{
  if (!IsArmed())
  {
    return videocapture::Ok;
  }
  if (!buffer || length < 0)
  {
    return videocapture::BadPointer;
  }
  if (m_Capacity < length)
  {
    m_FrameBuffer.reset();
    m_Capacity = 0;
  }
  if (!m_FrameBuffer)
  {
    m_FrameBuffer.reset(new (std::nothrow) uint8_t[length > 0 ? length : 1]);
    if (!m_FrameBuffer)
    {
      m_Capacity = 0;
      return videocapture::OutOfMemory;
    }
    m_Capacity = static_cast<int>(length);
  }
  std::memcpy(m_FrameBuffer.get(), buffer, static_cast<size_t>(length));
  m_FrameLength = length;
  // Later frames are ignored until the owner arms the object again.
  m_Armed.store(false, std::memory_order_release);
  if (m_Argument && m_Function)
  {
    m_Function(m_Argument);
  }
  return videocapture::Ok;
}
} // namespace directshow
} // namespace kvx
