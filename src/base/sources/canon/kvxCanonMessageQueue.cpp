#include "kvxCanonMessageQueue.h"

namespace kvx
{
namespace canon
{
void MessageQueue::Open()
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Messages.clear();
  m_Open = true;
}

void MessageQueue::Close()
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Messages.clear();
  m_Open = false;
}

bool MessageQueue::IsOpen() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Open;
}

bool MessageQueue::Post(uint32_t message, intptr_t first, void *second)
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Open)
    {
      return false;
    }
    m_Messages.push_back({message, first, second});
  }
  m_Arrived.notify_one();
  return true;
}

bool MessageQueue::Get(ThreadMessage &message)
{
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Arrived.wait(lock, [this] { return !m_Messages.empty(); });
  message = m_Messages.front();
  m_Messages.pop_front();
  return message.Message != QuitMessage;
}

int MessageQueue::GetLength() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return static_cast<int>(m_Messages.size());
}
} // namespace canon
} // namespace kvx
