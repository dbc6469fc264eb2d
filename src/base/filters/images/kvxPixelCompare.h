// Comparison policies of kvx::ImageConnectivity. The filter calls
// Compare(q, p) on a neighbour q and the pixel p it is reached from; q joins
// p's region when the value is strictly below the filter's threshold.
// Symmetric policies (Compare(q, p) == Compare(p, q)) let the filter label in
// two raster passes; the others are grown depth first.
#ifndef kvxPixelCompare_h
#define kvxPixelCompare_h

#include <climits>

namespace kvx
{
template <class T, int N> class PixelCompare;

// The squared difference of the two values.
template <> class PixelCompare<unsigned char, 1>
{
public:
  static constexpr bool Symmetric = true;
  static int Compare(unsigned char const *q, unsigned char const *p)
  {
    int const d = int(q[0]) - int(p[0]);
    return d * d;
  }
};

// The sum over the three channels of the squared differences.
template <> class PixelCompare<unsigned char, 3>
{
public:
  static constexpr bool Symmetric = true;
  static int Compare(unsigned char const *q, unsigned char const *p)
  {
    int const d0 = int(q[0]) - int(p[0]);
    int const d1 = int(q[1]) - int(p[1]);
    int const d2 = int(q[2]) - int(p[2]);
    return d0 * d0 + d1 * d1 + d2 * d2;
  }
};

// Growth passes through zero pixels only: from a zero pixel anything joins
// (with threshold 1), from a non-zero (boundary) pixel nothing does, so
// boundary pixels are taken into a region but do not spread it.
class NoBoundariesComparison
{
public:
  static constexpr bool Symmetric = false;
  static int Compare(unsigned char const * /*q*/, unsigned char const *p)
  {
    return p[0] == 0 ? 0 : INT_MAX;
  }
};
} // namespace kvx

#endif
