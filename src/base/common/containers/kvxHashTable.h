// kvx::HashTable<T> is a fixed number of buckets, each an array of at most
// 65535 values in insertion order (not reference-counted: the owner creates
// and deletes it). The point locator keeps point pointers in one.
//
//   kvx::HashTable<kvx::Vector2 const *> table(64);
//   if (int err = table.Insert(bucket, p)) ...        // 103 when full
//   for (int i = 0; i < table.GetNumElements(bucket); ++i) use(table.GetElements(bucket)[i]);
#ifndef kvxHashTable_h
#define kvxHashTable_h

#include "kvxErrorCode.h"
#include "kvxSetGet.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace kvx
{
template <class T> class HashTable
{
public:
  // The most values one bucket holds (a 16-bit count).
  static constexpr int MaxPerBucket = std::numeric_limits<uint16_t>::max();

  explicit HashTable(int numBuckets) : m_Buckets(numBuckets > 0 ? numBuckets : 0) {}
  HashTable(HashTable const &) = delete;
  HashTable &operator=(HashTable const &) = delete;

  int GetNumBuckets() const { return static_cast<int>(m_Buckets.size()); }

  // Appends the value to the bucket; 0, 103 when the bucket already holds
  // 65535 values (not stored), 169 for a bucket that does not exist, 89 when
  // memory fails.
  int Insert(int bucket, T const &value)
  {
    if (bucket < 0 || bucket >= GetNumBuckets())
    {
      kvxErrorMacro(<< "Hash bucket " << bucket << " is outside 0 ... " << GetNumBuckets() - 1);
      return KVX_INDEX_OUT_OF_RANGE;
    }
    std::vector<T> &b = m_Buckets[bucket];
    if (b.size() >= static_cast<size_t>(MaxPerBucket))
    {
      kvxErrorMacro(<< "About to pass USHRT_MAX num elements with same hash");
      return KVX_TOO_MANY_ELEMENTS;
    }
    try
    {
      b.push_back(value);
    }
    catch (std::bad_alloc const &)
    {
      kvxErrorMacro(<< "Unable to grow hash bucket " << bucket);
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    return KVX_SUCCESS;
  }

  // The number of values in the bucket (0 for a bucket that does not exist).
  unsigned short GetNumElements(int bucket) const
  {
    if (bucket < 0 || bucket >= GetNumBuckets())
    {
      return 0;
    }
    return static_cast<unsigned short>(m_Buckets[bucket].size());
  }
  // The bucket's values in insertion order (null when empty).
  T const *GetElements(int bucket) const
  {
    if (bucket < 0 || bucket >= GetNumBuckets() || m_Buckets[bucket].empty())
    {
      return nullptr;
    }
    return m_Buckets[bucket].data();
  }

private:
  std::vector<std::vector<T>> m_Buckets;
};
} // namespace kvx

#endif
