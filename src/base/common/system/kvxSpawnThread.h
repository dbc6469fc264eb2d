// kvx::SpawnThread starts functions on worker threads, each with its own
// result slot, and waits for all of them by polling those slots every 100
// milliseconds (of kvx::Clock) up to a time-out. The calibration steps run
// their parallel work (one thread per projector, camera or warp engine)
// through it.
//
//   auto threads = kvx::MakeNew<kvx::SpawnThread>();
//   // Numbers 0 to 9 dealt out over 2 batches: 0, 2, 4, 6, 8, then 1, 3, ...
//   int err = threads->SpawnAndWaitForArrayOfThreads(DoProjector, &job, 0, 9, 60000, 1, 2);
//
// A result slot holds 78 until its thread runs, 80 while it runs, then the
// function's return value. After a time-out (79) the threads go on running;
// their records are shared with the threads, so a thread that ends after its
// kvx::SpawnThread was released writes into memory that is still its own.
#ifndef kvxSpawnThread_h
#define kvxSpawnThread_h

#include "kvxObject.h"

#include <memory>
#include <thread>
#include <vector>

namespace kvx
{
class SpawnThread : public Object
{
public:
  kvxTypeMacro(SpawnThread, Object);
  kvxNewMacro(SpawnThread);

  using ThreadFunction = int (*)(void *);
  using NumberedThreadFunction = int (*)(void *, int const &);

  // The time-out that never ends (the system's infinite wait); the all-ones
  // unsigned long is taken the same way.
  static constexpr unsigned long InfiniteWait = 0xFFFFFFFFul;
  // The index of a plain (not numbered) thread.
  static constexpr int PlainThreadIndex = -555;
  // The poll step of WaitUntilCompletion, in milliseconds.
  static constexpr int PollMilliseconds = 100;

  // 0 when started, 78 when the thread cannot be created (nothing is kept).
  int StartThread(ThreadFunction function, void *data);
  int StartNumberedThread(NumberedThreadFunction function, void *data, int const &number);

  // Polls every 100 ms until every thread has finished or the time-out (ms)
  // has passed: timeout / 100 polls (at least one), each sleeping 100 ms,
  // so every wait lasts at least 100 ms. 0 or 79.
  int WaitUntilCompletion(unsigned long const &timeout);
  // Waits for the threads themselves to end (not their result slots); 0 or
  // 79 at the time-out.
  int WaitUntilCompletionB(unsigned long const &timeout);

  // The result of the thread with that start position (0-based); 78 for a
  // position where no thread was started.
  int GetThreadResults(int const &position) const;
  // 0 when every result is 0 (also when no thread was started), else the
  // first non-zero result in start order.
  int DidAllThreadsSucceed() const;
  int GetNumberOfThreads() const { return static_cast<int>(m_Records.size()); }

  // Numbered threads for first..last. With the parallel flag 0 each is waited
  // for before the next starts; else all run together. The first non-zero
  // start, wait or thread result is returned.
  int SpawnAndWaitForArrayOfThreads(NumberedThreadFunction function, void *data, int const &first,
                                    int const &last, unsigned long const &timeout,
                                    int const &parallel);
  // The same with the numbers dealt out in turn over `batches` batches; each
  // batch runs in parallel, one batch after another.
  int SpawnAndWaitForArrayOfThreads(NumberedThreadFunction function, void *data, int const &first,
                                    int const &last, unsigned long const &timeout,
                                    int const &parallel, int const &batches);

  // Runs the function on a new thread and waits for it without a time limit;
  // its result, or 78 when the thread cannot be created.
  static int DoFunctionInThread(ThreadFunction function, void *data);

  // Worker threads of every kvx::SpawnThread whose body has not yet ended.
  static int GetNumberOfRunningThreads();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  struct ThreadRecord;
  struct Completion;

  SpawnThread();
  // Does not wait for running threads; they keep their records alive.
  ~SpawnThread() override;

  // The common start: a plain thread when index is PlainThreadIndex.
  int StartThread(ThreadFunction plain, NumberedThreadFunction numbered, void *data,
                  int const &index);
  // The body of every worker thread.
  static void ThreadFunctionProc(std::shared_ptr<ThreadRecord> record);

  bool AreAllResultsIn() const;

  std::vector<std::shared_ptr<ThreadRecord>> m_Records;
  std::vector<std::thread> m_Threads;
  std::shared_ptr<Completion> m_Completion;

  kvxNoCopyMacro(SpawnThread);
};
} // namespace kvx

#endif
