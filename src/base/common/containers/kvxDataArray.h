// kvx::DataArray<T> is the reference-counted flat array in which every
// library passes numbers, points and pointers: an owned block of
// GetNumElements() elements (null until Allocate). Class-type elements are
// default-constructed (a Vector2 starts as (-5, -5)); arithmetic elements
// start unspecified until Fill or Zero. Pointer elements are not owned.
//
//   kvx::DataArray<float> *a = kvx::DataArray<float>::New();
//   a->SetNumElements(n);
//   if (int err = a->Allocate()) return err;    // 89 when memory fails
//   a->Zero();
//   a->GetDataPointer()[i] = 1.0f;
//   a->Release();
//
// Blocks are limited to what a 32-bit size can count (UINT_MAX bytes), as the
// stored formats and the callers expect; larger requests fail with 89.
#ifndef kvxDataArray_h
#define kvxDataArray_h

#include "kvxErrorCode.h"
#include "kvxObject.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>

namespace kvx
{
class Vector2;
class Vector3;
class Rectangle;
template <class T> class DataArray;
template <class T, int N> class Data2D;

// The element type's name as PrintSelf prints it after "DataType: ". Owners of
// element types add their own with kvxDataTypeNameMacro(Type, "Name").
template <class T> struct DataTypeName
{
  static std::string Get()
  {
    if constexpr (std::is_pointer_v<T>)
    {
      return DataTypeName<std::remove_cv_t<std::remove_pointer_t<T>>>::Get() + "*";
    }
    else
    {
      return "Unknown";
    }
  }
};

template <class T> struct DataTypeName<DataArray<T>>
{
  static std::string Get() { return "DataArray<" + DataTypeName<T>::Get() + ">"; }
};

template <class T, int N> struct DataTypeName<Data2D<T, N> *>
{
  static std::string Get()
  {
    return "Data2D<" + DataTypeName<T>::Get() + "," + std::to_string(N) + "> *";
  }
};

#define kvxDataTypeNameMacro(type, text)                                                           \
  template <> struct DataTypeName<type>                                                            \
  {                                                                                                \
    static std::string Get() { return text; }                                                      \
  }

kvxDataTypeNameMacro(char, "char");
kvxDataTypeNameMacro(unsigned char, "unsigned char");
kvxDataTypeNameMacro(short, "short");
kvxDataTypeNameMacro(unsigned short, "unsigned short");
kvxDataTypeNameMacro(int, "int");
kvxDataTypeNameMacro(unsigned int, "unsigned int");
kvxDataTypeNameMacro(long, "long");
kvxDataTypeNameMacro(unsigned long, "unsigned long");
kvxDataTypeNameMacro(float, "float");
kvxDataTypeNameMacro(double, "double");
kvxDataTypeNameMacro(bool, "bool");
kvxDataTypeNameMacro(Vector2, "Vector2");
kvxDataTypeNameMacro(Vector3, "Vector3");
kvxDataTypeNameMacro(Rectangle, "Rectangle");

namespace detail
{
// The 32-bit size rule of every block: false when n elements of `size` bytes
// would not fit a 32-bit byte count.
inline bool FitsThirtyTwoBits(uint64_t n, uint64_t size)
{
  return size == 0 || n <= std::numeric_limits<uint32_t>::max() / size;
}

// A new block of n default-initialised elements, or null.
template <class T> T *NewBlock(uint64_t n)
{
  if (!FitsThirtyTwoBits(n, sizeof(T)))
  {
    return nullptr;
  }
  return new (std::nothrow) T[static_cast<size_t>(n)];
}
} // namespace detail

template <class T> class DataArray : public Object
{
public:
  kvxTypeMacro(DataArray, Object);
  kvxNewMacro(DataArray);

  typedef T ValueType;

  unsigned int GetNumElements() const { return m_NumElements; }
  // The count for the next Allocate; the block is not touched.
  void SetNumElements(unsigned int n) { m_NumElements = n; }
  T *GetDataPointer() const { return m_DataPointer; }
  // Element i of the block (not tested against the count).
  T &operator[](size_t i) { return m_DataPointer[i]; }
  T const &operator[](size_t i) const { return m_DataPointer[i]; }

  // A new block of GetNumElements() elements; 0, or 89 with no block. A
  // block held before is freed first.
  int Allocate()
  {
    Deallocate();
    m_DataPointer = detail::NewBlock<T>(m_NumElements);
    if (!m_DataPointer)
    {
      kvxErrorMacro(<< "Unable to allocate " << m_NumElements << " elements of "
                    << DataTypeName<T>::Get());
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    return KVX_SUCCESS;
  }

  // Frees the block; the count stays.
  void Deallocate()
  {
    delete[] m_DataPointer;
    m_DataPointer = nullptr;
  }

  // A block of n elements holding the first min(n, count) old ones; 0, or 89
  // with the array unchanged.
  int Resize(unsigned int n)
  {
    T *block = detail::NewBlock<T>(n);
    if (!block)
    {
      kvxErrorMacro(<< "Unable to resize to " << n << " elements of " << DataTypeName<T>::Get());
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    if (m_DataPointer)
    {
      std::copy_n(m_DataPointer, std::min(n, m_NumElements), block);
    }
    delete[] m_DataPointer;
    m_DataPointer = block;
    m_NumElements = n;
    return KVX_SUCCESS;
  }

  // This array becomes equal to the other (count and elements); 0 or 89.
  int DeepCopy(DataArray const &other)
  {
    if (&other == this)
    {
      return KVX_SUCCESS;
    }
    if (!other.m_DataPointer)
    {
      Deallocate();
      m_NumElements = other.m_NumElements;
      return KVX_SUCCESS;
    }
    if (!m_DataPointer || m_NumElements != other.m_NumElements)
    {
      m_NumElements = other.m_NumElements;
      if (int const err = Allocate())
      {
        return err;
      }
    }
    std::copy_n(other.m_DataPointer, m_NumElements, m_DataPointer);
    return KVX_SUCCESS;
  }

  void Fill(T const &value)
  {
    if (m_DataPointer)
    {
      std::fill_n(m_DataPointer, m_NumElements, value);
    }
  }

  // Every element's bytes become zero.
  void Zero()
  {
    if (m_DataPointer)
    {
      std::memset(static_cast<void *>(m_DataPointer), 0, sizeof(T) * m_NumElements);
    }
  }

  // The elements in reverse order, in place.
  void Reverse()
  {
    if (m_DataPointer)
    {
      std::reverse(m_DataPointer, m_DataPointer + m_NumElements);
    }
  }

  // Each element becomes the logical AND of itself and the other's element:
  // 1 where both are non-zero, else 0 (masks of bool or bytes). Elements
  // past the other's end count as unset there.
  void And(DataArray const &other) requires(std::is_same_v<T, bool> ||
                                            std::is_same_v<T, unsigned char>)
  {
    if (!m_DataPointer)
    {
      return;
    }
    unsigned int const n = other.m_DataPointer ? std::min(m_NumElements, other.m_NumElements) : 0;
    for (unsigned int i = 0; i < n; ++i)
    {
      m_DataPointer[i] = (m_DataPointer[i] && other.m_DataPointer[i]) ? T(1) : T(0);
    }
    std::fill(m_DataPointer + n, m_DataPointer + m_NumElements, T(0));
  }

  // Each element becomes the logical NOT of itself: 1 where it was 0, else 0.
  void Not() requires(std::is_same_v<T, bool> || std::is_same_v<T, unsigned char>)
  {
    for (unsigned int i = 0; m_DataPointer && i < m_NumElements; ++i)
    {
      m_DataPointer[i] = m_DataPointer[i] ? T(0) : T(1);
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "DataType: " << DataTypeName<T>::Get() << "\n";
    PrintPointerField(os, indent, "m_DataPointer: ", m_DataPointer);
    os << indent << "m_DataPointer: " << static_cast<void const *>(m_DataPointer) << "\n";
    os << indent << "m_NumElements: " << m_NumElements << "\n";
  }

protected:
  DataArray() = default;
  ~DataArray() override { delete[] m_DataPointer; }

  T *m_DataPointer = nullptr;
  unsigned int m_NumElements = 0;

private:
  kvxNoCopyMacro(DataArray);
};
} // namespace kvx

#endif
