#include "kvxParallelFor.h"

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kvx
{
namespace
{
using Call = void (*)(void const *, size_t);

// Set on the helper threads and on a caller while its call runs, so that a
// call from inside a call never waits for the helpers it is occupying.
thread_local bool InsideCall = false;

struct Job
{
  size_t count = 0;
  std::atomic<size_t> next{0};
  Call call = nullptr;
  void const *work = nullptr;
  unsigned slots = 0;  // helpers that may still join; under Pool::mutex
  unsigned joined = 0; // helpers inside; under Pool::mutex
};

void Drain(Job &job)
{
  for (size_t k = job.next++; k < job.count; k = job.next++)
  {
    job.call(job.work, k);
  }
}

// An exception out of the work ends the process, as it did out of a
// std::thread: the helpers cannot be left inside a finished call.
void DrainOrTerminate(Job &job) noexcept
{
  Drain(job);
}

// The former way: threads of this call's own.
void RunOnFreshThreads(size_t const count, unsigned const wanted, Call const call,
                       void const *const work)
{
  std::atomic<size_t> next{0};
  auto const run = [&]()
  {
    for (size_t k = next++; k < count; k = next++)
    {
      call(work, k);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < wanted; ++t)
  {
    try
    {
      threads.emplace_back(run);
    }
    catch (std::system_error const &)
    {
      break; // fewer threads, same result
    }
  }
  run();
  for (std::thread &t : threads)
  {
    t.join();
  }
}

// Helper threads blocked on `wake` between calls. One call at a time has
// them (`submit`); the caller waits until every helper that joined has left.
// Never destroyed: helpers still blocked at exit hold nothing.
class Pool
{
public:
  Pool() : pid(getpid())
  {
    unsigned const helpers = std::min(ParallelWorkers(), 16u) - 1;
    for (unsigned t = 0; t < helpers; ++t)
    {
      try
      {
        threads.emplace_back([this]() { Serve(); });
      }
      catch (std::system_error const &)
      {
        break; // fewer helpers, same result
      }
    }
  }

  pid_t const pid;
  std::mutex submit;

  void Run(Job &job)
  {
    {
      std::lock_guard<std::mutex> const lock(mutex);
      job.slots = std::min<unsigned>(job.slots, static_cast<unsigned>(threads.size()));
      current = &job;
      ++generation;
    }
    if (job.slots >= threads.size())
    {
      wake.notify_all();
    }
    else
    {
      for (unsigned t = 0; t < job.slots; ++t)
      {
        wake.notify_one();
      }
    }
    DrainOrTerminate(job);
    std::unique_lock<std::mutex> lock(mutex);
    current = nullptr; // no helper joins a call that is over
    left.wait(lock, [&]() { return job.joined == 0; });
  }

private:
  void Serve()
  {
    InsideCall = true;
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
      wake.wait(lock, [&]() { return current != nullptr && generation != seen; });
      seen = generation;
      Job &job = *current;
      if (job.slots == 0)
      {
        continue;
      }
      --job.slots;
      ++job.joined;
      lock.unlock();
      DrainOrTerminate(job);
      lock.lock();
      if (--job.joined == 0)
      {
        left.notify_all();
      }
    }
  }

  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable left;
  Job *current = nullptr;
  uint64_t generation = 0;
  std::vector<std::thread> threads;
};

Pool &ThePool()
{
  static Pool *const pool = new Pool();
  return *pool;
}
} // namespace

unsigned ParallelWorkers()
{
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
  {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelForErased(size_t const count, unsigned const wanted, Call const call,
                       void const *const work)
{
  if (wanted <= 1 || count <= 1)
  {
    for (size_t k = 0; k < count; ++k)
    {
      call(work, k);
    }
    return;
  }
  if (InsideCall)
  {
    RunOnFreshThreads(count, wanted, call, work);
    return;
  }
  Pool &pool = ThePool();
  // In a forked child the helpers do not exist, and the pool's locks, the
  // C library's and the sanitizers' may be held by threads that are gone:
  // the caller does it all, starting no thread.
  if (pool.pid != getpid())
  {
    for (size_t k = 0; k < count; ++k)
    {
      call(work, k);
    }
    return;
  }
  if (!pool.submit.try_lock())
  {
    RunOnFreshThreads(count, wanted, call, work);
    return;
  }
  Job job;
  job.count = count;
  job.call = call;
  job.work = work;
  job.slots = wanted - 1;
  InsideCall = true;
  pool.Run(job);
  InsideCall = false;
  pool.submit.unlock();
}
} // namespace kvx
