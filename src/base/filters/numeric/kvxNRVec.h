// kvx::NRVec<T> is the plain vector of the numeric routines (singular value
// decomposition, LU solves, the minimizers' normal equations): an element
// count and one owned block, indexed [i]. Made with (n), elements left as the
// block gives them, or with (value, n), every element set.
//
//   kvx::NRVec<double> g(0.0, numParameters);
//   g[0] = 1.5;
#ifndef kvxNRVec_h
#define kvxNRVec_h

#include <algorithm>
#include <utility>

namespace kvx
{
template <class T> class NRVec
{
public:
  NRVec() = default;
  explicit NRVec(int n) : m_Size(n > 0 ? n : 0), m_Data(m_Size ? new T[m_Size] : nullptr) {}
  NRVec(T const &value, int n) : NRVec(n) { std::fill(m_Data, m_Data + m_Size, value); }
  // Copies n consecutive values.
  NRVec(T const *values, int n) : NRVec(n) { std::copy(values, values + m_Size, m_Data); }
  NRVec(NRVec const &other) : NRVec(other.m_Data, other.m_Size) {}
  NRVec(NRVec &&other) noexcept
      : m_Size(std::exchange(other.m_Size, 0)), m_Data(std::exchange(other.m_Data, nullptr))
  {
  }
  ~NRVec() { delete[] m_Data; }

  // Copies the other's elements; the block is replaced only when the sizes
  // differ.
  NRVec &operator=(NRVec const &other)
  {
    if (this != &other)
    {
      this->Resize(other.m_Size);
      std::copy(other.m_Data, other.m_Data + m_Size, m_Data);
    }
    return *this;
  }
  NRVec &operator=(NRVec &&other) noexcept
  {
    std::swap(m_Size, other.m_Size);
    std::swap(m_Data, other.m_Data);
    return *this;
  }
  // Every element becomes the value.
  NRVec &operator=(T const &value)
  {
    std::fill(m_Data, m_Data + m_Size, value);
    return *this;
  }

  // A new block of n elements (contents lost) unless the size is already n.
  void Resize(int n)
  {
    n = n > 0 ? n : 0;
    if (n != m_Size)
    {
      T *block = n ? new T[n] : nullptr;
      delete[] m_Data;
      m_Data = block;
      m_Size = n;
    }
  }

  T &operator[](int i) { return m_Data[i]; }
  T const &operator[](int i) const { return m_Data[i]; }
  int size() const { return m_Size; }
  T *data() { return m_Data; }
  T const *data() const { return m_Data; }

private:
  int m_Size = 0;
  T *m_Data = nullptr;
};
} // namespace kvx

#endif
