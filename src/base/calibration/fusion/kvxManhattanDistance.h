// kvx::ManhattanDistance<TInput> gives every set (non-zero) pixel of a mask
// its city-block distance to the nearest unset pixel or the picture's
// outside, less one; unset pixels and set pixels on the region's edge or on
// the picture border are 0. Four linear passes with one 16-bit temporary.
//
//   auto d = kvx::MakeNew<kvx::ManhattanDistance<kvx::Data2D<unsigned char, 1>>>();
//   d->SetInput(mask); d->SetOutputImageSizeToInputImageSize(); d->Update();
#ifndef kvxManhattanDistance_h
#define kvxManhattanDistance_h

#include "kvxData2D.h"
#include "kvxErrorCode.h"
#include "kvxImageToImageFilter.h"
#include "kvxMonochromeImage.h"

#include <algorithm>
#include <vector>

namespace kvx
{
template <class TInput>
class ManhattanDistance : public ImageToImageFilter<TInput, MonochromeImage<unsigned short>>
{
public:
  char const *GetClassName() const override { return "ManhattanDistance"; }
  static ManhattanDistance *New() { return new (std::nothrow) ManhattanDistance; }

  // 0, or 149 when the output is not sized like the input.
  int Update()
  {
    TInput const *in = this->m_Input;
    MonochromeImage<unsigned short> *out = this->m_Output;
    int const w = in ? in->GetWidth() : 0;
    int const h = in ? in->GetHeight() : 0;
    if (!in || !in->GetDataPointer() || !out->GetDataPointer() || out->GetWidth() != w ||
        out->GetHeight() != h)
    {
      kvxErrorMacro(<< "Distance needs an input and an output of its size");
      return KVX_INVALID_PARAMETERS;
    }
    // An unset pixel restarts every counter at 0 without counting itself, so
    // a set pixel beside it, on whichever side, gets 0.
    using U = unsigned short;
    size_t const n = static_cast<size_t>(w) * h;
    std::vector<U> rows(n, 0);
    std::vector<unsigned char> set(n, 0);
    for (int y = 0; y < h; ++y)
    {
      for (int x = 0; x < w; ++x)
      {
        set[static_cast<size_t>(y) * w + x] = *in->GetPixel(x, y) != 0;
      }
    }
    U *o = out->GetDataPointer();
    std::fill_n(o, n, U(0));
    for (int y = 0; y < h; ++y)
    {
      U *t = rows.data() + static_cast<size_t>(y) * w;
      unsigned char const *s = set.data() + static_cast<size_t>(y) * w;
      U k = 0;
      for (int x = 0; x < w; ++x)
      {
        k = s[x] ? k : U(0);
        t[x] = s[x] ? k++ : U(0);
      }
      U m = 0;
      for (int x = w - 1; x >= 0; --x)
      {
        m = s[x] ? std::min(m, t[x]) : U(0);
        t[x] = s[x] ? m++ : U(0);
      }
    }
    // The column passes run along the rows with one counter per column, so
    // that memory is read in order.
    std::vector<U> d(static_cast<size_t>(w), 0);
    for (int y = 0; y < h; ++y)
    {
      size_t const row = static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x)
      {
        size_t const i = row + x;
        d[x] = set[i] ? std::min(d[x], rows[i]) : U(0);
        o[i] = set[i] ? d[x]++ : U(0);
      }
    }
    std::fill(d.begin(), d.end(), U(0));
    for (int y = h - 1; y >= 0; --y)
    {
      size_t const row = static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x)
      {
        size_t const i = row + x;
        d[x] = set[i] ? std::min(d[x], o[i]) : U(0);
        o[i] = set[i] ? d[x]++ : U(0);
      }
    }
    return KVX_SUCCESS;
  }

protected:
  ManhattanDistance() = default;
  ~ManhattanDistance() override = default;
};
} // namespace kvx

#endif
