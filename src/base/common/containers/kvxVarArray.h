// kvx::VarArray<T> is an append-only list with random access (not
// reference-counted: the owner creates and deletes it), growing by doubling
// as kvx::Stack does. The mesh edge tables keep their records in them.
//
//   kvx::VarArray<int> edges(6);
//   edges.Append(3);
//   edges.SetElement(1500, 7);    // grows; 1501 elements
#ifndef kvxVarArray_h
#define kvxVarArray_h

#include "kvxStack.h"

namespace kvx
{
template <class T> class VarArray : public detail::GrowableBuffer<T>
{
public:
  explicit VarArray(int initialCapacity = 16) : detail::GrowableBuffer<T>(initialCapacity) {}

  // Stores the value at index count and returns it (not stored when the
  // array cannot grow; TryAppend gives the code).
  T Append(T const &value)
  {
    T const copy = value;
    this->TryAppend(copy);
    return copy;
  }
};
} // namespace kvx

#endif
