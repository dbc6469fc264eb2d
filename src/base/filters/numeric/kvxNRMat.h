// kvx::NRMat<T> is the plain matrix of the numeric routines: a row count, a
// column count, one owned element block stored row after row and a table of
// row pointers into it, indexed [row][column]. Made with (rows, columns),
// elements left as the block gives them, or with (value, rows, columns).
//
//   kvx::NRMat<double> a(numParameters, numParameters);
//   a[i][j] = 0.0;
#ifndef kvxNRMat_h
#define kvxNRMat_h

#include <algorithm>
#include <utility>

namespace kvx
{
template <class T> class NRMat
{
public:
  NRMat() = default;
  NRMat(int rows, int columns) { this->Allocate(rows, columns); }
  NRMat(T const &value, int rows, int columns) : NRMat(rows, columns)
  {
    std::fill(this->Begin(), this->End(), value);
  }
  // Copies rows x columns values given row after row.
  NRMat(T const *values, int rows, int columns) : NRMat(rows, columns)
  {
    std::copy(values, values + this->Count(), this->Begin());
  }
  NRMat(NRMat const &other) : NRMat(other.Begin(), other.m_Rows, other.m_Columns) {}
  NRMat(NRMat &&other) noexcept { this->Swap(other); }
  ~NRMat() { this->Free(); }

  // Copies the other's elements; the block is replaced only when the shapes
  // differ.
  NRMat &operator=(NRMat const &other)
  {
    if (this != &other)
    {
      this->Resize(other.m_Rows, other.m_Columns);
      std::copy(other.Begin(), other.End(), this->Begin());
    }
    return *this;
  }
  NRMat &operator=(NRMat &&other) noexcept
  {
    this->Swap(other);
    return *this;
  }
  // Every element becomes the value.
  NRMat &operator=(T const &value)
  {
    std::fill(this->Begin(), this->End(), value);
    return *this;
  }

  // A new block (contents lost) unless the shape is already rows x columns.
  void Resize(int rows, int columns)
  {
    rows = rows > 0 ? rows : 0;
    columns = columns > 0 ? columns : 0;
    if (rows != m_Rows || columns != m_Columns)
    {
      NRMat fresh(rows, columns);
      this->Swap(fresh);
    }
  }

  T *operator[](int row) { return m_RowTable[row]; }
  T const *operator[](int row) const { return m_RowTable[row]; }
  int nrows() const { return m_Rows; }
  int ncols() const { return m_Columns; }

private:
  void Allocate(int rows, int columns)
  {
    m_Rows = rows > 0 ? rows : 0;
    m_Columns = columns > 0 ? columns : 0;
    if (m_Rows == 0)
    {
      return;
    }
    m_RowTable = new T *[m_Rows];
    // A row table is kept even for zero columns so that [row] stays valid.
    T *block = nullptr;
    if (m_Columns)
    {
      try
      {
        block = new T[static_cast<long>(m_Rows) * m_Columns];
      }
      catch (...)
      {
        delete[] m_RowTable;
        m_RowTable = nullptr;
        m_Rows = m_Columns = 0;
        throw;
      }
    }
    for (int r = 0; r < m_Rows; ++r)
    {
      m_RowTable[r] = block ? block + static_cast<long>(r) * m_Columns : nullptr;
    }
  }
  void Free()
  {
    if (m_RowTable)
    {
      delete[] m_RowTable[0];
      delete[] m_RowTable;
    }
    m_RowTable = nullptr;
    m_Rows = m_Columns = 0;
  }
  void Swap(NRMat &other) noexcept
  {
    std::swap(m_Rows, other.m_Rows);
    std::swap(m_Columns, other.m_Columns);
    std::swap(m_RowTable, other.m_RowTable);
  }
  long Count() const { return static_cast<long>(m_Rows) * m_Columns; }
  T *Begin() { return m_RowTable ? m_RowTable[0] : nullptr; }
  T *End() { return this->Begin() + this->Count(); }
  T const *Begin() const { return m_RowTable ? m_RowTable[0] : nullptr; }
  T const *End() const { return this->Begin() + this->Count(); }

  int m_Rows = 0;
  int m_Columns = 0;
  T **m_RowTable = nullptr;
};
} // namespace kvx

#endif
