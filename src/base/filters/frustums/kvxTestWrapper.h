// kvx::TestWrapper<T, TFriend> lets the self-test suite TFriend call the
// protected operations of T: a class derived from T that adds nothing but
// the friendship. Built from an object of T it shares that object's parts
// (T::CopyFrom), so a protected call on the wrapper is the call on the
// original. T's protected static operations are reached as
// TestWrapper<T, TFriend>::Operation.
//
//   using Transform = kvx::TestWrapper<kvx::FrustumTransform, kvx::FrustumConsistencyChecks>;
//   Transform *w = Transform::New(transform);
//   w->ProjectOntoFrustumViewPlane(x, point, inFront);
//   w->Release();
#ifndef kvxTestWrapper_h
#define kvxTestWrapper_h

#include <new>

namespace kvx
{
template <class T, class TFriend> class TestWrapper : public T
{
  friend TFriend;

public:
  // A wrapper sharing the parts of `source`; null without memory.
  static TestWrapper *New(T const *source)
  {
    TestWrapper *wrapper = new (std::nothrow) TestWrapper;
    if (wrapper)
    {
      wrapper->CopyFrom(source);
    }
    return wrapper;
  }

protected:
  TestWrapper() = default;
  ~TestWrapper() override = default;

private:
  TestWrapper(TestWrapper const &) = delete;
  void operator=(TestWrapper const &) = delete;
};
} // namespace kvx

#endif
