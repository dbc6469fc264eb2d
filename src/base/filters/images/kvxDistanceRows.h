// Row steps of the chessboard distance transform behind kvx::DilateImage,
// on byte distances that saturate at 255: the start mask of a row, the step
// from a finished neighbouring row, the two in-row scans and the final ring
// numbering. Each works 16 pixels at a time where SSE2 is there (every
// x86-64), pixel by pixel elsewhere, with the same result.
//
//   detail::DistanceFromRow(row, above, width); detail::ScanRight(row, width);
#ifndef kvxDistanceRows_h
#define kvxDistanceRows_h

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kvx
{
namespace detail
{
inline unsigned char StepUp(unsigned char v)
{
  return v < 255 ? (unsigned char)(v + 1) : (unsigned char)255;
}

#if defined(__SSE2__)
inline __m128i Load(unsigned char const *p)
{
  return _mm_loadu_si128(reinterpret_cast<__m128i const *>(p));
}

inline void Store(unsigned char *p, __m128i v)
{
  _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

// Every byte set to the last (lane 15) or the first (lane 0) byte of v.
inline __m128i BroadcastLast(__m128i v)
{
  __m128i const t = _mm_shufflehi_epi16(_mm_unpackhi_epi8(v, v), 0xFF);
  return _mm_shuffle_epi32(t, 0xFF);
}

inline __m128i BroadcastFirst(__m128i v)
{
  __m128i const t = _mm_shufflelo_epi16(_mm_unpacklo_epi8(v, v), 0x00);
  return _mm_shuffle_epi32(t, 0x00);
}
#endif

#if defined(__SSE2__)
// Doubling steps of an in-vector scan (shifts 1, 2, 4, 8) that carry every
// distance below `reach` across the 16 lanes.
inline int ScanSteps(int reach)
{
  return reach <= 2 ? 1 : reach <= 4 ? 2 : reach <= 8 ? 3 : 4;
}
#endif

// out = a where the input pixel is set (non-zero) == set, else b.
template <class T>
void StartRow(T const *in, unsigned char *out, int width, bool set, unsigned char a,
              unsigned char b)
{
  int x = 0;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, unsigned char> || std::is_same_v<T, unsigned short>)
  {
    __m128i const zero = _mm_setzero_si128();
    __m128i const va = _mm_set1_epi8(char(a));
    __m128i const vb = _mm_set1_epi8(char(b));
    for (; x + 16 <= width; x += 16)
    {
      __m128i isZero;
      if constexpr (std::is_same_v<T, unsigned char>)
      {
        isZero = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<__m128i const *>(in + x)), zero);
      }
      else
      {
        __m128i const lo =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<__m128i const *>(in + x)), zero);
        __m128i const hi =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<__m128i const *>(in + x + 8)), zero);
        isZero = _mm_packs_epi16(lo, hi);
      }
      // Lanes whose input is zero take a when the unset pixels grow.
      __m128i const takeA = set ? _mm_andnot_si128(isZero, _mm_set1_epi8(-1)) : isZero;
      Store(out + x, _mm_or_si128(_mm_and_si128(takeA, va), _mm_andnot_si128(takeA, vb)));
    }
  }
#endif
  for (; x < width; ++x)
  {
    out[x] = ((in[x] != 0) == set) ? a : b;
  }
}

// d[x] = min(d[x], 1 + min(o[x - 1], o[x], o[x + 1])) over the pixels that
// exist: the step from the finished row o above or below.
inline void DistanceFromRow(unsigned char *d, unsigned char const *o, int width)
{
  int const last = width - 1;
  if (last == 0)
  {
    d[0] = std::min(d[0], StepUp(o[0]));
    return;
  }
  d[0] = std::min(d[0], StepUp(std::min(o[0], o[1])));
  int x = 1;
#if defined(__SSE2__)
  __m128i const one = _mm_set1_epi8(1);
  for (; x + 16 <= last; x += 16)
  {
    __m128i const m = _mm_min_epu8(_mm_min_epu8(Load(o + x - 1), Load(o + x)), Load(o + x + 1));
    Store(d + x, _mm_min_epu8(Load(d + x), _mm_adds_epu8(m, one)));
  }
#endif
  for (; x < last; ++x)
  {
    d[x] = std::min(d[x], StepUp(std::min(std::min(o[x - 1], o[x]), o[x + 1])));
  }
  d[last] = std::min(d[last], StepUp(std::min(o[last - 1], o[last])));
}

