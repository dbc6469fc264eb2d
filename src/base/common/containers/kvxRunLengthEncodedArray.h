// kvx::RunLengthEncodedArray<T> stores a sequence of values as runs (value,
// length), in order; the lengths add up to GetNumElements(). Bright regions
// of projectors in camera pictures are kept this way for a whole
// calibration: they are intersected and united run by run, without
// expanding them. A value counts as set when it is non-zero; intersections
// and unions hold only 0 and 1, in alternating runs.
#ifndef kvxRunLengthEncodedArray_h
#define kvxRunLengthEncodedArray_h

#include "kvxDataArray.h"
#include "kvxErrorCode.h"
#include "kvxObject.h"
#include "kvxStack.h"

#include <algorithm>
#include <cstdint>

namespace kvx
{
template <class T> class RunLengthEncodedArray : public Object
{
public:
  kvxTypeMacro(RunLengthEncodedArray, Object);
  kvxNewMacro(RunLengthEncodedArray);

  // The longest run one entry holds.
  static constexpr uint32_t MaxRunLength = 2147483647u;

  RunLengthEncodedArray() = default;

  uint32_t GetNumElements() const { return m_NumElements; }
  uint32_t GetNumRuns() const { return m_NumRuns; }
  uint32_t const *GetRunLengths() const { return m_RunLengths; }
  T const *GetRunValues() const { return m_Colors; }

  // Copies of numRuns values and lengths replace the runs; total is the
  // element count. 0, or 89 with no runs left.
  int SetRuns(T const *values, uint32_t const *lengths, uint32_t numRuns, uint32_t total)
  {
    FreeRuns();
    m_NumElements = total;
    if (numRuns == 0)
    {
      return KVX_SUCCESS;
    }
    uint32_t *l = detail::NewBlock<uint32_t>(numRuns);
    T *v = detail::NewBlock<T>(numRuns);
    if (!l || !v)
    {
      delete[] l;
      delete[] v;
      kvxErrorMacro(<< "Unable to allocate " << numRuns << " runs");
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    std::copy_n(values, numRuns, v);
    std::copy_n(lengths, numRuns, l);
    m_RunLengths = l;
    m_Colors = v;
    m_NumRuns = numRuns;
    return KVX_SUCCESS;
  }
  // The runs collected on two stacks of equal count.
  int SetRuns(Stack<T> const &values, Stack<uint32_t> const &lengths, uint32_t total)
  {
    int const n = std::min(values.GetNumElements(), lengths.GetNumElements());
    return SetRuns(values.GetDataPointer(), lengths.GetDataPointer(), static_cast<uint32_t>(n),
                   total);
  }

  // The other's length and runs; 0 or 89.
  int DeepCopy(RunLengthEncodedArray const &other)
  {
    if (&other == this)
    {
      return KVX_SUCCESS;
    }
    return SetRuns(other.m_Colors, other.m_RunLengths, other.m_NumRuns, other.m_NumElements);
  }

  // In place: 1 where both are set, 0 elsewhere. 0 or 89.
  int Intersect(RunLengthEncodedArray const &other) { return Combine(other, true); }
  // In place: 1 where either is set, 0 elsewhere. 0 or 89.
  int Union(RunLengthEncodedArray const &other) { return Combine(other, false); }

  // Writes the runs one after another into out (at most n elements).
  void Expand(T *out, uint64_t n) const
  {
    uint64_t k = 0;
    for (uint32_t r = 0; r < m_NumRuns && k < n; ++r)
    {
      uint64_t const len = std::min<uint64_t>(m_RunLengths[r], n - k);
      std::fill_n(out + k, len, m_Colors[r]);
      k += len;
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "DataType: " << DataTypeName<T>::Get() << "\n";
    os << indent << "m_NumRuns: " << m_NumRuns << "\n";
    os << indent << "m_NumElements: " << m_NumElements << "\n";
    PrintPointerField(os, indent, "m_RunLengths: ", m_RunLengths);
    PrintPointerField(os, indent, "m_Colors: ", m_Colors);
  }

protected:
  ~RunLengthEncodedArray() override { FreeRuns(); }

  void FreeRuns()
  {
    delete[] m_RunLengths;
    delete[] m_Colors;
    m_RunLengths = nullptr;
    m_Colors = nullptr;
    m_NumRuns = 0;
  }

  // Run-by-run AND (intersect) or OR of the set states; the result covers
  // this array's elements (a shorter other counts as unset past its end).
  int Combine(RunLengthEncodedArray const &other, bool intersect)
  {
    Stack<T> values(std::max<int>(16, static_cast<int>(std::min<uint32_t>(m_NumRuns, 1u << 20))));
    Stack<uint32_t> lengths(values.GetCapacity());
    uint32_t a = 0;
    uint32_t b = 0;
    uint64_t aEnd = m_NumRuns ? m_RunLengths[0] : 0;
    uint64_t bEnd = other.m_NumRuns ? other.m_RunLengths[0] : 0;
    uint64_t const total = m_NumElements;
    uint64_t position = 0;
    bool haveRun = false;
    bool state = false;
    uint64_t runLength = 0;
    while (position < total)
    {
      // Skip the runs that end here (zero-length runs included).
      while (a < m_NumRuns && aEnd <= position)
      {
        if (++a < m_NumRuns)
        {
          aEnd += m_RunLengths[a];
        }
      }
      while (b < other.m_NumRuns && bEnd <= position)
      {
        if (++b < other.m_NumRuns)
        {
          bEnd += other.m_RunLengths[b];
        }
      }
      bool const aSet = a < m_NumRuns && m_Colors[a] != T{};
      bool const bSet = b < other.m_NumRuns && other.m_Colors[b] != T{};
      bool const s = intersect ? (aSet && bSet) : (aSet || bSet);
      // Up to the nearer end of the two current runs; past both lists the
      // rest is unset.
      uint64_t end = total;
      if (a < m_NumRuns)
      {
        end = std::min(end, aEnd);
      }
      if (b < other.m_NumRuns)
      {
        end = std::min(end, bEnd);
      }
      if (haveRun && s != state)
      {
        if (int const err = PushRuns(values, lengths, state, runLength))
        {
          FreeRuns();
          return err;
        }
        runLength = 0;
      }
      state = s;
      haveRun = true;
      runLength += end - position;
      position = end;
    }
    if (haveRun)
    {
      if (int const err = PushRuns(values, lengths, state, runLength))
      {
        FreeRuns();
        return err;
      }
    }
    uint32_t const n = m_NumElements;
    return SetRuns(values, lengths, n);
  }

  // Pushes one result run, split where it passes the longest run.
  static int PushRuns(Stack<T> &values, Stack<uint32_t> &lengths, bool state, uint64_t n)
  {
    while (n > 0)
    {
      uint32_t const len = static_cast<uint32_t>(std::min<uint64_t>(n, MaxRunLength));
      if (int const err = values.TryPush(state ? T(1) : T{}))
      {
        return err;
      }
      if (int const err = lengths.TryPush(len))
      {
        return err;
      }
      n -= len;
    }
    return KVX_SUCCESS;
  }

  uint32_t m_NumElements = 0;
  uint32_t m_NumRuns = 0;
  uint32_t *m_RunLengths = nullptr;
  T *m_Colors = nullptr;

private:
  kvxNoCopyMacro(RunLengthEncodedArray);
};
} // namespace kvx

#endif
