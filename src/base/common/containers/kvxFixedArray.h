// kvx::FixedArray<T,N> is N elements of T stored in place, copied by value.
// Default construction constructs the N elements, so a FixedArray<Vector2,3>
// holds three undefined points (-5, -5).
#ifndef kvxFixedArray_h
#define kvxFixedArray_h

namespace kvx
{
template <class T, int N> class FixedArray
{
public:
  static_assert(N > 0, "a FixedArray holds at least one element");

  FixedArray() = default;
  FixedArray(FixedArray const &) = default;
  FixedArray &operator=(FixedArray const &) = default;

  T &operator[](int i) { return m_Elements[i]; }
  T const &operator[](int i) const { return m_Elements[i]; }
  T *GetDataPointer() { return m_Elements; }
  T const *GetDataPointer() const { return m_Elements; }
  static constexpr int GetNumElements() { return N; }

private:
  T m_Elements[N]{};
};
} // namespace kvx

#endif
