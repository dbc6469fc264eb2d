#include "kvxCanonCommandQueue.h"

#include "kvxClock.h"
#include "kvxErrorCode.h"
#include "kvxSetGet.h"

namespace kvx
{
namespace canon
{
// ---- Synchronized -----------------------------------------------------------

bool Synchronized::lock()
{
  std::unique_lock<std::mutex> l(m_Mutex);
  std::thread::id const self = std::this_thread::get_id();
  if (m_Depth > 0 && m_Owner == self)
  {
    ++m_Depth;
  }
  else
  {
    m_Changed.wait(l, [this] { return m_Depth == 0; });
    m_Owner = self;
    m_Depth = 1;
  }
  m_WasLocked = true;
  return m_WasLocked;
}

void Synchronized::unlock()
{
  std::lock_guard<std::mutex> l(m_Mutex);
  if (m_Depth == 0 || m_Owner != std::this_thread::get_id())
  {
    return;
  }
  if (--m_Depth == 0)
  {
    m_Owner = std::thread::id();
    m_Changed.notify_all();
  }
}

void Synchronized::pause(int64_t ms)
{
  Clock::SleepFor(ms);
  if (m_WasLocked)
  {
    unlock();
    lock();
  }
}

void Synchronized::unlockIfLocked()
{
  if (m_WasLocked)
  {
    unlock();
  }
}

void Synchronized::waitForSignal()
{
  std::unique_lock<std::mutex> l(m_Mutex);
  std::thread::id const self = std::this_thread::get_id();
  if (m_Depth == 0 || m_Owner != self)
  {
    return;
  }
  int const depth = m_Depth;
  uint64_t const seen = m_Signals;
  m_Depth = 0;
  m_Owner = std::thread::id();
  m_Changed.notify_all();
  m_Changed.wait(l, [&] { return m_Signals != seen && m_Depth == 0; });
  m_Owner = self;
  m_Depth = depth;
}

void Synchronized::signal()
{
  {
    std::lock_guard<std::mutex> l(m_Mutex);
    ++m_Signals;
  }
  m_Changed.notify_all();
}

// ---- Thread -------------------------------------------------------------------

std::atomic<int> Thread::m_NumberOfAbandoned{0};

int Thread::GetNumberOfAbandonedThreads()
{
  return m_NumberOfAbandoned;
}

Thread::~Thread()
{
  // An owner that never waited for its thread: do so now rather than leave a
  // thread running on a dead object.
  if (m_Thread.joinable())
  {
    m_Thread.join();
  }
}

bool Thread::start()
{
  if (isStarted())
  {
    return false;
  }
  {
    std::lock_guard<std::mutex> l(m_EndMutex);
    m_Ended = false;
  }
  m_Thread = std::thread(&Thread::threadEntry, this);
  return true;
}

void Thread::threadEntry(Thread *thread)
{
  thread->m_Running = true;
  thread->run();
  thread->m_Running = false;
  bool abandoned;
  {
    std::lock_guard<std::mutex> l(thread->m_EndMutex);
    thread->m_Ended = true;
    abandoned = thread->m_Abandoned;
    thread->m_EndChanged.notify_all();
  }
  if (abandoned)
  {
    delete thread;
    --m_NumberOfAbandoned;
  }
}

bool Thread::waitForEnd(int64_t ms)
{
  if (!m_Thread.joinable())
  {
    return true;
  }
  bool ended;
  {
    std::unique_lock<std::mutex> l(m_EndMutex);
    ended = Clock::WaitFor(m_EndChanged, l, ms, [this] { return m_Ended; });
  }
  if (ended)
  {
    m_Thread.join();
  }
  return ended;
}

bool Thread::abandon()
{
  std::lock_guard<std::mutex> l(m_EndMutex);
  if (m_Abandoned)
  {
    return true;
  }
  if (!m_Thread.joinable())
  {
    return false;
  }
  if (m_Ended)
  {
    m_Thread.join();
    return false;
  }
  m_Abandoned = true;
  ++m_NumberOfAbandoned;
  m_Thread.detach();
  return true;
}

void Thread::detach()
{
  std::lock_guard<std::mutex> l(m_EndMutex);
  if (m_Thread.joinable())
  {
    m_Thread.detach();
  }
}

// ---- Command --------------------------------------------------------------------

void Command::commandTimedOut() {}

// ---- Processor ------------------------------------------------------------------

Processor::~Processor()
{
  discardAll();
  delete m_CloseCommand;
}

void Processor::enqueue(Command *command)
{
  if (!command)
  {
    return;
  }
  m_Lock.lock();
  m_Queue.push_back(command);
  m_Lock.signal();
  m_Lock.unlockIfLocked();
  m_Lock.unlock();
}

Command *Processor::takeNext()
{
  m_Lock.lock();
  while (m_Queue.empty())
  {
    if (!m_KeepRunning)
    {
      m_Lock.unlock();
      return nullptr;
    }
    // Producers signal when they queue something or close.
    m_Lock.waitForSignal();
  }
  Command *next = nullptr;
  if (m_KeepRunning)
  {
    next = m_Queue.front();
    m_Queue.pop_front();
  }
  m_Lock.unlock();
  return next;
}

void Processor::discardAll()
{
  m_Lock.lock();
  for (Command *c : m_Queue)
  {
    delete c;
  }
  m_Queue.clear();
  m_Lock.unlock();
}

int Processor::getQueueLength()
{
  m_Lock.lock();
  int n = static_cast<int>(m_Queue.size());
  m_Lock.unlock();
  return n;
}

bool Processor::isClosing()
{
  m_Lock.lock();
  bool closing = m_Closing;
  m_Lock.unlock();
  return closing;
}

void Processor::run()
{
  m_Lock.lock();
  // A close that came before the thread got here wins.
  m_KeepRunning = !m_Closing;
  m_Lock.unlock();
  while (m_KeepRunning)
  {
    Command *command = takeNext();
    if (!command)
    {
      continue;
    }
    int64_t const now = Clock::Now();
    if (command->getFirstAttempt() < 0)
    {
      command->setFirstAttempt(now);
    }
    if (command->perform())
    {
      delete command;
    }
    else if (Clock::Now() - command->getFirstAttempt() >= RetryLimit)
    {
      kvxErrorMacro(<< "A camera command was given up after asking to be retried for " << RetryLimit
                    << " ms.");
      command->commandTimedOut();
      delete command;
    }
    else
    {
      Clock::SleepFor(RetryPause);
      enqueue(command);
    }
  }
  discardAll();
  m_Lock.lock();
  Command *closeCommand = m_CloseCommand;
  m_CloseCommand = nullptr;
  m_Lock.unlock();
  if (closeCommand)
  {
    closeCommand->perform();
    delete closeCommand;
  }
}

int Processor::close(Command *closeCommand, int64_t limit)
{
  m_Lock.lock();
  delete m_CloseCommand;
  m_CloseCommand = closeCommand;
  m_Closing = true;
  m_KeepRunning = false;
  m_Lock.signal();
  m_Lock.unlock();
  if (!isStarted())
  {
    discardAll();
    return KVX_SUCCESS;
  }
  if (waitForEnd(limit))
  {
    return KVX_SUCCESS;
  }
  kvxErrorMacro(<< "The camera's command thread did not end within " << limit
                << " ms; it is left to finish on its own.");
  // From here on the thread owns this object.
  if (!abandon())
  {
    return KVX_SUCCESS;
  }
  return KVX_COMMAND_TIMEOUT;
}
} // namespace canon
} // namespace kvx