// d[x] = min(d[x], d[x - 1] + 1), left to right. Distances of `reach` or
// more need not be exact (they only have to stay at least `reach`, as when
// every value starts at or below it).
inline void ScanRight(unsigned char *d, int width, int reach = 255)
{
  int x = 0;
#if defined(__SSE2__)
  // Within 16 pixels a prefix scan in four doubling steps (lanes shifted in
  // from outside hold 255, which never wins), then the distance carried in
  // from the pixels to the left.
  __m128i const ones = _mm_set1_epi8(-1);
  __m128i const k1 = _mm_set1_epi8(1), k2 = _mm_set1_epi8(2), k4 = _mm_set1_epi8(4),
                k8 = _mm_set1_epi8(8);
  __m128i const f1 = _mm_srli_si128(ones, 15), f2 = _mm_srli_si128(ones, 14),
                f4 = _mm_srli_si128(ones, 12), f8 = _mm_srli_si128(ones, 8);
  __m128i const ramp = _mm_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  __m128i carry = ones;
  int const steps = ScanSteps(reach);
  for (; x + 16 <= width; x += 16)
  {
    __m128i v = Load(d + x);
    v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(v, 1), f1), k1));
    if (steps > 1)
    {
      v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(v, 2), f2), k2));
    }
    if (steps > 2)
    {
      v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(v, 4), f4), k4));
    }
    if (steps > 3)
    {
      v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_slli_si128(v, 8), f8), k8));
    }
    v = _mm_min_epu8(v, _mm_adds_epu8(carry, ramp));
    Store(d + x, v);
    carry = BroadcastLast(v);
  }
#endif
  for (x = std::max(x, 1); x < width; ++x)
  {
    d[x] = std::min(d[x], StepUp(d[x - 1]));
  }
}

// d[x] = min(d[x], d[x + 1] + 1), right to left; `reach` as for ScanRight.
inline void ScanLeft(unsigned char *d, int width, int reach = 255)
{
  int x = width; // the pixels from x on are done
#if defined(__SSE2__)
  __m128i const ones = _mm_set1_epi8(-1);
  __m128i const k1 = _mm_set1_epi8(1), k2 = _mm_set1_epi8(2), k4 = _mm_set1_epi8(4),
                k8 = _mm_set1_epi8(8);
  __m128i const f1 = _mm_slli_si128(ones, 15), f2 = _mm_slli_si128(ones, 14),
                f4 = _mm_slli_si128(ones, 12), f8 = _mm_slli_si128(ones, 8);
  __m128i const ramp = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  __m128i carry = ones;
  int const steps = ScanSteps(reach);
  for (; x >= 16; x -= 16)
  {
    __m128i v = Load(d + x - 16);
    v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_srli_si128(v, 1), f1), k1));
    if (steps > 1)
    {
      v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_srli_si128(v, 2), f2), k2));
    }
    if (steps > 2)
    {
      v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_srli_si128(v, 4), f4), k4));
    }
    if (steps > 3)
    {
      v = _mm_min_epu8(v, _mm_adds_epu8(_mm_or_si128(_mm_srli_si128(v, 8), f8), k8));
    }
    v = _mm_min_epu8(v, _mm_adds_epu8(carry, ramp));
    Store(d + x - 16, v);
    carry = BroadcastFirst(v);
  }
#endif
  for (x = std::min(x, width - 1) - 1; x >= 0; --x)
  {
    d[x] = std::min(d[x], StepUp(d[x + 1]));
  }
}

// Distances become ring numbers: 1 + distance up to `rings`, 0 beyond;
// inverted (0 <-> 1 of any ring) when `invert`.
inline void NumberRings(unsigned char *d, int width, int rings, bool invert)
{
  int x = 0;
#if defined(__SSE2__)
  __m128i const limit = _mm_set1_epi8(char(rings));
  __m128i const one = _mm_set1_epi8(1);
  __m128i const zero = _mm_setzero_si128();
  for (; x + 16 <= width; x += 16)
  {
    __m128i const v = Load(d + x);
    __m128i const inside = _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
    __m128i r = _mm_and_si128(inside, _mm_adds_epu8(v, one));
    if (invert)
    {
      r = _mm_and_si128(_mm_cmpeq_epi8(r, zero), one);
    }
    Store(d + x, r);
  }
#endif
  for (; x < width; ++x)
  {
    unsigned char const r = d[x] <= rings ? (unsigned char)(d[x] + 1) : (unsigned char)0;
    d[x] = invert ? (unsigned char)(r == 0 ? 1 : 0) : r;
  }
}
} // namespace detail
} // namespace kvx

#endif
