// kvx::Stack<T> is a growable array of values (not reference-counted: the
// owner creates and deletes it). Push adds on top, doubling the capacity
// when full; Pop takes the top; elements are read by index in insertion
// order. The spot finders keep their regions in one.
//
//   kvx::Stack<kvx::ConnectedRegion> regions(100);
//   regions.Push(r);
//   for (int i = 0; i < regions.GetNumElements(); ++i) use(regions[i]);
//
// A buffer never passes what a 32-bit size can count (UINT_MAX bytes or
// elements): growth beyond that logs an error and stores nothing.
#ifndef kvxStack_h
#define kvxStack_h

#include "kvxErrorCode.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

namespace kvx
{
namespace detail
{
// The doubled capacity of a full buffer of `capacity` elements of `size`
// bytes: 0 with the new capacity, or 89 with the error line when doubling
// would pass the 32-bit limits (or the int count).
inline int DoubleCapacity(int capacity, size_t size, int &doubled)
{
  uint64_t const next = capacity < 1 ? 1 : 2 * static_cast<uint64_t>(capacity);
  uint64_t const limit = std::numeric_limits<uint32_t>::max();
  if (next > static_cast<uint64_t>(std::numeric_limits<int>::max()) || next > limit ||
      (size != 0 && next > limit / size))
  {
    kvxErrorMacro(<< "Currently can have " << capacity << " points, doubling will pass UINT_MAX");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  doubled = static_cast<int>(next);
  return KVX_SUCCESS;
}

// A buffer, a count and a capacity with doubling growth: the common part of
// Stack and VarArray. New elements are value-initialised (0, null or the
// type's default).
template <class T> class GrowableBuffer
{
public:
  explicit GrowableBuffer(int capacity)
  {
    int const c = std::max(capacity, 1);
    m_Buffer = new (std::nothrow) T[static_cast<size_t>(c)]();
    m_Capacity = m_Buffer ? c : 0;
  }
  ~GrowableBuffer() { delete[] m_Buffer; }
  GrowableBuffer(GrowableBuffer const &) = delete;
  GrowableBuffer &operator=(GrowableBuffer const &) = delete;

  int GetNumElements() const { return m_Count; }
  int GetCapacity() const { return m_Capacity; }
  bool IsEmpty() const { return m_Count == 0; }
  T *GetDataPointer() { return m_Buffer; }
  T const *GetDataPointer() const { return m_Buffer; }
  // Element i, i below the count (not tested).
  T &operator[](int i) { return m_Buffer[i]; }
  T const &operator[](int i) const { return m_Buffer[i]; }
  // Forgets the elements; the buffer stays.
  void Clear() { m_Count = 0; }

  // Stores the value at the end; 0, or 89 (nothing stored) when the buffer
  // cannot grow.
  int TryAppend(T const &value)
  {
    if (m_Count == m_Capacity)
    {
      // The value may live in the buffer that growing frees.
      T const copy = value;
      if (int const err = Grow(m_Count + 1))
      {
        return err;
      }
      m_Buffer[m_Count++] = copy;
      return KVX_SUCCESS;
    }
    m_Buffer[m_Count++] = value;
    return KVX_SUCCESS;
  }

  // Sets element i, growing (by doubling) until it exists; the count becomes
  // at least i + 1. 0, 89 when the buffer cannot grow, 169 for a negative i.
  int SetElement(int i, T const &value)
  {
    if (i < 0)
    {
      kvxErrorMacro(<< "Element index " << i << " is negative");
      return KVX_INDEX_OUT_OF_RANGE;
    }
    if (i >= m_Capacity)
    {
      T const copy = value;
      if (int const err = Grow(static_cast<int64_t>(i) + 1))
      {
        return err;
      }
      m_Buffer[i] = copy;
    }
    else
    {
      m_Buffer[i] = value;
    }
    m_Count = std::max(m_Count, i + 1);
    return KVX_SUCCESS;
  }

  // Removes and returns the last element; an empty buffer logs and gives the
  // type's default value.
  T RemoveLast()
  {
    if (m_Count == 0)
    {
      kvxErrorMacro(<< "Removing from an empty stack");
      return T();
    }
    return m_Buffer[--m_Count];
  }

  // Stable sort by a comparison of two element pointers (qsort style:
  // negative when the first goes before the second).
  template <class Compare> void Sort(Compare compare)
  {
    std::stable_sort(m_Buffer, m_Buffer + m_Count,
                     [&compare](T const &a, T const &b) { return compare(&a, &b) < 0; });
  }

  // The index of the first element equal to value, or the count.
  int Find(T const &value) const
  {
    for (int i = 0; i < m_Count; ++i)
    {
      if (m_Buffer[i] == value)
      {
        return i;
      }
    }
    return m_Count;
  }

private:
  // Doubles the capacity until it holds `needed` elements.
  int Grow(int64_t needed)
  {
    int capacity = m_Capacity;
    while (capacity < needed)
    {
      int doubled = 0;
      if (int const err = DoubleCapacity(capacity, sizeof(T), doubled))
      {
        return err;
      }
      capacity = doubled;
    }
    T *buffer = new (std::nothrow) T[static_cast<size_t>(capacity)]();
    if (!buffer)
    {
      kvxErrorMacro(<< "Unable to grow to " << capacity << " elements");
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    std::copy_n(m_Buffer, m_Count, buffer);
    delete[] m_Buffer;
    m_Buffer = buffer;
    m_Capacity = capacity;
    return KVX_SUCCESS;
  }

  T *m_Buffer = nullptr;
  int m_Count = 0;
  int m_Capacity = 0;
};
} // namespace detail

template <class T> class Stack : public detail::GrowableBuffer<T>
{
public:
  explicit Stack(int initialCapacity = 16) : detail::GrowableBuffer<T>(initialCapacity) {}

  // Stores the value on top and returns it (when the stack cannot grow the
  // value is not stored; TryPush gives the code).
  T Push(T const &value)
  {
    T const copy = value;
    this->TryAppend(copy);
    return copy;
  }
  int TryPush(T const &value) { return this->TryAppend(value); }
  // Removes and returns the top value.
  T Pop() { return this->RemoveLast(); }
  // The top value (the stack must not be empty).
  T &Top() { return (*this)[this->GetNumElements() - 1]; }
};
} // namespace kvx

#endif
