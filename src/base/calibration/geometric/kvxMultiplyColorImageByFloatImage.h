// kvx::MultiplyColorImageByFloatImage applies per-pixel brightness factors to
// a three-channel picture in place: every channel value v becomes
// floor(v * F + 0.5), at most the largest sample value (255 for bytes), F
// being its pixel's factor. The factor picture may be smaller and placed
// with its top-left corner at (x0, y0); pixels it does not cover count as
// factor 0 and become black.
//
//   kvx::MultiplyColorImageByFloatImage(picture, factors);            // same size
//   kvx::MultiplyColorImageByFloatImage(picture, boxFactors, bx, by); // a box of it
#ifndef kvxMultiplyColorImageByFloatImage_h
#define kvxMultiplyColorImageByFloatImage_h

#include "kvxData2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kvx
{
template <class TSample>
void MultiplyColorImageByFloatImage(Data2D<TSample, 3> *picture, Data2D<float, 1> const *factors,
                                    int const &x0 = 0, int const &y0 = 0)
{
  if (!picture || !picture->GetDataPointer())
  {
    return;
  }
  int const width = picture->GetWidth();
  int const height = picture->GetHeight();
  float const largest = static_cast<float>(std::numeric_limits<TSample>::max());
  bool const haveFactors =
      factors && factors->GetDataPointer() && factors->GetWidth() >= 0 &&
      factors->GetHeight() >= 0 &&
      factors->GetNumElements() >= uint64_t(factors->GetWidth()) * uint64_t(factors->GetHeight());
  // The part of the picture that the factors cover.
  int const left = haveFactors ? std::clamp(x0, 0, width) : 0;
  int const top = haveFactors ? std::clamp(y0, 0, height) : 0;
  int const right =
      haveFactors ? int(std::clamp<int64_t>(int64_t(x0) + factors->GetWidth(), left, width)) : 0;
  int const bottom =
      haveFactors ? int(std::clamp<int64_t>(int64_t(y0) + factors->GetHeight(), top, height)) : 0;
  for (int y = 0; y < height; ++y)
  {
    TSample *row = picture->GetPixel(0, y);
    if (y < top || y >= bottom)
    {
      std::fill_n(row, static_cast<size_t>(width) * 3, TSample(0));
      continue;
    }
    std::fill_n(row, static_cast<size_t>(left) * 3, TSample(0));
    std::fill(row + static_cast<size_t>(right) * 3, row + static_cast<size_t>(width) * 3,
              TSample(0));
    float const *f = factors->GetPixel(left - x0, y - y0);
    for (int x = left; x < right; ++x, ++f)
    {
      TSample *s = row + 3 * x;
      for (int c = 0; c < 3; ++c)
      {
        float const v = static_cast<float>(s[c]) * *f;
        // Written so that a NaN factor gives black.
        s[c] = v > largest ? static_cast<TSample>(largest)
                           : (v > 0.0f ? static_cast<TSample>(std::floor(v + 0.5f)) : TSample(0));
      }
    }
  }
}
} // namespace kvx

#endif
