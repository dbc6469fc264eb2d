// The thread-message queue of the Canon message-processor thread: what
// PostThreadMessage and GetMessage were, over a mutex and a condition
// variable. Messages carry a number and two parameters; the quit message (18)
// ends the loop. Posting fails while the queue is closed, that is, while no
// loop runs.
#ifndef kvxCanonMessageQueue_h
#define kvxCanonMessageQueue_h

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace kvx
{
namespace canon
{
struct ThreadMessage
{
  uint32_t Message;
  intptr_t First;
  void *Second;
};

class MessageQueue
{
public:
  static constexpr uint32_t QuitMessage = 18;

  // Accept messages from now on (earlier ones are gone).
  void Open();
  // Refuse messages and drop those not yet taken.
  void Close();
  bool IsOpen() const;
  // False when the queue is closed.
  bool Post(uint32_t message, intptr_t first = 0, void *second = nullptr);
  // Waits for the next message; false when it is the quit message.
  bool Get(ThreadMessage &message);
  int GetLength() const;

private:
  mutable std::mutex m_Mutex;
  std::condition_variable m_Arrived;
  std::deque<ThreadMessage> m_Messages;
  bool m_Open = false;
};
} // namespace canon
} // namespace kvx

#endif
