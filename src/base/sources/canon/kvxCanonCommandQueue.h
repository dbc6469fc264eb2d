// The thread pieces of the Canon camera control.
//  - Synchronized: the lock of a command queue. Like the mutex it stands for,
//    it may be taken again by its owner, and unlocking a lock one does not own
//    does nothing.
//  - Thread: an object whose run() executes on a thread of its own.
//  - Command: one exchange with a camera, performed on the camera's command
//    thread; perform() answers true when finished, false to be tried again.
//  - Processor: a camera's command thread with its first-in first-out queue.
//    A command asking for a retry goes to the back of the queue after 500 ms;
//    one that keeps asking for 15 s is given up (commandTimedOut). Closing
//    waits at most a limit for the thread to finish the command in hand.
// All of these are created and deleted directly; waits go through kvx::Clock.
#ifndef kvxCanonCommandQueue_h
#define kvxCanonCommandQueue_h

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace kvx
{
namespace canon
{
class CameraModel;

class Synchronized
{
public:
  Synchronized() = default;
  virtual ~Synchronized() = default;
  Synchronized(Synchronized const &) = delete;
  Synchronized &operator=(Synchronized const &) = delete;

  // Blocks until the calling thread owns the lock; returns the was-locked flag.
  virtual bool lock();
  // Releases one level of ownership; nothing when the caller does not own it.
  virtual void unlock();
  // Sleeps `ms` still holding the lock, then gives others a chance at it.
  virtual void pause(int64_t ms);
  virtual void unlockIfLocked();
  virtual bool wasLocked() const { return m_WasLocked; }

  // Gives the lock up until signal() is called, then takes it back as held
  // before. The caller must own it.
  void waitForSignal();
  void signal();

private:
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  std::thread::id m_Owner;
  int m_Depth = 0;
  uint64_t m_Signals = 0;
  std::atomic<bool> m_WasLocked{false};
};

class Thread
{
public:
  Thread() = default;
  virtual ~Thread();
  Thread(Thread const &) = delete;
  Thread &operator=(Thread const &) = delete;

  virtual void run() = 0;

  // Starts run() on a new thread; false when it is already started.
  bool start();
  bool isStarted() const { return m_Thread.joinable() || m_Abandoned; }
  // True while run() executes.
  bool isRunning() const { return m_Running; }
  // Waits at most `ms` on the clock for run() to end; true when it ended (the
  // thread is then joined).
  bool waitForEnd(int64_t ms);
  // Gives the object to its thread, which deletes it when run() ends. False
  // when the thread had ended meanwhile (it is then joined, the object kept).
  bool abandon();
  // Lets the thread run on without anyone waiting for it; the object must
  // outlive it (for objects that live until the process ends).
  void detach();
  // Threads given their objects that have not ended yet.
  static int GetNumberOfAbandonedThreads();

protected:
  static void threadEntry(Thread *thread);

private:
  std::thread m_Thread;
  std::atomic<bool> m_Running{false};
  std::mutex m_EndMutex;
  std::condition_variable m_EndChanged;
  bool m_Ended = false;
  bool m_Abandoned = false;
  static std::atomic<int> m_NumberOfAbandoned;
};

class Command
{
public:
  explicit Command(CameraModel *model) : m_Model(model) {}
  virtual ~Command() = default;
  Command(Command const &) = delete;
  Command &operator=(Command const &) = delete;

  virtual bool perform() = 0;
  // Called instead of another try once the command has asked for retries
  // longer than the limit.
  virtual void commandTimedOut();

  CameraModel *getModel() const { return m_Model; }
  // Clock time of the first perform, -1 before it.
  int64_t getFirstAttempt() const { return m_FirstAttempt; }
  void setFirstAttempt(int64_t t) { m_FirstAttempt = t; }

protected:
  CameraModel *m_Model; // not owned

private:
  int64_t m_FirstAttempt = -1;
};

class Processor : public Thread
{
public:
  // Pause before a command asking for a retry is queued again.
  static constexpr int64_t RetryPause = 500;
  // How long a command may keep asking for retries before it is given up.
  static constexpr int64_t RetryLimit = 15000;

  Processor() = default;
  ~Processor() override;

  // The queue owns the command from now on.
  void enqueue(Command *command);
  // The first command, waiting while the queue is empty; null once closing.
  Command *takeNext();
  // Destroys every queued command unperformed.
  void discardAll();
  void run() override;
  // Closing: `closeCommand` (owned from now on) is performed once after the
  // command in hand; queued commands are dropped. Waits at most `limit` ms for
  // the thread to end: 0 when it did, else KVX_COMMAND_TIMEOUT, and the thread
  // is left to finish (and delete this object) on its own.
  int close(Command *closeCommand, int64_t limit);
  int getQueueLength();
  // True once a close has been asked for, even while the command in hand runs.
  bool isClosing();

private:
  Synchronized m_Lock; // guards the queue and the flags
  std::deque<Command *> m_Queue;
  Command *m_CloseCommand = nullptr;
  std::atomic<bool> m_KeepRunning{false};
  bool m_Closing = false;
};
} // namespace canon
} // namespace kvx

#endif
