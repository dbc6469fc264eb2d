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

  // Rows per band of the pass, which goes over bands on several threads; 0
  // (the default) chooses them by the image's size. The result is the same
  // for every value.
  void SetBandRows(int rows) { m_BandRows = std::max(rows, 0); }
  int GetBandRows() const { return m_BandRows; }

  // Bands of rows on several threads, each filling its rows and then the
  // column gaps inside it, row by row in memory order; the column gaps
  // that cross band borders are closed afterwards from where each band's
  // columns first and last hold a set pixel. The gaps are those of the
  // pixels set after the row pass, which filling never changes, so the
  // result is that of one pass over rows and then over columns.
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
    int const bandRows = m_BandRows > 0 ? m_BandRows : (height + pieces - 1) / pieces;
    size_t const bands = size_t((height + bandRows - 1) / bandRows);
    // Per band and column: the first and the last row holding a set pixel,
    // or None.
    std::vector<int> first(bands * size_t(width));
    std::vector<int> last(bands * size_t(width));
    ParallelFor(bands,
                [&](size_t band)
                {
                  int const y0 = int(band) * bandRows;
                  int const y1 = std::min(height, y0 + bandRows);
                  int *f = first.data() + band * size_t(width);
                  int *l = last.data() + band * size_t(width);
                  std::fill(f, f + width, None);
                  std::fill(l, l + width, None);
                  for (int y = y0; y < y1; ++y)
                  {
                    FillRow(pixels + int64_t(y) * width, width, longest);
                    FillColumnsAt(pixels, width, y, y0, longest, f, l);
                  }
                  // Columns set down to the band's last row end there.
                  auto const *end = pixels + int64_t(y1 - 1) * width;
                  for (int x = 0; x < width; ++x)
                  {
                    if (end[x] != 0)
                    {
                      l[x] = y1 - 1;
                    }
                  }
                });
    // Gaps across band borders, column by column from the top band down.
    for (int x = 0; x < width; ++x)
    {
      int above = None; // the last set row so far
      for (size_t band = 0; band < bands; ++band)
      {
        int const y = first[band * size_t(width) + size_t(x)];
        if (y == None)
        {
          continue;
        }
        int const gap = y - above - 1;
        if (above != None && gap > 0 && gap <= longest)
        {
          auto const value = pixels[int64_t(y) * width + x];
          for (int k = above + 1; k < y; ++k)
          {
            pixels[int64_t(k) * width + x] = value;
          }
        }
        above = last[band * size_t(width) + size_t(x)];
      }
    }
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

  // Row y's step of the column pass inside a band that starts at row y0,
  // on the pixels that differ from the one above (rows before y0 count as
  // unset): a set pixel below an unset one closes the gap back to the last
  // set pixel of its column (`last`, noted where the column turned unset),
  // or is the first of its column in the band (`first`).
  template <class TPixel>
  static void FillColumnsAt(TPixel *pixels, int width, int y, int y0, int longest, int *first,
                            int *last)
  {
    TPixel *row = pixels + int64_t(y) * width;
    TPixel const *above = y > y0 ? row - width : nullptr;
    auto step = [&](int x)
    {
      bool const set = row[x] != 0;
      bool const wasSet = above && above[x] != 0;
      if (wasSet && !set)
      {
        last[x] = y - 1;
      }
      else if (set && !wasSet)
      {
        int const l = last[x];
        if (l == None)
        {
          first[x] = y;
        }
        else if (y - l - 1 <= longest)
        {
          for (int k = l + 1; k < y; ++k)
          {
            pixels[int64_t(k) * width + x] = row[x];
          }
        }
      }
    };
    int x = 0;
    if constexpr (Blocks<TPixel>())
    {
      for (; x + 16 <= width; x += 16)
      {
        unsigned const wasZero = above ? ZeroBits(above + x) : 0xFFFFu;
        // Read before any step writes the row above.
        for (unsigned change = ZeroBits(row + x) ^ wasZero; change; change &= change - 1)
        {
          step(x + __builtin_ctz(change));
        }
      }
    }
    for (; x < width; ++x)
    {
      step(x);
    }
  }

  // No set pixel (yet) in a column of a band.
  static constexpr int None = -2;

  TImage *m_Image = nullptr;
  int m_MaxImperfectionSize = -1;
  int m_BandRows = 0;

  kvxNoCopyMacro(FillInHolesInPlace);
};
} // namespace kvx

#endif
