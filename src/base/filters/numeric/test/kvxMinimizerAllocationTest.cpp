// The iterations of a minimisation allocate nothing once it is set up: the
// allocations of runs that differ only in their number of iterations are
// counted and compared.
#include "kvxGaussNewtonNonlinearMinimizer.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Under AddressSanitizer the allocator stays the sanitizer's own, so that the
// whole test program keeps its allocation checks; the count runs in the
// ordinary builds.
#if !defined(__SANITIZE_ADDRESS__)

namespace
{
thread_local bool Counting = false;
thread_local long Allocations = 0;
} // namespace

// Every non-aligned form is replaced, so that what one form allocates the
// matching form frees (the aligned forms stay the library's, in pairs).
namespace
{
void *CountedAllocate(std::size_t size) noexcept
{
  if (Counting)
  {
    ++Allocations;
  }
  return std::malloc(size ? size : 1);
}
} // namespace

void *operator new(std::size_t size)
{
  if (void *p = CountedAllocate(size))
  {
    return p;
  }
  throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
  if (void *p = CountedAllocate(size))
  {
    return p;
  }
  throw std::bad_alloc();
}

void *operator new(std::size_t size, std::nothrow_t const &) noexcept
{
  return CountedAllocate(size);
}

void *operator new[](std::size_t size, std::nothrow_t const &) noexcept
{
  return CountedAllocate(size);
}

void operator delete(void *p) noexcept
{
  std::free(p);
}

void operator delete[](void *p) noexcept
{
  std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
  std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
  std::free(p);
}

void operator delete(void *p, std::nothrow_t const &) noexcept
{
  std::free(p);
}

void operator delete[](void *p, std::nothrow_t const &) noexcept
{
  std::free(p);
}

namespace
{
// e = (p0^3, p1^3 / 2): Gauss-Newton shrinks each parameter by a third per
// step, so no run below converges early. Two parameters keep the per-step
// parameter log quiet.
struct SlowProblem
{
  kvx::SmartPointer<kvx::DataArray<double>> steps = kvx::MakeNew<kvx::DataArray<double>>();

  static int Guess(void *, kvx::DataArray<double> &p)
  {
    p[0] = 1.0;
    p[1] = -2.0;
    return 0;
  }
  static int Error(void *, kvx::DataArray<double> const &p, kvx::DataArray<double> &e)
  {
    e[0] = p[0] * p[0] * p[0];
    e[1] = 0.5 * p[1] * p[1] * p[1];
    return 0;
  }
  static int Gradient(void *data, kvx::DataArray<double> const &p, kvx::Data2D<double, 1> &g)
  {
    auto *self = static_cast<SlowProblem *>(data);
    return kvx::Solver::EstimateSymmetricGradient(p, g, *self->steps, &Error, data);
  }
};

long CountAllocations(int iterations)
{
  SlowProblem problem;
  problem.steps->SetNumElements(2);
  problem.steps->Allocate();
  problem.steps->Fill(1e-6);
  auto s = kvx::MakeNew<kvx::GaussNewtonNonlinearMinimizer>();
  s->SetNumParameters(2);
  s->SetNumEquations(2);
  s->SetInitializeGuessCommandAndData(&SlowProblem::Guess, &problem);
  s->SetCalculateErrorCommandAndData(&SlowProblem::Error, &problem);
  s->SetCalculateGradientCommandAndData(&SlowProblem::Gradient, &problem);
  s->SetMaxIterations(iterations);
  Allocations = 0;
  Counting = true;
  int const err = s->Update();
  Counting = false;
  EXPECT_EQ(err, 0);
  return Allocations;
}
} // namespace

TEST(IterativeMinimizer, IterationsAfterTheFirstAllocateNothing)
{
  CountAllocations(1); // the numerical Jacobian's work arrays are made once per thread
  long const one = CountAllocations(1);
  long const eight = CountAllocations(8);
  EXPECT_GT(one, 0); // the set-up's own work is counted
  EXPECT_EQ(one, eight);
}
#endif
