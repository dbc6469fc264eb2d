// kvx::TupleArray<T,N> is a kvx::DataArray<T> read as NumTuple tuples of N
// components (N is the "ColorDepth"); the element count is NumTuple x N.
//
//   auto *t = kvx::TupleArray<double, 3>::New();
//   t->SetNumTuple(10);
//   t->Allocate();          // 30 doubles; 0 or 89
//   t->Release();
#ifndef kvxTupleArray_h
#define kvxTupleArray_h

#include "kvxDataArray.h"

namespace kvx
{
template <class T, int N> class TupleArray : public DataArray<T>
{
public:
  typedef DataArray<T> Base;
  kvxTypeMacro(TupleArray, Base);
  kvxNewMacro(TupleArray);

  static constexpr int ColorDepth = N;

  int GetNumTuple() const { return m_NumTuple; }
  void SetNumTuple(int n) { m_NumTuple = n; }

  // The count becomes NumTuple x N, then a new block as DataArray::Allocate;
  // a negative or 32-bit-overflowing count fails with 89.
  int Allocate()
  {
    int64_t const n = static_cast<int64_t>(m_NumTuple) * N;
    if (m_NumTuple < 0 || n > static_cast<int64_t>(std::numeric_limits<unsigned int>::max()))
    {
      this->Deallocate();
      kvxErrorMacro(<< "Unable to allocate " << m_NumTuple << " tuples of " << N << " "
                    << DataTypeName<T>::Get());
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    this->m_NumElements = static_cast<unsigned int>(n);
    return Base::Allocate();
  }

  // Tuple i (not tested against the count).
  T *GetTuple(int i) const { return this->m_DataPointer + static_cast<size_t>(i) * N; }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "NumTuple: " << m_NumTuple << "\n";
    os << indent << "ColorDepth: " << N << "\n";
  }

protected:
  TupleArray() = default;
  ~TupleArray() override = default;

  int m_NumTuple = 0;

private:
  kvxNoCopyMacro(TupleArray);
};
} // namespace kvx

#endif
