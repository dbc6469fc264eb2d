#include "kvxSpawnThread.h"

#include "kvxClock.h"
#include "kvxErrorCode.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>

namespace kvx
{
namespace
{
std::atomic<int> RunningThreads{0};

bool IsInfinite(unsigned long const &timeout)
{
  return timeout == SpawnThread::InfiniteWait || timeout == ULONG_MAX;
}
} // namespace

// One started thread: what it runs and its result slot. Shared by the
// kvx::SpawnThread and the thread itself, so whichever ends last frees it.
struct SpawnThread::ThreadRecord
{
  ThreadFunction Plain = nullptr;
  NumberedThreadFunction Numbered = nullptr;
  void *Data = nullptr;
  int Index = PlainThreadIndex;
  std::atomic<int> Result{KVX_FAILED_TO_CREATE_THREAD};
  std::atomic<bool> Ended{false};
  std::shared_ptr<Completion> Done;
};

// Where ending threads tell WaitUntilCompletionB.
struct SpawnThread::Completion
{
  std::mutex Mutex;
  std::condition_variable Changed;
};

SpawnThread::SpawnThread() : m_Completion(std::make_shared<Completion>())
{
  m_Records.reserve(4);
  m_Threads.reserve(4);
}

SpawnThread::~SpawnThread()
{
  for (size_t i = 0; i < m_Threads.size(); ++i)
  {
    // A thread whose body has ended is only returning: join it. One still at
    // work runs on by itself and frees its record when it ends.
    if (m_Records[i]->Ended.load())
    {
      m_Threads[i].join();
    }
    else
    {
      m_Threads[i].detach();
    }
  }
}

int SpawnThread::StartThread(ThreadFunction function, void *data)
{
  return StartThread(function, nullptr, data, PlainThreadIndex);
}

int SpawnThread::StartNumberedThread(NumberedThreadFunction function, void *data, int const &number)
{
  return StartThread(nullptr, function, data, number);
}

int SpawnThread::StartThread(ThreadFunction plain, NumberedThreadFunction numbered, void *data,
                             int const &index)
{
  auto record = std::make_shared<ThreadRecord>();
  record->Plain = plain;
  record->Numbered = numbered;
  record->Data = data;
  record->Index = index;
  record->Done = m_Completion;
  try
  {
    m_Records.reserve(m_Records.size() + 1);
    m_Threads.reserve(m_Threads.size() + 1);
    ++RunningThreads;
    m_Threads.emplace_back(ThreadFunctionProc, record);
  }
  catch (std::exception const &)
  {
    --RunningThreads;
    return KVX_FAILED_TO_CREATE_THREAD;
  }
  m_Records.push_back(std::move(record));
  return KVX_SUCCESS;
}

void SpawnThread::ThreadFunctionProc(std::shared_ptr<ThreadRecord> record)
{
  record->Result = KVX_THREAD_NOT_FINISHED;
  int result = KVX_FAILURE;
  if (record->Index == PlainThreadIndex)
  {
    result = record->Plain ? record->Plain(record->Data) : KVX_FAILURE;
  }
  else
  {
    result = record->Numbered ? record->Numbered(record->Data, record->Index) : KVX_FAILURE;
  }
  record->Result = result;
  {
    std::lock_guard<std::mutex> lock(record->Done->Mutex);
    record->Ended = true;
  }
  record->Done->Changed.notify_all();
  --RunningThreads;
}

bool SpawnThread::AreAllResultsIn() const
{
  for (auto const &record : m_Records)
  {
    int const result = record->Result.load();
    if (result == KVX_FAILED_TO_CREATE_THREAD || result == KVX_THREAD_NOT_FINISHED)
    {
      return false;
    }
  }
  return true;
}

int SpawnThread::WaitUntilCompletion(unsigned long const &timeout)
{
  bool const infinite = IsInfinite(timeout);
  unsigned long polls = timeout / PollMilliseconds;
  if (polls == 0)
  {
    polls = 1;
  }
  for (unsigned long poll = 0; infinite || poll < polls; ++poll)
  {
    bool const allIn = AreAllResultsIn();
    Clock::SleepFor(PollMilliseconds);
    if (allIn)
    {
      return KVX_SUCCESS;
    }
  }
  return KVX_WAITED_TOO_LONG_FOR_THREAD;
}

int SpawnThread::WaitUntilCompletionB(unsigned long const &timeout)
{
  auto allEnded = [this]
  {
    for (auto const &record : m_Records)
    {
      if (!record->Ended.load())
      {
        return false;
      }
    }
    return true;
  };
  std::unique_lock<std::mutex> lock(m_Completion->Mutex);
  if (IsInfinite(timeout))
  {
    m_Completion->Changed.wait(lock, allEnded);
    return KVX_SUCCESS;
  }
  int64_t const ms = static_cast<int64_t>(timeout > INT64_MAX ? INT64_MAX : timeout);
  return Clock::WaitFor(m_Completion->Changed, lock, ms, allEnded) ? KVX_SUCCESS
                                                                   : KVX_WAITED_TOO_LONG_FOR_THREAD;
}

int SpawnThread::GetThreadResults(int const &position) const
{
  if (position < 0 || position >= GetNumberOfThreads())
  {
    return KVX_FAILED_TO_CREATE_THREAD;
  }
  return m_Records[position]->Result.load();
}

int SpawnThread::DidAllThreadsSucceed() const
{
  for (auto const &record : m_Records)
  {
    if (int const result = record->Result.load())
    {
      return result;
    }
  }
  return KVX_SUCCESS;
}

int SpawnThread::SpawnAndWaitForArrayOfThreads(NumberedThreadFunction function, void *data,
                                               int const &first, int const &last,
                                               unsigned long const &timeout, int const &parallel)
{
  for (int64_t n = first; n <= last; ++n)
  {
    if (int const err = StartNumberedThread(function, data, static_cast<int>(n)))
    {
      kvxErrorMacro(<< "failed to spawn thread");
      return err;
    }
    if (!parallel)
    {
      if (int const err = WaitUntilCompletion(timeout))
      {
        return err;
      }
    }
  }
  if (int const err = WaitUntilCompletion(timeout))
  {
    return err;
  }
  return DidAllThreadsSucceed();
}

int SpawnThread::SpawnAndWaitForArrayOfThreads(NumberedThreadFunction function, void *data,
                                               int const &first, int const &last,
                                               unsigned long const &timeout, int const &parallel,
                                               int const &batches)
{
  if (batches <= 0 || !parallel)
  {
    return SpawnAndWaitForArrayOfThreads(function, data, first, last, timeout, 0);
  }
  for (int b = 0; b < batches; ++b)
  {
    for (int64_t n = int64_t{first} + b; n <= last; n += batches)
    {
      if (int const err = StartNumberedThread(function, data, static_cast<int>(n)))
      {
        kvxErrorMacro(<< "failed to spawn thread");
        return err;
      }
    }
    if (int const err = WaitUntilCompletion(timeout))
    {
      return err;
    }
  }
  return DidAllThreadsSucceed();
}

int SpawnThread::DoFunctionInThread(ThreadFunction function, void *data)
{
  int result = KVX_FAILED_TO_CREATE_THREAD;
  try
  {
    std::thread worker([&] { result = function ? function(data) : KVX_FAILURE; });
    worker.join();
  }
  catch (std::exception const &)
  {
    return KVX_FAILED_TO_CREATE_THREAD;
  }
  return result;
}

int SpawnThread::GetNumberOfRunningThreads()
{
  return RunningThreads.load();
}

void SpawnThread::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
