// kvx::FillInHolesInPlace<TImage> closes short gaps of a one-channel mask in
// place: every run of zeros between two set pixels of a row, and then of a
// column, that is at most MaxImperfectionSize long takes the value of the set
// pixel that ends it. Runs before the first and after the last set pixel stay.
//
//   f->SetImage(mask); f->SetMaxImperfectionSize(2); f->Update();
#ifndef kvxFillInHolesInPlace_h
#define kvxFillInHolesInPlace_h

#include "kvxObject.h"
#include "kvxParallelFor.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvx
{
template <class TImage> class FillInHolesInPlace : public Object
{
public:
  char const *GetClassName() const override { return "FillInHolesInPlace"; }
  static FillInHolesInPlace *New() { return new (std::nothrow) FillInHolesInPlace; }

  void SetImage(TImage *image) { SetCountedObject(m_Image, image); }
  TImage *GetImage() const { return m_Image; }
  void SetMaxImperfectionSize(int n) { m_MaxImperfectionSize = n; }
  int GetMaxImperfectionSize() const { return m_MaxImperfectionSize; }

  // Rows in bands and then columns in strips, on several threads: no two
  // pieces touch the same pixel, so the result is that of one pass.
  void Update()
  {
    if (!m_Image || m_MaxImperfectionSize <= 0 || !m_Image->GetDataPointer())
    {
      return;
    }
    int const width = m_Image->GetWidth();
    int const height = m_Image->GetHeight();
    if (width <= 0 || height <= 0)
    {
      return;
    }
    auto *pixels = m_Image->GetDataPointer();
    int const longest = m_MaxImperfectionSize;
    int64_t const n = int64_t(width) * height;
    int const pieces = int(std::clamp<int64_t>(n >> 18, 1, 16));
    int const bandRows = (height + pieces - 1) / pieces;
    ParallelFor(size_t((height + bandRows - 1) / bandRows),
                [&](size_t band)
                {
                  int const last = std::min(height, int(band + 1) * bandRows);
                  for (int y = int(band) * bandRows; y < last; ++y)
                  {
                    FillRow(pixels + int64_t(y) * width, width, longest);
                  }
                });
    // Columns, walked row by row so that the image is read in memory order;
    // strips of whole cache lines.
    int const stripWidth = std::max(64, ((width + pieces - 1) / pieces + 63) / 64 * 64);
    ParallelFor(size_t((width + stripWidth - 1) / stripWidth),
                [&](size_t strip)
                {
                  int const x0 = int(strip) * stripWidth;
                  FillColumns(pixels, width, height, x0, std::min(width, x0 + stripWidth), longest);
                });
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Object::PrintSelf(os, indent);
    os << indent << "Max Imperfection Size: " << m_MaxImperfectionSize << "\n";
  }

protected:
  FillInHolesInPlace() = default;
  ~FillInHolesInPlace() override { ReleaseCountedObject(m_Image); }

private:
  // Sixteen 8-bit pixels at a time where they change nothing one by one
  // would: all zero, or all set right after a set pixel.
  template <class TPixel> static constexpr bool Blocks()
  {
#if defined(__SSE2__)
    return std::is_same_v<TPixel, unsigned char>;
#else
    return false;
#endif
  }

  // Bit k set when pixel k of the 16 at p is zero.
  template <class TPixel> static unsigned ZeroBits(TPixel const *p)
  {
#if defined(__SSE2__)
    __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const *>(p));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
#else
    (void)p;
    return 0;
#endif
  }

  template <class TPixel> static void FillRow(TPixel *row, int width, int longest)
  {
    int lastSet = -1;
    for (int x = 0; x < width;)
    {
      if constexpr (Blocks<TPixel>())
      {
        if (x + 16 <= width)
        {
          unsigned const zero = ZeroBits(row + x);
          if (zero == 0xFFFFu)
          {
            x += 16;
            continue;
          }
          if (zero == 0 && lastSet == x - 1)
          {
            lastSet = x + 15;
            x += 16;
            continue;
          }
        }
      }
      if (row[x] != 0)
      {
        int const gap = x - lastSet - 1;
        if (lastSet >= 0 && gap > 0 && gap <= longest)
        {
          for (int k = lastSet + 1; k < x; ++k)
          {
            row[k] = row[x];
          }
        }
        lastSet = x;
      }
      ++x;
    }
  }

  // The columns [x0, x1).
  template <class TPixel>
  static void FillColumns(TPixel *pixels, int width, int height, int x0, int x1, int longest)
  {
    std::vector<int> lastSet(size_t(x1 - x0), -1);
    for (int y = 0; y < height; ++y)
    {
      auto *row = pixels + int64_t(y) * width;
      for (int x = x0; x < x1;)
      {
        if constexpr (Blocks<TPixel>())
        {
          if (x + 16 <= x1)
          {
            unsigned const zero = ZeroBits(row + x);
            if (zero == 0xFFFFu)
            {
              x += 16;
              continue;
            }
#if defined(__SSE2__)
            if (zero == 0)
            {
              // Set below set pixels: the sixteen columns only move on.
              int *last = lastSet.data() + (x - x0);
              __m128i const above = _mm_set1_epi32(y - 1);
              __m128i same =
                  _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<__m128i const *>(last)), above);
              for (int k = 4; k < 16; k += 4)
              {
                same = _mm_and_si128(
                    same, _mm_cmpeq_epi32(
                              _mm_loadu_si128(reinterpret_cast<__m128i const *>(last + k)), above));
              }
              if (_mm_movemask_epi8(same) == 0xFFFF)
              {
                __m128i const here = _mm_set1_epi32(y);
                for (int k = 0; k < 16; k += 4)
                {
                  _mm_storeu_si128(reinterpret_cast<__m128i *>(last + k), here);
                }
                x += 16;
                continue;
              }
            }
#endif
          }
        }
        if (row[x] != 0)
        {
          int &last = lastSet[size_t(x - x0)];
          int const gap = y - last - 1;
          if (last >= 0 && gap > 0 && gap <= longest)
          {
            for (int k = last + 1; k < y; ++k)
            {
              pixels[int64_t(k) * width + x] = row[x];
            }
          }
          last = y;
        }
        ++x;
      }
    }
  }

  TImage *m_Image = nullptr;
  int m_MaxImperfectionSize = -1;

  kvxNoCopyMacro(FillInHolesInPlace);
};
} // namespace kvx

#endif
