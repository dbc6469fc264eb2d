// kvx::DilateImage<TInput,TOutput> grows a mask by rings: after Update an
// output pixel holds 1 + its chessboard distance to the start set when that
// distance is at most DilateNumber, else 0. Mode > 0 grows the set (non-zero)
// pixels of the input, Mode 0 the unset ones, Mode < 0 grows the unset ones
// and inverts the result (an erosion of the set pixels).
//
//   d->SetInput(mask); d->SetOutputImageSizeToInputImageSize();
//   d->SetMode(1); d->SetDilateNumber(10); d->Update();
#ifndef kvxDilateImage_h
#define kvxDilateImage_h

#include "kvxDistanceRows.h"
#include "kvxImageToImageFilter.h"
#include "kvxImageTraits.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kvx
{
template <class TInput, class TOutput>
class DilateImage : public ImageToImageFilter<TInput, TOutput>
{
public:
  using Superclass = ImageToImageFilter<TInput, TOutput>;

  char const *GetClassName() const override { return "DilateImage"; }
  static DilateImage *New() { return new (std::nothrow) DilateImage; }

  void SetMode(int mode) { m_Mode = mode; }
  int GetMode() const { return m_Mode; }
  void SetDilateNumber(int n) { m_DilateNumber = n; }
  int GetDilateNumber() const { return m_DilateNumber; }

  // The chessboard distance transform gives the values the ring passes
  // would, at a cost that grows little with DilateNumber.
  void Update()
  {
    TInput const *input = this->m_Input;
    TOutput *output = this->m_Output;
    int const width = input->GetWidth();
    int const height = input->GetHeight();
    if (output->GetWidth() != width || output->GetHeight() != height)
    {
      kvxErrorMacro(<< "Output of " << output->GetWidth() << " x " << output->GetHeight()
                    << " does not match the input of " << width << " x " << height);
      return;
    }
    int64_t const n = int64_t(width) * int64_t(height);
    if (n == 0 || !input->GetDataPointer() || !output->GetDataPointer())
    {
      return;
    }
    auto const *in = input->GetDataPointer();
    unsigned char *out = output->GetDataPointer();
    bool const growSet = m_Mode > 0;
    bool const invert = m_Mode < 0;
    // Output samples are bytes: a ring beyond 254 would be numbered 256,
    // which wraps to 0, so rings stop there.
    int const rings = std::min(m_DilateNumber, 254);
    if (rings <= 0)
    {
      for (int y = 0; y < height; ++y)
      {
        int64_t const row = int64_t(y) * width;
        detail::StartRow(in + row, out + row, width, growSet, invert ? 0 : 1, invert ? 1 : 0);
      }
      return;
    }
    int const beyond = rings + 1;
    if (rings <= SeparableRings)
    {
      Separable(in, out, width, height, growSet, rings, invert);
      return;
    }
    // Two-pass chamfer transform with unit steps, exact for the chessboard
    // distance. Distances start at rings + 1 and never grow, so they are
    // exact up to `rings` and stay above it beyond. Each row takes the
    // finished neighbouring row first, then runs along itself; the backward
    // pass numbers the rings one row behind, once no row needs that row's
    // distances any more.
    for (int y = 0; y < height; ++y)
    {
      unsigned char *row = out + int64_t(y) * width;
      detail::ForwardRow(in + int64_t(y) * width, row, y > 0 ? row - width : nullptr, width,
                         growSet, (unsigned char)beyond);
    }
    for (int y = height - 1; y >= 0; --y)
    {
      unsigned char *row = out + int64_t(y) * width;
      if (y + 1 < height)
      {
        detail::BackwardRow(row, row + width, width, beyond);
        detail::NumberRings(row + width, width, rings, invert);
      }
      else
      {
        detail::ScanLeft(row, width);
      }
    }
    detail::NumberRings(out, width, rings, invert);
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "DilateNumber:" << m_DilateNumber << "\n";
  }

protected:
  DilateImage() = default;
  ~DilateImage() override = default;

private:
  // Up to this many rings each output row is made from the rows and pixels
  // within reach (one pass over the picture, a few rows held); beyond it
  // the two-pass transform costs less.
  static constexpr int SeparableRings = 4;

  template <class T>
  void Separable(T const *in, unsigned char *out, int width, int height, bool growSet, int rings,
                 bool invert)
  {
    switch (rings)
    {
    case 1:
      return Separable<1>(in, out, width, height, growSet, invert);
    case 2:
      return Separable<2>(in, out, width, height, growSet, invert);
    case 3:
      return Separable<3>(in, out, width, height, growSet, invert);
    default:
      return Separable<4>(in, out, width, height, growSet, invert);
    }
  }

  // The chessboard distance is the least over the pairs of rows k above and
  // below of max(k, their in-row distance), and the in-row distance the
  // least over the pairs of pixels j to the left and right of max(j, their
  // start value); so one sweep down the picture, keeping the in-row
  // distances of 2R + 1 rows, gives every ring.
  template <int R, class T>
  void Separable(T const *in, unsigned char *out, int width, int height, bool growSet, bool invert)
  {
    int const span = 2 * R + 1;
    unsigned char const beyond = (unsigned char)(R + 1);
    // Start values with R pixels of `beyond` on either side.
    m_Start.assign(size_t(width) + 2 * R, beyond);
    unsigned char *start = m_Start.data() + R;
    m_Rows.resize(size_t(span) * size_t(width));
    auto rowOf = [&](int y) { return m_Rows.data() + size_t(y % span) * size_t(width); };
    unsigned char const *rows[span];
#ifdef KVX_DISTANCE_ROWS_AVX2
    bool const wide = detail::HasAvx2();
#endif
    for (int y = 0; y < height + R; ++y)
    {
      // The rows around the row `done`, whose rings are now complete.
      int const done = y - R;
      if (done >= 0)
      {
        rows[R] = rowOf(done);
        for (int k = 1; k <= R; ++k)
        {
          rows[R - k] = done - k >= 0 ? rowOf(done - k) : rows[R];
          rows[R + k] = done + k < height ? rowOf(done + k) : rows[R];
        }
      }
      unsigned char *ringRow = done >= 0 ? out + int64_t(done) * width : nullptr;
#ifdef KVX_DISTANCE_ROWS_AVX2
      if (wide)
      {
        if (y < height)
        {
          detail::StartRowAvx2(in + int64_t(y) * width, start, width, growSet, 0, beyond);
          detail::InRowAndRingsAvx2<R>(start, rowOf(y), rows, ringRow, width, invert);
        }
        else if (ringRow)
        {
          detail::RingsFromRowsAvx2<R>(rows, ringRow, width, invert);
        }
        continue;
      }
#endif
      if (y < height)
      {
        detail::StartRow(in + int64_t(y) * width, start, width, growSet, 0, beyond);
        detail::InRowDistances<R>(start, rowOf(y), width);
      }
      if (ringRow)
      {
        detail::RingsFromRows<R>(rows, ringRow, width, invert);
      }
    }
  }

  int m_Mode = 1;
  int m_DilateNumber = -1;
  // Start values and in-row distances, kept between updates.
  std::vector<unsigned char> m_Start;
  std::vector<unsigned char> m_Rows;

  kvxNoCopyMacro(DilateImage);
};
} // namespace kvx

#endif
