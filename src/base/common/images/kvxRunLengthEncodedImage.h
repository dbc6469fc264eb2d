// kvx::RunLengthEncodedImage<T> is a one-channel picture kept as runs, row
// after row, first row first: the compact form of a projector's bright
// region in a camera picture. Compress encodes a kvx::Data2D<T,1>,
// Uncompress expands it again; Intersect and Union (of the base) combine two
// masks of the same size without expanding them. Width and height are -1
// until set.
//
//   auto *mask = kvx::RunLengthEncodedImage<unsigned char>::New();
//   mask->Compress(*picture, 1000);
//   kvx::UncompressedImage expanded(mask);   // a new Data2D, released at scope end
#ifndef kvxRunLengthEncodedImage_h
#define kvxRunLengthEncodedImage_h

#include "kvxData2D.h"
#include "kvxRunLengthEncodedArray.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvx
{
template <class T> class RunLengthEncodedImage : public RunLengthEncodedArray<T>
{
public:
  typedef RunLengthEncodedArray<T> Base;
  kvxTypeMacro(RunLengthEncodedImage, Base);
  kvxNewMacro(RunLengthEncodedImage);

  RunLengthEncodedImage() = default;

  int GetNumx() const { return m_Numx; }
  int GetNumy() const { return m_Numy; }
  void SetNumx(int n) { m_Numx = n; }
  void SetNumy(int n) { m_Numy = n; }
  int GetWidth() const { return m_Numx; }
  int GetHeight() const { return m_Numy; }
  void SetWidth(int n) { m_Numx = n; }
  void SetHeight(int n) { m_Numy = n; }

  // Size from the picture, its pixels encoded as maximal runs; the two
  // collecting stacks start at `capacity`. 0 or 89.
  int Compress(Data2D<T, 1> const &image, int const &capacity = 1000)
  {
    m_Numx = image.GetWidth();
    m_Numy = image.GetHeight();
    int64_t const w = std::max(m_Numx, 0);
    int64_t const h = std::max(m_Numy, 0);
    uint64_t const count =
        image.GetDataPointer() ? std::min<uint64_t>(w * h, image.GetNumElements()) : 0;
    Stack<T> values(capacity);
    Stack<uint32_t> lengths(capacity);
    T const *p = image.GetDataPointer();
    for (uint64_t i = 0; i < count;)
    {
      T const v = p[i];
      uint64_t const end = RunEnd(p, i + 1, count, v);
      // Runs longer than the longest storable one are split.
      for (uint64_t left = end - i; left > 0;)
      {
        uint32_t const n = uint32_t(std::min<uint64_t>(left, Base::MaxRunLength));
        if (int const err = Push(values, lengths, v, n))
        {
          return err;
        }
        left -= n;
      }
      i = end;
    }
    return this->SetRuns(values, lengths, static_cast<uint32_t>(count));
  }

  // out becomes Numx x Numy and receives the runs in order; 0 or 89.
  int Uncompress(Data2D<T, 1> &out) const
  {
    out.SetWidth(m_Numx);
    out.SetHeight(m_Numy);
    if (int const err = out.Allocate())
    {
      return err;
    }
    out.Zero();
    this->Expand(out.GetDataPointer(), out.GetNumElements());
    return KVX_SUCCESS;
  }

  // Size, length and runs of the other; 0 or 89.
  int DeepCopy(RunLengthEncodedImage const &other)
  {
    m_Numx = other.m_Numx;
    m_Numy = other.m_Numy;
    return Base::DeepCopy(other);
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Numx: " << m_Numx << "\n";
    os << indent << "Numy: " << m_Numy << "\n";
  }

protected:
  ~RunLengthEncodedImage() override = default;

  // The first index from i on (below count) whose pixel is not v, or count;
  // 8-bit pixels sixteen at a time where SSE2 is there.
  static uint64_t RunEnd(T const *p, uint64_t i, uint64_t count, T const &v)
  {
#if defined(__SSE2__)
    if constexpr (sizeof(T) == 1)
    {
      __m128i const wanted = _mm_set1_epi8(static_cast<char>(v));
      for (; i + 16 <= count; i += 16)
      {
        __m128i const same =
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const *>(p + i)), wanted);
        if (int const other = ~_mm_movemask_epi8(same) & 0xFFFF)
        {
          return i + uint64_t(__builtin_ctz(unsigned(other)));
        }
      }
    }
#endif
    while (i < count && p[i] == v)
    {
      ++i;
    }
    return i;
  }

  static int Push(Stack<T> &values, Stack<uint32_t> &lengths, T const &v, uint32_t n)
  {
    if (int const err = values.TryPush(v))
    {
      return err;
    }
    return lengths.TryPush(n);
  }

  int m_Numx = -1;
  int m_Numy = -1;

private:
  kvxNoCopyMacro(RunLengthEncodedImage);
};

// A new 8-bit picture holding the expansion of a run-length-encoded image,
// released when the holder goes out of scope (take a reference to keep it).
class UncompressedImage
{
public:
  explicit UncompressedImage(RunLengthEncodedImage<unsigned char> const *encoded)
      : m_Image(Data2D<unsigned char, 1>::New())
  {
    if (m_Image && encoded)
    {
      m_Error = encoded->Uncompress(*m_Image);
    }
    else if (!m_Image)
    {
      m_Error = KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
  }
  ~UncompressedImage()
  {
    if (m_Image)
    {
      m_Image->Release();
    }
  }
  UncompressedImage(UncompressedImage const &) = delete;
  UncompressedImage &operator=(UncompressedImage const &) = delete;

  Data2D<unsigned char, 1> *GetImage() const { return m_Image; }
  // 0, or the code of the expansion.
  int GetError() const { return m_Error; }

private:
  Data2D<unsigned char, 1> *m_Image;
  int m_Error = KVX_SUCCESS;
};
} // namespace kvx

#endif
